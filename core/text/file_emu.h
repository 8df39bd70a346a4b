#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "text/shared_text.h"

namespace quelmar {

struct BlockPlan;
struct CutCache;
struct ParsedLineCache;

// A text held in memory as lines numbered from 1, read like a text file opened for
// reading. Copies of a buffer share their lines until one of them changes them, so every
// nested block node can own "its own copy" of its definition lines at the cost of a pointer.
class clsFileEmu {
public:
    clsFileEmu();

    bool AtEndOfStream() const { return atEnd_; }
    std::int32_t LineCount() const;
    std::int32_t AktLine() const { return aktLine_; }
    void SetAktLine(std::int32_t line);  // the write side of AktLine

    const std::string& GetLine(std::int32_t lineIndex) const;  // 1-based; VbError 9 outside
    std::string Text() const;
    void SetText(const std::string& text);
    void SetTextUsingLf(const std::string& text);
    const std::string& ReadLine();  // "fehler:AtEndOfStream" at the end
    std::string ReadAll();
    void WriteLine(const std::string& text);

    // The text returned by ReadLine and ReadAll at the end of the buffer.
    static const std::string& EndOfStreamText();

    // Shared storage; exposed for the caches of CutBlock and modParser::ParseBufferLine.
    // The lines of a store are a range of a line array that nested blocks share: a block
    // cut from a cleaned body is a range of the same array, so that a definition nested
    // ten thousand deep keeps each line once.
    struct Lines {
        std::vector<std::string> text;
        mutable std::shared_ptr<ParsedLineCache> parsed;  // by index in text; see ParseBufferLine
    };
    struct Store {
        std::shared_ptr<const Lines> all;
        std::size_t first = 0;
        std::size_t count = 0;
        bool cleaned = false;  // every line is as CleanLine gives it
        mutable std::shared_ptr<CutCache> cuts;
        mutable std::shared_ptr<const BlockPlan> plan;  // what reading a block through these lines does
        mutable bool planTried = false;
        // What the block nodes read through these lines share: a copy of the lines as their
        // definition (held by the nodes, so only looked at here), and the name of their
        // unnamed elements with the block name it was made from.
        mutable std::weak_ptr<clsFileEmu> script;
        mutable SharedText elementNameOf, elementName;

        const std::string& line(std::size_t zeroBased) const { return all->text[first + zeroBased]; }
        std::size_t size() const { return count; }
    };
    // A store of its own lines.
    static std::shared_ptr<Store> MakeStore(std::vector<std::string> lines, bool cleaned);
    const std::shared_ptr<const Store>& SharedStore() const { return store_; }
    void Adopt(std::shared_ptr<const Store> store);  // set lines, positioned as SetText does
    // Restores a position saved from AktLine and AtEndOfStream.
    void SetPosition(std::int32_t aktLine, bool atEnd)
    {
        aktLine_ = aktLine;
        atEnd_ = atEnd;
    }

private:
    void setLines(std::vector<std::string> lines);
    Store& mutableStore();

    std::shared_ptr<const Store> store_;
    std::int32_t aktLine_ = 0;
    bool atEnd_ = false;
};

} // namespace quelmar
