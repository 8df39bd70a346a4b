/*
 * Runs the full check over a data set with its report formatted but thrown away, and writes a set
 * made of nothing but faults to feed it. RunFullCheckToNowhere joins a silent user interface, a
 * program context and a report on a stream that discards its bytes. The context lives in the
 * returned FullCheckRun, so the caller decides when the loaded data is freed.
 */
#include "full_check_bench.h"

#include <filesystem>
#include <fstream>
#include <ostream>
#include <streambuf>

#include "app/context.h"
#include "tools/full_check.h"
#include "tools/problem_report.h"

namespace quelmar::bench {

namespace {

// Takes every byte and keeps none: the report's formatting is measured, not the disk.
class NullBuffer : public std::streambuf {
protected:
    int overflow(int c) override { return c; }
    // Claims all n bytes as written; a smaller number would put the stream into a failed state,
    // and later output would skip the formatting that is to be measured.
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

// Answers each request at once with OK or an empty result, so that no dialog can hold up a run.
class QuietUI : public IUserInterface {
public:
    MsgResult MsgBox(const std::string&, MsgButtons, MsgIcon, const std::string&) override { return MsgResult::OK; }
    std::optional<std::string> InputBox(const std::string&, const std::string&, const std::string&) override
    {
        return std::nullopt;
    }
    ValueEditorResult ShowValueEditor(const std::string&, const std::string&) override { return {}; }
    void ShowEntryPicker(frmSelectEntry&) override {}
    std::string BrowseForFolder(const std::string&) override { return {}; }
};

constexpr int kFields = 40;

} // namespace

// UI must stay ahead of Ctx: members are built in this order and destroyed in reverse, so the
// interface exists for as long as the context that refers to it.
struct FullCheckRun {
    QuietUI UI;
    AppContext Ctx{UI};
    long long Problems = 0;
};

// Defined here because the header only declares FullCheckRun, and delete needs the complete type.
void FullCheckRunDeleter::operator()(FullCheckRun* run) const { delete run; }

long long ProblemsOf(const FullCheckRun& run) { return run.Problems; }

FullCheckRunPtr RunFullCheckToNowhere(const std::string& programDir, const std::string& dataDir)
{
    FullCheckRunPtr run(new FullCheckRun);
    AppContext& ctx = run->Ctx;
    ctx.ProgramDir = programDir;
    ctx.DataPath = dataDir;
    NullBuffer nothing;
    std::ostream out(&nothing);
    ProblemReport report(out, ReportFormat::Gcc, std::string());
    const FullCheckSummary summary = RunFullCheck(ctx, FullCheckOptions{}, [&](const Problem& p) { report.Add(p); });
    report.Finish(ReportTotals{summary.Files, summary.CheckedLines, summary.Problems, 0});
    run->Problems = summary.Problems;
    return run;
}

void WriteAllFaultsSet(const std::string& programDir, const std::string& dataDir, long long lines)
{
    std::filesystem::create_directories(programDir);
    std::filesystem::create_directories(dataDir);
    std::ofstream(programDir + "/files.cfg", std::ios::binary) << "faults\r\nend_of_file;\r\n";
    std::ofstream def(programDir + "/faults.cfg", std::ios::binary);
    def << "begin_struct faults.dat end=end_of_faults\r\n";
    for (int f = 1; f <= kFields; ++f)
        def << "int value" << f << "\r\n";
    def << "end_struct";
    std::ofstream data(dataDir + "/faults.dat", std::ios::binary);
    // Whole elements only, and at least one: 1000 lines give 25 elements, 100 give 2 with 80
    // faults, and 10 still give 1 with 40.
    const long long elements = std::max(1LL, lines / kFields);
    for (long long e = 0; e < elements; ++e)
        for (int f = 0; f < kFields; ++f)
            data << "x\r\n";
    data << "end_of_faults\r\n";
}

} // namespace quelmar::bench
