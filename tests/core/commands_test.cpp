/*
 * Runs the menu commands for reloading, changing the data path and the start-up size against a
 * small data set on disk. The fixture writes one data file with one element and loads it through
 * Form_Load; a test then queues its answers in UI before it calls a command. Results are read back
 * from what UI recorded, from the tree in Ctx and from the files in the program folder.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "app/commands.h"
#include "app/context.h"
#include "app/startup.h"
#include "fixture.h"
#include "messages.h"
#include "scripted_ui.h"
#include "text/vb_error.h"

namespace quelmar::test {
namespace {

struct Commands : ::testing::Test {
    TempDataSet Set;
    ScriptedUI UI;
    // Ctx is built on UI, so UI has to stay declared above it.
    AppContext Ctx{UI};
    std::string Empty;

    Commands()
    {
        Set.Single("kinds",
                   CrLf({"begin_struct kinds.dat end=end_of_kinds", "int id is_id", "str name is_name", "end_struct"},
                        false),
                   CrLf({"  1;//id", "  Wood;//name", "end_of_kinds"}));
        Set.Program("datapath.txt", Set.DataDir + "\r\n");
        // The folder and its files must be in place before Form_Load, which loads the tree the
        // tests start from.
        Ctx.ProgramDir = Set.ProgramDir;
        Form_Load(Ctx);
        // Drops what start-up reported, as some tests compare the whole message list.
        UI.Messages.clear();
        Empty = Set.Root + quelmar::test::kSep + "empty";
        std::filesystem::create_directories(Empty);
    }
    // A quit arrives as a QuitProgram exception; any other exception passes through and fails the
    // test.
    bool Quits(void (*command)(AppContext&))
    {
        try {
            command(Ctx);
        } catch (const QuitProgram&) {
            return true;
        }
        return false;
    }
};

TEST_F(Commands, ReloadAllAsksFirstAndLoadsOnce)
{
    UI.MsgAnswers = {MsgResult::Cancel};
    // Marks the loaded tree: a reload would bring kinds.dat back, so a surviving mark proves that
    // Cancel loaded nothing.
    Ctx.Files[0]->Name = "changed";
    menReloadAll(Ctx);
    EXPECT_EQ(UI.Messages.back().Text, msg::ReloadWarning);
    EXPECT_EQ(UI.Messages.back().Buttons, MsgButtons::OKCancel);
    EXPECT_EQ(Ctx.Files[0]->Name, "changed");

    UI.MsgAnswers = {MsgResult::OK};
    const auto navigations = UI.Navigations;
    menReloadAll(Ctx);
    ASSERT_EQ(Ctx.Files.Count(), 1u);
    EXPECT_EQ(Ctx.Files[0]->Name, "kinds.dat");
    // The list and the page show the new tree: no page of the old one stays on show.
    EXPECT_EQ(UI.Navigations.size(), navigations.size() + 1);
    EXPECT_EQ(UI.Navigations.back(), Ctx.ProgramFile("temp.html"));
}

TEST_F(Commands, SyntaxCheckReloadSaysOk)
{
    menReadAgainSyntCheck(Ctx);
    EXPECT_EQ(UI.Texts(), std::vector<std::string>{msg::Ok});
    EXPECT_EQ(Ctx.Files.Count(), 1u);
}

TEST_F(Commands, ReloadWithAVanishedFileRunsTheDataPathLoop)
{
    // The reload fails on the old folder and again on Empty, which gives the two messages; the
    // third try finds the file in good.
    std::filesystem::remove(Set.DataDir + quelmar::test::kSep + "kinds.dat");
    const std::string good = Set.Root + quelmar::test::kSep + "good";
    std::filesystem::create_directories(good);
    // Id 9 instead of 1 tells the tree read from here from the old one.
    WriteFile(good + quelmar::test::kSep + "kinds.dat", CrLf({"  9;//id", "  Iron;//name", "end_of_kinds"}));
    UI.FolderAnswers = {Empty, good};
    menReadAgainSyntCheck(Ctx);
    EXPECT_EQ(UI.FolderTitles, (std::vector<std::string>{msg::FolderPrompt, msg::FolderPrompt}));
    EXPECT_EQ(Ctx.DataPath, good);
    EXPECT_EQ(Set.ReadProgram("datapath.txt"), good + "\r\n");
    ASSERT_EQ(Ctx.Files.Count(), 1u);
    EXPECT_EQ(Ctx.Files[0]->SubStructs[0]->id(), "9");
    // Two missing-file messages, and no "Ok." after the loop.
    EXPECT_EQ(UI.Messages.size(), 2u);
}

TEST_F(Commands, ChangeDatapathCancelledFirstChangesNothing)
{
    const std::string before = Ctx.DataPath;
    UI.FolderAnswers = {""};
    menChangeDatapath(Ctx);
    EXPECT_EQ(Ctx.DataPath, before);
    EXPECT_EQ(Set.ReadProgram("datapath.txt"), Set.DataDir + "\r\n");
    EXPECT_EQ(Ctx.Files.Count(), 1u);
}

TEST_F(Commands, ChangeDatapathToAFolderWithoutTheFilesAsksAgainAndCancelQuits)
{
    UI.FolderAnswers = {Empty, ""};
    // The first choice is already stored when the second prompt is cancelled, so datapath.txt
    // keeps Empty.
    EXPECT_TRUE(Quits(menChangeDatapath));
    EXPECT_EQ(Set.ReadProgram("datapath.txt"), Empty + "\r\n");
    EXPECT_FALSE(std::filesystem::exists(Set.ProgramDir + quelmar::test::kSep + "options.txt"));
}

TEST_F(Commands, ChangeDatapathThenGoodFolder)
{
    UI.FolderAnswers = {Empty, Set.DataDir};
    menChangeDatapath(Ctx);
    EXPECT_EQ(Set.ReadProgram("datapath.txt"), Set.DataDir + "\r\n");
    EXPECT_EQ(Ctx.Files.Count(), 1u);
}

TEST_F(Commands, StartUpMaximizedTogglesBack)
{
    EXPECT_TRUE(menStartUpMax(Ctx));
    EXPECT_TRUE(Ctx.StartMaximized);
    EXPECT_FALSE(menStartUpMax(Ctx));
    EXPECT_FALSE(Ctx.StartMaximized);
}

} // namespace
} // namespace quelmar::test
