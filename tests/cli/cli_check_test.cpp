/*
 * Runs the command line program's check and list commands on temporary copies of the example and
 * compares exit status and output exactly where the text is fixed. Status 0 means no errors, 1 a
 * fault found in the data, and 2 a command that could not run. The later tests cover where the
 * program and data folders come from: arguments, datapath.txt or the environment.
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

// A copy of the bundled example, so that the CLI's log.txt lands in a temporary folder.
using Example = quelmar::test::ExampleCopy;

TEST(CliCheck, CleanExamplePassesWholeAndFileByFile)
{
    Example ex;
    for (auto args : {ex.Args({"check"}), ex.Args({"check", "kinds"})}) {
        auto run = RunCli(args);
        EXPECT_EQ(run.ExitStatus, 0) << run.Err;
        EXPECT_EQ(run.Out, "Syntax check: no errors found\n");
        EXPECT_EQ(run.Err, "");
    }
}

TEST(CliCheck, BrokenCopyPrintsTheReportAndExitsOne)
{
    Example ex;
    std::string data = ex.Set.ReadData("weapons.dat");
    // The 12 is the length of "0.5;//weight". If the example no longer holds that text, replace
    // throws and the test fails instead of checking an unchanged file.
    data.replace(data.find("0.5;//weight"), 12, "heavy;//weight");
    ex.Set.Data("weapons.dat", data);
    auto run = RunCli(ex.Args({"check"}));
    EXPECT_EQ(run.ExitStatus, 1);
    EXPECT_EQ(run.Out, "File: weapons.dat\nFound error at line 5.\nInfo: Value is not a number.\nexpected: \n"
                       "dec weight\ncurrent block: \nline says: heavy;//weight\n");
}

TEST(CliCheck, ReadFailureInCheckModeIsAFault)
{
    Example ex;
    std::string data = ex.Set.ReadData("kinds.dat");
    // Cutting the file before its end marker makes the reader run out of data. That ends in a read
    // message without the "File:" report of a syntax error, but still with status 1.
    ex.Set.Data("kinds.dat", data.substr(0, data.find("end_of_kinds")));
    auto run = RunCli(ex.Args({"check", "kinds"}));
    EXPECT_EQ(run.ExitStatus, 1);
    EXPECT_EQ(run.Out, "\nEinlesen hinter Dat.Ende, weiter.\n");
}

TEST(CliCheck, ListPrintsTheRows)
{
    Example ex;
    auto run = RunCli(ex.Args({"list", "1"}));
    EXPECT_EQ(run.ExitStatus, 0) << run.Err;
    EXPECT_EQ(run.Out, "1 Knife\n2 Bow\n");
    // The example has two files, so 3 is out of range; "x" is no number. Both are wrong arguments,
    // not faults in the data.
    EXPECT_EQ(RunCli(ex.Args({"list", "3"})).ExitStatus, 2);
    EXPECT_EQ(RunCli(ex.Args({"list", "x"})).ExitStatus, 2);
}

TEST(CliCheck, CannotRunCasesExitTwoWithAMessageOnStandardError)
{
    Example ex;
    struct Case {
        std::vector<std::string> args;
    };
    // In order: no command, an unknown command, a missing program folder, a data path that names a
    // file, no data path at all, an unknown file name and an empty one.
    std::vector<Case> cases = {
        {{}},
        {{"frobnicate"}},
        {{"--program-dir", ex.Set.Root + quelmar::test::kSep + "nowhere", "--data-path", ex.Set.DataDir, "check"}},
        {{"--program-dir", ex.Set.ProgramDir, "--data-path", ex.Set.DataDir + quelmar::test::kSep + "weapons.dat", "check"}},
        {{"--program-dir", ex.Set.ProgramDir, "check"}},  // no datapath.txt
        {{"--program-dir", ex.Set.ProgramDir, "--data-path", ex.Set.DataDir, "check", "nosuchfile"}},
        // An empty name (an unset variable of a script) would load without checking anything.
        {{"--program-dir", ex.Set.ProgramDir, "--data-path", ex.Set.DataDir, "check", ""}},
    };
    for (const auto& c : cases) {
        auto run = RunCli(c.args);
        EXPECT_EQ(run.ExitStatus, 2) << run.Out;
        EXPECT_FALSE(run.Err.empty());
    }
    // The missing data file's message is the program's own, on standard output.
    auto missing = RunCli(ex.Args({"check", "nosuchfile"}));
    // rfind with position 0 tests for a prefix; the temporary folder's path follows it.
    EXPECT_EQ(missing.Out.rfind("Couldn't find the file nosuchfile.dat in ", 0), 0u);
}

TEST(CliCheck, DataPathFromDatapathTxtAndProgramDirFromEnvironment)
{
    Example ex;
    // Only the first line is the path; the second must have no effect.
    ex.Set.Program("datapath.txt", ex.Set.DataDir + "\r\nignored\r\n");
    auto run = RunCli({"--program-dir", ex.Set.ProgramDir, "check"});
    EXPECT_EQ(run.ExitStatus, 0) << run.Err;
    quelmar::platform::SetEnvironment("QUELMAR_PROGRAM_DIR", ex.Set.ProgramDir);
    auto env = RunCli({"check"});
    // The variable is set for the whole test process, so it is blanked straight after the run,
    // before other tests start the program.
    quelmar::platform::SetEnvironment("QUELMAR_PROGRAM_DIR", "");
    EXPECT_EQ(env.ExitStatus, 0) << env.Err;
}

TEST(CliCheck, DatapathTxtWithAWindowsPath)
{
    Example ex;
#ifdef _WIN32
    // The temporary folders are Windows paths ("C:\Users\...\data") here.
    ASSERT_EQ(ex.Set.DataDir.substr(1, 2), ":\\");
    ex.Set.Program("datapath.txt", ex.Set.DataDir + "\r\n");
    auto run = RunCli({"--program-dir", ex.Set.ProgramDir, "check"});
    EXPECT_EQ(run.ExitStatus, 0) << run.Err;
    EXPECT_EQ(run.Out, "Syntax check: no errors found\n");
#else
    ex.Set.Program("datapath.txt", "C:\\Games\\Quelmar\\data\r\n");
    auto run = RunCli({"--program-dir", ex.Set.ProgramDir, "check"});
    EXPECT_EQ(run.ExitStatus, 2);
    EXPECT_EQ(run.Out, "");
    // The message shows the path without the carriage return that ends its line in datapath.txt.
    EXPECT_EQ(run.Err, "quelmar-cli: the data path is a Windows path, which names no folder on this system: "
                       "C:\\Games\\Quelmar\\data\n");
#endif
}

} // namespace
