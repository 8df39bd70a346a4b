/*
 * Runs the page and start-page commands on copies of the example and compares what they print,
 * byte for byte, with whole expected pages. The expected element pages are pieced together from a
 * shared style block and file bar followed by the element's own table. A page that is printed must
 * also be left in temp.html in the program folder with the same bytes. Calls with bad positions or
 * a wrong number of arguments must end with exit status 2, a message on standard error and no page
 * at all.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "fixture.h"
#include "example_copy.h"
#include "run_cli.h"

using quelmar::test::CrLf;
using quelmar::test::RunCli;
using quelmar::test::TempDataSet;

namespace {

namespace fs = std::filesystem;

// A copy of the bundled example: the CLI writes temp.html and log.txt into its program folder.
using Example = quelmar::test::ExampleCopy;

// An element page puts a line break after the opening style tag and another before the closing
// one. The example's sheet ends in a line break of its own, hence the blank line here.
const std::string kStyle = "<style>\r\nbody { font-family: sans-serif; }\r\n.heading { color: #335; }\r\n\r\n</style>\r\n";
const std::string kBar = "\r\n<b>files:</b> | <a href=\"link1-1://\">weapons.dat</a>| <a href=\"link2-1://\">kinds.dat</a>"
                         "<hr>\r\n";

// An edit link gives the field's number, then the path to its element: edit2at1-1-1-1 is field 2
// (cost) of element 1 in list 1 of element 1 of file 1. Field numbers start again at 1 in the
// nested table.
const std::string kKnife =
    kStyle + kBar +
    "<h1 class=\"heading\">weapons.dat</h1>\r\n"
    "<table border=1 class=\"table1\">\r\n"
    "<tr><td><b>id</b></td><td>1</td><td><a href=\"edit1at1-1://\">[edit]</a></td> </tr>\r\n"
    "<tr><td><b>name</b></td><td>Knife</td><td><a href=\"edit2at1-1://\">[edit]</a></td> </tr>\r\n"
    "<tr><td><b>kind</b></td><td>0 <i>melee</i></td><td><a href=\"edit3at1-1://\">[edit]</a></td> </tr>\r\n"
    "<tr><td><b>material</b></td><td><a href=\"link2-2://\">2 Steel</a></td><td><a href=\"edit4at1-1://\">[edit]</a>"
    "</td> </tr>\r\n"
    "<tr><td><b>weight</b></td><td>0.5</td><td><a href=\"edit5at1-1://\">[edit]</a></td> </tr>\r\n"
    "\r\n\r\n<tr><td><b>upgrades</b><br><a class=\"add\" href=\"add1-1-1://\">add to 1-1-1</a></td><td>"
    "<table border=1 class=\"table2\">\r\n"
    "\r\n\r\n<tr><td><b>Sharpening</b><br><a class=\"delete\" href=\"del1at1-1-1://\">delete 1at1-1-1</a></td><td>"
    "<table border=1 class=\"table3\">\r\n"
    "<tr><td><b>upgrade</b></td><td>Sharpening</td><td><a href=\"edit1at1-1-1-1://\">[edit]</a></td> </tr>\r\n"
    "<tr><td><b>cost</b></td><td>10</td><td><a href=\"edit2at1-1-1-1://\">[edit]</a></td> </tr>\r\n"
    "\r\n</table></td></tr>\r\n</table></td></tr>\r\n</table>";

const std::string kSteel = kStyle + kBar +
                           "<h1 class=\"heading\">kinds.dat</h1>\r\n"
                           "<table border=1 class=\"table1\">\r\n"
                           "<tr><td><b>id</b></td><td>2</td><td><a href=\"edit1at2-2://\">[edit]</a></td> </tr>\r\n"
                           "<tr><td><b>name</b></td><td>Steel</td><td><a href=\"edit2at2-2://\">[edit]</a></td> </tr>\r\n"
                           "\r\n</table>";

// The style text is spelled out again because the start page, unlike an element page, adds no line
// breaks inside the style tags.
const std::string kStart = "<style>body { font-family: sans-serif; }\r\n.heading { color: #335; }\r\n</style>\r\n"
                           "<h1>Quelmar File Viewer</h1><b>files:</b> <br> <a href=\"link1-1://\">weapons.dat</a>"
                           "<br> <a href=\"link2-1://\">kinds.dat</a>\r\n";

TEST(CliPage, PrintsThePageBytesAndWritesTempHtml)
{
    struct Case {
        std::string F, E, Page;
    };
    const Case cases[] = {{"1", "1", kKnife}, {"2", "2", kSteel}};
    for (const auto& c : cases) {
        // A new copy for each case, so the temp.html read below cannot be left over from the case
        // before.
        Example ex;
        auto run = RunCli(ex.Args({"page", c.F, c.E}));
        EXPECT_EQ(run.ExitStatus, 0) << run.Err;
        EXPECT_EQ(run.Out, c.Page) << c.F << " " << c.E;
        EXPECT_EQ(run.Err, "");
        EXPECT_EQ(ex.Set.ReadProgram("temp.html"), c.Page);
    }
}

TEST(CliPage, StartPagePrintsAndWritesTheStartPage)
{
    Example ex;
    auto run = RunCli(ex.Args({"start-page"}));
    EXPECT_EQ(run.ExitStatus, 0) << run.Err;
    EXPECT_EQ(run.Out, kStart);
    EXPECT_EQ(ex.Set.ReadProgram("temp.html"), kStart);
}

TEST(CliPage, UsesTheStyleOfOptionsTxt)
{
    Example ex;
    ex.Set.Program("dark.css", "body{background:#000}");
    ex.Set.Program("options.txt", CrLf({"style \"dark.css\""}));
    auto run = RunCli(ex.Args({"page", "2", "1"}));
    EXPECT_EQ(run.ExitStatus, 0) << run.Err;
    // 36 bytes: 9 for the style tag and its line break, 21 for the sheet, 2 for the break after it
    // and 4 of the closing tag.
    EXPECT_EQ(run.Out.substr(0, 36), "<style>\r\nbody{background:#000}\r\n</st");
    run = RunCli(ex.Args({"start-page"}));
    EXPECT_EQ(run.Out.substr(0, 38), "<style>body{background:#000}</style>\r\n");

    // Without any style sheet the page starts with the file bar.
    fs::remove(ex.Set.ProgramDir + quelmar::test::kSep + "dark.css");
    // options.txt still names dark.css, which is gone by now; default.css has to go too, or a
    // sheet would be left to take a style from.
    fs::remove(ex.Set.ProgramDir + quelmar::test::kSep + "default.css");
    run = RunCli(ex.Args({"page", "2", "1"}));
    EXPECT_EQ(run.Out.substr(0, kBar.size()), kBar);
}

TEST(CliPage, PositionsOutsideTheDataSetCannotRun)
{
    // The example has two files, so 3 and 0 lie just outside on either side. The other rows cover
    // an element position out of range, one that is no number, a negative one, and too few or too
    // many arguments.
    const std::vector<std::vector<std::string>> bad = {
        {"page", "3", "1"}, {"page", "0", "1"}, {"page", "1", "3"}, {"page", "1", "0"}, {"page", "x", "1"},
        {"page", "1", "-1"}, {"page", "1"}, {"page", "1", "1", "1"}, {"start-page", "1"},
    };
    for (const auto& args : bad) {
        Example ex;
        std::vector<std::string> full = ex.Args({});
        full.insert(full.end(), args.begin(), args.end());
        auto run = RunCli(full);
        EXPECT_EQ(run.ExitStatus, 2) << args.size();
        EXPECT_EQ(run.Out, "");
        EXPECT_NE(run.Err, "");
        EXPECT_FALSE(fs::exists(ex.Set.ProgramDir + quelmar::test::kSep + "temp.html"));
    }
}

} // namespace
