#include "saving/read_back.h"

#include <algorithm>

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

// Values as the next load will see them: a save cannot keep spaces around a value or tabs
// in it, and losing those is no reason to refuse it.
bool sameValue(const std::string& a, const std::string& b) { return a == b || CleanLine(a) == CleanLine(b); }

std::string where(const std::string& path, const std::string& what) { return what + " (" + path + ")"; }

// The first difference between two nodes and everything below them, or "".
std::string compare(const clsStructure& mine, const clsStructure& read, const std::string& path)
{
    if (mine.SubStructs.Count() != read.SubStructs.Count())
        return where(path, std::to_string(mine.SubStructs.Count()) + " elements would read back as " +
                               std::to_string(read.SubStructs.Count()));
    if (mine.Entries.Count() != read.Entries.Count())
        return where(path, "the fields would not read back");
    for (std::size_t i = 0; i < mine.Entries.Count(); ++i) {
        const clsStructureEntry& a = mine.Entries[i];
        const clsStructureEntry& b = read.Entries[i];
        if (!sameValue(a.Value, b.Value))
            return where(path, "the value \"" + a.Value + "\" of " + a.Name.str() + " would read back as \"" +
                                   b.Value + "\"");
        if (a.Name.str() != b.Name.str())
            return where(path, "the field " + a.Name.str() + " would read back as " + b.Name.str());
    }
    for (std::size_t k = 0; k < mine.SubStructs.Count(); ++k) {
        std::string d = compare(*mine.SubStructs[k], *read.SubStructs[k], path + "-" + std::to_string(k + 1));
        if (!d.empty())
            return d;
    }
    return std::string();
}

} // namespace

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
    clsFileEmu buffer;
    SetProgramText(buffer, definition);
    scratch.Reader = &reader;
    ReadDefinitionBlocks(scratch, buffer);
    scratch.Reader = nullptr;

    if (scratch.Files.Count() != mine.size())
        return "its definition now has " + std::to_string(scratch.Files.Count()) + " blocks, not " +
               std::to_string(mine.size());
    for (std::size_t n = 0; n < mine.size(); ++n) {
        const clsStructure& read = *scratch.Files[n];
        if (mine[n]->Name != read.Name)
            return "the block " + mine[n]->Name + " would read back as " + read.Name;
        std::string d = compare(*mine[n], read, std::to_string(n + 1));
        if (!d.empty())
            return mine[n]->Name + ": " + d;
    }
    return std::string();
}

} // namespace quelmar
