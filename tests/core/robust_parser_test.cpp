#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "text/parser.h"

using namespace quelmar;

namespace {
modParser FixedClockParser()
{
    modParser p;
    p.Clock = [] { return std::time_t(1700000000); };
    return p;
}
} // namespace

// A variable whose value holds its own reference doubled once per line: forty such lines
// asked for a text of 2^40 bytes and ended the program out of memory.
TEST(RobustParser, SelfDoublingVariableStopsGrowing)
{
    modParser p = FixedClockParser();
    p.ParseLine("var x=ab");
    std::size_t longest = 0;
    for (int k = 0; k < 40; ++k) {
        p.ParseLine("var x=%x%%x%");
        const std::string& x = p.VarValues().back();
        EXPECT_LE(x.size(), modParser::kMaxVarGrowth + 16);
        longest = std::max(longest, x.size());
    }
    EXPECT_GT(longest, modParser::kMaxVarGrowth / 2);  // it grew as long as it could
}

// Var lines that double a value, walked again and again (by every element of a list whose
// elements read no data line), copied gigabytes: over one reading of a block the variables
// may add a bounded number of bytes, after which the values stop changing.
TEST(RobustParser, GrowthIsBoundedForAWholeRead)
{
    modParser p = FixedClockParser();
    p.ResetVarGrowth();
    p.ParseLine("var x=ab");
    std::size_t added = 0;
    std::uint64_t version = 0;
    int unchangedLines = 0;
    for (int k = 0; k < 20000; ++k) {
        const std::size_t before = p.VarValues().back().size();
        p.ParseLine("var x=%x%%x%");
        const std::size_t after = p.VarValues().back().size();
        if (after > before)
            added += after - before;
        const std::uint64_t now = p.VarsVersion();
        unchangedLines = now == version ? unchangedLines + 1 : 0;
        version = now;
    }
    EXPECT_LE(added, modParser::kMaxVarGrowthPerRead + 2 * modParser::kMaxVarGrowth);
    EXPECT_GT(unchangedLines, 1000);  // the budget ran out long before the last line
    EXPECT_EQ(p.VarValues().back(), "%x%%x%");

    // The next reading has its budget again.
    p.ResetVarGrowth();
    p.ParseLine("var x=ab");
    p.ParseLine("var x=%x%%x%");
    EXPECT_EQ(p.VarValues().back(), "abab");
}

TEST(RobustParser, GrowthIsBoundedForTheWholeLine)
{
    modParser p = FixedClockParser();
    p.ParseLine("var big=" + std::string(60000, 'b'));
    std::string line = "x";
    for (int k = 0; k < 1000; ++k)
        line += " %big% v" + std::to_string(k) + "=%big%";
    p.ParseLine(line);
    std::size_t total = 0;
    for (std::size_t k = 1; k <= p.WordCount(); ++k)
        total += p.Words(k).size();
    for (const auto& v : p.ParamValues())
        total += v.size();
    EXPECT_LE(total, line.size() + modParser::kMaxVarGrowth);
    EXPECT_EQ(p.GetParam("v0"), std::string(60000, 'b'));  // the first use is replaced
    EXPECT_EQ(p.Words(1), "%big%");                       // words come after the values
}

TEST(RobustParser, OrdinaryReferencesAreAllReplaced)
{
    modParser p = FixedClockParser();
    p.ParseLine("var a=12345");
    p.ParseLine("var b=%a%-%a%");
    p.ParseLine("x %b%%b% k=%a%");
    EXPECT_EQ(p.Words(1), "12345-1234512345-12345");
    EXPECT_EQ(p.GetParam("k"), "12345");
    EXPECT_EQ(p.ReplaceVars("%a%%a%%a%"), "123451234512345");
}
