#include "saving/file_system.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace quelmar {

namespace {
std::string reasonOf(int err) { return std::strerror(err); }
} // namespace

bool FileSystem::FileExists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

int FileSystem::CreateNew(const std::string& path)
{
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        throw FileError(path, reasonOf(errno));
    return fd;
}

void FileSystem::Write(int handle, const std::string& path, const char* data, std::size_t size)
{
    while (size > 0) {
        ssize_t n = ::write(handle, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw FileError(path, reasonOf(errno));
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

void FileSystem::Flush(int handle, const std::string& path)
{
    if (::fsync(handle) != 0)
        throw FileError(path, reasonOf(errno));
}

void FileSystem::Close(int handle, const std::string& path)
{
    if (::close(handle) != 0)
        throw FileError(path, reasonOf(errno));
}

void FileSystem::CopyFile(const std::string& from, const std::string& to)
{
    int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        throw FileError(from, reasonOf(errno));
    struct stat st {};
    if (::fstat(in, &st) != 0) {
        int err = errno;
        ::close(in);
        throw FileError(from, reasonOf(err));
    }
    int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, (st.st_mode & 0777) | 0600);
    if (out < 0) {
        int err = errno;
        ::close(in);
        throw FileError(to, reasonOf(err));
    }
    std::vector<char> buf(1 << 16);
    for (;;) {
        ssize_t n = ::read(in, buf.data(), buf.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            int err = errno;
            ::close(in);
            ::close(out);
            throw FileError(from, reasonOf(err));
        }
        if (n == 0)
            break;
        try {
            Write(out, to, buf.data(), static_cast<std::size_t>(n));
        } catch (...) {
            ::close(in);
            ::close(out);
            throw;
        }
    }
    ::close(in);
    if (::fsync(out) != 0) {
        int err = errno;
        ::close(out);
        throw FileError(to, reasonOf(err));
    }
    if (::close(out) != 0)
        throw FileError(to, reasonOf(errno));
}

void FileSystem::Rename(const std::string& from, const std::string& to)
{
    if (::rename(from.c_str(), to.c_str()) != 0)
        throw FileError(to, reasonOf(errno));
}

void FileSystem::Remove(const std::string& path) noexcept { ::unlink(path.c_str()); }

void FileSystem::CopyPermissions(int handle, const std::string& like) noexcept
{
    struct stat st {};
    if (::stat(like.c_str(), &st) == 0)
        (void)::fchmod(handle, st.st_mode & 07777);
}

std::string FileSystem::Resolve(const std::string& path)
{
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real)
        return path;
    std::string out(real);
    std::free(real);
    return out;
}

FileSystem::Stamp FileSystem::StatFile(const std::string& path)
{
    Stamp stamp;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return stamp;
    stamp.Exists = true;
    stamp.Size = static_cast<std::uint64_t>(st.st_size);
    stamp.ModifiedNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    stamp.Links = static_cast<unsigned long>(st.st_nlink);
    return stamp;
}

unsigned long FileSystem::LinkCount(const std::string& path) { return StatFile(path).Links; }

bool FileSystem::IsReadOnly(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return false;
    // The permission bits count even for a user whom the system would let write anyway
    // (root): they are how modders mark a file as not to be touched.
    return (st.st_mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0;
}

bool FileSystem::HardLink(const std::string& from, const std::string& to)
{
    if (::link(from.c_str(), to.c_str()) == 0)
        return true;
    const int err = errno;
    if (err == EXDEV || err == EPERM || err == EOPNOTSUPP || err == EMLINK || err == ENOSYS)
        return false;
    throw FileError(to, reasonOf(err));
}

void FileSystem::FlushFolder(const std::string& folder)
{
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        throw FileError(folder, reasonOf(errno));
    const int rc = ::fsync(fd);
    const int err = errno;
    ::close(fd);
    // Some file systems cannot flush a folder at all; their renames are as durable as they get.
    if (rc != 0 && err != EINVAL && err != EROFS)
        throw FileError(folder, reasonOf(err));
}

int FileSystem::Lock(const std::string& lockPath)
{
    // A lock file that its holder removed between our open and our lock is no lock: try
    // again on the name as it is now.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd < 0)
            throw FileError(lockPath, reasonOf(errno));
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int err = errno;
            ::close(fd);
            if (err == EWOULDBLOCK)
                return -1;
            throw FileError(lockPath, reasonOf(err));
        }
        struct stat held {}, named {};
        if (::fstat(fd, &held) == 0 && ::stat(lockPath.c_str(), &named) == 0 && held.st_ino == named.st_ino &&
            held.st_dev == named.st_dev)
            return fd;
        ::close(fd);
    }
    return -1;
}

void FileSystem::Unlock(int handle, const std::string& lockPath) noexcept
{
    if (handle < 0)
        return;
    // Removed while still held, so that nobody locks a name that is about to go.
    ::unlink(lockPath.c_str());
    ::close(handle);
}

int FileSystem::OpenForRewrite(const std::string& path)
{
    int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0)
        throw FileError(path, reasonOf(errno));
    return fd;
}

std::string FileSystem::ReadAll(const std::string& path)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw FileError(path, reasonOf(errno));
    std::string text;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_size > 0)
        text.reserve(static_cast<std::size_t>(st.st_size));
    std::vector<char> buf(1 << 16);
    for (;;) {
        ssize_t n = ::read(fd, buf.data(), buf.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            int err = errno;
            ::close(fd);
            throw FileError(path, reasonOf(err));
        }
        if (n == 0)
            break;
        text.append(buf.data(), static_cast<std::size_t>(n));
    }
    ::close(fd);
    return text;
}

FileSystem& FileSystem::Real()
{
    static FileSystem fs;
    return fs;
}

} // namespace quelmar
