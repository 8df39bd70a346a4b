#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "saving/disk_record.h"

namespace quelmar {

// Reads a data file line by line as 8-bit text. A line ends at CR LF, at a lone LF or at a
// lone CR; the last line needs no line end. Knows the number of the next line to be read.
// A file is read in chunks of a bounded size, so that reading it costs little memory beside
// what is made of it; a line longer than a chunk is read whole all the same. Only a reader
// asked to keep the bytes (for a save that writes lines back as they were read) holds the
// whole file. Every byte read is hashed on the way, for the changed-on-disk check.
class DataFileReader {
public:
    // The size of one read from the file.
    static constexpr std::size_t kChunkSize = std::size_t(1) << 16;

    DataFileReader();
    DataFileReader(const DataFileReader&) = delete;
    DataFileReader& operator=(const DataFileReader&) = delete;
    ~DataFileReader();

    // False (errno set) when the file cannot be opened or its first chunk cannot be read.
    bool Open(const std::string& path, bool keepBytes = false);
    // Opens the file to read from `offset` on, a line start, whose line is numbered `line`:
    // a reading of one part of the file. Its hash and count cover only what it reads.
    bool OpenAt(const std::string& path, std::uint64_t offset, std::int64_t line);
    // Reads the given bytes as the file; they must outlive the reading.
    bool OpenMemory(const std::string& bytes);
    void Close();
    bool IsOpen() const { return open_; }

    // True when no line is left.
    bool AtEnd();
    // Reads the next line into `line` (without its line end); false at the end.
    bool ReadLine(std::string& line);
    // The next line as a view (without its line end), valid until the next call that reads;
    // false at the end.
    bool ReadLineView(std::string_view& line);
    // Passes over the next line; false at the end.
    bool SkipLine();
    // The next line without taking it: the next ReadLine gives it again.
    bool PeekLine(std::string& line);
    // The 1-based number of the next line to be read.
    std::int64_t LineNumber() const { return nextLine_; }
    // Where the next line starts, in bytes from the start of the file.
    std::uint64_t Offset() const { return windowStart_ + pos_; }
    // The file as opened; empty for bytes in memory.
    const std::string& Path() const { return path_; }
    // Passes over the lines up to `offset`, a line start, counting them as it reads them;
    // false when the file ends before it.
    bool CountLinesTo(std::uint64_t offset);
    // Numbers the lines from here on `delta` more: for a reading opened at a line whose
    // number became known only later.
    void RenumberBy(std::int64_t delta) { nextLine_ += delta; }
    // Works out the hash of the rest of the file on a thread of its own, for a JumpTo further
    // on: for a reader that leaves a long stretch of the file to other readings.
    void HashAhead();
    // Goes on at `offset`, a line start numbered `line` that another reading of the file
    // came to, as if this reader had read every byte before it: its count and hash cover
    // them. False when the file ends before it or a read failed.
    bool JumpTo(std::uint64_t offset, std::int64_t line);
    // Whether a JumpTo left lines to other readings: the hash is then of the bytes as this
    // reader found them, not of those the other readings read, which a change of the file
    // while they read may set apart.
    bool JumpedOver() const { return jumpedOver_; }
    // Takes the bytes not read yet, line ends included; the line number stays.
    std::string TakeRest();
    // The file's bytes as read by Open with keepBytes (null otherwise).
    std::shared_ptr<const std::string> Bytes() const { return owned_; }

    // Reads what is left of the file without taking lines, so that the hash and the count
    // cover the whole file; false when a read failed (errno set) at any time since Open.
    bool ReadToEnd();
    // Whether a read from the file failed after Open.
    bool Failed() const { return failed_; }
    // The bytes read from the file so far and their hash (HashBytes of them all).
    std::uint64_t BytesRead() const { return bytesRead_; }
    std::uint64_t Hash() const { return hash_.Value(); }

private:
    // The end of the line that starts at pos_ and where the next one starts; false when no
    // line is left. The window holds most lines whole, ended by an LF.
    bool nextLine(std::size_t& end, std::size_t& next)
    {
        if (pos_ < size_ && noLfBefore_ <= pos_) {
            const char* from = data_ + pos_;
            if (const void* lf = std::memchr(from, '\n', size_ - pos_)) {
                const char* stop = static_cast<const char*>(lf);
                if (const void* cr = std::memchr(from, '\r', static_cast<std::size_t>(stop - from))) {
                    // A CR before the LF ends the line, CR LF as one line end.
                    stop = static_cast<const char*>(cr);
                    end = static_cast<std::size_t>(stop - data_);
                    next = end + (stop[1] == '\n' ? 2 : 1);
                    return true;
                }
                end = static_cast<std::size_t>(stop - data_);
                next = end + 1;
                return true;
            }
        }
        return nextLineSlowly(end, next);
    }
    // The same for a line that the window does not hold whole, or that ends without an LF:
    // reads more of the file first (which moves the window).
    bool nextLineSlowly(std::size_t& end, std::size_t& next);
    // Moves the unread bytes to the window's start and reads one more chunk after them;
    // false when the file gave nothing more.
    bool fill();

    bool openChunks();
    // The hash of the bytes before `offset`; false when they cannot be read.
    bool hashBefore(std::uint64_t offset, StreamHash& hash);
    struct HashingAhead;

    bool hashing_ = true;  // a reading of a part of a file leaves the hash to another
    bool jumpedOver_ = false;
    std::unique_ptr<HashingAhead> ahead_;

    std::string path_;
    std::uint64_t windowStart_ = 0;  // the file offset of data_[0]
    std::shared_ptr<const std::string> owned_;
    std::unique_ptr<char[]> buffer_;
    std::size_t capacity_ = 0;
    int handle_ = -1;
    bool atFileEnd_ = true;  // the window holds the file's last byte
    bool failed_ = false;
    const char* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t pos_ = 0;
    std::size_t noLfBefore_ = 0;  // the window has no LF in [pos_, noLfBefore_)
    bool open_ = false;
    std::int64_t nextLine_ = 1;
    std::uint64_t bytesRead_ = 0;
    StreamHash hash_;
};

// Where each line of `bytes` starts, split as DataFileReader splits them: entry n-1 is the
// offset of line n; one more entry holds the size of the bytes.
std::vector<std::size_t> LineStarts(std::string_view bytes);

} // namespace quelmar
