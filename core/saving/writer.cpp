#include "saving/writer.h"

#include <algorithm>

#include "data/data_reader.h"
#include "data/loader.h"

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
    if (block.StoppedAtLimit() || (!block.ScriptBlock() && block.BlockCommand().empty()))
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
    const std::string& specials = S.Specials().str();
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
    TextWriter(AppContext& ctx, std::string& out, const SaveLayout* layout, WriteCheck* check = nullptr)
        : ctx_(ctx), out_(out), layout_(layout), check_(check)
    {
    }

    // `startWritten`: the block's start marker was written, standing for the line skip_line
    // passes over at the block's start.
    void blockLines(const clsStructure& St, bool startWritten);
    void line(std::string_view text, std::uint32_t source);
    void raw(std::string_view bytes);

private:
    void field(const clsStructureEntry& F, std::size_t index, std::string_view indent);
    void nested(const clsStructure& N, std::string_view indent);
    void element(const clsStructure& E, std::string_view indent);
    // The checks of the lines just written (from `from`), as the next load will read them.
    void checkValue(const clsStructureEntry& F, std::size_t index, std::size_t from);
    void checkFirstLine(const clsStructure& E, std::size_t from);
    void checkForm(const clsStructure& St);
    void fullReadBack()
    {
        if (check_)
            check_->NeedsFullReadBack = true;
    }
    std::string where(std::uint32_t line, std::size_t from) const;
    void kept(const KeptLines& kept, std::size_t k);
    // The bytes of data line n as read, line end included; empty when unknown.
    std::string_view source(std::uint32_t n) const;
    void lineEnd();
    // A raw line whose value part (as the reader cuts it) is replaced by `value`.
    void spliced(std::string_view rawLine, std::string_view value);

    AppContext& ctx_;
    std::string& out_;
    const SaveLayout* layout_;
    WriteCheck* check_;
    const clsStructure* block_ = nullptr;  // whose elements are being written
};

// Where the first CR or LF of `text` stands (its size when none): a plain scan, where
// find_first_of would look each byte up in the set.
std::size_t lineBreakIn(std::string_view text)
{
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\r' || text[i] == '\n')
            return i;
    return text.size();
}

// The text of a written line that starts at `from`, without its line end.
std::string_view lineAt(const std::string& out, std::size_t from)
{
    const std::string_view rest = std::string_view(out).substr(std::min(from, out.size()));
    return rest.substr(0, lineBreakIn(rest));
}

std::string TextWriter::where(std::uint32_t line, std::size_t from) const
{
    if (line)
        return check_->FileName + ":" + std::to_string(line) + ": ";
    return check_->FileName + ":" + std::to_string(LineStarts(std::string_view(out_).substr(0, from)).size()) +
           " (new): ";
}

// Whether a line written in the game's format from `value` reads back as `value` for sure:
// without a semicolon, tab or line break the reader's cleaning and comment cut give the
// value back, up to spaces at its ends.
bool plainValue(std::string_view value)
{
    for (const char c : value)
        if (c == ';' || c == '\t' || c == '\r' || c == '\n')
            return false;
    return true;
}

// Whether `line`, cleaned as the reader cleans it, begins with `marker` (which holds no
// space or tab); no copy is made.
bool cleanedBeginsWith(std::string_view line, std::string_view marker)
{
    std::size_t i = 0;
    while (i < line.size() && line[i] == ' ')
        ++i;
    for (const char m : marker) {
        while (i < line.size() && line[i] == '\t')
            ++i;
        if (i >= line.size() || line[i] != m)
            return false;
        ++i;
    }
    return true;
}

void TextWriter::checkValue(const clsStructureEntry& F, std::size_t index, std::size_t from)
{
    if (!check_ || !check_->Problem.empty())
        return;
    if (!layout_ && plainValue(F.Value))
        return;
    std::string cleaned;
    CleanLineInto(lineAt(out_, from), cleaned);
    const std::string_view read = StripCommentView(cleaned);
    const bool breaks = lineBreakIn(F.Value) != F.Value.size();
    if (!breaks && SameValueReadBack(read, F.Value))
        return;
    const std::string definition = block_ ? DefinitionLineOfField(*block_, index) : std::string();
    check_->Problem = where(F.SourceLine, from) + "field " + F.Name().str() +
                      (definition.empty() ? std::string() : " (definition line \"" + definition + "\")") +
                      ": the value \"" + F.Value + "\" would read back as \"" + std::string(read) + "\"" +
                      (breaks ? " and the lines after it as other fields" : "");
}

// An element's first line must not begin with the end marker of its block: the next load
// would end the list there.
void TextWriter::checkFirstLine(const clsStructure& E, std::size_t from)
{
    if (!check_ || !check_->Problem.empty() || !block_ || block_->BlockEndStr.empty())
        return;
    // Which body line comes first, and whether this block's reader reads a line for it.
    char first = 0;
    if (E.Kept() && !E.Kept()->Order.empty())
        first = E.Kept()->Order[0];
    else if (std::any_of(E.Entries.begin(), E.Entries.end(),
                         [](const clsStructureEntry& F) { return !hasFlag(F.Specials(), "write_after_lists"); }))
        first = 'F';
    else if (!E.SubStructs.Empty())
        first = 'N';
    else if (!E.Entries.Empty())
        first = 'F';
    if (first == 'N' && ContainsNoCase(E.SubStructs[0]->Specials().str(), "no_start_line"))
        return;  // the nested block reads the element's first line
    if (first == 0)
        return;
    const std::string& marker = block_->BlockEndStr.str();
    const std::string_view line = lineAt(out_, from);
    if (marker.find_first_of(" \t") == std::string::npos && !cleanedBeginsWith(line, marker))
        return;
    std::string cleaned;
    CleanLineInto(line, cleaned);
    if (cleaned.compare(0, marker.size(), marker) == 0)
        check_->Problem = where(FirstSourceLine(E), from) + "the line \"" + cleaned + "\" would end the list " +
                          block_->Name.str() + " at its marker " + marker;
}

// Forms whose reading the notes above do not follow: a second load of the text decides.
void TextWriter::checkForm(const clsStructure& St)
{
    if (!check_)
        return;
    const bool lista = ContainsNoCase(St.Specials().str(), "lista");
    const bool readOne = St.Specials().find("read_one") != std::string::npos;
    const std::size_t count = St.SubStructs.Count();
    const bool marker = !St.BlockEndStr.empty();
    if ((readOne && count > 1) || (!lista && count >= 32000) || (lista && count > 32767) ||
        (!marker && !readOne && !lista) || (St.EndNotRead() && !lista && !readOne) ||
        (marker && !St.EndNotRead() && (lista || readOne)))
        fullReadBack();
}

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
    // A marker from a definition line that holds a lone CR or LF writes more than one line.
    if (lineBreakIn(text) != text.size())
        fullReadBack();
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

void TextWriter::field(const clsStructureEntry& F, std::size_t index, std::string_view indent)
{
    lineEnd();
    const std::size_t from = out_.size();
    if (const std::string_view read = source(F.SourceLine); !read.empty()) {
        std::string cleaned;
        CleanLineInto(withoutLineEnd(read), cleaned);
        if (StripCommentView(cleaned).compare(F.Value) == 0)
            raw(read);
        else
            spliced(read, F.Value);
    } else {
        out_ += indent;
        out_ += F.Value;
        if (!hasFlag(F.Specials(), "no_comment")) {
            out_ += ";//";
            out_ += F.Name().str();
            if (lineBreakIn(F.Name().str()) != F.Name().size())
                fullReadBack();  // the comment would break the line
        }
        out_ += msg::CrLf;
    }
    checkValue(F, index, from);
}

void TextWriter::kept(const KeptLines& kept, std::size_t k)
{
    const std::uint32_t from = k < kept.LineNumbers.size() ? kept.LineNumbers[k] : 0;
    line(k < kept.Lines.size() ? std::string_view(kept.Lines[k]) : std::string_view(), from);
}

void TextWriter::nested(const clsStructure& N, std::string_view indent)
{
    // Lines written for a start line or a count that the reader does not read, or not as such.
    const bool lista = ContainsNoCase(N.Specials().str(), "lista");
    const bool noStartLine = ContainsNoCase(N.Specials().str(), "no_start_line");
    if ((lista && (noStartLine || !N.BlockStartStr().empty())) || (noStartLine && !N.BlockStartStr().empty()))
        fullReadBack();
    if (!N.BlockStartStr().empty())
        line(std::string(indent) + N.BlockStartStr(), N.StartLine());
    const clsStructure* outer = block_;
    blockLines(N, false);
    block_ = outer;
    if (!N.BlockEndStr.empty() && !N.EndNotRead())
        line(std::string(indent) + N.BlockEndStr, N.EndLine());
}

void TextWriter::blockLines(const clsStructure& St, bool startWritten)
{
    LevelGuard level(ctx_.WriteLevel);
    const std::string indent = Tabs(level.value());
    checkForm(St);
    if (ContainsNoCase(St.Specials().str(), "lista")) {
        const std::string count = std::to_string(St.SubStructs.Count());
        // The count is the block's start line when it has no start marker.
        const std::string_view read = St.BlockStartStr().empty() ? source(St.StartLine()) : std::string_view();
        if (read.empty())
            line(count, 0);
        else if (const auto was = ToNumber(StripComment(CleanLine(withoutLineEnd(read))));
                 was && *was == static_cast<double>(St.SubStructs.Count()))
            raw(read);
        else
            spliced(read, count);
    }
    if (St.Kept() && St.Kept()->HasSkipped && !startWritten)
        line(St.Kept()->Skipped, St.Kept()->SkippedLine);
    for (const auto& E : St.SubStructs) {
        block_ = &St;
        lineEnd();
        const std::size_t from = out_.size();
        element(*E, indent);
        block_ = &St;
        checkFirstLine(*E, from);
        if (out_.size() == from)
            fullReadBack();  // an element that reads no line of its own
    }
}

void TextWriter::element(const clsStructure& E, std::string_view indent)
{
    if (E.Kept() && !E.Kept()->Order.empty()) {
        std::size_t f = 0, n = 0, k = 0;
        for (const char step : E.Kept()->Order) {
            if (step == 'F' && f < E.Entries.Count()) {
                field(E.Entries[f], f, indent);
                ++f;
            } else if (step == 'N' && n < E.SubStructs.Count()) {
                nested(*E.SubStructs[n++], indent);
            } else if (step == 'K') {
                kept(*E.Kept(), k++);
            }
        }
        return;
    }
    for (std::size_t f = 0; f < E.Entries.Count(); ++f)
        if (!hasFlag(E.Entries[f].Specials(), "write_after_lists"))
            field(E.Entries[f], f, indent);
    for (const auto& N : E.SubStructs)
        nested(*N, indent);
    for (std::size_t f = 0; f < E.Entries.Count(); ++f)
        if (hasFlag(E.Entries[f].Specials(), "write_after_lists"))
            field(E.Entries[f], f, indent);
}

} // namespace

std::string Tabs(int Count)
{
    return Count > 0 ? std::string(static_cast<std::size_t>(Count) * 2, ' ') : std::string();
}

std::string GetComment(const clsStructureEntry& e)
{
    if (hasFlag(e.Specials(), "no_comment"))
        return std::string();
    return std::string(";//") + e.Name();
}

void WriteStructure(AppContext& ctx, const clsStructure& St, std::string& out)
{
    TextWriter(ctx, out, nullptr).blockLines(St, ctx.WriteLevel == 0 && !St.BlockStartStr().empty());
}

SaveLayout LayoutOf(AppContext& ctx, const clsStructure& S)
{
    SaveLayout layout;
    for (auto& source : ctx.LoadedSources)
        if (std::find(source.Nodes.begin(), source.Nodes.end(), &S) != source.Nodes.end() &&
            BytesAsLoaded(ctx, source)) {
            layout.Bytes = source.Bytes;
            layout.Starts = LineStarts(*source.Bytes);
        }
    return layout;
}

std::string BuildSaveText(AppContext& ctx, const clsStructure& S, const SaveLayout* layout, WriteCheck* check)
{
    std::string out;
    // The text is about as long as the file it was read from: one allocation, no regrowth.
    if (const LoadedSource* source = SourceOf(ctx, S))
        out.reserve(source->Size + source->Size / 8 + 64);
    TextWriter w(ctx, out, layout, check);
    // A start marker the reader does not pass over, or a count it never reads.
    if (check && ((!S.BlockStartStr().empty() && !ContainsNoCase(S.Specials().str(), "skip_line")) ||
                  ContainsNoCase(S.Specials().str(), "lista")))
        check->NeedsFullReadBack = true;
    for (const clsStructure* X : writtenFirst(ctx, S)) {
        w.blockLines(*X, false);
        if (!X->BlockEndStr.empty() && !X->EndNotRead())
            w.line(X->BlockEndStr, X->EndLine());
    }
    if (!S.BlockStartStr().empty())
        w.line(S.BlockStartStr(), S.Kept() ? S.Kept()->SkippedLine : 0);
    w.blockLines(S, !S.BlockStartStr().empty());
    if (!S.BlockEndStr.empty() && !S.EndNotRead())
        w.line(S.BlockEndStr, S.EndLine());
    if (S.Kept() && !S.Kept()->Trailing.empty()) {
        const std::string_view trailing = S.Kept()->Trailing;
        if (layout) {
            w.raw(trailing);
        } else {
            // In the game's format every line ends with CR LF, these too.
            const std::vector<std::size_t> starts = LineStarts(trailing);
            for (std::size_t n = 0; n + 1 < starts.size(); ++n)
                w.line(withoutLineEnd(trailing.substr(starts[n], starts[n + 1] - starts[n])), 0);
        }
    }
    return out;
}

const LoadedSource* SourceOf(AppContext& ctx, const clsStructure& S)
{
    for (const auto& s : ctx.LoadedSources)
        if (std::find(s.Nodes.begin(), s.Nodes.end(), &S) != s.Nodes.end())
            return &s;
    return nullptr;
}

namespace {

// The save writes every node its data file gave, in their order.
bool WritesWholeFile(AppContext& ctx, const clsStructure& S, const LoadedSource& source)
{
    std::vector<const clsStructure*> written = writtenFirst(ctx, S);
    written.push_back(&S);
    std::vector<const clsStructure*> file;
    for (const auto& node : ctx.Files)
        if (std::find(source.Nodes.begin(), source.Nodes.end(), node.get()) != source.Nodes.end())
            file.push_back(node.get());
    return written == file && file.size() == source.Nodes.size();
}

// A var line computed from variables can give another value each time it is read, and the
// lines that use it another meaning: the writer's notes do not follow such a definition.
bool VariablesFollowTheReading(const std::string& definition)
{
    std::size_t from = 0;
    while (from < definition.size()) {
        std::size_t end = definition.find('\n', from);
        if (end == std::string::npos)
            end = definition.size();
        const std::string line = CleanLine(std::string_view(definition).substr(from, end - from));
        from = end + 1;
        if (line.size() > 3 && EqualsNoCase(line.substr(0, 3), "var") && line.find('%') != std::string::npos)
            return true;
    }
    return false;
}

bool DefinitionChanged(AppContext& ctx, const LoadedSource& source)
{
    std::string now;
    return !ReadWholeFile(ctx.ProgramFile(source.Name + ".cfg"), now) || now != source.Definition;
}

} // namespace

bool SettledByTheWritersNotes(AppContext& ctx, const clsStructure& S, const WriteCheck& check)
{
    const LoadedSource* source = SourceOf(ctx, S);
    if (!source || !check.Problem.empty())
        return true;
    bool complete = holdsAllItsData(S);
    for (const clsStructure* X : writtenFirst(ctx, S))
        complete = complete && holdsAllItsData(*X);
    return complete && !check.NeedsFullReadBack && WritesWholeFile(ctx, S, *source) &&
           !DefinitionChanged(ctx, *source) && !VariablesFollowTheReading(source->Definition);
}

std::string SaveTextDifference(AppContext& ctx, const clsStructure& S, const std::string& text,
                               const WriteCheck& check, bool* readBackWhole)
{
    const bool settled = SettledByTheWritersNotes(ctx, S, check);
    if (readBackWhole)
        *readBackWhole = !settled;
    if (settled)
        return SourceOf(ctx, S) ? check.Problem : std::string();  // a node no load gave: nothing to compare with
    return ReadBackDifference(ctx, S, text);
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
    WriteCheck check;
    check.FileName = S.Name.str();
    const std::string text = BuildSaveText(ctx, S, ctx.KeepLayout ? &layout : nullptr, &check);
    // Definitions with lines the writer cannot reproduce would give a file whose every later
    // line is read for the wrong field; such a save is refused before anything is touched.
    // The writer's own notes settle most saves; other forms are read back whole.
    const std::string difference = ctx.FS.FileExists(path) ? SaveTextDifference(ctx, S, text, check) : std::string();
    if (!difference.empty()) {
        ctx.MsgBox(msg::CouldntSave + path + ": " + msg::WouldNotReadBack + difference + "." + msg::CrLf +
                       msg::NothingWritten,
                   MsgButtons::OK, MsgIcon::Critical);
        return false;
    }
    out = text;
    return true;
}

} // namespace quelmar
