#include "saving/writer.h"

#include "app/context.h"
#include "app/level_guard.h"
#include "messages.h"
#include "saving/file_system.h"
#include "saving/read_back.h"
#include "saving/save_file.h"
#include "text/parser.h"

namespace quelmar {

namespace {

void writeLine(std::string& out, std::string_view text)
{
    out += text;
    out += msg::CrLf;
}


bool hasFlag(const SharedText& specials, std::string_view flag)
{
    return !specials.empty() && specials.find(flag) != std::string::npos;
}

// The hot loop of a save: one line per field, appended without temporaries.
void writeFields(const clsStructure& E, std::string_view indent, bool afterLists, std::string& out)
{
    for (const auto& F : E.Entries) {
        if (hasFlag(F.Specials, "write_after_lists") != afterLists)
            continue;
        out += indent;
        out += F.Value;
        if (!hasFlag(F.Specials, "no_comment")) {
            out += ";//";
            out += F.Name.str();
        }
        out += msg::CrLf;
    }
}

// Nodes whose data the tree does not hold completely: a list the reader stopped at its
// limit, or a block whose reading failed (it keeps no definition lines). Writing them would
// drop the unread rest of the data file.
bool holdsAllItsData(const clsStructure& block)
{
    if (block.StoppedAtLimit || (!block.ScriptBlock && block.BlockCommand.empty()))
        return false;
    for (const auto& element : block.SubStructs)
        for (const auto& nested : element->SubStructs)
            if (!holdsAllItsData(*nested))
                return false;
    return true;
}

std::vector<const clsStructure*> writtenFirst(AppContext& ctx, const clsStructure& S)
{
    static constexpr std::string_view kWriteFirst = "writefirst:";
    std::vector<const clsStructure*> nodes;
    const std::string& specials = S.Specials.str();
    if (specials.compare(0, kWriteFirst.size(), kWriteFirst) != 0)
        return nodes;
    const std::string_view T = std::string_view(specials).substr(kWriteFirst.size());
    for (const auto& X : ctx.Files)
        if (EqualsNoCase(X->Name, T))
            nodes.push_back(X.get());
    return nodes;
}

} // namespace

std::string Tabs(int Count)
{
    return Count > 0 ? std::string(static_cast<std::size_t>(Count) * 2, ' ') : std::string();
}

std::string GetComment(const clsStructureEntry& e)
{
    if (hasFlag(e.Specials, "no_comment"))
        return std::string();
    return std::string(";//") + e.Name;
}

void WriteStructure(AppContext& ctx, const clsStructure& St, std::string& out)
{
    LevelGuard level(ctx.WriteLevel);
    const std::string indent = Tabs(level.value());
    if (ContainsNoCase(St.Specials.str(), "lista"))
        writeLine(out, std::to_string(St.SubStructs.Count()));
    for (const auto& E : St.SubStructs) {
        writeFields(*E, indent, false, out);
        for (const auto& N : E->SubStructs) {
            if (!N->BlockStartStr.empty())
                writeLine(out, indent + N->BlockStartStr);
            WriteStructure(ctx, *N, out);
            if (!N->BlockEndStr.empty())
                writeLine(out, indent + N->BlockEndStr);
        }
        writeFields(*E, indent, true, out);
    }
}

std::string BuildSaveText(AppContext& ctx, const clsStructure& S)
{
    std::string out;
    for (const clsStructure* X : writtenFirst(ctx, S)) {
        WriteStructure(ctx, *X, out);
        if (!X->BlockEndStr.empty())
            writeLine(out, X->BlockEndStr);
    }
    if (!S.BlockStartStr.empty())
        writeLine(out, S.BlockStartStr);
    WriteStructure(ctx, S, out);
    if (!S.BlockEndStr.empty())
        writeLine(out, S.BlockEndStr);
    return out;
}

bool menFileSave(AppContext& ctx) { return SaveFileNode(ctx, ctx.ShownFileIndex, true); }

bool CheckedSaveText(AppContext& ctx, const clsStructure& S, const std::string& path, std::string& out)
{
    bool complete = holdsAllItsData(S);
    for (const clsStructure* X : writtenFirst(ctx, S))
        complete = complete && holdsAllItsData(*X);
    if (!complete) {
        ctx.MsgBox(msg::CouldntSave + path + ": " + msg::NotReadCompletely, MsgButtons::OK, MsgIcon::Critical);
        return false;
    }

    const std::string text = BuildSaveText(ctx, S);
    // Definitions with lines the writer cannot reproduce would give a file whose every later
    // line is read for the wrong field; such a save is refused before anything is touched.
    if (const std::string difference = ctx.FS.FileExists(path) ? ReadBackDifference(ctx, S, text) : std::string();
        !difference.empty()) {
        ctx.MsgBox(msg::CouldntSave + path + ": " + msg::WouldNotReadBack + difference + "." + msg::CrLf +
                       msg::NothingWritten,
                   MsgButtons::OK, MsgIcon::Critical);
        return false;
    }
    out = text;
    return true;
}

} // namespace quelmar
