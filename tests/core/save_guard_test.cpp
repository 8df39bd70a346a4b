// What a save refuses, and what it asks before it replaces a file: another program's
// change, a read-only file, a hard-linked file, another save at the same moment, a header
// that names another file; and that a failed save leaves the folder as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "app/context.h"
#include "data/loader.h"
#include "example_copy.h"
#include "editing/history.h"
#include "failing_fs.h"
#include "fixture.h"
#include "messages.h"
#include "saving/file_system.h"
#include "saving/save_file.h"
#include "saving/writer.h"
#include "scripted_ui.h"

using namespace quelmar;
using quelmar::test::CrLf;
using quelmar::test::FailingFileSystem;
using quelmar::test::ReadFile;
using Op = FailingFileSystem::Op;

namespace {

// The bundled example, loaded, with the first weapon renamed: a save has something to write.
struct GuardSet : quelmar::test::ExampleCopy {
    quelmar::test::ScriptedUI UI;
    FailingFileSystem FS;
    AppContext Ctx{UI, FS};
    std::string Original, Expected;
    int HeldLock = -1;  // a lock another program's save holds

    GuardSet()
    {
        Set.Data("weapons.dat.bak", "the former backup\r\n");
        Ctx.ProgramDir = Set.ProgramDir;
        Ctx.DataPath = Set.DataDir;
        EXPECT_FALSE(LoadAllFiles(Ctx));
        Ctx.ShownFileIndex = 1;
        Original = ReadFile(Path());
        Ctx.Files.Item(1)->Sub(1).Entries.Item(2).Value = "Dagger";
        Expected = BuildSaveText(Ctx, *Ctx.Files.Item(1));
    }
    std::string Path() const { return Set.DataDir + quelmar::test::kSep + "weapons.dat"; }
    std::vector<std::string> Folder() const { return DataFolder(); }
};

const std::vector<std::string> kFolder{"kinds.dat", "weapons.dat", "weapons.dat.bak"};

struct GuardCase {
    const char* Name;
    std::function<void(GuardSet&)> Arrange;  // after the load, before the save
    std::vector<int> Answers;                // to the questions, in order
    std::string Asked;                       // the text of the first question, "" for none
    std::string Told;  // the one message instead of "Done." ("" for "Done.", "-" for none: the No was the answer)
    bool Saved;
    std::string DataAfter;  // "" : the new text when saved, else the file as arranged
};

const GuardCase kGuardCases[] = {
    {"ChangedOnDiskAnsweredNo",
     [](GuardSet& s) { s.Set.Data("weapons.dat", "another program's text\r\n"); },
     {1}, " was changed by another program since it was loaded. Overwrite those changes?", "-", false,
     "another program's text\r\n"},
    {"ChangedOnDiskAnsweredYes",
     [](GuardSet& s) { s.Set.Data("weapons.dat", "another program's text\r\n"); },
     {0}, " was changed by another program since it was loaded. Overwrite those changes?", "", true, ""},
    {"TouchedWithoutChangeAsksNothing",
     [](GuardSet& s) {
         const std::string same = ReadFile(s.Path());
         s.Set.Data("weapons.dat", same);
     },
     {}, "", "", true, ""},
    {"ReadOnlyAnsweredNo", [](GuardSet& s) { quelmar::test::MakeReadOnly(s.Path()); }, {1}, " is read-only. Save anyway?",
     "-", false, "original"},
    {"ReadOnlyAnsweredYes", [](GuardSet& s) { quelmar::test::MakeReadOnly(s.Path()); }, {0},
     " is read-only. Save anyway?", "", true, ""},
    {"HardLinkCancelled", [](GuardSet& s) { quelmar::test::HardLink(s.Path(), s.Set.Root + quelmar::test::kSep + "other-name"); }, {2},
     " has further names (hard links): 1.", "-", false, "original"},
    {"SaveLockHeldByAnother",
     [](GuardSet& s) {
         // Another program's save holds the lock: an open file description of its own.
         s.HeldLock = FileSystem().Lock(s.Path() + ".lock");
         ASSERT_GE(s.HeldLock, 0);
     },
     {}, "", " is being saved by another program. Try again.", false, "original"},
    {"HeaderNamesAnotherListedFile", [](GuardSet& s) { s.Ctx.Files.Item(1)->Name = "kinds.dat"; }, {}, "",
     "Couldn't save kinds.dat: the definition's header names the file kinds.dat, but the block was read from ", false,
     "original"},
    {"HeaderWithAPathOutside", [](GuardSet& s) { s.Ctx.Files.Item(1)->Name = "../../x.txt"; }, {}, "",
     "Couldn't save ../../x.txt: the definition's header names the file ../../x.txt", false, "original"},
    {"HeaderWithAnAbsolutePath", [](GuardSet& s) { s.Ctx.Files.Item(1)->Name = s.Path(); }, {}, "",
#ifdef _WIN32
     "Couldn't save C:\\", false, "original"},
#else
     "Couldn't save /", false, "original"},
#endif
    {"HeaderDifferingInLetterCaseSavesTheFileItWasReadFrom",
     [](GuardSet& s) {
         std::string definition = ReadFile(s.Set.ProgramDir + quelmar::test::kSep + "weapons.cfg");
         definition.replace(definition.find("weapons.dat"), 11, "Weapons.DAT");
         s.Set.Program("weapons.cfg", definition);
         s.Ctx.Files.Clear();
         ASSERT_FALSE(LoadAllFiles(s.Ctx));
         s.Ctx.Files.Item(1)->Sub(1).Entries.Item(2).Value = "Dagger";
         s.Expected = BuildSaveText(s.Ctx, *s.Ctx.Files.Item(1));
     },
     {}, "", "", true, ""},
    {"FinalRenameFailsAndTheFormerBackupStays", [](GuardSet& s) { s.FS.FailAt(Op::Rename, 1); }, {}, "",
     "Couldn't save ", false, "original"},
};

class SaveGuard : public ::testing::TestWithParam<GuardCase> {};

TEST_P(SaveGuard, AsksOrRefusesAndOnlyAYesWrites)
{
    const GuardCase& c = GetParam();
    GuardSet s;
    c.Arrange(s);
    const std::string arranged = ReadFile(s.Path());
    s.UI.ButtonAnswers.assign(c.Answers.begin(), c.Answers.end());
    const bool saved = menFileSave(s.Ctx);
    if (s.HeldLock >= 0)
        FileSystem().Unlock(s.HeldLock, s.Path() + ".lock");

    EXPECT_EQ(saved, c.Saved);
    if (c.Asked.empty()) {
        EXPECT_TRUE(s.UI.Questions.empty());
    } else {
        ASSERT_FALSE(s.UI.Questions.empty());
        EXPECT_EQ(s.UI.Questions[0].Text.rfind(s.Path() + c.Asked, 0), 0u) << s.UI.Questions[0].Text;
        // The safe answer is the default: No, or Cancel.
        EXPECT_EQ(s.UI.Questions[0].Default, static_cast<int>(s.UI.Questions[0].Buttons.size()) - 1);
    }
    EXPECT_TRUE(s.UI.ButtonAnswers.empty());
    ASSERT_EQ(s.UI.Messages.size(), c.Told == "-" ? 0u : 1u);
    if (c.Told == "-") {
        // The question was the whole exchange.
    } else if (c.Told.empty())
        EXPECT_EQ(s.UI.Messages[0].Text, msg::Done);
    else if (c.Told[0] == ' ')
        EXPECT_EQ(s.UI.Messages[0].Text, s.Path() + c.Told);
    else
        EXPECT_EQ(s.UI.Messages[0].Text.rfind(c.Told, 0), 0u) << s.UI.Messages[0].Text;

    EXPECT_EQ(ReadFile(s.Path()), c.Saved ? s.Expected : arranged);
    if (c.DataAfter == "original") {
        EXPECT_EQ(ReadFile(s.Path()), s.Original);
    }
    EXPECT_EQ(ReadFile(s.Path() + ".bak"), c.Saved ? arranged : "the former backup\r\n");
    EXPECT_EQ(s.Folder(), kFolder);  // no temporary file, no lock file left
}

INSTANTIATE_TEST_SUITE_P(Cases, SaveGuard, ::testing::ValuesIn(kGuardCases),
                         [](const ::testing::TestParamInfo<GuardCase>& info) { return std::string(info.param.Name); });

// Both answers to a hard-linked file: writing into it changes every name; breaking the link
// leaves the other name with the former text. The backup is a copy of its own either way
// (a link would change with the file).
TEST(SaveGuardLinks, WriteIntoKeepsTheLinkAndBreakGivesTheFileItsOwnText)
{
    for (const int answer : {0, 1}) {
        GuardSet s;
        const std::string other = s.Set.Root + quelmar::test::kSep + "other-name";
        ASSERT_EQ(quelmar::test::HardLink(s.Path(), other), 0);
        s.UI.ButtonAnswers = {answer};
        ASSERT_TRUE(menFileSave(s.Ctx)) << answer;
        ASSERT_EQ(s.UI.Questions.size(), 1u);
        EXPECT_EQ(s.UI.Questions[0].Buttons,
                  (std::vector<std::string>{msg::WriteIntoButton, msg::BreakLinkButton, msg::CancelButton}));
        EXPECT_EQ(ReadFile(s.Path()), s.Expected);
        EXPECT_EQ(ReadFile(other), answer == 0 ? s.Expected : s.Original) << answer;
        EXPECT_EQ(ReadFile(s.Path() + ".bak"), s.Original);
#ifdef _WIN32
        // Windows: the backup is always a copy (core/platform/platform_windows.cpp, HardLink).
        EXPECT_EQ(std::filesystem::hard_link_count(s.Path() + ".bak"), 1u);
#else
        EXPECT_EQ(std::filesystem::hard_link_count(s.Path() + ".bak"), answer == 0 ? 1u : 2u) << "with a broken link the backup is the old file itself";
#endif
        EXPECT_EQ(s.Folder(), kFolder);
    }
}

// The durable order: the new file flushed, the backup as a second name of the old file
// (its links counted before), one rename over the data file, then the backup into place,
// then the folder flushed.
TEST(SaveGuardOrder, NewFileThenBackupLinkThenRenamesThenTheFolder)
{
#ifdef _WIN32
    GTEST_SKIP() << "not on Windows: its backup is always a copy, whose order WithoutHardLinksTheBackupIsACopy tests";
#endif
    GuardSet s;
    s.FS.Log.clear();
    ASSERT_TRUE(menFileSave(s.Ctx));
    std::vector<std::string> ops;
    for (const auto& entry : s.FS.Log) {
        const std::string op = entry.substr(0, entry.find(' '));
        if (op != "FileExists")
            ops.push_back(op);
    }
    EXPECT_EQ(ops, (std::vector<std::string>{"Lock", "CreateNew", "Write", "Flush", "Close", "HardLink", "Rename",
                                             "Rename", "FlushFolder"}));
    EXPECT_EQ(s.FS.Log.back(), "FlushFolder " + s.Set.DataDir);
}

// Without hard links the backup is a flushed copy, made under a name of its own.
TEST(SaveGuardOrder, WithoutHardLinksTheBackupIsACopy)
{
    GuardSet s;
    s.FS.NoHardLinks = true;
    ASSERT_TRUE(menFileSave(s.Ctx));
    EXPECT_EQ(ReadFile(s.Path() + ".bak"), s.Original);
    EXPECT_EQ(s.Folder(), kFolder);
    s.FS.FailAt(Op::CopyFile, 1);
    s.FS.NoHardLinks = true;
    s.Ctx.Files.Item(1)->Sub(1).Entries.Item(2).Value = "Sword";
    EXPECT_FALSE(menFileSave(s.Ctx));
    EXPECT_EQ(ReadFile(s.Path()), s.Expected);
    EXPECT_EQ(ReadFile(s.Path() + ".bak"), s.Original);
    EXPECT_EQ(s.Folder(), kFolder);
}

// Saves of the same file at the same moment, from programs of their own: each writes or is
// told to try again; no temporary name is ever shared, and no save fails for another reason.
TEST(SaveGuardConcurrent, SavesOfOneFileAtOnceNeverMixUp)
{
#ifdef _WIN32
    GTEST_SKIP() << "not on Windows: the savers are children made with fork";
#else
    GuardSet s;
    std::vector<pid_t> savers;
    for (int t = 0; t < 6; ++t) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            int status = 0;
            for (int round = 0; round < 15 && status == 0; ++round) {
                quelmar::test::ScriptedUI ui;
                AppContext ctx(ui);
                ctx.ProgramDir = s.Set.ProgramDir;
                ctx.DataPath = s.Set.DataDir;
                if (LoadAllFiles(ctx) || !ui.Messages.empty())
                    status = 3;
                ctx.Files.Item(1)->Sub(1).Entries.Item(2).Value = "Saver" + std::to_string(t);
                ui.ButtonAnswers = {0, 0, 0};  // another saver's text may have come in between
                SaveFileNode(ctx, 1, true);
                for (const auto& m : ui.Messages)
                    if (m.Text != msg::Done && m.Text != s.Path() + msg::BeingSaved)
                        status = 4;
            }
            ::_exit(status);
        }
        savers.push_back(pid);
    }
    for (const pid_t pid : savers) {
        int status = -1;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    EXPECT_EQ(ReadFile(s.Path()).find("Saver") != std::string::npos, true);
    EXPECT_EQ(s.Folder(), kFolder);
#endif
}

} // namespace

// A save answered Yes remembers the file as it wrote it: the next save of the same file asks
// only what still holds (the file's other names), never about another program's change.
TEST(SaveGuardAgain, TheNextSaveAsksNothingAboutItsOwnWrite)
{
    struct AgainCase {
        const char* Name;
        std::function<void(GuardSet&)> Arrange;
        std::size_t QuestionsThen;  // of the second save
    };
    const AgainCase cases[] = {
        {"ChangedOnDisk", [](GuardSet& s) { s.Set.Data("weapons.dat", "another program's text\r\n"); }, 0},
        {"HardLinkWrittenInto",
         [](GuardSet& s) { ASSERT_EQ(quelmar::test::HardLink(s.Path(), s.Set.Root + quelmar::test::kSep + "other-name"), 0); }, 1},
        {"HardLinkBroken",
         [](GuardSet& s) {
             ASSERT_EQ(quelmar::test::HardLink(s.Path(), s.Set.Root + quelmar::test::kSep + "other-name"), 0);
             s.UI.ButtonAnswers = {1};
         },
         0},
    };
    for (const AgainCase& c : cases) {
        SCOPED_TRACE(c.Name);
        GuardSet s;
        s.UI.ButtonAnswers = {0};
        c.Arrange(s);
        ASSERT_TRUE(menFileSave(s.Ctx));
        s.Ctx.Files.Item(1)->Sub(1).Entries.Item(2).Value = "Dirk";
        const std::string second = BuildSaveText(s.Ctx, *s.Ctx.Files.Item(1));
        s.UI.Questions.clear();
        s.UI.ButtonAnswers = {0};
        ASSERT_TRUE(menFileSave(s.Ctx));
        EXPECT_EQ(s.UI.Questions.size(), c.QuestionsThen);
        for (const auto& q : s.UI.Questions)
            EXPECT_EQ(q.Text.find("another program"), std::string::npos) << q.Text;
        EXPECT_EQ(ReadFile(s.Path()), second);
    }
}
