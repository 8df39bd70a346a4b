/*
 * Runs the full check for check-all and for the --all forms of check and links, which differ only
 * in the syntax and links switches and the name in the usage text. Options are parsed first, then
 * the ignore list is read, and only then does the check run, passing each problem through that
 * list to the report as it is found. The totals come last, since they need the number silenced.
 */
#include <filesystem>
#include <iostream>

#include "commands.h"
#include "data/loader.h"
#include "messages.h"
#include "platform/platform.h"
#include "tools/full_check.h"
#include "tools/ignore_file.h"
#include "tools/problem_report.h"

namespace quelmar::cli {

namespace {

std::string currentFolder() { return platform::CurrentFolder(); }

bool fileExists(const std::string& path)
{
    std::error_code ec;
    // With an error_code a failed query gives false instead of throwing.
    return std::filesystem::exists(path, ec);
}

} // namespace

int RunFullCheckCommand(Invocation& inv, const std::string& command, bool syntax, bool links)
{
    ReportFormat format = ReportFormat::Text;
    std::string ignorePath;
    bool ignoreGiven = false;
    for (std::size_t i = 0; i < inv.args.size(); ++i) {
        const std::string& a = inv.args[i];
        if (a == "--all")
            continue;
        // An option given last has no value and falls through to the usage message.
        if ((a == "--format" || a == "--ignore") && i + 1 < inv.args.size()) {
            const std::string& value = inv.args[++i];
            if (a == "--ignore") {
                ignorePath = value;
                ignoreGiven = true;
                continue;
            }
            if (auto f = ParseReportFormat(value)) {
                format = *f;
                continue;
            }
            std::cerr << "quelmar-cli: unknown format: " << value << " (text, gcc, json, github)\n";
            return kCannotRun;
        }
        std::cerr << "usage: quelmar-cli " << command << " [--format text|gcc|json|github] [--ignore FILE]\n";
        return kCannotRun;
    }

    AppContext& ctx = inv.ctx;
    IgnoreList ignore;
    if (!ignoreGiven)
        ignorePath = ctx.ProgramFile(msg::IgnoreFile);
    // A file named with --ignore must be readable; the default one may be absent, which leaves the
    // list empty.
    if (ignoreGiven || fileExists(ignorePath)) {
        std::string text, reason;
        if (!ReadWholeFile(ignorePath, text, &reason)) {
            std::cerr << "quelmar-cli: cannot read the ignore file " << ignorePath << ": " << reason << "\n";
            return kCannotRun;
        }
        ignore = IgnoreList(text, ignorePath);
    }

    // Written as found: neither the problems nor their text are held.
    std::ios::sync_with_stdio(false);
    ProblemReport report(std::cout, format, currentFolder());
    const FullCheckSummary summary = RunFullCheck(ctx, FullCheckOptions{syntax, links}, [&](const Problem& p) {
        if (!ignore.Silences(p))
            report.Add(p);
    });
    if (summary.CouldNotRun) {
        // Problems already printed leave the buffer before the error message appears.
        std::cout.flush();
        std::cerr << "quelmar-cli: cannot read " << summary.Reason << "\n";
        return kCannotRun;
    }
    for (ReportNote& note : ignore.Notes())
        report.AddNote(std::move(note));
    // With 10 problems and 3 silenced, 7 are reported; when all are silenced the status is kOk.
    const long long reported = summary.Problems - ignore.Silenced();
    report.Finish(ReportTotals{summary.Files, summary.CheckedLines, reported, ignore.Silenced()});
    return reported > 0 ? kFound : kOk;
}

namespace {

int checkAll(Invocation& inv) { return RunFullCheckCommand(inv, "check-all", true, true); }

RegisterCommand reg("check-all",
                    "check-all [--format F] [--ignore FILE]   every syntax fault and broken link at once (also: check --all, links --all)",
                    checkAll);

} // namespace
} // namespace quelmar::cli
