#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quelmar {

// Reads a data file line by line as 8-bit text. A line ends at CR LF, at a lone LF or at a
// lone CR; the last line needs no line end. Knows the number of the next line to be read.
// The file is read whole into memory first: one read instead of many, and the bytes stay
// available to a save that writes lines back as they were read.
class DataFileReader {
public:
    DataFileReader() = default;
    DataFileReader(const DataFileReader&) = delete;
    DataFileReader& operator=(const DataFileReader&) = delete;

    bool Open(const std::string& path);
    // Reads the given bytes as the file; they must outlive the reading.
    bool OpenMemory(const std::string& bytes);
    void Close();
    bool IsOpen() const { return open_; }

    // True when no line is left.
    bool AtEnd();
    // Reads the next line into `line` (without its line end); false at the end.
    bool ReadLine(std::string& line);
    // The next line as a view of the bytes (without its line end), valid while they are;
    // false at the end.
    bool ReadLineView(std::string_view& line);
    // Passes over the next line; false at the end.
    bool SkipLine();
    // The next line without taking it: the next ReadLine gives it again.
    bool PeekLine(std::string& line);
    // The 1-based number of the next line to be read.
    std::int64_t LineNumber() const { return nextLine_; }
    // The bytes not read yet, line ends included.
    std::string_view Rest() const { return std::string_view(data_ + pos_, size_ - pos_); }
    // The file's bytes as read by Open (null after OpenMemory).
    std::shared_ptr<const std::string> Bytes() const { return owned_; }

private:
    // The end of the line that starts at pos_ and where the next one starts.
    void lineAt(std::size_t& end, std::size_t& next) const;

    std::shared_ptr<const std::string> owned_;
    const char* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t pos_ = 0;
    bool open_ = false;
    std::int64_t nextLine_ = 1;
};

// Where each line of `bytes` starts, split as DataFileReader splits them: entry n-1 is the
// offset of line n; one more entry holds the size of the bytes.
std::vector<std::size_t> LineStarts(std::string_view bytes);

} // namespace quelmar
