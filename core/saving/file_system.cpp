#include "saving/file_system.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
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

FileSystem& FileSystem::Real()
{
    static FileSystem fs;
    return fs;
}

} // namespace quelmar
