/*
 * Tests the links and save commands on temporary copies of the example. The link tests compare the
 * printed report; the save tests compare file contents and also the complete folder listing, so
 * that a leftover or missing file is noticed. A refused or failed save gives status 1 and leaves
 * the data as it was, while wrong arguments give status 2.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "fixture.h"
#include "example_copy.h"
#include "run_cli.h"

using quelmar::test::ReadFile;
using quelmar::test::RunCli;
using quelmar::test::TempDataSet;

namespace {

namespace fs = std::filesystem;

// The source folder is only read, as the reference for what a save must give back.
const std::string kExample = QUELMAR_EXAMPLES_DIR "/small";

// A copy of the bundled example, so that nothing the CLI writes lands in the source tree.
using Example = quelmar::test::ExampleCopy;

TEST(CliLinks, CleanExampleReportsNothing)
{
    Example ex;
    auto run = RunCli(ex.Args({"links"}));
    EXPECT_EQ(run.ExitStatus, 0) << run.Err;
    EXPECT_EQ(run.Out, "Link check complete.\n");
    EXPECT_EQ(run.Err, "");
}

TEST(CliLinks, BrokenLinksArePrintedAndExitOne)
{
    Example ex;
    // Kind 2 is gone: the knife's material points nowhere.
    ex.Set.Data("kinds.dat", "  1;//id\r\n  Wood;//name\r\nend_of_kinds\r\n");
    auto run = RunCli(ex.Args({"links"}));
    EXPECT_EQ(run.ExitStatus, 1) << run.Err;
    // The report names the file, the element, the field and then the missing target: weapon 1 asks
    // for kind 2, which the shortened kinds.dat no longer has.
    EXPECT_EQ(run.Out, "weapons.dat\n1\nmaterial\nERR: link to missing entry in kinds.dat (2)\nLink check complete.\n");
}

TEST(CliSave, WritesTheExampleBackByteForByteWithItsBak)
{
    Example ex;
    for (const std::string f : {"1", "2"}) {
        auto run = RunCli(ex.Args({"save", f}));
        EXPECT_EQ(run.ExitStatus, 0) << run.Err;
        EXPECT_EQ(run.Out, "Done.\n");
        EXPECT_EQ(run.Err, "");
    }
    for (const std::string name : {"weapons.dat", "kinds.dat"}) {
        // Read from the source tree, because the copy has already been overwritten by the save.
        const std::string original = ReadFile(kExample + quelmar::test::kSep + "data/" + name);
        EXPECT_EQ(ex.Set.ReadData(name), original) << name;
        EXPECT_EQ(ex.Set.ReadData(name + ".bak"), original) << name;
    }
    EXPECT_EQ(ex.DataFolder(), (std::vector<std::string>{"kinds.dat", "kinds.dat.bak", "weapons.dat", "weapons.dat.bak"}));
}

TEST(CliSave, RefusalAndFailureExitOneAndKeepTheFile)
{
    {
        Example ex;
        std::string def = ex.Set.ReadProgram("weapons.cfg");
        // Replaces the first line of the definition only; its line end stays. The flag makes save
        // refuse before it creates a backup, as the folder listing confirms.
        def.replace(0, def.find("\r\n"), "begin_struct weapons.dat end=end_of_weapons special=cannot_save");
        ex.Set.Program("weapons.cfg", def);
        auto run = RunCli(ex.Args({"save", "1"}));
        EXPECT_EQ(run.ExitStatus, 1) << run.Err;
        EXPECT_EQ(run.Out, "This file has the \"cannot be saved\" flag.\n");
        EXPECT_EQ(ex.DataFolder(), (std::vector<std::string>{"kinds.dat", "weapons.dat"}));
    }
    {
        // A folder where the backup belongs: the save fails before the data file is touched.
        Example ex;
        // A folder of that name cannot be overwritten by a backup file, which forces the failure.
        fs::create_directory(ex.Set.DataDir + quelmar::test::kSep + "weapons.dat.bak");
        auto run = RunCli(ex.Args({"save", "1"}));
        EXPECT_EQ(run.ExitStatus, 1) << run.Err;
        const std::string prefix = "Couldn't save " + ex.DataFile("weapons.dat") + ": " + ex.DataFile("weapons.dat.bak");
        // Only the start is compared, since the reason after it is not fixed here.
        EXPECT_EQ(run.Out.rfind(prefix, 0), 0u) << run.Out;
        EXPECT_EQ(run.Out.find("Done."), std::string::npos);
        EXPECT_EQ(ex.Set.ReadData("weapons.dat"), ReadFile(kExample + quelmar::test::kSep + "data/weapons.dat"));
        EXPECT_EQ(ex.DataFolder(), (std::vector<std::string>{"kinds.dat", "weapons.dat", "weapons.dat.bak"}));
    }
}

TEST(CliSave, BadArgumentsCannotRun)
{
    Example ex;
    // File numbers run from 1 to 2 here, so 3 and 0 are both outside. The others lack the number,
    // give a word for it, or pass an argument to links, which takes none.
    for (auto args : {ex.Args({"save", "3"}), ex.Args({"save", "0"}), ex.Args({"save"}), ex.Args({"save", "x"}),
                      ex.Args({"links", "1"})}) {
        auto run = RunCli(args);
        EXPECT_EQ(run.ExitStatus, 2);
        EXPECT_EQ(run.Out, "");
        EXPECT_NE(run.Err, "");
    }
    // None of the refused commands may leave a backup behind.
    EXPECT_EQ(ex.DataFolder(), (std::vector<std::string>{"kinds.dat", "weapons.dat"}));
}

} // namespace
