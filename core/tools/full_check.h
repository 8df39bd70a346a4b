#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "text/shared_text.h"

namespace quelmar {

struct AppContext;

enum class ProblemKind : std::uint8_t { Syntax, Link, Load };

// One problem the full check found: a plain record, formatted at the edge (problem_report.h).
// Texts that many problems share (file, definition line, block, element, field) are shared.
struct Problem {
    ProblemKind Kind = ProblemKind::Load;
    std::uint32_t Line = 0;  // 1-based data line; 0 when the problem has none
    SharedText File;         // the file's name: "items.dat", or "items.cfg" for a definition
    SharedText Path;         // its full path
    SharedText Message;      // syntax: the info; link: the text the page shows; load: the message box text
    SharedText Expected;     // syntax: the whole definition line (reports show its first 100 characters)
    SharedText Block;        // syntax: the current block
    std::string Text;        // syntax: the data line
    SharedText Element;      // link: the id of the file-level element that holds the field
    SharedText Field;        // link: the field's name
    SharedText FileNode;     // link: the Name of the file node the walk started from
};

struct FullCheckOptions {
    bool Syntax = true;  // every data line against its definition line
    bool Links = true;   // every link between files
};

struct FullCheckSummary {
    bool CouldNotRun = false;  // the file list could not be read; Reason says why
    std::string Reason;
    long Files = 0;              // data files read
    long long CheckedLines = 0;  // their data lines read
    long long Problems = 0;      // handed to the handler
};

using ProblemHandler = std::function<void(const Problem&)>;

// Loads every file of files.cfg into ctx (whose catalogue must be empty) and hands every
// problem to `handler` as soon as it is found, going on after each: syntax faults as the
// syntax-check load finds them, what the load reports (missing files, unreadable
// definitions, failed blocks), then every broken link. Nothing is shown and the program never
// ends; SyntaxCheckMode and the command line are as before afterwards.
FullCheckSummary RunFullCheck(AppContext& ctx, const FullCheckOptions& options, const ProblemHandler& handler);

// Where a data line of a loaded file shows: the element that holds it and the field read from it.
struct LineLocation {
    bool Found = false;
    int FileIndex = 0;         // 1-based position of the file node in Files
    int ListRow = -1;          // 0-based row of its file-level element in the element list
    std::string IdPath;        // the id path of the (maybe nested) element that holds the field
    int FieldPosition = 0;     // 1-based in that element's Entries
    std::string FieldName;
    bool Exact = false;        // the field was read from this very line, not from one before it
};

// The field of data file `name` (as listed, without ".dat") read from `line`, or else the last
// field read before it (a start line, an end marker). Found is false when no field of the file
// lies at or before the line.
LineLocation LocateLine(const AppContext& ctx, const std::string& name, std::uint32_t line);

// How many times `needle` occurs in the visible text of `page` (tags and the style sheet left
// out, character references read) before the row of field `fieldPosition` of element
// `idPath`; -1 when the page has no such row. A find in the shown page that is repeated one
// time more than this lands on the row's own name cell.
int OccurrencesBeforeRow(std::string_view page, const std::string& idPath, int fieldPosition, std::string_view needle);

// How to bring the row of a field into sight with finds in the shown page: find `Needle`
// `Times` times. The field's name, as often as it occurs up to the row; or, when that takes
// more finds, the "delete" link of the nested element that holds the field, beside which
// the element's fields begin. Times is 0 when the page has no such row.
struct RowFind {
    std::string Needle;
    int Times = 0;
};
RowFind PlanRowFind(std::string_view page, const std::string& idPath, int fieldPosition, const std::string& fieldName);

} // namespace quelmar
