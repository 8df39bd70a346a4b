/*
 * Checks the HTML made for a selected element and for the start page, mostly against whole
 * expected texts, and what showing a page does to temp.html and the scripted UI. The tests load
 * the weapon set, put a file, a row and a style file name into the context, then call ShowEntry,
 * BuildEntryPage or BuildStartPage, which work from that state. ShowEntry moves the view after
 * temp.html could be written, so the failure tests look at navigations and refreshes too. The last
 * test covers the escaping that the expected pages rely on.
 */
#include <filesystem>
#include <gtest/gtest.h>

#include "messages.h"
#include "view/entry_table.h"
#include "view/page.h"
#include "view_sets.h"

using namespace quelmar;
using quelmar::test::WeaponSet;

namespace {

// The page of the first weapon: style, file bar, heading, the element's table with a
// nested list of two elements, a link value, meanings and escaped texts everywhere.
const std::string kKnifePage =
    "<style>\r\n"
    "b{}"
    "\r\n</style>\r\n"
    "\r\n<b>files:</b> | <a href=\"link1-1://\">weapons.dat</a>| <a href=\"link2-1://\">kinds.dat</a>"
    "| <a href=\"link3-1://\">o&lt;d&gt;&amp;.dat</a><hr>\r\n"
    "<h1 class=\"heading\">weapons.dat</h1>\r\n"
    "<table border=1 class=\"table1\">\r\n"
    "<tr><td><b>id</b></td><td>1</td><td><a href=\"edit1at1-1://\">[edit]</a></td> </tr>\r\n"
    "<tr><td><b>name</b></td><td>K&lt;n&gt;&amp;&quot;f&quot;</td><td><a href=\"edit2at1-1://\">[edit]</a></td> </tr>\r\n"
    "<tr><td><b>kind</b></td><td>0 <i>m&lt;e&gt;l&amp;e</i></td><td><a href=\"edit3at1-1://\">[edit]</a></td> </tr>\r\n"
    "<tr><td><b>material</b></td><td><a href=\"link2-2://\">2 St\xe9" "el&lt;</a></td>"
    "<td><a href=\"edit4at1-1://\">[edit]</a></td> </tr>\r\n"
    "<tr><td><b>extra</b></td><td>-1 <i>nothing</i></td><td><a href=\"edit5at1-1://\">[edit]</a></td> </tr>\r\n"
    "\r\n\r\n<tr><td><b>upgrades</b><br><a class=\"add\" href=\"add1-1-1://\">add to 1-1-1</a></td>"
    "<td><table border=1 class=\"table2\">\r\n"
    "\r\n\r\n<tr><td><b>S&amp;p</b><br><a class=\"delete\" href=\"del1at1-1-1://\">delete 1at1-1-1</a></td>"
    "<td><table border=1 class=\"table3\">\r\n"
    "<tr><td><b>upgrade</b></td><td>S&amp;p</td><td><a href=\"edit1at1-1-1-1://\">[edit]</a></td> </tr>\r\n"
    "<tr><td><b>co&lt;s&gt;t</b></td><td>10</td><td><a href=\"edit2at1-1-1-1://\">[edit]</a></td> </tr>\r\n"
    "\r\n</table></td></tr>"
    "\r\n\r\n<tr><td><b>Edge</b><br><a class=\"delete\" href=\"del2at1-1-1://\">delete 2at1-1-1</a></td>"
    "<td><table border=1 class=\"table3\">\r\n"
    "<tr><td><b>upgrade</b></td><td>Edge</td><td><a href=\"edit1at1-1-1-2://\">[edit]</a></td> </tr>\r\n"
    "<tr><td><b>co&lt;s&gt;t</b></td><td>20</td><td><a href=\"edit2at1-1-1-2://\">[edit]</a></td> </tr>\r\n"
    "\r\n</table></td></tr>"
    "\r\n</table></td></tr>"
    "\r\n</table>";

// The bar by itself, for pages that have no style block in front of it. File numbers count from 1
// in the order of files.cfg, so weapons.dat is link1-1 and the file defined by empty.cfg is
// link3-1.
const std::string kFileBar = "\r\n<b>files:</b> | <a href=\"link1-1://\">weapons.dat</a>| <a href=\"link2-1://\">"
                             "kinds.dat</a>| <a href=\"link3-1://\">o&lt;d&gt;&amp;.dat</a><hr>\r\n";

// Rows count from 0 while the numbers in links count from 1, so row 0 of weapons.dat is the
// element at 1-1. ShowFile comes first because the row refers to the file it shows; right after it
// no row is selected.
void select(AppContext& ctx, const std::string& file, int row)
{
    ShowFile(ctx, file);
    ctx.List1.ListIndex = row;
}

TEST(Page, ElementPageMatchesByteForByteAndIsWrittenToTempHtml)
{
    WeaponSet s;
    ASSERT_TRUE(s.Loaded);
    s.Set.Program("style.css", "b{}");
    s.Ctx.StyleFile = "style.css";
    // The catalogue holds this name in lower case, so the call also shows that a file is found
    // whatever the letter case.
    select(s.Ctx, "WEAPONS.DAT", 0);

    // With false the view navigates to temp.html; with true, further down, it is refreshed and the
    // count of navigations stays at 1.
    ShowEntry(s.Ctx, false);
    EXPECT_EQ(s.Set.ReadProgram("temp.html"), kKnifePage);
    ASSERT_EQ(s.UI.Navigations.size(), 1u);
    EXPECT_EQ(s.UI.Navigations[0], s.Set.ProgramDir + quelmar::test::kSep + "temp.html");
    EXPECT_EQ(s.UI.Refreshes, 0);

    ShowEntry(s.Ctx, true);
    EXPECT_EQ(s.UI.Refreshes, 1);
    EXPECT_EQ(s.UI.Navigations.size(), 1u);
    // Building once more gives the same text as the file on disk, so ShowEntry adds nothing to the
    // builder's result.
    EXPECT_EQ(BuildEntryPage(s.Ctx).value(), kKnifePage);
}

TEST(Page, WithoutStyleFileThePageBeginsWithTheFileBar)
{
    WeaponSet s;
    s.Ctx.StyleFile = "missing.css";
    select(s.Ctx, "weapons.dat", 1);
    const std::string page = BuildEntryPage(s.Ctx).value();
    EXPECT_EQ(page.substr(0, kFileBar.size()), kFileBar);
    EXPECT_NE(page.find("<table border=1 class=\"table1\">\r\n<tr><td><b>id</b></td><td>2</td>"), std::string::npos);
    // An empty nested list: a table with no rows.
    EXPECT_NE(page.find("<table border=1 class=\"table2\">\r\n\r\n</table></td></tr>"), std::string::npos);
    // The meaning of extra depends on its sibling kind: Bow has kind 1 and the definition says
    // 1=arrows, so the value 5 shows as arrows. The knife has kind 0, which leads to link:kinds,
    // and there -1 shows as nothing.
    EXPECT_NE(page.find("<td>5 <i>arrows</i></td>"), std::string::npos);

    s.Ctx.StyleFile.clear();  // the program folder itself is no style file
    EXPECT_EQ(BuildEntryPage(s.Ctx).value().substr(0, kFileBar.size()), kFileBar);
}

TEST(Page, NoSelectedRowWritesAndShowsNothing)
{
    WeaponSet s;
    ShowFile(s.Ctx, "weapons.dat");
    ASSERT_EQ(s.Ctx.List1.ListIndex, -1);
    ShowEntry(s.Ctx, false);
    ShowEntry(s.Ctx, true);
    // The missing file shows that the selection is tested before anything is written; even an
    // empty temp.html would fail here.
    EXPECT_FALSE(std::filesystem::exists(s.Set.ProgramDir + quelmar::test::kSep + "temp.html"));
    EXPECT_TRUE(s.UI.Navigations.empty());
    EXPECT_EQ(s.UI.Refreshes, 0);
    EXPECT_FALSE(BuildEntryPage(s.Ctx).has_value());
}

TEST(Page, StepsThatFailAreSkippedAndThePageIsStillWritten)
{
    WeaponSet s;
    s.Ctx.StyleFile = "none.css";
    // The list is filled by hand instead of by ShowFile, so a row is selected while ShownFileIndex
    // points to places that have no element for it.
    s.Ctx.List1.Rows = {"x"};
    s.Ctx.List1.ListIndex = 0;

    s.Ctx.ShownFileIndex = 9;  // names no file: no heading, no table
    ShowEntry(s.Ctx, false);
    EXPECT_EQ(s.Set.ReadProgram("temp.html"), kFileBar);
    EXPECT_EQ(s.UI.Navigations.size(), 1u);

    s.Ctx.ShownFileIndex = 3;  // a file without elements: the heading, no table
    EXPECT_EQ(BuildEntryPage(s.Ctx).value(), kFileBar + "<h1 class=\"heading\">o&lt;d&gt;&amp;.dat</h1>\r\n");
}

TEST(Page, TempHtmlThatCannotBeWrittenLeavesTheViewAsItWas)
{
    WeaponSet s;
    select(s.Ctx, "weapons.dat", 0);
    // A folder with this name keeps the file from being opened for writing, while the program
    // folder itself stays usable.
    std::filesystem::create_directory(s.Set.ProgramDir + quelmar::test::kSep + "temp.html");
    ShowEntry(s.Ctx, false);
    ShowEntry(s.Ctx, true);
    EXPECT_TRUE(s.UI.Navigations.empty());
    EXPECT_EQ(s.UI.Refreshes, 0);
    EXPECT_FALSE(WriteTempHtml(s.Ctx, "x"));

    // Where not even a new file can be made, the page is made all the same: the tokenizer is
    // where making it leaves it.
    s.Ctx.Parser.ParseLine("int elsewhere");
    // This run records where building a page leaves the tokenizer, as the measure for the failing
    // ShowEntry below.
    BuildViewPage(s.Ctx);
    const std::string left = s.Ctx.Parser.LineText();
    // If building left the line as it was, the final comparison would hold even for a ShowEntry
    // that gave up early.
    ASSERT_NE(left, "int elsewhere");
    s.Ctx.ProgramDir += quelmar::test::kSep + std::string("gone");
    s.Ctx.Parser.ParseLine("int elsewhere");
    ShowEntry(s.Ctx, false);
    EXPECT_TRUE(s.UI.Navigations.empty());
    EXPECT_EQ(s.Ctx.Parser.LineText(), left);
}

TEST(Page, StartPageMatchesByteForByte)
{
    WeaponSet s;
    s.Set.Program("default.css", "h1 { color: red; }\r\n");
    s.Ctx.StyleFile = "default.css";
    // The style text sits directly between its tags here, while the element page puts a line break
    // on both sides of it.
    EXPECT_EQ(BuildStartPage(s.Ctx),
              "<style>h1 { color: red; }\r\n</style>\r\n<h1>Quelmar File Viewer</h1><b>files:</b> "
              "<br> <a href=\"link1-1://\">weapons.dat</a><br> <a href=\"link2-1://\">kinds.dat</a>"
              "<br> <a href=\"link3-1://\">o&lt;d&gt;&amp;.dat</a>\r\n");

    // An unreadable style sheet gives an empty style text; no files give no links.
    s.Ctx.StyleFile = "gone.css";
    s.Ctx.Files.Clear();
    EXPECT_EQ(BuildStartPage(s.Ctx), "<style></style>\r\n<h1>Quelmar File Viewer</h1><b>files:</b> \r\n");
}

TEST(HtmlEscape, ReplacesTheFourCharactersAndKeepsEverythingElse)
{
    struct Case {
        std::string In, Out;
    };
    // An ampersand that already begins an entity is escaped again, since existing entities are not
    // recognised. The last two inputs pass their lengths because a plain literal would end at a
    // zero byte: the final one has 4 bytes, and its less-than sign grows from one to four, which
    // gives 7.
    const Case cases[] = {
        {"", ""},
        {"plain text", "plain text"},
        {"&", "&amp;"},
        {"<b>", "&lt;b&gt;"},
        {"\"q\"", "&quot;q&quot;"},
        {"&amp;", "&amp;amp;"},
        {"a'b", "a'b"},
        {std::string("\xe4\xff\x80\x01", 4), std::string("\xe4\xff\x80\x01", 4)},
        {std::string("x\0<y", 4), std::string("x\0&lt;y", 7)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HtmlEscape(c.In), c.Out) << c.In;
    // The appending form must keep what the string already holds.
    std::string out = "keep:";
    AppendHtmlEscaped(out, "<&>");
    EXPECT_EQ(out, "keep:&lt;&amp;&gt;");
}

} // namespace
