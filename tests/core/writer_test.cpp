/*
 * Checks the text BuildSaveText makes of a loaded tree against literal lines. The table cases and
 * the first node test go through ExpectRoundTrip: load, save, compare, load the saved text with
 * the same definition, then compare both trees through their dumps. The later tests look at what a
 * reread cannot show, such as a value changed after loading, and at the small helpers for
 * indentation and comments. Each load has a LoadedSet of its own, so no tree or message carries
 * over to the next.
 */
#include <gtest/gtest.h>

#include "load_helpers.h"
#include "messages.h"
#include "saving/writer.h"

using namespace quelmar;
using quelmar::test::CrLf;
using quelmar::test::LoadedSet;
using quelmar::test::ReadFile;

namespace {

// The shape and the values of a tree as text, for comparing a tree with its reread self.
void Dump(const clsStructure& node, std::string& out, int depth = 0)
{
    const std::string indent(static_cast<std::size_t>(depth) * 2, ' ');
    // The markers are part of the dump, so two trees with equal values but different block ends
    // still differ.
    out += indent + "[" + node.Name + "|" + node.id() + "|" + node.BlockStartStr() + "|" + node.BlockEndStr() + "]\n";
    for (const auto& f : node.Entries)
        out += indent + " " + f.Name() + "=" + f.Value + "\n";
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

// Loads `data` through `definition`, saves file `shown` and expects `written`; then reads
// what was written back and expects the same tree, which saves to the same text again.
void ExpectRoundTrip(const std::string& definition, const std::string& data, const std::string& written,
                     int shown = 1)
{
    LoadedSet s;
    // A fatal gtest check returns from this function only; the test that called it goes on with
    // its next statement.
    ASSERT_FALSE(s.Load("t", definition, data));
    ASSERT_TRUE(s.UI.Messages.empty()) << s.UI.Messages[0].Text;
    const std::string text = BuildSaveText(s.Ctx, s.File(shown));
    EXPECT_EQ(text, written);
    EXPECT_EQ(s.Ctx.WriteLevel, 0);

    LoadedSet again;
    ASSERT_FALSE(again.Load("t", definition, text));
    ASSERT_TRUE(again.UI.Messages.empty()) << again.UI.Messages[0].Text;
    EXPECT_EQ(DumpFiles(again.Ctx), DumpFiles(s.Ctx));
    // The first save may change the layout, as when a tab before a value becomes two spaces; from
    // then on the text must stay the same.
    EXPECT_EQ(BuildSaveText(again.Ctx, again.File(shown)), text);
}

// The label becomes part of the gtest name, so it must be unique and hold only letters, digits and
// underscores.
struct WriteCase {
    const char* label;
    std::string definition;
    std::string data;
    std::string written;  // empty: the data itself
};

class Writer : public ::testing::TestWithParam<WriteCase> {};

TEST_P(Writer, WritesTheGamesFormatAndReadsBack)
{
    const WriteCase& c = GetParam();
    ExpectRoundTrip(c.definition, c.data, c.written.empty() ? c.data : c.written);
}

// In the LISTA case element 1 has two entries, so an unindented 2 stands before them, while
// element 2 writes 0 and no entries. In the comments case the spaces before a value are dropped,
// but the one between the value and its semicolon is kept as data.
INSTANTIATE_TEST_SUITE_P(
    Cases, Writer,
    ::testing::Values(
        WriteCase{"Example", ReadFile(QUELMAR_EXAMPLES_DIR "/small/program/weapons.cfg"),
                  ReadFile(QUELMAR_EXAMPLES_DIR "/small/data/weapons.dat"), ""},
        WriteCase{"CommentsAndIndentationAreRewritten",
                  CrLf({"h t.dat end=E", "int id is_id", "str s", "end_struct"}, false),
                  CrLf({"\t1;// the id", "      two words ;x", "E"}),
                  CrLf({"  1;//id", "  two words ;//s", "E"})},
        WriteCase{"NoCommentWritesTheValueAlone",
                  CrLf({"h t.dat end=E", "int a special=no_comment", "int b special=No_Comment", "end_struct"}, false),
                  CrLf({"  5", "  6;//b", "E"}), ""},
        WriteCase{"ListaWritesItsCountAndAnEmptyOneZero",
                  CrLf({"h t.dat end=E", "int id is_id", "begin_struct l special=LISTA", "int v", "end_struct",
                        "end_struct"},
                       false),
                  CrLf({"  1;//id", "2", "    7;//v", "    8;//v", "  2;//id", "0", "E"}), ""},
        WriteCase{"FieldsAfterListsGoAfterTheNestedBlocks",
                  CrLf({"h t.dat end=E", "int a", "begin_struct n start=S end=X", "int v", "end_struct",
                        "int z special=write_after_lists", "end_struct"},
                       false),
                  CrLf({"  1;//a", "  S", "    2;//v", "  X", "  3;//z", "E"}), ""},
        WriteCase{"NestedMarkersStandAtTheirElementsIndentation",
                  CrLf({"h t.dat end=E", "begin_struct a start=SA end=EA", "begin_struct b start=SB end=EB",
                        "str deep", "end_struct", "end_struct", "end_struct"},
                       false),
                  CrLf({"  SA", "    SB", "      x;//deep", "    EB", "  EA", "E"}), ""},
        WriteCase{"TopLevelStartMarkerWithSkipLine",
                  CrLf({"h t.dat start=BEGIN end=E special=skip_line", "int a", "end_struct"}, false),
                  CrLf({"BEGIN", "  1;//a", "E"}), ""},
        WriteCase{"EmptyBlockWritesOnlyItsMarkers",
                  CrLf({"h t.dat start=BEGIN end=E special=skip_line", "int a", "end_struct"}, false),
                  CrLf({"BEGIN", "E"}), ""}),
    [](const ::testing::TestParamInfo<WriteCase>& info) { return std::string(info.param.label); });

TEST(WriterNodes, WriteFirstWritesTheNamedNodesBeforeTheShownOne)
{
    // One data file, two blocks: saving the second writes the first one before it.
    const std::string def = CrLf({"h HEAD special=read_one", "int version", "end_struct",
                                  "h t.dat special=writefirst:head end=E", "int id is_id", "end_struct"},
                                 false);
    // The 3 goes to the head block, which reads one element, and the ids 1 and 2 go to t.dat,
    // which is file 2.
    const std::string data = CrLf({"  3;//version", "  1;//id", "  2;//id", "E"});
    ExpectRoundTrip(def, data, data, 2);

    // A node that names itself is written twice.
    LoadedSet s;
    s.Load("t", CrLf({"h t.dat special=writefirst:T.DAT end=E", "int id", "end_struct"}, false),
           CrLf({"1;", "E"}));
    // The copy written first does not follow its own writefirst again, so the text ends after two
    // copies.
    EXPECT_EQ(BuildSaveText(s.Ctx, s.File(1)), CrLf({"  1;//id", "E", "  1;//id", "E"}));
}

TEST(WriterNodes, ValuesAreWrittenAsStoredAndTheTreeIsNotChanged)
{
    LoadedSet s;
    s.Load("t", CrLf({"h t.dat end=E", "dec w", "str s", "end_struct"}, false), CrLf({"1.50;", "a\xe9 ;", "E"}));
    // Set after loading, because the loader drops spaces before a value. The written line then has
    // three spaces: two of indentation and one of the value.
    s.File(1).Sub(1).Entries.Item(2).Value = " lead";
    const std::string before = DumpFiles(s.Ctx);
    EXPECT_EQ(BuildSaveText(s.Ctx, s.File(1)), CrLf({"  1.50;//w", "   lead;//s", "E"}));
    EXPECT_EQ(DumpFiles(s.Ctx), before);
}

TEST(WriterParts, TabsAndComments)
{
    EXPECT_EQ(Tabs(0), "");
    EXPECT_EQ(Tabs(-1), "");
    EXPECT_EQ(Tabs(3), "      ");
    clsStructureEntry e;
    e.SetName("cost");
    EXPECT_EQ(GetComment(e), ";//cost");
    e.SetSpecials("x,no_comment");
    EXPECT_EQ(GetComment(e), "");
    // The special counts in lower case only, here as in the No_Comment case of the table.
    e.SetSpecials("NO_COMMENT");
    EXPECT_EQ(GetComment(e), ";//cost");
}

} // namespace
