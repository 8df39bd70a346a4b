/*
 * Turns the platform layer's error returns into FileError, which carries the file's path and the
 * reason text. Handles are plain ints that the caller takes from CreateNew or OpenForRewrite
 * through Write and Flush to Close, while operations that open files themselves close them on
 * failure too. Copying and comparing work through fixed-size buffers, so neither needs the whole
 * file in memory. Rename waits and retries while the platform reports the file busy. The class has
 * no data members, so what ties a sequence of calls together is the handle and path the caller
 * passes.
 */
#include "saving/file_system.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

#include "messages.h"
#include "platform/platform.h"

namespace quelmar {

namespace {
// How long a replace that another program blocks is tried again: long enough for a virus
// scanner or the game to let go of the file, short enough not to hang a save.
constexpr auto kBusyRetryTime = std::chrono::milliseconds(2000);
// Bounds a blocked replace to roughly 40 tries, 2000 / 50, and fewer when the calls themselves
// take long.
constexpr int kBusyRetryPauseMs = 50;
} // namespace

bool FileSystem::FileExists(const std::string& path) { return platform::IsRegularFile(path); }

int FileSystem::CreateNew(const std::string& path)
{
    std::string reason;
    const int fd = platform::OpenNewFile(path, reason);
    if (fd < 0)
        throw FileError(path, reason);
    return fd;
}

// The path serves only the error message; the bytes go wherever the handle points, so a caller
// must pass the two as a matching pair.
void FileSystem::Write(int handle, const std::string& path, const char* data, std::size_t size)
{
    std::string reason;
    if (!platform::WriteAll(handle, data, size, reason))
        throw FileError(path, reason);
}

void FileSystem::Flush(int handle, const std::string& path)
{
    std::string reason;
    if (!platform::FlushFile(handle, reason))
        throw FileError(path, reason);
}

void FileSystem::Close(int handle, const std::string& path)
{
    std::string reason;
    if (!platform::CloseFile(handle, reason))
        throw FileError(path, reason);
}

// A failure part way leaves an incomplete `to` behind. Removing it is up to the caller, as
// copyFresh does by having its Scratch hold the name before the copy starts.
void FileSystem::CopyFile(const std::string& from, const std::string& to)
{
    // Closing during clean-up writes into `ignored`, so it cannot overwrite the reason that is
    // about to be thrown.
    std::string reason, ignored;
    const int in = platform::OpenForReading(from, reason);
    if (in < 0)
        throw FileError(from, reason);
    const int out = platform::OpenForCopy(to, in, reason);
    if (out < 0) {
        platform::CloseFile(in, ignored);
        throw FileError(to, reason);
    }
    std::vector<char> buf(1 << 16);
    for (;;) {
        // A negative result is an error, 0 the end of the file, and a positive one the count of
        // bytes to use, which may be less than the buffer holds.
        const long long n = platform::ReadSome(in, buf.data(), buf.size(), reason);
        if (n < 0) {
            platform::CloseFile(in, ignored);
            platform::CloseFile(out, ignored);
            throw FileError(from, reason);
        }
        if (n == 0)
            break;
        // Write throws by itself, and the two raw handles have no owner to close them, so both are
        // closed here before the exception goes on.
        try {
            Write(out, to, buf.data(), static_cast<std::size_t>(n));
        } catch (...) {
            platform::CloseFile(in, ignored);
            platform::CloseFile(out, ignored);
            throw;
        }
    }
    platform::CloseFile(in, ignored);
    if (!platform::FlushFile(out, reason)) {
        platform::CloseFile(out, ignored);
        throw FileError(to, reason);
    }
    // The close of the output is checked, unlike that of the input: a system may report a failed
    // write only at this point.
    if (!platform::CloseFile(out, reason))
        throw FileError(to, reason);
}

void FileSystem::Rename(const std::string& from, const std::string& to)
{
    // The deadline is fixed once, before the first try, on a clock that setting the system time
    // does not move. It is looked at only after a Busy result, so at least one try is made.
    const auto giveUp = std::chrono::steady_clock::now() + kBusyRetryTime;
    for (;;) {
        std::string reason;
        switch (platform::ReplaceExisting(from, to, reason)) {
        case platform::ReplaceResult::Done:
            return;
        case platform::ReplaceResult::Failed:
            throw FileError(to, reason);
        case platform::ReplaceResult::Busy:
            if (std::chrono::steady_clock::now() >= giveUp)
                throw FileError(to, msg::HeldByOtherProgram);
            platform::SleepMilliseconds(kBusyRetryPauseMs);
            break;
        }
    }
}

void FileSystem::Remove(const std::string& path) noexcept { platform::RemoveFile(path); }

void FileSystem::CopyPermissions(int handle, const std::string& like) noexcept
{
    platform::CopyPermissions(handle, like);
}

std::string FileSystem::Resolve(const std::string& path) { return platform::ResolvePath(path); }

std::string FileSystem::ReadAll(const std::string& path)
{
    std::string reason, ignored, bytes;
    const int in = platform::OpenForReading(path, reason);
    if (in < 0)
        throw FileError(path, reason);
    std::vector<char> buf(1 << 16);
    for (;;) {
        const long long n = platform::ReadSome(in, buf.data(), buf.size(), reason);
        if (n < 0) {
            platform::CloseFile(in, ignored);
            throw FileError(path, reason);
        }
        if (n == 0)
            break;
        bytes.append(buf.data(), static_cast<std::size_t>(n));
    }
    platform::CloseFile(in, ignored);
    return bytes;
}

bool FileSystem::HoldsExactly(const std::string& path, std::string_view bytes)
{
    // Pieces small enough to stay in the cache for the comparison.
    constexpr std::size_t kPiece = std::size_t(1) << 18;
    std::string reason, ignored;
    const int in = platform::OpenForReading(path, reason);
    if (in < 0)
        throw FileError(path, reason);
    const std::unique_ptr<char[]> buf(new char[kPiece]);
    std::size_t at = 0;
    bool same = true;
    for (;;) {
        const long long n = platform::ReadSome(in, buf.get(), kPiece, reason);
        if (n < 0) {
            platform::CloseFile(in, ignored);
            throw FileError(path, reason);
        }
        if (n == 0)
            break;
        const auto got = static_cast<std::size_t>(n);
        // The length test must come first, as it keeps memcmp inside `bytes`. With 10 bytes
        // expected, 8 matched and 3 read, 3 > 2 already means a difference. `at` never passes the
        // size, so the subtraction cannot wrap.
        if (got > bytes.size() - at || std::memcmp(buf.get(), bytes.data() + at, got) != 0) {
            same = false;
            break;
        }
        at += got;
    }
    platform::CloseFile(in, ignored);
    // A file that ends early matches in every piece, so the total must be compared as well. An
    // empty file equals empty `bytes`.
    return same && at == bytes.size();
}

namespace {

// A file open for reading, closed however the reading ends.
class ReadHandle {
public:
    // When opening fails the constructor throws and the destructor does not run, so CloseFile is
    // never given a negative handle.
    explicit ReadHandle(const std::string& path) : path_(path)
    {
        std::string reason;
        handle_ = platform::OpenForReading(path, reason);
        if (handle_ < 0)
            throw FileError(path, reason);
    }
    ~ReadHandle()
    {
        std::string ignored;
        platform::CloseFile(handle_, ignored);
    }
    ReadHandle(const ReadHandle&) = delete;
    ReadHandle& operator=(const ReadHandle&) = delete;
    // Up to `size` bytes; 0 at the end of the file.
    std::size_t Read(char* buffer, std::size_t size)
    {
        std::string reason;
        const long long n = platform::ReadSome(handle_, buffer, size, reason);
        if (n < 0)
            throw FileError(path_, reason);
        return static_cast<std::size_t>(n);
    }

private:
    // Held by reference, so the caller's string must outlive this object.
    const std::string& path_;
    int handle_;
};

// Thrown through the making of a text to stop it at the first piece that differs.
struct PieceDiffers {};

constexpr std::size_t kReadPiece = std::size_t(1) << 18;

} // namespace

bool FileSystem::HoldsExactly(const std::string& path, const TextPieces& text)
{
    // A text already held in one string needs no making again and goes to the overload above.
    if (const std::string* whole = text.Whole())
        return HoldsExactly(path, std::string_view(*whole));
    ReadHandle in(path);
    const std::unique_ptr<char[]> buf(new char[kReadPiece]);
    try {
        text.Write([&](std::string_view piece) {
            while (!piece.empty()) {
                // Never asks for more than is left of the piece, so no file bytes belonging to the
                // next piece are consumed. A piece of 300000 bytes takes at least two reads, of up
                // to 262144 and then the rest.
                const std::size_t got = in.Read(buf.get(), std::min(piece.size(), kReadPiece));
                // Reading 0 bytes here means the file is shorter than the text. A short read is no
                // difference: only `got` bytes are compared and the loop fetches the rest.
                if (got == 0 || std::memcmp(buf.get(), piece.data(), got) != 0)
                    throw PieceDiffers();
                piece.remove_prefix(got);
            }
        });
    } catch (const PieceDiffers&) {
        return false;
    }
    // Nothing may follow the text.
    return in.Read(buf.get(), 1) == 0;
}

void FileSystem::ReadPieces(const std::string& path, const TextPieces::Sink& sink)
{
    ReadHandle in(path);
    const std::unique_ptr<char[]> buf(new char[kReadPiece]);
    // The buffer is reused, so a view is valid only during its sink call. An empty file never
    // calls the sink.
    while (const std::size_t got = in.Read(buf.get(), kReadPiece))
        sink(std::string_view(buf.get(), got));
}

FileSystem::Stamp FileSystem::StatFile(const std::string& path)
{
    const platform::FileStamp st = platform::StatFile(path);
    Stamp stamp;
    stamp.Exists = st.Exists;
    stamp.Size = st.Size;
    stamp.ModifiedNs = st.ModifiedNs;
    stamp.Links = st.Links;
    return stamp;
}

// Goes through the virtual StatFile, so a subclass that overrides that one changes this answer
// too.
unsigned long FileSystem::LinkCount(const std::string& path) { return StatFile(path).Links; }

bool FileSystem::IsReadOnly(const std::string& path) { return platform::IsReadOnly(path); }

bool FileSystem::HardLink(const std::string& from, const std::string& to)
{
    std::string reason;
    switch (platform::HardLink(from, to, reason)) {
    case platform::LinkResult::Done:
        return true;
    case platform::LinkResult::Unsupported:
        return false;
    case platform::LinkResult::Failed:
        break;
    }
    throw FileError(to, reason);
}

void FileSystem::FlushFolder(const std::string& folder)
{
    std::string reason;
    if (!platform::FlushFolder(folder, reason))
        throw FileError(folder, reason);
}

int FileSystem::Lock(const std::string& lockPath)
{
    std::string reason;
    const int handle = platform::LockFile(lockPath, reason);
    // Only -2 is an error; -1 passes through to tell the caller that the lock is taken.
    if (handle == -2)
        throw FileError(lockPath, reason);
    return handle;
}

void FileSystem::Unlock(int handle, const std::string& lockPath) noexcept { platform::UnlockFile(handle, lockPath); }

int FileSystem::OpenForRewrite(const std::string& path)
{
    std::string reason;
    const int fd = platform::OpenForRewrite(path, reason);
    if (fd < 0)
        throw FileError(path, reason);
    return fd;
}

FileSystem& FileSystem::Real()
{
    // Made at the first call and shared by all callers from then on.
    static FileSystem fs;
    return fs;
}

} // namespace quelmar
