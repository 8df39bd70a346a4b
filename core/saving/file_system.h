#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "saving/text_pieces.h"

// windows.h names its CopyFileA/W function CopyFile through a macro, which would rename the
// member below.
#ifdef CopyFile
#undef CopyFile
#endif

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
    // Pushes the written bytes to the disk (fsync, FlushFileBuffers).
    virtual void Flush(int handle, const std::string& path);
    virtual void Close(int handle, const std::string& path);
    // Copies a whole file's bytes (the ".bak" copy).
    virtual void CopyFile(const std::string& from, const std::string& to);
    // Replaces `to` by `from` in one step, keeping `to`'s read-only and hidden attributes
    // where the platform has them. A file another program holds open is tried again for
    // about two seconds before the failure says so.
    virtual void Rename(const std::string& from, const std::string& to);
    // Removes a file; failures are ignored (used to clean up).
    virtual void Remove(const std::string& path) noexcept;
    // Gives the open file `handle` the permission bits of the file `like`, as far as it
    // can: a file that replaces another keeps who may read and write it.
    virtual void CopyPermissions(int handle, const std::string& like) noexcept;
    // The file a path ends at once symbolic links are followed; the path itself when it
    // cannot be resolved.
    virtual std::string Resolve(const std::string& path);

    // What a file is on disk: enough to tell whether another program has replaced or
    // changed it since it was read, and how many names (hard links) share its bytes.
    struct Stamp {
        bool Exists = false;
        std::uint64_t Size = 0;
        std::int64_t ModifiedNs = 0;  // modification time, nanoseconds since the epoch
        unsigned long Links = 0;      // hard links of the file
    };
    virtual Stamp StatFile(const std::string& path);
    // How many names (hard links) the file has; 0 when it does not exist.
    virtual unsigned long LinkCount(const std::string& path);
    // True when the file may not be written: no write permission bit is set, or this
    // process is not allowed to write it.
    virtual bool IsReadOnly(const std::string& path);
    // Gives the existing file `from` the further name `to`, which must not exist yet.
    // False when the file system has no hard links for it (another device, a FAT stick,
    // no permission to link); throws FileError on every other failure.
    virtual bool HardLink(const std::string& from, const std::string& to);
    // Pushes a folder's entries to the disk, so that a rename in it survives a power cut.
    virtual void FlushFolder(const std::string& folder);
    // An exclusive advisory lock on the lock file `lockPath` (created when missing). Returns
    // a handle, or -1 when another holder has it; the system releases it when the process
    // ends, however it ends. Throws FileError when the lock file cannot be made.
    virtual int Lock(const std::string& lockPath);
    // Releases a lock from Lock and removes its lock file.
    virtual void Unlock(int handle, const std::string& lockPath) noexcept;
    // Opens an existing file for writing it anew in place (its other names see the new
    // bytes); returns a handle.
    virtual int OpenForRewrite(const std::string& path);
    // The whole file's bytes as they lie on the disk.
    virtual std::string ReadAll(const std::string& path);
    // Whether the file's bytes as they lie on the disk are exactly `bytes`. Reads the file
    // piece by piece against them, holding no second copy, and stops at the first piece
    // that differs.
    virtual bool HoldsExactly(const std::string& path, std::string_view bytes);
    // The same for a text made piece by piece: each piece is compared with the file's next
    // bytes as it comes, and the text is made no further once a piece differs.
    virtual bool HoldsExactly(const std::string& path, const TextPieces& text);
    // Hands the file's bytes as they lie on the disk to `sink`, piece by piece.
    virtual void ReadPieces(const std::string& path, const TextPieces::Sink& sink);

    // The one for real use.
    static FileSystem& Real();
};

} // namespace quelmar
