#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "text/shared_text.h"

namespace quelmar {

// The load's log (a line per block read): collected in memory and written in large pieces,
// so that a load of many small blocks does not pay a formatted stream write for each part of
// each line. Everything is in the file once it is closed.
class LogFile {
public:
    LogFile() = default;
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;
    ~LogFile() { close(); }

    // Opens the file anew, empty.
    void open(const std::string& path);
    // Keeps what it is told in memory only, for WriteInto: the log of a data file read on a
    // thread of its own, written into the load's log in the order of the file list.
    void OpenInMemory()
    {
        close();
        inMemory_ = true;
    }
    // Writes what was kept in memory into `to`, and forgets it.
    void WriteInto(LogFile& to);

    // The line of a block read: the data lines read before it, and its header line. In
    // memory a block costs a number and a shared text, not the line: a big data set logs a
    // few megabytes, held until the files before it are in.
    void BlockRead(std::int64_t linesBefore, const SharedText& header)
    {
        if (inMemory_)
            note(textNumber(header), linesBefore);
        else if (out_.is_open())
            putLine(linesBefore, header.str());
    }
    bool is_open() const { return inMemory_ || out_.is_open(); }
    void close();

    LogFile& operator<<(std::int64_t number);
    LogFile& operator<<(std::string_view text)
    {
        if (inMemory_) {
            texts_.emplace_back(text);
            note(static_cast<std::uint32_t>(texts_.size() - 1), kPlainText);
            return *this;
        }
        put(text);
        return *this;
    }

private:
    // Bytes wait in a buffer of this size and go to the file when it is full.
    static constexpr std::size_t kBuffer = std::size_t(1) << 18;
    void write();
    char* buffer();  // made on first use
    void put(std::string_view text);
    // The line of a block read, made in the buffer itself: a big data set logs a line per
    // nested block, and the log is written while the load waits for it.
    void putLine(std::int64_t linesBefore, std::string_view header);

    std::ofstream out_;
    std::unique_ptr<char[]> buffer_;
    std::size_t used_ = 0;
    bool inMemory_ = false;
    // In memory: eight bytes a line, in pages that never move, and the texts once each.
    static constexpr std::int64_t kPlainText = -1;  // the text is written as it stands
    struct Noted {
        std::uint32_t Text;   // in texts_
        std::uint32_t Lines;  // kWide: the count follows in the next two records' Lines
    };
    static constexpr std::uint32_t kWide = UINT32_MAX;
    static constexpr std::size_t kPage = 4096;
    std::uint32_t textNumber(const SharedText& header);
    void note(std::uint32_t text, std::int64_t lines);
    void push(Noted noted);
    std::vector<std::unique_ptr<Noted[]>> pages_;
    std::size_t noted_ = 0;
    std::vector<SharedText> texts_;
    std::unordered_map<const char*, std::uint32_t> numbers_;  // of the headers in texts_, by their bytes
};

} // namespace quelmar
