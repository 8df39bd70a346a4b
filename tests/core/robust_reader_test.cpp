#include <gtest/gtest.h>

#include "load_helpers.h"
#include "messages.h"
#include "data/read_structure.h"

using namespace quelmar;
using quelmar::test::CrLf;
using quelmar::test::LoadedSet;

namespace {
long long CountNodes(const clsStructure& node)
{
    long long n = 1;
    for (const auto& sub : node.SubStructs)
        n += CountNodes(*sub);
    return n;
}
} // namespace

// Four definition lines asked for 32000 elements each holding a block of 32000 more, all
// without reading a single data line: the load ran out of memory and the program died.
TEST(RobustReader, ElementsThatReadNothingAreBoundedAcrossNestedBlocks)
{
    LoadedSet s;
    EXPECT_FALSE(s.Load("t", CrLf({"h t.dat", "begin_struct a special=no_start_line", "end_struct", "end_struct"}, false),
                        ""));
    ASSERT_EQ(s.Ctx.Files.Count(), 1u);
    EXPECT_EQ(s.File(1).SubStructs.Count(), 0u);  // the block failed and was replaced by an empty node
    const std::string outOfMemory = std::string(msg::ErrorPrefix) + "7" + msg::CrLf + "Out of memory";
    // One message for the nested block that reached the bound, one for the block holding it.
    EXPECT_EQ(s.UI.Texts(), (std::vector<std::string>{outOfMemory, outOfMemory}));
}

TEST(RobustReader, OneBlockOfEmptyElementsStillReadsUpToItsLimit)
{
    // An empty body gives the full 32000 empty elements, as it always did; the bound only
    // stops their multiplication.
    LoadedSet s;
    EXPECT_FALSE(s.Load("t", CrLf({"h t.dat", "end_struct"}, false), ""));
    EXPECT_TRUE(s.UI.Messages.empty());
    ASSERT_EQ(s.Ctx.Files.Count(), 1u);
    EXPECT_EQ(s.File(1).SubStructs.Count(), 32000u);

    // Several such blocks of one definition each have the whole bound: it counts per block.
    LoadedSet t;
    std::string definition;
    for (int k = 0; k < 12; ++k)
        definition += "h t" + std::to_string(k) + ".dat\r\nend_struct\r\n";
    definition.resize(definition.size() - 2);
    EXPECT_FALSE(t.Load("t", definition, ""));
    EXPECT_TRUE(t.UI.Messages.empty());
    ASSERT_EQ(t.Ctx.Files.Count(), 12u);
    EXPECT_EQ(t.File(12).SubStructs.Count(), 32000u);
}

TEST(RobustReader, NestedEmptyElementsBelowTheBoundAreKept)
{
    // Seven elements of 32000 empty nested elements each stay below the bound.
    LoadedSet t;
    EXPECT_FALSE(t.Load("t",
                        CrLf({"h t.dat end=E", "int v", "begin_struct a special=no_start_line", "end_struct",
                              "end_struct"},
                             false),
                        CrLf({"1;", "2;", "3;", "4;", "5;", "6;", "7;", "E"})));
    EXPECT_TRUE(t.UI.Messages.empty());
    ASSERT_EQ(t.File(1).SubStructs.Count(), 7u);
    EXPECT_EQ(CountNodes(t.File(1)), 1 + 7 * (1 + 1 + 32000));
}
