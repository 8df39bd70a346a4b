/*
 * Saves a data file through menFileSave in a real folder and checks what the save leaves of the
 * file's own nature: a symbolic link stays a link while its target takes the new text, and the
 * permission bits survive. Each test loads a one-entry set, selects the file by ShownFileIndex,
 * saves, then looks at the disk.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

#include "load_helpers.h"
#include "saving/writer.h"

using namespace quelmar;
using quelmar::test::CrLf;
using quelmar::test::LoadedSet;

namespace {

namespace fs = std::filesystem;

const std::string kDef = CrLf({"h t.dat end=e", "str n", "end_struct"}, false);
const std::string kData = CrLf({"  a;//n", "e"});
// Differs from kData in the one value alone, so comparing with it also shows that the comment and
// end marker came through.
const std::string kSaved = CrLf({"  b;//n", "e"});

TEST(SaveFileKind, LinkedDataFileIsSavedWhereItLies)
{
#ifdef _WIN32
    GTEST_SKIP() << "not on Windows: MinGW's library makes no symbolic links";
#endif
    LoadedSet s;
    fs::create_directories(s.Set.Root + quelmar::test::kSep + "mods");
    const std::string real = s.Set.Root + quelmar::test::kSep + "mods/t.dat";
    quelmar::test::WriteFile(real, kData);
    s.Set.Program("t.cfg", kDef);
    s.Set.Program("files.cfg", CrLf({"t", "end_of_file;"}));
    // Made before the load, so the file is read through the link as well as saved through it.
    fs::create_symlink(real, s.Set.DataDir + quelmar::test::kSep + "t.dat");
    ASSERT_FALSE(s.Load());
    s.File(1).Sub(1).Entries.Item(1).Value = "b";
    s.Ctx.ShownFileIndex = 1;

    ASSERT_TRUE(menFileSave(s.Ctx));
    EXPECT_TRUE(fs::is_symlink(s.Set.DataDir + quelmar::test::kSep + "t.dat"));
    EXPECT_EQ(quelmar::test::ReadFile(real), kSaved);
    // The backup goes beside the link, in the data folder, not beside the target.
    EXPECT_EQ(s.Set.ReadData("t.dat.bak"), kData);
    EXPECT_EQ(fs::directory_iterator(s.Set.Root + quelmar::test::kSep + "mods")->path().filename(), "t.dat");  // nothing left beside it
}

TEST(SaveFileKind, SavedFileKeepsItsPermissions)
{
#ifdef _WIN32
    GTEST_SKIP() << "not on Windows: it has no permission bits (its read-only attribute is tested on its own)";
#endif
    LoadedSet s;
    s.Load("t", kDef, kData);
    const std::string path = s.Set.DataDir + quelmar::test::kSep + "t.dat";
    // A new file under the common umask 022 gets 0644, so 0640 shows whether the mode was carried
    // over.
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    s.Ctx.ShownFileIndex = 1;
    ASSERT_TRUE(menFileSave(s.Ctx));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask drops the file type bits: 0100640 becomes 0640.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

} // namespace
