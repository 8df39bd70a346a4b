// quelmar-bench: load, page, link check and save on generated data sets of growing size,
// each set against a baseline of plain file work on the same bytes. Prints one table.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/context.h"
#include "data/data_reader.h"
#include "data/loader.h"
#include "dataset.h"
#include "full_check_bench.h"
#include "saving/read_back.h"
#include "saving/writer.h"
#include "tools/link_check.h"
#include "view/page.h"
#include "workbench_bench.h"

namespace {

using namespace quelmar;
using Clock = std::chrono::steady_clock;

// Answers every message box with OK and every question with Cancel, and counts the boxes.
class SilentUI : public IUserInterface {
public:
    int Boxes = 0;
    std::vector<std::string> Texts;  // the first few, for a failed run's report
    MsgResult MsgBox(const std::string& text, MsgButtons, MsgIcon, const std::string&) override
    {
        if (++Boxes <= 3)
            Texts.push_back(text);
        return MsgResult::OK;
    }
    std::optional<std::string> InputBox(const std::string&, const std::string&, const std::string&) override
    {
        return std::nullopt;
    }
    ValueEditorResult ShowValueEditor(const std::string&, const std::string&) override { return {}; }
    void ShowEntryPicker(frmSelectEntry&) override {}
    std::string BrowseForFolder(const std::string&) override { return {}; }
};


// The processor time of this thread, user and kernel: unlike the wall clock it does not
// count the time other programs on the machine take the processor away.
double cpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}
double wallSeconds() { return std::chrono::duration<double>(Clock::now().time_since_epoch()).count(); }
// The processor time of every thread of the process: what a load on several threads costs.
double processSecondsUsed()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Work that waits for the disk (the save and its parts, the writes) or for other threads
// (the load, which reads files on threads of their own) is timed by the wall clock, the
// rest by the processor time of the thread.
enum class Timer { Cpu, Wall, Process };

// The fastest of `repeat` runs: the run least disturbed by the rest of the machine.
// `after` runs untimed after each run (to free what the run built).
double bestOf(int repeat, const std::function<void()>& run, const std::function<void()>& after = {},
              Timer timer = Timer::Cpu)
{
    const auto now = timer == Timer::Cpu ? cpuSeconds : timer == Timer::Wall ? wallSeconds : processSecondsUsed;
    double best = 1e100;
    for (int i = 0; i < repeat; ++i) {
        const double t0 = now();
        run();
        best = std::min(best, now() - t0);
        if (after && i + 1 < repeat)
            after();
    }
    return best;
}

std::vector<std::string> listedNames(const std::string& programDir)
{
    std::string text;
    ReadWholeFile(programDir + "/files.cfg", text);
    std::vector<std::string> names;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line == "end_of_file;")
            break;
        if (!line.empty())
            names.push_back(line);
    }
    return names;
}

struct Loaded {
    SilentUI UI;
    AppContext Ctx{UI};
    bool Missing = false;
};

std::unique_ptr<Loaded> load(const std::string& programDir, const std::string& dataDir, bool check,
                             bool oneThread = false)
{
    auto l = std::make_unique<Loaded>();
    if (oneThread) {
        l->Ctx.ReadAheadFrom = std::numeric_limits<std::uint64_t>::max();
        l->Ctx.ReadInPartsFrom = 0;
    }
    l->Ctx.ProgramDir = programDir;
    l->Ctx.DataPath = dataDir;
    l->Ctx.StyleFile = "default.css";
    l->Ctx.SyntaxCheckMode = check;
    l->Missing = LoadAllFiles(l->Ctx);
    return l;
}

// The high-water mark of this process image's resident set, in kB (VmHWM). Unlike
// getrusage's ru_maxrss it starts anew at exec: ru_maxrss keeps the peak of the pages the
// child inherited from the benchmark through fork.
long residentPeakKb()
{
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return 0;
}

// The load whose peak is measured runs alone in a fresh process image, so that neither the
// benchmark's earlier work nor its generated texts count.
int childLoad(const std::string& programDir, const std::string& dataDir)
{
    const long before = residentPeakKb();
    auto l = load(programDir, dataDir, false);
    const long after = residentPeakKb();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%ld %ld %ld %zu\n", before, after, usage.ru_maxrss, l->Ctx.Files.Count());
    std::fflush(stdout);
    // The process ends here: tearing the tree down would only lengthen a profile of the load.
    _exit(l->Missing ? 1 : 0);
}

// The full check of a set, its report streamed, alone in a fresh process image as the load.
int childFullCheck(const std::string& programDir, const std::string& dataDir)
{
    const long before = residentPeakKb();
    const auto run = bench::RunFullCheckToNowhere(programDir, dataDir);
    const long long problems = bench::ProblemsOf(*run);
    const long after = residentPeakKb();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%ld %ld %ld %lld\n", before, after, usage.ru_maxrss, problems);
    std::fflush(stdout);
    _exit(0);
}

struct PeakMemory {
    long BaseKb = 0;
    long PeakKb = 0;
    long MaxRssKb = 0;
    long long Count = 0;  // the child's last figure: nodes loaded, or problems reported
};

PeakMemory measurePeak(const std::string& self, const std::string& programDir, const std::string& dataDir,
                       const char* mode = "--child-load")
{
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], 1);
        close(fds[0]);
        close(fds[1]);
        execl(self.c_str(), self.c_str(), mode, programDir.c_str(), dataDir.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string out;
    char buf[256];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;)
        out.append(buf, static_cast<std::size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    PeakMemory m;
    std::istringstream(out) >> m.BaseKb >> m.PeakKb >> m.MaxRssKb >> m.Count;
    return m;
}

int filePosition(const AppContext& ctx, const std::string& name)
{
    for (std::size_t f = 0; f < ctx.Files.Count(); ++f)
        if (ctx.Files[f]->Name == name)
            return static_cast<int>(f + 1);
    return 0;
}

int elementRow(const clsStructure& file, const std::string& name)
{
    for (std::size_t e = 0; e < file.SubStructs.Count(); ++e)
        if (file.SubStructs[e]->Name == name)
            return static_cast<int>(e);
    return -1;
}

long long countRows(const clsStructure& node)
{
    long long rows = static_cast<long long>(node.Entries.Count() + node.SubStructs.Count());
    for (const auto& sub : node.SubStructs)
        rows += countRows(*sub);
    return rows;
}

void writeOnce(const std::string& path, const std::string& bytes, bool sync)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return;
    if (::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
        std::cerr << "quelmar-bench: short write to " << path << "\n";
    if (sync)
        ::fsync(fd);
    ::close(fd);
}

// The floor of a durable replace: the bytes written to a new file and flushed, the file
// renamed over the old one, and the folder flushed so that the rename itself is on the disk.
void durableReplace(const std::string& dir, const std::string& path, const std::string& bytes)
{
    const std::string fresh = path + ".floor";
    writeOnce(fresh, bytes, true);
    if (::rename(fresh.c_str(), path.c_str()) != 0)
        std::cerr << "quelmar-bench: cannot rename " << fresh << "\n";
    const int folder = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
}

// The wall clock of a whole fresh process: start, run, end; its output is thrown away.
double processSeconds(const std::vector<std::string>& argv)
{
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const double t0 = wallSeconds();
    const pid_t pid = fork();
    if (pid == 0) {
        const int devNull = ::open("/dev/null", O_WRONLY);
        if (devNull >= 0) {
            dup2(devNull, 1);
            dup2(devNull, 2);
        }
        execv(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    const double t = wallSeconds() - t0;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? t : -1;
}

// The baseline of a fresh process: every line of the listed data files read with getline,
// nothing done with them.
int childGetlineScan(const std::string& programDir, const std::string& dataDir)
{
    long long lines = 0;
    for (const auto& name : listedNames(programDir)) {
        std::ifstream in(dataDir + "/" + name + ".dat", std::ios::binary);
        for (std::string line; std::getline(in, line);)
            ++lines;
    }
    std::printf("%lld\n", lines);
    return 0;
}

struct Result {
    long long Lines = 0, Bytes = 0;
    double RawScan = 0, Load = 0, CheckLoad = 0;
    double LoadOneThread = 0, LoadProcessor = 0, CheckLoadOneThread = 0;
    PeakMemory Memory;
    double PageTypical = 0;
    std::size_t PageTypicalBytes = 0;
    double PageBig = 0;
    double PageBigWhole = 0;
    std::size_t PageBigBytes = 0;
    long long BigRows = 0, BigTiles = 0;
    double LinkCheck = 0;
    int Reported = 0;
    long long Broken = 0;
    double Save = 0, SaveText = 0, SaveReadBack = 0, OneWrite = 0, OneWriteSync = 0, DurableFloor = 0;
    double CliList = 0, GetlineProcess = 0;
    std::string SavedFile;
    long long SavedBytes = 0;
    double FullCheck = 0;
    long long FullCheckProblems = 0;
    long long FaultLines = 0;
    PeakMemory FaultsLoad, FaultsCheck;
    bench::WorkbenchTimes Work;
    std::vector<std::string> Problems;
};

Result measure(const std::string& self, long long lines, const std::string& root, int repeat)
{
    Result r;
    const std::string programDir = root + "/program";
    const std::string dataDir = root + "/data";
    std::filesystem::remove_all(root);
    const bench::GeneratedSet set = bench::GenerateDataset(lines, programDir, dataDir);
    r.Lines = set.Lines;
    r.Bytes = set.Bytes;
    r.Broken = set.BrokenLinks;
    r.BigTiles = set.WorldTiles;
    const auto names = listedNames(programDir);

    // The raw scan and the loads are timed by the wall clock, the loads' threads included: the
    // best of three times as many runs, since a wall clock is more disturbed by the rest of
    // the machine than a thread's processor time.
    const int loadRuns = 3 * repeat;

    // Baseline: every line of the same files through the same reader, nothing done with it.
    long long scanned = 0;
    r.RawScan = bestOf(
        loadRuns,
        [&] {
            scanned = 0;
            std::string line;
            for (const auto& name : names) {
                DataFileReader reader;
                if (!reader.Open(dataDir + "/" + name + ".dat"))
                    continue;
                while (reader.ReadLine(line))
                    ++scanned;
            }
        },
        {}, Timer::Wall);
    if (scanned != set.Lines)
        r.Problems.push_back("the raw scan read " + std::to_string(scanned) + " lines");

    r.Memory = measurePeak(self, programDir, dataDir);

    // Every load is timed with no other tree in memory, as a load after start-up or a reload
    // finds it: the tree of the load before is freed first (`after`).
    std::unique_ptr<Loaded> kept;
    r.LoadOneThread = bestOf(
        loadRuns, [&] { kept = load(programDir, dataDir, false, true); }, [&] { kept.reset(); }, Timer::Wall);
    kept.reset();
    r.LoadProcessor = bestOf(
        loadRuns, [&] { kept = load(programDir, dataDir, false); }, [&] { kept.reset(); }, Timer::Process);
    kept.reset();
    r.Load = bestOf(
        loadRuns, [&] { kept = load(programDir, dataDir, false); }, [&] { kept.reset(); }, Timer::Wall);
    kept.reset();
    std::unique_ptr<Loaded> checked;
    for (const bool oneThread : {true, false}) {
        (oneThread ? r.CheckLoadOneThread : r.CheckLoad) = bestOf(
            loadRuns,
            [&] {
                checked = load(programDir, dataDir, true, oneThread);
                if (checked->UI.Boxes != 1 || checked->Ctx.ReadFailures != 0)
                    r.Problems.push_back("the syntax check did not pass cleanly");
            },
            [&] { checked.reset(); }, Timer::Wall);
        checked.reset();
    }
    // The full check (check-all) loads the set itself, checks every line and every link; a
    // load, it is timed as often as the loads it is set against.
    bench::FullCheckRunPtr full;
    r.FullCheck = bestOf(
        loadRuns,
        [&] {
            full = bench::RunFullCheckToNowhere(programDir, dataDir);
            r.FullCheckProblems = bench::ProblemsOf(*full);
        },
        [&] { full.reset(); }, Timer::Wall);
    full.reset();

    kept = load(programDir, dataDir, false);

    AppContext& ctx = kept->Ctx;
    if (kept->Missing || ctx.ReadFailures != 0 || kept->UI.Boxes != 0) {
        r.Problems.push_back("the load did not pass cleanly");
        for (const auto& t : kept->UI.Texts)
            r.Problems.push_back("  " + t);
    }

    // The page of a typical element: a creature from the middle of its file.
    ShowFile(ctx, "creatures.dat");
    ctx.List1.ListIndex = ctx.List1.ListCount() / 2;
    constexpr int kPages = 200;
    const double pages = bestOf(repeat, [&] {
        for (int i = 0; i < kPages; ++i)
            r.PageTypicalBytes = BuildEntryPage(ctx).value_or("").size();
    });
    r.PageTypical = pages / kPages;

    // The page of the world map, the element with the most nested rows.
    ShowFile(ctx, "maps.dat");
    const int mapsPos = filePosition(ctx, "maps.dat");
    const int worldRow = mapsPos ? elementRow(*ctx.Files.Item(mapsPos), set.WorldMapName) : -1;
    if (worldRow >= 0) {
        r.BigRows = countRows(ctx.Files.Item(mapsPos)->Sub(worldRow + 1));
        ctx.List1.ListIndex = worldRow;
        // Made piece by piece, as `quelmar-cli page` and the view write it out; the pieces are
        // counted here, not written. Built whole into one string, for comparison.
        r.PageBig = bestOf(repeat, [&] {
            r.PageBigBytes = 0;
            if (const auto pieces = EntryPageInPieces(ctx))
                pieces->Write([&](std::string_view piece) { r.PageBigBytes += piece.size(); });
        });
        r.PageBigWhole = bestOf(repeat, [&] { BuildEntryPage(ctx); });
    }

    // Wall clock: the check finds the broken links of the files on threads of their own.
    r.LinkCheck = bestOf(repeat, [&] { r.Reported = menCheckLinks(ctx); }, {}, Timer::Wall);
    r.Work = bench::MeasureWorkbench(ctx, set.WorldMapName, [&](const std::function<void()>& run) { return bestOf(repeat, run); });

    if (r.FullCheckProblems != r.Broken)
        r.Problems.push_back("the full check reported " + std::to_string(r.FullCheckProblems) + " problems");

    // A set of the same size in which every line is a fault: the streamed report against a
    // plain load of that set, each alone in a fresh process.
    const std::string faults = root + "/faults";
    bench::WriteAllFaultsSet(faults + "/program", faults + "/data", lines);
    r.FaultsLoad = measurePeak(self, faults + "/program", faults + "/data");
    r.FaultsCheck = measurePeak(self, faults + "/program", faults + "/data", "--child-full-check");
    r.FaultLines = r.FaultsCheck.Count;

    // The save of the biggest file, into a folder of its own so that the generated set stays
    // as it is.
    std::size_t biggest = 0;
    for (std::size_t i = 1; i < set.Files.size(); ++i)
        if (set.Files[i].Bytes > set.Files[biggest].Bytes)
            biggest = i;
    r.SavedFile = set.Files[biggest].Name + ".dat";
    const std::string saveDir = root + "/save";
    std::filesystem::create_directories(saveDir);
    std::filesystem::copy_file(dataDir + "/" + r.SavedFile, saveDir + "/" + r.SavedFile,
                               std::filesystem::copy_options::overwrite_existing);
    ShowFile(ctx, r.SavedFile);
    ctx.DataPath = saveDir;
    const int boxesBefore = kept->UI.Boxes;
    r.Save = bestOf(repeat, [&] { menFileSave(ctx); }, {}, Timer::Wall);
    const clsStructure& shown = *ctx.Files.Item(ctx.ShownFileIndex);
    std::string text;
    // The parts of the save on the save's own clock.
    WriteCheck check;
    r.SaveText = bestOf(
        repeat,
        [&] {
            check = WriteCheck{};
            text = BuildSaveText(ctx, shown, nullptr, &check);
        },
        {}, Timer::Wall);
    r.SaveReadBack = bestOf(
        repeat,
        [&] {
            if (!SaveTextDifference(ctx, shown, text, check).empty())
                r.Problems.push_back("the saved text does not read back as the tree");
        },
        {}, Timer::Wall);
    if (kept->UI.Boxes - boxesBefore != repeat)
        r.Problems.push_back("the save showed more than its \"Done.\"");
    std::string saved;
    ReadWholeFile(saveDir + "/" + r.SavedFile, saved);
    r.SavedBytes = static_cast<long long>(saved.size());
    r.OneWrite = bestOf(repeat, [&] { writeOnce(saveDir + "/one-write.dat", saved, false); }, {}, Timer::Wall);
    r.OneWriteSync = bestOf(repeat, [&] { writeOnce(saveDir + "/one-write.dat", saved, true); }, {}, Timer::Wall);
    r.DurableFloor = bestOf(repeat, [&] { durableReplace(saveDir, saveDir + "/one-write.dat", saved); }, {}, Timer::Wall);
    kept.reset();

    // Fresh processes: the element list of the first file against a getline scan.
    const std::string cli = std::filesystem::path(self).parent_path().string() + "/quelmar-cli";
    if (std::filesystem::exists(cli)) {
        r.CliList = bestOf(
            repeat,
            [&] {
                if (processSeconds({cli, "--program-dir", programDir, "--data-path", dataDir, "list", "1"}) < 0)
                    r.Problems.push_back("quelmar-cli list 1 failed");
            },
            {}, Timer::Wall);
        r.GetlineProcess =
            bestOf(repeat, [&] { processSeconds({self, "--getline-scan", programDir, dataDir}); }, {}, Timer::Wall);
    }
    return r;
}

std::string fixed(double v, int digits)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", digits, v);
    return buf;
}
std::string ms(double s) { return fixed(s * 1000.0, s < 0.01 ? 3 : 1); }
std::string ratio(double a, double b) { return b > 0 ? fixed(a / b, 2) : "-"; }
std::string sizeName(long long lines)
{
    if (lines % 1000000 == 0)
        return std::to_string(lines / 1000000) + "M";
    if (lines % 1000 == 0)
        return std::to_string(lines / 1000) + "k";
    return std::to_string(lines);
}

std::string firstLineOf(const std::string& path, const std::string& key)
{
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key, 0) == 0)
            return line.substr(line.find(':') + 2);
    return "?";
}

void printTable(const std::vector<long long>& sizes, const std::vector<Result>& results)
{
    struct Row {
        std::string label;
        std::function<std::string(const Result&)> cell;
        std::string target;
        std::function<bool(const Result&)> met;  // on the largest set; empty: no target
    };
    const std::vector<Row> rows = {
        {"data lines", [](const Result& r) { return std::to_string(r.Lines); }, "", {}},
        {"data bytes (MB)", [](const Result& r) { return fixed(r.Bytes / 1e6, 1); }, "", {}},
        {"raw line scan (ms)", [](const Result& r) { return ms(r.RawScan); }, "", {}},
        {"load (ms)", [](const Result& r) { return ms(r.Load); }, "", {}},
        {"  on one thread (ms)", [](const Result& r) { return ms(r.LoadOneThread); }, "", {}},
        {"  processor time of every thread (ms)", [](const Result& r) { return ms(r.LoadProcessor); }, "", {}},
        {"load / raw scan", [](const Result& r) { return ratio(r.Load, r.RawScan); }, "<= 2",
         [](const Result& r) { return r.Load <= 2 * r.RawScan; }},
        {"syntax-check load (ms)", [](const Result& r) { return ms(r.CheckLoad); }, "", {}},
        {"  on one thread (ms)", [](const Result& r) { return ms(r.CheckLoadOneThread); }, "", {}},
        {"syntax-check load / raw scan", [](const Result& r) { return ratio(r.CheckLoad, r.RawScan); }, "<= 3",
         [](const Result& r) { return r.CheckLoad <= 3 * r.RawScan; }},
        {"peak RSS after load, VmHWM (MB)", [](const Result& r) { return fixed(r.Memory.PeakKb / 1024.0, 1); },
         "", {}},
        {"  ru_maxrss, with the pages inherited through fork (MB)",
         [](const Result& r) { return fixed(r.Memory.MaxRssKb / 1024.0, 1); }, "", {}},
        {"  VmHWM before the load (MB)", [](const Result& r) { return fixed(r.Memory.BaseKb / 1024.0, 1); },
         "", {}},
        {"peak RSS / data bytes",
         [](const Result& r) { return ratio(r.Memory.PeakKb * 1024.0, static_cast<double>(r.Bytes)); }, "<= 2",
         [](const Result& r) { return r.Memory.PeakKb * 1024.0 <= 2.0 * static_cast<double>(r.Bytes); }},
        {"  growth of the peak per data line (bytes)",
         [](const Result& r) {
             return fixed((r.Memory.PeakKb - r.Memory.BaseKb) * 1024.0 / static_cast<double>(r.Lines), 0);
         },
         "", {}},
        {"page, typical element (ms)", [](const Result& r) { return ms(r.PageTypical); }, "<= 1",
         [](const Result& r) { return r.PageTypical <= 0.001; }},
        {"  its size (bytes)", [](const Result& r) { return std::to_string(r.PageTypicalBytes); }, "", {}},
        {"page, world map element (ms)", [](const Result& r) { return ms(r.PageBig); }, "<= 50",
         [](const Result& r) { return r.PageBig <= 0.05; }},
        {"  its nested tiles", [](const Result& r) { return std::to_string(r.BigTiles); }, "", {}},
        {"  its table rows", [](const Result& r) { return std::to_string(r.BigRows); }, "", {}},
        {"  its size (MB)", [](const Result& r) { return fixed(r.PageBigBytes / 1e6, 1); }, "", {}},
        {"  built whole in one string (ms)", [](const Result& r) { return ms(r.PageBigWhole); }, "", {}},
        {"link check (ms)", [](const Result& r) { return ms(r.LinkCheck); }, "", {}},
        {"link check / load", [](const Result& r) { return ratio(r.LinkCheck, r.Load); }, "<= 0.5",
         [](const Result& r) { return r.LinkCheck <= 0.5 * r.Load; }},
        {"  broken links reported / generated",
         [](const Result& r) { return std::to_string(r.Reported) + " / " + std::to_string(r.Broken); }, "", {}},
        {"full check, check-all (ms)", [](const Result& r) { return ms(r.FullCheck); }, "", {}},
        {"full check / (syntax-check load + link check)",
         [](const Result& r) { return ratio(r.FullCheck, r.CheckLoad + r.LinkCheck); }, "<= 1.2",
         [](const Result& r) { return r.FullCheck <= 1.2 * (r.CheckLoad + r.LinkCheck); }},
        {"  problems reported", [](const Result& r) { return std::to_string(r.FullCheckProblems); }, "", {}},
        {"every line a fault: problems reported", [](const Result& r) { return std::to_string(r.FaultLines); }, "",
         {}},
        {"  peak RSS of its load, VmHWM (MB)", [](const Result& r) { return fixed(r.FaultsLoad.PeakKb / 1024.0, 1); },
         "", {}},
        {"  peak RSS of check-all --format gcc (MB)",
         [](const Result& r) { return fixed(r.FaultsCheck.PeakKb / 1024.0, 1); }, "", {}},
        {"  check-all / load, peak RSS",
         [](const Result& r) { return ratio(static_cast<double>(r.FaultsCheck.PeakKb), static_cast<double>(r.FaultsLoad.PeakKb)); },
         "<= 2", [](const Result& r) { return r.FaultsCheck.PeakKb <= 2 * r.FaultsLoad.PeakKb; }},
        {"who links here: index build, first question (ms)", [](const Result& r) { return ms(r.Work.RefsBuild); }, "", {}},
        {"who links here: a weapon, per click (ms)", [](const Result& r) { return ms(r.Work.RefsWeapon); }, "<= 10",
         [](const Result& r) { return r.Work.RefsWeapon <= 0.01; }},
        {"  its references", [](const Result& r) { return std::to_string(r.Work.RefsWeaponCount); }, "", {}},
        {"who links here: the first kind, per click (ms)", [](const Result& r) { return ms(r.Work.RefsKind); }, "<= 10",
         [](const Result& r) { return r.Work.RefsKind <= 0.01; }},
        {"  its references", [](const Result& r) { return std::to_string(r.Work.RefsKindCount); }, "", {}},
        {"  index update after an edit of the world map (ms)", [](const Result& r) { return ms(r.Work.RefsWorldEdit); },
         "", {}},
        {"page, world map element, as the view gets it (ms)", [](const Result& r) { return ms(r.Work.ViewPageWorld); },
         "", {}},
        {"  its size (MB)", [](const Result& r) { return fixed(r.Work.ViewPageWorldBytes / 1e6, 2); }, "", {}},
        {"search in all files, \"Grim\" (ms)", [](const Result& r) { return ms(r.Work.Find); }, "", {}},
        {"  fields found", [](const Result& r) { return std::to_string(r.Work.FindHits); }, "", {}},
        {"search / raw scan", [](const Result& r) { return ratio(r.Work.Find, r.RawScan); }, "<= 3",
         [](const Result& r) { return r.Work.Find <= 3 * r.RawScan; }},
        {"search in all files, \"10\" (ms)", [](const Result& r) { return ms(r.Work.FindCommon); }, "", {}},
        {"  fields found", [](const Result& r) { return std::to_string(r.Work.FindCommonHits); }, "", {}},
        {"save of the biggest file (ms)", [](const Result& r) { return ms(r.Save); }, "", {}},
        {"  of which building its text (ms)", [](const Result& r) { return ms(r.SaveText); }, "", {}},
        {"  of which checking that it reads back (ms)", [](const Result& r) { return ms(r.SaveReadBack); }, "", {}},
        {"  file, size (MB)", [](const Result& r) { return r.SavedFile + ", " + fixed(r.SavedBytes / 1e6, 1); },
         "", {}},
        {"one write of its bytes (ms)", [](const Result& r) { return ms(r.OneWrite); }, "", {}},
        {"save / one write", [](const Result& r) { return ratio(r.Save, r.OneWrite); }, "<= 2",
         [](const Result& r) { return r.Save <= 2 * r.OneWrite; }},
        {"one write + fsync (ms)", [](const Result& r) { return ms(r.OneWriteSync); }, "", {}},
        {"save / (one write + fsync)", [](const Result& r) { return ratio(r.Save, r.OneWriteSync); }, "", {}},
        {"durable floor: write + fsync + rename + folder fsync (ms)", [](const Result& r) { return ms(r.DurableFloor); },
         "", {}},
        {"save / durable floor", [](const Result& r) { return ratio(r.Save, r.DurableFloor); }, "<= 2",
         [](const Result& r) { return r.Save <= 2 * r.DurableFloor; }},
        {"fresh process: quelmar-cli list 1 (ms)", [](const Result& r) { return ms(r.CliList); }, "", {}},
        {"fresh process: getline scan of the data files (ms)", [](const Result& r) { return ms(r.GetlineProcess); },
         "", {}},
        {"quelmar-cli list 1 / getline scan process", [](const Result& r) { return ratio(r.CliList, r.GetlineProcess); },
         "<= 3", [](const Result& r) { return r.CliList <= 3 * r.GetlineProcess; }},
    };

    std::cout << "| measure |";
    for (long long s : sizes)
        std::cout << " " << sizeName(s) << " |";
    std::cout << " target (" << sizeName(sizes.back()) << ") | met |\n|---|";
    for (std::size_t i = 0; i < sizes.size(); ++i)
        std::cout << "---:|";
    std::cout << "---|---|\n";
    for (const auto& row : rows) {
        std::cout << "| " << row.label << " |";
        for (const auto& r : results)
            std::cout << " " << row.cell(r) << " |";
        std::cout << " " << row.target << " | " << (row.met ? (row.met(results.back()) ? "yes" : "NO") : "")
                  << " |\n";
    }
    // How cost grows: the largest set against the one before it.
    if (results.size() >= 2) {
        const Result& big = results.back();
        const Result& small = results[results.size() - 2];
        const std::string label = sizeName(sizes.back()) + " / " + sizeName(sizes[sizes.size() - 2]);
        auto growth = [&](const std::string& what, double a, double b) {
            std::cout << "| time(" << label << "), " << what << " |";
            for (std::size_t i = 0; i + 1 < results.size(); ++i)
                std::cout << " |";
            std::cout << " " << ratio(a, b) << " | <= 12 | " << (a <= 12 * b ? "yes" : "NO") << " |\n";
        };
        growth("load", big.Load, small.Load);
        growth("syntax-check load", big.CheckLoad, small.CheckLoad);
        growth("page, typical element", big.PageTypical, small.PageTypical);
        growth("page, world map element", big.PageBig, small.PageBig);
        growth("link check", big.LinkCheck, small.LinkCheck);
        growth("save", big.Save, small.Save);
        growth("quelmar-cli list 1", big.CliList, small.CliList);
    }
}

} // namespace

// For a profiler and for comparing outputs: the world map's page and the link check, each
// `runs` times on one load ("p" before the count runs the page only, "l" the link check only),
// their best times printed; with `dump`, the page and every message of the link check written
// to dump + ".page" and dump + ".links".
int childViews(const std::string& programDir, const std::string& dataDir, const std::string& count,
               const std::string& dump)
{
    const bool pages = count.front() != 'l';
    const bool links = count.front() != 'p';
    const int runs = std::max(1, std::atoi(count.c_str() + (pages && links ? 0 : 1)));
    class RecordingUI : public SilentUI {
    public:
        std::string All;
        MsgResult MsgBox(const std::string& text, MsgButtons b, MsgIcon i, const std::string& t) override
        {
            All += text;
            All += '\n';
            return SilentUI::MsgBox(text, b, i, t);
        }
    };
    RecordingUI ui;
    AppContext ctx{ui};
    ctx.ProgramDir = programDir;
    ctx.DataPath = dataDir;
    ctx.StyleFile = "default.css";
    LoadAllFiles(ctx);
    ShowFile(ctx, "maps.dat");
    const int mapsPos = filePosition(ctx, "maps.dat");
    const int worldRow = mapsPos ? elementRow(*ctx.Files.Item(mapsPos), "World of Quelmar") : -1;
    if (worldRow < 0)
        return 1;
    ctx.List1.ListIndex = worldRow;
    std::size_t pageBytes = 0;
    const double pageTime =
        pages ? bestOf(runs, [&] { pageBytes = BuildEntryPage(ctx).value_or("").size(); }) : 0.0;
    ui.All.clear();
    int reported = 0;
    const double linkTime =
        links ? bestOf(runs, [&] { reported = menCheckLinks(ctx); }, [&] { ui.All.clear(); }) : 0.0;
    const std::size_t room = pages ? BuildEntryPage(ctx).value_or("").capacity() : 0;
    std::printf("page %.3f ms (%zu bytes, room for %zu), link check %.3f ms (%d reported)\n", pageTime * 1e3,
                pageBytes, room, linkTime * 1e3, reported);
    if (!dump.empty()) {
        writeOnce(dump + ".page", BuildEntryPage(ctx).value_or(""), false);
        writeOnce(dump + ".links", ui.All, false);
    }
    return 0;
}

// The resident set of this process now, in kB (VmRSS).
long residentNowKb()
{
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return 0;
}

// The save of one big file, for its memory: loads a set, then saves top-level node FILE
// (1-based, unchanged: the same bytes) COUNT times, and prints each save's wall-clock time and
// its peak resident memory above what the process held before it (the high-water mark is
// started anew before each save). `whole` saves with the text held whole, as smaller files are.
int childBigSave(const std::string& programDir, const std::string& dataDir, int file, int count, bool whole)
{
    auto l = load(programDir, dataDir, false);
    AppContext& ctx = l->Ctx;
    if (file < 1 || static_cast<std::size_t>(file) > ctx.Files.Count()) {
        std::fprintf(stderr, "quelmar-bench: no file %d\n", file);
        return 2;
    }
    if (whole)
        ctx.SaveInPiecesFrom = std::numeric_limits<std::size_t>::max();
    ctx.ShownFileIndex = file;
    const LoadedSource* source = SourceOf(ctx, *ctx.Files.Item(file));
    const double megabytes = source ? static_cast<double>(source->Size) / (1 << 20) : 0.0;
    std::printf("%s, %.1f MB; after the load: resident %.1f MB, peak %.1f MB\n", ctx.Files.Item(file)->Name.str().c_str(),
                megabytes, residentNowKb() / 1024.0, residentPeakKb() / 1024.0);
    for (int i = 0; i < count; ++i) {
        std::ofstream("/proc/self/clear_refs") << "5";  // VmHWM starts again from VmRSS
        const long before = residentNowKb();
        const auto start = std::chrono::steady_clock::now();
        const bool saved = menFileSave(ctx);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        const long peak = residentPeakKb();
        std::printf("save %s in %.1f ms; resident %.1f MB before, peak %.1f MB during it (+%.1f MB, %.2f of the file)\n",
                    saved ? "done" : "FAILED", ms, before / 1024.0, peak / 1024.0, (peak - before) / 1024.0,
                    megabytes > 0 ? (peak - before) / 1024.0 / megabytes : 0.0);
    }
    return 0;
}

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 3 && args[0] == "--child-load")
        return childLoad(args[1], args[2]);
    if (args.size() == 3 && args[0] == "--child-full-check")
        return childFullCheck(args[1], args[2]);
    if (args.size() == 3 && args[0] == "--getline-scan")
        return childGetlineScan(args[1], args[2]);
    // PROGRAM DATA FILE COUNT [whole]
    if ((args.size() == 5 || args.size() == 6) && args[0] == "--big-save")
        return childBigSave(args[1], args[2], std::atoi(args[3].c_str()), std::atoi(args[4].c_str()),
                            args.size() == 6 && args[5] == "whole");
    if ((args.size() == 4 || args.size() == 5) && args[0] == "--views")
        return childViews(args[1], args[2], args[3], args.size() == 5 ? args[4] : "");
    // For a profiler: the same load again and again in one process, as the table's load
    // (PROGRAM DATA COUNT [one-thread]).
    if ((args.size() == 4 || args.size() == 5) && (args[0] == "--loads" || args[0] == "--check-loads")) {
        for (int i = std::atoi(args[3].c_str()); i > 0; --i)
            load(args[1], args[2], args[0] == "--check-loads", args.size() == 5 && args[4] == "one-thread");
        return 0;
    }

    std::vector<long long> sizes = {10000, 100000, 1000000};
    std::string work = "/tmp/quelmar-bench";
    int repeat = 5;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const bool hasValue = i + 1 < args.size();
        if (args[i] == "--sizes" && hasValue) {
            sizes.clear();
            std::istringstream in(args[++i]);
            for (std::string s; std::getline(in, s, ',');)
                sizes.push_back(std::atoll(s.c_str()));
        } else if (args[i] == "--work" && hasValue) {
            work = args[++i];
        } else if (args[i] == "--repeat" && hasValue) {
            repeat = std::max(1, std::atoi(args[++i].c_str()));
        } else {
            std::cerr << "usage: quelmar-bench [--sizes 10000,100000,1000000] [--work /tmp/quelmar-bench]"
                         " [--repeat 5]\n";
            return 2;
        }
    }
    std::sort(sizes.begin(), sizes.end());
    if (sizes.empty() || sizes.front() <= 0) {
        std::cerr << "quelmar-bench: no sizes\n";
        return 2;
    }

    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::vector<Result> results;
    bool clean = true;
    for (long long lines : sizes) {
        std::cerr << "quelmar-bench: " << lines << " lines...\n";
        results.push_back(measure(self, lines, work + "/" + std::to_string(lines), repeat));
        for (const auto& p : results.back().Problems) {
            std::cerr << "quelmar-bench: " << sizeName(lines) << ": " << p << "\n";
            clean = false;
        }
    }

    std::cout << "Machine: " << sysconf(_SC_NPROCESSORS_ONLN) << " processors (nproc), "
              << firstLineOf("/proc/cpuinfo", "model name") << "; best of " << repeat
              << " runs (of three times as many for the raw scan, the loads and the full check); wall clock for the raw scan, the loads,"
                 " the link check, the full check, the save and the writes, processor time of the thread for the rest\n\n";
    printTable(sizes, results);
    return clean ? 0 : 1;
}
