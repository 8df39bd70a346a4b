#include "data/data_reader.h"

#include <cstring>

namespace quelmar {

namespace {
constexpr std::size_t kChunk = 1 << 16;
}

DataFileReader::~DataFileReader() { Close(); }

bool DataFileReader::Open(const std::string& path)
{
    Close();
    file_ = std::fopen(path.c_str(), "rb");
    if (!file_)
        return false;
    buf_.resize(kChunk);
    pos_ = len_ = 0;
    eofSeen_ = false;
    nextLine_ = 1;
    peeked_ = false;
    return true;
}

bool DataFileReader::OpenMemory(const std::string& bytes)
{
    Close();
    static char nothing = 0;
    file_ = bytes.empty() ? ::fmemopen(&nothing, 1, "rb") : ::fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb");
    if (!file_)
        return false;
    buf_.resize(1 << 16);
    pos_ = len_ = 0;
    eofSeen_ = bytes.empty();
    nextLine_ = 1;
    peeked_ = false;
    return true;
}

void DataFileReader::Close()
{
    if (file_)
        std::fclose(file_);
    file_ = nullptr;
}

bool DataFileReader::fill()
{
    if (!file_ || eofSeen_)
        return false;
    if (pos_ > 0) {
        std::memmove(buf_.data(), buf_.data() + pos_, len_ - pos_);
        len_ -= pos_;
        pos_ = 0;
    }
    if (len_ == buf_.size())
        buf_.resize(buf_.size() * 2);
    std::size_t n = std::fread(buf_.data() + len_, 1, buf_.size() - len_, file_);
    if (n == 0) {
        eofSeen_ = true;
        return false;
    }
    len_ += n;
    return true;
}

bool DataFileReader::AtEnd()
{
    if (peeked_ || pos_ < len_)
        return false;
    return !fill();
}

bool DataFileReader::ReadLine(std::string& line)
{
    if (peeked_) {
        line.swap(peekedLine_);
        peeked_ = false;
        ++nextLine_;
        return true;
    }
    line.clear();
    if (AtEnd())
        return false;
    for (;;) {
        const char* start = buf_.data() + pos_;
        const std::size_t avail = len_ - pos_;
        const void* lf = std::memchr(start, '\n', avail);
        const void* cr = std::memchr(start, '\r', lf ? static_cast<const char*>(lf) - start : avail);
        const char* stop = static_cast<const char*>(cr ? cr : lf);
        if (stop) {
            line.append(start, static_cast<std::size_t>(stop - start));
            pos_ += static_cast<std::size_t>(stop - start) + 1;
            if (*stop == '\r') {
                // CR LF is one line end; the LF may lie in the next chunk.
                if (pos_ >= len_)
                    fill();
                if (pos_ < len_ && buf_[pos_] == '\n')
                    ++pos_;
            }
            ++nextLine_;
            return true;
        }
        line.append(start, avail);
        pos_ = len_;
        if (!fill()) {
            ++nextLine_;
            return true;  // the last line, without a line end
        }
    }
}

bool DataFileReader::PeekLine(std::string& line)
{
    if (!peeked_) {
        if (!ReadLine(peekedLine_))
            return false;
        peeked_ = true;
        --nextLine_;
    }
    line = peekedLine_;
    return true;
}

bool DataFileReader::SkipLine()
{
    std::string ignored;
    return ReadLine(ignored);
}

} // namespace quelmar
