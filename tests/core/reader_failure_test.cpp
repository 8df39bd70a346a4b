/*
 * Loads definitions and data that are broken or hard to read, and pins down what the loader does
 * with them: the message texts in their order and the nodes left in the tree. Load gets a file
 * name, its definition and its data; the test then looks at the recorded messages and walks the
 * tree. File, Sub and Item count from 1, while Messages is a plain list from 0. CrLf's last
 * argument tells whether the final line also gets a line break.
 */
#include <gtest/gtest.h>

#include "load_helpers.h"
#include "messages.h"

using namespace quelmar;
using quelmar::test::CrLf;
using quelmar::test::LoadedSet;

namespace {

TEST(ReaderFailure, FieldWithoutNameFailsTheWholeBlock)
{
    LoadedSet s;
    // The bare "int" has a type but no name. Both data lines would suit the field before it, yet
    // neither becomes an element.
    s.Load("t", CrLf({"h t.dat end=e", "int a", "int", "end_struct"}, false), CrLf({"1;", "2;", "e"}));
    EXPECT_EQ(s.UI.Texts(), std::vector<std::string>{"Fehler 9\r\nSubscript out of range"});
    EXPECT_EQ(s.UI.Messages[0].Title, msg::ProgramTitle);
    ASSERT_EQ(s.Ctx.Files.Count(), 1u);
    EXPECT_EQ(s.File(1).SubStructs.Count(), 0u);
    EXPECT_EQ(s.File(1).BlockEndStr(), "e");  // the loader's empty node still carries the markers
    EXPECT_EQ(s.File(1).Name, "");
}

TEST(ReaderFailure, ExhaustedDataFailsEveryLevelThatReadsAgain)
{
    // The nested block runs out of data; its element fails, then the enclosing level's next
    // read fails too: one message per level.
    LoadedSet s;
    // n has neither an end marker nor a count, so after taking "1;" as x it tries for another
    // element and meets the end of the data.
    s.Load("t", CrLf({"h t.dat", "begin_struct n no_start_line special=no_start_line", "int x", "end_struct", "int y",
                      "end_struct"},
                     false),
           CrLf({"1;"}));
    EXPECT_EQ(s.UI.Texts(), (std::vector<std::string>{msg::ReadPastEnd, msg::ReadPastEnd}));
    EXPECT_EQ(s.File(1).SubStructs.Count(), 0u);
}

TEST(ReaderFailure, BadListaCountsFail)
{
    // "abc" is no number at all; 40000 is one, but lies above 32767, the largest 16-bit Integer.
    struct Case {
        const char* count;
        const char* message;
    } cases[] = {{"abc", "Fehler 13\r\nType mismatch"}, {"40000", "Fehler 6\r\nOverflow"}};
    for (const auto& c : cases) {
        LoadedSet s;
        // read_one lets the outer block finish without an end marker. The single data line is the
        // start line of l, and so its count.
        s.Load("t", CrLf({"h t.dat special=read_one", "begin_struct l special=lista", "int v", "end_struct", "end_struct"},
                         false),
               CrLf({c.count}));
        ASSERT_EQ(s.UI.Texts(), std::vector<std::string>{c.message}) << c.count;
        // The nested block fails; the element keeps an empty block node in its place.
        ASSERT_EQ(s.File(1).SubStructs.Count(), 1u);
        const clsStructure& empty = s.File(1).Sub(1).Sub(1);
        EXPECT_TRUE(empty.NotDeleteable());
        EXPECT_EQ(empty.SubStructs.Count(), 0u);
    }
    // A count with a half rounds to the even neighbour; the comment is cut off first.
    LoadedSet r;
    // 2.5 becomes 2, and the data holds just two elements: rounding up to 3 would read past the
    // end and leave a message.
    r.Load("t", CrLf({"h t.dat special=read_one", "begin_struct l special=lista", "int v", "end_struct", "end_struct"},
                     false),
           CrLf({" 2.5 ;//count", "1;", "2;"}));
    EXPECT_TRUE(r.UI.Messages.empty());
    EXPECT_EQ(r.File(1).Sub(1).Sub(1).SubStructs.Count(), 2u);
}

TEST(ReaderFailure, TopLevelListaHasNoCount)
{
    LoadedSet s;
    // A nested list takes its count from the data line read before it. Here no line has been read
    // yet, and "1;" is not used as the count.
    s.Load("t", CrLf({"h t.dat special=lista", "int v", "end_struct"}, false), CrLf({"1;"}));
    EXPECT_EQ(s.UI.Texts(), std::vector<std::string>{"Fehler 13\r\nType mismatch"});
}

TEST(ReaderFailure, DefinitionEndingWithLineBreakReadsAHeaderThatDoesNotExist)
{
    LoadedSet s;
    // The line break after the last end_struct leaves an empty line, which is taken for the header
    // of a second block. The first block keeps its element.
    s.Load("t", CrLf({"h t.dat end=e", "int v", "end_struct"}, true), CrLf({"1;", "e"}));
    ASSERT_EQ(s.Ctx.Files.Count(), 2u);
    EXPECT_EQ(s.File(1).SubStructs.Count(), 1u);
    EXPECT_EQ(s.UI.Texts(), std::vector<std::string>{"Fehler 9\r\nSubscript out of range"});
    EXPECT_EQ(s.File(2).SubStructs.Count(), 0u);
}

TEST(ReaderFailure, HostileBytesNeverCrashTheLoad)
{
    // The length must be given: without it the string would end at the NUL.
    std::string nul("v\0x;", 4);
    std::string huge(3 << 20, 'q');
    struct Case {
        std::string data;
    } cases[] = {
        {"1;\n2;\nend\n"},                     // LF line ends
        {"1;\r2;\rend"},                         // CR line ends, no last line end
        {nul + "\r\nend\r\n"},                    // NUL inside a value
        {huge + ";\r\nend\r\n"},                  // a line of megabytes
        {std::string("\xff\xfe\x80;\r\nend")},  // bytes above 127
        {""},                                     // empty data file
        {"1;"},                                   // ends early
    };
    // Only the file's node is required here; messages are allowed, as some of these inputs end
    // before their marker.
    for (const auto& c : cases) {
        LoadedSet s;
        s.Load("t", CrLf({"h t.dat end=end", "str v", "end_struct"}, false), c.data);
        ASSERT_EQ(s.Ctx.Files.Count(), 1u);
    }
    LoadedSet lf;
    lf.Load("t", CrLf({"h t.dat end=end", "str v", "end_struct"}, false), "1;\n2;\nend\n");
    ASSERT_EQ(lf.File(1).SubStructs.Count(), 2u);
    EXPECT_EQ(lf.File(1).Sub(2).Entries.Item(1).Value, "2");
    LoadedSet withNul;
    withNul.Load("t", CrLf({"h t.dat end=end", "str v", "end_struct"}, false), nul + "\r\nend\r\n");
    EXPECT_EQ(withNul.File(1).Sub(1).Entries.Item(1).Value, std::string("v\0x", 3));
}

TEST(ReaderFailure, DeepNestingFailsInsteadOfExhaustingTheStack)
{
    std::string def = "h t.dat special=read_one";
    // no_start_line keeps the nested headers from using up data, so one data line is enough to
    // descend through the blocks.
    for (int i = 0; i < 1500; ++i)
        def += "\r\nbegin_struct n special=no_start_line,read_one";
    def += "\r\nint v";
    LoadedSet s;
    s.Load("t", def, "1;\r\n");
    ASSERT_EQ(s.Ctx.Files.Count(), 1u);
    ASSERT_FALSE(s.UI.Messages.empty());
    EXPECT_EQ(s.UI.Messages[0].Text, "Fehler 28\r\nOut of stack space");
}

TEST(ReaderFailure, LogAndSplashCounterFollowTheRead)
{
    LoadedSet s;
    s.Load("t",
           CrLf({"h t.dat end=e", "int v", "begin_struct n start=s end=f", "int w", "end_struct", "end_struct"}, false),
           CrLf({"1;", "s", "9;", "f", "2;", "s", "f", "e"}));
    EXPECT_TRUE(s.UI.Messages.empty());
    // The number is the count of data lines used up so far, start line included: "1;" and "s" make
    // 2, and "9;", "f", "2;" and "s" bring it to 6.
    EXPECT_EQ(s.Set.ReadProgram("log.txt"), CrLf({"0  h t.dat end=e", "2  begin_struct n start=s end=f",
                                                  "6  begin_struct n start=s end=f"}));
    // "0" at the file's start, then the finished elements at each nested block.
    EXPECT_EQ(s.UI.CounterTexts, (std::vector<std::string>{"0", "0", "1"}));
    EXPECT_EQ(s.UI.SplashUnloads, 1);
}

} // namespace
