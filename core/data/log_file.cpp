#include "data/log_file.h"

#include "text/append_number.h"

namespace quelmar {

void LogFile::open(const std::string& path)
{
    close();
    out_.clear();
    out_.open(path, std::ios::binary | std::ios::trunc);
}

void LogFile::close()
{
    if (inMemory_) {
        inMemory_ = false;
        noted_.clear();
        return;
    }
    write();
    if (out_.is_open())
        out_.close();
}

void LogFile::WriteInto(LogFile& to)
{
    for (const Noted& b : noted_) {
        if (b.LinesBefore == kPlainText)
            to << std::string_view(b.Header);
        else
            to.BlockRead(b.LinesBefore, b.Header);
    }
    std::vector<Noted>().swap(noted_);
}

LogFile& LogFile::operator<<(std::int64_t number)
{
    return *this << DecimalText(number).view();
}

void LogFile::write()
{
    if (!pending_.empty() && out_.is_open())
        out_.write(pending_.data(), static_cast<std::streamsize>(pending_.size()));
    pending_.clear();
}

} // namespace quelmar
