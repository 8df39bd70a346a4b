// Undo and redo of every kind of step, the unsaved-changes flag they keep, and the question
// before anything throws unsaved changes away.
#include <gtest/gtest.h>

#include "app/commands.h"
#include <functional>
#include "app/startup.h"
#include "editing/entries.h"
#include "editing/entry_picker.h"
#include "editing/history.h"
#include "messages.h"
#include "saving/save_file.h"
#include "saving/writer.h"
#include "text/vb_error.h"
#include "view/navigation.h"
#include "view/page.h"
#include "view_sets.h"

using namespace quelmar;
using quelmar::test::DumpFiles;
using quelmar::test::ReadFile;
using quelmar::test::WeaponSet;

namespace {

// Loads the weapon data, shows weapons.dat and selects its first element. Original is a text dump
// of the whole tree before any step; the tests compare later dumps with it to prove that undo
// brought everything back, not just the edited value.
struct Editing : WeaponSet {
    Editing()
    {
        ShowFile(Ctx, "weapons.dat");
        List1_Click(Ctx, 0);
        Original = DumpFiles(Ctx.Files);
    }
    // Returns the cancel flag: true means that the program dealt with the link itself and the view
    // must not follow it.
    bool Go(const std::string& url)
    {
        bool cancel = false;
        BeforeNavigate2(Ctx, url, cancel);
        return cancel;
    }
    // Reads from file 1, weapons.dat. Elements and fields count from 1, so Value(1, 2) is the name
    // of the first element, the value that edit2at1-1 changes.
    std::string Value(long long element, long long field) { return File(1).Sub(element).Entries.Item(field).Value.str(); }
    bool Changed() { return HasUnsavedChanges(Ctx); }
    std::string Original;
};

struct StepCase {
    const char* Name;
    std::function<void(Editing&)> Do;
    std::string Caption;  // the Undo caption after the step
};

// One entry for each way to change the tree. The captions name the field and element for an edit,
// the container for an add and the removed item for a delete. Names such as K<n>&"f" are expected
// as they stand in the data, without the escapes that HTML would need.
const StepCase kSteps[] = {
    {"ValueEditor",
     [](Editing& s) {
         s.UI.EditorAnswers = {{false, "Dagger"}};
         s.Go("edit2at1-1:///");
     },
     "Undo edit of name in K<n>&\"f\""},
    {"EntryPicker",
     [](Editing& s) {
         // The action runs while the picker is open: it selects row 1 and presses OK, which makes
         // the step.
         s.UI.PickerActions = {[](frmSelectEntry& p) {
             p.ListIndex = 1;
             p.cmdOK();
         }};
         s.Go("edit4at1-1:///");
     },
     "Undo edit of material in K<n>&\"f\""},
    {"AddOnThePage", [](Editing& s) { s.Go("add1-1-1:///"); }, "Undo add to upgrades"},
    {"DeleteOnThePage",
     [](Editing& s) {
         s.UI.MsgAnswers = {MsgResult::Yes};
         s.Go("del1at1-1-1:///");
     },
     "Undo delete of S&p"},
    {"AddFromTheMenu",
     [](Editing& s) {
         s.UI.InputAnswers = {std::string("12")};
         menAddNewEntry(s.Ctx);
     },
     "Undo add to weapons.dat"},
    {"DeleteFromTheMenu",
     [](Editing& s) {
         s.UI.MsgAnswers = {MsgResult::Yes};
         menFileDelEntry(s.Ctx);
     },
     "Undo delete of 1 K<n>&\"f\""},
};

class UndoStep : public ::testing::TestWithParam<StepCase> {};

TEST_P(UndoStep, UndoRestoresTheTreeAndRedoMakesTheStepAgain)
{
    Editing s;
    ASSERT_TRUE(s.Loaded);
    EXPECT_FALSE(s.Changed());
    EXPECT_EQ(s.Ctx.History->UndoCaption(), "Undo");
    GetParam().Do(s);
    const std::string after = DumpFiles(s.Ctx.Files);
    // A step that changed nothing would make the undo checks below pass without testing anything,
    // so the test stops here.
    ASSERT_NE(after, s.Original);
    EXPECT_TRUE(s.Changed());
    EXPECT_EQ(s.Ctx.History->ChangedFiles(), std::vector<int>{1});
    EXPECT_EQ(s.Ctx.History->UndoCaption(), GetParam().Caption);

    // Read after the step, so that only a change made by the undo itself is seen below.
    const auto version = s.Ctx.TreeVersion;
    // Drops the navigations of the step; the single one expected later then belongs to the undo.
    s.UI.Navigations.clear();
    ASSERT_TRUE(menEditUndo(s.Ctx));
    EXPECT_EQ(DumpFiles(s.Ctx.Files), s.Original);
    EXPECT_FALSE(s.Changed()) << "back at the state on disk";
    // Both captions share their tail. substr(4) cuts off "Undo", so "Undo add to upgrades" must
    // become "Redo add to upgrades".
    EXPECT_EQ(s.Ctx.History->RedoCaption(), "Redo" + GetParam().Caption.substr(4));
    // The list is rebuilt and the affected element shown.
    EXPECT_EQ(s.UI.ListRows.size(), s.File(1).SubStructs.Count());
    // The element the step changed, or the one now in the row of an element that went.
    EXPECT_EQ(s.Ctx.List1.ListIndex, GetParam().Caption == "Undo add to weapons.dat" ? 1 : 0);
    EXPECT_EQ(s.UI.Navigations, std::vector<std::string>{s.Ctx.ProgramFile("temp.html")});
    // A changed shape is a new tree version: the link index is built again.
    if (GetParam().Caption.find(" add ") != std::string::npos || GetParam().Caption.find(" delete ") != std::string::npos) {
        // Adds and deletes are told from value edits by their caption. For a value edit the
        // version is left unchecked.
        EXPECT_NE(s.Ctx.TreeVersion, version);
    }

    ASSERT_TRUE(menEditRedo(s.Ctx));
    EXPECT_EQ(DumpFiles(s.Ctx.Files), after);
    EXPECT_TRUE(s.Changed());
    // The only undone step has been made again, so a second redo finds nothing and returns false.
    EXPECT_FALSE(menEditRedo(s.Ctx));
    // Undoing once more shows that a redone step can be taken back as completely as the first
    // time.
    ASSERT_TRUE(menEditUndo(s.Ctx));
    EXPECT_EQ(DumpFiles(s.Ctx.Files), s.Original);
}

INSTANTIATE_TEST_SUITE_P(EveryKind, UndoStep, ::testing::ValuesIn(kSteps),
                         [](const ::testing::TestParamInfo<StepCase>& info) { return std::string(info.param.Name); });

TEST(Undo, SeveralStepsUndoInTurnAndANewEditDropsTheRedo)
{
    Editing s;
    // The answers are used in order: A and B by the first two edits, C by the edit that follows
    // the undos.
    s.UI.EditorAnswers = {{false, "A"}, {false, "B"}, {false, "C"}};
    s.Go("edit2at1-1:///");
    s.Go("edit2at1-1:///");
    s.UI.MsgAnswers = {MsgResult::Yes};
    s.Go("del1at1-1-1:///");
    EXPECT_EQ(s.Ctx.History->UndoCount(), 3u);
    ASSERT_TRUE(menEditUndo(s.Ctx));
    ASSERT_TRUE(menEditUndo(s.Ctx));
    // Two undos took back the delete and then the edit to B, so A is the value again and two steps
    // wait for redo.
    EXPECT_EQ(s.Value(1, 2), "A");
    EXPECT_EQ(s.Ctx.History->RedoCount(), 2u);
    // A new edit: what was undone cannot come back.
    s.Go("edit2at1-1:///");
    EXPECT_EQ(s.Value(1, 2), "C");
    // The edit to C replaced the two undone steps, which leaves two in all: A and C.
    EXPECT_FALSE(s.Ctx.History->CanRedo());
    EXPECT_FALSE(menEditRedo(s.Ctx));
    ASSERT_TRUE(menEditUndo(s.Ctx));
    ASSERT_TRUE(menEditUndo(s.Ctx));
    // Both remaining steps are gone, so the third undo has nothing to do and says so by returning
    // false.
    EXPECT_FALSE(menEditUndo(s.Ctx));
    EXPECT_EQ(DumpFiles(s.Ctx.Files), s.Original);
    // The same value again is no step.
    s.UI.EditorAnswers = {{false, s.Value(1, 2)}};
    s.Go("edit2at1-1:///");
    // The history was already emptied by the undos, so a step that can be undone here could only
    // come from entering the same value.
    EXPECT_FALSE(s.Ctx.History->CanUndo());
}

TEST(Undo, UndoToTheSavedStateClearsTheMarkAndPastItSetsItAgain)
{
    Editing s;
    s.UI.EditorAnswers = {{false, "Saved"}, {false, "Later"}};
    s.Go("edit2at1-1:///");
    // menFileSave works on the file shown, so weapons.dat is made that file first.
    s.Ctx.ShownFileIndex = 1;
    ASSERT_TRUE(menFileSave(s.Ctx));
    EXPECT_FALSE(s.Changed());
    // The saved mark now lies after one step. This edit moves to two steps, the first undo returns
    // to the mark, the second goes behind it to zero, and the redo reaches it again.
    s.Go("edit2at1-1:///");
    EXPECT_TRUE(s.Changed());
    ASSERT_TRUE(menEditUndo(s.Ctx));
    EXPECT_FALSE(s.Changed()) << "the tree is what was saved";
    ASSERT_TRUE(menEditUndo(s.Ctx));
    EXPECT_TRUE(s.Changed()) << "the tree is what was loaded, no longer what is on disk";
    ASSERT_TRUE(menEditRedo(s.Ctx));
    EXPECT_FALSE(s.Changed());
}

// The question before the tree is thrown away, for every path that throws it away.
struct DiscardCase {
    const char* Name;
    std::function<bool(Editing&)> Run;  // true when the tree was thrown away
};

// Each path reports in the same way whether the old tree went. Exit negates its result because
// Form_QueryUnload returns true when the closing is cancelled; the others compare LoadGeneration,
// which changes with a reload.
const DiscardCase kDiscardPaths[] = {
    {"Exit", [](Editing& s) { return !Form_QueryUnload(s.Ctx); }},
    {"ReloadAll",
     [](Editing& s) {
         const auto generation = s.Ctx.LoadGeneration;
         menReloadAll(s.Ctx);
         return s.Ctx.LoadGeneration != generation;
     }},
    {"ReadAgainSyntaxCheck",
     [](Editing& s) {
         const auto generation = s.Ctx.LoadGeneration;
         // Without queued answers, the unsaved-changes question is the only one the script has an
         // answer for.
         s.UI.MsgAnswers.clear();
         menReadAgainSyntCheck(s.Ctx);
         return s.Ctx.LoadGeneration != generation;
     }},
    {"ChangeDatapath",
     [](Editing& s) {
         const auto generation = s.Ctx.LoadGeneration;
         // Picks the folder already in use, so a reload finds the same files again.
         s.UI.FolderAnswers = {s.Set.DataDir};
         try {
             // A VbError may come out of this call; the result is still judged by the load
             // generation and not by the exception.
             menChangeDatapath(s.Ctx);
         } catch (const VbError&) {
         }
         const bool reloaded = s.Ctx.LoadGeneration != generation;
         // An answer the dialog did not take is dropped, so it cannot serve a later one.
         s.UI.FolderAnswers.clear();
         return reloaded;
     }},
};

class DiscardQuestion : public ::testing::TestWithParam<DiscardCase> {};

TEST_P(DiscardQuestion, CancelKeepsDiscardDropsSaveWritesFirst)
{
    // The answers are positions in the button list: 2 cancels, 1 discards and 0 saves.
    for (const int answer : {2, 1, 0}) {
        SCOPED_TRACE(answer);
        // Built anew for each answer, since the run before may have saved the file or replaced the
        // tree.
        Editing s;
        s.UI.EditorAnswers = {{false, "Unsaved"}};
        s.Go("edit2at1-1:///");
        // Read after the edit, which changes only the tree in memory; this is what the file must
        // still hold unless the answer is to save.
        const std::string onDisk = ReadFile(s.Set.DataDir + quelmar::test::kSep + "weapons.dat");
        s.UI.ButtonAnswers = {answer};
        s.UI.Messages.clear();
        const bool thrownAway = GetParam().Run(s);
        // ASSERT guards the access to Questions[0] and also shows that the path did not ask twice.
        ASSERT_EQ(s.UI.Questions.size(), 1u);
        EXPECT_EQ(s.UI.Questions[0].Text, std::string(msg::UnsavedChanges) + "\r\nweapons.dat\r\n" + msg::SaveThem);
        EXPECT_EQ(s.UI.Questions[0].Buttons,
                  (std::vector<std::string>{msg::SaveButton, msg::DiscardButton, msg::CancelButton}));
        for (const auto& m : s.UI.Messages) {
            EXPECT_NE(m.Text, msg::ReallyExit) << "one question, not two";
            EXPECT_NE(m.Text, msg::ReloadWarning) << "one question, not two";
        }
        // Saving and discarding both let the action go on; only the cancel keeps the tree.
        EXPECT_EQ(thrownAway, answer != 2);
        if (answer == 2) {
            EXPECT_EQ(s.Value(1, 2), "Unsaved");
        }
        const std::string now = ReadFile(s.Set.DataDir + quelmar::test::kSep + "weapons.dat");
        if (answer == 0) {
            EXPECT_NE(now.find("Unsaved;//name"), std::string::npos);
        } else {
            EXPECT_EQ(now, onDisk);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryPath, DiscardQuestion, ::testing::ValuesIn(kDiscardPaths),
                         [](const ::testing::TestParamInfo<DiscardCase>& info) { return std::string(info.param.Name); });

TEST(Discard, ASaveThatFailsThrowsNothingAway)
{
    Editing s;
    s.UI.EditorAnswers = {{false, "Unsaved"}};
    s.Go("edit2at1-1:///");
    // Makes the file refuse to be saved, so the Save button chosen below leads to a failure.
    s.File(1).SetSpecials("cannot_save");
    s.UI.ButtonAnswers = {0};
    EXPECT_TRUE(Form_QueryUnload(s.Ctx)) << "the closing is cancelled";
    EXPECT_EQ(s.UI.Texts().back(), msg::CannotSaveText);
    // The edit is still in the tree and still counts as unsaved, so the user can try again.
    EXPECT_TRUE(s.Changed());
}

TEST(SaveAll, SavesEveryChangedFileAndSaysDoneOnce)
{
    Editing s;
    s.UI.EditorAnswers = {{false, "W"}};
    s.Go("edit2at1-1:///");
    s.UI.InputAnswers = {std::string("9")};
    // The edit above belongs to weapons.dat, file 1; from here on kinds.dat, file 2, is the one
    // shown, and the new element goes into it.
    ShowFile(s.Ctx, "kinds.dat");
    menAddNewEntry(s.Ctx);
    EXPECT_EQ(s.Ctx.History->ChangedFiles(), (std::vector<int>{1, 2}));
    // Only messages of the save itself should be counted; with two files written there must still
    // be a single Done.
    s.UI.Messages.clear();
    EXPECT_TRUE(menSaveAllChanged(s.Ctx));
    EXPECT_EQ(s.UI.Texts(), std::vector<std::string>{msg::Done});
    EXPECT_FALSE(s.Changed());
    EXPECT_NE(ReadFile(s.Set.DataDir + quelmar::test::kSep + "weapons.dat").find("W;//name"), std::string::npos);
    EXPECT_NE(ReadFile(s.Set.DataDir + quelmar::test::kSep + "kinds.dat").find("9;"), std::string::npos);
}

// A page built from the tree of an earlier load: its links never act on the new tree.
TEST(StalePage, LinksOfAPageFromAnOlderLoadAreRefusedAndThePageBuiltAnew)
{
    Editing s;
    // Reads the files again without building a new page, so temp.html still belongs to the load
    // before.
    ASSERT_TRUE(ReloadFiles(s.Ctx) == false);
    const std::string reloaded = DumpFiles(s.Ctx.Files);
    s.UI.Refreshes = 0;
    // The link counts as handled although it deletes nothing: the program builds the page anew
    // instead of acting on it.
    EXPECT_TRUE(s.Go("del1at1-1-1:///"));
    EXPECT_TRUE(s.UI.Messages.empty()) << "no delete question for a page of the old tree";
    EXPECT_EQ(DumpFiles(s.Ctx.Files), reloaded);
    EXPECT_EQ(s.UI.Refreshes, 1);
    // The rebuilt page belongs to this tree: its links work.
    s.UI.MsgAnswers = {MsgResult::Yes};
    // The very same link now asks, gets its Yes and deletes, because the page was rebuilt from the
    // present tree.
    EXPECT_TRUE(s.Go("del1at1-1-1:///"));
    EXPECT_NE(DumpFiles(s.Ctx.Files), reloaded);
}

TEST(StalePage, AReloadShowsTheSameElementFromTheNewTree)
{
    Editing s;
    // Row 1 is the element named Bow, so a reload that fell back to the first row would be
    // noticed.
    SelectListRow(s.Ctx, 1);
    s.UI.MsgAnswers = {MsgResult::OK};
    s.UI.Navigations.clear();
    menReloadAll(s.Ctx);
    EXPECT_EQ(s.Ctx.List1.ListIndex, 1);
    EXPECT_EQ(s.UI.Navigations, std::vector<std::string>{s.Ctx.ProgramFile("temp.html")});
    // Equal generations tie the page to the tree just loaded, so its links are not refused as
    // those of an older load.
    EXPECT_EQ(s.Ctx.PageGeneration, s.Ctx.LoadGeneration);
    EXPECT_NE(ReadFile(s.Ctx.ProgramFile("temp.html")).find("Bow"), std::string::npos);
}

} // namespace

namespace {

// A file another program changed is read again alone: its nodes take their places, its
// steps go; another file's unsaved edit stays, and stays undoable.
TEST(ReadAgain, OnlyTheChangedFileIsReadAgainAndOtherEditsStay)
{
    Editing s;
    s.UI.InputAnswers = {std::string("9")};
    ShowFile(s.Ctx, "kinds.dat");
    menAddNewEntry(s.Ctx);  // an unsaved edit of kinds.dat
    s.UI.EditorAnswers = {{false, "Mine"}};
    ShowFile(s.Ctx, "weapons.dat");
    List1_Click(s.Ctx, 0);
    s.Go("edit2at1-1:///");
    s.Ctx.ShownFileIndex = 1;
    // The edit is saved, so weapons.dat has no unsaved change when it is read again, and no
    // question is due. The step itself stays in the history until then.
    ASSERT_TRUE(menFileSave(s.Ctx));
    // Takes the dump from the heading of kinds.dat to its end. weapons.dat comes before it, so the
    // cut leaves out the part that is about to change.
    const std::string kinds = DumpFiles(s.Ctx.Files).substr(DumpFiles(s.Ctx.Files).find("[kinds.dat"));

    std::string data = ReadFile(s.Set.DataDir + quelmar::test::kSep + "weapons.dat");
    // Plays the other program: "Mine;" is five characters, replaced by a longer name in the file
    // just saved.
    data.replace(data.find("Mine;"), 5, "Theirs;");
    s.Set.Data("weapons.dat", data);
    s.UI.Messages.clear();
    s.UI.Navigations.clear();
    ASSERT_TRUE(ReadFileAgain(s.Ctx, s.Set.DataDir + quelmar::test::kSep + "weapons.dat"));
    EXPECT_TRUE(s.UI.Messages.empty());
    EXPECT_TRUE(s.UI.Questions.empty()) << "no unsaved change of this file is thrown away";
    EXPECT_EQ(s.Value(1, 2), "Theirs");
    EXPECT_EQ(DumpFiles(s.Ctx.Files).substr(DumpFiles(s.Ctx.Files).find("[kinds.dat")), kinds);
    EXPECT_EQ(s.Ctx.History->ChangedFiles(), std::vector<int>{2});
    // The later step of weapons.dat has left the history, so the older step of kinds.dat is now
    // the next to undo.
    EXPECT_EQ(s.Ctx.History->UndoCaption(), "Undo add to kinds.dat");
    EXPECT_EQ(s.Ctx.List1.ListIndex, 0);
    EXPECT_EQ(s.UI.Navigations, std::vector<std::string>{s.Ctx.ProgramFile("temp.html")});
    EXPECT_NE(ReadFile(s.Ctx.ProgramFile("temp.html")).find("Theirs"), std::string::npos);
    // The next save of it finds the file as read: no question.
    EXPECT_TRUE(menFileSave(s.Ctx));
    EXPECT_TRUE(s.UI.Questions.empty());
    // The step of kinds.dat still works after the other file's nodes were replaced, and taking it
    // back leaves both files as they are on disk.
    ASSERT_TRUE(menEditUndo(s.Ctx));
    EXPECT_FALSE(s.Changed());
}

} // namespace
