/*
 * Runs the full check over a prepared data set and tests what is built on its results.
 * RunFullCheck loads the files into an AppContext and hands its problems to a callback; the
 * collected list then feeds the ignore rules, while the loaded context serves the search for a
 * data line's element and for a row on a built page. The last tests need no data set: they format
 * paths and hand-made problems as report text. Two table tests share one check among their rows,
 * so those rows must leave it unchanged.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "app/context.h"
#include "full_check_set.h"
#include "scripted_ui.h"
#include "tools/full_check.h"
#include "tools/ignore_file.h"
#include "tools/problem_report.h"
#include "view/page.h"

using namespace quelmar;
using quelmar::test::kSep;
using quelmar::test::FullCheckSet;
using quelmar::test::ScriptedUI;

namespace {

// One finished check with what it worked on. Members are initialised in the order they are
// declared, so UI must stay above Ctx, which is built from it.
struct Checked {
    FullCheckSet Set;
    ScriptedUI UI;
    AppContext Ctx{UI};
    std::vector<Problem> Problems;
    FullCheckSummary Summary;

    // Runs the whole check during construction, so a test finds Problems and Summary already
    // filled. The paths must be set before the call, as the check loads its files through them.
    // The callback appends in the order of the reports, which is the order the tests compare.
    explicit Checked(FullCheckOptions options = {})
    {
        Ctx.ProgramDir = Set.Root + kSep + "program";
        Ctx.DataPath = Set.Root + kSep + "data";
        Summary = RunFullCheck(Ctx, options, [this](const Problem& p) { Problems.push_back(p); });
    }
};

// Shortens a problem to its kind, file and line, such as "link creatures.dat:8", so that a whole
// run can be compared as a list of strings.
std::string where(const Problem& p)
{
    // Indexed by the number of the ProblemKind, so the words must stay in the order of that enum.
    static const char* kinds[] = {"syntax", "link", "load"};
    return std::string(kinds[static_cast<int>(p.Kind)]) + " " + p.File.str() + ":" + std::to_string(p.Line);
}

TEST(FullCheck, CollectsEveryProblemInReadingOrderAndShowsNothing)
{
    Checked c;
    std::vector<std::string> got;
    for (const Problem& p : c.Problems)
        got.push_back(where(p));
    EXPECT_EQ(got, (std::vector<std::string>{"syntax items.dat:5", "syntax items.dat:6", "syntax items.dat:7",
                                             "syntax creatures.dat:9", "syntax creatures.dat:15", "load ghosts.dat:0",
                                             "load broken.dat:4", "load nodef.cfg:0", "link creatures.dat:8",
                                             "link creatures.dat:14"}));
    // Five syntax, three load and two link problems. Files counts the four files that were loaded,
    // not the ones that failed.
    EXPECT_EQ(c.Summary.Problems, 10);
    EXPECT_EQ(c.Summary.Files, 4);
    EXPECT_EQ(c.Summary.CheckedLines, 33);
    EXPECT_FALSE(c.Summary.CouldNotRun);
    // No box waited for OK, the program did not end, and the files after the missing one were read.
    EXPECT_TRUE(c.UI.Messages.empty()) << c.UI.Messages.front().Text;
    EXPECT_EQ(c.Ctx.Files.Count(), 4u);
    // The context is left as a plain load would leave it: a later reload checks nothing.
    EXPECT_FALSE(c.Ctx.SyntaxCheckMode);
    EXPECT_EQ(c.Ctx.CommandLine, "");
    EXPECT_EQ(c.Ctx.Problems, nullptr);

    // Index 8 is the first link problem, "link creatures.dat:8" in the list above. The indexes
    // below rest on that order too, so a new problem in the set shifts them.
    const Problem& nested = c.Problems[8];
    EXPECT_EQ(nested.Element.str(), "10");
    EXPECT_EQ(nested.Field.str(), "item");
    EXPECT_EQ(nested.FileNode.str(), "creatures.dat");
    EXPECT_EQ(nested.Path.str(), c.Set.Root + kSep + "data" + kSep + "creatures.dat");
    EXPECT_EQ(c.Problems[4].Block.str(), "creatures.dat");
    // The nested block ran past the data's end and failed its element's list with it: the
    // desktop program shows the message twice, the check reports one failed block.
    EXPECT_EQ(c.Problems[6].Message.str(), "\r\nEinlesen hinter Dat.Ende, weiter.");
}

TEST(FullCheck, LinksOnlyAndSyntaxOnlyKeepTheLoadProblems)
{
    // The first option turns the syntax check on and the second the link check. Load problems are
    // reported under both settings, because the files have to be loaded either way: 2 + 3 problems
    // here, 5 + 3 in the other run.
    Checked links(FullCheckOptions{false, true});
    Checked syntax(FullCheckOptions{true, false});
    auto count = [](const std::vector<Problem>& ps, ProblemKind k) {
        return std::count_if(ps.begin(), ps.end(), [k](const Problem& p) { return p.Kind == k; });
    };
    EXPECT_EQ(count(links.Problems, ProblemKind::Syntax), 0);
    EXPECT_EQ(count(links.Problems, ProblemKind::Link), 2);
    EXPECT_EQ(count(links.Problems, ProblemKind::Load), 3);
    EXPECT_EQ(count(syntax.Problems, ProblemKind::Syntax), 5);
    EXPECT_EQ(count(syntax.Problems, ProblemKind::Link), 0);
    EXPECT_EQ(count(syntax.Problems, ProblemKind::Load), 3);
}

// One rule line with the number of problems it must silence and the note it must leave. A comment
// line silences nothing and leaves no note, so a count of 0 does not imply a note.
struct IgnoreCase {
    const char* Name;
    const char* Rule;
    int Silenced;
    const char* Note;  // "" when the line gives none
};

class IgnoreRules : public ::testing::TestWithParam<IgnoreCase> {};

TEST_P(IgnoreRules, SilenceWhatTheyNameAndReportWhatMatchesNothing)
{
    static Checked c;  // one check serves every rule
    IgnoreList ignore(std::string("# a comment\r\n\r\n") + GetParam().Rule + "\r\n", "/p/quelmar-ignore.txt");
    long long silenced = 0;
    // The problems must all be offered before Notes is asked, since a rule is known to match
    // nothing only after the last of them.
    for (const Problem& p : c.Problems)
        silenced += ignore.Silences(p) ? 1 : 0;
    EXPECT_EQ(silenced, GetParam().Silenced);
    EXPECT_EQ(ignore.Silenced(), GetParam().Silenced);
    const auto notes = ignore.Notes();
    if (*GetParam().Note == '\0') {
        EXPECT_TRUE(notes.empty()) << notes.front().Message;
    } else {
        ASSERT_EQ(notes.size(), 1u);
        EXPECT_EQ(notes[0].Path, "/p/quelmar-ignore.txt");
        EXPECT_EQ(notes[0].Line, 3);
        EXPECT_EQ(notes[0].Message, GetParam().Note);
    }
}

// The rows cover three forms of rule: file and line, file with * and a message, and link with
// file, element id and field. File names match in any case, but a message must match whole and an
// id as text, so 010 is not 10. The load problem's message starts with a line break that its rule
// leaves out, and the two still match. The names become part of the test names, so they must be
// unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, IgnoreRules,
    ::testing::Values(
        IgnoreCase{"line", "items.dat:6", 1, ""},
        IgnoreCase{"line_file_in_capitals", "ITEMS.DAT:6", 1, ""},
        IgnoreCase{"line_of_a_load_problem", "broken.dat:4", 1, ""},
        IgnoreCase{"line_of_a_link", "creatures.dat:8", 1, ""},
        IgnoreCase{"line_matching_nothing", "items.dat:99", 0, "this ignore rule matches no problem: items.dat:99"},
        IgnoreCase{"info", "items.dat:*:Missing ';'", 1, ""},
        IgnoreCase{"info_of_every_line", "creatures.dat:*:Value is no integer number.", 1, ""},
        IgnoreCase{"info_is_whole", "items.dat:*:Missing", 0, "this ignore rule matches no problem: items.dat:*:Missing"},
        IgnoreCase{"info_other_file", "spells.dat:*:Missing ';'", 0,
                   "this ignore rule matches no problem: spells.dat:*:Missing ';'"},
        IgnoreCase{"info_of_a_load_problem", "broken.dat:*:Einlesen hinter Dat.Ende, weiter.", 1, ""},
        IgnoreCase{"link", "link creatures.dat 10 item", 1, ""},
        IgnoreCase{"link_par", "link creatures.dat 11 power", 1, ""},
        IgnoreCase{"link_other_field", "link creatures.dat 10 power", 0,
                   "this ignore rule matches no problem: link creatures.dat 10 power"},
        IgnoreCase{"link_id_exact", "link creatures.dat 010 item", 0,
                   "this ignore rule matches no problem: link creatures.dat 010 item"},
        IgnoreCase{"indented_with_spaces", "   items.dat:7   ", 1, ""},
        IgnoreCase{"comment", "# items.dat:6", 0, ""},
        IgnoreCase{"no_rule", "items.dat", 0, "this line is no ignore rule: items.dat"},
        IgnoreCase{"line_not_a_number", "items.dat:six", 0, "this line is no ignore rule: items.dat:six"},
        IgnoreCase{"link_too_short", "link creatures.dat 10", 0, "this line is no ignore rule: link creatures.dat 10"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(IgnoreRulesTogether, EveryMatchingRuleCountsButTheProblemOnce)
{
    Checked c;
    IgnoreList ignore("items.dat:6\nitems.dat:*:Missing ';'\n", "i.txt");
    long long silenced = 0;
    for (const Problem& p : c.Problems)
        silenced += ignore.Silences(p) ? 1 : 0;
    EXPECT_EQ(silenced, 1);
    EXPECT_TRUE(ignore.Notes().empty());
}

// An ignore file saved by an editor that starts it with a UTF-8 byte-order mark: its first
// rule is a rule as any other, as in files.cfg and datapath.txt.
TEST(IgnoreRulesTogether, AByteOrderMarkBeforeTheFirstRuleIsPassedOver)
{
    Checked c;
    // The last hex escape ends before the i, which is no hex digit. A file name starting with a
    // letter from a to f would be drawn into the escape and would need a split literal.
    IgnoreList ignore("\xEF\xBB\xBFitems.dat:6\r\n", "i.txt");
    long long silenced = 0;
    for (const Problem& p : c.Problems)
        silenced += ignore.Silences(p) ? 1 : 0;
    EXPECT_EQ(silenced, 1);
    EXPECT_TRUE(ignore.Notes().empty()) << ignore.Notes().front().Message;
}

// A data line and the place it must lead to. FileIndex counts from 1 and ListRow from 0, so the
// second element of the first file has row 1 and IdPath "1-2". Exact is false when the line holds
// no field value itself, such as an end marker, and a nearby field is given instead.
struct LocateCase {
    const char* Name;
    const char* File;
    std::uint32_t Line;
    bool Found;
    int FileIndex;
    int ListRow;
    const char* IdPath;
    int FieldPosition;
    const char* FieldName;
    bool Exact;
};

class Locate : public ::testing::TestWithParam<LocateCase> {};

TEST_P(Locate, FindsTheElementAndFieldOfADataLine)
{
    static Checked c;
    const LocateCase& w = GetParam();
    const LineLocation at = LocateLine(c.Ctx, w.File, w.Line);
    EXPECT_EQ(at.Found, w.Found);
    // Without a hit the remaining columns are not compared; the values in those rows only fill the
    // struct.
    if (!w.Found)
        return;
    EXPECT_EQ(at.FileIndex, w.FileIndex);
    EXPECT_EQ(at.ListRow, w.ListRow);
    EXPECT_EQ(at.IdPath, w.IdPath);
    EXPECT_EQ(at.FieldPosition, w.FieldPosition);
    EXPECT_EQ(at.FieldName, w.FieldName);
    EXPECT_EQ(at.Exact, w.Exact);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Locate,
    ::testing::Values(LocateCase{"first_line", "items", 1, true, 1, 0, "1-1", 1, "id", true},
                      LocateCase{"second_element", "items", 7, true, 1, 1, "1-2", 3, "weight", true},
                      LocateCase{"end_marker_shows_the_last_field", "items", 9, true, 1, 1, "1-2", 4, "material", false},
                      LocateCase{"nested_element", "creatures", 8, true, 2, 0, "2-1-1-2", 1, "item", true},
                      LocateCase{"start_line_of_a_nested_block", "creatures", 15, true, 2, 1, "2-2", 4, "power", false},
                      LocateCase{"other_file", "spells", 2, true, 3, 0, "3-1", 2, "name", true},
                      LocateCase{"file_not_loaded", "ghosts", 1, false, 0, -1, "", 0, "", false},
                      LocateCase{"line_zero", "items", 0, false, 0, -1, "", 0, "", false}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(OccurrencesBeforeRow, CountsTheVisibleNameBeforeTheRowAndNotTheStyleSheet)
{
    // The style sheet holds the word "item" twice. It must be written and named in the context
    // before the page is built, and neither word may add to the counts below.
    Checked c;
    c.Set.Set.Program("default.css", "/* item */ td.item { color: red }");
    c.Ctx.StyleFile = "default.css";
    ShowFile(c.Ctx, "creatures.dat");
    // Row 0 is the first creature, element "2-1", so the page holds its rows and those of its
    // drops, but none of "2-2".
    SelectListRow(c.Ctx, 0);
    const auto page = BuildEntryPage(c.Ctx);
    ASSERT_TRUE(page);
    // "items.dat" in the bar of files comes first, then the first drop's "item" row.
    EXPECT_EQ(OccurrencesBeforeRow(*page, "2-1-1-1", 1, "item"), 1);
    EXPECT_EQ(OccurrencesBeforeRow(*page, "2-1-1-2", 1, "item"), 2);
    EXPECT_EQ(OccurrencesBeforeRow(*page, "2-1", 1, "id"), 0);
    EXPECT_EQ(OccurrencesBeforeRow(*page, "2-2", 1, "id"), -1);  // not on this page

    // A nested element's field is reached through the element's own "delete" link when the
    // name would take more finds; a file-level element's field through its name.
    const RowFind nested = PlanRowFind(*page, "2-1-1-2", 1, "item");
    // The needle joins the drop's position 2 with the path of its list, 2-1-1. Two "item" texts
    // come before this row, so the name would take three finds where the link takes one.
    EXPECT_EQ(nested.Needle, "delete 2at2-1-1");
    EXPECT_EQ(nested.Times, 1);
    const RowFind own = PlanRowFind(*page, "2-1", 2, "name");
    EXPECT_EQ(own.Needle, "name");
    EXPECT_EQ(own.Times, 1);
    // Zero finds is the answer for a row the page does not hold, matching the -1 above.
    EXPECT_EQ(PlanRowFind(*page, "2-2", 1, "id").Times, 0);
}

struct PathCase {
    const char* Path;
    const char* Folder;
    const char* Shown;
};

class ShownPaths : public ::testing::TestWithParam<PathCase> {};

TEST_P(ShownPaths, AreRelativeOnlyInsideTheFolder)
{
    EXPECT_EQ(DisplayPath(GetParam().Path, GetParam().Folder), GetParam().Shown);
}

// The folder counts with or without its closing slash. "/wx" merely begins with the same letters
// as "/w" and must stay whole, as must any path under an empty folder, and the folder itself.
INSTANTIATE_TEST_SUITE_P(Table, ShownPaths,
                         ::testing::Values(PathCase{"/w/data/a.dat", "/w", "data/a.dat"},
                                           PathCase{"/w/data/a.dat", "/w/", "data/a.dat"},
                                           PathCase{"/wx/a.dat", "/w", "/wx/a.dat"},
                                           PathCase{"/w/a.dat", "", "/w/a.dat"},
                                           PathCase{"/w", "/w", "/w"}));

TEST(ProblemReport, GithubLinesEscapeWhatWouldEndAField)
{
    Problem p;
    p.Kind = ProblemKind::Load;
    p.Path = "/w/a,b:c%.dat";
    p.Line = 3;
    p.Message = "Fehler 9\r\n50% done, at: x";
    std::ostringstream out;
    ProblemReport report(out, ReportFormat::Github, "/w");
    report.Add(p);
    // Comma and colon are escaped in the file name, where they would end the field, but stay as
    // they are in the message. The percent sign is escaped in both, and the message's line break
    // becomes ": " to keep the report on one line.
    EXPECT_EQ(out.str(), "::error file=a%2Cb%3Ac%25.dat,line=3,title=Load::Fehler 9: 50%25 done, at: x\n");
}

} // namespace

namespace {

// A definition line may hold a lone CR (definitions break at CR LF only): the gcc form still
// gives one error line and one note line, or an editor's matcher reads half a problem.
TEST(ProblemReport, GccLinesStayWholeWhenADefinitionLineHoldsALoneCr)
{
    Problem p;
    p.Kind = ProblemKind::Syntax;
    p.Path = "/w/a.dat";
    p.Line = 2;
    p.Message = "Missing ';'";
    // The CR between the bracket and the t must come out as a space. Expected is what gives the
    // second line, the note, which repeats file and line.
    p.Expected = "begin_struct s start=[ end=]\rt";
    EXPECT_EQ(GccText(p, "/w"), "a.dat:2: error: Missing ';'\na.dat:2: note: expected: begin_struct s start=[ end=] t\n");
}

} // namespace
