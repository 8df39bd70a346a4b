#include "saving/text_writer.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <future>
#include <mutex>
#include <system_error>
#include <vector>

#include "app/level_guard.h"
#include "data/data_reader.h"
#include "saving/read_back.h"
#include "saving/writer.h"
#include "text/append_number.h"
#include "text/numeric.h"
#include "text/parser.h"

namespace quelmar::savetext {

// What a block's flags make of its lines, looked up once per block.
struct BlockForm {
    bool Lista = false;
    bool ReadOne = false;
    bool NoStartLine = false;
};

namespace {

// The flags of a field's definition that the writer asks about, looked up once per field.
enum FieldFlag : unsigned { kNoComment = 1, kAfterLists = 2 };

unsigned fieldFlags(const SharedText& specials)
{
    if (specials.empty())
        return 0;
    const std::string_view s = specials;
    return (s.find("no_comment") != std::string_view::npos ? kNoComment : 0u) |
           (s.find("write_after_lists") != std::string_view::npos ? kAfterLists : 0u);
}

BlockForm formOf(const clsStructure& St)
{
    BlockForm form;
    const std::string& specials = St.Specials().str();
    if (specials.empty())
        return form;
    form.Lista = ContainsNoCase(specials, "lista");
    form.ReadOne = specials.find("read_one") != std::string::npos;
    form.NoStartLine = ContainsNoCase(specials, "no_start_line");
    return form;
}

// Nodes whose data the tree does not hold completely: a list the reader stopped at its
// limit, or a block whose reading failed (it keeps no definition lines). Writing them would
// drop the unread rest of the data file.
bool holdsItsOwnData(const clsStructure& block)
{
    return !block.StoppedAtLimit() && (block.ScriptBlock() || !block.BlockCommand().empty());
}

// The same for the block and every block nested in its elements.
bool holdsAllItsData(const clsStructure& block)
{
    if (!holdsItsOwnData(block))
        return false;
    for (const auto& element : block.SubStructs)
        for (const auto& nested : element->SubStructs)
            if (!holdsAllItsData(*nested))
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

} // namespace

std::string_view withoutLineEnd(std::string_view line)
{
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.remove_suffix(1);
    return line;
}

void TextWriter::blockLines(const clsStructure& St, bool startWritten) { blockLines(St, startWritten, formOf(St)); }

void TextWriter::fullReadBack()
{
    if (check_)
        check_->NeedsFullReadBack = true;
}

std::string_view TextWriter::lineAt(std::size_t from) const
{
    const std::string_view rest = out_.View().substr(std::min(from, out_.Size()));
    return rest.substr(0, lineBreakIn(rest));
}

std::string TextWriter::where(std::uint32_t line, std::size_t from) const
{
    if (line)
        return check_->FileName + ":" + std::to_string(line) + ": ";
    return check_->FileName + ":" + std::to_string(LineStarts(out_.View().substr(0, from)).size()) + " (new): ";
}

void TextWriter::checkValue(const clsStructureEntry& F, std::size_t index, std::size_t from)
{
    CleanLineInto(lineAt(from), cleaned_);
    const std::string_view read = StripCommentView(cleaned_);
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
// would end the list there. `first` is the body line element() wrote first; `plainMarker`,
// that the block's end marker holds no space or tab.
void TextWriter::checkFirstLine(const clsStructure& E, std::size_t from, char first, bool plainMarker)
{
    if (!check_ || !check_->Problem.empty() || !block_ || block_->BlockEndStr().empty())
        return;
    if (first == 'N' && ContainsNoCase(E.SubStructs[0]->Specials().str(), "no_start_line"))
        return;  // the nested block reads the element's first line
    if (first == 0)
        return;
    const std::string& marker = block_->BlockEndStr().str();
    const std::string_view line = lineAt(from);
    if (plainMarker && !cleanedBeginsWith(line, marker))
        return;
    CleanLineInto(line, cleaned_);
    if (cleaned_.compare(0, marker.size(), marker) == 0)
        check_->Problem = where(FirstSourceLine(E), from) + "the line \"" + cleaned_ + "\" would end the list " +
                          block_->Name.str() + " at its marker " + marker;
}

// Forms whose reading the notes above do not follow: a second load of the text decides.
void TextWriter::checkForm(const clsStructure& St, const BlockForm& form)
{
    if (!check_)
        return;
    const bool lista = form.Lista;
    const bool readOne = form.ReadOne;
    const std::size_t count = St.SubStructs.Count();
    const bool marker = !St.BlockEndStr().empty();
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

void TextWriter::raw(std::string_view bytes)
{
    lineEnd();
    out_.Put(bytes);
}

void TextWriter::line(std::size_t indent, std::string_view text, std::uint32_t from)
{
    if (const std::string_view read = source(from); !read.empty()) {
        raw(read);
        return;
    }
    lineEnd();
    out_.Spaces(indent);
    out_.Put(text);
    out_.CrLf();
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
    out_.Put(content.substr(0, b));
    out_.Put(value);
    out_.Put(rest.substr(e));
    out_.Put(rawLine.substr(content.size()));
}

void TextWriter::field(const clsStructureEntry& F, std::size_t index, std::size_t indent, unsigned flags)
{
    lineEnd();
    const std::size_t from = out_.Size();
    if (const std::string_view read = source(F.SourceLine); !read.empty()) {
        CleanLineInto(withoutLineEnd(read), cleaned_);
        if (StripCommentView(cleaned_).compare(F.Value) == 0)
            raw(read);
        else
            spliced(read, F.Value);
    } else {
        // The whole line in one piece of room: indentation, value, comment, line end.
        const std::string_view value = F.Value;
        const bool comment = !(flags & kNoComment);
        const std::string_view name = comment ? std::string_view(F.Name()) : std::string_view();
        const std::size_t size = indent + value.size() + (comment ? 3 + name.size() : 0) + 2;
        char* at = spacesTo(out_.Room(size), indent);
        at = copyTo(at, value.data(), value.size());
        if (comment) {
            at = copyTo(at, ";//", 3);
            at = copyTo(at, name.data(), name.size());
            if (lineBreakIn(name) != name.size())
                fullReadBack();  // the comment would break the line
        }
        at[0] = '\r';
        at[1] = '\n';
        out_.Advance(size);
    }
    // A value that plainly reads back as written needs no look at its line.
    if (check_ && check_->Problem.empty() && (layout_ || !plainValue(F.Value)))
        checkValue(F, index, from);
}

void TextWriter::kept(const KeptLines& kept, std::size_t k)
{
    const std::uint32_t from = k < kept.LineNumbers.size() ? kept.LineNumbers[k] : 0;
    line(0, k < kept.Lines.size() ? std::string_view(kept.Lines[k]) : std::string_view(), from);
}

void TextWriter::nested(const clsStructure& N, std::size_t indent)
{
    const BlockForm form = formOf(N);
    // Lines written for a start line or a count that the reader does not read, or not as such.
    if ((form.Lista && (form.NoStartLine || !N.BlockStartStr().empty())) ||
        (form.NoStartLine && !N.BlockStartStr().empty()))
        fullReadBack();
    if (!N.BlockStartStr().empty())
        line(indent, N.BlockStartStr(), N.StartLine());
    const clsStructure* outer = block_;
    blockLines(N, false, form);
    block_ = outer;
    if (!N.BlockEndStr().empty() && !N.EndNotRead())
        line(indent, N.BlockEndStr(), N.EndLine());
}

void TextWriter::blockLines(const clsStructure& St, bool startWritten, const BlockForm& form)
{
    LevelGuard level(level_);
    const std::size_t indent = level.value() > 0 ? static_cast<std::size_t>(level.value()) * 2 : 0;
    if (check_ && !holdsItsOwnData(St))
        check_->Incomplete = true;
    checkForm(St, form);
    if (form.Lista) {
        const DecimalText digits(static_cast<long long>(St.SubStructs.Count()));
        const std::string_view count = digits.view();
        // The count is the block's start line when it has no start marker.
        const std::string_view read = St.BlockStartStr().empty() ? source(St.StartLine()) : std::string_view();
        if (read.empty())
            line(0, count, 0);
        else if (const auto was = ToNumber(StripComment(CleanLine(withoutLineEnd(read))));
                 was && *was == static_cast<double>(St.SubStructs.Count()))
            raw(read);
        else
            spliced(read, count);
    }
    if (St.Kept() && St.Kept()->HasSkipped && !startWritten)
        line(0, St.Kept()->Skipped, St.Kept()->SkippedLine);
    const bool plainMarker = St.BlockEndStr().str().find_first_of(" \t") == std::string::npos;
    const unsigned threads = spread_;
    const std::size_t pieces = pieces_;
    spread_ = 1;  // blocks nested in the elements are written by the thread of their element
    pieces_ = 0;
    if (sink_ && pieces > 0)
        streamElements(St, threads, pieces, indent, plainMarker);
    else if (threads > 1 && St.SubStructs.Count() > 1)
        spreadElements(St, threads, indent, plainMarker);
    else
        elements(St, 0, St.SubStructs.Count(), indent, plainMarker);
}

void TextWriter::elements(const clsStructure& St, std::size_t begin, std::size_t end, std::size_t indent,
                          bool plainMarker)
{
    for (std::size_t i = begin; i < end; ++i) {
        const clsStructure& E = *St.SubStructs[i];
        block_ = &St;
        lineEnd();
        const std::size_t from = out_.Size();
        const char first = element(E, indent);
        block_ = &St;
        checkFirstLine(E, from, first, plainMarker);
        if (out_.Size() == from)
            fullReadBack();  // an element that reads no line of its own
    }
}

// The elements are cut into pieces of equal count, which the threads take one after the
// other as they become free. A piece this thread takes while every piece before it is in
// the text is written straight into the text; every other piece into a text of its own,
// which this thread appends as soon as its turn comes (while the others still write). Each
// piece starts where the one before it ended, with a line end where the text has none, as
// one writer would go on. The tree is only read meanwhile (no shared text changes hands),
// and each piece's writer notes into a WriteCheck of its own, merged here in order.
void TextWriter::spreadElements(const clsStructure& St, unsigned threads, std::size_t indent, bool plainMarker)
{
    struct Piece {
        std::string Text;
        WriteCheck Check;
        std::atomic<bool> Done{false};  // Text and Check are complete
        bool Here = false;              // written straight into the text
    };
    const std::size_t count = St.SubStructs.Count();
    const std::size_t pieces = std::min<std::size_t>(count, std::size_t(threads) * kPiecesPerThread);
    const auto first = [count, pieces](std::size_t p) { return count * p / pieces; };
    std::vector<Piece> written(pieces);
    const bool checked = check_ != nullptr;
    if (checked)
        for (Piece& piece : written)
            piece.Check.FileName = check_->FileName;
    // Each piece's text is about its share of the room reserved for the whole.
    const std::size_t share = out_.Capacity() / pieces;
    std::atomic<std::size_t> next{1};  // the first piece is this thread's
    const auto writeApart = [&St, &written, &first, share, checked, indent, plainMarker, level = level_,
                             layout = layout_](std::size_t p) {
        Piece& piece = written[p];
        piece.Text.reserve(share);
        {
            // Gone before the piece is handed over: its end still looks at the text, which
            // the joining thread takes away as soon as it sees the piece done.
            TextWriter w(level, piece.Text, layout, checked ? &piece.Check : nullptr);
            w.elements(St, first(p), first(p + 1), indent, plainMarker);
            w.finish();
        }
        piece.Done.store(true, std::memory_order_release);
    };
    const auto help = [&next, &writeApart, pieces] {
        for (std::size_t p; (p = next.fetch_add(1)) < pieces;)
            writeApart(p);
    };
    std::vector<std::future<void>> helpers;  // waited for before what they write goes
    // Leaving early (a failed allocation) leaves the helpers no further piece to take.
    struct NoMorePieces {
        std::atomic<std::size_t>& Next;
        std::size_t End;
        ~NoMorePieces() { Next = End; }
    } stop{next, pieces};
    for (unsigned t = 1; t < threads; ++t) {
        try {
            helpers.push_back(std::async(std::launch::async, help));
        } catch (const std::system_error&) {
            break;  // no further thread to be had: the pieces wait for those there are
        }
    }
    written[0].Here = true;
    elements(St, 0, first(1), indent, plainMarker);
    std::size_t joined = 1;  // the pieces before this one are in the text
    const auto join = [&](Piece& piece) {
        if (!piece.Here) {
            lineEnd();
            out_.Put(piece.Text);
            std::string().swap(piece.Text);
        }
        if (!checked)
            return;
        check_->NeedsFullReadBack = check_->NeedsFullReadBack || piece.Check.NeedsFullReadBack;
        check_->Incomplete = check_->Incomplete || piece.Check.Incomplete;
        if (check_->Problem.empty() && !piece.Check.Problem.empty())
            helperProblem_ = true;
    };
    for (;;) {
        if (joined < pieces && written[joined].Done.load(std::memory_order_acquire)) {
            join(written[joined++]);
            continue;
        }
        const std::size_t p = next.fetch_add(1);
        if (p >= pieces)
            break;
        if (p == joined) {
            // Its turn has come: straight into the text, noting into this writer's check.
            written[p].Here = true;
            elements(St, first(p), first(p + 1), indent, plainMarker);
            ++joined;
        } else {
            writeApart(p);
        }
    }
    for (auto& helper : helpers)
        helper.get();
    while (joined < pieces)
        join(written[joined++]);
}

// The text of a file too big to be held whole: the elements are cut into ranges that threads
// write each into a string of their own, taken from the spares, and this thread hands each
// range on in order as soon as its turn comes, writing ranges itself while it waits. No
// thread takes a range more than a few ahead of the one handed on next, so that what is held
// is a few ranges, never the text. A range starts where the one before it ended, with a line
// end where the text has none, as one writer would go on; each range's writer notes into a
// WriteCheck of its own, merged here in order. The tree is only read meanwhile.
void TextWriter::streamElements(const clsStructure& St, unsigned threads, std::size_t pieces, std::size_t indent,
                                bool plainMarker)
{
    struct Piece {
        std::string Text;
        WriteCheck Check;
        bool Done = false;  // Text and Check are complete
    };
    const std::size_t count = St.SubStructs.Count();
    pieces = std::clamp<std::size_t>(pieces, 1, std::max<std::size_t>(count, 1));
    const auto first = [count, pieces](std::size_t p) { return count * p / pieces; };
    const std::size_t ahead = std::max<std::size_t>(threads, 1) * kAheadPerThread;
    // Room for a range's text as the whole's room is shared out, a little more for ranges of
    // more elements than the others.
    const std::size_t room = pieceRoom_ + pieceRoom_ / 8;
    std::vector<Piece> written(pieces);
    const bool checked = check_ != nullptr;
    if (checked)
        for (Piece& piece : written)
            piece.Check.FileName = check_->FileName;

    std::mutex m;
    std::condition_variable changed;
    std::size_t next = 0, joined = 0;  // the next range to be taken; the ranges before joined are handed on
    bool stop = false;
    std::exception_ptr failed;
    std::vector<std::string>& spares = *spares_;

    // Takes range `p` (m held) and writes it (m not held).
    const auto write = [&](std::size_t p, std::unique_lock<std::mutex>& lock) {
        Piece& piece = written[p];
        if (!spares.empty()) {
            piece.Text = std::move(spares.back());
            spares.pop_back();
        }
        lock.unlock();
        piece.Text.clear();
        if (piece.Text.capacity() < room)
            piece.Text.reserve(room);
        TextWriter w(level_, piece.Text, layout_, checked ? &piece.Check : nullptr);
        w.elements(St, first(p), first(p + 1), indent, plainMarker);
        w.finish();
        lock.lock();
        piece.Done = true;
        changed.notify_all();
    };
    const auto mayTake = [&] { return next < pieces && next < joined + ahead; };
    const auto help = [&] {
        std::unique_lock<std::mutex> lock(m);
        try {
            for (;;) {
                changed.wait(lock, [&] { return stop || next >= pieces || mayTake(); });
                if (stop || next >= pieces)
                    return;
                write(next++, lock);
            }
        } catch (...) {
            if (!lock.owns_lock())
                lock.lock();
            if (!failed)
                failed = std::current_exception();
            stop = true;
            changed.notify_all();
        }
    };

    // The lines before the elements go first.
    out_.HandOn(*sink_);
    std::vector<std::future<void>> helpers;  // waited for before what they write goes
    // Leaving early (a failed write or allocation) leaves the helpers no further range to take.
    struct Stop {
        std::mutex& M;
        std::condition_variable& Changed;
        bool& Flag;
        ~Stop()
        {
            const std::lock_guard<std::mutex> lock(M);
            Flag = true;
            Changed.notify_all();
        }
    } stopHelpers{m, changed, stop};
    for (unsigned t = 1; t < threads && t < pieces; ++t) {
        try {
            helpers.push_back(std::async(std::launch::async, help));
        } catch (const std::system_error&) {
            break;  // no further thread to be had: the ranges wait for those there are
        }
    }
    std::unique_lock<std::mutex> lock(m);
    while (joined < pieces) {
        if (failed)
            std::rethrow_exception(failed);
        Piece& piece = written[joined];
        if (piece.Done) {
            lock.unlock();
            if (!piece.Text.empty()) {
                lineEnd();
                out_.HandOn(*sink_);
                (*sink_)(piece.Text);
                out_.FollowedBy(piece.Text);
            }
            if (checked) {
                check_->NeedsFullReadBack = check_->NeedsFullReadBack || piece.Check.NeedsFullReadBack;
                check_->Incomplete = check_->Incomplete || piece.Check.Incomplete;
                if (check_->Problem.empty() && !piece.Check.Problem.empty()) {
                    // Its line numbers count from the range's start: the caller writes the
                    // text again in one piece for the message.
                    check_->Problem = piece.Check.Problem;
                    helperProblem_ = true;
                }
            }
            lock.lock();
            spares.push_back(std::move(piece.Text));
            ++joined;
            changed.notify_all();
        } else if (mayTake()) {
            write(next++, lock);
        } else {
            changed.wait(lock);
        }
    }
    lock.unlock();
    for (auto& helper : helpers)
        helper.get();
}

char TextWriter::element(const clsStructure& E, std::size_t indent)
{
    if (E.Kept() && !E.Kept()->Order.empty()) {
        std::size_t f = 0, n = 0, k = 0;
        for (const char step : E.Kept()->Order) {
            if (step == 'F' && f < E.Entries.Count()) {
                field(E.Entries[f], f, indent, fieldFlags(E.Entries[f].Specials()));
                ++f;
            } else if (step == 'N' && n < E.SubStructs.Count()) {
                nested(*E.SubStructs[n++], indent);
            } else if (step == 'K') {
                kept(*E.Kept(), k++);
            }
        }
        // Blocks the order does not name are not written; whether they hold all their data
        // is asked all the same.
        for (; check_ && n < E.SubStructs.Count(); ++n)
            if (!holdsAllItsData(*E.SubStructs[n]))
                check_->Incomplete = true;
        return E.Kept()->Order[0];
    }
    bool before = false, after = false;
    for (std::size_t f = 0; f < E.Entries.Count(); ++f) {
        const unsigned flags = fieldFlags(E.Entries[f].Specials());
        if (flags & kAfterLists) {
            after = true;
        } else {
            before = true;
            field(E.Entries[f], f, indent, flags);
        }
    }
    for (const auto& N : E.SubStructs)
        nested(*N, indent);
    if (after)
        for (std::size_t f = 0; f < E.Entries.Count(); ++f)
            if (const unsigned flags = fieldFlags(E.Entries[f].Specials()); flags & kAfterLists)
                field(E.Entries[f], f, indent, flags);
    if (before)
        return 'F';
    if (!E.SubStructs.Empty())
        return 'N';
    return E.Entries.Empty() ? 0 : 'F';
}

} // namespace quelmar::savetext
