// The save against what the platform does to the bytes: line ends and Ctrl-Z bytes on the
// way to the disk, a check of what really lies there, and on Windows a data file held open
// by another program and one with read-only or hidden attributes.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "load_helpers.h"
#include "messages.h"
#include "platform/platform.h"
#include "saving/file_system.h"
#include "saving/writer.h"

#ifdef _WIN32
#include "process.h"
#endif

using namespace quelmar;
using quelmar::test::CrLf;
using quelmar::test::kSep;
using quelmar::test::LoadedSet;

namespace {

const std::string kDef = CrLf({"h t.dat end=e", "str n", "end_struct"}, false);
const std::string kData = CrLf({"  a;//n", "e"});
const std::string kSaved = CrLf({"  b;//n", "e"});

// The names in the data folder, sorted.
std::vector<std::string> dataFolder(const LoadedSet& s)
{
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(s.Set.DataDir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Writes what a C runtime in text mode writes: every LF as CR LF.
class TextModeFileSystem : public FileSystem {
public:
    void Write(int handle, const std::string& path, const char* data, std::size_t size) override
    {
        std::string translated;
        for (std::size_t i = 0; i < size; ++i) {
            if (data[i] == '\n')
                translated += '\r';
            translated += data[i];
        }
        FileSystem::Write(handle, path, translated.data(), translated.size());
    }
};

TEST(SavePlatform, BytesOnTheDiskThatDifferFromTheTextFailTheSave)
{
    LoadedSet s;
    TextModeFileSystem fs;
    AppContext ctx(s.UI, fs);
    ctx.ProgramDir = s.Set.ProgramDir;
    ctx.DataPath = s.Set.DataDir;
    s.Set.Single("t", kDef, kData);
    ASSERT_FALSE(LoadAllFiles(ctx));
    ctx.Files.Item(1)->Sub(1).Entries.Item(1).Value = "b";
    ctx.ShownFileIndex = 1;

    EXPECT_FALSE(menFileSave(ctx));
    const std::string path = s.Set.DataDir + kSep + "t.dat";
    ASSERT_EQ(s.UI.Messages.size(), 1u);
    EXPECT_EQ(s.UI.Messages[0].Text,
              msg::CouldntSave + path + ": " + path + ".new: " + msg::WrittenBytesDiffer);
    EXPECT_EQ(s.Set.ReadData("t.dat"), kData);
    EXPECT_EQ(dataFolder(s), std::vector<std::string>{"t.dat"});
}

// A data file as a text editor may leave it: LF-only lines, and a Ctrl-Z byte, which ends
// a file read in text mode, in a value before the last line.
TEST(SavePlatform, LfOnlyLinesAndACtrlZByteAreReadAndKeptWhole)
{
    LoadedSet s;
    const std::string def = CrLf({"h t.dat end=e", "str n", "str m", "end_struct"}, false);
    const std::string data = "  a\x1A" "b;//n\n  tail;//m\ne\n";
    ASSERT_FALSE(s.Load("t", def, data));
    auto& element = s.File(1).Sub(1);
    EXPECT_EQ(element.Entries.Item(1).Value, "a\x1A" "b");
    EXPECT_EQ(element.Entries.Item(2).Value, "tail");
    element.Entries.Item(2).Value = "end";
    s.Ctx.ShownFileIndex = 1;

    const std::string meant = BuildSaveText(s.Ctx, s.File(1));
    ASSERT_TRUE(menFileSave(s.Ctx));
    EXPECT_EQ(s.Set.ReadData("t.dat"), meant);
    EXPECT_NE(meant.find("a\x1A" "b;"), std::string::npos);
    EXPECT_EQ(meant.find("\r\r"), std::string::npos);
    EXPECT_EQ(s.Set.ReadData("t.dat.bak"), data);
    EXPECT_EQ(s.UI.Texts(), std::vector<std::string>{msg::Done});
}

#ifdef _WIN32

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#undef CopyFile

DWORD attributes(const std::string& path) { return ::GetFileAttributesA(path.c_str()); }

// hold_file keeps the data file open, sharing it for reading only, as the game does.
class HeldFile {
public:
    HeldFile(const std::string& path, int ms) : ready_(path + ".held")
    {
        thread_ = std::thread([this, path, ms] {
            Run = quelmar::test::RunProcess(QUELMAR_HOLD_FILE_PATH, {path, std::to_string(ms), ready_});
        });
        // hold_file may still have the ready file open for a moment after it appears.
        std::error_code ec;
        for (int n = 0; n < 500 && !(platform::IsRegularFile(ready_) && std::filesystem::remove(ready_, ec)); ++n)
            platform::SleepMilliseconds(10);
    }
    ~HeldFile() { Wait(); }
    void Wait()
    {
        if (thread_.joinable())
            thread_.join();
    }
    quelmar::test::ProcessRun Run;

private:
    std::string ready_;
    std::thread thread_;
};

TEST(SavePlatformWindows, FileHeldByAnotherProgramIsTriedAgainAndThenNamed)
{
    {
        // Let go of within the retry time: the save goes through.
        LoadedSet s;
        ASSERT_FALSE(s.Load("t", kDef, kData));
        s.File(1).Sub(1).Entries.Item(1).Value = "b";
        s.Ctx.ShownFileIndex = 1;
        HeldFile held(s.Set.DataDir + kSep + "t.dat", 700);
        EXPECT_TRUE(menFileSave(s.Ctx));
        held.Wait();
        EXPECT_EQ(held.Run.ExitStatus, 0);
        EXPECT_EQ(s.UI.Texts(), std::vector<std::string>{msg::Done});
        EXPECT_EQ(s.Set.ReadData("t.dat"), kSaved);
        EXPECT_EQ(s.Set.ReadData("t.dat.bak"), kData);
    }
    {
        // Held for longer: the save fails, says why, and leaves everything as it was.
        LoadedSet s;
        ASSERT_FALSE(s.Load("t", kDef, kData));
        s.File(1).Sub(1).Entries.Item(1).Value = "b";
        s.Ctx.ShownFileIndex = 1;
        const std::string path = s.Set.DataDir + kSep + "t.dat";
        HeldFile held(path, 4000);
        EXPECT_FALSE(menFileSave(s.Ctx));
        held.Wait();
        EXPECT_EQ(held.Run.ExitStatus, 0);
        EXPECT_EQ(s.UI.Texts(), std::vector<std::string>{msg::CouldntSave + path + ": " + msg::HeldByOtherProgram});
        EXPECT_EQ(s.Set.ReadData("t.dat"), kData);
        // The backup takes its place only after the replace; no new file is left behind.
        EXPECT_EQ(dataFolder(s), std::vector<std::string>{"t.dat"});
        // Once the program has let go, the save works.
        s.UI.Messages.clear();
        EXPECT_TRUE(menFileSave(s.Ctx));
        EXPECT_EQ(s.Set.ReadData("t.dat"), kSaved);
    }
}

class SavePlatformAttributes : public testing::TestWithParam<DWORD> {};

TEST_P(SavePlatformAttributes, AreKeptByTheSavedFile)
{
    LoadedSet s;
    ASSERT_FALSE(s.Load("t", kDef, kData));
    const std::string path = s.Set.DataDir + kSep + "t.dat";
    ASSERT_TRUE(::SetFileAttributesA(path.c_str(), GetParam()));
    if (GetParam() & FILE_ATTRIBUTE_READONLY)
        s.UI.ButtonAnswers = {0};  // "… is read-only. Save anyway?" Yes
    s.File(1).Sub(1).Entries.Item(1).Value = "b";
    s.Ctx.ShownFileIndex = 1;

    EXPECT_TRUE(menFileSave(s.Ctx));
    EXPECT_EQ(s.UI.Texts(), std::vector<std::string>{msg::Done});
    EXPECT_EQ(s.Set.ReadData("t.dat"), kSaved);
    EXPECT_EQ(attributes(path) & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN), GetParam());
    EXPECT_EQ(s.Set.ReadData("t.dat.bak"), kData);
    ::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
}

INSTANTIATE_TEST_SUITE_P(ReadOnlyHidden, SavePlatformAttributes,
                         testing::Values(DWORD(FILE_ATTRIBUTE_READONLY), DWORD(FILE_ATTRIBUTE_HIDDEN),
                                         DWORD(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN)));

#endif

} // namespace
