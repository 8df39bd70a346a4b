/*
 * Runs menFileSave on a temporary copy of the example data set and on small made-up sets, through
 * a file system that can fail at a chosen operation and logs what it is asked to do. Tests load,
 * change the tree or arm a failure, save, and then compare the messages, the data file, its .bak
 * copy and the list of names in the folder. Between them they pin down that a failed or refused
 * save leaves the data file as it was, and that a later save still works. The log, the messages
 * and the armed failures persist between steps, so tests clear them before the next check.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "app/context.h"
#include "data/loader.h"
#include "failing_fs.h"
#include "fixture.h"
#include "messages.h"
#include "saving/writer.h"
#include "scripted_ui.h"

using namespace quelmar;
using quelmar::test::CrLf;
using quelmar::test::FailingFileSystem;
using quelmar::test::ReadFile;
using Op = FailingFileSystem::Op;

namespace {

// The example data set in a temporary folder, loaded, with file operations that can be
// made to fail and the first file on show.
struct SaveSet {
    quelmar::test::TempDataSet Set;
    quelmar::test::ScriptedUI UI;
    FailingFileSystem FS;
    // Built from references to UI and FS, so it has to be declared after both: members are
    // constructed in the order of declaration and destroyed in reverse.
    AppContext Ctx{UI, FS};

    // Copies the examples into the temporary folder, so the saves write to the copies. Loading is
    // left to Load, which lets a test put more files, such as an old backup, into the folder
    // first.
    SaveSet()
    {
        for (const char* name : {"weapons.cfg", "kinds.cfg", "files.cfg"})
            Set.Program(name, ReadFile(std::string(QUELMAR_EXAMPLES_DIR "/small/program/") + name));
        for (const char* name : {"weapons.dat", "kinds.dat"})
            Set.Data(name, ReadFile(std::string(QUELMAR_EXAMPLES_DIR "/small/data/") + name));
        Ctx.ProgramDir = Set.ProgramDir;
        Ctx.DataPath = Set.DataDir;
    }
    // An ASSERT that fails in here leaves just this function, not the test that called it. The log
    // is emptied last, so that what it holds afterwards comes from the save.
    void Load()
    {
        ASSERT_FALSE(LoadAllFiles(Ctx));
        ASSERT_TRUE(UI.Messages.empty());
        Ctx.ShownFileIndex = 1;
        FS.Log.clear();
    }
    std::string DataPath() const { return Set.DataDir + quelmar::test::kSep + "weapons.dat"; }
    std::vector<std::string> DataFolder() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(Set.DataDir))
            names.push_back(entry.path().filename().string());
        // directory_iterator gives no fixed order, so the names are sorted to be comparable with
        // the lists in the tests.
        std::sort(names.begin(), names.end());
        return names;
    }
    // Changes the first weapon's name, so that a save has something to write.
    void Rename(const std::string& name) { Ctx.Files.Item(1)->Sub(1).Entries.Item(2).Value = name; }
};

// In sorted order, as DataFolder returns them. Comparing the full list also catches a leftover
// .new file.
const std::vector<std::string> kFolderAfterSave{"kinds.dat", "weapons.dat", "weapons.dat.bak"};

TEST(Save, WritesTheShownFileAndKeepsTheFormerOneAsBak)
{
    SaveSet s;
    s.Load();
    const std::string original = ReadFile(s.DataPath());
    s.Rename("Dagger");
    // Taken from the edited tree before the save, so that it can be compared with what reaches the
    // disk.
    const std::string expected = BuildSaveText(s.Ctx, *s.Ctx.Files.Item(1));
    // Without a real difference between the two texts, the checks below could not tell the new
    // file from its backup.
    ASSERT_NE(expected, original);

    EXPECT_TRUE(menFileSave(s.Ctx));
    ASSERT_EQ(s.UI.Texts(), std::vector<std::string>{msg::Done});
    EXPECT_EQ(s.UI.Messages[0].Title, msg::ProgramTitle);
    EXPECT_EQ(ReadFile(s.DataPath()), expected);
    EXPECT_EQ(ReadFile(s.DataPath() + ".bak"), original);
    EXPECT_EQ(s.DataFolder(), kFolderAfterSave);  // no temporary file left behind

    // A second save replaces the copy with the file as the first save left it.
    s.Rename("Sword");
    EXPECT_TRUE(menFileSave(s.Ctx));
    // There is one generation of backup: the text from before the first save is gone after the
    // second.
    EXPECT_EQ(ReadFile(s.DataPath() + ".bak"), expected);
    EXPECT_EQ(s.DataFolder(), kFolderAfterSave);
}

TEST(Save, UnchangedExampleIsWrittenBackByteForByte)
{
    SaveSet s;
    s.Load();
    const std::string original = ReadFile(s.DataPath());
    EXPECT_TRUE(menFileSave(s.Ctx));
    EXPECT_EQ(ReadFile(s.DataPath()), original);
    // The second file is saved through the same context, which shows that ShownFileIndex alone
    // decides what is written.
    s.Ctx.ShownFileIndex = 2;
    const std::string kinds = ReadFile(s.Set.DataDir + quelmar::test::kSep + "kinds.dat");
    EXPECT_TRUE(menFileSave(s.Ctx));
    EXPECT_EQ(ReadFile(s.Set.DataDir + quelmar::test::kSep + "kinds.dat"), kinds);
    // A backup is made even when the text has not changed.
    EXPECT_EQ(ReadFile(s.Set.DataDir + quelmar::test::kSep + "kinds.dat.bak"), kinds);
}

TEST(Save, CannotSaveFlagTouchesNoFile)
{
    SaveSet s;
    s.Load();
    // The flag comes second in a comma-separated list, so the check has to find it among other
    // entries.
    s.Ctx.Files.Item(1)->SetSpecials("x,Cannot_Save");
    const std::string original = ReadFile(s.DataPath());
    EXPECT_FALSE(menFileSave(s.Ctx));
    ASSERT_EQ(s.UI.Messages.size(), 1u);
    EXPECT_EQ(s.UI.Messages[0].Text, "This file has the \"cannot be saved\" flag.");
    EXPECT_EQ(s.UI.Messages[0].Title, "Cannot Save");
    EXPECT_EQ(s.UI.Messages[0].Icon, MsgIcon::Critical);
    // The refusal comes before the save has asked the file system for anything.
    EXPECT_TRUE(s.FS.Log.empty());
    EXPECT_EQ(ReadFile(s.DataPath()), original);
    EXPECT_EQ(s.DataFolder(), (std::vector<std::string>{"kinds.dat", "weapons.dat"}));
}

// One operation to fail, where `nth` counts calls of that operation from 1. Rename 2, for example,
// lets the first rename through and fails the second.
struct FailurePoint {
    Op op;
    int nth;
    bool bakReplaced;  // the failure comes after the new ".bak" copy was in place
};

class SaveFailure : public ::testing::TestWithParam<FailurePoint> {};

TEST_P(SaveFailure, LeavesTheDataFileAsItWasAndSaysWhy)
{
    SaveSet s;
    // This text differs from the data file, so the test can tell whether a failed save touched the
    // backup.
    s.Set.Data("weapons.dat.bak", "an older copy\r\n");
    s.Load();
    const std::string original = ReadFile(s.DataPath());
    s.Rename("Dagger");
    const std::string expected = BuildSaveText(s.Ctx, *s.Ctx.Files.Item(1));

    // Armed after the load and just before the save, which is the part under test.
    s.FS.FailAt(GetParam().op, GetParam().nth);
    EXPECT_FALSE(menFileSave(s.Ctx));
    // If the save never came to the chosen operation, it would succeed or fail for another reason
    // and the checks below would prove nothing.
    ASSERT_EQ(s.FS.Failures, 1) << "the failure point was never reached";
    ASSERT_EQ(s.UI.Messages.size(), 1u);
    const std::string& text = s.UI.Messages[0].Text;
    EXPECT_EQ(text.rfind(msg::CouldntSave + s.DataPath() + ": ", 0), 0u) << text;
    // The reason given by the failing operation has to get through to the user, after the path of
    // the file.
    EXPECT_NE(text.find(FailingFileSystem::kReason), std::string::npos) << text;
    EXPECT_EQ(s.UI.Messages[0].Icon, MsgIcon::Critical);
    EXPECT_EQ(ReadFile(s.DataPath()), original);
    EXPECT_EQ(ReadFile(s.DataPath() + ".bak"), GetParam().bakReplaced ? original : "an older copy\r\n");
    // The folder held these same three names before the save, so a new file that was not cleaned
    // up would show here.
    EXPECT_EQ(s.DataFolder(), kFolderAfterSave);

    // Nothing is left in the way of the next save.
    s.FS.Reset();
    // The failure message has to go, as the next check expects Done alone.
    s.UI.Messages.clear();
    EXPECT_TRUE(menFileSave(s.Ctx));
    EXPECT_EQ(s.UI.Texts(), std::vector<std::string>{msg::Done});
    EXPECT_EQ(ReadFile(s.DataPath()), expected);
    // The save that succeeds replaces the older copy with the text that the failed save left in
    // place.
    EXPECT_EQ(ReadFile(s.DataPath() + ".bak"), original);
    EXPECT_EQ(s.DataFolder(), kFolderAfterSave);
}

INSTANTIATE_TEST_SUITE_P(EveryStep, SaveFailure,
                         ::testing::Values(FailurePoint{Op::CreateNew, 1, false}, FailurePoint{Op::Write, 1, false},
                                           FailurePoint{Op::Flush, 1, false}, FailurePoint{Op::Close, 1, false},
                                           FailurePoint{Op::HardLink, 1, false},  // the backup's second name
                                           FailurePoint{Op::Lock, 1, false},
                                           FailurePoint{Op::Rename, 1, false},  // the new file over the old
                                           // the backup into place, after the data file: the
                                           // former text goes back, the former backup stays
                                           FailurePoint{Op::Rename, 2, false}),
                         [](const ::testing::TestParamInfo<FailurePoint>& info) {
                             // Parameterised tests need unique names. Rename occurs twice in the
                             // table, and the number keeps the two apart.
                             return std::string(FailingFileSystem::Name(info.param.op)) +
                                    std::to_string(info.param.nth);
                         });

TEST(Save, NodeNamingNoExistingFileWritesNothing)
{
    SaveSet s;
    s.Load();
    // The node was read from weapons.dat; changing its name afterwards makes the header and the
    // source file disagree.
    s.Ctx.Files.Item(1)->Name = "missing.dat";
    EXPECT_FALSE(menFileSave(s.Ctx));
    ASSERT_EQ(s.UI.Messages.size(), 1u);
    // A header that names another file than the one the node was read from is refused.
    EXPECT_EQ(s.UI.Messages[0].Text, msg::CouldntSave + std::string("missing.dat: ") + msg::HeaderNames +
                                         "missing.dat" + msg::ButReadFrom + s.Set.DataDir + quelmar::test::kSep + "weapons.dat." +
                                         msg::CrLf + msg::NothingWritten);
    EXPECT_EQ(s.DataFolder(), (std::vector<std::string>{"kinds.dat", "weapons.dat"}));
}

TEST(Save, RefusesFilesThatWereNotReadCompletely)
{
    struct Case {
        const char* label;
        std::string definition;
        std::string data;
    };
    std::string manyLines;
    for (int i = 0; i < 32005; ++i)
        manyLines += std::to_string(i) + ";\r\n";
    // In the second case "1;" goes to id, and the nested block fails on its `int` line, which
    // names no field. The first element still exists, so the tree looks usable although it is
    // incomplete.
    const Case cases[] = {
        // The list stops at the reader's limit with five lines unread.
        {"limit", CrLf({"h t.dat", "int v", "end_struct"}, false), manyLines},
        // A nested block failed; the lines it had read are not in the tree.
        {"nested failure",
         CrLf({"h t.dat end=E", "int id", "begin_struct n special=read_one,no_start_line", "int", "end_struct",
               "end_struct"},
              false),
         CrLf({"1;", "x;", "E"})},
    };
    for (const Case& c : cases) {
        quelmar::test::TempDataSet set;
        quelmar::test::ScriptedUI ui;
        FailingFileSystem fs;
        AppContext ctx(ui, fs);
        ctx.ProgramDir = set.ProgramDir;
        ctx.DataPath = set.DataDir;
        set.Single("t", c.definition, c.data);
        ASSERT_FALSE(LoadAllFiles(ctx));
        // The load may have reported the trouble itself; the text checked below must be that of
        // the save.
        ui.Messages.clear();
        ctx.ShownFileIndex = 1;
        // The tree holds data, so the refusal must come from the incomplete read and not from an
        // empty node.
        ASSERT_FALSE(ctx.Files.Item(1)->SubStructs.Empty()) << c.label;

        EXPECT_FALSE(menFileSave(ctx)) << c.label;
        EXPECT_EQ(ui.Texts(), std::vector<std::string>{msg::CouldntSave + set.DataDir + quelmar::test::kSep + "t.dat: " +
                                                       msg::NotReadCompletely})
            << c.label;
        // An incomplete file is refused before a new file or a backup is begun.
        EXPECT_TRUE(fs.Log.empty()) << c.label;
        EXPECT_EQ(set.ReadData("t.dat"), c.data) << c.label;
    }
}

// A file whose block failed to read (here past the file's end) is held as an empty node
// without its header; the refusal says so instead of naming a header that the node lacks.
TEST(Save, RefusesAFileWhoseBlockFailedToRead)
{
    quelmar::test::TempDataSet set;
    quelmar::test::ScriptedUI ui;
    FailingFileSystem fs;
    AppContext ctx(ui, fs);
    ctx.ProgramDir = set.ProgramDir;
    ctx.DataPath = set.DataDir;
    // The definition ends the list at E, but no such line follows, so the reader runs past the end
    // of the file.
    const std::string data = CrLf({"1;", "2;"});
    set.Single("t", CrLf({"h t.dat end=E", "int v", "end_struct"}, false), data);
    ASSERT_FALSE(LoadAllFiles(ctx));
    ASSERT_EQ(ui.Texts(), std::vector<std::string>{msg::ReadPastEnd});
    ui.Messages.clear();
    // Both layout settings must give the same refusal, whichever way the text would have been
    // built.
    for (const bool keepLayout : {false, true}) {
        ctx.KeepLayout = keepLayout;
        ctx.ShownFileIndex = 1;
        EXPECT_FALSE(menFileSave(ctx));
        EXPECT_EQ(ui.Texts(), std::vector<std::string>{msg::CouldntSave + set.DataDir + quelmar::test::kSep + "t.dat: " +
                                                       msg::NotReadCompletely});
        ui.Messages.clear();
    }
    EXPECT_TRUE(fs.Log.empty());
    EXPECT_EQ(set.ReadData("t.dat"), data);
}

TEST(Save, LeftoversOfAnEarlierSaveAreNeitherUsedNorInTheWay)
{
    // A crash can leave the new file of a save behind; a failed clean-up as well.
    SaveSet s;
    // The name weapons.dat.new is taken before the save starts, so the save has to use another
    // one, weapons.dat.new1.
    s.Set.Data("weapons.dat.new", "left over\r\n");
    s.Load();
    s.FS.FailAt(Op::Write);
    // With the write failing and the removal failing as well, the half-made file stays behind.
    // That is why two failures are counted and both .new files are listed.
    s.FS.AlsoFailAt(Op::Remove);
    EXPECT_FALSE(menFileSave(s.Ctx));
    EXPECT_EQ(s.FS.Failures, 2);
    EXPECT_EQ(s.DataFolder(), (std::vector<std::string>{"kinds.dat", "weapons.dat", "weapons.dat.new",
                                                        "weapons.dat.new1"}));
    s.FS.Reset();
    s.UI.Messages.clear();
    EXPECT_TRUE(menFileSave(s.Ctx));
    EXPECT_EQ(s.UI.Texts(), std::vector<std::string>{msg::Done});
    // The leftover keeps its text, so the save neither wrote into it nor renamed it over the data
    // file.
    EXPECT_EQ(s.Set.ReadData("weapons.dat.new"), "left over\r\n");
    EXPECT_EQ(ReadFile(s.DataPath()), ReadFile(QUELMAR_EXAMPLES_DIR "/small/data/weapons.dat"));
}

TEST(Save, NothingOnShowSavesNothing)
{
    SaveSet s;
    s.Load();
    // File indexes start at 1, so 0 means that none is shown. The value 3 below is one past the
    // two loaded files. Both end the save without a message.
    s.Ctx.ShownFileIndex = 0;
    EXPECT_FALSE(menFileSave(s.Ctx));
    s.Ctx.ShownFileIndex = 3;
    EXPECT_FALSE(menFileSave(s.Ctx));
    EXPECT_TRUE(s.UI.Messages.empty());
    EXPECT_TRUE(s.FS.Log.empty());
}

} // namespace
