/*
 * Tests how save treats a data file laid out by hand. Each case saves the same text and compares
 * the file written and its backup byte for byte. The default rewrites the layout; the flag or the
 * keep_layout option preserves it.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "example_copy.h"
#include "fixture.h"
#include "run_cli.h"

using quelmar::test::CrLf;
using quelmar::test::RunCli;

namespace {

// A data file with hand comments and its own indentation: the game's format rewrites them,
// keeping the layout gives the file back as it is, by the flag or by options.txt.
TEST(CliSaveKeepLayout, FlagAndOptionKeepTheFileAsItIs)
{
    const std::string handMade = CrLf({"1;// the quest script uses this", "\tWood ;//name", "end_of_kinds"});
    // The values are the same, but the tab becomes two blanks and the comment on the first line
    // becomes the field name.
    const std::string gameFormat = CrLf({"  1;//id", "  Wood ;//name", "end_of_kinds"});
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string options;
        std::string written;
    };
    const Case cases[] = {
        {"game's format", {"save", "2"}, "", gameFormat},
        {"flag", {"save", "2", "--keep-layout"}, "", handMade},
        {"flag first", {"save", "--keep-layout", "2"}, "", handMade},
        {"options.txt", {"save", "2"}, CrLf({"style \"default.css\"", "keep_layout"}), handMade},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new copy for each case, so that no options.txt or backup is left from the one before.
        quelmar::test::ExampleCopy ex;
        ex.Set.Data("kinds.dat", handMade);
        if (!c.options.empty())
            ex.Set.Program("options.txt", c.options);
        std::vector<std::string> args = ex.Args({});
        args.insert(args.end(), c.args.begin(), c.args.end());
        auto run = RunCli(args);
        EXPECT_EQ(run.ExitStatus, 0) << run.Out << run.Err;
        EXPECT_EQ(run.Out, "Done.\n");
        EXPECT_EQ(ex.Set.ReadData("kinds.dat"), c.written);
        // The backup holds the old bytes in every case, even when the file written is identical.
        EXPECT_EQ(ex.Set.ReadData("kinds.dat.bak"), handMade);
    }
}

TEST(CliSaveKeepLayout, TheFlagAloneIsNoFile)
{
    quelmar::test::ExampleCopy ex;
    std::vector<std::string> args = ex.Args({"save", "--keep-layout"});
    auto run = RunCli(args);
    // The flag must not be taken for the file argument F. The absent backup shows that nothing was
    // saved.
    EXPECT_EQ(run.ExitStatus, 2);
    EXPECT_EQ(run.Err, "usage: quelmar-cli save F [--force] [--keep-layout]\n");
    EXPECT_FALSE(std::filesystem::exists(ex.Set.DataDir + quelmar::test::kSep + "kinds.dat.bak"));
}

} // namespace
