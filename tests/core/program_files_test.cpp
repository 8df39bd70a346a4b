// The program's own files and settings: written as files of their own, read as editors
// leave them; and the save lock of a program that died.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "app/options.h"
#include "app/startup.h"
#include "data/loader.h"
#include "messages.h"
#include "saving/file_system.h"
#include "saving/save_file.h"
#include "view/page.h"
#include "view_sets.h"

using namespace quelmar;
using quelmar::test::CrLf;
using quelmar::test::LoadedSet;
using quelmar::test::ReadFile;
using quelmar::test::WeaponSet;

namespace {

namespace fs = std::filesystem;

// A symbolic link at the name of temp.html, options.txt or datapath.txt is replaced by the
// program's file; the file it pointed to keeps its bytes.
TEST(ProgramFiles, ALinkAtTheirNameIsReplacedNotFollowed)
{
#ifdef _WIN32
    GTEST_SKIP() << "not on Windows: MinGW's library makes no symbolic links";
#endif
    WeaponSet s;
    ASSERT_TRUE(s.Loaded);
    const std::string victim = s.Set.Root + quelmar::test::kSep + "victim.txt";
    quelmar::test::WriteFile(victim, "keep me\r\n");
    struct Case {
        const char* Name;
        std::function<bool()> Write;
    };
    const Case cases[] = {
        {"temp.html", [&] { return WriteTempHtml(s.Ctx, "<p>page</p>"); }},
        {"options.txt", [&] { return WriteOptions(s.Ctx); }},
        {"datapath.txt", [&] { return WriteDataPathFile(s.Ctx, s.Set.DataDir); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string name = s.Ctx.ProgramFile(c.Name);
        fs::remove(name);
        fs::create_symlink(victim, name);
        ASSERT_TRUE(c.Write());
        EXPECT_FALSE(fs::is_symlink(name));
        EXPECT_TRUE(fs::is_regular_file(name));
        EXPECT_EQ(ReadFile(victim), "keep me\r\n");
    }
    // log.txt is made anew at every load.
    fs::remove(s.Ctx.ProgramFile("log.txt"));
    fs::create_symlink(victim, s.Ctx.ProgramFile("log.txt"));
    s.Ctx.Files.Clear();
    ASSERT_FALSE(LoadAllFiles(s.Ctx));
    EXPECT_FALSE(fs::is_symlink(s.Ctx.ProgramFile("log.txt")));
    EXPECT_EQ(ReadFile(victim), "keep me\r\n");
}

// The log of the load before is moved aside and removed while the next load reads; nothing
// of it is left, not even what a load that died left aside.
TEST(ProgramFiles, TheLogOfTheLoadBeforeLeavesNothingBehind)
{
    WeaponSet s;
    ASSERT_TRUE(s.Loaded);
    const std::string log = s.Ctx.ProgramFile("log.txt");
    const std::string first = ReadFile(log);
    ASSERT_FALSE(first.empty());
    quelmar::test::WriteFile(log + ".old", "left by a load that died\r\n");
    quelmar::test::WriteFile(log, "the log before\r\n");
    s.Ctx.Files.Clear();
    ASSERT_FALSE(LoadAllFiles(s.Ctx));
    EXPECT_EQ(ReadFile(log), first);
    EXPECT_FALSE(fs::exists(log + ".old"));
}

// An editor's byte-order mark and blanks at the end of the line of datapath.txt.
TEST(ProgramFiles, DatapathWithAByteOrderMarkAndTrailingBlanksIsRead)
{
    LoadedSet s;
    s.Set.Single("kinds", CrLf({"begin_struct kinds.dat end=end_of_kinds", "int id is_id", "end_struct"}, false),
                 CrLf({"1;", "end_of_kinds"}));
    s.Set.Program("datapath.txt", "\xEF\xBB\xBF" + s.Set.DataDir + " \t\r\n");
    Form_Load(s.Ctx);
    EXPECT_TRUE(s.UI.Messages.empty()) << s.UI.Messages[0].Text;
    EXPECT_EQ(s.Ctx.DataPath, fs::canonical(s.Set.DataDir).string());
    EXPECT_EQ(s.Ctx.Files.Count(), 1u);
}

// The syntax check names a header that names another file than the one it is read from:
// no save could write that node.
TEST(ProgramFiles, SyntaxCheckReportsAHeaderNamingAnotherFile)
{
    LoadedSet s;
    s.Set.Single("kinds", CrLf({"begin_struct ../kinds.txt end=end_of_kinds", "int id is_id", "end_struct"}, false),
                 CrLf({"1;", "end_of_kinds"}));
    s.Ctx.CommandLine = msg::CheckAll;
    EXPECT_FALSE(LoadAllFiles(s.Ctx));
    EXPECT_EQ(s.UI.Texts(), std::vector<std::string>{std::string(msg::HeaderNotOwnFile) + "../kinds.txt (" +
                                                     s.Set.DataDir + quelmar::test::kSep + "kinds.dat)"});
    EXPECT_EQ(s.Ctx.ReadFailures, 1);
}

// A program that died while it saved leaves its lock file behind, but no lock: the next
// save goes ahead and removes the file.
TEST(ProgramFiles, TheLockOfAProgramThatDiedHoldsNothing)
{
#ifdef _WIN32
    GTEST_SKIP() << "not on Windows: the program that dies is a child made with fork";
#else
    WeaponSet s;
    ASSERT_TRUE(s.Loaded);
    const std::string lock = s.Set.DataDir + quelmar::test::kSep + "weapons.dat.lock";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        FileSystem().Lock(lock);
        ::_exit(0);  // dies holding it
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(fs::exists(lock));
    s.Ctx.ShownFileIndex = 1;
    EXPECT_TRUE(SaveFileNode(s.Ctx, 1, true));
    EXPECT_EQ(s.UI.Texts(), std::vector<std::string>{msg::Done});
    EXPECT_FALSE(fs::exists(lock));
#endif
}

} // namespace
