/*
 * Reads a file as lines through a window of bytes, data_ up to size_, that begins at file offset
 * windowStart_; pos_ is the next unread byte in it. fill() moves the unread tail to the front,
 * reads more behind it and hashes what came, so the hash runs up to the window's end, not to pos_.
 * With kept bytes or OpenMemory the window is the whole text and fill() has nothing to do. JumpTo
 * passes over bytes without splitting them into lines, yet brings the hash up to the new offset,
 * helped by the thread that HashAhead starts.
 */
#include "data/data_reader.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/platform.h"

namespace quelmar {

namespace {

// Closes the handle without letting the close change errno (which tells why a read failed).
void closeKeepingErrno(int& handle)
{
    if (handle < 0)
        return;
    const int err = errno;
    std::string ignored;
    platform::CloseFile(handle, ignored);
    handle = -1;
    errno = err;
}

bool readAll(int handle, const std::string& path, std::string& bytes)
{
    // The size only saves reallocations: the loop reads until nothing more comes, so a file that
    // has grown since is still read whole.
    const platform::FileStamp stamp = platform::StatFile(path);
    if (stamp.Exists)
        bytes.reserve(static_cast<std::size_t>(stamp.Size));
    std::string reason;
    for (;;) {
        const std::size_t at = bytes.size();
        bytes.resize(at + DataFileReader::kChunkSize);
        const long long n = platform::ReadSome(handle, bytes.data() + at, DataFileReader::kChunkSize, reason);
        bytes.resize(at + static_cast<std::size_t>(n > 0 ? n : 0));
        if (n <= 0)
            return n == 0;
    }
}

// One line end: CR LF, LF or CR at `at`; returns where the next line starts.
std::size_t afterLineEnd(const char* data, std::size_t size, std::size_t at)
{
    // A CR as the last byte counts as a whole line end, so a caller with part of a file must first
    // know that no LF follows.
    if (data[at] == '\r' && at + 1 < size && data[at + 1] == '\n')
        return at + 2;
    return at + 1;
}

std::size_t lineEnd(const char* data, std::size_t size, std::size_t from)
{
    const char* start = data + from;
    const std::size_t avail = size - from;
    const void* lf = std::memchr(start, '\n', avail);
    // The search for CR stops at the LF, so a CR found here comes first and wins. In "ab\r\ncd"
    // from 0 the LF is at 3, the CR at 2, and 2 is returned.
    const void* cr = std::memchr(start, '\r', lf ? static_cast<const char*>(lf) - start : avail);
    const char* stop = static_cast<const char*>(cr ? cr : lf);
    return stop ? static_cast<std::size_t>(stop - data) : size;
}

} // namespace

bool DataFileReader::Open(const std::string& path, bool keepBytes)
{
    Close();
    std::string reason;
    handle_ = platform::OpenForReading(path, reason);
    if (handle_ < 0)
        return false;
    if (keepBytes) {
        auto bytes = std::make_shared<std::string>();
        const bool read = readAll(handle_, path, *bytes);
        closeKeepingErrno(handle_);
        if (!read)
            return false;
        hash_.Add(bytes->data(), bytes->size());
        bytesRead_ = bytes->size();
        owned_ = std::move(bytes);
        // atFileEnd_ is still true from Close(), so fill() never asks for more and this window
        // stays as it is.
        data_ = owned_->data();
        size_ = owned_->size();
    } else if (!openChunks()) {
        return false;
    }
    path_ = path;
    open_ = true;
    return true;
}

bool DataFileReader::openChunks()
{
    capacity_ = kChunkSize;
    buffer_ = std::make_unique_for_overwrite<char[]>(capacity_);
    data_ = buffer_.get();
    atFileEnd_ = false;
    // A file that cannot be read at all is not opened.
    fill();
    // An empty file gets nothing from fill() either, but failed_ stays false and it opens.
    if (failed_) {
        Close();
        return false;
    }
    return true;
}

bool DataFileReader::OpenAt(const std::string& path, std::uint64_t offset, std::int64_t line)
{
    Close();
    std::string reason;
    handle_ = platform::OpenForReading(path, reason);
    if (handle_ < 0)
        return false;
    if (!platform::SeekTo(handle_, offset, reason)) {
        Close();
        return false;
    }
    // Set before openChunks(), whose fill() counts on from it. Hashing is off because the bytes
    // before `offset` are not seen here, and the hash of a tail would not be that of the file.
    windowStart_ = offset;
    hashing_ = false;
    if (!openChunks())
        return false;
    nextLine_ = line;
    path_ = path;
    open_ = true;
    return true;
}

bool DataFileReader::CountLinesTo(std::uint64_t offset)
{
    // Starting as a line end keeps a call that passes over nothing from counting a last line.
    char last = '\n';  // the last byte passed over
    while (Offset() < offset) {
        if (pos_ >= size_ && !fill())
            return false;
        std::size_t stop = static_cast<std::size_t>(std::min<std::uint64_t>(size_, offset - windowStart_));
        // A CR as the window's last byte may be the first half of a CR LF: it waits for the
        // next window.
        if (stop == size_ && stop < offset - windowStart_ && stop > pos_ && data_[stop - 1] == '\r' && !atFileEnd_)
            --stop;
        // Only the CR held back is left: fill() moves it to the front and reads what follows it.
        if (stop == pos_) {
            if (!fill())
                return false;
            continue;
        }
        // A line ends at each LF and at each CR, a CR LF being one line end.
        std::int64_t ends = 0;
        const char* d = data_;
        for (std::size_t i = pos_; i < stop; ++i)
            ends += (d[i] == '\n') + (d[i] == '\r');
        // A CR LF was counted twice above, so one is taken off for each pair: "a\r\nb\n" gives 3 -
        // 1 = 2.
        for (std::size_t i = pos_; i + 1 < stop; ++i)
            ends -= (d[i] == '\r') & (d[i + 1] == '\n');
        nextLine_ += ends;
        last = d[stop - 1];
        pos_ = stop;
    }
    noLfBefore_ = 0;
    // The file's last line needs no line end: at the file's end it is counted all the same.
    if (last != '\n' && last != '\r' && AtEnd())
        ++nextLine_;
    return Offset() == offset;
}

// The hash of the rest of a file, worked out on a thread of its own from where a reader's
// window ends: the state after every chunk, so that the hash of the bytes up to any later
// offset takes at most one chunk more.
struct DataFileReader::HashingAhead {
    // Hash covers the file's bytes before Offset.
    struct Point {
        std::uint64_t Offset;
        StreamHash Hash;
    };
    std::vector<Point> Points;  // from where the reader stood on
    // The thread writes this and Points without a lock; they may be read only after Finish() has
    // joined it.
    bool Failed = false;
    std::atomic<bool> Stop{false};
    std::thread Thread;

    HashingAhead(const std::string& path, std::uint64_t from, const StreamHash& hash)
    {
        // Must be there before the thread starts, since run() takes its starting offset from it.
        Points.push_back({from, hash});
        Thread = std::thread([this, path] { run(path); });
    }
    ~HashingAhead()
    {
        // The thread sees this before its next chunk; it must be joined before the members it uses
        // go away.
        Stop = true;
        Finish();
    }
    void Finish()
    {
        if (Thread.joinable())
            Thread.join();
    }

private:
    void run(const std::string& path)
    {
        // A handle of its own, since the reader goes on moving the position of the other one.
        std::string reason;
        int handle = platform::OpenForReading(path, reason);
        if (handle < 0 || !platform::SeekTo(handle, Points.back().Offset, reason)) {
            Failed = true;
            closeKeepingErrno(handle);
            return;
        }
        try {
            auto buffer = std::make_unique_for_overwrite<char[]>(DataFileReader::kChunkSize);
            for (;;) {
                if (Stop.load(std::memory_order_relaxed))
                    break;
                const long long n = platform::ReadSome(handle, buffer.get(), DataFileReader::kChunkSize, reason);
                if (n < 0)
                    Failed = true;
                if (n <= 0)
                    break;
                // A copy, so that the earlier states stay usable for smaller offsets.
                Point next = Points.back();
                next.Hash.Add(buffer.get(), static_cast<std::size_t>(n));
                next.Offset += static_cast<std::uint64_t>(n);
                Points.push_back(next);
            }
        } catch (...) {
            // An exception that left the thread's function would end the program.
            Failed = true;
        }
        closeKeepingErrno(handle);
    }
};

DataFileReader::DataFileReader() = default;
DataFileReader::~DataFileReader() { closeKeepingErrno(handle_); }

void DataFileReader::HashAhead()
{
    // Nothing to do without a hash, with all bytes in memory, at the file's end, or when a thread
    // was already started.
    if (!hashing_ || owned_ || handle_ < 0 || path_.empty() || atFileEnd_ || ahead_)
        return;
    try {
        // It starts at the window's end, not at pos_, because hash_ already includes the unread
        // bytes of the window.
        ahead_ = std::make_unique<HashingAhead>(path_, windowStart_ + size_, hash_);
    } catch (const std::system_error&) {
        ahead_.reset();  // JumpTo reads the bytes itself
    }
}

// Takes the furthest known state not past `offset` and reads only the bytes from there. With the
// window ending at 100, points at 100, 200 and 300 and an offset of 350, it starts at 300 and
// hashes 50 bytes more. The handle's position moves, so the caller has to seek afterwards.
bool DataFileReader::hashBefore(std::uint64_t offset, StreamHash& hash)
{
    std::uint64_t from = windowStart_ + size_;
    hash = hash_;
    if (ahead_) {
        // Stop is not set here, so this waits until the thread has gone through the rest of the
        // file.
        ahead_->Finish();
        if (!ahead_->Failed)
            for (const HashingAhead::Point& p : ahead_->Points)
                if (p.Offset <= offset && p.Offset >= from) {
                    from = p.Offset;
                    hash = p.Hash;
                }
    }
    std::string reason;
    if (from < offset && !platform::SeekTo(handle_, from, reason))
        return false;
    auto buffer = std::make_unique_for_overwrite<char[]>(kChunkSize);
    while (from < offset) {
        const long long n = platform::ReadSome(
            handle_, buffer.get(), static_cast<std::size_t>(std::min<std::uint64_t>(kChunkSize, offset - from)), reason);
        // The file ending before `offset` counts as a failure too.
        if (n <= 0)
            return false;
        hash.Add(buffer.get(), static_cast<std::size_t>(n));
        from += static_cast<std::uint64_t>(n);
    }
    return true;
}

bool DataFileReader::JumpTo(std::uint64_t offset, std::int64_t line)
{
    // Bytes already passed may have left the window, so a jump goes forward only.
    if (offset < windowStart_ + pos_)
        return false;
    if (offset <= windowStart_ + size_) {
        // In the window, whose bytes are hashed already.
        pos_ = static_cast<std::size_t>(offset - windowStart_);
    } else {
        if (handle_ < 0 || atFileEnd_)
            return false;
        StreamHash hash;
        if (hashing_ && !hashBefore(offset, hash)) {
            failed_ = true;
            return false;
        }
        std::string reason;
        if (!platform::SeekTo(handle_, offset, reason)) {
            failed_ = true;
            return false;
        }
        if (hashing_)
            hash_ = hash;
        bytesRead_ = offset;
        windowStart_ = offset;
        // The empty window makes the next line call fill() from the new offset.
        pos_ = size_ = 0;
    }
    ahead_.reset();
    noLfBefore_ = 0;
    // The line ends jumped over were not counted, so the caller has to supply the number.
    nextLine_ = line;
    jumpedOver_ = true;
    return true;
}

// The text is not copied: `bytes` must live unchanged as long as the reader uses it. It is not
// hashed either.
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
    closeKeepingErrno(handle_);
    owned_.reset();
    buffer_.reset();
    ahead_.reset();
    path_.clear();
    windowStart_ = 0;
    hashing_ = true;
    jumpedOver_ = false;
    capacity_ = 0;
    // With this set fill() returns at once, so a closed reader never reads from its handle.
    atFileEnd_ = true;
    failed_ = false;
    data_ = nullptr;
    size_ = pos_ = noLfBefore_ = 0;
    open_ = false;
    nextLine_ = 1;
    bytesRead_ = 0;
    hash_ = StreamHash();
}

// Moves or replaces the bytes in the window, so window positions and views taken earlier no longer
// hold. False means that nothing was added; unread bytes are still there then.
bool DataFileReader::fill()
{
    if (atFileEnd_)
        return false;
    const std::size_t unread = size_ - pos_;
    if (unread == capacity_) {
        // One line fills the whole window: it gets a bigger one.
        auto bigger = std::make_unique_for_overwrite<char[]>(capacity_ * 2);
        std::memcpy(bigger.get(), data_ + pos_, unread);
        buffer_ = std::move(bigger);
        capacity_ *= 2;
        data_ = buffer_.get();
    } else if (pos_ > 0) {
        // The two ranges can overlap, which memcpy does not allow.
        std::memmove(buffer_.get(), data_ + pos_, unread);
    }
    // This is a position in the window and moves with the bytes: 900 becomes 300 when pos_ was
    // 600.
    noLfBefore_ = noLfBefore_ > pos_ ? noLfBefore_ - pos_ : 0;
    windowStart_ += pos_;
    pos_ = 0;
    size_ = unread;
    std::string reason;
    const long long n = platform::ReadSome(handle_, buffer_.get() + size_, capacity_ - size_, reason);
    if (n <= 0) {
        // Tells a failed read from the plain end of the file, since both set atFileEnd_.
        failed_ = n < 0;
        atFileEnd_ = true;
        closeKeepingErrno(handle_);
        return false;
    }
    const std::size_t got = static_cast<std::size_t>(n);
    if (hashing_)
        hash_.Add(buffer_.get() + size_, got);
    bytesRead_ += got;
    size_ += got;
    return true;
}

bool DataFileReader::AtEnd()
{
    while (pos_ >= size_)
        if (!fill())
            return true;
    return false;
}

// Finds the line at pos_ without passing it: `end` is where its text stops, `next` where the
// following line starts. If the window ends in "ab\r", the CR at 2 is not complete; after fill()
// `next` is 4 when an LF follows and 3 when not.
bool DataFileReader::nextLineSlowly(std::size_t& end, std::size_t& next)
{
    if (AtEnd())
        return false;
    for (;;) {
        // A file without LF (lines that end at CR alone) is not searched for one again for
        // every line.
        const std::size_t from = noLfBefore_ > pos_ ? noLfBefore_ : pos_;
        const void* lf = std::memchr(data_ + from, '\n', size_ - from);
        const std::size_t lfAt = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - data_) : size_;
        if (!lf)
            noLfBefore_ = size_;
        const void* cr = std::memchr(data_ + pos_, '\r', lfAt - pos_);
        const std::size_t stop = cr ? static_cast<std::size_t>(static_cast<const char*>(cr) - data_) : lfAt;
        // A CR as the window's last byte may be the first half of a CR LF.
        const bool complete = stop < size_ && (data_[stop] == '\n' || stop + 1 < size_);
        if (complete || atFileEnd_) {
            end = stop;
            next = stop < size_ ? afterLineEnd(data_, size_, stop) : size_;
            return true;
        }
        // More of the file moves the window; at the file's end the line ends where it is.
        fill();
    }
}

bool DataFileReader::ReadLine(std::string& line)
{
    std::size_t end, next;
    if (!nextLine(end, next)) {
        line.clear();
        return false;
    }
    line.assign(data_ + pos_, end - pos_);
    pos_ = next;
    ++nextLine_;
    return true;
}

// The view points into the window and holds only until a later call moves it; ReadLine gives a
// copy instead.
bool DataFileReader::ReadLineView(std::string_view& line)
{
    std::size_t end, next;
    if (!nextLine(end, next)) {
        line = std::string_view();
        return false;
    }
    line = std::string_view(data_ + pos_, end - pos_);
    pos_ = next;
    ++nextLine_;
    return true;
}

// pos_ and nextLine_ stay, so the next read gives the same line. At the end `line` is left as it
// was, where ReadLine empties it.
bool DataFileReader::PeekLine(std::string& line)
{
    std::size_t end, next;
    if (!nextLine(end, next))
        return false;
    line.assign(data_ + pos_, end - pos_);
    return true;
}

bool DataFileReader::SkipLine()
{
    std::size_t end, next;
    if (!nextLine(end, next))
        return false;
    pos_ = next;
    ++nextLine_;
    return true;
}

std::string DataFileReader::TakeRest()
{
    std::string rest(data_ + pos_, size_ - pos_);
    // Marking the window as used up lets fill() overwrite it from the front, so each append takes
    // new bytes only.
    pos_ = size_;
    while (fill()) {
        rest.append(data_, size_);
        pos_ = size_;
    }
    return rest;
}

// Sends the rest of the file through fill() for the hash and bytesRead_; lines are not counted.
bool DataFileReader::ReadToEnd()
{
    pos_ = size_;
    while (fill())
        pos_ = size_;
    return !failed_;
}

// Gives one entry more than there are lines, the last being the size, so line i lies between
// entries i and i + 1, its line end included. "a\r\nb" gives 0, 3, 4, and empty text just 0.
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
