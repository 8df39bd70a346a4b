/*
 * Checks the two menu commands that add an element to the list on show and delete the selected
 * one. Each test starts from a loaded and shown file, queues the answers for the input or message
 * box, calls the command and then compares the tree, the list rows, the selection and the pages
 * navigated to. List rows count from 0 but Sub and Item count from 1, so row 1 is Sub(2).
 */
#include <gtest/gtest.h>

#include "editing/entries.h"
#include "load_helpers.h"
#include "messages.h"
#include "view/page.h"

using namespace quelmar;
using quelmar::test::CrLf;
using quelmar::test::LoadedSet;

namespace {

const std::string kDef =
    CrLf({"begin_struct items.dat end=end_items", "int id is_id", "str name is_name", "end_struct"}, false);
// The ids have gaps, so a proposal of 10 can only come from the greatest id; counting the elements
// would give 4.
const std::string kData = CrLf({"3;//id", "Axe;//name", "7;//id", "Bow;//name", "9;//id", "Cap;//name", "end_items"});

// The file loaded and on show, as after start-up.
struct Shown : LoadedSet {
    explicit Shown(const std::string& def = kDef, const std::string& data = kData)
    {
        // The load's own messages are cleared so that tests see just those of the command they
        // call.
        EXPECT_FALSE(Load("items", def, data));
        UI.Messages.clear();
        ShowFile(Ctx, File(1).Name.str());
    }
    // Gives the ids in tree order, so a comparison also checks where an element was added or
    // removed.
    std::vector<std::string> Ids()
    {
        std::vector<std::string> ids;
        for (const auto& e : File(1).SubStructs)
            ids.push_back(e->id().str());
        return ids;
    }
};

struct AddCase {
    const char* label;
    // No value stands for a cancelled box, which is answered with the same message as text that is
    // no number.
    std::optional<std::string> answer;
    bool added;
    const char* message;  // nullptr for none
};

class AddEntry : public ::testing::TestWithParam<AddCase> {};

TEST_P(AddEntry, AsksForTheIdAndAppendsOrRefuses)
{
    const AddCase& c = GetParam();
    Shown s;
    s.UI.InputAnswers.push_back(c.answer);
    // Taken before the command: a refused answer must leave the version alone, an added element
    // must raise it.
    const unsigned long version = s.Ctx.TreeVersion;

    menAddNewEntry(s.Ctx);

    ASSERT_EQ(s.UI.Prompts, std::vector<std::string>{msg::IdPrompt});
    // The box proposes the next free id: one more than the greatest (3, 7, 9).
    EXPECT_EQ(s.UI.InputDefaults, std::vector<std::string>{"10"});
    if (c.message) {
        ASSERT_EQ(s.UI.Texts(), std::vector<std::string>{c.message});
    } else {
        EXPECT_TRUE(s.UI.Messages.empty());
    }
    if (!c.added) {
        EXPECT_EQ(s.Ids(), (std::vector<std::string>{"3", "7", "9"}));
        EXPECT_EQ(s.Ctx.TreeVersion, version);
        return;
    }
    ASSERT_EQ(s.Ids(), (std::vector<std::string>{"3", "7", "9", *c.answer}));
    const clsStructure& added = s.File(1).Sub(4);
    EXPECT_EQ(added.Entries.Item(1).Value, *c.answer);  // the field named id
    // Only the id is filled in from the answer; the name keeps the 0 a new element is built with,
    // which is why the row below reads "12 0" for the answer 12.
    EXPECT_EQ(added.Entries.Item(2).Value, "0");
    EXPECT_GT(s.Ctx.TreeVersion, version);
    // The list is rebuilt with the new row last and nothing selected.
    ASSERT_EQ(s.UI.ListRows.size(), 4u);
    EXPECT_EQ(s.UI.ListRows.back(), *c.answer + " 0");
    EXPECT_EQ(s.Ctx.List1.ListIndex, -1);
    EXPECT_TRUE(s.UI.Navigations.empty());
}

// The number check and the duplicate check look at the answer differently. 07 is a number and
// differs from 7 as text, so it is added beside it. The answer with -2e1 passes as a number and
// keeps its surrounding spaces in the id and in the row.
INSTANTIATE_TEST_SUITE_P(
    Answers, AddEntry,
    ::testing::Values(AddCase{"NewId", "12", true, nullptr}, AddCase{"Duplicate", "7", false, msg::IdExists},
                      AddCase{"NotANumber", "abc", false, msg::NotANumberAnswer},
                      AddCase{"Empty", "", false, msg::NotANumberAnswer},
                      AddCase{"Cancel", std::nullopt, false, msg::NotANumberAnswer},
                      AddCase{"ComparedAsText", "07", true, nullptr}, AddCase{"Decimal", "1.5", true, nullptr},
                      AddCase{"StoredAsTyped", " -2e1 ", true, nullptr}),
    [](const ::testing::TestParamInfo<AddCase>& info) { return std::string(info.param.label); });

TEST(AddEntryMessages, TitlesAndIcons)
{
    Shown s;
    // The answers are used in order: x fails the number check in the first call, 3 meets an
    // existing id in the second.
    s.UI.InputAnswers = {std::string("x"), std::string("3")};
    menAddNewEntry(s.Ctx);
    menAddNewEntry(s.Ctx);
    ASSERT_EQ(s.UI.Messages.size(), 2u);
    EXPECT_EQ(s.UI.Messages[0].Title, msg::ErrorTitle);
    EXPECT_EQ(s.UI.Messages[0].Icon, MsgIcon::Critical);
    EXPECT_EQ(s.UI.Messages[1].Title, msg::ProgramTitle);
    EXPECT_EQ(s.UI.Messages[1].Icon, MsgIcon::None);
}

TEST(AddEntryMessages, IdFieldNamedOtherwiseKeepsTheBuildersId)
{
    // The flag is_id makes ID the id field, but the answer is written only to a field named id in
    // small letters. The element is still added, with 0 as its id instead of 12.
    Shown s(CrLf({"begin_struct items.dat end=end_items", "int ID is_id", "end_struct"}, false),
            CrLf({"3;", "end_items"}));
    s.UI.InputAnswers.push_back(std::string("12"));
    menAddNewEntry(s.Ctx);
    ASSERT_EQ(s.File(1).SubStructs.Count(), 2u);
    EXPECT_EQ(s.File(1).Sub(2).id(), "0");
    EXPECT_EQ(s.File(1).Sub(2).Entries.Item(1).Value, "0");
}

TEST(AddEntryMessages, NoElementToReceiveTheId)
{
    // A list whose end marker is "0;" takes no new element; no other element may get the id.
    Shown s(CrLf({"begin_struct items.dat end=0;", "int id is_id", "end_struct"}, false), CrLf({"0;"}));
    ASSERT_EQ(s.File(1).SubStructs.Count(), 0u);
    s.UI.InputAnswers.push_back(std::string("12"));
    // Kept to show that a refused add leaves the rows as they were.
    const auto rowsBefore = s.UI.ListRows;
    menAddNewEntry(s.Ctx);
    EXPECT_EQ(s.UI.Texts(), std::vector<std::string>{msg::NoEntryAdded});
    EXPECT_EQ(s.File(1).SubStructs.Count(), 0u);
    EXPECT_EQ(s.UI.ListRows, rowsBefore);
}

TEST(AddEntryMessages, BlockWhoseReadingFailedReportsTheFailure)
{
    // The field line has a type but no name, so building an element from this block ends in error
    // 9.
    Shown s(CrLf({"begin_struct items.dat end=e", "int", "end_struct"}, false), CrLf({"1;", "e"}));
    s.UI.InputAnswers.push_back(std::string("12"));
    menAddNewEntry(s.Ctx);
    EXPECT_EQ(s.UI.Texts(), std::vector<std::string>{"Fehler 9\r\nSubscript out of range"});
    // The failure must not leave a half-built element in the tree.
    EXPECT_EQ(s.File(1).SubStructs.Count(), 0u);
}

struct DeleteCase {
    const char* label;
    int selected;
    std::vector<std::string> idsAfter;
    int selectedAfter;  // -1: the view shows the empty page
};

class DeleteEntry : public ::testing::TestWithParam<DeleteCase> {};

TEST_P(DeleteEntry, YesRemovesTheSelectedElementAndShowsTheOneInItsPlace)
{
    const DeleteCase& c = GetParam();
    Shown s;
    SelectListRow(s.Ctx, c.selected);
    // Selecting the row has already shown a page; clearing here leaves just the navigation made by
    // the delete.
    s.UI.Navigations.clear();
    s.UI.MsgAnswers.push_back(MsgResult::Yes);

    menFileDelEntry(s.Ctx);

    ASSERT_EQ(s.UI.Messages.size(), 1u);
    EXPECT_EQ(s.UI.Messages[0].Text, "Really delete this?");
    EXPECT_EQ(s.UI.Messages[0].Title, "Delete");
    EXPECT_EQ(s.UI.Messages[0].Buttons, MsgButtons::YesNo);
    EXPECT_EQ(s.UI.Messages[0].Icon, MsgIcon::Exclamation);
    EXPECT_EQ(s.Ids(), c.idsAfter);
    EXPECT_EQ(s.UI.ListRows.size(), c.idsAfter.size());
    EXPECT_EQ(s.Ctx.List1.ListIndex, c.selectedAfter);
    ASSERT_EQ(s.UI.Navigations.size(), 1u);
    if (c.selectedAfter < 0) {
        EXPECT_EQ(s.UI.Navigations[0], msg::EmptyPage);
    } else {
        EXPECT_EQ(s.UI.Navigations[0], s.Ctx.ProgramFile(msg::TempHtml));
        // Every element is shown through the same temporary file, so the address alone does not
        // tell which one is on show. The page has to contain the name of the element now in that
        // row.
        const std::string page = s.Set.ReadProgram(msg::TempHtml);
        const std::string shownName = s.File(1).Sub(c.selectedAfter + 1).Name.str();
        EXPECT_NE(page.find(shownName), std::string::npos) << page;
    }
}

// The selection stays on its row number, where the next element has moved up: deleting row 1 shows
// Cap, formerly row 2. After the last row is deleted there is no next one, so it falls back from 2
// to 1.
INSTANTIATE_TEST_SUITE_P(Rows, DeleteEntry,
                         ::testing::Values(DeleteCase{"First", 0, {"7", "9"}, 0},
                                           DeleteCase{"Middle", 1, {"3", "9"}, 1},
                                           DeleteCase{"Last", 2, {"3", "7"}, 1}),
                         [](const ::testing::TestParamInfo<DeleteCase>& info) { return std::string(info.param.label); });

TEST(DeleteEntryCases, NoAndNoSelectionChangeNothing)
{
    Shown s;
    // Without a selection nothing is asked (an unexpected question would throw).
    menFileDelEntry(s.Ctx);
    EXPECT_TRUE(s.UI.Messages.empty());

    SelectListRow(s.Ctx, 1);
    // A copy from after the selection, as answering No must not show the page again.
    const auto navigations = s.UI.Navigations;
    s.UI.MsgAnswers.push_back(MsgResult::No);
    menFileDelEntry(s.Ctx);
    EXPECT_EQ(s.UI.Messages.size(), 1u);
    EXPECT_EQ(s.Ids(), (std::vector<std::string>{"3", "7", "9"}));
    EXPECT_EQ(s.Ctx.List1.ListIndex, 1);
    EXPECT_EQ(s.UI.Navigations, navigations);
}

TEST(DeleteEntryCases, DeletingTheOnlyElementLeavesAnEmptyPage)
{
    // With a single element no neighbour can take the selection, so it ends at -1 and the empty
    // page is shown.
    Shown s(kDef, CrLf({"3;", "Axe;", "end_items"}));
    SelectListRow(s.Ctx, 0);
    s.UI.Navigations.clear();
    s.UI.MsgAnswers.push_back(MsgResult::Yes);
    menFileDelEntry(s.Ctx);
    EXPECT_TRUE(s.File(1).SubStructs.Empty());
    EXPECT_TRUE(s.UI.ListRows.empty());
    EXPECT_EQ(s.Ctx.List1.ListIndex, -1);
    EXPECT_EQ(s.UI.Navigations, std::vector<std::string>{msg::EmptyPage});
}

} // namespace
