/*
 * Tests the building of new elements from a block's definition. BuildNewEntry takes a node that
 * holds a command line and body lines, appends one element whose fields are all "0", sets the
 * node's name from the command line and raises the context's TreeVersion; BuildNewSubStructure
 * makes a whole new list with such an element in it. The parameterized test takes the file reader
 * as the model: whatever it makes of lines of zeros, the builder must make too. The other tests
 * use hand-made nodes for defaults, end markers and failures, where the node must stay unchanged.
 */
#include <gtest/gtest.h>

#include "data/new_entry.h"
#include "load_helpers.h"
#include "messages.h"
#include "text/vb_error.h"

using namespace quelmar;
using quelmar::test::CrLf;
using quelmar::test::LoadedSet;

namespace {

// Every field of two trees, recursively; the first difference is reported with its place.
void ExpectSameTree(const clsStructure& a, const clsStructure& b, const std::string& where)
{
    EXPECT_EQ(a.Name, b.Name) << where;
    EXPECT_EQ(a.BlockStartStr(), b.BlockStartStr()) << where;
    EXPECT_EQ(a.BlockEndStr(), b.BlockEndStr()) << where;
    EXPECT_EQ(a.id(), b.id()) << where;
    EXPECT_EQ(a.NotDeleteable(), b.NotDeleteable()) << where;
    EXPECT_EQ(a.BlockCommand(), b.BlockCommand()) << where;
    EXPECT_EQ(a.Specials(), b.Specials()) << where;
    // Either both have definition lines or neither has; the ASSERT returns before the text of a
    // missing block is asked for. It leaves only this call, so the caller still compares the next
    // sibling.
    ASSERT_EQ(a.ScriptBlock() == nullptr, b.ScriptBlock() == nullptr) << where;
    if (a.ScriptBlock()) {
        EXPECT_EQ(a.ScriptBlock()->Text(), b.ScriptBlock()->Text()) << where;
    }
    // The counts must agree before the loop, which indexes both trees with a's count.
    ASSERT_EQ(a.Entries.Count(), b.Entries.Count()) << where;
    for (std::size_t i = 0; i < a.Entries.Count(); ++i) {
        const clsStructureEntry& x = a.Entries[i];
        const clsStructureEntry& y = b.Entries[i];
        // Places count from 1 and grow with depth: "ThreeDeep-1 field 2" is the second field of
        // the first sub-structure.
        const std::string at = where + " field " + std::to_string(i + 1);
        EXPECT_EQ(x.Name(), y.Name()) << at;
        EXPECT_EQ(x.Typ(), y.Typ()) << at;
        EXPECT_EQ(x.Value, y.Value) << at;
        EXPECT_EQ(x.ParFor(), y.ParFor()) << at;
        EXPECT_EQ(x.EntryCommand(), y.EntryCommand()) << at;
        EXPECT_EQ(x.IsName(), y.IsName()) << at;
        EXPECT_EQ(x.IsId(), y.IsId()) << at;
        EXPECT_EQ(x.Specials(), y.Specials()) << at;
    }
    ASSERT_EQ(a.SubStructs.Count(), b.SubStructs.Count()) << where;
    for (std::size_t i = 0; i < a.SubStructs.Count(); ++i)
        ExpectSameTree(*a.SubStructs[i], *b.SubStructs[i], where + "-" + std::to_string(i + 1));
}

// A body under a read_one header, read against data lines that hold "0;" for every value
// (and nested lists of one element each): the element the reader makes is what the builder
// must make.
struct MirrorCase {
    const char* label;
    std::vector<std::string> body;
    // Needed where a nested block waits for a marker that a "0;" line would not match; cases
    // without one leave it empty.
    std::vector<std::string> data = {};  // then "0;" lines
};

class BuilderMirrorsReader : public ::testing::TestWithParam<MirrorCase> {};

TEST_P(BuilderMirrorsReader, NewElementEqualsTheOneReadFromDefaultLines)
{
    // With read_one the reader makes a single element and needs no end line, so the surplus "0;"
    // lines below do not turn into more elements.
    std::vector<std::string> def{"h t.dat end=fin special=read_one"};
    def.insert(def.end(), GetParam().body.begin(), GetParam().body.end());
    def.push_back("end_struct");
    std::string definition;
    // Line breaks go between the lines only, so the definition does not end in an empty line.
    for (std::size_t i = 0; i < def.size(); ++i)
        definition += (i ? "\r\n" : "") + def[i];
    std::string data;
    for (const auto& line : GetParam().data)
        data += line + "\r\n";
    for (int i = 0; i < 50; ++i)
        data += "0;\r\n";

    LoadedSet s;
    ASSERT_FALSE(s.Load("t", definition, data));
    ASSERT_TRUE(s.UI.Messages.empty());
    clsStructure& file = s.File(1);
    ASSERT_EQ(file.SubStructs.Count(), 1u);
    const unsigned long version = s.Ctx.TreeVersion;

    BuildNewEntry(s.Ctx, file);

    ASSERT_EQ(file.SubStructs.Count(), 2u);
    // One step for the whole new element, however many nested structures came with it.
    EXPECT_EQ(s.Ctx.TreeVersion, version + 1);
    EXPECT_EQ(file.Name, "t.dat");
    // Sub counts from 1: the element read from the data is 1, the built one was appended as 2.
    ExpectSameTree(file.Sub(2), file.Sub(1), GetParam().label);
}

// The reader sets the expected result, so a new case needs no expected tree, only data lines that
// fit its markers. In NestedEndMarkerZeroIsBuiltEmpty the "0;" after the id already ends the
// nested list, so the reader leaves that list empty and the builder has to do the same.
INSTANTIATE_TEST_SUITE_P(
    Definitions, BuilderMirrorsReader,
    ::testing::Values(
        MirrorCase{"AllFieldKinds",
                   {"int id is_id", "str name is_name", "mch kind 0=melee 1=ranged else=other",
                    "par p for=kind 0=\"a b\" special=no-1", "dec w special=no_comment"}},
        MirrorCase{"NoNameField", {"int id is_id", "str note"}},
        MirrorCase{"NoIdOrNameField", {"int a", "dec b"}},
        MirrorCase{"TwoNameFieldsTheLaterWins", {"str first is_name", "str second IS_NAME"}},
        MirrorCase{"OtherLinesBuildNothing", {"int a", "var hp=25", "", "foo bar", "int b%hp% special=x%hp%"}},
        MirrorCase{"NestedBlockWithMarkers",
                   {"int id is_id", "begin_struct up start=begin_up end=end_up special=write_after_lists",
                    "str upgrade is_name", "int cost", "end_struct", "str after special=write_after_lists"},
                   {"0;", "begin_up", "0;", "0;", "end_up"}},
        MirrorCase{"ThreeDeep",
                   {"int id is_id", "begin_struct a start=sa end=ea special=read_one", "int x",
                    "begin_struct b start=sb end=eb special=read_one", "int y",
                    "begin_struct c start=sc end=ec special=read_one", "str z is_name", "end_struct", "end_struct",
                    "end_struct"}},
        MirrorCase{"NestedFlags",
                   {"int n", "begin_struct l special=lista", "int v", "end_struct",
                    "begin_struct m special=no_start_line,read_one", "int w", "end_struct"},
                   {"0;", "1"}},
        MirrorCase{"NestedEndMarkerZeroIsBuiltEmpty",
                   {"int id is_id", "begin_struct z end=0;", "int v", "end_struct", "int after"}},
        MirrorCase{"NestedBlockWithoutBody", {"begin_struct e start=s end=e special=read_one", "end_struct"}},
        MirrorCase{"CapitalKeywords",
                   {"INT id IS_ID", "Str name is_name", "BEGIN_STRUCT n start=s end=e", "MCH m 1=x", "End_Struct"},
                   {"0;", "0;", "s", "0;", "e"}}),
    [](const ::testing::TestParamInfo<MirrorCase>& info) { return std::string(info.param.label); });

// Stands in for a block the reader would have made: the command line and the body are stored
// apart, and the body has neither the block's own begin_struct nor its end_struct. The name "old"
// differs from any name in the commands, so a test can tell whether the builder set it.
clsStructure HandMadeBlock(const std::string& command, const std::string& body)
{
    clsStructure node;
    node.Name = "old";
    node.SetBlockCommand(command);
    node.SetScriptBlock(std::make_unique<clsFileEmu>());
    node.ScriptBlock()->SetText(body);
    return node;
}

TEST(Builder, DefaultValuesAndFieldSettings)
{
    LoadedSet s;
    clsStructure node = HandMadeBlock(
        "begin_struct items.dat end=end_items",
        CrLf({"int id is_id", "str name is_name", "mch kind 0=a", "par p for=kind 0=b special=no-1"}, false));
    BuildNewEntry(s.Ctx, node);
    ASSERT_EQ(node.SubStructs.Count(), 1u);
    const clsStructure& x = node.Sub(1);
    EXPECT_EQ(node.Name, "items.dat");
    // Both come from field values: the is_id field gives the id and the is_name field the name,
    // and each of them holds "0".
    EXPECT_EQ(x.id(), "0");
    EXPECT_EQ(x.Name, "0");
    EXPECT_EQ(x.BlockEndStr(), "end_items");
    EXPECT_EQ(x.ScriptBlock(), nullptr);
    ASSERT_EQ(x.Entries.Count(), 4u);
    const char* types[] = {"int", "str", "mch", "par"};
    // Item counts from 1, the types array from 0.
    for (long long i = 1; i <= 4; ++i) {
        EXPECT_EQ(x.Entries.Item(i).Value, "0");
        EXPECT_EQ(x.Entries.Item(i).Typ(), types[i - 1]);
    }
    EXPECT_TRUE(x.Entries.Item(1).IsId());
    EXPECT_FALSE(x.Entries.Item(1).IsName());
    EXPECT_TRUE(x.Entries.Item(2).IsName());
    // Plain int fields keep no command line, while mch and par keep theirs whole, with the choices
    // and settings in it.
    EXPECT_EQ(x.Entries.Item(1).EntryCommand(), "");
    EXPECT_EQ(x.Entries.Item(3).EntryCommand(), "mch kind 0=a");
    EXPECT_EQ(x.Entries.Item(4).EntryCommand(), "par p for=kind 0=b special=no-1");
    EXPECT_EQ(x.Entries.Item(4).ParFor(), "kind");
    EXPECT_EQ(x.Entries.Item(4).Specials(), "no-1");
    EXPECT_FALSE(x.Entries.Item(3).IsId() || x.Entries.Item(3).IsName() || x.Entries.Item(4).IsId() ||
                 x.Entries.Item(4).IsName());

    // Without an is_name field the element is named after the block.
    clsStructure plain = HandMadeBlock("begin_struct upgrades", "int cost");
    BuildNewEntry(s.Ctx, plain);
    EXPECT_EQ(plain.Sub(1).Name, "upgrades-entry");
    EXPECT_EQ(plain.Sub(1).id(), "");
}

TEST(Builder, EndMarkerZeroAppendsNothingUnlessTheBodyIsEmpty)
{
    LoadedSet s;
    const unsigned long version = s.Ctx.TreeVersion;
    // The first default line would be "0;", which is this list's end marker, so the builder is at
    // the end before it has made an element.
    clsStructure zero = HandMadeBlock("begin_struct list.dat end=0;", "int a");
    BuildNewEntry(s.Ctx, zero);
    EXPECT_EQ(zero.SubStructs.Count(), 0u);
    EXPECT_EQ(zero.Name, "list.dat");  // set again all the same
    // Setting the name alone does not count as a change of the tree.
    EXPECT_EQ(s.Ctx.TreeVersion, version);

    // An empty body is at its end before the marker is looked at.
    clsStructure empty = HandMadeBlock("begin_struct list.dat end=0;", "");
    BuildNewEntry(s.Ctx, empty);
    ASSERT_EQ(empty.SubStructs.Count(), 1u);
    EXPECT_TRUE(empty.Sub(1).Entries.Empty());
    EXPECT_EQ(empty.Sub(1).Name, "list.dat-entry");
}

TEST(Builder, LineWithoutNameFailsAndLeavesTheNodeAsItWas)
{
    // The failing line comes after a field or inside a nested block, so a half-built
    // element exists when the failure happens; none of it may reach the tree.
    const char* bodies[] = {"int a\r\nint", "int a\r\nbegin_struct\r\nint b\r\nend_struct",
                            "int a\r\nbegin_struct n\r\nstr\r\nend_struct", "par for=x"};
    // Each body has a line that lacks the name after its keyword; in the last one a setting stands
    // where the name belongs.
    for (const char* body : bodies) {
        LoadedSet s;
        clsStructure node = HandMadeBlock("begin_struct list.dat", body);
        // One element is there beforehand, so the count of 1 below shows that nothing was added
        // and nothing was lost.
        node.SubStructs.Add(std::make_unique<clsStructure>());
        const unsigned long version = s.Ctx.TreeVersion;
        try {
            BuildNewEntry(s.Ctx, node);
            ADD_FAILURE() << "no failure for: " << body;
        } catch (const VbError& e) {
            // Number 9 is Visual Basic's "Subscript out of range": the line has no second word to
            // take as the name.
            EXPECT_EQ(e.Number, 9) << body;
        }
        EXPECT_EQ(node.SubStructs.Count(), 1u) << body;
        // The name is still "old", so it must not be set before the whole element has been built.
        EXPECT_EQ(node.Name, "old") << body;
        EXPECT_EQ(s.Ctx.TreeVersion, version) << body;
    }
}

TEST(Builder, BlockWhoseReadingFailedGetsNoElement)
{
    // Such a block keeps no command line and no definition lines; the tokenizer must not
    // build from whatever line it parsed last.
    LoadedSet s;
    // Leaves a valid command in the shared parser. Without it the test could pass merely because
    // the parser had nothing to build from.
    s.Ctx.Parser.ParseLine("begin_struct stale end=x");
    clsStructure failed;
    EXPECT_THROW(BuildNewEntry(s.Ctx, failed), VbError);
    EXPECT_EQ(failed.SubStructs.Count(), 0u);
    EXPECT_EQ(failed.Name, "");
}

TEST(Builder, NewElementGoesAfterTheElementsReadFromTheFile)
{
    LoadedSet s;
    // The e line ends the list, so the reader makes two elements, 3 and 7, and the new one has to
    // become the third.
    s.Load("w", CrLf({"h w.dat end=e", "int id is_id", "end_struct"}, false), CrLf({"3;", "7;", "e"}));
    BuildNewEntry(s.Ctx, s.File(1));
    ASSERT_EQ(s.File(1).SubStructs.Count(), 3u);
    EXPECT_EQ(s.File(1).Sub(1).id(), "3");
    EXPECT_EQ(s.File(1).Sub(2).id(), "7");
    EXPECT_EQ(s.File(1).Sub(3).id(), "0");
    // The block's own definition lines are left as they were.
    EXPECT_EQ(s.File(1).ScriptBlock()->Text(), "int id is_id");
}

TEST(Builder, SubStructureCarriesItsCommandLineAndLines)
{
    LoadedSet s;
    clsFileEmu lines;
    lines.SetText(CrLf({"int v", "begin_struct inner end=0;", "int w", "end_struct"}, false));
    // The lines are the body of outer alone; its command line is passed separately. The result is
    // a node of its own that is not yet part of any tree.
    NodePtr B = BuildNewSubStructure(s.Ctx, SharedText("begin_struct outer start=a end=b special=lista"), lines);
    ASSERT_NE(B, nullptr);
    EXPECT_EQ(B->Name, "outer");
    EXPECT_EQ(B->Specials(), "lista");
    EXPECT_EQ(B->BlockCommand(), "begin_struct outer start=a end=b special=lista");
    ASSERT_NE(B->ScriptBlock(), nullptr);
    EXPECT_EQ(B->ScriptBlock()->Text(), lines.Text());
    // The caller gives the markers.
    EXPECT_EQ(B->BlockStartStr(), "");
    // The new list itself may be deleted, unlike the inner list further down, which comes with its
    // element from the definition.
    EXPECT_FALSE(B->NotDeleteable());
    ASSERT_EQ(B->SubStructs.Count(), 1u);
    const clsStructure& x = B->Sub(1);
    EXPECT_EQ(x.Name, "outer-entry");
    // The element takes its end marker from end=b in the command line, even though the list's own
    // start marker is left for the caller.
    EXPECT_EQ(x.BlockEndStr(), "b");
    ASSERT_EQ(x.SubStructs.Count(), 1u);
    EXPECT_TRUE(x.Sub(1).NotDeleteable());
    EXPECT_EQ(x.Sub(1).BlockEndStr(), "0;");
    // The inner list ends at "0;", so the rule for that marker holds at depth too: the list exists
    // but has no first element.
    EXPECT_EQ(x.Sub(1).SubStructs.Count(), 0u);
}

} // namespace
