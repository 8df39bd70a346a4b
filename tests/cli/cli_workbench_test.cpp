/*
 * Checks the output of refs, find and page --view on data sets written to temporary folders. The
 * refs and find cases form a table: each row gives a command with the exact text and exit status
 * expected, and one parameterized test runs it on a set of its own. The page test stands apart and
 * uses a list long enough for the view to cut it short.
 */
#include <gtest/gtest.h>

#include "fixture.h"
#include "links_set.h"
#include "run_cli.h"

using quelmar::test::CrLf;
using quelmar::test::RunCli;
using quelmar::test::TempDataSet;

namespace {

struct OnDisk {
    TempDataSet Set;
    OnDisk() { quelmar::test::WriteLinksSet(Set); }
    // The folder options go first and the command after them, so a case lists only what differs.
    std::vector<std::string> Args(std::vector<std::string> command) const
    {
        std::vector<std::string> args = {"--program-dir", Set.ProgramDir, "--data-path", Set.DataDir};
        args.insert(args.end(), command.begin(), command.end());
        return args;
    }
};

struct CliCase {
    const char* label;
    std::vector<std::string> command;
    int exit;
    std::string out;
};

class CliWorkbench : public ::testing::TestWithParam<CliCase> {};

TEST_P(CliWorkbench, PrintsOneTabSeparatedLinePerField)
{
    const CliCase& c = GetParam();
    OnDisk d;
    const auto run = RunCli(d.Args(c.command));
    EXPECT_EQ(run.ExitStatus, c.exit) << run.Err;
    EXPECT_EQ(run.Out, c.out);
}

// A refs line holds file, element position, id, name and referring field; a find line adds the
// value found. An element that refers through two fields gets two lines, as Wolf does. Finding
// nothing gives exit status 0 for refs but 1 for find, while a bad position or a missing search
// text gives 2. BEAR finds Bear, so case does not matter.
INSTANTIATE_TEST_SUITE_P(
    Fixture, CliWorkbench,
    ::testing::Values(
        CliCase{"RefsOfAxe",
                {"refs", "1", "1"},
                0,
                "creatures.dat\t1\t5001\tWolf\tweapon\ncreatures.dat\t1\t5001\tWolf\titem\n"
                "creatures.dat\t3\t5003\tImp\toffhand\n"},
        CliCase{"RefsThroughPar", {"refs", "2", "1"}, 0, "creatures.dat\t2\t5002\tBear\tbonus\n"},
        // None found is no error.
        CliCase{"RefsNone", {"refs", "1", "4"}, 0, ""},
        CliCase{"RefsNoSuchElement", {"refs", "1", "5"}, 2, ""},
        CliCase{"RefsNoSuchFile", {"refs", "4", "1"}, 2, ""}, CliCase{"RefsNoPosition", {"refs", "1", "x"}, 2, ""},
        CliCase{"Find",
                {"find", "BEAR"},
                0,
                "creatures.dat\t2\t5002\tBear\tname\tBear\n"},
        CliCase{"FindNested", {"find", "99"}, 0, "creatures.dat\t2\t5002\tBear\titem\t99\n"},
        CliCase{"FindNothing", {"find", "zebra"}, 1, ""}, CliCase{"FindUsage", {"find"}, 2, ""}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(CliPageView, PrintsTheWholePageUnlessAskedForTheViewsPage)
{
    TempDataSet set;
    std::string data = "1;\r\nWorld;\r\nbegin_tiles\r\n";
    // Values count from 0 but positions from 1: the last tile holds 1002 and is addressed as 1003.
    for (int t = 0; t < 1003; ++t)
        data += std::to_string(t) + ";\r\n";
    data += "end_tiles\r\nend_maps\r\n";
    set.Single("maps",
               CrLf({"begin_struct maps.dat end=end_maps", "int id is_id", "str name is_name",
                     "begin_struct tiles start=begin_tiles end=end_tiles", "int t", "end_struct", "end_struct"},
                    false),
               data);
    const std::vector<std::string> base = {"--program-dir", set.ProgramDir, "--data-path", set.DataDir, "page"};
    auto args = base;
    args.insert(args.end(), {"1", "1"});
    const auto whole = RunCli(args);
    args = base;
    args.insert(args.end(), {"--view", "1", "1"});
    const auto view = RunCli(args);
    EXPECT_EQ(whole.ExitStatus, 0);
    EXPECT_EQ(view.ExitStatus, 0);
    EXPECT_NE(whole.Out.find("href=\"edit1at1-1-1-1003://\""), std::string::npos);
    EXPECT_EQ(whole.Out.find("show all"), std::string::npos);
    // Row 1001 is the first one the view leaves out: it shows 1000 of the 1003 rows, and the link
    // below offers the other 3.
    EXPECT_EQ(view.Out.find("href=\"edit1at1-1-1-1001://\""), std::string::npos);
    EXPECT_NE(view.Out.find("<a class=\"more\" href=\"more1-1-1://\">3 more rows &mdash; show all</a>"), std::string::npos);
    // temp.html holds what was printed.
    EXPECT_EQ(set.ReadProgram("temp.html"), view.Out);
}

} // namespace
