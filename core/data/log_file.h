#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>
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
            noted_.push_back({linesBefore, header});
        else if (is_open())
            *this << linesBefore << "  " << std::string_view(header) << "\r\n";
    }
    bool is_open() const { return inMemory_ || out_.is_open(); }
    void close();

    LogFile& operator<<(std::int64_t number);
    LogFile& operator<<(std::string_view text)
    {
        if (inMemory_) {
            noted_.push_back({kPlainText, SharedText(text)});
            return *this;
        }
        pending_.append(text);
        if (pending_.size() >= kWriteAt)
            write();
        return *this;
    }

private:
    static constexpr std::size_t kWriteAt = std::size_t(1) << 18;
    void write();

    std::ofstream out_;
    std::string pending_;
    bool inMemory_ = false;
    static constexpr std::int64_t kPlainText = -1;
    struct Noted {
        std::int64_t LinesBefore;  // kPlainText: Header is text written as it stands
        SharedText Header;
    };
    std::vector<Noted> noted_;  // in memory
};

} // namespace quelmar
