#include <gtest/gtest.h>

#include <functional>

#include "editing/entries.h"
#include "editing/entry_picker.h"
#include "editing/history.h"
#include "links_set.h"
#include "view_sets.h"
#include "messages.h"
#include "view/navigation.h"
#include "view/page.h"
#include "workbench/references.h"
#include "workbench/reverse_links.h"
#include "workbench/tree_events.h"

using namespace quelmar;
using quelmar::test::LinksSet;

namespace {

// A reference as one comparable text: file, element position, id, name, field, path, field position.
std::vector<std::string> Texts(const std::vector<FieldRef>& refs)
{
    std::vector<std::string> out;
    for (const FieldRef& r : refs)
        out.push_back(r.FileName + " " + std::to_string(r.Element) + " " + r.ElementId + " " + r.ElementName + " " +
                      r.FieldName + " " + r.Path + " " + std::to_string(r.Field));
    return out;
}

using Rows = std::vector<std::string>;

struct RefsCase {
    const char* label;
    int F, E;
    Rows expected;
};

class ReferencesInTheFixture : public ::testing::TestWithParam<RefsCase> {};

TEST_P(ReferencesInTheFixture, ListEveryLinkingFieldInFileElementAndPageOrder)
{
    const RefsCase& c = GetParam();
    LinksSet s;
    ASSERT_TRUE(s.Loaded);
    EXPECT_EQ(Texts(ReferencesTo(s.Ctx, c.F, c.E)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Fixture, ReferencesInTheFixture,
    ::testing::Values(
        // The field after the list comes before the list's fields, as on the page.
        RefsCase{"Axe", 1, 1,
                 {"creatures.dat 1 5001 Wolf weapon 3-1 3", "creatures.dat 1 5001 Wolf item 3-1-1-1 1",
                  "creatures.dat 3 5003 Imp offhand 3-3 6"}},
        RefsCase{"Bow", 1, 2,
                 {"creatures.dat 1 5001 Wolf item 3-1-1-2 1", "creatures.dat 2 5002 Bear offhand 3-2 6",
                  "creatures.dat 3 5003 Imp weapon 3-3 3"}},
        // "par": kind 0 makes bonus 3 an item; kind 1 makes Bear's bonus 7 a spell; kind 2 plain text.
        RefsCase{"CapThroughPar", 1, 3, {"creatures.dat 1 5001 Wolf bonus 3-1 5"}},
        RefsCase{"FireThroughPar", 2, 1, {"creatures.dat 2 5002 Bear bonus 3-2 5"}},
        // A second element of id 2: links reach the first.
        RefsCase{"DuplicateId", 1, 4, {}}, RefsCase{"Ice", 2, 2, {}}, RefsCase{"NoLinkField", 3, 1, {}},
        RefsCase{"OutsideTheFile", 1, 5, {}}, RefsCase{"OutsideTheSet", 4, 1, {}}, RefsCase{"Zero", 0, 0, {}}),
    [](const auto& info) { return std::string(info.param.label); });

// A set on show with a way to compare the kept index with one built from the tree as it is.
struct Workbench : LinksSet {
    Workbench()
    {
        ShowFile(Ctx, "creatures.dat");
        List1_Click(Ctx, 0);
        ReferencesTo(Ctx, 1, 1);  // the index exists from here on and must follow every change
    }
    bool Go(const std::string& url)
    {
        bool cancel = false;
        BeforeNavigate2(Ctx, url, cancel);
        return cancel;
    }
    // Every element's references, from the kept index and from a fresh one.
    void ExpectIndexCurrent(const std::string& step)
    {
        ReverseLinkIndex fresh;
        for (int f = 1; f <= static_cast<int>(Ctx.Files.Count()); ++f)
            for (int e = 1; e <= static_cast<int>(File(f).SubStructs.Count()); ++e)
                EXPECT_EQ(Texts(ReferencesTo(Ctx, f, e)), Texts(fresh.LinksTo(Ctx, f, e)))
                    << step << ": element " << e << " of file " << f;
    }
    void Pick(int row)
    {
        UI.PickerActions.push_back([row](frmSelectEntry& p) {
            p.ListIndex = row;
            p.cmdOK();
        });
    }
};

TEST(References, FollowEditsAddsAndDeletesWithoutARebuild)
{
    Workbench s;
    ASSERT_TRUE(s.Loaded);

    // The field a "par" value depends on: Wolf's bonus 3 turns from an item into a spell.
    s.UI.EditorAnswers = {{false, "1"}};
    EXPECT_TRUE(s.Go("edit4at3-1:///"));
    EXPECT_TRUE(ReferencesTo(s.Ctx, 1, 3).empty());
    s.ExpectIndexCurrent("par key edited");

    // A link chosen in the picker: Imp's offhand from Axe to Cap.
    s.Pick(3);
    EXPECT_TRUE(s.Go("edit6at3-3:///"));
    EXPECT_EQ(Texts(ReferencesTo(s.Ctx, 1, 3)), Rows{"creatures.dat 3 5003 Imp offhand 3-3 6"});
    s.ExpectIndexCurrent("picker");

    // A nested element added and then linked.
    EXPECT_TRUE(s.Go("add3-3-1:///"));
    s.Pick(1);
    EXPECT_TRUE(s.Go("edit1at3-3-1-1:///"));
    EXPECT_EQ(Texts(ReferencesTo(s.Ctx, 1, 1)),
              (Rows{"creatures.dat 1 5001 Wolf weapon 3-1 3", "creatures.dat 1 5001 Wolf item 3-1-1-1 1",
                    "creatures.dat 3 5003 Imp item 3-3-1-1 1"}));
    s.ExpectIndexCurrent("nested add");

    // A nested element deleted: the later one moves up a place.
    s.UI.MsgAnswers = {MsgResult::Yes};
    EXPECT_TRUE(s.Go("del1at3-1-1:///"));
    EXPECT_EQ(Texts(ReferencesTo(s.Ctx, 1, 2)).front(), "creatures.dat 1 5001 Wolf item 3-1-1-1 1");
    s.ExpectIndexCurrent("nested delete");

    // An added element takes the id a broken link named: the link now reaches it.
    ShowFile(s.Ctx, "items.dat");
    s.UI.InputAnswers = {std::string("99")};
    menAddNewEntry(s.Ctx);
    EXPECT_EQ(Texts(ReferencesTo(s.Ctx, 1, 5)), Rows{"creatures.dat 2 5002 Bear item 3-2-1-1 1"});
    s.ExpectIndexCurrent("add");

    // A top-level element deleted: the later creatures move up.
    ShowFile(s.Ctx, "creatures.dat");
    SelectListRow(s.Ctx, 0);
    s.UI.MsgAnswers = {MsgResult::Yes};
    menFileDelEntry(s.Ctx);
    EXPECT_EQ(Texts(ReferencesTo(s.Ctx, 1, 5)), Rows{"creatures.dat 1 5002 Bear item 3-1-1-1 1"});
    s.ExpectIndexCurrent("delete");

    // A copy links where its original does.
    SelectListRow(s.Ctx, 0);
    s.UI.InputAnswers = {std::string("6000")};
    menDuplicateEntry(s.Ctx);
    EXPECT_EQ(Texts(ReferencesTo(s.Ctx, 1, 5)),
              (Rows{"creatures.dat 1 5002 Bear item 3-1-1-1 1", "creatures.dat 3 6000 Bear item 3-3-1-1 1"}));
    s.ExpectIndexCurrent("duplicate");

    // What an undo does: the tree changed behind the commands, then the change is noted.
    s.File(3).Sub(3).Entries.Item(6).Value = "3";
    NoteElementChanged(s.Ctx, 3, 3);
    s.ExpectIndexCurrent("noted change");
    s.File(3).Sub(3).Sub(1).Sub(1).Entries.Item(1).Value = "1";
    NoteNodeChanged(s.Ctx, "3-3-1-1");
    s.ExpectIndexCurrent("noted nested change");
    auto moved = std::move(s.File(3).SubStructs[0]);
    s.File(3).SubStructs.Remove(1);
    NoteElementRemoved(s.Ctx, 3, 1);
    s.ExpectIndexCurrent("noted removal");
}

TEST(References, FollowUndoAndRedoOfEveryKindOfStep)
{
    Workbench s;
    ASSERT_TRUE(s.Loaded);
    auto undoRedo = [&](const std::string& step) {
        ASSERT_TRUE(menEditUndo(s.Ctx)) << step;
        s.ExpectIndexCurrent("undo of " + step);
        ASSERT_TRUE(menEditRedo(s.Ctx)) << step;
        s.ExpectIndexCurrent("redo of " + step);
    };
    // A value whose "par" meaning depends on it, a link chosen in the picker.
    s.UI.EditorAnswers = {{false, "1"}};
    EXPECT_TRUE(s.Go("edit4at3-1:///"));
    undoRedo("par key edit");
    ShowFile(s.Ctx, "creatures.dat");
    SelectListRow(s.Ctx, 2);
    s.Pick(3);
    EXPECT_TRUE(s.Go("edit6at3-3:///"));
    undoRedo("picked link");
    // A nested element deleted; a top-level one added and one deleted.
    s.UI.MsgAnswers = {MsgResult::Yes};
    EXPECT_TRUE(s.Go("del1at3-1-1:///"));
    undoRedo("nested delete");
    ShowFile(s.Ctx, "items.dat");
    s.UI.InputAnswers = {std::string("99")};
    menAddNewEntry(s.Ctx);
    undoRedo("add");
    ShowFile(s.Ctx, "items.dat");
    SelectListRow(s.Ctx, 0);
    s.UI.MsgAnswers = {MsgResult::Yes};
    menFileDelEntry(s.Ctx);
    undoRedo("delete");
    // A copy of an element that links, with its nested links.
    ShowFile(s.Ctx, "creatures.dat");
    SelectListRow(s.Ctx, 0);
    s.UI.InputAnswers = {std::string("6000")};
    menDuplicateEntry(s.Ctx);
    undoRedo("duplicate");
    // All the way back: the tree as loaded, and the index with it.
    while (menEditUndo(s.Ctx)) {
    }
    s.ExpectIndexCurrent("everything undone");
    EXPECT_EQ(ReferencesTo(s.Ctx, 1, 3).size(), 1u);
}

TEST(References, AChangeNobodyNotedOfTheElementCountIsCaughtAtTheNextQuestion)
{
    Workbench s;
    s.File(3).SubStructs.Remove(1);  // Wolf gone, and no note
    s.ExpectIndexCurrent("unnoted removal");
    EXPECT_EQ(Texts(ReferencesTo(s.Ctx, 1, 1)), Rows{"creatures.dat 2 5003 Imp offhand 3-2 6"});
    // A note that does not fit the tree reads the file again rather than trusting it.
    NoteElementInserted(s.Ctx, 3, 1);
    s.ExpectIndexCurrent("unfitting note");
}

TEST(References, ANestedElementGoneWithoutANoteIsNotReported)
{
    Workbench s;
    EXPECT_EQ(ReferencesTo(s.Ctx, 1, 2).size(), 3u);
    s.File(3).Sub(1).Sub(1).SubStructs.Clear();  // Wolf's drops
    EXPECT_EQ(Texts(ReferencesTo(s.Ctx, 1, 2)),
              (Rows{"creatures.dat 2 5002 Bear offhand 3-2 6", "creatures.dat 3 5003 Imp weapon 3-3 3"}));
}

TEST(References, MinusOneLinksOnlyWhereAnElementHasThatId)
{
    // Weapon 1's "par" extra is -1 with kind 0, whose option is a link to kinds.
    quelmar::test::WeaponSet s;
    ASSERT_TRUE(s.Loaded);
    for (int e = 1; e <= 2; ++e)
        for (const FieldRef& r : ReferencesTo(s.Ctx, 2, e))
            EXPECT_NE(r.FieldName, "extra");
    ShowFile(s.Ctx, "kinds.dat");
    s.UI.InputAnswers = {std::string("-1")};
    menAddNewEntry(s.Ctx);
    ASSERT_EQ(s.File(2).SubStructs.Count(), 3u);
    EXPECT_EQ(Texts(ReferencesTo(s.Ctx, 2, 3)), Rows{"weapons.dat 1 1 K<n>&\"f\" extra 1-1 5"});
}

TEST(References, AnEditedIdMovesTheLinksAndTheListRow)
{
    Workbench s;
    ShowFile(s.Ctx, "items.dat");
    List1_Click(s.Ctx, 0);
    s.UI.EditorAnswers = {{false, "11"}};
    EXPECT_TRUE(s.Go("edit1at1-1:///"));
    EXPECT_EQ(s.File(1).Sub(1).id().str(), "11");
    EXPECT_TRUE(ReferencesTo(s.Ctx, 1, 1).empty());
    EXPECT_EQ(s.UI.ListRows[0], "11 Axe");
    // A renamed element's row follows too.
    s.UI.EditorAnswers = {{false, "Great Axe"}};
    EXPECT_TRUE(s.Go("edit2at1-1:///"));
    EXPECT_EQ(s.UI.ListRows[0], "11 Great Axe");
    EXPECT_EQ(s.Ctx.List1.Rows[0], "11 Great Axe");
    EXPECT_EQ(s.UI.ChangedRows, (std::vector<int>{0, 0}));
    // The other rows keep their texts; a value that changes neither leaves the row alone.
    s.UI.EditorAnswers = {{false, "Great Axe"}};
    EXPECT_TRUE(s.Go("edit2at1-1:///"));
    EXPECT_EQ(s.UI.ChangedRows.size(), 2u);
    EXPECT_EQ(s.UI.ListRows[1], "2 Bow");
}

struct QuestionCase {
    const char* label;
    int row;  // of items.dat
    std::string question;
};

class DeleteQuestion : public ::testing::TestWithParam<QuestionCase> {};

TEST_P(DeleteQuestion, NamesHowManyElementsLinkToTheOneToGo)
{
    const QuestionCase& c = GetParam();
    LinksSet s;
    ShowFile(s.Ctx, "items.dat");
    SelectListRow(s.Ctx, c.row);
    s.UI.MsgAnswers = {MsgResult::No};
    menFileDelEntry(s.Ctx);
    ASSERT_EQ(s.UI.Messages.size(), 1u);
    EXPECT_EQ(s.UI.Messages[0].Text, c.question);
    EXPECT_EQ(s.UI.Messages[0].Title, msg::DeleteTitle);
    EXPECT_EQ(s.File(1).SubStructs.Count(), 4u);
}

INSTANTIATE_TEST_SUITE_P(Fixture, DeleteQuestion,
                         ::testing::Values(
                             // Wolf links to Axe twice: one element.
                             QuestionCase{"TwoElements", 0, "Really delete this?\r\n2 elements link to this one."},
                             QuestionCase{"OneElement", 2, "Really delete this?\r\n1 elements link to this one."},
                             QuestionCase{"None", 3, "Really delete this?"}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(References, AClickShowsTheLinkingElementWithItsRowMarked)
{
    Workbench s;
    ShowFile(s.Ctx, "items.dat");
    List1_Click(s.Ctx, 1);
    const std::vector<FieldRef> refs = ReferencesTo(s.Ctx, 1, 2);
    ASSERT_EQ(refs.size(), 3u);
    s.UI.Navigations.clear();
    ShowFieldRef(s.Ctx, refs[0]);
    EXPECT_EQ(s.Ctx.ShownFileIndex, 3);
    EXPECT_EQ(s.Ctx.List1.ListIndex, 0);
    EXPECT_EQ(s.UI.Navigations, std::vector<std::string>{s.Ctx.ProgramFile("temp.html")});
    EXPECT_EQ(s.UI.MarkedRows, std::vector<std::string>{"edit1at3-1-1-2://"});
    // The page holds the marked row's target.
    EXPECT_NE(s.Set.ReadProgram("temp.html").find("href=\"edit1at3-1-1-2://\""), std::string::npos);
    EXPECT_EQ(s.UI.ShownElements.back(), (std::pair<int, int>{3, 1}));
}

TEST(References, AKeptRowFollowsItsElementByIdAfterADeleteOrLeadsNowhere)
{
    Workbench s;
    const std::vector<FieldRef> refs = ReferencesTo(s.Ctx, 1, 2);
    ASSERT_EQ(refs.size(), 3u);
    // The first creature goes: every later one moves up a place behind the kept rows.
    ShowFile(s.Ctx, "creatures.dat");
    SelectListRow(s.Ctx, 0);
    s.UI.MsgAnswers = {MsgResult::Yes};
    menFileDelEntry(s.Ctx);
    const FieldRef& later = refs.back();
    ASSERT_GT(later.Element, 1);
    const std::string nowAt = "3-" + std::to_string(later.Element - 1);
    s.UI.MarkedRows.clear();
    ShowFieldRef(s.Ctx, later);
    EXPECT_EQ(s.Ctx.List1.ListIndex, later.Element - 2);
    EXPECT_EQ(s.File(3).Sub(later.Element - 1).id().str(), later.ElementId);
    ASSERT_EQ(s.UI.MarkedRows.size(), 1u);
    EXPECT_EQ(s.UI.MarkedRows[0].find("at" + nowAt), s.UI.MarkedRows[0].find("at"));
    EXPECT_NE(s.Set.ReadProgram("temp.html").find("href=\"" + s.UI.MarkedRows[0] + "\""), std::string::npos);
    // A row of the deleted creature shows nothing, not the creature now in its place.
    ASSERT_EQ(refs.front().Element, 1);
    s.UI.MarkedRows.clear();
    s.UI.Navigations.clear();
    ShowFieldRef(s.Ctx, refs.front());
    EXPECT_TRUE(s.UI.MarkedRows.empty());
    EXPECT_TRUE(s.UI.Navigations.empty());
}

TEST(References, AReloadStartsAfresh)
{
    Workbench s;
    EXPECT_EQ(ReferencesTo(s.Ctx, 1, 1).size(), 3u);
    // The same set read again: new nodes, perhaps at the old addresses.
    s.Set.Data("creatures.dat", quelmar::test::CrLf({"5009;", "Orc;", "1;", "2;", "1;", "begin_drops", "end_drops",
                                                     "-1;", "1;", "end_creatures"}));
    s.Ctx.Files.Clear();
    ASSERT_FALSE(LoadAllFiles(s.Ctx));
    EXPECT_EQ(Texts(ReferencesTo(s.Ctx, 1, 1)), Rows{"creatures.dat 1 5009 Orc weapon 3-1 3"});
}

} // namespace
