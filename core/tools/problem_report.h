#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "tools/full_check.h"

namespace quelmar {

enum class ReportFormat { Text, Gcc, Json, Github };

// "text", "gcc", "json", "github"; nothing for any other word.
std::optional<ReportFormat> ParseReportFormat(std::string_view word);

// The problem's message on one line: the info, the link's text, or a load message's lines
// joined. What the gcc and github forms print and what an ignore rule's INFO TEXT names.
std::string OneLineMessage(const Problem& p);

// The text the desktop program's message box shows for the problem (lines joined by LF).
std::string ReportText(const Problem& p);

// `path` relative to `folder` when it lies inside it; else unchanged.
std::string DisplayPath(const std::string& path, const std::string& folder);

// A line of the report that is no problem: an ignore rule that matched nothing, or a line
// of the ignore file that is no rule.
struct ReportNote {
    std::string Path;
    long Line = 0;
    std::string Message;
};

struct ReportTotals {
    long Files = 0;
    long long CheckedLines = 0;
    long long Reported = 0;
    long long Silenced = 0;
};

// Writes problems in one of the forms as they are added: nothing is held but the notes, so a
// report of a million problems costs no more memory than one. Paths are shown relative to
// `folder` when they lie in it ("" keeps them whole).
class ProblemReport {
public:
    ProblemReport(std::ostream& out, ReportFormat format, std::string folder);

    void Add(const Problem& p);
    // Notes are written at the end, after the problems.
    void AddNote(ReportNote note);
    void Finish(const ReportTotals& totals);

private:
    std::string shown(const std::string& path) const { return DisplayPath(path, folder_); }

    std::ostream& out_;
    ReportFormat format_;
    std::string folder_;
    long long written_ = 0;
    std::vector<ReportNote> notes_;
};

// One gcc-form problem (both of its lines, each ended by LF), as the Problems panel copies it.
std::string GccText(const Problem& p, const std::string& folder);

} // namespace quelmar
