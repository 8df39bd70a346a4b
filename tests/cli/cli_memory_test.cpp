#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture.h"
#include "messages.h"
#include "run_cli.h"

using quelmar::test::CrLf;
using quelmar::test::RunCli;
using quelmar::test::TempDataSet;

namespace {

// A data file t.dat of `elements` elements, each with a nested list of `values` one-field
// elements: a tree far bigger than its file. Returns the file's bytes.
std::string WriteNestedSet(TempDataSet& set, int elements, int values)
{
    std::string data;
    data.reserve(static_cast<std::size_t>(elements) * (static_cast<std::size_t>(values) * 18 + 32));
    for (int i = 0; i < elements; ++i) {
        data += "  " + std::to_string(i) + ";//id\r\n  s\r\n";
        for (int k = 0; k < values; ++k)
            data += "    a value;//v\r\n";
        data += "  f\r\n";
    }
    data += "e\r\n";
    set.Program("t.cfg", CrLf({"h t.dat end=e", "int id", "begin_struct l start=s end=f", "str v", "end_struct",
                               "end_struct"},
                              false));
    set.Program("files.cfg", CrLf({"t", "end_of_file;"}));
    set.Data("t.dat", data);
    return data;
}

// Under a memory limit too small for the data, every command ends with the message and
// exit status 2; a save writes nothing.
TEST(CliMemory, AFailedAllocationEndsWithAMessageAndWritesNothing)
{
#ifdef _WIN32
    GTEST_SKIP() << "not on Windows: the memory limit is set with ulimit -v in a POSIX shell";
#endif
    TempDataSet set;
    const std::string data = WriteNestedSet(set, 2000, 1500);
    for (const std::string command : {"list 1", "save 1"}) {
        SCOPED_TRACE(command);
        // Enough address space to start, not enough for a tree of 3 million elements.
        const std::string script = "ulimit -v 150000; exec \"$0\" --program-dir \"$1\" --data-path \"$2\" " + command;
        auto run = RunCli({"-c", script, QUELMAR_CLI_PATH, set.ProgramDir, set.DataDir}, "/bin/sh");
        EXPECT_EQ(run.ExitStatus, 2) << run.Out << run.Err;
        EXPECT_NE(run.Out.find(quelmar::msg::NotEnoughMemory), std::string::npos) << run.Out << run.Err;
        EXPECT_TRUE(set.ReadData("t.dat") == data);
        EXPECT_FALSE(std::filesystem::exists(set.DataDir + quelmar::test::kSep + "t.dat.bak"));
    }
}

// However little memory there is, the program ends with the message and exit status 2, never
// with an abort: at the start (before main, where the commands register), in the middle of a
// load and in a save. Below the smallest limit the system cannot even load the program's
// libraries, which is no run of the program.
TEST(CliMemory, EveryLimitEndsWithTheMessageNeverWithAnAbort)
{
#ifdef _WIN32
    GTEST_SKIP() << "not on Windows: the memory limit is set with ulimit -v in a POSIX shell";
#endif
    TempDataSet set;
    const std::string data = WriteNestedSet(set, 200, 1000);
    std::vector<int> limitsKb;
    for (int kb = 3000; kb <= 12000; kb += 50)
        limitsKb.push_back(kb);
    for (int kb = 20000; kb <= 120000; kb += 20000)
        limitsKb.push_back(kb);
    int ran = 0;
    for (const std::string command : {"list 1", "save 1"}) {
        for (const int kb : limitsKb) {
            SCOPED_TRACE(command + " under " + std::to_string(kb) + " kB");
            const std::string script = "ulimit -v " + std::to_string(kb) +
                                       "; exec \"$0\" --program-dir \"$1\" --data-path \"$2\" " + command;
            auto run = RunCli({"-c", script, QUELMAR_CLI_PATH, set.ProgramDir, set.DataDir}, "/bin/sh");
            // The dynamic loader failing before main, however it words it.
            if (run.ExitStatus == 127 && (run.Err.find("error while loading shared libraries") != std::string::npos ||
                                          run.Err.find("cannot allocate TLS data structures") != std::string::npos))
                continue;
            ++ran;
            ASSERT_NE(run.ExitStatus, -1) << run.Out << run.Err;
            if (run.ExitStatus == 0)
                continue;  // enough for the whole command
            EXPECT_EQ(run.ExitStatus, 2) << run.Out << run.Err;
            EXPECT_NE(run.Out.find(quelmar::msg::NotEnoughMemory), std::string::npos) << run.Out << run.Err;
        }
    }
    EXPECT_GT(ran, 0);
    EXPECT_TRUE(set.ReadData("t.dat") == data);
}

} // namespace
