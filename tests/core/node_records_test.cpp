#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "data/structure.h"
#include "load_helpers.h"
#include "workbench/new_id.h"
#include "workbench/field_edit.h"

using namespace quelmar;
using quelmar::test::CrLf;
using quelmar::test::LoadedSet;

namespace {

// Two lists of weapons whose elements each hold a nested list read through one definition.
const std::string kDef = CrLf({"begin_struct weapons.dat end=end_of_weapons", "int id is_id", "str name is_name",
                               "begin_struct upgrades start=begin_upgrades end=end_upgrades special=keep_me",
                               "str upgrade", "end_struct", "end_struct"},
                              false);
const std::string kData = CrLf({"  1;//id", "  Knife;//name", "  begin_upgrades", "    Sharp;//upgrade",
                                "    Sharper;//upgrade", "  end_upgrades", "  2;//id", "  Bow;//name",
                                "  begin_upgrades", "    Taut;//upgrade", "  end_upgrades", "end_of_weapons"});

TEST(NodeRecords, NodesOfOneDefinitionShareOneRecordAndASetterChangesOnlyItsNode)
{
    LoadedSet s;
    ASSERT_FALSE(s.Load("weapons", kDef, kData));
    clsStructure& file = s.File(1);
    ASSERT_EQ(file.SubStructs.Count(), 2u);
    clsStructure& knife = file.Sub(1);
    clsStructure& bow = file.Sub(2);
    // The elements of a list, and the nested blocks of one definition line, hold one record.
    EXPECT_TRUE(knife.Def().SameAs(bow.Def()));
    clsStructure& sharp = knife.Sub(1);
    clsStructure& taut = bow.Sub(1);
    EXPECT_TRUE(sharp.Def().SameAs(taut.Def()));
    ASSERT_EQ(sharp.SubStructs.Count(), 2u);
    ASSERT_EQ(taut.SubStructs.Count(), 1u);
    EXPECT_TRUE(sharp.Sub(1).Def().SameAs(sharp.Sub(2).Def()));
    EXPECT_TRUE(sharp.Sub(1).Def().SameAs(taut.Sub(1).Def()));
    EXPECT_EQ(taut.BlockStartStr(), "begin_upgrades");
    EXPECT_EQ(taut.BlockEndStr(), "end_upgrades");
    EXPECT_EQ(taut.Specials(), "keep_me");
    EXPECT_EQ(taut.Sub(1).BlockEndStr(), "end_upgrades");
    EXPECT_EQ(knife.BlockEndStr(), "end_of_weapons");
    EXPECT_TRUE(taut.NotDeleteable());
    EXPECT_EQ(taut.StartLine(), 9u);
    EXPECT_EQ(taut.EndLine(), 11u);

    // A change goes to the node it is made on and to no other holder of the record.
    taut.SetSpecials("cannot_save");
    taut.Sub(1).SetBlockEndStr("other_end");
    EXPECT_EQ(taut.Specials(), "cannot_save");
    EXPECT_EQ(sharp.Specials(), "keep_me");
    EXPECT_EQ(taut.BlockStartStr(), "begin_upgrades");
    EXPECT_EQ(taut.ScriptBlock(), sharp.ScriptBlock());
    EXPECT_EQ(taut.Sub(1).BlockEndStr(), "other_end");
    EXPECT_EQ(sharp.Sub(1).BlockEndStr(), "end_upgrades");
    EXPECT_EQ(sharp.Sub(2).BlockEndStr(), "end_upgrades");
    EXPECT_FALSE(taut.Def().SameAs(sharp.Def()));
}

TEST(NodeRecords, ThePartTakesOverTheDefinitionAndMovesKeepEverything)
{
    clsStructure a;
    a.Name = "a";
    a.SetBlockEndStr("end_a");
    a.SetBlockCommand("begin_struct a.dat end=end_a");
    EXPECT_EQ(a.Part(), nullptr);
    clsStructure b;
    b.ShareDef(a.Def());
    a.Block().NotDeleteable = true;  // a part made now holds the definition from here on
    a.Block().EndLine = 7;
    a.Keep().Trailing = "rest";
    EXPECT_EQ(a.BlockEndStr(), "end_a");
    EXPECT_TRUE(a.Def().SameAs(b.Def()));
    a.SetBlockEndStr("end_a2");
    EXPECT_EQ(b.BlockEndStr(), "end_a");
    EXPECT_EQ(b.Part(), nullptr);

    clsStructure moved(std::move(a));
    EXPECT_EQ(moved.BlockEndStr(), "end_a2");
    EXPECT_EQ(moved.BlockCommand(), "begin_struct a.dat end=end_a");
    EXPECT_TRUE(moved.NotDeleteable());
    EXPECT_EQ(moved.EndLine(), 7u);
    ASSERT_NE(moved.Kept(), nullptr);
    EXPECT_EQ(moved.Kept()->Trailing, "rest");
    EXPECT_EQ(a.Part(), nullptr);  // what is moved from holds nothing
    EXPECT_TRUE(a.BlockEndStr().empty());

    // Assigned over a node with a part and over one without.
    b = std::move(moved);
    EXPECT_EQ(b.BlockEndStr(), "end_a2");
    EXPECT_EQ(b.EndLine(), 7u);
    clsStructure c;
    c.SetBlockEndStr("end_c");
    b = std::move(c);
    EXPECT_EQ(b.BlockEndStr(), "end_c");
    EXPECT_EQ(b.Part(), nullptr);
    EXPECT_EQ(b.EndLine(), 0u);
}

TEST(NodeRecords, APartMadeLargerKeepsItsLinesFlagsAndDefinition)
{
    clsStructure b;
    b.SetBlockEndStr("end_b");
    b.Lines().StartLine = 3;
    b.Lines().EndLine = 9;
    b.Lines().EndNotRead = true;
    EXPECT_EQ(b.Kept(), nullptr);
    EXPECT_TRUE(b.id().empty());
    b.Keep().Trailing = "rest";  // now the larger part
    b.SetId("7");
    EXPECT_EQ(b.StartLine(), 3u);
    EXPECT_EQ(b.EndLine(), 9u);
    EXPECT_TRUE(b.EndNotRead() && !b.NotDeleteable());
    EXPECT_EQ(b.BlockEndStr(), "end_b");
    EXPECT_EQ(b.Kept()->Trailing, "rest");
    EXPECT_EQ(b.id(), "7");
    clsStructure moved(std::move(b));
    EXPECT_EQ(moved.EndLine(), 9u);
    EXPECT_EQ(moved.id(), "7");
}

TEST(NodeRecords, LineNumbersAndFlagsOfAPartKeepEachOther)
{
    clsStructure b;
    BlockPart& part = b.Block();
    part.StartLine = BlockPart::LineOf(BlockPart::kLastLine);
    part.EndLine = BlockPart::LineOf(BlockPart::kLastLine);
    EXPECT_FALSE(b.NotDeleteable() || b.StoppedAtLimit() || b.EndNotRead());
    part.NotDeleteable = true;
    part.StoppedAtLimit = true;
    part.EndNotRead = true;
    EXPECT_EQ(b.StartLine(), BlockPart::kLastLine);
    EXPECT_EQ(b.EndLine(), BlockPart::kLastLine);
    EXPECT_TRUE(b.NotDeleteable() && b.StoppedAtLimit() && b.EndNotRead());
    part.StartLine = BlockPart::LineOf(1);
    part.EndLine = BlockPart::LineOf(0);
    part.StoppedAtLimit = false;
    EXPECT_EQ(b.StartLine(), 1u);
    EXPECT_EQ(b.EndLine(), 0u);
    EXPECT_TRUE(b.NotDeleteable() && !b.StoppedAtLimit() && b.EndNotRead());
    // A line no part can hold reads as none rather than as another line.
    EXPECT_EQ(BlockPart::LineOf(BlockPart::kLastLine + 1), 0u);
    EXPECT_EQ(BlockPart::LineOf(UINT32_MAX), 0u);
}

TEST(NodeRecords, AnElementsIdIsItsLastIdFieldsValueUnlessItWasGivenAnother)
{
    LoadedSet s;
    const std::string def = CrLf({"begin_struct w.dat end=end_w", "int id is_id", "str name is_name",
                                  "int alt is_id", "end_struct"},
                                 false);
    ASSERT_FALSE(s.Load("w", def, CrLf({"  1;//id", "  Knife;//name", "  71;//alt", "end_w"})));
    clsStructure& knife = s.File(1).Sub(1);
    EXPECT_EQ(knife.id(), "71");  // the later of two id fields
    EXPECT_EQ(knife.Part(), nullptr);  // nothing held beside the fields for it

    // An edit of the id field is an edit of the id, one change of the tree.
    const unsigned long version = s.Ctx.TreeVersion;
    SetFieldValue(s.Ctx, "1-1", 3, "72");
    EXPECT_EQ(knife.id(), "72");
    EXPECT_EQ(s.Ctx.TreeVersion, version + 1);
    SetFieldValue(s.Ctx, "1-1", 1, "5");  // the earlier one makes the id its own
    EXPECT_EQ(knife.id(), "5");
    EXPECT_EQ(knife.Entries.Item(3).Value, "72");

    // An id other than the fields' is held until the fields say the same again.
    knife.SetId("900");
    EXPECT_EQ(knife.id(), "900");
    knife.Entries.Item(3).Value = "901";
    EXPECT_EQ(knife.id(), "900");
    knife.SetId("901");
    EXPECT_EQ(knife.id(), "901");
    knife.Entries.Item(3).Value = "902";
    EXPECT_EQ(knife.id(), "902");
    knife.SetId("");  // an empty id is an id like any other
    EXPECT_TRUE(knife.id().empty());

    // A copy has the id of what it was made from, whichever way that holds it.
    EXPECT_TRUE(CloneElement(knife)->id().empty());
    knife.SetId("902");
    const auto copy = CloneElement(knife);
    EXPECT_EQ(copy->id(), "902");
}

class NodeIds : public ::testing::TestWithParam<std::string> {};

TEST_P(NodeIds, AnIdKeepsItsBytesAndAnEmptyOneMakesNoPart)
{
    const std::string id = GetParam();
    clsStructure e;
    e.SetBlockEndStr("end");
    e.SetId(id);
    EXPECT_EQ(e.id(), id);
    EXPECT_EQ(e.Part() != nullptr, !id.empty());
    EXPECT_EQ(e.BlockEndStr(), "end");
    clsStructure moved(std::move(e));
    EXPECT_EQ(moved.id(), id);
    moved.SetId("");
    EXPECT_TRUE(moved.id().empty());
    moved.SetId(id);
    EXPECT_EQ(moved.id(), id);
}

INSTANTIATE_TEST_SUITE_P(Ids, NodeIds,
                         ::testing::Values(std::string(), "0", "1234567", "12345678", "-1x",
                                           std::string("a\0b", 3), std::string(40, '9')));

// Names on both sides of the inline limit, each made from a plain text and from a shared one.
class NameTexts : public ::testing::TestWithParam<std::string> {};

TEST_P(NameTexts, KeepTheirBytesThroughEveryFormCopyMoveAndAssignment)
{
    const std::string text = GetParam();
    const SharedText shared(text);
    const NameText fromShared(shared);
    EXPECT_EQ(fromShared.view(), text);
    if (!text.empty()) {
        EXPECT_EQ(fromShared.Shared().c_str(), shared.c_str());  // held, not copied
    }
    const NameText own(text);
    const NameText fromValue{ValueText(text)};
    EXPECT_EQ(own, fromShared);
    EXPECT_EQ(fromValue.view(), text);
    EXPECT_EQ(own.size(), text.size());
    EXPECT_EQ(own.Shared(), shared);

    for (const NameText* from : {&fromShared, &own}) {
        NameText copy(*from);
        NameText moved(std::move(copy));
        EXPECT_EQ(moved.view(), text);
        EXPECT_TRUE(copy.empty());  // a moved-from name is empty, never dangling
        NameText other("something else entirely");
        other = *from;
        EXPECT_EQ(other.view(), text);
        other = std::move(moved);
        EXPECT_EQ(other.view(), text);
        if (!text.empty()) {
            other = other.view().substr(1);  // a part of its own text
            EXPECT_EQ(other.view(), text.substr(1));
        }
        other = shared;
        other = other;  // self-assignment
        EXPECT_EQ(other.view(), text);
        EXPECT_EQ(other + "|" + own, text + "|" + text);
    }
}

INSTANTIATE_TEST_SUITE_P(Names, NameTexts,
                         ::testing::Values(std::string(), "a", "1234567", "12345678", std::string("a\0b", 3),
                                           std::string(8, '\xff'), std::string(300, 'x'), "House Zanqu-entry"));

} // namespace
