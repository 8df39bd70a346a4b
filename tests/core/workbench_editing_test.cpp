#include <gtest/gtest.h>

#include "editing/entries.h"
#include "editing/entry_picker.h"
#include "links_set.h"
#include "messages.h"
#include "view/navigation.h"
#include "view/page.h"
#include "view_sets.h"
#include "workbench/value_check.h"

using namespace quelmar;
using quelmar::test::LinksSet;
using quelmar::test::WeaponSet;

namespace {

bool Go(AppContext& ctx, const std::string& url)
{
    bool cancel = false;
    BeforeNavigate2(ctx, url, cancel);
    return cancel;
}

std::vector<std::string> OptionTexts(const std::vector<ValueOption>& options)
{
    std::vector<std::string> texts;
    for (const auto& o : options)
        texts.push_back(o.Value + "|" + o.Text);
    return texts;
}

struct FaultCase {
    const char* label;
    std::string path;
    int field;
    std::string typed;
    std::string fault;
};

class ValueCheck : public ::testing::TestWithParam<FaultCase> {};

// Creatures: 1 id (int, is_id), 2 name (str), 4 kind (int), 5 bonus (par); a drop's 2 count (int).
TEST_P(ValueCheck, NamesTheFaultOfATypedValue)
{
    const FaultCase& c = GetParam();
    LinksSet s;
    ValueEditorRequest request(s.Ctx, "d", c.path, c.field);
    EXPECT_EQ(request.Fault(c.typed), c.fault);
}

INSTANTIATE_TEST_SUITE_P(
    Types, ValueCheck,
    ::testing::Values(FaultCase{"Int", "3-1", 4, "12", ""}, FaultCase{"IntWithBlanks", "3-1", 4, " -3 ", ""},
                      FaultCase{"IntLetters", "3-1", 4, "abc", msg::NoInteger},
                      FaultCase{"IntEmpty", "3-1", 4, "", msg::NoInteger},
                      FaultCase{"IntDecimal", "3-1", 4, "1.5", msg::DecimalInsteadOfInteger},
                      FaultCase{"NestedInt", "3-1-1-1", 2, "x", msg::NoInteger},
                      FaultCase{"StrAnything", "3-1", 2, "1.5 x", ""},
                      // "par" and "mch" values are not checked: their meaning may be any text.
                      FaultCase{"ParUnchecked", "3-1", 5, "x", ""},
                      FaultCase{"IdOfASibling", "3-1", 1, "5002", msg::IdExists},
                      FaultCase{"OwnId", "3-1", 1, "5001", ""}, FaultCase{"FreeId", "3-1", 1, "5004", ""},
                      FaultCase{"IdNoNumber", "3-1", 1, "5x", msg::NoInteger}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(ValueCheck, DecimalFieldsTakeAnyNumber)
{
    test::LoadedSet s;
    ASSERT_FALSE(s.Load("w", test::CrLf({"begin_struct w.dat end=end_w", "int id is_id", "dec weight", "end_struct"}, false),
                        test::CrLf({"1;", "0.5;", "end_w"})));
    ValueEditorRequest request(s.Ctx, "d", "1-1", 2);
    EXPECT_EQ(request.Fault("1.5e3"), "");
    EXPECT_EQ(request.Fault("1,5"), msg::NotANumber);
}

TEST(ValueEditor, OffersTheOptionsOfAnMchFieldAndKeepsThePrompt)
{
    WeaponSet s;
    ShowFile(s.Ctx, "weapons.dat");
    List1_Click(s.Ctx, 0);
    s.UI.EditorAnswers = {{false, "1"}};
    EXPECT_TRUE(Go(s.Ctx, "edit3at1-1:///"));
    EXPECT_EQ(s.UI.Prompts.back(), "Enter the new value for kind\r\n0 - m<e>l&e\r\n1 - ranged\r\nelse - other");
    ASSERT_EQ(s.UI.EditorOffers.size(), 1u);
    // "else" names no value to choose.
    EXPECT_EQ(OptionTexts(s.UI.EditorOffers[0].Options), (std::vector<std::string>{"0|0 - m<e>l&e", "1|1 - ranged"}));
    // A field of another type offers none.
    s.UI.EditorAnswers = {{false, "3"}};
    EXPECT_TRUE(Go(s.Ctx, "edit1at1-1:///"));
    EXPECT_TRUE(s.UI.EditorOffers[1].Options.empty());
}

TEST(ValueEditor, AFaultAsksBeforeTheValueIsKept)
{
    LinksSet s;
    ShowFile(s.Ctx, "creatures.dat");
    List1_Click(s.Ctx, 0);
    // No: the dialog stays open and the next value is typed; it fits and is stored.
    s.UI.EditorAnswers = {{false, "abc"}, {false, "4"}};
    s.UI.MsgAnswers = {MsgResult::No};
    EXPECT_TRUE(Go(s.Ctx, "edit4at3-1:///"));
    ASSERT_EQ(s.UI.Messages.size(), 1u);
    EXPECT_EQ(s.UI.Messages[0].Text, msg::KeepValueAnyway);
    EXPECT_EQ(s.UI.Messages[0].Buttons, MsgButtons::YesNo);
    EXPECT_EQ(s.UI.EditorOffers[0].Faults, (std::vector<std::string>{msg::NoInteger, ""}));
    EXPECT_EQ(s.File(3).Sub(1).Entries.Item(4).Value, "4");
    // Yes: the value is stored as typed, as the editor always did.
    s.UI.EditorAnswers = {{false, "5002"}};
    s.UI.MsgAnswers = {MsgResult::Yes};
    EXPECT_TRUE(Go(s.Ctx, "edit1at3-1:///"));
    EXPECT_EQ(s.UI.Messages.back().Text, msg::KeepValueAnyway);
    EXPECT_EQ(s.File(3).Sub(1).Entries.Item(1).Value, "5002");
    // Cancel after a fault asks nothing.
    s.UI.EditorAnswers = {{true, ""}};
    EXPECT_FALSE(Go(s.Ctx, "edit4at3-1:///"));
    EXPECT_EQ(s.UI.Messages.size(), 2u);
}

TEST(EntryPicker, AMinusOneLinkStillOpensThePicker)
{
    LinksSet s;
    ShowFile(s.Ctx, "creatures.dat");
    List1_Click(s.Ctx, 1);  // Bear: weapon -1, whose own option reads "none"
    s.UI.PickerActions.push_back([](frmSelectEntry& p) {
        p.ListIndex = 2;
        p.cmdOK();
    });
    EXPECT_TRUE(Go(s.Ctx, "edit3at3-2:///"));
    ASSERT_EQ(s.UI.PickerRowsSeen.size(), 1u);
    EXPECT_EQ(s.UI.PickerRowsSeen[0],
              (std::vector<std::string>{"-1 nothing", "1 Axe", "2 Bow", "3 Cap", "2 Dup"}));
    EXPECT_EQ(s.UI.PickerSelectionSeen[0], -1);
    EXPECT_EQ(s.File(3).Sub(2).Entries.Item(3).Value, "2");
    // A "-1" whose line has no link at all keeps the value editor.
    s.UI.EditorAnswers = {{false, "-1"}};
    EXPECT_TRUE(Go(s.Ctx, "edit4at3-2:///"));
    EXPECT_EQ(s.UI.Prompts.back(), "Enter the new value for kind");
}

TEST(EntryPicker, TheFilterShowsMatchingRowsAndTheSelectionFollows)
{
    LinksSet s;
    frmSelectEntry picker(s.Ctx);
    picker.ShowFile("items.dat");
    picker.SelectId("3");
    EXPECT_EQ(picker.Visible, (std::vector<int>{0, 1, 2, 3, 4}));
    // By name, any letter case; the selected row is kept while it is shown.
    picker.SetFilter("C");
    EXPECT_EQ(picker.Visible, (std::vector<int>{3}));
    EXPECT_EQ(picker.ListIndex, 3);
    // The selection moves to the first shown element row.
    picker.SetFilter("b");
    EXPECT_EQ(picker.Visible, (std::vector<int>{2}));
    EXPECT_EQ(picker.ListIndex, 2);
    // By id.
    picker.SetFilter("2");
    EXPECT_EQ(picker.Visible, (std::vector<int>{2, 4}));
    EXPECT_EQ(picker.ListIndex, 2);
    picker.SetFilter("zz");
    EXPECT_TRUE(picker.Visible.empty());
    EXPECT_EQ(picker.ListIndex, -1);
    // Empty again: every row, the "-1" row too, and the first element row selected.
    picker.SetFilter("");
    EXPECT_EQ(picker.Visible.size(), 5u);
    EXPECT_EQ(picker.ListIndex, 1);
}

TEST(EntryPicker, ADoubleClickChoosesAsOkDoes)
{
    LinksSet s;
    frmSelectEntry picker(s.Ctx);
    picker.NoMinus1 = true;
    picker.ShowFile("items.dat");
    picker.BeginShowing();
    // The forbidden "-1" row: the message, and the picker stays open.
    picker.DoubleClick(0);
    EXPECT_FALSE(picker.Hidden);
    EXPECT_EQ(s.UI.Texts(), std::vector<std::string>{msg::MinusOneInvalid});
    picker.DoubleClick(3);
    EXPECT_TRUE(picker.Hidden);
    EXPECT_TRUE(picker.Chose);
    EXPECT_EQ(picker.SelectedId, "3");
}

} // namespace
