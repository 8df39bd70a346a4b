#include "data/loader.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include "app/context.h"
#include "data/away_ui.h"
#include "data/cut_block.h"
#include "data/data_reader.h"
#include "data/problem_sink.h"
#include "data/read_structure.h"
#include "data/small_blocks.h"
#include "editing/history.h"
#include "messages.h"
#include "platform/platform.h"
#include "saving/disk_record.h"
#include "saving/file_system.h"
#include "saving/safe_save.h"
#include "workbench/tree_events.h"

namespace quelmar {

bool ReadWholeFile(const std::string& path, std::string& text, std::string* reason)
{
    text.clear();
    if (platform::IsFolder(path)) {
        if (reason)
            *reason = std::strerror(EISDIR);
        return false;
    }
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        if (reason)
            *reason = std::strerror(errno);
        return false;
    }
    char buf[1 << 16];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        text.append(buf, n);
    const bool failed = std::ferror(f) != 0;
    const int err = errno;
    std::fclose(f);
    if (failed) {
        if (reason)
            *reason = std::strerror(err);
        return false;
    }
    return true;
}

namespace {

bool isFile(const std::string& path)
{
    std::error_code ec;
    return std::filesystem::exists(path, ec) && !std::filesystem::is_directory(path, ec);
}

void problem(AppContext& ctx, const std::string& text, const std::string& path, const std::string& reason)
{
    ctx.LoadProblems.push_back({path, reason});
    ctx.MsgBox(text);
}

} // namespace

std::string_view StripByteOrderMark(std::string_view text)
{
    static constexpr std::string_view kBom = "\xEF\xBB\xBF";
    return text.substr(0, kBom.size()) == kBom ? text.substr(kBom.size()) : text;
}

std::string TrimSettingLine(std::string_view line)
{
    const std::size_t to = line.find_last_not_of(" \t");
    return to == std::string_view::npos ? std::string() : std::string(line.substr(0, to + 1));
}

void SetProgramText(clsFileEmu& buffer, const std::string& text)
{
    if (text.find('\n') != std::string::npos && text.find("\r\n") == std::string::npos)
        buffer.SetTextUsingLf(text);
    else
        buffer.SetText(text);
}

void ReadDefinitionBlocks(AppContext& ctx, clsFileEmu& buffer)
{
    modParser& p = ctx.Parser;
    for (;;) {
        p.ParseLine(CleanLine(buffer.ReadLine()));
        const SharedText header = p.LineTextShared();
        const SharedText end = p.GetParamShared("end");
        const SharedText start = p.GetParamShared("start");
        clsFileEmu body = CutBlock(p, buffer, 1);
        NodePtr node = ReadStructure(ctx, header, 0, body, std::string());
        if (!node)
            node = std::make_unique<clsStructure>();
        node->SetBlockEndStr(end);
        node->SetBlockStartStr(start);
        ctx.Files.Add(std::move(node));
        ++ctx.TreeVersion;
        if (buffer.AtEndOfStream())
            break;
        // What follows the block's end_struct, empty lines at its start dropped, is read as
        // the next block; only empty lines left make a header that does not exist.
        const std::string rest = buffer.ReadAll();
        buffer.SetText(rest);
    }
    // Text behind the last block (notes of the file's author, say) stays with the file.
    if (ctx.Reader && !ctx.Reader->AtEnd())
        ctx.Files[ctx.Files.Count() - 1]->Keep().Trailing = ctx.Reader->TakeRest();
}

void ReadDefinitionBlocks(AppContext& ctx, const std::string& definition, DataFileReader& reader)
{
    clsFileEmu buffer;
    SetProgramText(buffer, definition);
    struct Pointing {
        AppContext& ctx;
        ~Pointing() { ctx.Reader = nullptr; }
    } pointing{ctx};
    ctx.Reader = &reader;
    ReadDefinitionBlocks(ctx, buffer);
}

std::shared_ptr<const std::string> BytesAsLoaded(AppContext& ctx, LoadedSource& source)
{
    if (!source.Bytes) {
        DataFileReader reader;
        if (reader.Open(ctx.DataFile(source.Name + ".dat"), true) && reader.BytesRead() == source.Size &&
            reader.Hash() == source.Hash)
            source.Bytes = reader.Bytes();
    }
    return source.Bytes;
}

namespace {

enum class FileOutcome { Read, Skipped, LoadEnds };

// What a data file read to its end leaves: the reader itself is closed then, its buffer
// given back.
struct FileBytesRead {
    std::int64_t Lines = 0;
    std::uint64_t Size = 0;
    std::uint64_t Hash = 0;
    std::shared_ptr<const std::string> Bytes;  // kept by a load that keeps the layout
    bool ReadInParts = false;  // lines read by other readings of the file, which hashed none of them

    static FileBytesRead Of(DataFileReader& reader)
    {
        FileBytesRead read{reader.LineNumber() - 1, reader.BytesRead(), reader.Hash(), reader.Bytes(),
                           reader.JumpedOver()};
        reader.Close();
        return read;
    }
};

// What the load keeps of a data file once its blocks are read: its nodes, its record on
// disk and the source it was read from. The reading of the blocks is the caller's.
void keepFileRead(AppContext& ctx, const std::string& name, const std::string& dataPath, const FileBytesRead& read,
                  const FileSystem::Stamp& stamp, LoadedSource source, std::size_t firstNode)
{
    if (ctx.Problems)
        ctx.Problems->FileRead(ctx, name, read.Lines);
    source.Bytes = read.Bytes;
    source.Size = read.Size;
    source.Hash = read.Hash;
    DiskRecord record = RecordOfRead(stamp, read.Size, read.Hash);
    // The hash of a file read in parts is of its bytes as one more reading found them. Should
    // the file have changed while it was read, the parts may hold bytes of either version:
    // the record then matches neither, as that of a file read line by line would not.
    if (read.ReadInParts) {
        const FileSystem::Stamp now = ctx.FS.StatFile(dataPath);
        if (now.Size != stamp.Size || now.ModifiedNs != stamp.ModifiedNs)
            record.Hash = ~record.Hash;
    }
    for (std::size_t n = firstNode; n < ctx.Files.Count(); ++n) {
        const clsStructure& node = *ctx.Files[n];
        source.Nodes.push_back(&node);
        // A save writes a node only to the file it was read from; a header that names
        // another file would make that node unsavable, which the check says at once.
        if (ctx.SyntaxCheckMode && !node.Name.empty() && !EqualsNoCase(node.Name, name + ".dat")) {
            ctx.MsgBox(msg::HeaderNotOwnFile + node.Name.str() + " (" + dataPath + ")", MsgButtons::OK,
                       MsgIcon::Exclamation, msg::SyntaxCheckerTitle);
            ++ctx.ReadFailures;
        }
    }
    ctx.DiskRecords[dataPath] = record;
    ctx.LoadedSources.push_back(std::move(source));
}

// Reads one name of the file list on this thread, telling the user of every problem.
FileOutcome readHere(AppContext& ctx, const std::string& name)
{
    ctx.CurrentFileName = name;
    // Not `= "0"`: GCC 12 at -O3 takes that assignment for an overlapping copy (-Wrestrict).
    ctx.Splash.lblCounter.assign(1, '0');

    const std::string dataPath = ctx.DataFile(name + ".dat");
    if (!isFile(dataPath)) {
        if (name[0] == '#')
            return FileOutcome::Skipped;
        if (ctx.Problems) {
            ctx.Problems->MissingFile(ctx, name);
            return FileOutcome::Skipped;
        }
        ctx.MsgBox(msg::CouldntFind + name + msg::DotDatIn + ctx.DataPath + "." + msg::CrLf +
                   msg::SelectCorrectPath + msg::CrLf + msg::AbortQuits);
        return FileOutcome::LoadEnds;
    }

    // Taken before the first byte is read: a change while the file is read shows at the save.
    const FileSystem::Stamp stamp = ctx.FS.StatFile(dataPath);
    DataFileReader reader;
    // Only a save that keeps the layout writes lines back from the file's bytes.
    if (!reader.Open(dataPath, ctx.KeepLayout)) {
        const std::string reason = std::strerror(errno);
        problem(ctx, msg::CantOpenDataFile + dataPath + ": " + reason, dataPath, reason);
        return FileOutcome::Skipped;
    }
    ctx.Splash.lblAktFile = name + ".dat";
    ctx.SplashRepaint();

    const std::string defPath = ctx.ProgramFile(name + ".cfg");
    std::string defText, reason;
    if (!ReadWholeFile(defPath, defText, &reason)) {
        problem(ctx, msg::CantReadDefinition + defPath + ": " + reason + msg::CrLf + msg::FileNotLoaded, defPath,
                reason);
        return FileOutcome::Skipped;
    }
    LoadedSource source{name, ctx.Parser.VarNames(), ctx.Parser.VarValues(), {}, {}, defText};
    const std::size_t firstNode = ctx.Files.Count();
    ReadDefinitionBlocks(ctx, defText, reader);
    // The record of the file is the hash of the bytes read, the lines the reading left
    // (behind a block that stopped early) included.
    if (!reader.ReadToEnd()) {
        const std::string reason = std::strerror(errno);
        while (ctx.Files.Count() > firstNode)
            ctx.Files.Remove(static_cast<long long>(ctx.Files.Count()));
        problem(ctx, msg::CantOpenDataFile + dataPath + ": " + reason, dataPath, reason);
        return FileOutcome::Skipped;
    }
    keepFileRead(ctx, name, dataPath, FileBytesRead::Of(reader), stamp, std::move(source), firstNode);
    return FileOutcome::Read;
}

// A data file read on a thread of its own, through a context of its own that starts with the
// variables the load's tokenizer held when its wave of files began.
struct AwayReading {
    std::string Name;
    std::string DataPath;
    std::string DefText;
    std::uint64_t Bytes = 0;
    FileSystem::Stamp Stamp;
    std::vector<std::string> VarNames, VarValues;
    std::function<std::time_t()> Clock;
    bool SyntaxCheckMode = false, KeepLayout = false, Logging = false;
    std::uint64_t ReadInPartsFrom = 0;

    AwayUI UI;
    std::unique_ptr<AppContext> Ctx;
    FileBytesRead Read;
    bool Usable = false;  // read to the end without a word to the user
    bool Done = false;    // guarded by the ReadAhead's lock

    void read()
    {
        DataFileReader reader;
        try {
            Ctx = std::make_unique<AppContext>(UI);
            AppContext& a = *Ctx;
            a.SyntaxCheckMode = SyntaxCheckMode;
            a.KeepLayout = KeepLayout;
            a.ReadInPartsFrom = ReadInPartsFrom;
            a.Parser.Clock = Clock;
            a.Parser.RestoreVars(VarNames, VarValues);
            a.CurrentFileName = Name;
            a.CurrentBlockName = kNotNamed;
            if (Logging)
                a.LoadLog.OpenInMemory();
            if (reader.Open(DataPath, KeepLayout)) {
                ReadDefinitionBlocks(a, DefText, reader);
                Usable = a.ReadFailures == 0 && reader.ReadToEnd();
                if (Usable)
                    Read = FileBytesRead::Of(reader);
            }
        } catch (...) {
            Usable = false;
        }
        if (!Usable) {
            // Read again on the load's thread; what was made here goes now.
            Ctx.reset();
            reader.Close();
        }
    }
};

// Whether a definition may change the tokenizer's variables: a var line anywhere in it.
// The files after it start from what it leaves, so they are read once it is read.
bool mayChangeVariables(const std::string& definition) { return AnyCleanLine(definition, BeginsWithVar); }

// Where a tokenizer's own variables begin: behind "Datum" and "Zeit", which it makes on first
// use and takes from the clock.
std::size_t ownVariables(const std::vector<std::string>& names)
{
    return names.size() >= 2 && names[0] == "Datum" && names[1] == "Zeit" ? 2 : 0;
}

// The variables a reading started from agree with the tokenizer's now, the date and time
// aside: they are the clock's, and every reading takes them from it as it goes.
bool sameVariables(const modParser& p, const AwayReading& r)
{
    const auto& names = p.VarNames();
    const auto& values = p.VarValues();
    const std::size_t mine = ownVariables(names), its = ownVariables(r.VarNames);
    return std::equal(names.begin() + mine, names.end(), r.VarNames.begin() + its, r.VarNames.end()) &&
           std::equal(values.begin() + mine, values.end(), r.VarValues.begin() + its, r.VarValues.end());
}

// Reads the data files of the file list ahead, on threads of their own, in waves: a wave is
// the files up to the next one whose definition may change the variables, all read from the
// variables as the wave begins. The load takes each file's reading in the order of the list
// and keeps it only when nothing in it wanted the user and the variables are still those it
// started from; any other file it reads itself, as it always did.
class ReadAhead {
public:
    ReadAhead(AppContext& ctx, const std::vector<std::string>& names)
        : ctx_(ctx), names_(names), slots_(names.size())
    {
    }
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;
    ~ReadAhead() { finishWave(); }

    // The reading of name k made away, or null when the load reads it itself.
    std::unique_ptr<AwayReading> Take(std::size_t k)
    {
        if (k >= waveEnd_)
            startWave(k);
        if (!slots_[k])
            return nullptr;
        AwayReading& r = *slots_[k];
        std::unique_lock<std::mutex> hold(lock_);
        while (!r.Done) {
            if (!done_.wait_for(hold, std::chrono::milliseconds(100), [&] { return r.Done; })) {
                hold.unlock();
                ctx_.Splash.lblAktFile = r.Name + ".dat";
                ctx_.Splash.lblCounter = r.UI.Counter();
                if (ctx_.Splash.lblCounter.empty())
                    ctx_.Splash.lblCounter.assign(1, '0');
                ctx_.SplashRepaint();
                hold.lock();
            }
        }
        hold.unlock();
        std::unique_ptr<AwayReading> taken = std::move(slots_[k]);
        if (k + 1 == waveEnd_)
            finishWave();
        return taken;
    }

private:
    void startWave(std::size_t first)
    {
        finishWave();
        std::vector<std::unique_ptr<AwayReading>> wave;
        std::vector<std::size_t> slotOf;
        std::uint64_t bytes = 0;
        std::size_t k = first;
        for (; k < names_.size(); ++k) {
            const std::string& name = names_[k];
            auto r = std::make_unique<AwayReading>();
            r->Name = name;
            r->DataPath = ctx_.DataFile(name + ".dat");
            // A name whose file is missing or whose definition cannot be read is the load's
            // own to report, in its place.
            if (!isFile(r->DataPath) || !ReadWholeFile(ctx_.ProgramFile(name + ".cfg"), r->DefText))
                continue;
            const bool varies = mayChangeVariables(r->DefText);
            std::error_code ec;
            r->Bytes = std::filesystem::file_size(r->DataPath, ec);
            bytes += r->Bytes;
            wave.push_back(std::move(r));
            slotOf.push_back(k);
            if (varies)
                break;
        }
        waveEnd_ = std::min(k + 1, names_.size());
        const unsigned cores = std::thread::hardware_concurrency();
        if (wave.size() < 2 || bytes < ctx_.ReadAheadFrom || cores < 2)
            return;  // not worth a thread: the load reads them itself
        for (std::size_t i = 0; i < wave.size(); ++i) {
            AwayReading& r = *wave[i];
            // Taken before the first byte is read: a change while the file is read shows at the save.
            r.Stamp = ctx_.FS.StatFile(r.DataPath);
            r.VarNames = ctx_.Parser.VarNames();
            r.VarValues = ctx_.Parser.VarValues();
            r.Clock = ctx_.Parser.Clock;
            r.SyntaxCheckMode = ctx_.SyntaxCheckMode;
            r.KeepLayout = ctx_.KeepLayout;
            r.Logging = ctx_.LoadLog.is_open();
            r.ReadInPartsFrom = ctx_.ReadInPartsFrom;
            order_.push_back(&r);
        }
        for (std::size_t i = 0; i < wave.size(); ++i)
            slots_[slotOf[i]] = std::move(wave[i]);
        // The biggest first: the wave lasts as long as its slowest thread.
        std::stable_sort(order_.begin(), order_.end(),
                         [](const AwayReading* a, const AwayReading* b) { return a->Bytes > b->Bytes; });
        // What this thread freed (a tree before this load that was not the only one) is
        // there for the threads to take; the load started the pools afresh if it was.
        SmallBlocks::ShareFreed();
        next_ = 0;
        const std::size_t threads = std::min<std::size_t>({order_.size(), cores, kMostThreads});
        try {
            for (std::size_t t = 0; t < threads; ++t)
                threads_.emplace_back([this] { work(); });
        } catch (...) {
            if (threads_.empty()) {
                // No thread to be had: every file of the wave is read here.
                for (std::size_t k = 0; k < slots_.size(); ++k)
                    slots_[k].reset();
                order_.clear();
            }
        }
    }

    void work()
    {
        std::uint64_t bytesRead = 0;
        for (;;) {
            const std::size_t i = next_.fetch_add(1);
            if (i >= order_.size() || stop_.load())
                break;
            order_[i]->read();
            bytesRead += order_[i]->Bytes;
            {
                const std::lock_guard<std::mutex> hold(lock_);
                order_[i]->Done = true;
            }
            done_.notify_all();
        }
        // What this thread freed, and the rest of its memory, is for the next to take; what
        // its heap holds freed goes back to the system, where that is worth the time: its
        // buffers and logs grew with the bytes it read.
        SmallBlocks::LeaveThread();
        if (bytesRead >= kGiveBackFrom)
            platform::GiveBackFreedMemory();
    }

    // Waits for the wave's threads. Files of it not yet taken are read here.
    void finishWave()
    {
        if (threads_.empty())
            return;
        stop_ = true;
        for (std::thread& t : threads_)
            t.join();
        threads_.clear();
        stop_ = false;
        // The readings taken are gone; those left that no thread began are the load's to read.
        {
            const std::lock_guard<std::mutex> hold(lock_);
            for (const auto& r : slots_)
                if (r && !r->Done) {
                    r->Done = true;
                    r->Usable = false;
                }
        }
        order_.clear();
    }

    static constexpr std::size_t kMostThreads = 8;
    static constexpr std::uint64_t kGiveBackFrom = 1 << 20;

    AppContext& ctx_;
    const std::vector<std::string>& names_;
    std::vector<std::unique_ptr<AwayReading>> slots_;
    std::size_t waveEnd_ = 0;
    std::vector<AwayReading*> order_;
    std::vector<std::thread> threads_;
    std::atomic<std::size_t> next_{0};
    std::atomic<bool> stop_{false};
    std::mutex lock_;
    std::condition_variable done_;
};

// Puts a data file read away into the load as if it had been read here.
void keepAwayReading(AppContext& ctx, AwayReading& r)
{
    AppContext& away = *r.Ctx;
    ctx.CurrentFileName = r.Name;
    ctx.Splash.lblCounter.assign(1, '0');
    ctx.Splash.lblAktFile = r.Name + ".dat";
    ctx.SplashRepaint();
    // The variables as this thread's reading would have met them.
    LoadedSource source{r.Name, ctx.Parser.VarNames(), ctx.Parser.VarValues(), {}, {}, r.DefText};
    const std::size_t firstNode = ctx.Files.Count();
    if (ctx.LoadLog.is_open())
        away.LoadLog.WriteInto(ctx.LoadLog);
    for (NodePtr& node : away.Files)
        ctx.Files.Add(std::move(node));
    away.Files.Clear();
    ctx.TreeVersion += away.TreeVersion;
    ctx.EmptyElements = away.EmptyElements;
    ctx.ListPartsKept += away.ListPartsKept;
    if (away.CurrentBlockName != kNotNamed)
        ctx.CurrentBlockName = away.CurrentBlockName;
    ctx.Parser.ContinueFrom(away.Parser);
    // A reading that never looked at a variable left them as they were here.
    if (away.Parser.VarNames().empty() && !source.VarNames.empty())
        ctx.Parser.RestoreVars(source.VarNames, source.VarValues);
    if (away.Splash.lblCounter != ctx.Splash.lblCounter) {
        ctx.Splash.lblCounter = away.Splash.lblCounter;
        ctx.SplashRepaint();
    }
    keepFileRead(ctx, r.Name, r.DataPath, r.Read, r.Stamp, std::move(source), firstNode);
}

// Removes a file on a thread of its own, done by the time it goes out of scope; where no
// thread is to be had, at once.
class RemovalAside {
public:
    explicit RemovalAside(const std::string& path)
    {
        if (path.empty())
            return;
        try {
            thread_ = std::thread([path] { FileSystem::Real().Remove(path); });
        } catch (const std::system_error&) {
            FileSystem::Real().Remove(path);
        }
    }
    RemovalAside(const RemovalAside&) = delete;
    RemovalAside& operator=(const RemovalAside&) = delete;
    ~RemovalAside()
    {
        if (thread_.joinable())
            thread_.join();
    }

private:
    std::thread thread_;
};

} // namespace

bool LoadAllFiles(AppContext& ctx)
{
    ++ctx.TreeVersion;
    NoteTreeReplaced(ctx);
    ctx.LoadProblems.clear();
    // A reload empties the catalogue first; what was read before it is gone.
    if (ctx.Files.Empty()) {
        ctx.LoadedSources.clear();
        ctx.DiskRecords.clear();
    }
    // Every edit and its undo belong to the tree they were made on.
    ctx.History->Clear();
    // With no tree left anywhere, the new one is laid out as in a fresh program.
    SmallBlocks::StartAfreshIfUnused();
    ++ctx.LoadGeneration;
    ctx.ReadFailures = 0;
    ctx.FilesReadAhead = 0;
    ctx.SplashLoad();
    ctx.Splash.lblCaption = msg::LoadingFiles;
    ctx.SplashShow();

    ctx.LoadLog.close();
    // Made anew as a file of its own first: a symbolic link at its name is replaced, never
    // followed into another file. The log of the load before goes while this one reads.
    std::string formerLog;
    ReplaceProgramFileLeavingFormer(FileSystem::Real(), ctx.StateFile(msg::LogFile), std::string(), formerLog);
    const RemovalAside removal(formerLog);
    ctx.LoadLog.open(ctx.StateFile(msg::LogFile));

    clsFileEmu list;
    const std::string& cmdLine = ctx.CommandLine;
    if (cmdLine.empty() || EqualsNoCase(cmdLine, msg::CheckAll)) {
        if (!cmdLine.empty())
            ctx.SyntaxCheckMode = true;
        const std::string path = ctx.ProgramFile("files.cfg");
        std::string text, reason;
        if (!ReadWholeFile(path, text, &reason)) {
            problem(ctx, msg::CantReadFileList + path + ": " + reason, path, reason);
        }
        SetProgramText(list, std::string(StripByteOrderMark(text)));
    } else {
        ctx.SyntaxCheckMode = true;
        list.SetText(cmdLine);
    }

    std::vector<std::string> names;
    while (!list.AtEndOfStream()) {
        std::string name = TrimSettingLine(list.ReadLine());
        if (name == msg::EndOfFileList)
            break;
        if (!name.empty())
            names.push_back(std::move(name));
    }

    {
        ReadAhead ahead(ctx, names);
        for (std::size_t k = 0; k < names.size(); ++k) {
            std::unique_ptr<AwayReading> away = ahead.Take(k);
            if (away && away->Usable && sameVariables(ctx.Parser, *away)) {
                keepAwayReading(ctx, *away);
                ++ctx.FilesReadAhead;
                continue;
            }
            away.reset();
            if (readHere(ctx, names[k]) == FileOutcome::LoadEnds) {
                ctx.LoadLog.close();
                return true;
            }
        }
    }

    ctx.LoadLog.close();
    ctx.SplashUnload();
    // A check that could not read every line has not found the data free of errors.
    if (ctx.SyntaxCheckMode && !ctx.Problems && ctx.LoadProblems.empty() && ctx.ReadFailures == 0)
        ctx.MsgBox(msg::SyntaxOk, MsgButtons::OK, MsgIcon::Information, msg::SyntaxCheckerTitle);
    return false;
}

} // namespace quelmar
