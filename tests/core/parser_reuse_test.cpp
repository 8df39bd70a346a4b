// The tokenizer keeps what it made of a line and reuses it: a line without a variable
// reference always, a line with one until a variable changes. Every change of a variable
// must show in the next parse of a line that names it.
#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "text/file_emu.h"
#include "text/parser.h"

using quelmar::clsFileEmu;
using quelmar::modParser;

namespace {

// The first word and the parameter v of the line, as the tokenizer has them now.
std::string parsed(modParser& p, const std::string& line)
{
    p.ParseLine(line);
    return p.Words(1) + "|" + p.GetParam("v");
}

TEST(ParserReuse, ALineWithAReferenceFollowsEveryChangeOfItsVariable)
{
    modParser p;
    p.Clock = [] { return std::time_t(1700000000); };
    const std::string line = "x %hp% v=%hp%";
    EXPECT_EQ(parsed(p, line), "%hp%|%hp%");  // not defined yet
    p.ParseLine("var hp=25");
    EXPECT_EQ(parsed(p, line), "25|25");
    EXPECT_EQ(parsed(p, line), "25|25");
    p.ParseLine("var hp=25");  // the same value again
    EXPECT_EQ(parsed(p, line), "25|25");
    p.ParseLine("var HP=30");  // the name in another case is the same variable
    EXPECT_EQ(parsed(p, line), "30|30");
    p.SetVar("hp", "7");
    EXPECT_EQ(parsed(p, line), "7|7");
    p.RestoreVars({"Datum", "Zeit", "hp"}, {"d", "z", "99"});
    EXPECT_EQ(parsed(p, line), "99|99");
    p.RestoreVars({"Datum", "Zeit"}, {"d", "z"});
    EXPECT_EQ(parsed(p, line), "%hp%|%hp%");
}

TEST(ParserReuse, DatumAndZeitFollowTheClockAndAVarLineOnlyUntilTheNextParse)
{
    modParser p;
    std::time_t now = 1700000000;  // 14.11.23 22-13 UTC
    p.Clock = [&now] { return now; };
    const std::string line = "x %Datum%/%Zeit%";
    const std::string first = parsed(p, line);
    EXPECT_EQ(parsed(p, line), first);
    now += 24 * 3600 + 60;  // one day and one minute later
    const std::string later = parsed(p, line);
    EXPECT_NE(later, first);
    p.ParseLine("var Datum=1");
    EXPECT_EQ(p.VarValues()[0], "1");
    // The next parse sets "Datum" to the date again, before the line is tokenized.
    EXPECT_EQ(parsed(p, line), later);
}

TEST(ParserReuse, BufferLinesWithAReferenceAreNotFrozen)
{
    modParser p;
    p.Clock = [] { return std::time_t(1700000000); };
    clsFileEmu body;
    body.SetText("str %kind%_name\r\n  int   hp  ");
    p.ParseLine("var kind=sword");
    p.ParseBufferLine(body, 1);
    EXPECT_EQ(p.Words(1), "sword_name");
    p.ParseLine("var kind=bow");
    p.ParseBufferLine(body, 1);
    EXPECT_EQ(p.Words(1), "bow_name");
    EXPECT_EQ(p.LineText(), "str %kind%_name");
    // A line without a reference is cleaned before it is tokenized, each time the same.
    for (int pass = 0; pass < 2; ++pass) {
        p.ParseBufferLine(body, 2);
        EXPECT_EQ(p.LineText(), "int   hp");
        EXPECT_EQ(p.WordCount(), 3u);
    }
}

} // namespace
