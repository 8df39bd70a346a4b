#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

// The few things the program needs from the operating system that POSIX and Windows do
// differently, each in one place: platform_posix.cpp and platform_windows.cpp. Paths are
// byte strings as the C runtime takes them (on Windows in the ANSI code page).
namespace quelmar::platform {

#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

// Whether `c` separates a path's parts: '/' everywhere, and '\\' on Windows too.
inline bool IsPathSeparator(char c)
{
#ifdef _WIN32
    return c == '/' || c == '\\';
#else
    return c == '/';
#endif
}
// Where the last separator of `path` stands; npos when there is none.
inline std::size_t LastSeparator(const std::string& path)
{
#ifdef _WIN32
    return path.find_last_of("/\\");
#else
    return path.rfind('/');
#endif
}

// `name` in the folder `dir`, joined with the platform's separator.
std::string JoinPath(const std::string& dir, const std::string& name);
// A path written for the other platform (a Windows path such as "C:\Games\data" on POSIX),
// which cannot name a folder here.
bool IsForeignPath(const std::string& path);

// The current working folder; "" when it cannot be found.
std::string CurrentFolder();
// The folder of the running executable; "." when it cannot be found.
std::string ExecutableDir();
// The full path the given one ends at (links followed where the platform has them); the
// path itself when it cannot be resolved.
std::string ResolvePath(const std::string& path);
bool IsFolder(const std::string& path);
bool IsRegularFile(const std::string& path);
// The names of the regular files in a folder, in the folder's own order (readdir,
// FindFirstFile); none when it cannot be read.
std::vector<std::string> FolderFiles(const std::string& dir);
// Makes the folder and the folders above it; true when it exists afterwards.
bool MakeFolders(const std::string& path);
// Whether a new file can be made in `dir` (tried, not guessed from permission bits).
bool FolderWritable(const std::string& dir);
// The user's own folder for the program's state: $XDG_STATE_HOME/quelmar or
// ~/.local/state/quelmar; %LOCALAPPDATA%\Quelmar on Windows. "" when there is none.
std::string UserStateDir();
// A new, empty folder under the system's temporary folder; "" on failure.
std::string MakeTempFolder(const std::string& prefix);

// The local time of `t`.
std::tm LocalTime(std::time_t t);
// Writes the stream's bytes as they are (no LF to CR LF translation).
void SetBinaryMode(std::FILE* stream);
// Sets (or with an empty value removes) an environment variable of this process.
void SetEnvironment(const std::string& name, const std::string& value);

// Low-level file handles for the save (file descriptors of the C runtime, always opened
// in binary mode). Each returns false or -1 and sets `reason` to the system's words on
// failure.
int OpenNewFile(const std::string& path, std::string& reason);           // must not exist yet
int OpenForReading(const std::string& path, std::string& reason);
int OpenForCopy(const std::string& path, int likeHandle, std::string& reason);  // truncates
bool WriteAll(int handle, const char* data, std::size_t size, std::string& reason);
long long ReadSome(int handle, char* buffer, std::size_t size, std::string& reason);  // 0 at the end
// Moves the handle to `offset` bytes from the file's start, for the next ReadSome.
bool SeekTo(int handle, std::uint64_t offset, std::string& reason);
bool FlushFile(int handle, std::string& reason);
bool CloseFile(int handle, std::string& reason);
void RemoveFile(const std::string& path) noexcept;
// Gives the open file the permission bits of `like` as far as the platform has them.
void CopyPermissions(int handle, const std::string& like) noexcept;

enum class ReplaceResult { Done, Busy, Failed };
// Replaces `to` by `from` in one step, flushed to the disk where the platform offers it;
// the replaced file's read-only and hidden attributes are kept. Busy: another program holds
// `to` open (a sharing violation or an access denial on Windows), worth trying again.
ReplaceResult ReplaceExisting(const std::string& from, const std::string& to, std::string& reason);

// What a file is on disk, for the changed-on-disk check and the hard-link question.
struct FileStamp {
    bool Exists = false;
    std::uint64_t Size = 0;
    std::int64_t ModifiedNs = 0;  // nanoseconds since the epoch
    unsigned long Links = 0;
};
FileStamp StatFile(const std::string& path);
// The file may not be written: no write permission (the read-only attribute on Windows).
bool IsReadOnly(const std::string& path);
enum class LinkResult { Done, Unsupported, Failed };
// Gives `from` the further name `to`. Unsupported: the file system has no hard links for it.
LinkResult HardLink(const std::string& from, const std::string& to, std::string& reason);
// Pushes a folder's entries to the disk where the platform can (a no-op on Windows, where
// MOVEFILE_WRITE_THROUGH makes the replace durable).
bool FlushFolder(const std::string& folder, std::string& reason);
// An exclusive lock on the lock file `path` (created when missing): a handle, -1 when
// another holder has it, -2 with `reason` when the lock file cannot be made.
int LockFile(const std::string& path, std::string& reason);
// Releases the lock and removes its lock file.
void UnlockFile(int handle, const std::string& path) noexcept;
// An existing file opened for writing it anew in place.
int OpenForRewrite(const std::string& path, std::string& reason);

// Sleeps the calling thread.
void SleepMilliseconds(int ms);

// Asks that the not yet used memory [data, data + size) be backed by large pages where the
// system offers them: a text of tens of megabytes written once is otherwise mostly the
// system's work of handing out ten thousand small pages. Only a hint; nothing changes where
// the system has no such pages.
void AdviseLargePages(void* data, std::size_t size) noexcept;

// Hands the pages of memory the calling thread's heap holds freed back to the system. A
// thread that reads a file frees its buffers at its end; a heap of its own would keep
// them, resident, for the rest of the load, beside the tree that is still growing.
void GiveBackFreedMemory() noexcept;

} // namespace quelmar::platform
