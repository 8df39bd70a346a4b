// A whole load of one definition and one data file, once as a plain load and once as a
// syntax check ("checkall"), whose first syntax error ends the load by design; then the full
// check, which must go on past every problem, in every report form.
#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "fuzz_support.h"
#include "tools/full_check.h"
#include "tools/problem_report.h"

using namespace quelmar;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    const auto input = fuzz::SplitInput(bytes, size);
    fuzz::DataSetFolder::Get().Write(input.Definition, input.Data);
    for (bool check : {false, true}) {
        fuzz::QuietUI ui;
        AppContext ctx(ui);
        fuzz::Prepare(ctx, check);
        fuzz::Load(ctx);
    }

    fuzz::QuietUI ui;
    AppContext ctx(ui);
    fuzz::Prepare(ctx, false);
    std::ostringstream text, gcc, json, github;
    ProblemReport reports[] = {{text, ReportFormat::Text, ""}, {gcc, ReportFormat::Gcc, ""},
                               {json, ReportFormat::Json, ""}, {github, ReportFormat::Github, ""}};
    long long problems = 0;
    const FullCheckSummary summary = RunFullCheck(ctx, FullCheckOptions{}, [&](const Problem& p) {
        ++problems;
        // A gcc problem is one error line and at most one note: no text of the files may
        // break a line of it.
        const std::string lines = GccText(p, "");
        const auto breaks = std::count(lines.begin(), lines.end(), '\n');
        if (breaks < 1 || breaks > 2 || lines.find('\r') != std::string::npos)
            std::abort();
        for (auto& report : reports)
            report.Add(p);
    });
    if (summary.CouldNotRun || summary.Problems != problems || ctx.SyntaxCheckMode)
        std::abort();
    for (auto& report : reports)
        report.Finish(ReportTotals{summary.Files, summary.CheckedLines, problems, 0});
    // JSON is ASCII: every byte of the files above 127 or below 32 is escaped.
    for (const unsigned char c : json.str())
        if (c >= 0x7f || (c < 0x20 && c != '\n'))
            std::abort();
    if (github.str().find('\r') != std::string::npos)
        std::abort();
    return 0;
}
