// The user's state folder: an installed program's folder cannot be written, so what the
// program writes goes to the state folder and the settings are read from there first.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/context.h"
#include "app/options.h"
#include "app/startup.h"
#include "app/state_folder.h"
#include "fixture.h"
#include "messages.h"
#include "scripted_ui.h"

namespace quelmar::test {
namespace {

namespace fs = std::filesystem;

const std::string kDefinition = CrLf({"begin_struct kinds.dat end=end_of_kinds", "int id is_id", "str name is_name",
                                      "end_struct"},
                                     false);
const std::string kData = CrLf({"  1;//id", "  Wood;//name", "end_of_kinds"});

struct StateFolder : ::testing::Test {
    TempDataSet Set;
    ScriptedUI UI;
    AppContext Ctx{UI};
    // Where the state folder would be. The constructor only composes the path; nothing creates it
    // before ChooseStateFolder runs.
    std::string State;

    StateFolder()
    {
        Set.Single("kinds", kDefinition, kData);
        Set.Program("default.css", "body{}");
        Ctx.ProgramDir = Set.ProgramDir;
        State = Set.Root + kSep + "state" + kSep + "quelmar";
    }
    // Sorted, because a directory iterator gives its entries in no fixed order and two snapshots
    // are compared as vectors. Names alone are taken, so a changed content would not show.
    std::vector<std::string> programFolder() const
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(Set.ProgramDir))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(StateFolder, WritableProgramFolderKeepsItsFilesAsBefore)
{
    // With true, StateDir stays empty and no folder is made, so everything the program writes
    // lands beside it.
    ChooseStateFolder(Ctx, true, State);
    EXPECT_EQ(Ctx.StateDir, "");
    EXPECT_FALSE(fs::exists(State));
    Set.Program("datapath.txt", Set.DataDir + "\r\n");
    Form_Load(Ctx);
    EXPECT_EQ(UI.Navigations.back(), Set.ProgramDir + kSep + "temp.html");
    EXPECT_TRUE(fs::exists(Set.ProgramDir + kSep + "log.txt"));
    EXPECT_TRUE(fs::exists(Set.ProgramDir + kSep + "temp.html"));
}

TEST_F(StateFolder, UnwritableProgramFolderWritesToTheStateFolderAndReadsTheProgramsSettings)
{
    // The program folder's datapath.txt and options.txt are read while the state folder
    // has none of its own.
    Set.Program("datapath.txt", Set.DataDir + "\r\n");
    Set.Program("options.txt", CrLf({"style \"default.css\"", "start_maximized"}));
    // Taken after the settings are in place and before the first call that could write, so a file
    // added to the program folder later makes the last comparison fail.
    const auto before = programFolder();
    ChooseStateFolder(Ctx, false, State);
    ASSERT_EQ(Ctx.StateDir, State);
    // Both levels, state and quelmar, have to be created, as neither exists before.
    ASSERT_TRUE(fs::is_directory(State));

    const StartupResult r = Form_Load(Ctx);
    EXPECT_TRUE(UI.Messages.empty());
    // Proves that options.txt was read from the program folder although StateDir is set.
    EXPECT_TRUE(r.StartMaximized);
    EXPECT_EQ(Ctx.Files.Count(), 1u);
    EXPECT_EQ(UI.Navigations.back(), State + kSep + "temp.html");
    EXPECT_TRUE(fs::exists(State + kSep + "temp.html"));
    EXPECT_TRUE(fs::exists(State + kSep + "log.txt"));
    ASSERT_TRUE(WriteOptions(Ctx));
    EXPECT_EQ(ReadFile(State + kSep + "options.txt"), CrLf({"style \"default.css\"", "start_maximized"}));
    EXPECT_EQ(programFolder(), before);
}

TEST_F(StateFolder, ItsOwnDataPathWinsAndAChosenFolderIsKeptThere)
{
    const std::string other = Set.Root + kSep + "other";
    fs::create_directories(other);
    WriteFile(other + kSep + "kinds.dat", kData);
    // This path would bring up a message if it were read; the empty message list below shows that
    // the state folder's datapath.txt came first.
    Set.Program("datapath.txt", Set.Root + kSep + "no-such-folder\r\n");
    ChooseStateFolder(Ctx, false, State);
    // Has to follow ChooseStateFolder, which creates the folder this file goes into.
    WriteFile(State + kSep + "datapath.txt", other + "\r\n");
    Form_Load(Ctx);
    EXPECT_TRUE(UI.Messages.empty());
    EXPECT_EQ(Ctx.DataPath, fs::canonical(other).string());

    // No datapath.txt anywhere: the folder the user picks is kept in the state folder.
    AppContext fresh{UI};
    // A new context has no data path from the load above. It shares the UI, whose message list is
    // still empty.
    fresh.ProgramDir = Set.ProgramDir;
    fs::remove(Set.ProgramDir + kSep + "datapath.txt");
    // Both copies must go, or startup would find a path and never open the folder dialog.
    fs::remove(State + kSep + "datapath.txt");
    ChooseStateFolder(fresh, false, State);
    UI.FolderAnswers = {Set.DataDir};
    Form_Load(fresh);
    EXPECT_TRUE(UI.Messages.empty());
    EXPECT_EQ(fresh.Files.Count(), 1u);
    EXPECT_EQ(ReadFile(State + kSep + "datapath.txt"), Set.DataDir + "\r\n");
    EXPECT_FALSE(fs::exists(Set.ProgramDir + kSep + "datapath.txt"));
}

TEST_F(StateFolder, WithoutAStateFolderTheProgramFolderStaysThePlace)
{
    ChooseStateFolder(Ctx, false, "");
    EXPECT_EQ(Ctx.StateDir, "");
    // With an empty StateDir, StateFile falls back to the program folder.
    EXPECT_EQ(Ctx.StateFile("temp.html"), Set.ProgramDir + kSep + "temp.html");
}

} // namespace
} // namespace quelmar::test
