// Steps undone before a save that keeps the layout give back the file's very bytes; a save
// after a save is no change by another program; a file read again keeps the others' marks.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/commands.h"
#include "editing/entries.h"
#include "editing/entry_picker.h"
#include "editing/history.h"
#include "saving/save_file.h"
#include "saving/writer.h"
#include "view/navigation.h"
#include "view/page.h"
#include "view_sets.h"

using namespace quelmar;
using quelmar::test::ReadFile;
using quelmar::test::WeaponSet;

namespace {

// Starts with weapons.dat shown, its first element selected and the layout kept on saving. OnDisk
// holds the file's bytes before any step, the measure for what a save after an undo must write.
struct LayoutEditing : WeaponSet {
    LayoutEditing()
    {
        ShowFile(Ctx, "weapons.dat");
        List1_Click(Ctx, 0);
        Ctx.KeepLayout = true;
        OnDisk = ReadFile(Set.DataDir + quelmar::test::kSep + "weapons.dat");
    }
    // Takes the path of a clicked link on the page. The cancel flag is required by the call but of
    // no interest here.
    void Go(const std::string& url)
    {
        bool cancel = false;
        BeforeNavigate2(Ctx, url, cancel);
    }
    std::string OnDisk;
};

// A step gets the fixture as an argument, so one static table serves tests that each build their
// own data set.
struct LayoutStep {
    const char* Name;
    std::function<void(LayoutEditing&)> Do;
};

// Each step queues its answers before the call that asks for them. The numbers in a link lead down
// the tree: edit2at1-1 changes entry 2 of element 1 in file 1, and the longer edit2at1-1-1-1
// reaches into a nested block.
const LayoutStep kLayoutSteps[] = {
    {"Edit", [](LayoutEditing& s) { s.UI.EditorAnswers = {{false, "Dagger"}}; s.Go("edit2at1-1:///"); }},
    {"EditNested", [](LayoutEditing& s) { s.UI.EditorAnswers = {{false, "99"}}; s.Go("edit2at1-1-1-1:///"); }},
    {"Add", [](LayoutEditing& s) { s.Go("add1-1-1:///"); }},
    {"DeleteNested", [](LayoutEditing& s) { s.UI.MsgAnswers = {MsgResult::Yes}; s.Go("del1at1-1-1:///"); }},
    {"DeleteElement", [](LayoutEditing& s) { s.UI.MsgAnswers = {MsgResult::Yes}; menFileDelEntry(s.Ctx); }},
    {"AddElement", [](LayoutEditing& s) { s.UI.InputAnswers = {std::string("12")}; menAddNewEntry(s.Ctx); }},
    {"Duplicate", [](LayoutEditing& s) { SelectListRow(s.Ctx, 0); s.UI.InputAnswers = {std::string("13")}; menDuplicateEntry(s.Ctx); }},
};

class UndoThenKeepLayout : public ::testing::TestWithParam<LayoutStep> {};

TEST_P(UndoThenKeepLayout, SavesTheFileToItsVeryBytes)
{
    LayoutEditing s;
    GetParam().Do(s);
    EXPECT_TRUE(HasUnsavedChanges(s.Ctx)) << "an exit would throw the step away without a question";
    ASSERT_TRUE(s.Ctx.History->CanUndo());
    ASSERT_TRUE(menEditUndo(s.Ctx));
    // The save writes the file shown, and weapons.dat is file 1.
    s.Ctx.ShownFileIndex = 1;
    ASSERT_TRUE(menFileSave(s.Ctx));
    EXPECT_EQ(ReadFile(s.Set.DataDir + quelmar::test::kSep + "weapons.dat"), s.OnDisk);
}

TEST_P(UndoThenKeepLayout, SavedThenUndoneAndSavedAgainIsTheFormerFile)
{
    LayoutEditing s;
    GetParam().Do(s);
    s.Ctx.ShownFileIndex = 1;
    ASSERT_TRUE(menFileSave(s.Ctx));
    // Without a real difference after the first save, the equality at the end would prove nothing.
    EXPECT_NE(ReadFile(s.Set.DataDir + quelmar::test::kSep + "weapons.dat"), s.OnDisk);
    ASSERT_TRUE(menEditUndo(s.Ctx));
    // Clears what the step and the first save left, so only the second save's messages are looked
    // at.
    s.UI.Questions.clear();
    s.UI.Messages.clear();
    ASSERT_TRUE(menFileSave(s.Ctx));
    // The file now differs from the one loaded, but through the program's own save; a message
    // about another program would mean the save had not noted what it wrote.
    for (const auto& m : s.UI.Texts())
        EXPECT_EQ(m.find("another program"), std::string::npos) << m;
    EXPECT_EQ(ReadFile(s.Set.DataDir + quelmar::test::kSep + "weapons.dat"), s.OnDisk);
    EXPECT_FALSE(HasUnsavedChanges(s.Ctx));
}

// The names become part of the test names, so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(EveryKind, UndoThenKeepLayout, ::testing::ValuesIn(kLayoutSteps),
                         [](const ::testing::TestParamInfo<LayoutStep>& info) { return std::string(info.param.Name); });

} // namespace

namespace {

// A file read again drops its own steps from the history; the other files' saved marks stay
// where they were, whichever order the steps were made in.
TEST(ReadAgainHistory, StepsOfOtherFilesKeepTheirSavedMarks)
{
    LayoutEditing s;
    s.Ctx.KeepLayout = false;
    // One answer for each edit of weapons.dat; the added element of kinds.dat and its save fall
    // between the two.
    s.UI.EditorAnswers = {{false, "Mine"}, {false, "Again"}};
    s.Go("edit2at1-1:///");  // weapons.dat, before the step of kinds.dat
    s.UI.InputAnswers = {std::string("9")};
    ShowFile(s.Ctx, "kinds.dat");
    menAddNewEntry(s.Ctx);
    ASSERT_TRUE(menFileSave(s.Ctx));  // kinds.dat saved
    ShowFile(s.Ctx, "weapons.dat");
    List1_Click(s.Ctx, 0);
    s.Go("edit2at1-1:///");
    // kinds.dat, file 2, is already saved, so only file 1 counts as changed.
    EXPECT_EQ(s.Ctx.History->ChangedFiles(), std::vector<int>{1});

    std::string data = ReadFile(s.Set.DataDir + quelmar::test::kSep + "weapons.dat");
    // Plays the other program: the four characters of "Bow;" give way to a longer name, so both
    // length and content change.
    data.replace(data.find("Bow;"), 4, "Sling;");
    s.Set.Data("weapons.dat", data);
    // Button 1 discards the unsaved edits of weapons.dat.
    s.UI.ButtonAnswers = {1};
    s.UI.MsgAnswers = {MsgResult::Yes, MsgResult::Yes};
    ASSERT_TRUE(ReadFileAgain(s.Ctx, s.Set.DataDir + quelmar::test::kSep + "weapons.dat"));
    EXPECT_FALSE(HasUnsavedChanges(s.Ctx)) << "kinds.dat is as saved, weapons.dat as read";
    ASSERT_TRUE(menEditUndo(s.Ctx));
    // The undo takes back the added element of kinds.dat and so moves behind that file's saved
    // mark, which makes file 2 differ from the disk. The redo returns to the mark.
    EXPECT_EQ(s.Ctx.History->ChangedFiles(), std::vector<int>{2});
    ASSERT_TRUE(menEditRedo(s.Ctx));
    EXPECT_FALSE(HasUnsavedChanges(s.Ctx));
    // The first undo takes the one remaining step and the second finds none, so the joined result
    // is false.
    EXPECT_FALSE(menEditUndo(s.Ctx) && menEditUndo(s.Ctx)) << "one step is left, of kinds.dat";
}

} // namespace
