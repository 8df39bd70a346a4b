#include "data/data_reader.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace quelmar {

namespace {

bool readAll(const std::string& path, std::string& bytes)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    struct stat st {};
    if (::fstat(::fileno(f), &st) == 0 && st.st_size > 0)
        bytes.reserve(static_cast<std::size_t>(st.st_size));
    char chunk[1 << 16];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
        bytes.append(chunk, n);
    const bool failed = std::ferror(f) != 0;
    const int err = errno;
    std::fclose(f);
    errno = err;
    return !failed;
}

// One line end: CR LF, LF or CR at `at`; returns where the next line starts.
std::size_t afterLineEnd(const char* data, std::size_t size, std::size_t at)
{
    if (data[at] == '\r' && at + 1 < size && data[at + 1] == '\n')
        return at + 2;
    return at + 1;
}

std::size_t lineEnd(const char* data, std::size_t size, std::size_t from)
{
    const char* start = data + from;
    const std::size_t avail = size - from;
    const void* lf = std::memchr(start, '\n', avail);
    const void* cr = std::memchr(start, '\r', lf ? static_cast<const char*>(lf) - start : avail);
    const char* stop = static_cast<const char*>(cr ? cr : lf);
    return stop ? static_cast<std::size_t>(stop - data) : size;
}

} // namespace

bool DataFileReader::Open(const std::string& path)
{
    Close();
    auto bytes = std::make_shared<std::string>();
    if (!readAll(path, *bytes))
        return false;
    owned_ = std::move(bytes);
    data_ = owned_->data();
    size_ = owned_->size();
    open_ = true;
    return true;
}

bool DataFileReader::OpenMemory(const std::string& bytes)
{
    Close();
    data_ = bytes.data();
    size_ = bytes.size();
    open_ = true;
    return true;
}

void DataFileReader::Close()
{
    owned_.reset();
    data_ = nullptr;
    size_ = pos_ = 0;
    open_ = false;
    nextLine_ = 1;
}

bool DataFileReader::AtEnd() { return pos_ >= size_; }

void DataFileReader::lineAt(std::size_t& end, std::size_t& next) const
{
    end = lineEnd(data_, size_, pos_);
    next = end < size_ ? afterLineEnd(data_, size_, end) : size_;
}

bool DataFileReader::ReadLine(std::string& line)
{
    if (AtEnd()) {
        line.clear();
        return false;
    }
    std::size_t end, next;
    lineAt(end, next);
    line.assign(data_ + pos_, end - pos_);
    pos_ = next;
    ++nextLine_;
    return true;
}

bool DataFileReader::ReadLineView(std::string_view& line)
{
    if (AtEnd()) {
        line = std::string_view();
        return false;
    }
    std::size_t end, next;
    lineAt(end, next);
    line = std::string_view(data_ + pos_, end - pos_);
    pos_ = next;
    ++nextLine_;
    return true;
}

bool DataFileReader::PeekLine(std::string& line)
{
    if (AtEnd())
        return false;
    std::size_t end, next;
    lineAt(end, next);
    line.assign(data_ + pos_, end - pos_);
    return true;
}

bool DataFileReader::SkipLine()
{
    if (AtEnd())
        return false;
    std::size_t end, next;
    lineAt(end, next);
    pos_ = next;
    ++nextLine_;
    return true;
}

std::vector<std::size_t> LineStarts(std::string_view bytes)
{
    std::vector<std::size_t> starts;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        starts.push_back(pos);
        const std::size_t end = lineEnd(bytes.data(), bytes.size(), pos);
        pos = end < bytes.size() ? afterLineEnd(bytes.data(), bytes.size(), end) : bytes.size();
    }
    starts.push_back(bytes.size());
    return starts;
}

} // namespace quelmar
