#include "saving/safe_save.h"

#include "messages.h"
#include "saving/file_system.h"

namespace quelmar {

namespace {

// A name beside `path` that no file has yet; a temporary file left behind by a crash is
// never overwritten.
std::string freshName(FileSystem& fs, const std::string& path, const std::string& suffix)
{
    std::string name = path + suffix;
    for (int n = 1; fs.FileExists(name); ++n)
        name = path + suffix + std::to_string(n);
    return name;
}

// Removes a file this save made unless it was handed on.
class Scratch {
public:
    Scratch(FileSystem& fs, std::string path) : fs_(fs), path_(std::move(path)) {}
    ~Scratch()
    {
        if (!path_.empty())
            fs_.Remove(path_);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    const std::string& path() const { return path_; }
    void release() { path_.clear(); }

private:
    FileSystem& fs_;
    std::string path_;
};

} // namespace

void SafeReplaceFile(FileSystem& fs, const std::string& givenPath, const std::string& bytes,
                     const std::string& backupPath)
{
    if (!fs.FileExists(givenPath))
        throw FileError(givenPath, msg::NoSuchFile);
    // A data file that is a link (mod managers link files into the game's folder) is
    // replaced where it really lies, so that the link keeps pointing at the saved text.
    const std::string path = fs.Resolve(givenPath);

    const std::string freshPath = freshName(fs, path, ".new");
    const int handle = fs.CreateNew(freshPath);
    Scratch fresh(fs, freshPath);
    fs.CopyPermissions(handle, path);
    try {
        fs.Write(handle, freshPath, bytes.data(), bytes.size());
        fs.Flush(handle, freshPath);
    } catch (...) {
        try {
            fs.Close(handle, freshPath);
        } catch (const FileError&) {
            // The first failure is the one to report.
        }
        throw;
    }
    fs.Close(handle, freshPath);

    Scratch backup(fs, freshName(fs, backupPath, ".new"));
    fs.CopyFile(path, backup.path());
    fs.Rename(backup.path(), backupPath);
    backup.release();

    fs.Rename(fresh.path(), path);
    fresh.release();
}

} // namespace quelmar
