/*
 * Feeds single lines to the tokenizer and checks the command, words and parameters it holds
 * afterwards. Each ParseLine call changes the parser's state, which the queries then read, so a
 * result belongs to the latest non-empty line. Variables outlive a line: a "var" line defines or
 * changes one, and later lines have their %name% references replaced before they are split. The
 * two text helpers for cleaning a line and cutting its comment are tested without a parser.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/parser.h"
#include "text/vb_error.h"

using quelmar::CleanLine;
using quelmar::modParser;
using quelmar::StripComment;

namespace {

// Words are numbered from 1, so the loop runs up to and including WordCount; the command is not
// among them.
std::vector<std::string> words(const modParser& p)
{
    std::vector<std::string> w;
    for (std::size_t i = 1; i <= p.WordCount(); ++i)
        w.push_back(p.Words(i));
    return w;
}

std::vector<std::string> texts(const std::vector<quelmar::SharedText>& list)
{
    std::vector<std::string> out;
    for (const auto& t : list)
        out.push_back(t.str());
    return out;
}

// Names and values can differ in length: a parameter whose quote is not closed yields a name but
// no value.
struct TokenCase {
    const char* line;
    std::string command;
    std::vector<std::string> words;
    std::vector<std::string> names;
    std::vector<std::string> values;
};

class Tokenize : public ::testing::TestWithParam<TokenCase> {};

TEST_P(Tokenize, SplitsIntoCommandWordsAndParameters)
{
    const TokenCase& c = GetParam();
    modParser p;
    p.ParseLine(c.line);
    EXPECT_EQ(p.LineCommand(), c.command);
    EXPECT_EQ(p.LineText(), c.line);
    EXPECT_EQ(words(p), c.words);
    EXPECT_EQ(texts(p.ParamNames()), c.names);
    EXPECT_EQ(texts(p.ParamValues()), c.values);
}

// Splitting is at single spaces, so two in a row give an empty word. In "b=c=d" the value ends at
// the second "=" and "d" is dropped. A quote closes a value only before a space or the line's end:
// k="p q"r s gives the value p q" and loses the "r". The command is cut at the first space
// regardless of quotes or "=", so "start=5" is both command and parameter, and a quoted first word
// appears in both places too.
INSTANTIATE_TEST_SUITE_P(
    Lines, Tokenize,
    ::testing::Values(
        TokenCase{"int hp is_id", "int", {"hp", "is_id"}, {}, {}},
        TokenCase{"int  hp", "int", {"", "hp"}, {}, {}},
        TokenCase{"str title special=\"no comment\" x", "str", {"title", "x"}, {"special"}, {"no comment"}},
        TokenCase{"a b=c=d", "a", {}, {"b"}, {"c"}},
        TokenCase{"a b=", "a", {}, {"b"}, {""}},
        TokenCase{"a =x", "a", {}, {""}, {"x"}},
        TokenCase{"a k=\"p q\"r s", "a", {"s"}, {"k"}, {"p q\""}},
        TokenCase{"a \"p=q\"", "a", {}, {"\"p"}, {}},
        TokenCase{"a k=\"p q", "a", {}, {"k"}, {}},
        TokenCase{"start=5 x", "start=5", {"x"}, {"start"}, {"5"}},
        TokenCase{"\"q w\" x", "\"q", {"q w", "x"}, {}, {}},
        TokenCase{"a \"two words\" b", "a", {"two words", "b"}, {}, {}},
        TokenCase{"a \"", "a", {""}, {}, {}},
        TokenCase{"a k=\"", "a", {}, {"k"}, {""}},
        TokenCase{" lead", "", {"lead"}, {}, {}},
        TokenCase{"mch kind 0=melee 1=ranged else=other", "mch", {"kind"}, {"0", "1", "else"},
                  {"melee", "ranged", "other"}}));

TEST(Parser, QueriesIgnoreCaseAndTheLastParameterWins)
{
    modParser p;
    p.ParseLine("a x=1 X=2 Word");
    EXPECT_EQ(p.GetParam("x"), "2");
    EXPECT_TRUE(p.HasParam("X"));
    EXPECT_FALSE(p.HasParam("y"));
    EXPECT_EQ(p.GetParam("y"), "");
    EXPECT_TRUE(p.HasWord("WORD"));
    EXPECT_FALSE(p.HasWord("a"));  // the command word is no plain word
    p.ParseLine("a k=\"open");
    EXPECT_TRUE(p.HasParam("k"));
    // An unclosed value reads as empty, just like a parameter that is absent; only HasParam tells
    // the two apart.
    EXPECT_EQ(p.GetParam("k"), "");
}

// Words and line text of the previous line remain after an empty one, so a caller has to look at
// the command before trusting them.
TEST(Parser, EmptyLineClearsOnlyTheCommand)
{
    modParser p;
    p.ParseLine("int hp");
    p.ParseLine("");
    EXPECT_EQ(p.LineCommand(), "");
    EXPECT_EQ(p.CommandLower(), "");
    EXPECT_TRUE(p.HasWord("hp"));
    EXPECT_EQ(p.LineText(), "int hp");
}

TEST(Parser, MissingWordIsAnIndexError)
{
    modParser p;
    p.ParseLine("int");
    EXPECT_THROW(p.Words(1), quelmar::VbError);
}

TEST(Parser, VariablesAreDefinedAndReplaced)
{
    modParser p;
    p.ParseLine("var hp=25");
    p.ParseLine("x %hp% v=%hp% %HP%");
    EXPECT_EQ(p.Words(1), "25");
    EXPECT_EQ(p.Words(2), "%HP%");  // references are case sensitive
    EXPECT_EQ(p.GetParam("v"), "25");
    EXPECT_EQ(p.LineText(), "x %hp% v=%hp% %HP%");

    // A new value keeps the name as first written; a later variable works on what earlier
    // ones left.
    p.ParseLine("VAR HP=7");
    p.ParseLine("var a=%b%");
    p.ParseLine("var b=%hp%");
    // The five are Datum, Zeit, hp, a and b. "VAR HP=7" added none, because definitions match
    // names in any case although references do not.
    ASSERT_EQ(p.VarNames().size(), 5u);
    EXPECT_EQ(p.VarNames()[2], "hp");
    EXPECT_EQ(p.VarValues()[2], "7");
    p.ParseLine("x %a%");
    EXPECT_EQ(p.Words(1), "7");  // "a" gives "%b%", which the later "b" replaces again

    // Lines with references are not served from the cache.
    p.ParseLine("var hp=8");
    p.ParseLine("x %hp%");
    EXPECT_EQ(p.Words(1), "8");
}

TEST(Parser, DatumAndZeitFollowTheClockAndComeFirst)
{
    modParser p;
    // The fields count years from 1900 and months from 0, so this is 3 September 2004, 14:05 local
    // time; -1 lets mktime work out daylight saving itself.
    std::tm tm{};
    tm.tm_year = 104;
    tm.tm_mon = 8;
    tm.tm_mday = 3;
    tm.tm_hour = 14;
    tm.tm_min = 5;
    tm.tm_isdst = -1;
    const std::time_t when = std::mktime(&tm);
    p.Clock = [when] { return when; };
    p.ParseLine("x %Datum% %Zeit%");
    EXPECT_EQ(p.Words(1), "03.09.04");
    EXPECT_EQ(p.Words(2), "14-05");
    ASSERT_GE(p.VarNames().size(), 2u);
    EXPECT_EQ(p.VarNames()[0], "Datum");
    EXPECT_EQ(p.VarNames()[1], "Zeit");

    // An overridden "Datum" holds until the next line is parsed.
    p.ParseLine("var DATUM=1");
    EXPECT_EQ(p.VarValues()[0], "1");
    // Even a line without a reference puts the date back.
    p.ParseLine("y");
    EXPECT_EQ(p.VarValues()[0], "03.09.04");
}

TEST(Parser, CleanLineAndStripComment)
{
    // Tabs are removed, not turned into spaces, so words separated by just a tab run together.
    EXPECT_EQ(CleanLine("  int\thp  "), "inthp");
    EXPECT_EQ(CleanLine("\t x"), " x");  // spaces are trimmed before the tabs go
    EXPECT_EQ(CleanLine(""), "");
    // The results fit a cut at the last semicolon followed by a cut at "//": "a;b//;c" becomes
    // "a;b//" and then "a;b", where the other order would leave "a".
    EXPECT_EQ(StripComment("12 ;// note"), "12 ");
    EXPECT_EQ(StripComment("12"), "12");
    EXPECT_EQ(StripComment("5;x;//c"), "5;x");
    EXPECT_EQ(StripComment("a//;b"), "a");
    EXPECT_EQ(StripComment("a;b//;c"), "a;b");
    EXPECT_EQ(StripComment("7;"), "7");
}

} // namespace
