/*
 * Drives the entry picker without a window: a scripted UI records messages, and the tests set the
 * selected row and call the button handlers directly. ShowFile fills the rows from a file in the
 * context, SelectId preselects one, and cmdOK, cmdCancel or CloseBox ends the showing. The outcome
 * is read from Hidden, Chose and SelectedId, the first two of which BeginShowing resets. The value
 * editor is checked the same way with prepared answers.
 */
#include <gtest/gtest.h>

#include "app/context.h"
#include "editing/entry_picker.h"
#include "editing/value_editor.h"
#include "messages.h"
#include "scripted_ui.h"

using namespace quelmar;

namespace {

NodePtr element(const std::string& id, const std::string& name)
{
    auto n = std::make_unique<clsStructure>();
    n->SetId(id);
    n->Name = name;
    return n;
}

// The order of the members matters: they are built from top to bottom, and the context takes the
// UI and the picker takes the context.
struct Set {
    test::ScriptedUI UI;
    AppContext Ctx{UI};
    frmSelectEntry Picker{Ctx};
    Set()
    {
        add("items.dat", {{"5", "Axe"}, {"7", "Bow"}, {"07", "Old bow"}});
        add("other.dat", {{"1", "One"}});
        // Same name as the first file but for case, so it hides that one; it also repeats the id
        // "7" and has a real element "-1".
        add("ITEMS.DAT", {{"5", "Later axe"}, {"7", "Later bow"}, {"7", "Twin bow"}, {"-1", "Minus"}});
    }
    void add(const std::string& name, std::vector<std::pair<std::string, std::string>> elements)
    {
        auto f = std::make_unique<clsStructure>();
        f->Name = name;
        for (const auto& [id, n] : elements)
            f->SubStructs.Add(element(id, n));
        Ctx.Files.Add(std::move(f));
    }
};

TEST(Picker, ListsTheLastFileOfTheNameInAnyCase)
{
    Set s;
    s.Picker.ShowFile("Items.dat");
    // Row 0 is the fixed "-1" row, so an element's row equals its number in the file, counted from
    // 1.
    EXPECT_EQ(s.Picker.Rows,
              (std::vector<std::string>{"-1 nothing", "5 Later axe", "7 Later bow", "7 Twin bow", "-1 Minus"}));
    EXPECT_EQ(s.Picker.ListIndex, -1);

    // Forbidding -1 changes the text of row 0 but does not remove it, which keeps the row numbers
    // the same.
    s.Picker.NoMinus1 = true;
    s.Picker.ShowFile("other.dat");
    EXPECT_EQ(s.Picker.Rows, (std::vector<std::string>{"(-1 is invalid)", "1 One"}));

    // A name that matches nothing leaves the list and the listed file as they were.
    s.Picker.ShowFile("items");
    EXPECT_EQ(s.Picker.Rows, (std::vector<std::string>{"(-1 is invalid)", "1 One"}));
    s.Picker.SelectId("1");
    EXPECT_EQ(s.Picker.ListIndex, 1);

    // With no file listed yet, SelectId finds nothing and leaves the selection at -1.
    frmSelectEntry fresh(s.Ctx);
    fresh.ShowFile("nothing.dat");
    fresh.SelectId("5");
    EXPECT_TRUE(fresh.Rows.empty());
    EXPECT_EQ(fresh.ListIndex, -1);
}

TEST(Picker, SelectIdComparesExactlyAndTheLastMatchStays)
{
    struct Case {
        std::string Id;
        int Row;
    };
    // "7" matches rows 2 and 3 and ends on 3. "07" exists only in the hidden first file and is not
    // taken for "7"; a name is not compared at all.
    const Case cases[] = {{"5", 1}, {"7", 3}, {"-1", 4}, {"07", -1}, {"", -1}, {"Later axe", -1}};
    for (const auto& c : cases) {
        Set s;
        s.Picker.ShowFile("items.dat");
        s.Picker.SelectId(c.Id);
        EXPECT_EQ(s.Picker.ListIndex, c.Row) << c.Id;
    }
    // "-1" preselects the "-1" row never, only an element with that id.
    Set s;
    s.Picker.ShowFile("other.dat");
    s.Picker.SelectId("-1");
    EXPECT_EQ(s.Picker.ListIndex, -1);
}

TEST(Picker, OkAndCancelSetTheOutcome)
{
    struct Case {
        int Row;
        bool NoMinus1;
        bool Hidden;
        bool Chose;
        std::string SelectedId;
        bool Refused;
    };
    const Case cases[] = {
        {2, false, true, true, "7", false},       // an element row: its id
        {0, false, true, true, "-1", false},      // the allowed "-1" row
        {0, true, false, false, "before", true},  // the forbidden "-1" row: refused, stays open
        {-1, false, true, false, "before", false},  // nothing selected: hidden, nothing chosen
        {9, false, true, false, "before", false},   // a row the list does not have
    };
    for (const auto& c : cases) {
        Set s;
        s.Picker.NoMinus1 = c.NoMinus1;
        s.Picker.ShowFile("items.dat");
        // A known text beforehand shows whether cmdOK wrote an id or left the field alone.
        s.Picker.SelectedId = "before";
        s.Picker.BeginShowing();
        s.Picker.ListIndex = c.Row;
        s.Picker.cmdOK();
        EXPECT_EQ(s.Picker.Hidden, c.Hidden) << c.Row;
        EXPECT_EQ(s.Picker.Chose, c.Chose) << c.Row;
        EXPECT_EQ(s.Picker.SelectedId, c.SelectedId) << c.Row;
        EXPECT_EQ(s.UI.Texts(), c.Refused ? std::vector<std::string>{msg::MinusOneInvalid} : std::vector<std::string>{})
            << c.Row;
    }

    Set s;
    s.Picker.ShowFile("items.dat");
    s.Picker.BeginShowing();
    s.Picker.ListIndex = 1;
    s.Picker.cmdCancel();
    // Cancel counts as a choice, with "abort" in place of an id, even though row 1 is selected.
    // Closing the box leaves Chose false, so a caller must tell the two endings apart.
    EXPECT_EQ(s.Picker.SelectedId, "abort");
    EXPECT_TRUE(s.Picker.Chose && s.Picker.Hidden);
    // The next showing starts with nothing chosen.
    s.Picker.BeginShowing();
    EXPECT_FALSE(s.Picker.Chose || s.Picker.Hidden);
    s.Picker.CloseBox();
    EXPECT_TRUE(s.Picker.Hidden);
    EXPECT_FALSE(s.Picker.Chose);
}

TEST(Picker, OkReadsTheIdOfTheElementAtThatMoment)
{
    Set s;
    s.Picker.ShowFile("items.dat");
    s.Picker.ListIndex = 1;
    // Item(3) is the listed "ITEMS.DAT" and Sub(1) is its row 1. The id changes after the rows
    // were made, and OK returns "55", not the "5" in the row's text.
    s.Ctx.Files.Item(3)->Sub(1).SetId("55");
    s.Picker.cmdOK();
    EXPECT_EQ(s.Picker.SelectedId, "55");
}

TEST(ValueEditor, ReturnsTheTextAfterOkAndNothingAfterCancel)
{
    test::ScriptedUI ui;
    AppContext ctx(ui);
    // The flag in each answer means cancelled, and the text is what was typed.
    ui.EditorAnswers = {{false, "7"}, {false, ""}, {true, "typed"}};
    EXPECT_EQ(EditValue(ctx, "Enter\r\nmore", "12"), "7");
    EXPECT_FALSE(ctx.EditAborted);
    EXPECT_EQ(EditValue(ctx, "d", ""), "");
    EXPECT_FALSE(ctx.EditAborted);
    // The typed text is discarded on cancel. The second call returned an empty text as well, so
    // EditAborted is what separates a cancel from an emptied value.
    EXPECT_EQ(EditValue(ctx, "d", "x"), "");
    EXPECT_TRUE(ctx.EditAborted);
    EXPECT_EQ(ui.Prompts, (std::vector<std::string>{"Enter\r\nmore", "d", "d"}));
    EXPECT_EQ(ui.EditorInitialTexts, (std::vector<std::string>{"12", "", "x"}));
}

} // namespace
