/*
 * Tests the syntax check from single lines up to whole loads. The table cases parse a definition
 * line into Ctx.Parser and then hand a data line to FindSyntaxFault, which judges it by what the
 * parser holds at that moment. ReportSyntaxError shows a fault and ends the program by throwing
 * QuitProgram, or simply returns when the line passes. The later tests set CommandLine before
 * loading, which makes the load check data lines as it reads them and stop at the first fault.
 */
#include <gtest/gtest.h>

#include "app/context.h"
#include "data/syntax_report.h"
#include "load_helpers.h"
#include "messages.h"
#include "scripted_ui.h"
#include "text/vb_error.h"

using namespace quelmar;
using quelmar::test::CrLf;
using quelmar::test::LoadedSet;
using quelmar::test::ScriptedUI;

namespace {

struct FaultCase {
    const char* definition;
    const char* line;
    const char* info;  // "" when the line passes
};

class SyntaxFault : public ::testing::TestWithParam<FaultCase> {};

TEST_P(SyntaxFault, FindsTheFirstFaultOfTheLine)
{
    const FaultCase& c = GetParam();
    ScriptedUI ui;
    AppContext ctx(ui);
    // Must come before the check, since FindSyntaxFault gets only the data line and takes the
    // definition from the parser.
    ctx.Parser.ParseLine(c.definition);
    EXPECT_EQ(FindSyntaxFault(ctx, c.line), c.info) << c.definition << " / " << c.line;
}

// The pairs mark the borders of the rules. "5.0;" passes as an integer because its value is whole.
// A ';' may stand anywhere, as in "any;thing". An empty line passes for a plain str but needs its
// ';' once end= is given, unless the line is the end marker. Block start markers ignore case, yet
// the entire line must match, so "Begin;//c" fails; a block without a marker accepts whatever
// comes. The word no_comment counts in lower case only.
INSTANTIATE_TEST_SUITE_P(
    Lines, SyntaxFault,
    ::testing::Values(FaultCase{"int hp", "5", "Missing ';'"}, FaultCase{"int hp", "5;", ""},
                      FaultCase{"int hp", "5.5;", "Value is decimal instead of integer."},
                      FaultCase{"int hp", "5.5", "Value is decimal instead of integer."},  // the type fault wins
                      FaultCase{"int hp", "5.0;", ""}, FaultCase{"int hp", "abc;", "Value is no integer number."},
                      FaultCase{"mch k 0=a", " -3 ;//c", ""}, FaultCase{"mch k 0=a", "x;", "Value is no integer number."},
                      FaultCase{"dec w", "1.5e3;", ""}, FaultCase{"dec w", "1,5;", "Value is not a number."},
                      FaultCase{"par p for=k", ";", "Value is not a number."},
                      FaultCase{"str s", "anything", "Missing ';'"}, FaultCase{"str s", "any;thing", ""},
                      FaultCase{"str s", "", ""}, FaultCase{"str s end=x", "", "Missing ';'"},
                      FaultCase{"str s special=no_comment", "free", ""},
                      FaultCase{"str s special=NO_COMMENT", "free", "Missing ';'"},
                      FaultCase{"str s end=e", "e", ""},
                      FaultCase{"begin_struct b start=Begin", "BEGIN", ""},
                      FaultCase{"begin_struct b start=Begin", "Begin;//c", "Error in block start marker."},
                      FaultCase{"begin_struct b", "whatever", ""},
                      FaultCase{"end_struct end=Stop", "stop;", "Error in block end marker."},
                      FaultCase{"var x=1", "y", "Missing ';'"}, FaultCase{"other", "y;", ""}));

TEST(SyntaxReport, ReportsFileLineDefinitionBlockAndLineThenEnds)
{
    ScriptedUI ui;
    AppContext ctx(ui);
    ctx.CurrentFileName = "weapons";
    ctx.CurrentBlockName = "weapons.dat";
    // 207 characters long, so the report has to cut it; the expected text holds the first 100.
    const std::string longDef = "int hp " + std::string(200, 'x');
    ctx.Parser.ParseLine(longDef);
    try {
        ReportSyntaxError(ctx, "abc;", "12");
        // Reached only if the call returned; without it a missing exception would pass unnoticed.
        FAIL() << "the report must end the program";
    } catch (const QuitProgram& q) {
        EXPECT_EQ(q.Code, 1);
    }
    ASSERT_EQ(ui.Messages.size(), 1u);
    EXPECT_EQ(ui.Messages[0].Title, "Found Error");
    EXPECT_EQ(ui.Messages[0].Icon, MsgIcon::Information);
    EXPECT_EQ(ui.Messages[0].Text, "File: weapons.dat\r\nFound error at line 12.\r\nInfo: Value is no integer number."
                                   "\r\nexpected: \r\n" +
                                       longDef.substr(0, 100) +
                                       "\r\ncurrent block: weapons.dat\r\nline says: abc;");

    // A line that passes returns; a definition line given is parsed first.
    ReportSyntaxError(ctx, "7;", "13", "int other");
    // The parser keeps the definition passed in the call, so a check after it runs against "int
    // other".
    EXPECT_EQ(ctx.Parser.LineText(), "int other");
    EXPECT_EQ(ui.Messages.size(), 1u);
}

TEST(SyntaxReport, CheckModeLoadStopsAtTheFirstFaultWithItsLineNumber)
{
    LoadedSet s;
    s.Ctx.CommandLine = "t";
    const std::string def = CrLf({"h t.dat end=e", "int a", "begin_struct n start=<n> end=</n>", "str b",
                                  "end_struct", "end_struct"},
                                 false);
    s.Set.Single("t", def, CrLf({"1;", "<N>", "x;", "</n>", "2", "<n>", "</n>", "e"}));
    EXPECT_THROW(s.Load(), QuitProgram);
    ASSERT_EQ(s.UI.Messages.size(), 1u);
    // The block named is t.dat again, as the nested block was left at "</n>".
    EXPECT_EQ(s.UI.Messages[0].Text, "File: t.dat\r\nFound error at line 5.\r\nInfo: Missing ';'\r\nexpected: \r\n"
                                     "int a\r\ncurrent block: t.dat\r\nline says: 2");
}

TEST(SyntaxReport, EndMarkerLineIsNotChecked)
{
    LoadedSet s;
    s.Ctx.CommandLine = "t";
    // "fin" is no integer and has no ';', so checking it against "int a" would report a fault
    // instead of the closing message.
    s.Load("t", CrLf({"h t.dat end=fin", "int a", "end_struct"}, false), CrLf({"1;", "fin"}));
    EXPECT_EQ(s.UI.Texts(), std::vector<std::string>{msg::SyntaxOk});
}

} // namespace

// A data line read for an empty definition line is checked against the line before it, as
// the tokenizer holds it, in the first element as in those read through the block's plan.
TEST(SyntaxReport, ALineForAnEmptyDefinitionLineIsCheckedAgainstTheLineBefore)
{
    LoadedSet s;
    s.Ctx.CommandLine = "t";
    const std::string def = CrLf({"h t.dat end=e", "int a", "", "str b", "end_struct"}, false);
    s.Set.Single("t", def, CrLf({"1;", "k;", "s;", "2;", "k2", "t;", "e"}));
    EXPECT_THROW(s.Load(), QuitProgram);
    ASSERT_EQ(s.UI.Messages.size(), 1u);
    // "int a" is still the text the tokenizer holds, which is why the report shows it as expected,
    // while the current block is empty.
    EXPECT_EQ(s.UI.Messages[0].Text, "File: t.dat\r\nFound error at line 5.\r\nInfo: Missing ';'\r\nexpected: \r\n"
                                     "int a\r\ncurrent block: \r\nline says: k2");
}
