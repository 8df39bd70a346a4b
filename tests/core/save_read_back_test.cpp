/*
 * Loads small definition and data texts into a tree, edits the tree, and checks whether
 * menFileSave writes it or refuses because a reload would read something else. A test calls Load,
 * then may edit a value, and sets ShownFileIndex to pick the file before it saves. The outcome is
 * judged from three places: the return value, the messages in the scripted UI and the bytes in the
 * data folder. Messages from loading share the list with those of the save, so tests that count
 * messages clear it in between.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "load_helpers.h"
#include "messages.h"
#include "saving/writer.h"

using namespace quelmar;
using quelmar::test::CrLf;
using quelmar::test::LoadedSet;

namespace {

// One row of the table. The flag `saves` picks which half of the test body checks the outcome, and
// `what` is printed when the return value is wrong.
struct ReadBackCase {
    const char* what;
    std::string definition;
    std::string data;
    bool saves;
    // A plain function pointer, so a lambda given here must not capture anything.
    void (*edit)(clsStructure& file);
};

// Stands in where the loaded tree itself is what the save has to judge, so that the test body can
// call `edit` without a null check.
void noEdit(clsStructure&) {}

class SaveReadBack : public ::testing::TestWithParam<ReadBackCase> {};

// A save either writes a file that the next load reads as the tree is now, or refuses and
// leaves the data file and its backup untouched.
TEST_P(SaveReadBack, RefusesWhatTheNextLoadWouldMisread)
{
    const ReadBackCase& c = GetParam();
    LoadedSet s;
    s.Load("t", c.definition, c.data);
    // File(1) is used right after this, so at least one file must be there. The count is not fixed
    // at one, because a case may define a second block.
    ASSERT_GE(s.Ctx.Files.Count(), 1u);
    c.edit(s.File(1));
    s.Ctx.ShownFileIndex = 1;
    // Whatever the load reported goes away here, so the one message counted below belongs to the
    // save.
    s.UI.Messages.clear();
    const bool saved = menFileSave(s.Ctx);
    EXPECT_EQ(saved, c.saves) << c.what;
    ASSERT_EQ(s.UI.Messages.size(), 1u);
    if (c.saves) {
        EXPECT_EQ(s.UI.Messages[0].Text, msg::Done);
        // The backup holds the text as it was before the edit, not the text just written.
        EXPECT_EQ(s.Set.ReadData("t.dat.bak"), c.data);
    } else {
        // Searching with rfind from position 0 tests for a prefix. The detail after it differs
        // from case to case, and SaveReadBackMessage checks that part in full.
        EXPECT_EQ(s.UI.Messages[0].Text.rfind(msg::CouldntSave + s.Set.DataDir + quelmar::test::kSep + "t.dat: " + msg::WouldNotReadBack, 0),
                  0u)
            << s.UI.Messages[0].Text;
        EXPECT_EQ(s.UI.Messages[0].Icon, MsgIcon::Critical);
        EXPECT_EQ(s.Set.ReadData("t.dat"), c.data);
        // A refusal has to come before the backup is made, so no .bak may exist at all.
        EXPECT_FALSE(std::filesystem::exists(s.Set.DataDir + quelmar::test::kSep + "t.dat.bak"));
    }
}

// The refused edits are ones that change how lines split into fields. In "two\nlines" the break
// makes two data lines out of one, so "lines" would be taken for the next field, m. Leading
// spaces, as in "  spaced", do not count as a difference.
INSTANTIATE_TEST_SUITE_P(
    Definitions, SaveReadBack,
    ::testing::Values(
        ReadBackCase{"plain list", CrLf({"h t.dat end=e", "int id is_id", "str n is_name", "end_struct"}, false),
                     CrLf({"  1;//id", "  a;//n", "e"}), true, noEdit},
        ReadBackCase{"a var line uses up a data line, which the save writes back",
                     CrLf({"h t.dat end=e", "int id", "var x=1", "str n", "end_struct"}, false),
                     CrLf({"  1;//id", "placeholder", "  a;//n", "  2;//id", "placeholder", "  b;//n", "e"}), true,
                     noEdit},
        ReadBackCase{"a field marked to be written after the lists it stands before is written where it was read",
                     CrLf({"h t.dat end=e", "int late special=write_after_lists", "begin_struct l start=s end=f",
                           "int v", "end_struct", "end_struct"},
                          false),
                     CrLf({"  1;//late", "  s", "    2;//v", "  f", "e"}), true, noEdit},
        ReadBackCase{"a value with a semicolon where no comment follows",
                     CrLf({"h t.dat end=e", "str n special=no_comment", "end_struct"}, false), CrLf({"  a", "e"}),
                     false, [](clsStructure& f) { f.Sub(1).Entries.Item(1).Value = "x;y"; }},
        ReadBackCase{"spaces around a value are no reason to refuse",
                     CrLf({"h t.dat end=e", "str n", "end_struct"}, false), CrLf({"  a;//n", "e"}), true,
                     [](clsStructure& f) { f.Sub(1).Entries.Item(1).Value = "  spaced"; }},
        ReadBackCase{"a line break typed into a value",
                     CrLf({"h t.dat end=e", "str n", "str m", "end_struct"}, false), CrLf({"  a;//n", "  b;//m", "e"}),
                     false, [](clsStructure& f) { f.Sub(1).Entries.Item(1).Value = "two\nlines"; }},
        ReadBackCase{"a second block of the same file that the save leaves out",
                     CrLf({"h t.dat end=e", "str n", "end_struct", "h other.dat end=e2", "str m", "end_struct"}, false),
                     CrLf({"  a;//n", "e", "  b;//m", "e2"}), false, noEdit}));

// The tree is not edited; the definition on disk changes after the load. With field b gone, the
// line "  2;//b" would be read as a second element's a, so a save that trusted the definition it
// had loaded earlier would write a file that reads back differently.
TEST(SaveReadBackDefinition, ChangedDefinitionIsRefused)
{
    LoadedSet s;
    const std::string data = CrLf({"  1;//a", "  2;//b", "e"});
    s.Load("t", CrLf({"h t.dat end=e", "int a", "int b", "end_struct"}, false), data);
    s.Set.Program("t.cfg", CrLf({"h t.dat end=e", "int a", "end_struct"}, false));
    s.Ctx.ShownFileIndex = 1;
    EXPECT_FALSE(menFileSave(s.Ctx));
    EXPECT_EQ(s.Set.ReadData("t.dat"), data);
}

} // namespace

namespace {

// A list of exactly as many elements as the reader takes, followed by its end marker, is
// whole: the marker line is all that stays unread, and the save writes it back.
TEST(SaveReadBackDefinition, ListOfExactlyTheLimitIsWhole)
{
    std::string data;
    // The values run from 0 to 31999, which makes 32000 elements of one line each.
    for (int i = 0; i < 32000; ++i)
        data += "  " + std::to_string(i) + ";//v\r\n";
    data += "end\r\n";
    LoadedSet s;
    s.Load("t", CrLf({"h t.dat end=end", "int v", "end_struct"}, false), data);
    ASSERT_EQ(s.File(1).SubStructs.Count(), 32000u);
    // Reaching the limit alone does not set the flag. The next line is the end marker, so no
    // element was left out.
    EXPECT_FALSE(s.File(1).StoppedAtLimit());
    s.Ctx.ShownFileIndex = 1;
    EXPECT_TRUE(menFileSave(s.Ctx));
    // Compared inside EXPECT_TRUE, since EXPECT_EQ would print both texts on a mismatch, and each
    // is about 400 KB long.
    EXPECT_TRUE(s.Set.ReadData("t.dat") == data);

    // One element more and the rest of the list is not in the tree.
    LoadedSet more;
    // The line put in front makes 32001 elements. The reader takes -1 to 31998, and the line with
    // 31999 is left unread before the end marker.
    more.Load("t", CrLf({"h t.dat end=end", "int v", "end_struct"}, false), "  -1;//v\r\n" + data);
    EXPECT_TRUE(more.File(1).StoppedAtLimit());
}

} // namespace

namespace {

// A refusal names the data line, the definition line and the field, whether the writer's
// own notes found the fault or a second load of the text did.
TEST(SaveReadBackMessage, NamesTheLineTheDefinitionLineAndTheField)
{
    // Here `difference` is the exact text expected between the fixed opening of the message and
    // its closing words.
    struct Case {
        const char* what;
        std::string definition;
        std::string data;
        void (*edit)(clsStructure& file);
        std::string difference;
    };
    const Case cases[] = {
        {"a semicolon in a value written without a comment",
         CrLf({"h t.dat end=e", "int id", "str n special=no_comment", "end_struct"}, false),
         CrLf({"  1;//id", "  a", "  2;//id", "  b", "e"}), [](clsStructure& f) { f.Sub(2).Entries.Item(2).Value = "x;y"; },
         "t.dat:4: field n (definition line \"str n special=no_comment\"): the value \"x;y\" would read back as \"x\""},
        {"a line break in a nested value", CrLf({"h t.dat end=e", "begin_struct l start=s end=f", "int v",
                                                "end_struct", "end_struct"},
                                               false),
         CrLf({"  s", "    1;//v", "  f", "e"}), [](clsStructure& f) { f.Sub(1).Sub(1).Sub(1).Entries.Item(1).Value = "1\n2"; },
         "t.dat:2: field v (definition line \"int v\"): the value \"1\n2\" would read back as \"1\" and the lines after "
         "it as other fields"},
        {"a first line that begins with the end marker", CrLf({"h t.dat end=e", "str n", "end_struct"}, false),
         CrLf({"  a;//n", "e"}), [](clsStructure& f) { f.Sub(1).Entries.Item(1).Value = "else"; },
         "t.dat:1: the line \"else;//n\" would end the list t.dat at its marker e"},
        {"a start marker the reader reads as a field (read back whole)",
         CrLf({"h t.dat start=S end=e", "int a", "end_struct"}, false), CrLf({"  1;//a", "e"}), noEdit,
         "t.dat:1: field a (definition line \"int a\"): the value \"1\" would read back as \"S\" (1-1)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoadedSet s;
        s.Load("t", c.definition, c.data);
        c.edit(s.File(1));
        s.Ctx.ShownFileIndex = 1;
        s.UI.Messages.clear();
        EXPECT_FALSE(menFileSave(s.Ctx));
        ASSERT_EQ(s.UI.Messages.size(), 1u);
        // The whole message is compared, so a change to its wording, its punctuation or the way a
        // fault is located shows up here.
        EXPECT_EQ(s.UI.Messages[0].Text, msg::CouldntSave + s.Set.DataDir + quelmar::test::kSep + "t.dat: " + msg::WouldNotReadBack +
                                             c.difference + "." + msg::CrLf + msg::NothingWritten);
        EXPECT_EQ(s.Set.ReadData("t.dat"), c.data);
    }
}

} // namespace
