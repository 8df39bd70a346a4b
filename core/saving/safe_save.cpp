#include "saving/safe_save.h"

#include "messages.h"
#include "platform/platform.h"
#include "saving/file_system.h"

namespace quelmar {

namespace {

constexpr int kNameAttempts = 1000;

// Removes a file this save made unless it was handed on.
class Scratch {
public:
    explicit Scratch(FileSystem& fs) : fs_(fs) {}
    ~Scratch()
    {
        if (!path_.empty())
            fs_.Remove(path_);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    const std::string& path() const { return path_; }
    void hold(std::string path) { path_ = std::move(path); }
    void release() { path_.clear(); }

private:
    FileSystem& fs_;
    std::string path_;
};

std::string candidate(const std::string& base, int n) { return n == 0 ? base : base + std::to_string(n); }

// Creates a file under a name beside `base` that nobody has; two saves at the same moment
// never share one, and a file left behind by a crash is never overwritten. Returns the handle.
int createFresh(FileSystem& fs, const std::string& base, Scratch& made)
{
    for (int n = 0;; ++n) {
        const std::string name = candidate(base, n);
        if (fs.FileExists(name))
            continue;
        try {
            const int handle = fs.CreateNew(name);
            made.hold(name);
            return handle;
        } catch (const FileError&) {
            // Taken by someone else between the test and the creation: the next name.
            if (n + 1 >= kNameAttempts || !fs.FileExists(name))
                throw;
        }
    }
}

void closeAfterFailure(FileSystem& fs, int handle, const std::string& path) noexcept
{
    try {
        fs.Close(handle, path);
    } catch (const FileError&) {
        // The first failure is the one to report.
    }
}

// A text made piece by piece goes to the file as it is made.
void writeFlushClose(FileSystem& fs, int handle, const std::string& path, const TextPieces& text)
{
    try {
        if (const std::string* bytes = text.Whole())
            fs.Write(handle, path, bytes->data(), bytes->size());
        else
            text.Write([&](std::string_view piece) { fs.Write(handle, path, piece.data(), piece.size()); });
        fs.Flush(handle, path);
    } catch (...) {
        closeAfterFailure(fs, handle, path);
        throw;
    }
    fs.Close(handle, path);
}

// What lies on the disk is compared, not what was handed to the write: a platform that
// translates line ends or stops at a Ctrl-Z byte would otherwise pass unseen.
// A text made piece by piece is made once more and compared piece by piece: exactly the same
// question as for a text held whole, at the cost of making it again rather than of holding it.
void checkOnDisk(FileSystem& fs, const std::string& path, const TextPieces& text)
{
    if (!fs.HoldsExactly(path, text))
        throw FileError(path, msg::WrittenBytesDiffer);
}

// A flushed copy of `from` under a fresh name beside `base`.
void copyFresh(FileSystem& fs, const std::string& from, const std::string& base, Scratch& made)
{
    fs.Close(createFresh(fs, base, made), made.path());
    fs.CopyFile(from, made.path());
}

// A second name for the file `from` beside `base`: a hard link where the file system has
// them (no bytes to copy), else a flushed copy.
void secondName(FileSystem& fs, const std::string& from, const std::string& base, Scratch& made)
{
    for (int n = 0; n < kNameAttempts; ++n) {
        const std::string name = candidate(base, n);
        if (fs.FileExists(name))
            continue;
        bool linked = false;
        try {
            linked = fs.HardLink(from, name);
        } catch (const FileError&) {
            if (!fs.FileExists(name))
                throw;
            continue;  // taken by someone else in between
        }
        if (linked) {
            made.hold(name);
            return;
        }
        break;
    }
    copyFresh(fs, from, base, made);
}

void replaceWithNewFile(FileSystem& fs, const std::string& path, const TextPieces& bytes,
                        const std::string& backupPath)
{
    Scratch fresh(fs);
    const int handle = createFresh(fs, path + ".new", fresh);
    fs.CopyPermissions(handle, path);
    writeFlushClose(fs, handle, fresh.path(), bytes);
    checkOnDisk(fs, fresh.path(), bytes);

    Scratch backup(fs);
    secondName(fs, path, backupPath + ".new", backup);

    fs.Rename(fresh.path(), path);
    fresh.release();
    try {
        fs.Rename(backup.path(), backupPath);
    } catch (const FileError&) {
        // The former backup must not go while the save fails: the second name holds the
        // former text, which goes back in place.
        try {
            fs.Rename(backup.path(), path);
            backup.release();
        } catch (const FileError&) {
            // The data file keeps the new text; the second name is removed below.
        }
        throw;
    }
    backup.release();
    fs.FlushFolder(FolderOf(path));
    if (FolderOf(backupPath) != FolderOf(path))
        fs.FlushFolder(FolderOf(backupPath));
}

// The bytes of a file, handed on piece by piece as they are read.
class FilePieces final : public TextPieces {
public:
    FilePieces(FileSystem& fs, const std::string& path) : fs_(fs), path_(path) {}
    void Write(const Sink& sink) const override { fs_.ReadPieces(path_, sink); }

private:
    FileSystem& fs_;
    const std::string& path_;
};

void writeIntoExisting(FileSystem& fs, const std::string& path, const TextPieces& bytes,
                       const std::string& backupPath)
{
    // The file itself is rewritten, which no rename makes undoable: the backup is a copy of
    // its own (a link would change with it), safely on the disk before the first byte.
    Scratch backup(fs);
    copyFresh(fs, path, backupPath + ".new", backup);
    fs.Rename(backup.path(), backupPath);
    backup.release();
    fs.FlushFolder(FolderOf(backupPath));

    const int handle = fs.OpenForRewrite(path);
    try {
        writeFlushClose(fs, handle, path, bytes);
        checkOnDisk(fs, path, bytes);
    } catch (...) {
        try {
            // A text too big to be held whole is put back as the backup is read.
            if (bytes.Whole()) {
                const std::string former = fs.ReadAll(backupPath);
                writeFlushClose(fs, fs.OpenForRewrite(path), path, WholeText(former));
            } else {
                writeFlushClose(fs, fs.OpenForRewrite(path), path, FilePieces(fs, backupPath));
            }
        } catch (const FileError&) {
            // The backup holds the former text; the failure below names the file.
        }
        throw;
    }
}

} // namespace

std::string FolderOf(const std::string& path)
{
    const auto slash = platform::LastSeparator(path);
    if (slash == std::string::npos)
        return std::string();
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

void SafeReplaceFile(FileSystem& fs, const std::string& path, const std::string& bytes,
                     const std::string& backupPath, LinkedFile linked)
{
    SafeReplaceFile(fs, path, WholeText(bytes), backupPath, linked);
}

void SafeReplaceFile(FileSystem& fs, const std::string& givenPath, const TextPieces& bytes,
                     const std::string& backupPath, LinkedFile linked)
{
    if (!fs.FileExists(givenPath))
        throw FileError(givenPath, msg::NoSuchFile);
    // A data file that is a link (mod managers link files into the game's folder) is
    // replaced where it really lies, so that the link keeps pointing at the saved text.
    const std::string path = fs.Resolve(givenPath);
    if (linked == LinkedFile::WriteInto)
        writeIntoExisting(fs, path, bytes, backupPath);
    else
        replaceWithNewFile(fs, path, bytes, backupPath);
}

bool ReplaceProgramFile(FileSystem& fs, const std::string& path, const std::string& bytes)
{
    return ReplaceProgramFile(fs, path, WholeText(bytes));
}

bool ReplaceProgramFile(FileSystem& fs, const std::string& path, const TextPieces& bytes)
{
    try {
        Scratch fresh(fs);
        const int handle = createFresh(fs, path + ".new", fresh);
        // The program's own files are rebuilt on every page and at every exit: they are
        // not worth a flush to the disk.
        try {
            if (const std::string* whole = bytes.Whole())
                fs.Write(handle, fresh.path(), whole->data(), whole->size());
            else
                bytes.Write(
                    [&](std::string_view piece) { fs.Write(handle, fresh.path(), piece.data(), piece.size()); });
        } catch (...) {
            closeAfterFailure(fs, handle, fresh.path());
            throw;
        }
        fs.Close(handle, fresh.path());
        fs.Rename(fresh.path(), path);
        fresh.release();
        return true;
    } catch (const FileError&) {
        return false;
    }
}

bool ReplaceProgramFileLeavingFormer(FileSystem& fs, const std::string& path, const std::string& bytes,
                                     std::string& former)
{
    former.clear();
    if (fs.FileExists(path)) {
        // One name for what is left over: a former file a crash left there is replaced.
        try {
            fs.Rename(path, path + ".old");
            former = path + ".old";
        } catch (const FileError&) {
            // Replaced in place, as by ReplaceProgramFile.
        }
    }
    if (ReplaceProgramFile(fs, path, bytes))
        return true;
    if (!former.empty()) {
        try {
            fs.Rename(former, path);  // the old file stays, as a failed ReplaceProgramFile leaves it
            former.clear();
        } catch (const FileError&) {
        }
    }
    return false;
}

} // namespace quelmar
