#include <gtest/gtest.h>

#include "load_helpers.h"
#include "messages.h"
#include "text/vb_error.h"

using namespace quelmar;
using quelmar::test::CrLf;
using quelmar::test::LoadedSet;

namespace {

const std::string kWeaponsDef = CrLf({"begin_struct weapons.dat end=end_of_weapons", "int id is_id", "str name is_name",
                                      "mch kind 0=melee 1=ranged else=other", "end_struct"},
                                     false);
const std::string kWeaponsData =
    CrLf({"  1;//id", "  Knife;//name", "  0;//kind", "  2;//id", "  Bow;//name", "  1;//kind", "end_of_weapons"});

TEST(Reader, ReadsElementsWithTheirFieldsIdsAndNames)
{
    LoadedSet s;
    EXPECT_FALSE(s.Load("weapons", kWeaponsDef, kWeaponsData));
    EXPECT_TRUE(s.UI.Messages.empty());
    ASSERT_EQ(s.Ctx.Files.Count(), 1u);
    clsStructure& file = s.File(1);
    EXPECT_EQ(file.Name, "weapons.dat");
    EXPECT_EQ(file.BlockEndStr(), "end_of_weapons");
    EXPECT_FALSE(file.NotDeleteable());
    EXPECT_TRUE(file.Entries.Empty());
    ASSERT_EQ(file.SubStructs.Count(), 2u);

    const clsStructure& knife = file.Sub(1);
    EXPECT_EQ(knife.id(), "1");
    EXPECT_EQ(knife.Name, "Knife");
    EXPECT_EQ(knife.BlockEndStr(), "end_of_weapons");
    EXPECT_EQ(knife.ScriptBlock(), nullptr);
    ASSERT_EQ(knife.Entries.Count(), 3u);
    const clsStructureEntry& kind = knife.Entries.Item(3);
    EXPECT_EQ(kind.Typ(), "mch");
    EXPECT_EQ(kind.Name(), "kind");
    EXPECT_EQ(kind.Value, "0");
    EXPECT_EQ(kind.EntryCommand(), "mch kind 0=melee 1=ranged else=other");
    EXPECT_TRUE(knife.Entries.Item(1).IsId());
    EXPECT_TRUE(knife.Entries.Item(2).IsName());
    EXPECT_EQ(file.Sub(2).Name, "Bow");
    ASSERT_NE(file.ScriptBlock(), nullptr);
    EXPECT_EQ(file.ScriptBlock()->LineCount(), 3);
    EXPECT_EQ(file.BlockCommand(), "begin_struct weapons.dat end=end_of_weapons");
}

TEST(Reader, EndMarkerEndsTheListOnlyOnAnElementsFirstLine)
{
    // A line that merely begins with the marker ends the list and is used up; the second
    // block then reads the line after it. A marker in other letter case is a value.
    LoadedSet s;
    const std::string def = CrLf({"h a.dat end=END", "str v", "end_struct", "h b.dat", "str w", "end_struct"}, false);
    s.Load("a", def, CrLf({"END;x", "ENDING", "End", "after"}));
    ASSERT_EQ(s.Ctx.Files.Count(), 2u);
    // "h b.dat" has no end marker and no limit: it reads to the data's end, which fails it.
    ASSERT_EQ(s.File(1).SubStructs.Count(), 0u);
    EXPECT_EQ(s.File(1).Name, "a.dat");
    EXPECT_EQ(s.UI.Texts(), std::vector<std::string>{msg::ReadPastEnd});

    LoadedSet t;
    t.Load("a", CrLf({"h a.dat end=END", "str v", "str w", "end_struct"}, false), CrLf({"End", "END", "ENDx", "y"}));
    ASSERT_EQ(t.File(1).SubStructs.Count(), 1u);
    EXPECT_EQ(t.File(1).Sub(1).Entries.Item(2).Value, "END");  // not the first line: no test
}

TEST(Reader, ListaReadsExactlyItsCountAndReadOneIsCaseSensitive)
{
    LoadedSet s;
    const std::string def = CrLf({"h t.dat special=read_one", "begin_struct l special=lista", "int v", "end_struct",
                                  "begin_struct e special=LISTA", "int w", "end_struct", "end_struct"},
                                 false);
    s.Load("t", def, CrLf({"2", "5;", "6;", "0;//count", "rest"}));
    EXPECT_TRUE(s.UI.Messages.empty());
    ASSERT_EQ(s.File(1).SubStructs.Count(), 1u);
    const clsStructure& element = s.File(1).Sub(1);
    ASSERT_EQ(element.SubStructs.Count(), 2u);
    EXPECT_EQ(element.Sub(1).SubStructs.Count(), 2u);
    EXPECT_EQ(element.Sub(1).Sub(2).Entries.Item(1).Value, "6");
    EXPECT_TRUE(element.Sub(1).NotDeleteable());
    EXPECT_EQ(element.Sub(2).SubStructs.Count(), 0u);

    // READ_ONE is not the flag: the block goes on to a second pass, which hits the data end.
    LoadedSet t;
    t.Load("t", CrLf({"h t.dat special=READ_ONE", "int v", "end_struct"}, false), CrLf({"1;"}));
    EXPECT_EQ(t.UI.Texts(), std::vector<std::string>{msg::ReadPastEnd});
    EXPECT_EQ(t.File(1).SubStructs.Count(), 0u);
}

// Making a block's plan reads its definition lines only to look at them: the tokenizer is
// left where the reading of the elements leaves it (a load reads a field's line through the
// plan without the tokenizer), whether the plan was made by this block or by one before it.
TEST(Reader, MakingAPlanLeavesTheTokenizerWhereTheElementsLeaveIt)
{
    const std::string def = CrLf({"h t.dat end=stop", "str name is_name", "int n",
                                  "begin_struct counted special=lista,no_start_line", "int c", "end_struct",
                                  "end_struct"},
                                 false);
    for (const auto& [data, last] : std::vector<std::pair<std::string, std::string>>{
             {CrLf({"Alpha;", "0;//n", "stop"}), "begin_struct counted special=lista,no_start_line"},
             {CrLf({"Alpha;", "1;//n", "7;", "stop"}), "begin_struct counted special=lista,no_start_line"},
             {CrLf({"Alpha;", "1;//n", "7;", "Beta;", "0;//n", "stop"}),
              "begin_struct counted special=lista,no_start_line"}}) {
        LoadedSet s;
        s.Load("t", def, data);
        EXPECT_TRUE(s.UI.Messages.empty());
        EXPECT_EQ(s.Ctx.Parser.LineText(), last) << data;
    }
}

TEST(Reader, SkipLineAnyCaseAndNonFieldLinesUseUpDataLines)
{
    LoadedSet s;
    const std::string def =
        CrLf({"h t.dat end=end special=SKIP_LINE", "", "int a", "var x=1", "", "rubbish here", "int b", "end_struct"},
             false);
    s.Load("t", def, CrLf({"header line", "1;", "v", "e", "r", "2;", "end"}));
    EXPECT_TRUE(s.UI.Messages.empty());
    ASSERT_EQ(s.File(1).SubStructs.Count(), 1u);
    const clsStructure& e = s.File(1).Sub(1);
    ASSERT_EQ(e.Entries.Count(), 2u);  // fewer fields than data lines
    EXPECT_EQ(e.Entries.Item(1).Value, "1");
    EXPECT_EQ(e.Entries.Item(2).Value, "2");
    EXPECT_EQ(e.Name, "t.dat-entry");  // no is_name field
    EXPECT_EQ(e.id(), "");
}

TEST(Reader, LaterIdAndNameFieldsWinAndValuesKeepTrailingSpace)
{
    LoadedSet s;
    s.Load("t",
           CrLf({"h t.dat read_one special=read_one", "int a is_id", "str n is_name", "int b is_id", "str m is_name",
                 "end_struct"},
                false),
           CrLf({"1;", "first ;//c", "2;", "second ;//c"}));
    const clsStructure& e = s.File(1).Sub(1);
    EXPECT_EQ(e.id(), "2");
    EXPECT_EQ(e.Name, "second ");
}

TEST(Reader, NestedBlocksGetMarkersAndTheStartLineFeedsTheirCount)
{
    LoadedSet s;
    const std::string def = CrLf({"h t.dat end=stop", "str name is_name",
                                  "begin_struct items start=<items> end=</items>", "str item is_name", "end_struct",
                                  "int n", "begin_struct counted special=lista,no_start_line", "int c", "end_struct",
                                  "end_struct"},
                                 false);
    s.Load("t", def,
           CrLf({"Alpha;", "<items>", "a1;", "a2;", "</items>", "1;//n", "7;", "Beta;", "<items>", "</items>", "0;",
                 "stop"}));
    EXPECT_TRUE(s.UI.Messages.empty()) << s.UI.Texts()[0];
    ASSERT_EQ(s.File(1).SubStructs.Count(), 2u);
    const clsStructure& alpha = s.File(1).Sub(1);
    ASSERT_EQ(alpha.SubStructs.Count(), 2u);
    const clsStructure& items = alpha.Sub(1);
    EXPECT_EQ(items.Name, "items");
    EXPECT_EQ(items.BlockStartStr(), "<items>");
    EXPECT_EQ(items.BlockEndStr(), "</items>");
    ASSERT_EQ(items.SubStructs.Count(), 2u);
    EXPECT_EQ(items.Sub(2).Name, "a2");
    EXPECT_FALSE(items.Sub(2).NotDeleteable());
    // With no_start_line the count is the last data line this element's own pass read.
    ASSERT_EQ(alpha.Sub(2).SubStructs.Count(), 1u);
    EXPECT_EQ(alpha.Sub(2).Sub(1).Entries.Item(1).Value, "7");
    const clsStructure& beta = s.File(1).Sub(2);
    EXPECT_EQ(beta.Sub(1).SubStructs.Count(), 0u);
    EXPECT_EQ(beta.Sub(2).SubStructs.Count(), 0u);
    EXPECT_EQ(s.Ctx.CurrentBlockName, "t.dat");
}

} // namespace

TEST(Reader, EveryFieldKnowsTheDataLineItWasReadFrom)
{
    // Lines used up without a field (a nested block's start line) count as well: the number
    // is the line's place in the file.
    LoadedSet s;
    const std::string def = CrLf({"begin_struct q.dat end=end_q", "int id is_id",
                                  "begin_struct steps start=steps end=end_steps", "str text", "end_struct", "str name is_name",
                                  "end_struct"},
                                 false);
    EXPECT_FALSE(s.Load("q", def, CrLf({"7;", "steps", "a;", "b;", "end_steps", "Seven;", "end_q"})));
    ASSERT_EQ(s.File(1).SubStructs.Count(), 1u);
    const clsStructure& quest = s.File(1).Sub(1);
    EXPECT_EQ(quest.Entries.Item(1).SourceLine, 1u);
    EXPECT_EQ(quest.Entries.Item(2).SourceLine, 6u);
    const clsStructure& steps = quest.Sub(1);
    ASSERT_EQ(steps.SubStructs.Count(), 2u);
    EXPECT_EQ(steps.Sub(1).Entries.Item(1).SourceLine, 3u);
    EXPECT_EQ(steps.Sub(2).Entries.Item(1).SourceLine, 4u);
}

TEST(Reader, ALineWithAReferenceReadsWithTheVariablesOfItsElementsTime)
{
    // The body is walked once for all elements; a line with a reference still follows the
    // clock behind "Zeit" from one element to the next.
    LoadedSet s;
    std::time_t now = 1700000000;
    s.Ctx.Parser.Clock = [&now] { return now += 60; };
    const std::string def = CrLf({"h a.dat end=END", "int id is_id", "str at%Zeit%", "end_struct"}, false);
    EXPECT_FALSE(s.Load("a", def, CrLf({"1;", "0;", "2;", "0;", "3;", "0;", "END"})));
    ASSERT_EQ(s.File(1).SubStructs.Count(), 3u);
    const std::string first = s.File(1).Sub(1).Entries.Item(2).Name();
    const std::string second = s.File(1).Sub(2).Entries.Item(2).Name();
    const std::string third = s.File(1).Sub(3).Entries.Item(2).Name();
    EXPECT_EQ(first.rfind("at", 0), 0u);
    EXPECT_EQ(first.find('%'), std::string::npos);
    EXPECT_NE(first, second);
    EXPECT_NE(second, third);
}
