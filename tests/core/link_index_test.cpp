// The link index's ids of a file made ahead, on another thread, and handed to it: taken
// only for the file they were made of, as it is now.
#include <gtest/gtest.h>

#include "load_helpers.h"
#include "view/link_index.h"

using namespace quelmar;
using quelmar::test::CrLf;
using quelmar::test::LoadedSet;

namespace {

TEST(LinkIndex, IdsMadeAheadAreTakenOnlyForTheFileAsItIsNow)
{
    LoadedSet s;
    const std::string def = CrLf({"begin_struct kinds.dat end=end_of_kinds", "int id is_id", "end_struct"}, false);
    s.Set.Program("kinds.cfg", def);
    s.Set.Data("kinds.dat", CrLf({"5;", "7;", "5;", "end_of_kinds"}));
    s.Set.Program("other.cfg",
                  CrLf({"begin_struct other.dat end=end_of_other", "int id is_id", "end_struct"}, false));
    s.Set.Data("other.dat", CrLf({"9;", "end_of_other"}));
    s.Set.Program("files.cfg", "kinds\r\nother\r\nend_of_file;\r\n");
    ASSERT_FALSE(s.Load());
    ASSERT_EQ(s.Ctx.Files.Count(), 2u);

    LinkIndex& index = LinkIndex::Of(s.Ctx);
    EXPECT_FALSE(index.HasIds(s.Ctx, 1));
    // Made of the other file: not taken for this one.
    index.TakeIds(s.Ctx, 1, LinkIndex::MakeIds(s.File(2)));
    EXPECT_FALSE(index.HasIds(s.Ctx, 1));
    // Made of this file, but before it got another element: not taken either.
    LinkIndex::FileIds before = LinkIndex::MakeIds(s.File(1));
    s.File(1).SubStructs.Add(std::make_unique<clsStructure>());
    index.TakeIds(s.Ctx, 1, std::move(before));
    EXPECT_FALSE(index.HasIds(s.Ctx, 1));
    s.File(1).SubStructs.Remove(static_cast<long long>(s.File(1).SubStructs.Count()));

    index.TakeIds(s.Ctx, 1, LinkIndex::MakeIds(s.File(1)));
    EXPECT_TRUE(index.HasIds(s.Ctx, 1));
    EXPECT_FALSE(index.HasIds(s.Ctx, 2));
    // The first element of an id wins, as a scan in order finds it.
    EXPECT_EQ(index.FindElement(s.Ctx, 1, "5"), 1);
    EXPECT_EQ(index.FindElement(s.Ctx, 1, "7"), 2);
    EXPECT_EQ(index.FindElement(s.Ctx, 1, "9"), 0);
    EXPECT_EQ(index.FindElement(s.Ctx, 2, "9"), 1);
}

// The table of ids grows as ids come, keeps the first position of each, and knows an id
// only by all its bytes.
TEST(LinkIndex, IdPositionsKeepTheFirstOfEveryIdThroughGrowth)
{
    LinkIndex::IdPositions ids;
    for (int i = 0; i < 10000; ++i)
        ids.Add(std::to_string(i % 7000), i + 1);
    ids.Add("", 20001);
    ids.Add(std::string("a\0b", 3), 20002);
    ids.Add("", 20003);
    for (int i = 0; i < 7000; ++i)
        ASSERT_EQ(ids.Find(std::to_string(i)), i + 1) << i;
    EXPECT_EQ(ids.Find("7000"), 0);
    EXPECT_EQ(ids.Find("01"), 0);
    EXPECT_EQ(ids.Find(""), 20001);
    EXPECT_EQ(ids.Find(std::string("a\0b", 3)), 20002);
    EXPECT_EQ(ids.Find("a"), 0);
    EXPECT_EQ(LinkIndex::IdPositions().Find("1"), 0);
}

} // namespace
