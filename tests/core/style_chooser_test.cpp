/*
 * Opens the style chooser on a loaded data set and checks how clicked rows change Ctx.StyleFile
 * and the page in temp.html. Some tests build the dialog directly; others go through
 * menChooseStyle, where a queued action plays the user while the dialog is open. The fixture's
 * Dialog pointer carries the window from one opening to the next: Cancel and a refused OK leave it
 * built, an accepted OK and the close box discard it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "app/context.h"
#include "app/startup.h"
#include "app/style_chooser.h"
#include "fixture.h"
#include "messages.h"
#include "scripted_ui.h"
#include "view/page.h"

namespace quelmar::test {
namespace {

struct StyleChooser : ::testing::Test {
    TempDataSet Set;
    ScriptedUI UI;
    AppContext Ctx{UI};
    // Null until menChooseStyle builds the dialog. Declared after Ctx so that it is destroyed
    // before the context it works on.
    std::unique_ptr<frmChooseStyle> Dialog;

    StyleChooser()
    {
        Set.Single("kinds",
                   CrLf({"begin_struct kinds.dat end=end_of_kinds", "int id is_id", "str name is_name", "end_struct"},
                        false),
                   CrLf({"  1;//id", "  Wood;//name", "end_of_kinds"}));
        Set.Program("datapath.txt", Set.DataDir + "\r\n");
        // The mixed case is deliberate: the list must still show it as default.css. The text file
        // and the folder named folder.css must stay out of the list.
        Set.Program("Default.CSS", "/*default*/");
        Set.Program("dark.css", "/*dark*/");
        Set.Program("notes.txt", "");
        std::filesystem::create_directories(Set.ProgramDir + quelmar::test::kSep + "folder.css");
        Ctx.ProgramDir = Set.ProgramDir;
        Form_Load(Ctx);
        // Set after Form_Load, which chooses a style itself, so that each test starts from a known
        // value.
        Ctx.StyleFile = "default.css";
    }
    void SelectFirstElement() { List1_Click(Ctx, 0); }
    std::string Page() { return Set.ReadProgram("temp.html"); }
};

TEST_F(StyleChooser, ListsDefaultFirstAndOtherStyleSheetsOnly)
{
    frmChooseStyle d(Ctx);
    // Plain alphabetical order would put dark.css first.
    EXPECT_EQ(d.Rows, (std::vector<std::string>{"default.css", "dark.css"}));
    EXPECT_EQ(d.StyleAtOpening, "default.css");
}

TEST_F(StyleChooser, ClickPreviewsAndCancelRestores)
{
    SelectFirstElement();
    UI.StyleChooserActions.push_back([&](frmChooseStyle& d) {
        // Row 1 is dark.css. The click takes effect at once, while the dialog is still open.
        d.List1_Click(1);
        EXPECT_EQ(Ctx.StyleFile, "dark.css");
        EXPECT_NE(Page().find("/*dark*/"), std::string::npos);
        // Command1 acts as Cancel: the style from the opening returns and the page is written
        // again without the preview.
        d.Command1();
    });
    menChooseStyle(Ctx, Dialog);
    EXPECT_EQ(Ctx.StyleFile, "default.css");
    EXPECT_EQ(Page().find("/*dark*/"), std::string::npos);
    // After Cancel the dialog stays built, with no row selected.
    ASSERT_TRUE(Dialog);
    EXPECT_EQ(Dialog->ListIndex, -1);
}

TEST_F(StyleChooser, OkKeepsTheClickedStyleAndDiscardsTheDialog)
{
    UI.StyleChooserActions.push_back([&](frmChooseStyle& d) {
        d.List1_Click(1);
        d.cmdOK();
    });
    menChooseStyle(Ctx, Dialog);
    EXPECT_EQ(Ctx.StyleFile, "dark.css");
    EXPECT_FALSE(Dialog);
    EXPECT_TRUE(UI.Messages.empty());
}

TEST_F(StyleChooser, OkWithoutSelectionTellsAndKeepsTheDialog)
{
    UI.StyleChooserActions.push_back([&](frmChooseStyle& d) { d.cmdOK(); });
    menChooseStyle(Ctx, Dialog);
    EXPECT_EQ(UI.Texts(), std::vector<std::string>{msg::SelectStyle});
    EXPECT_EQ(Ctx.StyleFile, "default.css");
    ASSERT_TRUE(Dialog);

    // The kept dialog is shown again as it was: a style sheet added since is not listed.
    Set.Program("new.css", "");
    UI.StyleChooserActions.push_back([&](frmChooseStyle& d) {
        // The rows are collected when the dialog is built, so new.css would make three only in a
        // new dialog.
        EXPECT_EQ(d.Rows.size(), 2u);
        d.CloseBox();
    });
    menChooseStyle(Ctx, Dialog);
    EXPECT_FALSE(Dialog);
}

TEST_F(StyleChooser, CloseBoxKeepsTheLastClickedStyle)
{
    UI.StyleChooserActions.push_back([&](frmChooseStyle& d) {
        d.List1_Click(1);
        // Unlike Cancel, the close box does not bring the former style back.
        d.CloseBox();
    });
    menChooseStyle(Ctx, Dialog);
    EXPECT_EQ(Ctx.StyleFile, "dark.css");
    EXPECT_FALSE(Dialog);
}

TEST_F(StyleChooser, WithoutSelectedElementClicksChangeOnlyTheSetting)
{
    const std::string before = Page();
    frmChooseStyle d(Ctx);
    d.List1_Click(1);
    EXPECT_EQ(Ctx.StyleFile, "dark.css");
    EXPECT_EQ(Page(), before);
}

TEST_F(StyleChooser, StyleThatIsNotTextStillGivesAPage)
{
    // The length is given because the bytes contain zeros, at which a plain C string would end.
    Set.Program("binary.css", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe", 18));
    SelectFirstElement();
    frmChooseStyle d(Ctx);
    // The row is looked up by name, so the test does not depend on where the list puts the file.
    auto row = std::find(d.Rows.begin(), d.Rows.end(), "binary.css");
    ASSERT_NE(row, d.Rows.end());
    d.List1_Click(static_cast<int>(row - d.Rows.begin()));
    EXPECT_NE(Page().find("Wood"), std::string::npos);
}

} // namespace
} // namespace quelmar::test
