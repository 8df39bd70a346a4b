/*
 * Writes small definition and data files, loads them and checks what reaches the context and which
 * messages the user sees. A test fills s.Set, and s.Ctx.CommandLine where it matters, before it
 * calls Load, because both are input to the load; afterwards it reads s.Ctx and s.UI. Load without
 * arguments follows files.cfg, while the form with a name, a definition and data sets up a single
 * entry. Of the results checked here, just the missing data file gives true; the other problems
 * still give false and show up as messages.
 */
#include <gtest/gtest.h>

#include "load_helpers.h"
#include "messages.h"
#include "text/vb_error.h"

using namespace quelmar;
using quelmar::test::CrLf;
using quelmar::test::LoadedSet;

namespace {

const std::string kDef = CrLf({"h NAME.dat end=e", "str v is_name", "end_struct"}, false);

// The name serves both the .cfg and the .dat file, and value becomes the name of the one element,
// because v is marked is_name. With "a" and "x" the data file a.dat holds the lines "x;" and "e",
// the latter being the end marker set by the header.
void addFile(LoadedSet& s, const std::string& name, const std::string& value)
{
    std::string def = kDef;
    // The search is case-sensitive, so it hits the placeholder in the header and not the is_name
    // mark.
    def.replace(def.find("NAME"), 4, name);
    s.Set.Program(name + ".cfg", def);
    s.Set.Data(name + ".dat", CrLf({value + ";", "e"}));
}

TEST(Loader, ReadsTheListInOrderSkippingEmptyAndMissingHashLines)
{
    LoadedSet s;
    addFile(s, "a", "x");
    addFile(s, "#b", "y");
    addFile(s, " c", "z");  // a leading space is part of both file names
    // A leading # does not turn a line into a comment: "#b" has its files and is loaded, while
    // "#missing" has none and is passed over without a message. "never" has no files either and
    // would stop the load if the end marker did not end the list.
    s.Set.Program("files.cfg", CrLf({"a", "", "#missing", "#b", " c", "end_of_file;", "never"}));
    EXPECT_FALSE(s.Load());
    EXPECT_TRUE(s.UI.Messages.empty());
    ASSERT_EQ(s.Ctx.Files.Count(), 3u);
    EXPECT_EQ(s.File(1).Name, "a.dat");
    EXPECT_EQ(s.File(2).Name, "#b.dat");
    EXPECT_EQ(s.File(3).Sub(1).Name, "z");
    EXPECT_FALSE(s.Ctx.SyntaxCheckMode);
    EXPECT_EQ(s.Ctx.CurrentFileName, " c");
}

TEST(Loader, MissingDataFileStopsTheLoadAndAsksForAPath)
{
    LoadedSet s;
    addFile(s, "a", "x");
    addFile(s, "b", "y");
    // The second "a" could be loaded, so a count of 2 shows that the list is left at "gone" and
    // not merely continued past it.
    s.Set.Program("files.cfg", CrLf({"a", "b", "gone", "a", "end_of_file; "}));
    EXPECT_TRUE(s.Load());
    EXPECT_EQ(s.UI.Texts(), std::vector<std::string>{"Couldn't find the file gone.dat in " + s.Set.DataDir +
                                                     ".\r\nYou can now select the correct datapath.\r\nWhen you abort "
                                                     "the following dialog, the program will quit."});
    EXPECT_EQ(s.Ctx.Files.Count(), 2u);  // what was read so far stays
    EXPECT_EQ(s.UI.SplashUnloads, 0);    // the next load takes the splash window over
}

TEST(Loader, BlanksAfterANameAndAByteOrderMarkAreIgnored)
{
    LoadedSet s;
    addFile(s, "a", "x");
    addFile(s, "b", "y");
    // An editor's byte-order mark and trailing blanks: the end marker still ends the list.
    s.Set.Program("files.cfg", "\xEF\xBB\xBF" + CrLf({"a \t", "b  ", "end_of_file; ", "never"}));
    // Untrimmed, "a \t" would lead to a file name that does not exist, and the load would stop
    // with true.
    EXPECT_FALSE(s.Load());
    ASSERT_EQ(s.Ctx.Files.Count(), 2u);
    EXPECT_EQ(s.File(1).Name, "a.dat");
    EXPECT_EQ(s.File(2).Name, "b.dat");
}

TEST(Loader, TwoHeadersReadOneAfterTheOtherFromTheSameFile)
{
    LoadedSet s;
    // The data is one stream: the first block takes "1;" up to e1, and the second goes on behind
    // it with "2;" and "3;" up to e2. The file names come from the h lines, not from "t".
    s.Load("t", CrLf({"h first.dat end=e1", "str v", "end_struct", "", "", "h second.dat end=e2", "str w", "end_struct"},
                     false),
           CrLf({"1;", "e1", "2;", "3;", "e2"}));
    EXPECT_TRUE(s.UI.Messages.empty());
    ASSERT_EQ(s.Ctx.Files.Count(), 2u);
    EXPECT_EQ(s.File(1).SubStructs.Count(), 1u);
    EXPECT_EQ(s.File(2).Name, "second.dat");
    EXPECT_EQ(s.File(2).SubStructs.Count(), 2u);
    EXPECT_EQ(s.File(2).BlockEndStr(), "e2");
}

TEST(Loader, CommandLineTurnsOnTheSyntaxCheck)
{
    for (const std::string cmd : {"CHECKALL", "a"}) {
        LoadedSet s;
        addFile(s, "a", "x");
        addFile(s, "b", "y");
        s.Set.Program("files.cfg", CrLf({"a", "b", "end_of_file;"}));
        s.Ctx.CommandLine = cmd;
        EXPECT_FALSE(s.Load());
        EXPECT_TRUE(s.Ctx.SyntaxCheckMode);
        // A file's name as the command line limits the check to that file, so "a" leaves b out,
        // while CHECKALL takes both.
        EXPECT_EQ(s.Ctx.Files.Count(), cmd == "a" ? 1u : 2u);
        ASSERT_EQ(s.UI.Messages.size(), 1u);
        EXPECT_EQ(s.UI.Messages[0].Text, msg::SyntaxOk);
        EXPECT_EQ(s.UI.Messages[0].Title, msg::SyntaxCheckerTitle);
        EXPECT_EQ(s.UI.Messages[0].Icon, MsgIcon::Information);
    }
}

TEST(Loader, UnreadableFileListAndDefinitionAreNamed)
{
    LoadedSet s;
    EXPECT_FALSE(s.Load());  // no files.cfg at all
    ASSERT_EQ(s.UI.Messages.size(), 1u);
    // Searching backwards from position 0 can match just at the start, so this is a prefix test;
    // whatever follows the colon is left open.
    EXPECT_EQ(s.UI.Messages[0].Text.rfind(msg::CantReadFileList + s.Set.ProgramDir + quelmar::test::kSep + "files.cfg: ", 0), 0u);
    EXPECT_EQ(s.Ctx.LoadProblems.size(), 1u);

    LoadedSet t;
    addFile(t, "b", "y");
    // With a.dat in place but no a.cfg, the load gets past the data file check and fails on the
    // definition instead.
    t.Set.Data("a.dat", "1;\r\n");
    t.Set.Program("files.cfg", CrLf({"a", "b", "end_of_file;"}));
    t.Ctx.CommandLine = "checkall";
    EXPECT_FALSE(t.Load());
    // The file without a definition is left out; the others load; a check with a file it
    // could not read does not claim to have found no errors.
    ASSERT_EQ(t.UI.Messages.size(), 1u);
    EXPECT_NE(t.UI.Messages[0].Text.find(t.Set.ProgramDir + quelmar::test::kSep + "a.cfg"), std::string::npos);
    ASSERT_EQ(t.Ctx.Files.Count(), 1u);
    EXPECT_EQ(t.File(1).Name, "b.dat");
}

TEST(Loader, CheckWithAFailedBlockDoesNotReportSuccess)
{
    LoadedSet s;
    s.Ctx.CommandLine = "t";
    s.Load("t", kDef, "x;\r\n");  // no end marker: the data ends inside the list
    // The comparison covers the whole list of messages, so a success message after the failure
    // would break it too.
    EXPECT_EQ(s.UI.Texts(), std::vector<std::string>{msg::ReadPastEnd});
    EXPECT_EQ(s.Ctx.ReadFailures, 1);
}

TEST(Loader, EmptyDefinitionFailsItsOnlyBlock)
{
    LoadedSet s;
    s.Load("t", "", "1;\r\n");
    // The file is still counted although its block failed, so a count alone does not show that a
    // load went well.
    ASSERT_EQ(s.Ctx.Files.Count(), 1u);
    EXPECT_EQ(s.UI.Texts(), std::vector<std::string>{"Fehler 9\r\nSubscript out of range"});
}

} // namespace

namespace {

TEST(Loader, ProgramFilesWithLfLineEndsAreReadLineByLine)
{
    LoadedSet s;
    // The definition and the list use bare line feeds while the data keeps CR LF, so both kinds
    // meet in one load.
    s.Set.Program("t.cfg", "h t.dat end=e\nstr v is_name\nend_struct");
    s.Set.Data("t.dat", CrLf({"x;", "e"}));
    s.Set.Program("files.cfg", "t\nend_of_file;\n");
    EXPECT_FALSE(s.Load());
    EXPECT_TRUE(s.UI.Messages.empty());
    ASSERT_EQ(s.Ctx.Files.Count(), 1u);
    EXPECT_EQ(s.File(1).Name, "t.dat");
    EXPECT_EQ(s.File(1).Sub(1).Name, "x");
}

} // namespace
