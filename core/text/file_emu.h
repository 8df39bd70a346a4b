#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace quelmar {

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
    struct Store {
        std::vector<std::string> lines;
        mutable std::shared_ptr<CutCache> cuts;
        mutable std::shared_ptr<ParsedLineCache> parsed;  // see modParser::ParseBufferLine
    };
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
