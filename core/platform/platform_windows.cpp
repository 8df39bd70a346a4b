/*
 * Does the same work through Win32 calls and the Microsoft C runtime. File contents go through
 * runtime descriptors, while attributes, replacing, stamps and locks use Win32 calls, so error
 * text comes from two sources: reasonOf for errno and systemReason for GetLastError. A lock starts
 * as a Win32 handle and is wrapped into a descriptor, which lets callers treat it as on POSIX.
 * ReplaceExisting does the flushing of the rename itself, so FlushFolder has nothing left to do
 * after it.
 */
#ifdef _WIN32

#include "platform/platform.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <vector>

// windows.h last and lean: its macros (CopyFile, ReplaceFile, min, max) must not reach
// the program's own headers.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace quelmar::platform {

namespace {

// For failures of the C runtime, which reports through errno; Win32 failures go to systemReason.
std::string reasonOf(int err) { return std::strerror(err); }

// The system's own words for a Win32 error code.
std::string systemReason(DWORD code)
{
    char* text = nullptr;
    // With ALLOCATE_BUFFER the system allocates the text and stores its address in `text`, hence
    // the cast; LocalFree below releases it. IGNORE_INSERTS leaves placeholders such as %1 alone,
    // as there are no arguments to fill them.
    const DWORD n = ::FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                         FORMAT_MESSAGE_IGNORE_INSERTS,
                                     nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    // A code without a message still gives something to show, such as "Windows error 12345".
    std::string out = n && text ? std::string(text, n) : "Windows error " + std::to_string(code);
    if (text)
        ::LocalFree(text);
    // System messages end in a full stop and a line break; "Access is denied." plus CR LF becomes
    // "Access is denied", fit to stand inside a longer message.
    while (!out.empty() && (out.back() == '\r' || out.back() == '\n' || out.back() == ' ' || out.back() == '.'))
        out.pop_back();
    return out;
}

// The C runtime's narrow functions take paths in the ANSI code page; the wide calls get
// the same path.
std::wstring wide(const std::string& path)
{
    // MultiByteToWideChar treats a length of 0 as an error, so the empty path is answered here.
    if (path.empty())
        return {};
    // The first call only measures. As the length is passed explicitly, the count includes no
    // closing zero; the wstring brings its own.
    const int n = ::MultiByteToWideChar(CP_ACP, 0, path.data(), static_cast<int>(path.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, path.data(), static_cast<int>(path.size()), out.data(), n);
    return out;
}

bool isSeparator(char c) { return c == '\\' || c == '/'; }

} // namespace

std::string JoinPath(const std::string& dir, const std::string& name)
{
    if (dir.empty())
        return name;
    // Either separator at the end is kept as it is: "data/" and "a.txt" give "data/a.txt", not
    // "data/\a.txt".
    if (isSeparator(dir.back()))
        return dir + name;
    return dir + kPathSeparator + name;
}

// Windows takes '/' as a separator too, so a path in the POSIX style is not turned away.
bool IsForeignPath(const std::string&) { return false; }

std::string CurrentFolder()
{
    // Asked with no buffer, the call returns the size including the closing zero; with a large
    // enough buffer it returns the length without it.
    const DWORD n = ::GetCurrentDirectoryA(0, nullptr);
    std::string buf(n, '\0');
    const DWORD got = n ? ::GetCurrentDirectoryA(n, buf.data()) : 0;
    // A result of n or more means that the working folder changed to a longer one between the two
    // calls, and the buffer holds no usable path.
    if (got == 0 || got >= n)
        return std::string();
    buf.resize(got);
    return buf;
}

std::string ExecutableDir()
{
    std::vector<char> buf(MAX_PATH);
    for (;;) {
        const DWORD n = ::GetModuleFileNameA(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
        if (n == 0)
            return ".";
        // A result equal to the buffer's size means the path was cut off. The buffer then doubles,
        // from 260 to 520 and so on, until the path fits.
        if (n < buf.size()) {
            const std::string path(buf.data(), n);
            const auto slash = path.find_last_of("\\/");
            return slash == std::string::npos ? "." : path.substr(0, slash);
        }
        buf.resize(buf.size() * 2);
    }
}

std::string ResolvePath(const std::string& path)
{
    // Works on the text of the path alone: it adds the working folder and resolves "." and "..",
    // but follows no links and does not ask whether the file exists.
    const DWORD n = ::GetFullPathNameA(path.c_str(), 0, nullptr, nullptr);
    if (n == 0)
        return path;
    std::string out(n, '\0');
    const DWORD got = ::GetFullPathNameA(path.c_str(), n, out.data(), nullptr);
    if (got == 0 || got >= n)
        return path;
    out.resize(got);
    // A folder keeps no separator at its end unless it is a drive's root ("C:\").
    while (out.size() > 3 && isSeparator(out.back()))
        out.pop_back();
    return out;
}

bool IsFolder(const std::string& path)
{
    const DWORD a = ::GetFileAttributesA(path.c_str());
    // INVALID_FILE_ATTRIBUTES has all its bits set, so without the first test a missing path would
    // pass for a folder.
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsRegularFile(const std::string& path)
{
    const DWORD a = ::GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

std::vector<std::string> FolderFiles(const std::string& dir)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    const HANDLE h = ::FindFirstFileA(JoinPath(dir, "*").c_str(), &found);
    if (h == INVALID_HANDLE_VALUE)
        return names;
    // FindFirstFile has already delivered the first entry, so it is handled before FindNextFile is
    // asked. "." and ".." carry the folder attribute and drop out with the subfolders.
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            names.emplace_back(found.cFileName);
    } while (::FindNextFileA(h, &found));
    ::FindClose(h);
    return names;
}

bool MakeFolders(const std::string& path)
{
    // An empty path is a failure and an existing folder a success; neither touches the disk.
    if (path.empty() || IsFolder(path))
        return !path.empty();
    const auto slash = path.find_last_of("\\/");
    // The parent's result is ignored, because CreateDirectory below fails anyway when the parent
    // is missing.
    if (slash != std::string::npos && slash > 0)
        MakeFolders(path.substr(0, slash));
    // CreateDirectory also fails for a folder that exists, for example one another process has
    // just made; the second test turns that into success.
    return ::CreateDirectoryA(path.c_str(), nullptr) || IsFolder(path);
}

bool FolderWritable(const std::string& dir)
{
    for (int n = 0; n < 100; ++n) {
        const std::string probe =
            JoinPath(dir, ".quelmar-write-test" + std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(n));
        // CREATE_NEW refuses a name that is taken, so no existing file is touched. DELETE_ON_CLOSE
        // removes the probe when its handle is closed.
        const HANDLE h = ::CreateFileA(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                       FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            ::CloseHandle(h);
            return true;
        }
        // Only a taken name is worth another number; a refusal for another reason would be the
        // same for the next name.
        if (::GetLastError() != ERROR_FILE_EXISTS)
            return false;
    }
    return false;
}

std::string UserStateDir()
{
    const char* local = std::getenv("LOCALAPPDATA");
    if (local && *local)
        return JoinPath(local, "Quelmar");
    return {};
}

std::string MakeTempFolder(const std::string& prefix)
{
    char base[MAX_PATH + 1];
    const DWORD n = ::GetTempPathA(sizeof base, base);
    // GetTempPath returns the needed size instead of a length when the buffer is too small, so a
    // large value is a failure as well.
    if (n == 0 || n > MAX_PATH)
        return {};
    // Each try adds k to the tick count for another name. CreateDirectory fails on an existing
    // folder, so the one returned was made by this call.
    for (unsigned k = 0; k < 1000; ++k) {
        const std::string path =
            JoinPath(std::string(base, n), prefix + std::to_string(::GetCurrentProcessId()) + "-" +
                                               std::to_string(::GetTickCount() + k));
        if (::CreateDirectoryA(path.c_str(), nullptr))
            return path;
        if (::GetLastError() != ERROR_ALREADY_EXISTS)
            return {};
    }
    return {};
}

std::tm LocalTime(std::time_t t)
{
    // The Microsoft localtime_s takes the result first and the time second.
    std::tm tm{};
    ::localtime_s(&tm, &t);
    return tm;
}

void SetBinaryMode(std::FILE* stream)
{
    // Text still in the stream's buffer must go out under the old mode, since the translation
    // happens when the buffer is written to the descriptor.
    std::fflush(stream);
    ::_setmode(::_fileno(stream), _O_BINARY);
}

// _putenv_s itself removes the variable when the value is empty, so no separate branch is needed.
void SetEnvironment(const std::string& name, const std::string& value)
{
    ::_putenv_s(name.c_str(), value.c_str());
}

int OpenNewFile(const std::string& path, std::string& reason)
{
    // _O_NOINHERIT keeps child processes from holding the file open. Without _S_IWRITE the new
    // file would get the read-only attribute.
    const int fd = ::_open(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
    if (fd < 0)
        reason = reasonOf(errno);
    return fd;
}

int OpenForReading(const std::string& path, std::string& reason)
{
    const int fd = ::_open(path.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
    if (fd < 0)
        reason = reasonOf(errno);
    return fd;
}

int OpenForCopy(const std::string& path, int, std::string& reason)
{
    // Attributes are not copied: a read-only copy could not be replaced or removed later.
    const int fd = ::_open(path.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
    if (fd < 0)
        reason = reasonOf(errno);
    return fd;
}

bool WriteAll(int handle, const char* data, std::size_t size, std::string& reason)
{
    while (size > 0) {
        // _write returns an int, so a piece must stay below 2 GiB for its count to fit. 3 GiB go
        // out in at least three rounds of up to 1 GiB.
        const unsigned chunk = size > (1u << 30) ? (1u << 30) : static_cast<unsigned>(size);
        const int n = ::_write(handle, data, chunk);
        if (n < 0) {
            reason = reasonOf(errno);
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool SeekTo(int handle, std::uint64_t offset, std::string& reason)
{
    // Refuses offsets that would turn negative in the cast; errno is not set for them, so EINVAL
    // stands in for it.
    if (offset > static_cast<std::uint64_t>(INT64_MAX) ||
        ::_lseeki64(handle, static_cast<__int64>(offset), SEEK_SET) < 0) {
        reason = reasonOf(offset > static_cast<std::uint64_t>(INT64_MAX) ? EINVAL : errno);
        return false;
    }
    return true;
}

long long ReadSome(int handle, char* buffer, std::size_t size, std::string& reason)
{
    // Capped for the same reason as in WriteAll. The caller gets fewer bytes than it asked for and
    // reads on until 0.
    const unsigned chunk = size > (1u << 30) ? (1u << 30) : static_cast<unsigned>(size);
    const int n = ::_read(handle, buffer, chunk);
    if (n < 0)
        reason = reasonOf(errno);
    return n;
}

bool FlushFile(int handle, std::string& reason)
{
    // FlushFileBuffers wants the Win32 handle behind the descriptor; the descriptor still owns it,
    // so it is not closed here.
    const HANDLE h = reinterpret_cast<HANDLE>(::_get_osfhandle(handle));
    if (h != INVALID_HANDLE_VALUE && ::FlushFileBuffers(h))
        return true;
    reason = systemReason(::GetLastError());
    return false;
}

bool CloseFile(int handle, std::string& reason)
{
    if (::_close(handle) == 0)
        return true;
    reason = reasonOf(errno);
    return false;
}

void RemoveFile(const std::string& path) noexcept { ::DeleteFileW(wide(path).c_str()); }

void CopyPermissions(int, const std::string&) noexcept
{
    // Windows has no permission bits; ReplaceExisting keeps the attributes that matter.
}

ReplaceResult ReplaceExisting(const std::string& from, const std::string& to, std::string& reason)
{
    const std::wstring wfrom = wide(from), wto = wide(to);
    const DWORD old = ::GetFileAttributesW(wto.c_str());
    // Only these two attributes are carried over. With no old file the set is empty, and the call
    // acts as a plain move.
    const DWORD kept = old == INVALID_FILE_ATTRIBUTES ? 0 : old & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
    // A read-only file cannot be replaced; its attribute is taken off for the move and
    // given to the file that replaces it.
    if (kept & FILE_ATTRIBUTE_READONLY)
        ::SetFileAttributesW(wto.c_str(), old & ~FILE_ATTRIBUTE_READONLY);
    if (!::MoveFileExW(wfrom.c_str(), wto.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        // Read before the attributes are restored, because that call may overwrite the last error.
        const DWORD err = ::GetLastError();
        // The old file is still in place after a failed move and gets back the attribute taken off
        // above.
        if (kept & FILE_ATTRIBUTE_READONLY)
            ::SetFileAttributesW(wto.c_str(), old);
        reason = systemReason(err);
        return err == ERROR_SHARING_VIOLATION || err == ERROR_ACCESS_DENIED || err == ERROR_LOCK_VIOLATION
                   ? ReplaceResult::Busy
                   : ReplaceResult::Failed;
    }
    if (kept) {
        const DWORD now = ::GetFileAttributesW(wto.c_str());
        // FILE_ATTRIBUTE_NORMAL is valid only by itself, so it is cleared before the kept
        // attributes are added to those of the new file.
        if (now != INVALID_FILE_ATTRIBUTES)
            ::SetFileAttributesW(wto.c_str(), (now & ~FILE_ATTRIBUTE_NORMAL) | kept);
    }
    return ReplaceResult::Done;
}

FileStamp StatFile(const std::string& path)
{
    FileStamp stamp;
    // Asks for attributes only and shares everything, so that a stamp can be taken while another
    // program has the file open.
    const HANDLE h = ::CreateFileW(wide(path).c_str(), FILE_READ_ATTRIBUTES,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return stamp;
    BY_HANDLE_FILE_INFORMATION info{};
    if (::GetFileInformationByHandle(h, &info) && !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        stamp.Exists = true;
        // The size comes in two halves: high 1 and low 5 give 4294967301.
        stamp.Size = (std::uint64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
        // FILETIME counts 100 ns steps since 1601.
        const std::int64_t ticks =
            static_cast<std::int64_t>((std::uint64_t(info.ftLastWriteTime.dwHighDateTime) << 32) |
                                      info.ftLastWriteTime.dwLowDateTime);
        // The constant is 1970 in FILETIME steps. A time 10000000 steps after it gives 1000000000
        // ns, one second after the epoch.
        stamp.ModifiedNs = (ticks - 116444736000000000LL) * 100;
        stamp.Links = info.nNumberOfLinks;
    }
    ::CloseHandle(h);
    return stamp;
}

bool IsReadOnly(const std::string& path)
{
    const DWORD a = ::GetFileAttributesW(wide(path).c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_READONLY);
}

LinkResult HardLink(const std::string&, const std::string&, std::string&)
{
    // The save's backup is never a second name here: while the game or an editor holds the
    // data file open, a second name of it could not be removed again after a failed save,
    // and the next save would find a hard-linked file. The save makes a copy instead.
    return LinkResult::Unsupported;
}

bool FlushFolder(const std::string&, std::string&) { return true; }

int LockFile(const std::string& path, std::string& reason)
{
    // Opened with full sharing, so a second process gets past this point and the lock below
    // decides. FILE_SHARE_DELETE is what lets UnlockFile delete the file while it is held.
    const HANDLE h = ::CreateFileW(wide(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        reason = systemReason(::GetLastError());
        return -2;
    }
    OVERLAPPED at{};
    // Locks one byte at offset 0, which Windows allows even in an empty file, and returns at once
    // if another holder has it.
    if (!::LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
        const DWORD err = ::GetLastError();
        ::CloseHandle(h);
        if (err == ERROR_LOCK_VIOLATION || err == ERROR_IO_PENDING)
            return -1;
        reason = systemReason(err);
        return -2;
    }
    // From here the descriptor owns the handle: _close in UnlockFile closes both and ends the
    // lock. If the wrapping fails, the handle has to be closed here.
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(h), 0);
    if (fd < 0) {
        ::CloseHandle(h);
        reason = reasonOf(errno);
        return -2;
    }
    return fd;
}

void UnlockFile(int handle, const std::string& path) noexcept
{
    // A failed LockFile holds nothing, so its negative result must not delete the lock file of
    // another holder.
    if (handle < 0)
        return;
    // Shared for deletion, the lock file can go while it is still held.
    ::DeleteFileW(wide(path).c_str());
    ::_close(handle);
}

int OpenForRewrite(const std::string& path, std::string& reason)
{
    // Empties the file on opening and does not create a missing one.
    const int fd = ::_open(path.c_str(), _O_WRONLY | _O_TRUNC | _O_BINARY | _O_NOINHERIT);
    if (fd < 0)
        reason = reasonOf(errno);
    return fd;
}

void SleepMilliseconds(int ms) { ::Sleep(static_cast<DWORD>(ms)); }

// Large pages need a privilege an ordinary user does not hold.
void AdviseLargePages(void*, std::size_t) noexcept {}

// The system's heap gives back whole free ranges by itself.
void GiveBackFreedMemory() noexcept {}

} // namespace quelmar::platform

#endif
