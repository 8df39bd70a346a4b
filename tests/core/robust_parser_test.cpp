#include <gtest/gtest.h>

#include <algorithm>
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
