#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "data/structure.h"
#include "saving/text_out.h"
#include "saving/text_pieces.h"

namespace quelmar {

struct SaveLayout;
struct WriteCheck;

namespace savetext {

struct BlockForm;

// Writes the lines of a save. In the game's format every line is made anew from the tree;
// keeping the layout, a line the load read is written as it was read, and a changed value
// replaces only the value part of its line.
class TextWriter {
public:
    // Appends to `out`; blocks are nested from `level` on (the context's WriteLevel, which
    // the writer itself leaves as it is). With `check`, notes whether the next load would
    // read the text as the tree is.
    TextWriter(int level, std::string& out, const SaveLayout* layout, WriteCheck* check = nullptr)
        : level_(level), out_(out), layout_(layout), check_(check)
    {
    }

    // The elements of the next block written (a data file's top block) are written by
    // `threads` threads at once, each a range of them at a time into a text of its own,
    // joined in order.
    void spreadOver(unsigned threads) { spread_ = threads; }
    // The text goes to `sink` as it is made rather than staying in the string: the lines
    // before the next block's elements (as spreadOver names it), then its elements in
    // `pieces` ranges of equal count (of about `room` bytes), each handed on whole in order,
    // and at finish() the rest. `threads` threads write the ranges, at most a few ranges ahead
    // of the one handed on next; `spares` keeps the ranges' strings for the next text made.
    void handOnInPieces(const TextPieces::Sink& sink, std::size_t pieces, std::size_t room, unsigned threads,
                        std::vector<std::string>& spares)
    {
        sink_ = &sink;
        pieces_ = pieces;
        pieceRoom_ = room;
        spread_ = threads;
        spares_ = &spares;
    }
    // A range written by another thread found a problem: its message may give a wrong line
    // number for a line the file does not hold yet, so the text is to be written again in
    // one piece.
    bool helperFoundProblem() const { return helperProblem_; }

    // `startWritten`: the block's start marker was written, standing for the line skip_line
    // passes over at the block's start.
    void blockLines(const clsStructure& St, bool startWritten);
    // `indent` spaces, then `text`; or the line as read from data line `source`.
    void line(std::size_t indent, std::string_view text, std::uint32_t source);
    void raw(std::string_view bytes);
    // The text is complete: the string holds it and nothing more (or, handing the text on,
    // what is left of it has been handed on).
    void finish()
    {
        if (sink_)
            out_.HandOn(*sink_);
        out_.Finish();
    }

private:
    void blockLines(const clsStructure& St, bool startWritten, const BlockForm& form);
    // Elements [begin, end) of block St.
    void elements(const clsStructure& St, std::size_t begin, std::size_t end, std::size_t indent, bool plainMarker);
    void spreadElements(const clsStructure& St, unsigned threads, std::size_t indent, bool plainMarker);
    void streamElements(const clsStructure& St, unsigned threads, std::size_t pieces, std::size_t indent,
                        bool plainMarker);
    // Ranges a streamed block's threads may write ahead of the range handed on next, per thread.
    static constexpr std::size_t kAheadPerThread = 2;
    // Pieces a spread block is cut into per thread: a thread slowed by the rest of the machine
    // holds up the others by at most one piece.
    static constexpr std::size_t kPiecesPerThread = 4;
    void field(const clsStructureEntry& F, std::size_t index, std::size_t indent, unsigned flags);
    void nested(const clsStructure& N, std::size_t indent);
    // Returns which body line of E came first: 'F' a field, 'N' a nested block, 'K' a kept
    // line, 0 none.
    char element(const clsStructure& E, std::size_t indent);
    // The checks of the lines just written (from `from`), as the next load will read them;
    // checkValue for a value that may not read back as written, while no problem was found.
    void checkValue(const clsStructureEntry& F, std::size_t index, std::size_t from);
    void checkFirstLine(const clsStructure& E, std::size_t from, char first, bool plainMarker);
    void checkForm(const clsStructure& St, const BlockForm& form);
    // A form the notes do not follow: a second load of the text decides.
    void fullReadBack();
    std::string where(std::uint32_t line, std::size_t from) const;
    void kept(const KeptLines& kept, std::size_t k);
    // The bytes of data line n as read, line end included; empty when unknown.
    std::string_view source(std::uint32_t n) const;
    // A line read as the file's last, without a line end, gets one when more follows.
    void lineEnd()
    {
        if (!out_.LineEnded())
            out_.CrLf();
    }
    // The text of the written line that starts at `from`, without its line end.
    std::string_view lineAt(std::size_t from) const;
    // A raw line whose value part (as the reader cuts it) is replaced by `value`.
    void spliced(std::string_view rawLine, std::string_view value);

    int level_;  // of nesting; a block's lines are indented by two spaces a level
    TextOut out_;
    const SaveLayout* layout_;
    WriteCheck* check_;
    const clsStructure* block_ = nullptr;  // whose elements are being written
    std::string cleaned_;                  // a line as the reader cleans it, made anew for each check
    unsigned spread_ = 1;
    bool helperProblem_ = false;
    const TextPieces::Sink* sink_ = nullptr;
    std::size_t pieces_ = 0;  // of the next block's elements, handed on
    std::size_t pieceRoom_ = 0;
    std::vector<std::string>* spares_ = nullptr;
};

// A line without the CR and LF bytes at its end.
std::string_view withoutLineEnd(std::string_view line);

} // namespace savetext
} // namespace quelmar
