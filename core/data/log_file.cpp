#include "data/log_file.h"

#include <charconv>

namespace quelmar {

void LogFile::open(const std::string& path)
{
    close();
    out_.clear();
    out_.open(path, std::ios::binary | std::ios::trunc);
}

void LogFile::close()
{
    write();
    if (out_.is_open())
        out_.close();
}

LogFile& LogFile::operator<<(std::int64_t number)
{
    char digits[24];
    const auto done = std::to_chars(digits, digits + sizeof digits, number);
    return *this << std::string_view(digits, static_cast<std::size_t>(done.ptr - digits));
}

void LogFile::write()
{
    if (!pending_.empty() && out_.is_open())
        out_.write(pending_.data(), static_cast<std::streamsize>(pending_.size()));
    pending_.clear();
}

} // namespace quelmar
