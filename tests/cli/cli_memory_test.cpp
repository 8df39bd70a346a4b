#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/resource.h>
#endif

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

#ifndef _WIN32
// The most memory (resident, kB) any child of this process has taken so far.
long largestChild()
{
    rusage usage{};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    return usage.ru_maxrss;
}
#endif

// The save of a file big enough to be written in pieces (32 MiB and more) takes little
// memory beyond what its load takes: less than half the file's size (a save holding the
// text whole takes more than the file). Under memory limits around the one its load just fits
// in, a save that runs out of memory midway, whatever its threads were doing, ends with the
// message and exit status 2, and the data folder is as it was (no backup, no new file left
// behind).
TEST(CliMemory, ASaveInPiecesTakesLittleMoreThanItsLoadAndWritesNothingWhenMemoryRunsOut)
{
#ifdef _WIN32
    GTEST_SKIP() << "not on Windows: the memory limit is set with ulimit -v in a POSIX shell";
#else
    TempDataSet set;
    const std::string data = WriteNestedSet(set, 2000, 1000);
    ASSERT_GE(data.size(), std::size_t(32) << 20);
    const auto run = [&set](const std::string& command, int kb) {
        const std::string script = (kb ? "ulimit -v " + std::to_string(kb) + "; " : std::string()) +
                                   "exec \"$0\" --program-dir \"$1\" --data-path \"$2\" " + command;
        return RunCli({"-c", script, QUELMAR_CLI_PATH, set.ProgramDir, set.DataDir}, "/bin/sh");
    };
    const std::string backup = set.DataDir + quelmar::test::kSep + "t.dat.bak";

    ASSERT_EQ(run("list 1", 0).ExitStatus, 0);
    const long load = largestChild();
    const auto saved = run("save 1", 0);
    ASSERT_EQ(saved.ExitStatus, 0) << saved.Out << saved.Err;
    EXPECT_LT(largestChild() - load, static_cast<long>(data.size() / 2048)) << "kB beyond the load's " << load;
    EXPECT_TRUE(set.ReadData("t.dat") == data);  // the save of an unchanged file gives back its bytes
    std::filesystem::remove(backup);

    // The smallest limit (to two megabytes) under which the load alone succeeds.
    int low = 20000, high = 2000000;
    while (high - low > 2000) {
        const int mid = (low + high) / 2;
        (run("list 1", mid).ExitStatus == 0 ? high : low) = mid;
    }
    // Thread stacks take room from the limit too: more of them may start under a higher one.
    for (int kb = high - 4000; kb <= high + 16000; kb += 4000) {
        SCOPED_TRACE("save 1 under " + std::to_string(kb) + " kB; the load fits in " + std::to_string(high) + " kB");
        const auto limited = run("save 1", kb);
        EXPECT_TRUE(set.ReadData("t.dat") == data);
        if (limited.ExitStatus == 0) {
            EXPECT_TRUE(set.ReadData("t.dat.bak") == data);
            std::filesystem::remove(backup);
            continue;
        }
        EXPECT_EQ(limited.ExitStatus, 2) << limited.Out << limited.Err;
        EXPECT_NE(limited.Out.find(quelmar::msg::NotEnoughMemory), std::string::npos) << limited.Out << limited.Err;
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(set.DataDir))
            names.push_back(e.path().filename().string());
        EXPECT_EQ(names, std::vector<std::string>{"t.dat"});
    }
#endif
}

} // namespace
