/*
 * Tests what surrounds the element page: search over several files, the status bar, back and
 * forward, deleting and duplicating elements, and tables too long to show whole. Most tests load a
 * small set of files, queue answers in its scripted UI, run the commands behind menus and links,
 * and then read what that UI recorded. The shown file and the selected row are shared state in the
 * context, so a test sets both before it runs a command on an element. The long-table tests build
 * one element with a chosen number of nested rows and compare the cut page with the whole one.
 */
#include <filesystem>
#include <gtest/gtest.h>

#include "editing/entries.h"
#include "failing_fs.h"
#include "text/vb_error.h"
#include "links_set.h"
#include "messages.h"
#include "saving/writer.h"
#include "tools/search.h"
#include "view/entry_table.h"
#include "view/navigation.h"
#include "view/page.h"
#include "view_sets.h"
#include "workbench/history.h"
#include "workbench/references.h"
#include "workbench/search_all.h"

using namespace quelmar;
using quelmar::test::CrLf;
using quelmar::test::LinksSet;

namespace {

// The flag starts as false, so a true result can only come from the handler, which took the link
// as its own command.
bool Go(AppContext& ctx, const std::string& url)
{
    bool cancel = false;
    BeforeNavigate2(ctx, url, cancel);
    return cancel;
}

std::vector<std::string> HitTexts(const std::vector<FieldRef>& hits)
{
    std::vector<std::string> out;
    for (const FieldRef& h : hits)
        out.push_back(h.FileName + " " + std::to_string(h.Element) + " " + h.FieldName + " " + h.Value + " " +
                      h.EditTarget());
    return out;
}

struct FindCase {
    const char* label;
    std::string text;
    std::vector<std::string> hits;
};

class FindInAllFilesCase : public ::testing::TestWithParam<FindCase> {};

// The lists are compared whole, so a surplus hit or another order fails just as a missing hit
// does.
TEST_P(FindInAllFilesCase, ListsEveryFieldWhoseValueHoldsTheText)
{
    const FindCase& c = GetParam();
    LinksSet s;
    EXPECT_EQ(HitTexts(FindInAllFiles(s.Ctx, c.text)), c.hits);
}

// In the "Nested" case the element number is 2 although the value sits deeper: path 3-2-1-1 is
// file 3, element 2, its first nested list, first entry there. The hit names the top element, and
// only the target leads to the nested one. The labels become test names, so they must stay unique
// and free of blanks.
INSTANTIATE_TEST_SUITE_P(
    Fixture, FindInAllFilesCase,
    ::testing::Values(
        FindCase{"AnyLetterCase", "bOw", {"items.dat 2 name Bow edit2at1-2://"}},
        FindCase{"InsideAValue", "ea", {"creatures.dat 2 name Bear edit2at3-2://"}},
        // Page order: the fields of the element, then those of its nested elements.
        FindCase{"Nested",
                 "99",
                 {"creatures.dat 2 item 99 edit1at3-2-1-1://"}},
        FindCase{"ManyFiles",
                 "-1",
                 {"creatures.dat 1 offhand -1 edit6at3-1://", "creatures.dat 2 weapon -1 edit3at3-2://"}},
        FindCase{"Nothing", "zz", {}}),
    [](const auto& info) { return std::string(info.param.label); });

// An empty text is contained in any value, so this counts the fields of the whole set, 39 in all.
// The sum has to be adjusted when LinksSet gains or loses an element or a field.
TEST(FindInAllFiles, AnEmptyTextMatchesEveryField)
{
    LinksSet s;
    // items 4 x 2, spells 2 x 2, creatures 3 x 7 + 3 drops x 2.
    EXPECT_EQ(FindInAllFiles(s.Ctx, "").size(), 8u + 4u + 21u + 6u);
}

TEST(FindInAllFiles, TheCommandHandsTheResultsOnAndSaysWhenNothingWasFound)
{
    LinksSet s;
    // One answer for each run: a text with a hit, a text without one, and nullopt for a cancelled
    // prompt.
    s.UI.InputAnswers = {std::string("wolf"), std::string("nothing-like-it"), std::nullopt};
    menSearchAllFiles(s.Ctx);
    menSearchAllFiles(s.Ctx);
    menSearchAllFiles(s.Ctx);
    EXPECT_EQ(s.UI.Prompts, (std::vector<std::string>{msg::SearchFor, msg::SearchFor, msg::SearchFor}));
    // The last text is offered again.
    EXPECT_EQ(s.UI.InputDefaults, (std::vector<std::string>{"", "wolf", "nothing-like-it"}));
    // Three runs give two results. The run without hits still hands on an empty list, while the
    // cancelled one hands on nothing and leaves no status message.
    ASSERT_EQ(s.UI.SearchResults.size(), 2u);
    EXPECT_EQ(HitTexts(s.UI.SearchResults[0]), std::vector<std::string>{"creatures.dat 1 name Wolf edit2at3-1://"});
    EXPECT_TRUE(s.UI.SearchResults[1].empty());
    EXPECT_EQ(s.UI.StatusMessages, std::vector<std::string>{"Nothing found for: nothing-like-it"});

    // A click on a result shows the element with the row marked.
    ShowFieldRef(s.Ctx, FindInAllFiles(s.Ctx, "99").front());
    // The hit's path 3-2-1-1 gives file 3 and element 2. Elements count from 1 and list rows from
    // 0, so element 2 is row 1.
    EXPECT_EQ(s.Ctx.ShownFileIndex, 3);
    EXPECT_EQ(s.Ctx.List1.ListIndex, 1);
    EXPECT_EQ(s.UI.MarkedRows, std::vector<std::string>{"edit1at3-2-1-1://"});
}

TEST(Search, TheShownFilesSearchSaysWhenItFoundNothing)
{
    LinksSet s;
    ShowFile(s.Ctx, "items.dat");
    s.UI.InputAnswers = {std::string("cap"), std::string("zebra")};
    menSearch(s.Ctx);
    EXPECT_EQ(s.Ctx.List1.ListIndex, 2);
    EXPECT_TRUE(s.UI.StatusMessages.empty());
    menSearch(s.Ctx);
    // A search without a hit leaves the selection on the row found before.
    EXPECT_EQ(s.Ctx.List1.ListIndex, 2);
    EXPECT_EQ(s.UI.StatusMessages, std::vector<std::string>{"Nothing found for: zebra"});
}

TEST(StatusBar, NamesTheShownFileItsCountAndASave)
{
    LinksSet s;
    ShowFile(s.Ctx, "creatures.dat");
    EXPECT_EQ(s.UI.StatusFile, "creatures.dat");
    EXPECT_EQ(s.UI.StatusCount, 3);
    ShowFile(s.Ctx, "items.dat");
    s.UI.InputAnswers = {std::string("40")};
    menAddNewEntry(s.Ctx);
    // The set has four items, so the added one makes five. The count must follow the addition
    // itself, as the file is not shown again in between.
    EXPECT_EQ(s.UI.StatusCount, 5);
    ASSERT_TRUE(menFileSave(s.Ctx));
    EXPECT_EQ(s.UI.StatusMessages, std::vector<std::string>{"Saved items.dat"});
    // The message box of the save stays.
    EXPECT_EQ(s.UI.Texts().back(), msg::Done);
}

TEST(History, BackAndForwardGoThroughTheElementsShown)
{
    LinksSet s;
    ShowFile(s.Ctx, "creatures.dat");
    List1_Click(s.Ctx, 0);  // 3-1
    EXPECT_FALSE(s.UI.CanGoBack);
    Go(s.Ctx, "link1-2:///");  // a link to Bow
    List1_Click(s.Ctx, 2);     // Cap
    List1_Click(s.Ctx, 2);     // the same again: remembered once
    // Refreshes after an edit are no new places.
    s.UI.EditorAnswers = {{false, "Cap"}};
    Go(s.Ctx, "edit2at1-3:///");
    // Five steps leave three places: {3,1}, {1,2} and {1,3}. The repeated click and the refresh
    // after the edit show the place already current, so neither is added.
    EXPECT_EQ(HistoryOf(s.Ctx).Places().size(), 3u);
    EXPECT_TRUE(s.UI.CanGoBack);
    EXPECT_FALSE(s.UI.CanGoForward);

    menBack(s.Ctx);
    EXPECT_EQ(s.Ctx.ShownFileIndex, 1);
    EXPECT_EQ(s.Ctx.List1.ListIndex, 1);
    menBack(s.Ctx);
    EXPECT_EQ(s.Ctx.ShownFileIndex, 3);
    EXPECT_EQ(s.Ctx.List1.ListIndex, 0);
    EXPECT_FALSE(s.UI.CanGoBack);
    EXPECT_TRUE(s.UI.CanGoForward);
    // Counts the pages loaded so far, to prove that going back from the first place does not even
    // reload the page.
    const std::size_t navigations = s.UI.Navigations.size();
    menBack(s.Ctx);  // nothing before the first
    EXPECT_EQ(s.UI.Navigations.size(), navigations);
    menForward(s.Ctx);
    EXPECT_EQ(s.Ctx.ShownFileIndex, 1);
    EXPECT_EQ(s.Ctx.List1.ListIndex, 1);

    // Showing another element while back drops the places ahead.
    List1_Click(s.Ctx, 0);
    EXPECT_FALSE(s.UI.CanGoForward);
    // The places were {3,1}, {1,2}, {1,3} with {1,2} current. The click drops {1,3} and appends
    // {1,1}, so the size is three again, though the last place is another one.
    EXPECT_EQ(HistoryOf(s.Ctx).Places().size(), 3u);
}

TEST(History, ADeletedElementLeavesItAndLaterOnesMoveUp)
{
    LinksSet s;
    ShowFile(s.Ctx, "items.dat");
    // The four clicks store {1,1}, {1,2}, {1,3}, {1,2}. No two neighbours are equal yet, so any
    // merging seen below comes from the deletion.
    List1_Click(s.Ctx, 0);
    List1_Click(s.Ctx, 1);
    List1_Click(s.Ctx, 2);
    List1_Click(s.Ctx, 1);
    s.UI.MsgAnswers = {MsgResult::Yes};
    menFileDelEntry(s.Ctx);  // Bow goes; Cap, now row 1, is shown
    using P = ViewHistory::Place;
    // 1, (2 gone), 3 -> 2, (2 gone), then Cap shown at 2: met places are one.
    EXPECT_EQ(HistoryOf(s.Ctx).Places(), (std::vector<P>{{1, 1}, {1, 2}}));
    menBack(s.Ctx);
    EXPECT_EQ(s.Ctx.List1.ListIndex, 0);
}

TEST(ShownElement, IsToldOnEveryPageAndWhenNoElementIsShownAnyMore)
{
    LinksSet s;
    ShowFile(s.Ctx, "spells.dat");
    List1_Click(s.Ctx, 1);
    // The pair is file and element, both counted from 1, and {0,0} stands for no element on show.
    EXPECT_EQ(s.UI.ShownElements.back(), (std::pair<int, int>{2, 2}));
    s.UI.MsgAnswers = {MsgResult::Yes, MsgResult::Yes};
    menFileDelEntry(s.Ctx);
    EXPECT_EQ(s.UI.ShownElements.back(), (std::pair<int, int>{2, 1}));
    // Deletes the last element left in the file, so there is no neighbour to show instead.
    menFileDelEntry(s.Ctx);
    EXPECT_EQ(s.UI.ShownElements.back(), (std::pair<int, int>{0, 0}));
    // A new load: nothing of the old tree is on show.
    ShowFile(s.Ctx, "items.dat");
    List1_Click(s.Ctx, 0);
    EXPECT_EQ(s.UI.ShownElements.back(), (std::pair<int, int>{1, 1}));
    s.Ctx.Files.Clear();
    ASSERT_FALSE(LoadAllFiles(s.Ctx));
    EXPECT_EQ(s.UI.ShownElements.back(), (std::pair<int, int>{0, 0}));
}

TEST(Duplicate, CopiesTheSelectedElementWithANewId)
{
    LinksSet s;
    ShowFile(s.Ctx, "creatures.dat");
    SelectListRow(s.Ctx, 0);
    // Each run takes one answer. A refused id ends the command without asking again, so the valid
    // third answer is left for the third run.
    s.UI.InputAnswers = {std::string("5002"), std::string("abc"), std::string("5010")};
    menDuplicateEntry(s.Ctx);
    menDuplicateEntry(s.Ctx);
    EXPECT_EQ(s.UI.Texts(), (std::vector<std::string>{msg::IdExists, msg::NotANumberAnswer}));
    EXPECT_EQ(s.File(3).SubStructs.Count(), 3u);
    menDuplicateEntry(s.Ctx);
    // The proposal stays at 5004 because the two refused runs added nothing to the file.
    EXPECT_EQ(s.UI.InputDefaults, (std::vector<std::string>{"5004", "5004", "5004"}));
    ASSERT_EQ(s.File(3).SubStructs.Count(), 4u);
    const clsStructure& copy = s.File(3).Sub(4);
    EXPECT_EQ(copy.id().str(), "5010");
    // The id is held twice, by the element and by its first field, and the copy needs the new one
    // in both places.
    EXPECT_EQ(copy.Entries.Item(1).Value, "5010");
    EXPECT_EQ(copy.Name.str(), "Wolf");
    EXPECT_EQ(s.UI.ListRows.back(), "5010 Wolf");
    EXPECT_EQ(s.Ctx.List1.ListIndex, 3);
    // The copy's nested list is its own: an element added to it leaves the original alone.
    EXPECT_TRUE(Go(s.Ctx, "add3-4-1:///"));
    EXPECT_EQ(s.File(3).Sub(4).Sub(1).SubStructs.Count(), 3u);
    EXPECT_EQ(s.File(3).Sub(1).Sub(1).SubStructs.Count(), 2u);
}

TEST(Duplicate, ACopySavesAndReadsBackAsItsOriginal)
{
    test::WeaponSet s;
    ShowFile(s.Ctx, "weapons.dat");
    SelectListRow(s.Ctx, 0);
    s.UI.InputAnswers = {std::string("3")};
    menDuplicateEntry(s.Ctx);
    ASSERT_TRUE(menFileSave(s.Ctx)) << s.UI.Texts().back();
    s.Ctx.Files.Clear();
    ASSERT_FALSE(LoadAllFiles(s.Ctx));
    ASSERT_EQ(s.File(1).SubStructs.Count(), 3u);
    std::string original, copy;
    test::DumpTree(s.File(1).Sub(1), original);
    test::DumpTree(s.File(1).Sub(3), copy);
    // The dumps differ in the id, which comes before the name, so only the part from "|name=" on
    // is compared. If that mark were absent, substr would throw and fail the test.
    EXPECT_EQ(copy.substr(copy.find("|name=")), original.substr(original.find("|name=")));
    EXPECT_EQ(s.File(1).Sub(3).id().str(), "3");
}

struct FreeIdCase {
    const char* label;
    std::vector<std::string> ids;
    std::string proposed;
};

class NextFreeIdCase : public ::testing::TestWithParam<FreeIdCase> {};

TEST_P(NextFreeIdCase, IsOneMoreThanTheGreatestWholeNumber)
{
    const FreeIdCase& c = GetParam();
    test::ScriptedUI ui;
    AppContext ctx(ui);
    auto file = std::make_unique<clsStructure>();
    file->Name = "x.dat";
    for (const auto& id : c.ids) {
        auto e = std::make_unique<clsStructure>();
        e->SetId(id);
        file->SubStructs.Add(std::move(e));
    }
    ctx.Files.Add(std::move(file));
    // Files count from 1, and the proposal is made for the shown file, so the index must be set
    // before the call.
    ctx.ShownFileIndex = 1;
    EXPECT_EQ(NextFreeId(ctx), c.proposed);
}

// "Greatest" has its largest id in the middle, so neither the last id nor the count would pass.
// "Negative" gives -7 + 1 = -6, which shows that the maximum does not start from 0; 1 is proposed
// only when no id is a whole number.
INSTANTIATE_TEST_SUITE_P(Ids, NextFreeIdCase,
                         ::testing::Values(FreeIdCase{"Greatest", {"3", "12", "7"}, "13"},
                                           FreeIdCase{"OthersIgnored", {"1.5", "x", "", "4"}, "5"},
                                           FreeIdCase{"Negative", {"-7"}, "-6"}, FreeIdCase{"None", {}, "1"},
                                           FreeIdCase{"NoWholeNumber", {"a"}, "1"}),
                         [](const auto& info) { return std::string(info.param.label); });

// A map whose one element holds `tiles` nested tiles.
struct MapSet : test::LoadedSet {
    explicit MapSet(int tiles)
    {
        std::string data = "1;\r\nWorld;\r\nbegin_tiles\r\n";
        // Values count from 0 but paths from 1: the tile holding 1003 is at path 1-1-1-1004.
        for (int t = 0; t < tiles; ++t)
            data += std::to_string(t) + ";\r\n";
        data += "end_tiles\r\nend_maps\r\n";
        // Load returns something true on failure. A constructor cannot use the ASSERT macros, so
        // the outcome is kept in Loaded for the test to check.
        Loaded = !Load("maps",
                       CrLf({"begin_struct maps.dat end=end_maps", "int id is_id", "str name is_name",
                             "begin_struct tiles start=begin_tiles end=end_tiles", "int t", "end_struct", "end_struct"},
                            false),
                       data);
        ShowFile(Ctx, "maps.dat");
        Ctx.List1.ListIndex = 0;
    }
    bool Loaded = false;
};

TEST(HugePages, ATableUpToTheLimitIsThePagesOwnBytes)
{
    MapSet s(kViewRowLimit);
    ASSERT_TRUE(s.Loaded);
    const std::optional<std::string> whole = BuildEntryPage(s.Ctx);
    ASSERT_TRUE(whole);
    EXPECT_EQ(BuildViewPage(s.Ctx), whole);
    EXPECT_EQ(whole->find("show all"), std::string::npos);
}

TEST(HugePages, ALongerTableShowsItsFirstRowsAndALinkToTheRest)
{
    MapSet s(kViewRowLimit + 2);
    ASSERT_TRUE(s.Loaded);
    const std::string whole = *BuildEntryPage(s.Ctx);
    const std::string view = *BuildViewPage(s.Ctx);
    // Two rows over the limit give "2 more rows". The literals here and the row 1001 searched for
    // below fit only while kViewRowLimit is 1000.
    const std::string more = "\r\n\r\n<tr><td colspan=3><a class=\"more\" href=\"more1-1-1://\">2 more rows &mdash; show "
                             "all</a></td></tr>\r\n</table>";
    // The view's page is the whole page up to the last row shown, then the "more" row.
    const std::size_t cut = whole.find("<tr><td><b>tiles-entry</b><br><a class=\"delete\" href=\"del1001at1-1-1://\"");
    ASSERT_NE(cut, std::string::npos);
    // The four characters before the first hidden row are its "\r\n\r\n", with which the expected
    // "more" text begins, so both comparisons split there.
    EXPECT_EQ(view.substr(0, cut - 4), whole.substr(0, cut - 4));
    EXPECT_EQ(view.substr(cut - 4, more.size()), more);
    EXPECT_EQ(view.substr(cut - 4 + more.size()), "</td></tr>\r\n</table>");

    // The link shows the table whole; the cut page comes back with another element.
    ShowEntry(s.Ctx, false);
    EXPECT_TRUE(Go(s.Ctx, "more1-1-1:///"));
    EXPECT_EQ(s.Set.ReadProgram("temp.html"), whole);
    EXPECT_EQ(*BuildViewPage(s.Ctx), whole);
    s.Ctx.List1.ListIndex = -1;
    // Called for its effect, not its result: building with no element selected forgets which
    // tables were opened whole.
    BuildViewPage(s.Ctx);
    s.Ctx.List1.ListIndex = 0;
    EXPECT_EQ(*BuildViewPage(s.Ctx), view);
}

std::vector<std::string> piecesOf(const std::optional<PagePieces>& page)
{
    std::vector<std::string> out;
    // Each piece is copied, since a string_view does not own its characters. An empty page makes
    // value() throw, which fails the calling test.
    page.value().Write([&](std::string_view piece) { out.emplace_back(piece); });
    return out;
}

std::string joined(const std::vector<std::string>& pieces)
{
    std::string out;
    for (const auto& piece : pieces)
        out += piece;
    return out;
}

TEST(HugePages, APageMadeInPiecesIsThePageBuiltWhole)
{
    // Large enough for more than three pieces, so that joins between pieces are really tested.
    MapSet s(40000);
    ASSERT_TRUE(s.Loaded);
    const std::string whole = *BuildEntryPage(s.Ctx);
    const std::vector<std::string> pieces = piecesOf(EntryPageInPieces(s.Ctx));
    ASSERT_GT(pieces.size(), 3u) << whole.size() << " bytes";
    for (const auto& piece : pieces) {
        EXPECT_FALSE(piece.empty());
        // A piece may run past kPagePiece, but by less than 4096 bytes.
        EXPECT_LT(piece.size(), kPagePiece + 4096);
    }
    EXPECT_EQ(joined(pieces), whole);

    // The view's page: cut, then shown whole through its link, as temp.html gets it.
    const std::string cut = *BuildViewPage(s.Ctx);
    EXPECT_EQ(joined(piecesOf(ViewPageInPieces(s.Ctx))), cut);
    ShowEntry(s.Ctx, false);
    EXPECT_EQ(s.Set.ReadProgram("temp.html"), cut);
    EXPECT_TRUE(Go(s.Ctx, "more1-1-1:///"));
    EXPECT_EQ(s.Set.ReadProgram("temp.html"), whole);
    EXPECT_EQ(joined(piecesOf(ViewPageInPieces(s.Ctx))), whole);

    s.Ctx.List1.ListIndex = -1;
    EXPECT_FALSE(EntryPageInPieces(s.Ctx));
    EXPECT_FALSE(ViewPageInPieces(s.Ctx));
}

// Wherever writing temp.html fails, the echo (standard output) gets the whole page once, and
// temp.html stays as it was, nothing left beside it.
TEST(HugePages, TheEchoOfAPageGetsItOnceWhereverTempHtmlFails)
{
    using Op = test::FailingFileSystem::Op;
    MapSet s(40000);
    ASSERT_TRUE(s.Loaded);
    const std::string whole = *BuildEntryPage(s.Ctx);
    // nth says which call of the operation fails. "its third piece" needs a page of at least three
    // pieces, hence the 40000 tiles.
    const struct {
        const char* label;
        std::optional<Op> op;
        int nth;
    } cases[] = {{"no failure", std::nullopt, 0},      {"creating the file", Op::CreateNew, 1},
                 {"its first piece", Op::Write, 1},    {"its third piece", Op::Write, 3},
                 {"closing it", Op::Close, 1},         {"renaming it", Op::Rename, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Every round starts from a known text. Otherwise the page written by the round without a
        // failure would still be there and hide a wrong result in the next one.
        ASSERT_TRUE(WriteTempHtml(s.Ctx, "before"));
        test::FailingFileSystem fs;
        if (c.op)
            fs.FailAt(*c.op, c.nth);
        std::string echo;
        const bool written = WriteTempHtmlEchoed(s.Ctx, *EntryPageInPieces(s.Ctx),
                                                 [&](std::string_view piece) { echo += piece; }, fs);
        EXPECT_EQ(written, !c.op);
        // Sizes are compared first and the texts only as a bool, so a mismatch does not print two
        // huge pages.
        EXPECT_EQ(echo.size(), whole.size());
        EXPECT_TRUE(echo == whole);
        EXPECT_EQ(s.Set.ReadProgram("temp.html"), c.op ? "before" : whole);
        for (const auto& entry : std::filesystem::directory_iterator(s.Set.ProgramDir))
            EXPECT_EQ(entry.path().filename().string().find("temp.html."), std::string::npos) << entry.path();
    }

    // What the page's receiver throws goes on; the file stays as it was.
    int pieces = 0;
    EXPECT_THROW(WriteTempHtmlEchoed(s.Ctx, *EntryPageInPieces(s.Ctx),
                                     [&](std::string_view) {
                                         if (++pieces == 2)
                                             throw VbError::SubscriptOutOfRange();
                                     }),
                 VbError);
    // Relies on the last case above being a failing one, which leaves "before" in the file. A
    // succeeding case placed last would break this check.
    EXPECT_EQ(s.Set.ReadProgram("temp.html"), "before");
}

TEST(HugePages, AFoundFieldBehindTheLimitIsShownWhole)
{
    MapSet s(kViewRowLimit + 5);
    const std::vector<FieldRef> hits = FindInAllFiles(s.Ctx, "1003");
    // The tiles hold 0 to 1004, and only one of these values contains "1003".
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].Path, "1-1-1-1004");
    ShowFieldRef(s.Ctx, hits[0]);
    EXPECT_NE(s.Set.ReadProgram("temp.html").find("href=\"edit1at1-1-1-1004://\""), std::string::npos);
    // The same for a caller that shows the element itself (the Problems panel's click).
    s.Ctx.List1.ListIndex = -1;
    BuildViewPage(s.Ctx);  // another element: the table is cut again
    FieldRef row;
    row.File = 1;
    row.Element = 1;
    row.Path = "1-1-1-1002";
    row.Field = 1;
    // Must come before the row is selected, because selecting it writes the page and the table has
    // to be open by then.
    OpenTablesTo(s.Ctx, row);
    SelectListRow(s.Ctx, 0);
    EXPECT_NE(s.Set.ReadProgram("temp.html").find("href=\"edit1at1-1-1-1002://\""), std::string::npos);
    // A row within the limit leaves the page cut.
    row.Path = "1-1-1-5";
    // The table was open for row 1002 until here. The call for row 5 closes it again, so opened
    // tables are replaced by each call and do not add up.
    OpenTablesTo(s.Ctx, row);
    EXPECT_NE(BuildViewPage(s.Ctx)->find("more rows"), std::string::npos);
}

} // namespace
