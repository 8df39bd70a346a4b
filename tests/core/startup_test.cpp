/*
 * Runs Form_Load and Form_QueryUnload on a program folder built for the test, with a scripted
 * user, and checks the messages, navigations, list rows and files that result. The fixture
 * prepares definition, data and style sheet but no datapath.txt, so a test either writes one or
 * queues an answer for the folder dialog. Answers must be queued before the call that asks for
 * them; what happened is read from the UI's recorded lists afterwards. Closing uses the same
 * folder for the exit path without loading anything, and the layout test needs no folder at all.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "app/context.h"
#include "app/startup.h"
#include "fixture.h"
#include "messages.h"
#include "scripted_ui.h"
#include "text/vb_error.h"

namespace quelmar::test {
namespace {

// The fields marked is_id and is_name make up a list row, so the element with id 1 and name Wood
// is listed as "1 Wood".
const std::string kDefinition = CrLf({"begin_struct kinds.dat end=end_of_kinds", "int id is_id", "str name is_name",
                                      "end_struct"},
                                     false);
// Two elements of two lines each, closed by the marker that the definition names after end=.
const std::string kData = CrLf({"  1;//id", "  Wood;//name", "  2;//id", "  Steel;//name", "end_of_kinds"});

// A program folder with one definition, and a context on it; the data folder holds the
// data file unless a test removes it.
struct Startup : ::testing::Test {
    TempDataSet Set;
    // Declared before Ctx, which is built from it: members are destroyed in reverse order, so the
    // UI is still there while the context goes.
    ScriptedUI UI;
    AppContext Ctx{UI};

    Startup()
    {
        Set.Single("kinds", kDefinition, kData);
        Set.Program("default.css", "body{}");
        Ctx.ProgramDir = Set.ProgramDir;
    }
    // Ends the path with CR LF, the same form startup writes after the user picked a folder.
    void PointDataPathAt(const std::string& folder) { Set.Program("datapath.txt", folder + "\r\n"); }
    std::string Folder(const std::string& name)
    {
        std::string path = Set.Root + quelmar::test::kSep + name;
        std::filesystem::create_directories(path);
        return path;
    }
    // Turns the exception that ends the program into its exit code. The -1 stands for a Form_Load
    // that returned normally, so a test expecting 0 also proves that startup really quit.
    int QuitCode()
    {
        try {
            Form_Load(Ctx);
        } catch (const QuitProgram& quit) {
            return quit.Code;
        }
        return -1;
    }
};

TEST_F(Startup, ReadsDataPathLoadsAndShowsStartPageAndFirstFile)
{
    PointDataPathAt(Set.DataDir);
    Ctx.VersionMajor = 1;
    Ctx.VersionMinor = 3;
    Ctx.VersionRevision = 0;
    StartupResult r = Form_Load(Ctx);

    // The three version numbers are joined by dashes: 1, 3 and 0 give 1-3-0.
    EXPECT_EQ(r.Caption, "Quelmar File Viewer build 1-3-0");
    EXPECT_FALSE(r.StartMaximized);
    // The program keeps the resolved path, so the expected one is resolved too; a temporary folder
    // reached through a symbolic link would differ otherwise.
    EXPECT_EQ(Ctx.DataPath, std::filesystem::canonical(Set.DataDir).string());
    EXPECT_TRUE(UI.FolderTitles.empty());
    // ASSERT stops the test here when the count is wrong, because the next lines index both
    // entries. The blank page comes first, the written page second.
    ASSERT_EQ(UI.Navigations.size(), 2u);
    EXPECT_EQ(UI.Navigations[0], "about:blank");
    EXPECT_EQ(UI.Navigations[1], Ctx.ProgramFile("temp.html"));
    // The style sheet's text is copied into the page itself, so temp.html carries its own look and
    // changes only when it is written again.
    EXPECT_EQ(Set.ReadProgram("temp.html"), "<style>body{}</style>\r\n<h1>Quelmar File Viewer</h1><b>files:</b> "
                                            "<br> <a href=\"link1-1://\">kinds.dat</a>\r\n");
    EXPECT_EQ(UI.ListRows, (std::vector<std::string>{"1 Wood", "2 Steel"}));
    EXPECT_EQ(Ctx.StyleFile, "default.css");
    EXPECT_TRUE(UI.Messages.empty());
}

// With no datapath.txt the folder dialog comes up once, and its answer is both stored and used for
// the load in the same run.
TEST_F(Startup, FirstStartAsksForTheFolderWritesDatapathAndReadsItBack)
{
    UI.FolderAnswers = {Set.DataDir};
    Form_Load(Ctx);
    EXPECT_EQ(UI.FolderTitles, std::vector<std::string>{msg::FolderPrompt});
    EXPECT_EQ(Set.ReadProgram("datapath.txt"), Set.DataDir + "\r\n");
    EXPECT_EQ(Ctx.Files.Count(), 1u);
}

TEST_F(Startup, SecondLineOfDatapathHasNoEffect)
{
    Set.Program("datapath.txt", Set.DataDir + "\r\n/nowhere\r\n");
    Form_Load(Ctx);
    EXPECT_EQ(Ctx.Files.Count(), 1u);
}

// The first load stops at the missing data file and a second one runs on the chosen folder. Nodes
// left behind by the first would give a count of 2 and list kinds.dat twice on the page.
TEST_F(Startup, MissingFileThenGoodFolderListsEachNodeOnce)
{
    const std::string empty = Folder("empty");
    PointDataPathAt(empty);
    UI.FolderAnswers = {Set.DataDir};
    Form_Load(Ctx);
    ASSERT_EQ(UI.Messages.size(), 1u);
    // rfind with position 0 can match only at the start, so this compares the beginning of the
    // message and leaves the rest open.
    EXPECT_EQ(UI.Messages[0].Text.rfind(msg::CouldntFind, 0), 0u);
    EXPECT_EQ(Ctx.Files.Count(), 1u);
    EXPECT_EQ(Set.ReadProgram("datapath.txt"), Set.DataDir + "\r\n");
    const std::string page = Set.ReadProgram("temp.html");
    EXPECT_EQ(page.find("kinds.dat"), page.rfind("kinds.dat"));
}

TEST_F(Startup, QuitsAtOnceWithoutWritingAnything)
{
    struct Case {
        const char* name;
        // "-" leaves datapath.txt out, "missing" points it at an existing folder without the data
        // file, and other text is written as the file's content.
        std::string datapath;  // "" for no datapath.txt
        bool cancelFolder;
        bool expectPathMessage;
    };
    const std::vector<Case> cases = {
        // A datapath.txt naming no folder: the message, then the folder dialog; cancelling quits.
        {"vanished folder", Set.Root + quelmar::test::kSep + "gone\r\n", true, true},
        {"empty datapath.txt", "", true, true},
        {"no datapath.txt, cancel", "-", true, false},
        {"missing data file, cancel", "missing", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture, so the files and messages of the case before are cleared; a
        // leftover temp.html would fail the check below.
        std::filesystem::remove(Set.ProgramDir + quelmar::test::kSep + "datapath.txt");
        std::filesystem::remove(Set.ProgramDir + quelmar::test::kSep + "temp.html");
        UI.Messages.clear();
        if (c.datapath == "missing")
            PointDataPathAt(Folder("empty"));
        else if (c.datapath != "-")
            Set.Program("datapath.txt", c.datapath);
        // An empty answer is how the scripted folder dialog is cancelled.
        if (c.cancelFolder)
            UI.FolderAnswers = {""};
        EXPECT_EQ(QuitCode(), 0);
        EXPECT_FALSE(std::filesystem::exists(Set.ProgramDir + quelmar::test::kSep + "temp.html"));
        EXPECT_FALSE(std::filesystem::exists(Set.ProgramDir + quelmar::test::kSep + "options.txt"));
        if (c.expectPathMessage) {
            ASSERT_EQ(UI.Messages.size(), 1u);
            EXPECT_EQ(UI.Messages[0].Text, msg::PathDoesntExist);
            EXPECT_EQ(UI.Messages[0].Buttons, MsgButtons::OK);
        }
        // An empty queue shows that the dialog was opened and took its answer, so the quit came
        // from the cancel and not from an earlier step.
        EXPECT_TRUE(UI.FolderAnswers.empty());
    }
}

TEST_F(Startup, WindowsDataPathIsRefusedWithItsOwnMessage)
{
#ifdef _WIN32
    // GTEST_SKIP returns from the test body, so nothing below runs on Windows.
    GTEST_SKIP() << "on Windows such a path names a folder";
#endif
    Set.Program("datapath.txt", "C:\\Games\\Quelmar\\data\r\n");
    UI.FolderAnswers = {""};  // then the folder dialog, as for any folder that is not there
    EXPECT_EQ(QuitCode(), 0);
    ASSERT_EQ(UI.Messages.size(), 1u);
    // The message ends with the refused path as it stood in the file, without its line end.
    EXPECT_EQ(UI.Messages[0].Text, std::string(msg::ForeignDataPath) + "C:\\Games\\Quelmar\\data");
    EXPECT_EQ(Ctx.Files.Count(), 0u);
}

TEST_F(Startup, OptionsChooseStyleAndMaximized)
{
    PointDataPathAt(Set.DataDir);
    Set.Program("my style.css", "h1{color:red}");
    // The keyword is read in either case, although closing writes it as "style"; the quotes hold a
    // file name with a space together.
    Set.Program("options.txt", "STYLE \"my style.css\"\r\nstart_maximized\r\n");
    StartupResult r = Form_Load(Ctx);
    EXPECT_TRUE(r.StartMaximized);
    EXPECT_EQ(Ctx.StyleFile, "my style.css");
    EXPECT_EQ(Set.ReadProgram("temp.html").rfind("<style>h1{color:red}</style>", 0), 0u);
}

TEST_F(Startup, EmptyCatalogueLeavesTheListEmpty)
{
    Set.Program("files.cfg", "end_of_file;\r\n");
    PointDataPathAt(Set.DataDir);
    Form_Load(Ctx);
    EXPECT_TRUE(UI.ListRows.empty());
    // Files are counted from 1, so 0 means that none is shown.
    EXPECT_EQ(Ctx.ShownFileIndex, 0);
}

// As root nothing refuses a write on permissions; a folder in the file's place does.
TEST_F(Startup, UnwritableProgramFilesAreReportedAndStartupGoesOn)
{
    PointDataPathAt(Set.DataDir);
    std::filesystem::create_directories(Set.ProgramDir + quelmar::test::kSep + "temp.html");
    std::filesystem::create_directories(Set.ProgramDir + quelmar::test::kSep + "log.txt");
    Form_Load(Ctx);
    // The log is tried before the page, which fixes the order of the two messages.
    ASSERT_EQ(UI.Messages.size(), 2u);
    EXPECT_EQ(UI.Messages[0].Text, std::string(msg::CouldntWrite) + Ctx.ProgramFile("log.txt") + ".\r\n" +
                                       msg::LogNotKept);
    EXPECT_EQ(UI.Messages[1].Text, std::string(msg::CouldntWrite) + Ctx.ProgramFile("temp.html") + ".\r\n" +
                                       msg::PagesNotShown);
    // No navigation to temp.html follows when the page could not be written, while the list is
    // still filled.
    EXPECT_EQ(UI.Navigations, std::vector<std::string>{"about:blank"});
    EXPECT_EQ(UI.ListRows.size(), 2u);
}

TEST_F(Startup, ChosenFolderIsUsedWhenDatapathCannotBeWritten)
{
    // A folder in datapath.txt's place: no path can be read from it, and no file can replace
    // it. (A symbolic link there is replaced, never followed.)
    std::filesystem::create_directories(Set.ProgramDir + quelmar::test::kSep + "datapath.txt/inside");
    UI.FolderAnswers = {Set.DataDir};
    Form_Load(Ctx);
    // The two messages below are required in this order; later ones are allowed.
    ASSERT_GE(UI.Messages.size(), 2u);
    EXPECT_EQ(UI.Messages[0].Text, msg::PathDoesntExist);
    EXPECT_EQ(UI.Messages[1].Text, std::string(msg::CouldntWrite) + Ctx.ProgramFile("datapath.txt") + ".\r\n" +
                                       msg::DataPathNotKept);
    EXPECT_EQ(Ctx.Files.Count(), 1u);
}

// A name of its own for the closing tests; TEST_F takes the suite name from the fixture class.
struct Closing : Startup {};

TEST_F(Closing, WritesOptionsWhateverTheAnswer)
{
    Ctx.StyleFile = "default.css";
    UI.MsgAnswers = {MsgResult::No};
    // True means that the closing is cancelled, so No gives true. The options are written all the
    // same.
    EXPECT_TRUE(Form_QueryUnload(Ctx));
    EXPECT_EQ(UI.Messages.back().Text, msg::ReallyExit);
    EXPECT_EQ(UI.Messages.back().Buttons, MsgButtons::YesNo);
    EXPECT_EQ(Set.ReadProgram("options.txt"), "style \"default.css\"\r\n");

    // The second call writes the file anew instead of adding to it: the style line appears once,
    // followed by the new line.
    Ctx.StartMaximized = true;
    UI.MsgAnswers = {MsgResult::Yes};
    EXPECT_FALSE(Form_QueryUnload(Ctx));
    EXPECT_EQ(Set.ReadProgram("options.txt"), "style \"default.css\"\r\nstart_maximized\r\n");
}

TEST_F(Closing, UnwritableOptionsAreReportedAndTheAnswerStands)
{
    std::filesystem::create_directories(Set.ProgramDir + quelmar::test::kSep + "options.txt");
    UI.MsgAnswers = {MsgResult::Yes};
    EXPECT_FALSE(Form_QueryUnload(Ctx));
    ASSERT_EQ(UI.Messages.size(), 2u);
    // Entry 0 is the exit question; the failed write is reported after it and does not turn the
    // Yes into a cancel.
    EXPECT_EQ(UI.Messages[1].Text, std::string(msg::CouldntWrite) + Ctx.ProgramFile("options.txt") + ".\r\n" +
                                       msg::SettingsNotKept);
}

TEST(Form1Layout, FollowsTheClientAreaAndNeverGivesTheViewANegativeWidth)
{
    Form1Layout l = LayoutForm1(7140, 5175);
    EXPECT_EQ(l.ListLeft, 0);
    EXPECT_EQ(l.ListTop, 0);
    EXPECT_EQ(l.ListWidth, 2655);
    EXPECT_EQ(l.ListHeight, 5175);
    EXPECT_EQ(l.IELeft, 2660);
    EXPECT_EQ(l.IETop, 0);
    // The view starts 5 past the list (2655 + 5 = 2660) and is 4475 wide, which ends it at 7135
    // and leaves 5 free at the right edge.
    EXPECT_EQ(l.IEWidth, 7140 - 2655 - 10);
    EXPECT_EQ(l.IEHeight, 5175);

    Form1Layout narrow = LayoutForm1(1000, 300);
    // 1000 - 2655 - 10 would be -1665, so the width is held at 0, while the list keeps its full
    // width beyond the client area.
    EXPECT_EQ(narrow.IEWidth, 0);
    EXPECT_EQ(narrow.ListWidth, 2655);
}

} // namespace
} // namespace quelmar::test
