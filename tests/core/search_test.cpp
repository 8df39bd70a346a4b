/*
 * Checks the text search over the list on show: menSearch asks for a text, starts at the row after
 * the selected one, wraps round, and selects the first row that holds it. Answers are queued in
 * the scripted UI before the call. The selection and the remembered text live in the context and
 * carry over from one search to the next.
 */
#include <gtest/gtest.h>

#include "load_helpers.h"
#include "messages.h"
#include "tools/search.h"
#include "view/page.h"

using namespace quelmar;
using quelmar::test::CrLf;
using quelmar::test::LoadedSet;

namespace {

// The rows "3 Axe", "5 Bow", "7 Battle Axe" on show.
struct Listed : LoadedSet {
    Listed()
    {
        // EXPECT is used because ASSERT cannot return from a constructor. Two data lines make one
        // row: "3;" and "Axe;" become "3 Axe".
        EXPECT_FALSE(Load("w", CrLf({"h w.dat end=E", "int id is_id", "str name is_name", "end_struct"}, false),
                          CrLf({"3;", "Axe;", "5;", "Bow;", "7;", "Battle Axe;", "E"})));
        ShowFile(Ctx, "w.dat");
    }
    // Selects `selected` (-1: none), searches with `answer`; returns the row selected after.
    int Search(int selected, std::optional<std::string> answer)
    {
        // With -1 the selection is left as it is, not removed.
        if (selected >= 0)
            SelectListRow(Ctx, selected);
        // Selecting a row may itself open a page, so the list is emptied to hold just what the
        // search opens.
        UI.Navigations.clear();
        UI.InputAnswers.push_back(std::move(answer));
        menSearch(Ctx);
        return Ctx.List1.ListIndex;
    }
};

struct SearchCase {
    const char* label;
    int selected;
    const char* text;
    int found;  // the row selected afterwards
};

class Search : public ::testing::TestWithParam<SearchCase> {};

TEST_P(Search, SelectsTheNextRowHoldingTheText)
{
    const SearchCase& c = GetParam();
    Listed s;
    EXPECT_EQ(s.Search(c.selected, std::string(c.text)), c.found);
    EXPECT_TRUE(s.UI.Messages.empty());
    EXPECT_EQ(s.Ctx.SearchText, c.text);
    // Skipped when the row stays the same, either because nothing matched or because the search
    // came round to its starting row.
    if (c.found != c.selected) {
        // The selection shows that element's page, as a click does.
        EXPECT_EQ(s.UI.ListSelection, c.found);
        EXPECT_EQ(s.UI.Navigations, std::vector<std::string>{s.Ctx.ProgramFile(msg::TempHtml)});
    }
}

// With no row selected the order is 1, 2, 0: "axe" finds row 2 although row 0 holds it too.
INSTANTIATE_TEST_SUITE_P(
    Rows, Search,
    ::testing::Values(SearchCase{"AfterTheSelectedRow", 0, "axe", 2}, SearchCase{"WrapsAround", 2, "axe", 0},
                      SearchCase{"IgnoresLetterCase", 0, "BATTLE", 2}, SearchCase{"SpansTheBlank", 0, "5 b", 1},
                      SearchCase{"PieceOfAnId", 1, "3", 0}, SearchCase{"NoSelectionSearchesRowZeroLast", -1, "axe", 2},
                      SearchCase{"NoSelectionFindsRowZeroAtLast", -1, "3 ", 0},
                      SearchCase{"OnlyTheSelectedRowMatches", 1, "bow", 1},
                      SearchCase{"EmptyTextSelectsTheNextRow", 1, "", 2},
                      SearchCase{"EmptyTextWrapsAfterTheLastRow", 2, "", 0},
                      SearchCase{"NoMatchChangesNothing", 1, "sword", 1},
                      SearchCase{"NoMatchWithoutSelection", -1, "sword", -1}),
    [](const ::testing::TestParamInfo<SearchCase>& info) { return std::string(info.param.label); });

TEST(SearchText, IsRememberedAndEmptiedByCancel)
{
    Listed s;
    EXPECT_EQ(s.Search(0, std::string("axe")), 2);
    // F3 and Enter: the remembered text is offered and taken again.
    s.UI.InputAnswers.push_back(s.Ctx.SearchText);
    // The search starts from row 2, where the first one stopped, and wraps to row 0.
    menSearch(s.Ctx);
    EXPECT_EQ(s.Ctx.List1.ListIndex, 0);
    EXPECT_EQ(s.UI.InputDefaults, (std::vector<std::string>{"", "axe"}));

    // Cancel searches nothing and forgets the text.
    EXPECT_EQ(s.Search(-1, std::nullopt), 0);
    // Row 0 is still selected from the search before, and cancelling opens no page.
    EXPECT_TRUE(s.UI.Navigations.empty());
    EXPECT_EQ(s.Ctx.SearchText, "");
    // Run for the text it offers as default, which must be empty again.
    s.Search(-1, std::string("x"));
    EXPECT_EQ(s.UI.InputDefaults.back(), "");
    EXPECT_EQ(s.UI.Prompts.back(), msg::SearchFor);
}

TEST(SearchText, EmptyListFindsNothing)
{
    // Nothing is loaded, so even the empty text, which matches any row, finds none.
    LoadedSet s;
    s.UI.InputAnswers.push_back(std::string(""));
    menSearch(s.Ctx);
    EXPECT_EQ(s.Ctx.List1.ListIndex, -1);
    EXPECT_TRUE(s.UI.Navigations.empty());
}

} // namespace
