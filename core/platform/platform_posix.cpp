/*
 * Asks the C library and the kernel for what the header promises, on systems other than Windows.
 * The functions keep no state of their own between calls: a descriptor goes from an open call
 * through WriteAll, ReadSome, SeekTo and FlushFile to CloseFile, and errno is turned into text in
 * `reason` on the way. A durable replacement needs its order: write, FlushFile, CloseFile,
 * ReplaceExisting, then FlushFolder, because a rename alone does not put the folder's entry on the
 * disk. LockFile and UnlockFile belong together and must get the same path.
 */
#ifndef _WIN32

#include "platform/platform.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace quelmar::platform {

namespace {
std::string reasonOf(int err) { return std::strerror(err); }
} // namespace

// An empty `dir` gives `name` alone, so the path stays relative to the working folder instead of
// becoming "/name".
std::string JoinPath(const std::string& dir, const std::string& name)
{
    if (dir.empty())
        return name;
    if (dir.back() == '/')
        return dir + name;
    return dir + "/" + name;
}

bool IsForeignPath(const std::string& path)
{
    // "C:\..." or "C:/...", or any backslash: no POSIX folder is named like that by a user.
    const bool drive = path.size() >= 2 && path[1] == ':' &&
                       ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
    // The drive test looks at the first two characters only, so "c:data" without any slash counts
    // as foreign too.
    return drive || path.find('\\') != std::string::npos;
}

std::string CurrentFolder()
{
    // getcwd fails when the path and its closing zero do not fit into these 4096 bytes; the caller
    // then gets "".
    std::string buf(4096, '\0');
    if (!::getcwd(buf.data(), buf.size()))
        return std::string();
    buf.resize(std::char_traits<char>::length(buf.c_str()));
    return buf;
}

std::string ExecutableDir()
{
    char buf[PATH_MAX];
    // readlink writes no closing zero, so the string below is built from the returned length.
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return ".";
    const std::string path(buf, static_cast<std::size_t>(n));
    const auto slash = path.rfind('/');
    // "/opt/q/bin" gives "/opt/q". For "/bin" the slash stands at 0 and the root itself is
    // returned, where substr would give an empty string.
    return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
}

std::string ResolvePath(const std::string& path)
{
    // With a null buffer realpath allocates the result, which has to be freed here after copying.
    // It fails for a path that does not exist, and the path then comes back unchanged.
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real)
        return path;
    std::string out(real);
    std::free(real);
    return out;
}

bool IsFolder(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsRegularFile(const std::string& path)
{
    struct stat st {};
    // stat follows links, so a link to a regular file counts as one and a dangling link does not.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::vector<std::string> FolderFiles(const std::string& dir)
{
    std::vector<std::string> names;
    DIR* d = ::opendir(dir.c_str());
    if (!d)
        return names;
    while (const dirent* entry = ::readdir(d)) {
        // Copied at once, because the next readdir may overwrite the entry.
        std::string name = entry->d_name;
        // This drops "." and ".." along with the other folders.
        if (IsRegularFile(JoinPath(dir, name)))
            names.push_back(std::move(name));
    }
    ::closedir(d);
    return names;
}

bool MakeFolders(const std::string& path)
{
    if (path.empty() || IsFolder(path))
        return !path.empty();
    const auto slash = path.find_last_of('/');
    // The recursion ends at an existing folder, at a name without a slash or just below the root.
    // Its result is not needed: if a parent is missing, the mkdir below fails.
    if (slash != std::string::npos && slash > 0)
        MakeFolders(path.substr(0, slash));
    // The second test accepts a folder that another process made in the meantime, and a path such
    // as "a/b/", whose recursion on "a/b" has already made it.
    return ::mkdir(path.c_str(), 0700) == 0 || IsFolder(path);
}

bool FolderWritable(const std::string& dir)
{
    for (int n = 0; n < 100; ++n) {
        const std::string probe = JoinPath(dir, ".quelmar-write-test" + std::to_string(::getpid()) + "-" + std::to_string(n));
        // O_EXCL keeps the probe from opening, and then deleting, a file that is already there.
        const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            ::unlink(probe.c_str());
            return true;
        }
        // A taken name only means trying the next number; any other error means that the folder
        // takes no new file.
        if (errno != EEXIST)
            return false;
    }
    return false;
}

std::string UserStateDir()
{
    const char* xdg = std::getenv("XDG_STATE_HOME");
    // The base directory rules ignore a relative value.
    if (xdg && xdg[0] == '/')
        return JoinPath(xdg, "quelmar");
    const char* home = std::getenv("HOME");
    if (home && *home)
        return JoinPath(JoinPath(home, ".local/state"), "quelmar");
    return {};
}

std::string MakeTempFolder(const std::string& prefix)
{
    const char* tmp = std::getenv("TMPDIR");
    // mkdtemp overwrites the six X in this string and returns a pointer into it, so the string
    // must be writable and outlive the call.
    std::string tmpl = JoinPath(tmp && *tmp ? tmp : "/tmp", prefix + "XXXXXX");
    char* made = ::mkdtemp(tmpl.data());
    return made ? std::string(made) : std::string();
}

std::tm LocalTime(std::time_t t)
{
    std::tm tm{};
    ::localtime_r(&t, &tm);
    return tm;
}

void SetBinaryMode(std::FILE*) {}

void SetEnvironment(const std::string& name, const std::string& value)
{
    // An empty value has to unset the variable, since setenv would leave it defined but empty.
    if (value.empty())
        ::unsetenv(name.c_str());
    else
        ::setenv(name.c_str(), value.c_str(), 1);
}

int OpenNewFile(const std::string& path, std::string& reason)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        reason = reasonOf(errno);
    return fd;
}

int OpenForReading(const std::string& path, std::string& reason)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        reason = reasonOf(errno);
    return fd;
}

int OpenForCopy(const std::string& path, int likeHandle, std::string& reason)
{
    struct stat st {};
    if (::fstat(likeHandle, &st) != 0) {
        reason = reasonOf(errno);
        return -1;
    }
    // The owner can read and write a newly made copy even if the source is read-only: 0444 becomes
    // 0644, before the umask. A file that already exists keeps its own bits.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, (st.st_mode & 0777) | 0600);
    if (fd < 0)
        reason = reasonOf(errno);
    return fd;
}

bool WriteAll(int handle, const char* data, std::size_t size, std::string& reason)
{
    while (size > 0) {
        // write may take less than it was given: of 10 bytes it may take 4, and the next round
        // offers the remaining 6. A signal before any byte was written (EINTR) just repeats the
        // call.
        const ssize_t n = ::write(handle, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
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
    // The range is tested before the cast, which could otherwise turn a huge offset negative. No
    // system call has set errno in that case, so EINVAL is supplied for the text.
    if (offset > static_cast<std::uint64_t>(INT64_MAX) || ::lseek(handle, static_cast<off_t>(offset), SEEK_SET) < 0) {
        reason = reasonOf(offset > static_cast<std::uint64_t>(INT64_MAX) ? EINVAL : errno);
        return false;
    }
    return true;
}

long long ReadSome(int handle, char* buffer, std::size_t size, std::string& reason)
{
    for (;;) {
        // May return fewer bytes than asked for before the end of the file; only 0 marks the end.
        const ssize_t n = ::read(handle, buffer, size);
        if (n >= 0)
            return n;
        if (errno != EINTR) {
            reason = reasonOf(errno);
            return -1;
        }
    }
}

bool FlushFile(int handle, std::string& reason)
{
    if (::fsync(handle) == 0)
        return true;
    reason = reasonOf(errno);
    return false;
}

bool CloseFile(int handle, std::string& reason)
{
    if (::close(handle) == 0)
        return true;
    reason = reasonOf(errno);
    return false;
}

void RemoveFile(const std::string& path) noexcept { ::unlink(path.c_str()); }

void CopyPermissions(int handle, const std::string& like) noexcept
{
    struct stat st {};
    // When `like` cannot be examined, the open file keeps the bits it was made with.
    if (::stat(like.c_str(), &st) == 0)
        (void)::fchmod(handle, st.st_mode & 07777);
}

ReplaceResult ReplaceExisting(const std::string& from, const std::string& to, std::string& reason)
{
    // rename swaps the name in one step, so a reader finds either the old file or the new one. It
    // fails across file systems, and Busy is not returned on this platform.
    if (::rename(from.c_str(), to.c_str()) == 0)
        return ReplaceResult::Done;
    reason = reasonOf(errno);
    return ReplaceResult::Failed;
}

FileStamp StatFile(const std::string& path)
{
    FileStamp stamp;
    struct stat st {};
    // Folders and devices get the same empty stamp as a missing file.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return stamp;
    stamp.Exists = true;
    stamp.Size = static_cast<std::uint64_t>(st.st_size);
    // Seconds and nanoseconds become one number: 5 s and 7 ns give 5000000007.
    stamp.ModifiedNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    stamp.Links = static_cast<unsigned long>(st.st_nlink);
    return stamp;
}

bool IsReadOnly(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return false;
    // The permission bits count even for a user whom the system would let write anyway
    // (root): they are how modders mark a file as not to be touched.
    return (st.st_mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0;
}

LinkResult HardLink(const std::string& from, const std::string& to, std::string& reason)
{
    if (::link(from.c_str(), to.c_str()) == 0)
        return LinkResult::Done;
    // These errors mean that this link cannot be made here, for instance across file systems
    // (EXDEV) or at the link limit (EMLINK). `reason` stays untouched for them.
    const int err = errno;
    if (err == EXDEV || err == EPERM || err == EOPNOTSUPP || err == EMLINK || err == ENOSYS)
        return LinkResult::Unsupported;
    reason = reasonOf(err);
    return LinkResult::Failed;
}

bool FlushFolder(const std::string& folder, std::string& reason)
{
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        reason = reasonOf(errno);
        return false;
    }
    const int rc = ::fsync(fd);
    // Saved before close, which may change errno.
    const int err = errno;
    ::close(fd);
    // Some file systems cannot flush a folder at all; their renames are as durable as they get.
    if (rc != 0 && err != EINVAL && err != EROFS) {
        reason = reasonOf(err);
        return false;
    }
    return true;
}

int LockFile(const std::string& path, std::string& reason)
{
    // A lock file that its holder removed between our open and our lock is no lock: try
    // again on the name as it is now.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd < 0) {
            reason = reasonOf(errno);
            return -2;
        }
        // LOCK_NB makes a held lock fail at once instead of waiting for its holder.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int err = errno;
            ::close(fd);
            if (err == EWOULDBLOCK)
                return -1;
            reason = reasonOf(err);
            return -2;
        }
        struct stat held {}, named {};
        // Compares the locked file with the one the name leads to now. If the holder unlinked
        // inode 10 and someone else made inode 11 under the same name, a lock on 10 would exclude
        // nobody.
        if (::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 && held.st_ino == named.st_ino &&
            held.st_dev == named.st_dev)
            return fd;
        ::close(fd);
    }
    return -1;
}

void UnlockFile(int handle, const std::string& path) noexcept
{
    // Takes LockFile's -1 and -2 as well, so a failed lock does not remove the holder's file.
    if (handle < 0)
        return;
    // Removed while still held, so that nobody locks a name that is about to go.
    ::unlink(path.c_str());
    ::close(handle);
}

int OpenForRewrite(const std::string& path, std::string& reason)
{
    // The old contents are gone as soon as this succeeds. Without O_CREAT a missing file is an
    // error.
    const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0)
        reason = reasonOf(errno);
    return fd;
}

void SleepMilliseconds(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

void AdviseLargePages(void* data, std::size_t size) noexcept
{
#ifdef MADV_HUGEPAGE
    // Only whole pages inside the range: the advice applies to the pages it touches.
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    // The masks below need a power of two. A failed sysconf gives -1, all bits set, and is turned
    // away here too.
    if (page == 0 || (page & (page - 1)) != 0)
        return;
    // Rounds the start up and the end down: with pages of 4096, address 5000 and size 10000 give
    // 8192 to 12288. A range that holds no whole page leaves end <= begin and no call is made.
    const std::uintptr_t begin = (reinterpret_cast<std::uintptr_t>(data) + page - 1) & ~(page - 1);
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(data) + size) & ~(page - 1);
    if (end > begin)
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)data;
    (void)size;
#endif
}

void GiveBackFreedMemory() noexcept
{
#if defined(__GLIBC__)
    ::malloc_trim(0);
#endif
}

} // namespace quelmar::platform

#endif
