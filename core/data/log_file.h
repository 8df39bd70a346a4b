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
    bool is_open() const { return out_.is_open(); }
    void close();

    LogFile& operator<<(std::int64_t number);
    LogFile& operator<<(std::string_view text)
    {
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
};

} // namespace quelmar
