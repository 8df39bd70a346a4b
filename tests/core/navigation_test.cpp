/*
 * Plays the user clicking links on an element's page and checks what each click does to the tree,
 * the list, temp.html and the view. A Shown fixture opens the first weapon, then Go hands a URL to
 * BeforeNavigate2, which picks the action by the word at its start: link, edit, add or del.
 * Editor, message box and picker answers are queued in UI before Go, because the dialogs are
 * answered while the navigation runs. Cancel, the view's refreshes and changes to the tree are
 * checked separately, since they do not go together: a target that names nothing cancels and
 * refreshes without changing the tree.
 */
#include <gtest/gtest.h>

#include "editing/entry_picker.h"
#include "messages.h"
#include "view/navigation.h"
#include "view/page.h"
#include "view_sets.h"

using namespace quelmar;
using quelmar::test::DumpFiles;
using quelmar::test::WeaponSet;

namespace {

// A weapon set showing the first weapon's page, as after a click on its row.
struct Shown : WeaponSet {
    // The file has to be shown before a row of its list can be clicked. The click writes the page
    // and navigates to it, so the record is cleared at the end and a test sees just the
    // navigations it caused itself.
    Shown()
    {
        ShowFile(Ctx, "weapons.dat");
        List1_Click(Ctx, 0);
        UI.Navigations.clear();
    }
    // Runs a navigation as the view reports it; returns Cancel.
    bool Go(const std::string& url)
    {
        // Starting from false means that a handler which leaves the flag alone counts as letting
        // the navigation through.
        bool cancel = false;
        BeforeNavigate2(Ctx, url, cancel);
        return cancel;
    }
    clsStructureEntry& Field(const std::string& path, long long i) { return GetField(path, i); }
    clsStructureEntry& GetField(const std::string& path, long long i);
    std::string TempHtml() { return Set.ReadProgram("temp.html"); }
    std::string TempPath() { return Set.ProgramDir + quelmar::test::kSep + "temp.html"; }
};

// Follows a path of one-digit, 1-based positions: the first is the file, the others are nested
// elements, and i is the field. "1-1-1-2" with 2 goes to file 1, its element 1, that element's
// list 1 and the list's element 2, then takes its second field. A position of 10 or more does not
// fit, since the digits are read at every other character.
clsStructureEntry& Shown::GetField(const std::string& path, long long i)
{
    clsStructure* n = Ctx.Files.Item(path[0] - '0').get();
    for (std::size_t k = 2; k < path.size(); k += 2)
        n = &n->Sub(path[k] - '0');
    return n->Entries.Item(i);
}

// The first member is the cancelled flag. It keeps an empty text that was confirmed apart from a
// dialog that was aborted.
ValueEditorResult typed(const std::string& text) { return {false, text}; }
ValueEditorResult cancelled() { return {true, std::string()}; }

TEST(Navigation, GuardLetsThePageThroughAndBringsTheViewBackFromErrorPages)
{
    struct Case {
        std::string Url;
        bool Cancel;
        // True when the view must be sent back to the program's own page, which here happens just
        // for the browser's error page.
        bool NavigatesToTempHtml;
    };
    // Only the program's own temp.html and the blank page may be shown; every other place
    // (another file, a web address, a style sheet's refresh) is refused.
    const Case cases[] = {
        {"about:blank", false, false},
        {"<own>", false, false},
        {"file://<own>", false, false},
        {"file:///x/temp.html", true, false},
        {"file://<own>.txt", true, false},
        {"res://ieframe.dll/navcancl.htm#edit1at1-1:///", true, true},
        {"about:blankx", true, false},
        {"http://example.org/", true, false},
        {"file:///etc/passwd", true, false},
        {"EDIT1at1-1:///", true, false},  // kind words count their case
        {"Link1-1:///", true, false},
        {"", true, false},
    };
    for (const auto& given : cases) {
        Shown s;
        Case c = given;
        // The path is known only once the fixture has made its directory, so the cases carry a
        // placeholder that is filled in here. The form with .txt behind it shows that starting
        // with the right path is not enough.
        if (const auto own = c.Url.find("<own>"); own != std::string::npos)
            c.Url.replace(own, 5, s.TempPath());
        const std::string before = DumpFiles(s.Ctx.Files);
        EXPECT_EQ(s.Go(c.Url), c.Cancel) << c.Url;
        EXPECT_EQ(s.UI.Navigations, c.NavigatesToTempHtml ? std::vector<std::string>{s.TempPath()}
                                                            : std::vector<std::string>{})
            << c.Url;
        EXPECT_EQ(s.UI.Refreshes, 0) << c.Url;
        EXPECT_EQ(DumpFiles(s.Ctx.Files), before) << c.Url;
        // The error page's address ends in an edit target, so a prompt here would mean that the
        // text behind the # had been taken for a command.
        EXPECT_TRUE(s.UI.Prompts.empty() && s.UI.Messages.empty()) << c.Url;
    }
}

TEST(Navigation, LinkShowsTheFileAndSelectsTheElement)
{
    Shown s;
    EXPECT_FALSE(s.Go("link2-2:///"));
    // The string is split after \xe9 because a hex escape takes in as many hex digits as follow,
    // and the next letter, e, is one.
    EXPECT_EQ(s.UI.ListRows, (std::vector<std::string>{"1 Wood", "2 St\xe9" "el<"}));
    // Links count from 1 and list rows from 0, so link2-2 means file 2 and row 1.
    EXPECT_EQ(s.Ctx.List1.ListIndex, 1);
    EXPECT_EQ(s.UI.ListSelection, 1);
    EXPECT_EQ(s.Ctx.ShownFileIndex, 2);
    EXPECT_EQ(s.UI.Navigations, std::vector<std::string>{s.TempPath()});
    EXPECT_NE(s.TempHtml().find("<h1 class=\"heading\">kinds.dat</h1>\r\n<table border=1 class=\"table1\">\r\n"
                                "<tr><td><b>id</b></td><td>2</td><td><a href=\"edit1at2-2://\">"),
              std::string::npos);
}

TEST(Navigation, LinkToAFileWithoutElementsShowsItsEmptyListAndKeepsThePage)
{
    Shown s;
    const std::string page = s.TempHtml();
    // File 3 exists but is empty, so the list switches to it while the page keeps showing the
    // weapon: there is no element to build a new one from.
    EXPECT_FALSE(s.Go("link3-1:///"));
    EXPECT_TRUE(s.Ctx.List1.Rows.empty());
    EXPECT_EQ(s.Ctx.List1.ListIndex, -1);
    EXPECT_EQ(s.Ctx.ShownFileIndex, 3);
    EXPECT_TRUE(s.UI.Navigations.empty());
    EXPECT_EQ(s.TempHtml(), page);
}

TEST(Navigation, EditStoresTheTypedValueAndRefreshesThePage)
{
    Shown s;
    // Answers are used in order: "7<" goes to the first edit and the empty text to the second.
    s.UI.EditorAnswers = {typed("7<"), typed("")};
    // Values that do not fit the field's type are still stored once the user keeps them.
    s.UI.MsgAnswers = {MsgResult::Yes, MsgResult::Yes};
    EXPECT_TRUE(s.Go("edit1at1-1:///"));
    EXPECT_EQ(s.UI.Texts(), std::vector<std::string>{msg::KeepValueAnyway});
    EXPECT_EQ(s.UI.Prompts.back(), "Enter the new value for id");
    EXPECT_EQ(s.UI.EditorInitialTexts.back(), "1");
    EXPECT_FALSE(s.Ctx.EditAborted);
    EXPECT_EQ(s.Field("1-1", 1).Value, "7<");
    EXPECT_EQ(s.UI.Refreshes, 1);
    EXPECT_TRUE(s.UI.Navigations.empty());
    // The tree holds the raw "7<"; escaping happens when the page is built, so it must not leak
    // into the stored value.
    EXPECT_NE(s.TempHtml().find("<td>7&lt;</td><td><a href=\"edit1at1-1://\">"), std::string::npos);

    // An empty answer is a value too; a nested element's field is reached by its path.
    EXPECT_TRUE(s.Go("edit2at1-1-1-2:///"));
    // Prompts are plain text, so the field's name appears with its angle brackets unescaped,
    // unlike on the page.
    EXPECT_EQ(s.UI.Prompts.back(), "Enter the new value for co<s>t");
    EXPECT_EQ(s.UI.EditorInitialTexts.back(), "20");
    EXPECT_EQ(s.Field("1-1-1-2", 2).Value, "");
    EXPECT_EQ(s.UI.Refreshes, 2);
}

TEST(Navigation, EditOfAnMchFieldListsItsOptions)
{
    Shown s;
    // The answer is the option's key, not its label: "1" is stored and stands for ranged.
    s.UI.EditorAnswers = {typed("1")};
    EXPECT_TRUE(s.Go("edit3at1-1:///"));
    EXPECT_EQ(s.UI.Prompts.back(), "Enter the new value for kind\r\n0 - m<e>l&e\r\n1 - ranged\r\nelse - other");
    EXPECT_EQ(s.Field("1-1", 3).Value, "1");
}

TEST(Navigation, OptionPromptListsMinusFiveToHundredInOrderThenElse)
{
    Shown s;
    clsStructureEntry& kind = s.Field("1-1", 3);
    // 101 and -6 lie just outside the listed range and x is no number, so none of them appears.
    // The rest comes out by number, not in the order written, and ELSE is found despite its
    // capitals.
    kind.SetEntryCommand("mch kind 101=no -6=no 100=hundred x=no 2=two -5=minus 07=no ELSE=rest 2=again");
    s.UI.EditorAnswers = {cancelled()};
    EXPECT_FALSE(s.Go("edit3at1-1:///"));
    // A parameter is looked up by name: the later "2" wins, "07" is not "7".
    EXPECT_EQ(s.UI.Prompts.back(),
              "Enter the new value for kind\r\n-5 - minus\r\n2 - again\r\n100 - hundred\r\nelse - rest");
}

TEST(Navigation, CancelledEditChangesNothingAndDoesNotRebuild)
{
    Shown s;
    const std::string before = DumpFiles(s.Ctx.Files);
    const std::string page = s.TempHtml();
    s.UI.EditorAnswers = {cancelled()};
    EXPECT_FALSE(s.Go("edit2at1-1:///"));
    // The flag is what tells an aborted edit from an empty answer; the earlier edit test expects
    // it to be false after a stored value.
    EXPECT_TRUE(s.Ctx.EditAborted);
    EXPECT_EQ(DumpFiles(s.Ctx.Files), before);
    EXPECT_EQ(s.UI.Refreshes, 0);
    EXPECT_EQ(s.TempHtml(), page);
}

TEST(Navigation, NonLinkMeaningsAreEditedWithTheValueEditorWithoutOptions)
{
    Shown s;
    // What the fifth field means depends on the element's kind. For the bow it is a plain value,
    // so the text editor is used and no picker is created; for the first weapon the same field
    // opens the picker.
    List1_Click(s.Ctx, 1);  // the bow: kind 1 makes "extra" mean "arrows"
    s.UI.EditorAnswers = {typed("6")};
    EXPECT_TRUE(s.Go("edit5at1-2:///"));
    EXPECT_EQ(s.UI.Prompts.back(), "Enter the new value for extra");
    EXPECT_EQ(s.Field("1-2", 5).Value, "6");
    EXPECT_FALSE(s.Ctx.Picker);
}

TEST(Navigation, LinkFieldIsChosenWithThePicker)
{
    Shown s;
    // The action runs while the picker is open and plays the user: it selects a row and presses a
    // button. Row 0 is the entry for -1, so row 1 is "1 Wood".
    s.UI.PickerActions = {[](frmSelectEntry& p) {
        EXPECT_FALSE(p.Hidden);
        p.ListIndex = 1;
        p.cmdOK();
        EXPECT_TRUE(p.Hidden);
    }};
    EXPECT_TRUE(s.Go("edit4at1-1:///"));
    // "no-1" forbids the "-1" row; the current value 2 is preselected.
    ASSERT_EQ(s.UI.PickerRowsSeen.size(), 1u);
    EXPECT_EQ(s.UI.PickerRowsSeen[0], (std::vector<std::string>{"(-1 is invalid)", "1 Wood", "2 St\xe9" "el<"}));
    EXPECT_EQ(s.UI.PickerSelectionSeen[0], 2);
    // What is stored is the id of the chosen row and not its position or label; the page then
    // turns it back into a link with the name.
    EXPECT_EQ(s.Field("1-1", 4).Value, "1");
    EXPECT_FALSE(s.Ctx.Picker);  // unloaded after a choice
    EXPECT_EQ(s.UI.Refreshes, 1);
    EXPECT_TRUE(s.UI.Prompts.empty());
    EXPECT_NE(s.TempHtml().find("<a href=\"link2-1://\">1 Wood</a>"), std::string::npos);
}

TEST(Navigation, ParFieldWhoseMeaningLinksUsesThePickerAndOffersMinusOne)
{
    Shown s;
    // Two actions for two edits: the first picks row 2 and stores "2", which the second edit finds
    // preselected before it picks row 0 and stores "-1".
    s.UI.PickerActions = {[](frmSelectEntry& p) {
                              p.ListIndex = 2;
                              p.cmdOK();
                          },
                          [](frmSelectEntry& p) {
                              p.ListIndex = 0;
                              p.cmdOK();
                          }};
    EXPECT_TRUE(s.Go("edit5at1-1:///"));
    EXPECT_EQ(s.UI.PickerRowsSeen[0], (std::vector<std::string>{"-1 nothing", "1 Wood", "2 St\xe9" "el<"}));
    EXPECT_EQ(s.UI.PickerSelectionSeen[0], -1);  // "-1" is never preselected
    EXPECT_EQ(s.Field("1-1", 5).Value, "2");
    EXPECT_TRUE(s.Go("edit5at1-1:///"));
    EXPECT_EQ(s.UI.PickerSelectionSeen[1], 2);
    EXPECT_EQ(s.Field("1-1", 5).Value, "-1");
}

TEST(Navigation, PickerWithoutAChoiceKeepsTheValue)
{
    // Cancel, OK without a selected row, and the close box all leave the value as it was,
    // rebuild the page and keep the picker loaded.
    const std::function<void(frmSelectEntry&)> ways[] = {
        [](frmSelectEntry& p) { p.cmdCancel(); },
        [](frmSelectEntry& p) {
            // The picker opens with the current value's row selected, so the selection has to be
            // cleared to press OK without one.
            p.ListIndex = -1;
            p.cmdOK();
        },
        [](frmSelectEntry& p) {
            // Selects a row other than the current one, so that a close box treated like OK would
            // show up as "1" in the field.
            p.ListIndex = 1;
            p.CloseBox();
        },
    };
    for (std::size_t w = 0; w < std::size(ways); ++w) {
        Shown s;
        // The same action is queued twice because the loop body edits the field twice.
        s.UI.PickerActions = {ways[w], ways[w]};
        EXPECT_FALSE(s.Go("edit4at1-1:///")) << w;
        EXPECT_EQ(s.Field("1-1", 4).Value, "2") << w;
        EXPECT_EQ(s.UI.Refreshes, 1) << w;
        // The check has to stop the test on failure, because the lines below read through the
        // pointer.
        ASSERT_TRUE(s.Ctx.Picker) << w;
        EXPECT_TRUE(s.Ctx.Picker->Hidden) << w;
        // The kept picker is used again, and a stale outcome is not taken for a choice.
        const frmSelectEntry* kept = s.Ctx.Picker.get();
        EXPECT_FALSE(s.Go("edit4at1-1:///")) << w;
        EXPECT_EQ(s.Ctx.Picker.get(), kept) << w;
        EXPECT_EQ(s.Field("1-1", 4).Value, "2") << w;
    }
}

TEST(Navigation, PickerRefusesMinusOneWhenForbidden)
{
    Shown s;
    s.UI.PickerActions = {[](frmSelectEntry& p) {
        // OK on the forbidden row brings a message and leaves the picker open, so the same action
        // can go on to choose row 1. Just that second choice reaches the field.
        p.ListIndex = 0;
        p.cmdOK();
        EXPECT_FALSE(p.Hidden);
        p.ListIndex = 1;
        p.cmdOK();
    }};
    EXPECT_TRUE(s.Go("edit4at1-1:///"));
    ASSERT_EQ(s.UI.Messages.size(), 1u);
    EXPECT_EQ(s.UI.Messages[0].Text, msg::MinusOneInvalid);
    EXPECT_EQ(s.UI.Messages[0].Title, msg::ProgramTitle);
    EXPECT_EQ(s.Field("1-1", 4).Value, "1");
}

TEST(Navigation, DeleteAsksAndRemovesTheNestedElement)
{
    Shown s;
    const unsigned long version = s.Ctx.TreeVersion;
    // The first click is answered with No and must leave the tree, its version and the view
    // untouched; the second repeats the same URL with Yes.
    s.UI.MsgAnswers = {MsgResult::No, MsgResult::Yes};
    const std::string before = DumpFiles(s.Ctx.Files);

    EXPECT_FALSE(s.Go("del1at1-1-1:///"));
    EXPECT_EQ(DumpFiles(s.Ctx.Files), before);
    EXPECT_EQ(s.UI.Refreshes, 0);
    EXPECT_EQ(s.Ctx.TreeVersion, version);

    // The number before "at" is the position within the list, and the path behind it names the
    // list: element 1 of list 1 in the first weapon.
    EXPECT_TRUE(s.Go("del1at1-1-1:///"));
    ASSERT_EQ(s.UI.Messages.size(), 2u);
    for (const auto& m : s.UI.Messages) {
        EXPECT_EQ(m.Text, "Really delete this?");
        EXPECT_EQ(m.Title, "Delete");
        EXPECT_EQ(m.Buttons, MsgButtons::YesNo);
        EXPECT_EQ(m.Icon, MsgIcon::Exclamation);
    }
    const clsStructure& upgrades = s.Ctx.Files.Item(1)->Sub(1).Sub(1);
    ASSERT_EQ(upgrades.SubStructs.Count(), 1u);
    // Edge was second and is now first, so links built before the delete would point at the wrong
    // position; that is why the page is rebuilt.
    EXPECT_EQ(upgrades.Sub(1).Name, "Edge");
    EXPECT_GT(s.Ctx.TreeVersion, version);
    EXPECT_EQ(s.UI.Refreshes, 1);
    // The element that moved up carries its new position.
    EXPECT_NE(s.TempHtml().find("<tr><td><b>Edge</b><br><a class=\"delete\" href=\"del1at1-1-1://\">delete 1at1-1-1"
                                "</a></td><td><table border=1 class=\"table3\">\r\n<tr><td><b>upgrade</b></td>"
                                "<td>Edge</td><td><a href=\"edit1at1-1-1-1://\">"),
              std::string::npos);
}

TEST(Navigation, AddAppendsANewElementToTheList)
{
    Shown s;
    const unsigned long version = s.Ctx.TreeVersion;
    // An add target names the list and not an element: file 1, element 2, list 1. The count of 1
    // afterwards shows that the list was empty.
    EXPECT_TRUE(s.Go("add1-2-1:///"));
    const clsStructure& upgrades = s.Ctx.Files.Item(1)->Sub(2).Sub(1);
    ASSERT_EQ(upgrades.SubStructs.Count(), 1u);
    EXPECT_EQ(upgrades.Sub(1).Entries.Count(), 2u);
    EXPECT_GT(s.Ctx.TreeVersion, version);
    EXPECT_EQ(s.UI.Refreshes, 1);
    EXPECT_TRUE(s.UI.Messages.empty());

    // A new top-level element is found by the links at once.
    EXPECT_TRUE(s.Go("add2:///"));
    ASSERT_EQ(s.Ctx.Files.Item(2)->SubStructs.Count(), 3u);
    // SetId is called directly here and not through a navigation, so the test raises TreeVersion
    // itself, as adding and deleting do. The weapon's link field is then pointed at the new id
    // "0", and the rebuilt page must link to element 3 of file 2.
    s.Ctx.Files.Item(2)->Sub(3).SetId("0");
    ++s.Ctx.TreeVersion;
    s.Field("1-1", 4).Value = "0";
    s.UI.Refreshes = 0;
    ShowEntry(s.Ctx, true);
    EXPECT_NE(s.TempHtml().find("<a href=\"link2-3://\">0 "), std::string::npos);
}

TEST(Navigation, TargetsThatNameNothingChangeNothing)
{
    struct Case {
        const char* Url;
        bool Asks;  // the delete question comes before the target is read
    };
    // The targets cover positions that are zero, negative, too high, not numeric or padded with
    // blanks, a number too large for 64 bits, and paths that end at the wrong level. For instance
    // add1-1 names an element, whereas add1-2-1 in the test above names a list.
    const Case cases[] = {
        {"edit9at1-1:///", false},       {"edit0at1-1:///", false},        {"edit1at9-9:///", false},
        {"editxat1-1:///", false},       {"edit1at1-1-9:///", false},      {"edit1at1-1-1-1-1:///", false},
        {"edit1at:///", false},          {"edit1:///", false},             {"edit:///", false},
        {"edit", false},                 {"edit-1at1-1:///", false},       {"edit 1at1-1:///", false},
        {"edit1at1-1 :///", false},      {"edit99999999999999999999at1-1:///", false},
        {"del9at1-1-1:///", true},       {"del1at1-1:///", true},          {"del1at9:///", true},
        {"delxat1-1-1:///", true},       {"del1at:///", true},             {"del:///", true},
        {"add9-9:///", false},           {"add1-1:///", false},            {"add1-1-1-1:///", false},
        {"add:///", false},              {"add1-1-1x:///", false},
        {"link9-1:///", false},          {"linkx-1:///", false},           {"link:///", false},
        {"link0-1:///", false},
    };
    for (const auto& c : cases) {
        Shown s;
        const std::string before = DumpFiles(s.Ctx.Files);
        const unsigned long version = s.Ctx.TreeVersion;
        // An answer is queued just for the cases that ask; the message count below then confirms
        // that the others stay silent.
        if (c.Asks)
            s.UI.MsgAnswers = {MsgResult::Yes};
        // A target that cannot be found still cancels the navigation and refreshes the view once,
        // so neither is a sign that something was changed.
        EXPECT_TRUE(s.Go(c.Url)) << c.Url;
        EXPECT_EQ(DumpFiles(s.Ctx.Files), before) << c.Url;
        EXPECT_EQ(s.Ctx.TreeVersion, version) << c.Url;
        EXPECT_EQ(s.UI.Refreshes, 1) << c.Url;
        EXPECT_EQ(s.UI.Messages.size(), c.Asks ? 1u : 0u) << c.Url;
        EXPECT_TRUE(s.UI.Prompts.empty()) << c.Url;
        // Row 0 is the one the fixture clicked, so a link to a file that does not exist must not
        // disturb the selection.
        EXPECT_EQ(s.Ctx.List1.ListIndex, 0) << c.Url;
    }
}

TEST(Navigation, LinkToAMissingElementShowsTheFileWithoutASelection)
{
    // File 2 exists but has two elements, so 3, 0, x and a missing number name none of them.
    // Unlike link9-1, where the file itself is missing, the list does switch to file 2, but no row
    // is selected and the old page stays.
    for (const char* url : {"link2-3:///", "link2-0:///", "link2-x:///", "link2:///"}) {
        Shown s;
        const std::string page = s.TempHtml();
        EXPECT_FALSE(s.Go(url)) << url;
        EXPECT_EQ(s.Ctx.List1.Rows.size(), 2u) << url;
        EXPECT_EQ(s.Ctx.List1.ListIndex, -1) << url;
        EXPECT_TRUE(s.UI.Navigations.empty()) << url;
        EXPECT_EQ(s.TempHtml(), page) << url;
    }
}

} // namespace
