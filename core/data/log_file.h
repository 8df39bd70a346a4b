#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>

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
    // Collects the lines in memory only, for TakeText: the log of a data file read on a
    // thread of its own, written into the load's log in the order of the file list.
    void OpenInMemory()
    {
        close();
        inMemory_ = true;
    }
    std::string TakeText() { return std::move(pending_); }
    bool is_open() const { return inMemory_ || out_.is_open(); }
    void close();

    LogFile& operator<<(std::int64_t number);
    LogFile& operator<<(std::string_view text)
    {
        pending_.append(text);
        if (pending_.size() >= kWriteAt && !inMemory_)
            write();
        return *this;
    }

private:
    static constexpr std::size_t kWriteAt = std::size_t(1) << 18;
    void write();

    std::ofstream out_;
    std::string pending_;
    bool inMemory_ = false;
};

} // namespace quelmar
