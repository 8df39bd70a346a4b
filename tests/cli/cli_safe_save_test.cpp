#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "example_copy.h"
#include "fixture.h"
#include "run_cli.h"

using quelmar::test::ReadFile;
using quelmar::test::RunCli;

namespace {

using Example = quelmar::test::ExampleCopy;

// The questions of a save are printed and answered No (nothing written, exit 1) unless
// --force answers them Yes.
#ifdef _WIN32
#define kSeparator "\\"
#else
#define kSeparator "/"
#endif

TEST(CliSaveQuestions, ReadOnlyAndHardLinkedFilesNeedForce)
{
    struct Case {
        const char* Name;
        void (*Arrange)(Example&);
        const char* Question;
        const char* Declined;
    };
    const Case cases[] = {
        {"read-only", [](Example& ex) { quelmar::test::MakeReadOnly(ex.Set.DataDir + quelmar::test::kSep + "weapons.dat"); },
         kSeparator "weapons.dat is read-only. Save anyway? [Yes / No]\n", "-> No\n"},
        {"hard link",
         [](Example& ex) { quelmar::test::HardLink(ex.Set.DataDir + quelmar::test::kSep + "weapons.dat", ex.Set.Root + quelmar::test::kSep + "deployed"); },
         kSeparator "weapons.dat has further names (hard links): 1.\n", "-> Cancel\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Example ex;
        c.Arrange(ex);
        const std::string before = ex.Set.ReadData("weapons.dat");
        auto run = RunCli(ex.Args({"save", "1"}));
        EXPECT_EQ(run.ExitStatus, 1) << run.Err;
        EXPECT_NE(run.Out.find(ex.Set.DataDir + c.Question), std::string::npos) << run.Out;
        EXPECT_NE(run.Out.find(c.Declined), std::string::npos) << run.Out;
        EXPECT_EQ(run.Out.find("Done."), std::string::npos);
        EXPECT_FALSE(std::filesystem::exists(ex.Set.DataDir + quelmar::test::kSep + "weapons.dat.bak"));

        run = RunCli(ex.Args({"save", "--force", "1"}));
        EXPECT_EQ(run.ExitStatus, 0) << run.Err;
        EXPECT_NE(run.Out.find("Done.\n"), std::string::npos) << run.Out;
        EXPECT_EQ(ex.Set.ReadData("weapons.dat.bak"), before);
    }
}

// --force never lets a save past another program's save lock or a header that names
// another file.
TEST(CliSaveQuestions, ForceDoesNotOverrideALockOrARefusal)
{
#ifdef _WIN32
    GTEST_SKIP() << "not on Windows: the lock is held by flock(1)";
#endif
    Example ex;
    const std::string lockPath = ex.Set.DataDir + quelmar::test::kSep + "weapons.dat.lock";
    // The lock is held by a process of its own: flock(1) keeps it while it sleeps.
    const std::string command = "flock -n " + lockPath + " sleep 3 & sleep 0.5";
    ASSERT_EQ(std::system(command.c_str()), 0);
    auto run = RunCli(ex.Args({"save", "1", "--force"}));
    EXPECT_EQ(run.ExitStatus, 1) << run.Err;
    EXPECT_EQ(run.Out, ex.Set.DataDir + quelmar::test::kSep + "weapons.dat is being saved by another program. Try again.\n");

    std::string definition = ex.Set.ReadProgram("kinds.cfg");
    definition.replace(definition.find("kinds.dat"), 9, "weapons.dat");
    ex.Set.Program("kinds.cfg", definition);
    const std::string weapons = ex.Set.ReadData("weapons.dat");
    run = RunCli(ex.Args({"save", "2", "--force"}));
    EXPECT_EQ(run.ExitStatus, 1) << run.Err;
    EXPECT_EQ(run.Out.rfind("Couldn't save weapons.dat: the definition's header names the file weapons.dat, but the "
                            "block was read from ",
                            0),
              0u)
        << run.Out;
    EXPECT_EQ(ex.Set.ReadData("weapons.dat"), weapons);
}

// A listed file that could not be read completely: the list and the link check cannot
// vouch for the data, and say so with exit status 2.
TEST(CliLoadFailure, ListAndLinksExitTwoWhenAListedFileFailedToLoad)
{
    Example ex;
    std::string data = ex.Set.ReadData("kinds.dat");
    ex.Set.Data("kinds.dat", data.substr(0, data.find("end_of_kinds")));
    for (const bool links : {true, false}) {
        auto run = links ? RunCli(ex.Args({"links"})) : RunCli(ex.Args({"list", "2"}));
        EXPECT_EQ(run.ExitStatus, 2) << links;
        EXPECT_EQ(run.Out.find("Link check complete."), std::string::npos) << links;
        EXPECT_NE(run.Err.find("could not be read completely"), std::string::npos) << run.Err;
    }
}

} // namespace
