#include "saving/read_back.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

#include "app/context.h"
#include "data/data_reader.h"
#include "data/loader.h"
#include "messages.h"
#include "text/parser.h"

namespace quelmar {

namespace {

// Swallows what reading the text again would show; a block that fails shows as a
// difference of the trees.
class SilentUI : public IUserInterface {
public:
    MsgResult MsgBox(const std::string&, MsgButtons, MsgIcon, const std::string&) override { return MsgResult::OK; }
    std::optional<std::string> InputBox(const std::string&, const std::string&, const std::string&) override
    {
        return std::nullopt;
    }
    ValueEditorResult ShowValueEditor(const std::string&, const std::string&) override { return {}; }
    void ShowEntryPicker(frmSelectEntry&) override {}
    std::string BrowseForFolder(const std::string&) override { return std::string(); }
};

std::string where(const std::string& path, const std::string& what) { return what + " (" + path + ")"; }

// "FILE:LINE: " for a line of the data file; the line of the text to be written (the
// read-back's own number) for what the file does not hold yet.
std::string at(const std::string& file, std::uint32_t line, std::uint32_t newLine)
{
    if (line)
        return file + ":" + std::to_string(line) + ": ";
    if (newLine)
        return file + ":" + std::to_string(newLine) + " (new): ";
    return file + ": ";
}

// The first difference between two nodes and everything below them, or "". `block` is the
// block node whose element `mine` is, for the definition line of a field.
std::string compare(const clsStructure& mine, const clsStructure& read, const std::string& path,
                    const std::string& file, const clsStructure* block)
{
    const std::size_t fields = std::min(mine.Entries.Count(), read.Entries.Count());
    for (std::size_t i = 0; i < fields; ++i) {
        const clsStructureEntry& a = mine.Entries[i];
        const clsStructureEntry& b = read.Entries[i];
        if (SameValueReadBack(a.Value, b.Value) && a.Name().str() == b.Name().str())
            continue;
        const std::string definition = block ? DefinitionLineOfField(*block, i) : std::string();
        return at(file, a.SourceLine, b.SourceLine) + "field " + a.Name().str() +
               (definition.empty() ? std::string() : " (definition line \"" + definition + "\")") + ": " +
               where(path, a.Name().str() != b.Name().str()
                               ? "would read back as field " + b.Name().str() + " with the value \"" + b.Value + "\""
                               : "the value \"" + a.Value + "\" would read back as \"" + b.Value + "\"");
    }
    if (mine.Entries.Count() != read.Entries.Count())
        return at(file, FirstSourceLine(mine), 0) + where(path, "the fields would not read back");
    for (std::size_t k = 0; k < std::min(mine.SubStructs.Count(), read.SubStructs.Count()); ++k) {
        // Elements of a block node, or the nested blocks of an element.
        const clsStructure* blockOfSub = mine.ScriptBlock() ? &mine : nullptr;
        std::string d = compare(*mine.SubStructs[k], *read.SubStructs[k], path + "-" + std::to_string(k + 1), file,
                                blockOfSub);
        if (!d.empty())
            return d;
    }
    if (mine.SubStructs.Count() != read.SubStructs.Count()) {
        const std::size_t k = std::min(mine.SubStructs.Count(), read.SubStructs.Count());
        const std::uint32_t line = k < mine.SubStructs.Count() ? FirstSourceLine(*mine.SubStructs[k]) : 0;
        const std::uint32_t newLine = k < read.SubStructs.Count() ? FirstSourceLine(*read.SubStructs[k]) : 0;
        return at(file, line ? line : mine.StartLine(), newLine) +
               where(path, std::to_string(mine.SubStructs.Count()) + " elements of " + mine.Name.str() +
                               " would read back as " + std::to_string(read.SubStructs.Count()));
    }
    return std::string();
}

// The command word of a definition line, in lower case.
std::string commandOf(const std::string& line)
{
    const std::string cleaned = CleanLine(line);
    std::string word = cleaned.substr(0, cleaned.find(' '));
    for (char& c : word)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return word;
}

} // namespace

bool SameValueReadBack(std::string_view a, std::string_view b) { return a == b || CleanLine(a) == CleanLine(b); }

std::string DefinitionLineOfField(const clsStructure& block, std::size_t fieldIndex)
{
    if (!block.ScriptBlock())
        return std::string();
    const clsFileEmu& body = *block.ScriptBlock();
    int depth = 0;
    std::size_t field = 0;
    for (std::int32_t n = 1; n <= body.LineCount(); ++n) {
        const std::string& line = body.GetLine(n);
        const std::string command = commandOf(line);
        if (command == "begin_struct")
            ++depth;
        else if (command == "end_struct")
            --depth;
        else if (depth == 0 &&
                 (command == "int" || command == "dec" || command == "str" || command == "mch" || command == "par")) {
            if (field == fieldIndex)
                return CleanLine(line);
            ++field;
        }
    }
    return std::string();
}

std::string ReadBackDifference(AppContext& ctx, const clsStructure& S, const std::string& text)
{
    const LoadedSource* source = nullptr;
    for (const auto& s : ctx.LoadedSources)
        if (std::find(s.Nodes.begin(), s.Nodes.end(), &S) != s.Nodes.end())
            source = &s;
    if (!source)
        return std::string();  // not from a load (nothing to compare with)

    std::string definition;
    if (!ReadWholeFile(ctx.ProgramFile(source->Name + ".cfg"), definition))
        return "its definition " + source->Name + ".cfg cannot be read";

    // The nodes of that file as they stand in the catalogue now, in load order; a node the
    // catalogue no longer holds is only ever compared by its address.
    std::vector<const clsStructure*> mine;
    for (const auto& node : ctx.Files)
        if (std::find(source->Nodes.begin(), source->Nodes.end(), node.get()) != source->Nodes.end())
            mine.push_back(node.get());

    SilentUI silent;
    AppContext scratch(silent);
    scratch.Parser.RestoreVars(source->VarNames, source->VarValues);
    scratch.Parser.Clock = ctx.Parser.Clock;
    scratch.CurrentFileName = source->Name;
    DataFileReader reader;
    if (!reader.OpenMemory(text))
        return "it cannot be read again";
    ReadDefinitionBlocks(scratch, definition, reader);

    if (scratch.Files.Count() != mine.size())
        return "its definition now has " + std::to_string(scratch.Files.Count()) + " blocks, not " +
               std::to_string(mine.size());
    for (std::size_t n = 0; n < mine.size(); ++n) {
        const clsStructure& read = *scratch.Files[n];
        if (mine[n]->Name != read.Name)
            return "the block " + mine[n]->Name + " would read back as " + read.Name;
        std::string d = compare(*mine[n], read, std::to_string(n + 1), mine[n]->Name.str(), nullptr);
        if (!d.empty())
            return d;
    }
    return std::string();
}

} // namespace quelmar
