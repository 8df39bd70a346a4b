#pragma once

#include <stdexcept>
#include <string>

namespace quelmar {

// A file operation that failed: which file, and why (the system's own words).
class FileError : public std::runtime_error {
public:
    FileError(std::string path, std::string reason)
        : std::runtime_error(path + ": " + reason), Path(std::move(path)), Reason(std::move(reason))
    {
    }
    std::string Path;
    std::string Reason;
};

// The file operations through which the program changes the user's files. Every one
// throws FileError on failure. The tests put in one that fails at a chosen operation.
class FileSystem {
public:
    virtual ~FileSystem() = default;

    virtual bool FileExists(const std::string& path);
    // Creates a new file that must not exist yet; returns a handle.
    virtual int CreateNew(const std::string& path);
    virtual void Write(int handle, const std::string& path, const char* data, std::size_t size);
    // Pushes the written bytes to the disk (fsync).
    virtual void Flush(int handle, const std::string& path);
    virtual void Close(int handle, const std::string& path);
    // Copies a whole file's bytes (the ".bak" copy).
    virtual void CopyFile(const std::string& from, const std::string& to);
    // Replaces `to` by `from` in one step.
    virtual void Rename(const std::string& from, const std::string& to);
    // Removes a file; failures are ignored (used to clean up).
    virtual void Remove(const std::string& path) noexcept;
    // Gives the open file `handle` the permission bits of the file `like`, as far as it
    // can: a file that replaces another keeps who may read and write it.
    virtual void CopyPermissions(int handle, const std::string& like) noexcept;
    // The file a path ends at once symbolic links are followed; the path itself when it
    // cannot be resolved.
    virtual std::string Resolve(const std::string& path);

    // The one for real use.
    static FileSystem& Real();
};

} // namespace quelmar
