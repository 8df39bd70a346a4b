#include <gtest/gtest.h>

#include <set>

#include "app/commands.h"
#include "data/new_entry.h"
#include "editing/entries.h"
#include "view/page.h"
#include "load_helpers.h"
#include "messages.h"
#include "saving/writer.h"

using namespace quelmar;
using quelmar::test::CrLf;
using quelmar::test::LoadedSet;

namespace {

// The shape, the values and the kept lines of a tree as text.
void Dump(const clsStructure& node, std::string& out, int depth = 0)
{
    const std::string indent(static_cast<std::size_t>(depth) * 2, ' ');
    out += indent + "[" + node.Name + "|" + node.id() + "|" + node.BlockStartStr() + "|" + node.BlockEndStr() + "]\n";
    for (const auto& f : node.Entries)
        out += indent + " " + f.Name() + "=" + f.Value + "\n";
    if (node.Kept()) {
        for (const auto& k : node.Kept()->Lines)
            out += indent + " kept " + k + "\n";
        if (node.Kept()->HasSkipped)
            out += indent + " skipped " + node.Kept()->Skipped + "\n";
        if (!node.Kept()->Trailing.empty())
            out += indent + " trailing " + node.Kept()->Trailing + "\n";
    }
    for (const auto& sub : node.SubStructs)
        Dump(*sub, out, depth + 1);
}

std::string DumpFiles(const AppContext& ctx)
{
    std::string out;
    for (const auto& f : ctx.Files)
        Dump(*f, out);
    return out;
}

std::string KeepLayoutText(AppContext& ctx, const clsStructure& S)
{
    const SaveLayout layout = LayoutOf(ctx, S);
    return BuildSaveText(ctx, S, &layout);
}

struct FormCase {
    const char* label;
    std::string definition;
    std::string data;
    std::string written;  // in the game's format; empty: the data itself
};

class LosslessSave : public ::testing::TestWithParam<FormCase> {};

// Every line the load read comes back: in the game's format the next load gives the same
// tree (kept lines included), and keeping the layout gives back the very bytes.
TEST_P(LosslessSave, EveryLineComesBack)
{
    const FormCase& c = GetParam();
    LoadedSet s;
    ASSERT_FALSE(s.Load("t", c.definition, c.data));
    ASSERT_TRUE(s.UI.Messages.empty()) << s.UI.Messages[0].Text;
    const std::string text = BuildSaveText(s.Ctx, s.File(1));
    EXPECT_EQ(text, c.written.empty() ? c.data : c.written);
    EXPECT_EQ(KeepLayoutText(s.Ctx, s.File(1)), c.data);

    LoadedSet again;
    ASSERT_FALSE(again.Load("t", c.definition, text));
    EXPECT_EQ(DumpFiles(again.Ctx), DumpFiles(s.Ctx));
    EXPECT_EQ(BuildSaveText(again.Ctx, again.File(1)), text);

    // The save itself goes through, in both forms.
    for (const bool keep : {false, true}) {
        LoadedSet saved;
        ASSERT_FALSE(saved.Load("t", c.definition, c.data));
        saved.Ctx.KeepLayout = keep;
        saved.Ctx.ShownFileIndex = 1;
        EXPECT_TRUE(menFileSave(saved.Ctx)) << saved.UI.Messages.back().Text;
        EXPECT_EQ(saved.Set.ReadData("t.dat"), keep ? c.data : text);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Forms, LosslessSave,
    ::testing::Values(
        FormCase{"VarLine", CrLf({"h t.dat end=E", "int id is_id", "var x=1", "str n", "end_struct"}, false),
                 CrLf({"  1;//id", "  anything at all", "  a;//n", "  2;//id", "x", "  b;//n", "E"}), ""},
        FormCase{"EmptyBodyLine", CrLf({"h t.dat end=E", "int a", "", "int b", "end_struct"}, false),
                 CrLf({"  1;//a", "  (spare)", "  2;//b", "E"}), ""},
        FormCase{"UnknownBodyLine", CrLf({"h t.dat end=E", "int a", "note this line", "int b", "end_struct"}, false),
                 CrLf({"  1;//a", "", "  2;//b", "E"}), ""},
        FormCase{"SkipLineInANestedBlock",
                 CrLf({"h t.dat end=E", "int id", "begin_struct l start=S end=X special=skip_line", "int v",
                       "end_struct", "end_struct"},
                      false),
                 CrLf({"  1;//id", "  S", "  the list's own header", "    7;//v", "  X", "E"}), ""},
        FormCase{"SkipLineOnAHeaderWithoutStart",
                 CrLf({"h t.dat end=E special=skip_line", "int a", "end_struct"}, false),
                 CrLf({"version 3", "  1;//a", "E"}), ""},
        FormCase{"WriteAfterListsBeforeANestedBlock",
                 CrLf({"h t.dat end=E", "int late special=write_after_lists", "begin_struct l start=s end=f",
                       "int v", "end_struct", "end_struct"},
                      false),
                 CrLf({"  1;//late", "  s", "    2;//v", "  f", "E"}), ""},
        FormCase{"FieldAfterANestedBlock",
                 CrLf({"h t.dat end=E", "begin_struct l start=s end=f", "int v", "end_struct", "int after",
                       "end_struct"},
                      false),
                 CrLf({"  s", "    2;//v", "  f", "  3;//after", "E"}), ""},
        FormCase{"NestedStartLineThatIsNoMarker",
                 CrLf({"h t.dat end=E", "int id", "begin_struct l end=f", "int v", "end_struct", "end_struct"}, false),
                 CrLf({"  1;//id", "  the list:", "    2;//v", "  f", "E"}), ""},
        FormCase{"NestedReadOneWithAnEndMarker",
                 CrLf({"h t.dat end=E", "int id", "begin_struct one start=s end=f special=read_one", "int v",
                       "end_struct", "int w", "end_struct"},
                      false),
                 CrLf({"  1;//id", "  s", "    2;//v", "  3;//w", "E"}), ""},
        FormCase{"ReadOneTopLevelBlockWithAnEndMarker",
                 CrLf({"h t.dat end=E special=read_one", "int a", "end_struct"}, false), CrLf({"  1;//a", "E"}), ""},
        FormCase{"TextBehindTheLastEndMarker", CrLf({"h t.dat end=E", "int a", "end_struct"}, false),
                 CrLf({"  1;//a", "E", "notes of the author", "", "  more"}), ""},
        FormCase{"CommentsAndIndentation",
                 CrLf({"h t.dat end=E", "int id is_id", "str s special=no_comment", "end_struct"}, false),
                 CrLf({"\t1;// the id  (the quest script uses this)", "      two words;note", "E ; end"}),
                 CrLf({"  1;//id", "  two words", "E"})},
        FormCase{"CountLineWithAComment",
                 CrLf({"h t.dat end=E", "int id", "begin_struct l special=lista", "int v", "end_struct", "end_struct"},
                      false),
                 CrLf({"  1;//id", "2 ;// two of them", "    7;//v", "    8;//v", "E"}),
                 CrLf({"  1;//id", "2", "    7;//v", "    8;//v", "E"})},
        FormCase{"LineFeedsAlone", CrLf({"h t.dat end=E", "int a", "end_struct"}, false), "  1;//a\n  2;//a\nE\n",
                 CrLf({"  1;//a", "  2;//a", "E"})},
        FormCase{"NoLineEndAtTheEnd", CrLf({"h t.dat end=E", "int a", "end_struct"}, false), "  1;//a\r\nE",
                 CrLf({"  1;//a", "E"})}),
    [](const ::testing::TestParamInfo<FormCase>& info) { return std::string(info.param.label); });

// Keeping the layout, a changed value replaces only its value part; added elements are
// written in the game's format; a deleted element's lines go with it.
TEST(KeepLayoutSave, EditsTouchOnlyTheirLines)
{
    const std::string def =
        CrLf({"h t.dat end=E", "int id is_id", "str s special=no_comment", "begin_struct l special=lista", "int v",
              "end_struct", "var x=1", "end_struct"},
             false);
    const std::string data = CrLf({"\t1;// the id", "      two words;note", "1 ;// one", "      7 ;// seven",
                                   "  kept as it is", "  2;//id", "  b", "0", "  ?", "E  ;end"});
    LoadedSet s;
    ASSERT_FALSE(s.Load("t", def, data));
    ASSERT_EQ(s.File(1).SubStructs.Count(), 2u);
    clsStructure& first = s.File(1).Sub(1);
    first.Entries.Item(1).Value = "5";
    first.Entries.Item(2).Value = "x";
    first.Sub(1).Sub(1).Entries.Item(1).Value = "70";
    BuildNewEntry(s.Ctx, first.Sub(1));
    s.File(1).SubStructs.Remove(2);
    BuildNewEntry(s.Ctx, s.File(1));

    const std::string text = KeepLayoutText(s.Ctx, s.File(1));
    EXPECT_EQ(text, CrLf({"\t5;// the id", "      x;note", "2;// one", "      70;// seven", "    0;//v",
                          "  kept as it is", "  0;//id", "  0", "1", "    0;//v", "0;", "E  ;end"}));

    // What was written reads back as the tree is.
    LoadedSet again;
    ASSERT_FALSE(again.Load("t", def, text));
    EXPECT_EQ(BuildSaveText(again.Ctx, again.File(1)), BuildSaveText(s.Ctx, s.File(1)));
}

// Elements added to a definition whose lines the reader uses up without fields get a
// default line for each, so that the next load reads them as they were built.
TEST(LosslessSaveNew, AddedElementsOfDefinitionsWithLinesWithoutFields)
{
    const std::string def = CrLf({"h t.dat end=E", "int id is_id", "var x=1", "begin_struct l end=f", "int v",
                                  "end_struct", "begin_struct m start=s end=g special=skip_line", "int w",
                                  "end_struct", "end_struct"},
                                 false);
    LoadedSet s;
    ASSERT_FALSE(s.Load("t", def, CrLf({"E"})));
    BuildNewEntry(s.Ctx, s.File(1));
    BuildNewEntry(s.Ctx, s.File(1));
    const std::string text = BuildSaveText(s.Ctx, s.File(1));
    LoadedSet again;
    ASSERT_FALSE(again.Load("t", def, text));
    ASSERT_TRUE(again.UI.Messages.empty()) << again.UI.Messages[0].Text;
    EXPECT_EQ(BuildSaveText(again.Ctx, again.File(1)), text);
    EXPECT_EQ(again.File(1).SubStructs.Count(), 2u);
    s.Ctx.ShownFileIndex = 1;
    EXPECT_TRUE(menFileSave(s.Ctx)) << s.UI.Messages.back().Text;
}

} // namespace

namespace {

void CollectLineArrays(const clsStructure& node, std::set<const void*>& arrays, int& blocks)
{
    if (node.ScriptBlock()) {
        arrays.insert(node.ScriptBlock()->SharedStore()->all.get());
        ++blocks;
    }
    for (const auto& sub : node.SubStructs)
        CollectLineArrays(*sub, arrays, blocks);
}

// A definition nested hundreds deep keeps each of its lines once: every nested block's
// body is a range of the lines of the block it was cut from. It reads and saves as any other.
TEST(DeepDefinition, NestedBodiesShareTheirLines)
{
    constexpr int kDepth = 800;
    std::string def = "h t.dat end=E\r\nint id\r\n";
    std::string data = "  1;//id\r\n";
    std::string tail;
    for (int d = 1; d <= kDepth; ++d) {
        def += "begin_struct l" + std::to_string(d) + " special=read_one,no_start_line\r\nint v\r\n";
        data += std::string(static_cast<std::size_t>(2 * d + 2), ' ') + std::to_string(d) + ";//v\r\n";
    }
    for (int d = 1; d <= kDepth; ++d)
        def += "end_struct\r\n";
    def += "end_struct";
    data += "E\r\n";
    LoadedSet s;
    ASSERT_FALSE(s.Load("t", def, data));
    ASSERT_TRUE(s.UI.Messages.empty()) << s.UI.Messages[0].Text;
    std::set<const void*> arrays;
    int blocks = 0;
    CollectLineArrays(s.File(1), arrays, blocks);
    EXPECT_EQ(blocks, kDepth + 1);
    EXPECT_EQ(arrays.size(), 1u);
    EXPECT_TRUE(BuildSaveText(s.Ctx, s.File(1)) == data);
}

} // namespace

namespace {

// A file read again after another program changed it: a save that keeps the layout writes
// the lines of the new reading, not of the first.
TEST(KeepLayoutSave, AFileReadAgainKeepsItsNewLines)
{
    const std::string def = CrLf({"h t.dat end=E", "int id", "var x=1", "end_struct"}, false);
    LoadedSet s;
    ASSERT_FALSE(s.Load("t", def, CrLf({"  1;//id", "  first", "E"})));
    const std::string changed = CrLf({"\t2 ;// new", "other line", "  3;//id", "x", "E ;end", "notes"});
    s.Set.Data("t.dat", changed);
    ASSERT_TRUE(ReadFileAgain(s.Ctx, s.Set.DataDir + quelmar::test::kSep + "t.dat"));
    EXPECT_EQ(KeepLayoutText(s.Ctx, s.File(1)), changed);
    s.Ctx.KeepLayout = true;
    s.Ctx.ShownFileIndex = 1;
    EXPECT_TRUE(menFileSave(s.Ctx)) << s.UI.Messages.back().Text;
    EXPECT_EQ(s.Set.ReadData("t.dat"), changed);
}

} // namespace

namespace {

// A copy of an element whose definition uses data lines up without fields carries those
// lines: the save writes them for the copy too, and the next load reads the copy as it is.
TEST(LosslessSaveNew, ADuplicateKeepsItsLinesWithoutFields)
{
    const std::string def = CrLf({"h t.dat end=E", "int id is_id", "var x=1", "str n", "end_struct"}, false);
    LoadedSet s;
    ASSERT_FALSE(s.Load("t", def, CrLf({"  1;//id", "  a kept line", "  a;//n", "E"})));
    ShowFile(s.Ctx, "t.dat");
    SelectListRow(s.Ctx, 0);
    s.UI.InputAnswers = {std::string("2")};
    menDuplicateEntry(s.Ctx);
    ASSERT_EQ(s.File(1).SubStructs.Count(), 2u);
    const std::string expected = CrLf({"  1;//id", "  a kept line", "  a;//n", "  2;//id", "  a kept line", "  a;//n", "E"});
    EXPECT_EQ(BuildSaveText(s.Ctx, s.File(1)), expected);
    EXPECT_EQ(KeepLayoutText(s.Ctx, s.File(1)), expected);
}

} // namespace
