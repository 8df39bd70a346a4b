#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace quelmar {

// Reads a data file line by line as 8-bit text. A line ends at CR LF, at a lone LF or at a
// lone CR; the last line needs no line end. Knows the number of the next line to be read.
class DataFileReader {
public:
    DataFileReader() = default;
    ~DataFileReader();
    DataFileReader(const DataFileReader&) = delete;
    DataFileReader& operator=(const DataFileReader&) = delete;

    bool Open(const std::string& path);
    // Reads the given bytes as the file; they must outlive the reading.
    bool OpenMemory(const std::string& bytes);
    void Close();
    bool IsOpen() const { return file_ != nullptr; }

    // True when no line is left.
    bool AtEnd();
    // Reads the next line into `line` (without its line end); false at the end.
    bool ReadLine(std::string& line);
    // Passes over the next line; false at the end.
    bool SkipLine();
    // The next line without taking it: the next ReadLine gives it again.
    bool PeekLine(std::string& line);
    // The 1-based number of the next line to be read.
    std::int64_t LineNumber() const { return nextLine_; }

private:
    bool fill();

    std::FILE* file_ = nullptr;
    std::vector<char> buf_;
    std::size_t pos_ = 0;
    std::size_t len_ = 0;
    bool eofSeen_ = false;
    std::int64_t nextLine_ = 1;
    bool peeked_ = false;
    std::string peekedLine_;
};

} // namespace quelmar
