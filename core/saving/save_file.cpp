#include "saving/save_file.h"

#include <future>
#include <system_error>

#include "app/context.h"
#include "editing/history.h"
#include "messages.h"
#include "saving/disk_record.h"
#include "saving/file_system.h"
#include "saving/safe_save.h"
#include "saving/writer.h"
#include "text/parser.h"

namespace quelmar {

namespace {

// Positions in Files of the nodes a save of S writes before it ("writefirst:").
std::vector<int> writtenFirst(AppContext& ctx, const clsStructure& S)
{
    static constexpr std::string_view kWriteFirst = "writefirst:";
    std::vector<int> nodes;
    const std::string& specials = S.Specials().str();
    if (specials.compare(0, kWriteFirst.size(), kWriteFirst) != 0)
        return nodes;
    const std::string_view T = std::string_view(specials).substr(kWriteFirst.size());
    for (std::size_t f = 0; f < ctx.Files.Count(); ++f)
        if (EqualsNoCase(ctx.Files[f]->Name, T))
            nodes.push_back(static_cast<int>(f + 1));
    return nodes;
}

const LoadedSource* sourceOf(const AppContext& ctx, const clsStructure* node)
{
    for (const auto& s : ctx.LoadedSources)
        for (const clsStructure* n : s.Nodes)
            if (n == node)
                return &s;
    return nullptr;
}

// A header name that may stand for the data file it was read from: a plain file name.
bool plainName(const std::string& name)
{
    return !name.empty() && name.find_first_of("/\\:") == std::string::npos && name != "." && name != "..";
}

// Holds the save lock of a data file for as long as it lives.
class SaveLock {
public:
    SaveLock(FileSystem& fs, std::string path) : fs_(fs), path_(std::move(path)), handle_(fs.Lock(path_)) {}
    ~SaveLock() { fs_.Unlock(handle_, path_); }
    SaveLock(const SaveLock&) = delete;
    SaveLock& operator=(const SaveLock&) = delete;
    bool Held() const { return handle_ >= 0; }

private:
    FileSystem& fs_;
    std::string path_;
    int handle_;
};

constexpr std::size_t kHashApartFrom = std::size_t(1) << 20;

bool askYesNo(AppContext& ctx, const std::string& text)
{
    return ctx.UI.AskButtons(text, msg::ProgramTitle, {msg::YesButton, msg::NoButton}, 1, 1) == 0;
}

void couldntSave(AppContext& ctx, const std::string& path, const std::string& reason)
{
    ctx.MsgBox(msg::CouldntSave + path + ": " + reason, MsgButtons::OK, MsgIcon::Critical);
}

} // namespace

std::string SourceDataFile(const AppContext& ctx, const clsStructure* node)
{
    const LoadedSource* source = sourceOf(ctx, node);
    return source ? ctx.DataFile(source->Name + ".dat") : std::string();
}

void StartNewHistory(AppContext& ctx) { ctx.History->Clear(); }

bool HasUnsavedChanges(const AppContext& ctx) { return !ctx.History->ChangedFiles().empty(); }

bool SaveFileNode(AppContext& ctx, int file, bool announce)
{
    if (file < 1 || static_cast<std::size_t>(file) > ctx.Files.Count())
        return false;
    const clsStructure& S = *ctx.Files.Item(file);
    if (ContainsNoCase(S.Specials().str(), "cannot_save")) {
        ctx.MsgBox(msg::CannotSaveText, MsgButtons::OK, MsgIcon::Critical, msg::CannotSaveTitle);
        return false;
    }

    // A node is written only to the data file it was read from: a header naming another
    // file, a folder or a path outside the data folder would replace a file the load never
    // read. A name that differs only in letter case means the file it was read from.
    std::string path = ctx.DataFile(S.Name.str());
    if (const LoadedSource* source = sourceOf(ctx, &S)) {
        const std::string readFrom = source->Name + ".dat";
        // A block whose reading failed is an empty node without a header: it is the unread
        // file, not a header naming another one.
        if (!S.ScriptBlock() && S.BlockCommand().empty()) {
            ctx.MsgBox(msg::CouldntSave + ctx.DataFile(readFrom) + ": " + msg::NotReadCompletely, MsgButtons::OK,
                       MsgIcon::Critical);
            return false;
        }
        if (!plainName(S.Name.str()) || !EqualsNoCase(S.Name.str(), readFrom)) {
            ctx.MsgBox(msg::CouldntSave + S.Name.str() + ": " + msg::HeaderNames + S.Name.str() + msg::ButReadFrom +
                           ctx.DataFile(readFrom) + "." + msg::CrLf + msg::NothingWritten,
                       MsgButtons::OK, MsgIcon::Critical);
            return false;
        }
        path = ctx.DataFile(readFrom);
    } else if (!plainName(S.Name.str())) {
        couldntSave(ctx, S.Name.str(), msg::HeaderNames + S.Name.str() + "." + msg::CrLf + msg::NothingWritten);
        return false;
    }

    const std::vector<int> first = writtenFirst(ctx, S);
    SaveText text;
    if (!CheckedSaveText(ctx, S, path, text))
        return false;

    try {
        if (!ctx.FS.FileExists(path))
            throw FileError(path, msg::NoSuchFile);
        const std::string real = ctx.FS.Resolve(path);
        // One save of a file at a time, across windows and programs: two at once would
        // each replace the other's backup and data file.
        SaveLock lock(ctx.FS, real + ".lock");
        if (!lock.Held()) {
            ctx.MsgBox(path + msg::BeingSaved, MsgButtons::OK, MsgIcon::Exclamation);
            return false;
        }
        if (const auto record = ctx.DiskRecords.find(path);
            record != ctx.DiskRecords.end() && ChangedSince(record->second, ctx.FS, path) &&
            !askYesNo(ctx, path + msg::ChangedSinceLoad))
            return false;
        if (ctx.FS.IsReadOnly(real) && !askYesNo(ctx, path + msg::IsReadOnly))
            return false;
        // Counted before the backup's link adds a name of its own.
        LinkedFile linked = LinkedFile::BreakLink;
        if (const unsigned long links = ctx.FS.LinkCount(real); links > 1) {
            const int answer = ctx.UI.AskButtons(
                path + msg::HasLinks + std::to_string(links - 1) + "." + msg::CrLf + msg::LinkQuestion,
                msg::ProgramTitle, {msg::WriteIntoButton, msg::BreakLinkButton, msg::CancelButton}, 2, 2);
            if (answer == 2 || answer < 0)
                return false;
            linked = answer == 0 ? LinkedFile::WriteInto : LinkedFile::BreakLink;
        }
        // The hash the record of the saved file keeps is worked out while the disk takes the
        // text, which does not change meanwhile (a small text is hashed sooner than a thread
        // is started); a text made in pieces was hashed as its notes were taken.
        const std::string* whole = text.Whole();
        std::future<std::uint64_t> hash;
        try {
            if (whole && whole->size() >= kHashApartFrom)
                hash = std::async(std::launch::async, [whole] { return HashBytes(whole->data(), whole->size()); });
        } catch (const std::system_error&) {
            // No thread to be had: hashed below.
        }
        SafeReplaceFile(ctx.FS, path, text, path + ".bak", linked);
        ctx.DiskRecords[path] =
            RecordOfWritten(ctx.FS, path, text.Size(),
                            !whole         ? text.PiecesHash()
                            : hash.valid() ? hash.get()
                                           : HashBytes(whole->data(), whole->size()));
    } catch (const FileError& e) {
        couldntSave(ctx, path, e.Path == path ? e.Reason : e.Path + ": " + e.Reason);
        return false;
    }
    ctx.History->MarkSaved(file);
    for (int X : first)
        ctx.History->MarkSaved(X);
    ctx.UI.StatusMessage(msg::SavedPrefix + S.Name.str());
    if (announce)
        ctx.MsgBox(msg::Done);
    return true;
}

bool menSaveAllChanged(AppContext& ctx)
{
    for (int file : ctx.History->ChangedFiles())
        if (!SaveFileNode(ctx, file, false))
            return false;
    ctx.MsgBox(msg::Done);
    return true;
}

bool ConfirmDiscardChanges(AppContext& ctx)
{
    const std::vector<int> changed = ctx.History->ChangedFiles();
    if (changed.empty())
        return true;
    std::string text = msg::UnsavedChanges;
    for (int file : changed)
        text += msg::CrLf + ctx.Files.Item(file)->Name.str();
    text += std::string(msg::CrLf) + msg::SaveThem;
    const int answer = ctx.UI.AskButtons(text, msg::ProgramTitle,
                                         {msg::SaveButton, msg::DiscardButton, msg::CancelButton}, 0, 2);
    if (answer == 1)
        return true;
    if (answer != 0)
        return false;
    for (int file : changed)
        if (!SaveFileNode(ctx, file, false))
            return false;
    return true;
}

} // namespace quelmar
