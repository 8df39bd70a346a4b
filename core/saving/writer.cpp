#include "saving/writer.h"

#include <algorithm>

#include "data/data_reader.h"

#include "app/context.h"
#include "app/level_guard.h"
#include "messages.h"
#include "saving/file_system.h"
#include "saving/read_back.h"
#include "saving/save_file.h"
#include "saving/safe_save.h"
#include "text/numeric.h"
#include "text/parser.h"

namespace quelmar {

namespace {

bool hasFlag(const SharedText& specials, std::string_view flag)
{
    return !specials.empty() && specials.find(flag) != std::string::npos;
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

std::string_view withoutLineEnd(std::string_view line)
{
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.remove_suffix(1);
    return line;
}

// Writes the lines of a save. In the game's format every line is made anew from the tree;
// keeping the layout, a line the load read is written as it was read, and a changed value
// replaces only the value part of its line.
class TextWriter {
public:
    TextWriter(AppContext& ctx, std::string& out, const SaveLayout* layout) : ctx_(ctx), out_(out), layout_(layout) {}

    // `startWritten`: the block's start marker was written, standing for the line skip_line
    // passes over at the block's start.
    void blockLines(const clsStructure& St, bool startWritten);
    void line(std::string_view text, std::uint32_t source);
    void raw(std::string_view bytes);

private:
    void field(const clsStructureEntry& F, std::string_view indent);
    void nested(const clsStructure& N, std::string_view indent);
    void kept(const KeptLines& kept, std::size_t k);
    // The bytes of data line n as read, line end included; empty when unknown.
    std::string_view source(std::uint32_t n) const;
    void lineEnd();
    // A raw line whose value part (as the reader cuts it) is replaced by `value`.
    void spliced(std::string_view rawLine, std::string_view value);

    AppContext& ctx_;
    std::string& out_;
    const SaveLayout* layout_;
};

std::string_view TextWriter::source(std::uint32_t n) const
{
    if (!layout_ || !layout_->Bytes || n == 0 || n + 1 > layout_->Starts.size())
        return std::string_view();
    const std::size_t from = layout_->Starts[n - 1];
    return std::string_view(*layout_->Bytes).substr(from, layout_->Starts[n] - from);
}

// A line read as the file's last, without a line end, gets one when more follows.
void TextWriter::lineEnd()
{
    if (!out_.empty() && out_.back() != '\n' && out_.back() != '\r')
        out_ += msg::CrLf;
}

void TextWriter::raw(std::string_view bytes)
{
    lineEnd();
    out_ += bytes;
}

void TextWriter::line(std::string_view text, std::uint32_t from)
{
    if (const std::string_view read = source(from); !read.empty()) {
        raw(read);
        return;
    }
    lineEnd();
    out_ += text;
    out_ += msg::CrLf;
}

void TextWriter::spliced(std::string_view rawLine, std::string_view value)
{
    const std::string_view content = withoutLineEnd(rawLine);
    std::size_t b = 0;
    while (b < content.size() && (content[b] == ' ' || content[b] == '\t'))
        ++b;
    const std::string_view rest = content.substr(b);
    std::size_t e = StripCommentView(rest).size();
    if (e == rest.size())
        while (e > 0 && (rest[e - 1] == ' ' || rest[e - 1] == '\t'))
            --e;
    lineEnd();
    out_ += content.substr(0, b);
    out_ += value;
    out_ += rest.substr(e);
    out_ += rawLine.substr(content.size());
}

void TextWriter::field(const clsStructureEntry& F, std::string_view indent)
{
    if (const std::string_view read = source(F.SourceLine); !read.empty()) {
        const std::string_view content = withoutLineEnd(read);
        std::string cleaned;
        CleanLineInto(content, cleaned);
        if (StripCommentView(cleaned).compare(F.Value) == 0)
            raw(read);
        else
            spliced(read, F.Value);
        return;
    }
    lineEnd();
    out_ += indent;
    out_ += F.Value;
    if (!hasFlag(F.Specials, "no_comment")) {
        out_ += ";//";
        out_ += F.Name.str();
    }
    out_ += msg::CrLf;
}

void TextWriter::kept(const KeptLines& kept, std::size_t k)
{
    const std::uint32_t from = k < kept.LineNumbers.size() ? kept.LineNumbers[k] : 0;
    line(k < kept.Lines.size() ? std::string_view(kept.Lines[k]) : std::string_view(), from);
}

void TextWriter::nested(const clsStructure& N, std::string_view indent)
{
    if (!N.BlockStartStr.empty())
        line(std::string(indent) + N.BlockStartStr, N.StartLine);
    blockLines(N, false);
    if (!N.BlockEndStr.empty() && !N.EndNotRead)
        line(std::string(indent) + N.BlockEndStr, N.EndLine);
}

void TextWriter::blockLines(const clsStructure& St, bool startWritten)
{
    LevelGuard level(ctx_.WriteLevel);
    const std::string indent = Tabs(level.value());
    if (ContainsNoCase(St.Specials.str(), "lista")) {
        const std::string count = std::to_string(St.SubStructs.Count());
        // The count is the block's start line when it has no start marker.
        const std::string_view read = St.BlockStartStr.empty() ? source(St.StartLine) : std::string_view();
        if (read.empty())
            line(count, 0);
        else if (const auto was = ToNumber(StripComment(CleanLine(withoutLineEnd(read))));
                 was && *was == static_cast<double>(St.SubStructs.Count()))
            raw(read);
        else
            spliced(read, count);
    }
    if (St.Kept && St.Kept->HasSkipped && !startWritten)
        line(St.Kept->Skipped, St.Kept->SkippedLine);
    for (const auto& E : St.SubStructs) {
        if (E->Kept && !E->Kept->Order.empty()) {
            std::size_t f = 0, n = 0, k = 0;
            for (const char step : E->Kept->Order) {
                if (step == 'F' && f < E->Entries.Count())
                    field(E->Entries[f++], indent);
                else if (step == 'N' && n < E->SubStructs.Count())
                    nested(*E->SubStructs[n++], indent);
                else if (step == 'K')
                    kept(*E->Kept, k++);
            }
            continue;
        }
        for (const auto& F : E->Entries)
            if (!hasFlag(F.Specials, "write_after_lists"))
                field(F, indent);
        for (const auto& N : E->SubStructs)
            nested(*N, indent);
        for (const auto& F : E->Entries)
            if (hasFlag(F.Specials, "write_after_lists"))
                field(F, indent);
    }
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
    TextWriter(ctx, out, nullptr).blockLines(St, ctx.WriteLevel == 0 && !St.BlockStartStr.empty());
}

SaveLayout LayoutOf(AppContext& ctx, const clsStructure& S)
{
    SaveLayout layout;
    for (const auto& source : ctx.LoadedSources)
        if (source.Bytes && std::find(source.Nodes.begin(), source.Nodes.end(), &S) != source.Nodes.end()) {
            layout.Bytes = source.Bytes;
            layout.Starts = LineStarts(*source.Bytes);
        }
    return layout;
}

std::string BuildSaveText(AppContext& ctx, const clsStructure& S, const SaveLayout* layout)
{
    std::string out;
    TextWriter w(ctx, out, layout);
    for (const clsStructure* X : writtenFirst(ctx, S)) {
        w.blockLines(*X, false);
        if (!X->BlockEndStr.empty() && !X->EndNotRead)
            w.line(X->BlockEndStr, X->EndLine);
    }
    if (!S.BlockStartStr.empty())
        w.line(S.BlockStartStr, S.Kept ? S.Kept->SkippedLine : 0);
    w.blockLines(S, !S.BlockStartStr.empty());
    if (!S.BlockEndStr.empty() && !S.EndNotRead)
        w.line(S.BlockEndStr, S.EndLine);
    if (S.Kept && !S.Kept->Trailing.empty())
        w.raw(S.Kept->Trailing);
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

    SaveLayout layout;
    if (ctx.KeepLayout)
        layout = LayoutOf(ctx, S);
    const std::string text = BuildSaveText(ctx, S, ctx.KeepLayout ? &layout : nullptr);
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
