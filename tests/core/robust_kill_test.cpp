// A save killed at a random moment, again and again: whatever moment the kill hits, the
// data file is whole, either the old text or the new one, and a backup, where there is one,
// is the old text.
#include <gtest/gtest.h>

#ifndef _WIN32

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <map>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "app/context.h"
#include "data/loader.h"
#include "fixture.h"
#include "messages.h"
#include "saving/writer.h"
#include "scripted_ui.h"

using namespace quelmar;
using quelmar::test::CrLf;
using quelmar::test::ReadFile;
using quelmar::test::WriteFile;

namespace {

constexpr int kKills = 100;

// Starts menFileSave in a child process; the child ends when the save does.
pid_t StartSave(AppContext& ctx)
{
    const pid_t pid = ::fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");  // never kill(-1, ...)
    if (pid == 0) {
        menFileSave(ctx);
        ::_exit(0);
    }
    return pid;
}

// The files of the data folder other than the data file and its backup: what a killed
// save left behind.
std::vector<std::string> Leftovers(const std::string& dataDir)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dataDir)) {
        const std::string name = entry.path().filename().string();
        if (name != "f.dat" && name != "f.dat.bak")
            names.push_back(name);
    }
    return names;
}

TEST(RobustKill, KilledSaveLeavesTheOldOrTheNewTextWhole)
{
    quelmar::test::TempDataSet set;
    std::string data;
    // Below the reader's limit of 32000 elements, or the save would refuse the file.
    const std::string filler(90, '.');
    for (int k = 1; k <= 30000; ++k)
        data += "  " + std::to_string(k) + ";//id\r\n  weapon " + std::to_string(k) + filler + ";//name\r\n";
    data += "END\r\n";
    set.Single("f", CrLf({"h f.dat end=END", "int id is_id", "str name is_name", "end_struct"}, false), data);

    quelmar::test::ScriptedUI ui;
    AppContext ctx(ui);
    ctx.ProgramDir = set.ProgramDir;
    ctx.DataPath = set.DataDir;
    ASSERT_FALSE(LoadAllFiles(ctx));
    ASSERT_TRUE(ui.Messages.empty());
    ctx.ShownFileIndex = 1;
    for (auto& element : ctx.Files.Item(1)->SubStructs)
        element->Entries.Item(2).Value = "renamed " + element->id();
    const std::string oldText = data;
    const std::string newText = BuildSaveText(ctx, *ctx.Files.Item(1));
    ASSERT_TRUE(newText != oldText);
    ASSERT_GT(oldText.size(), 3u << 20);

    const std::string path = set.DataDir + "/f.dat";
    const std::string bak = path + ".bak";
    auto restore = [&] {
        if (ReadFile(path) != oldText)
            WriteFile(path, oldText);
        std::filesystem::remove(bak);
        for (const auto& name : Leftovers(set.DataDir))
            std::filesystem::remove(set.DataDir + "/" + name);
    };

    // How long a whole save takes here (the middle one of three), so that the kills spread
    // over all of it.
    int status = 0;
    std::vector<std::chrono::steady_clock::duration> saves;
    for (int k = 0; k < 3; ++k) {
        const auto start = std::chrono::steady_clock::now();
        ::waitpid(StartSave(ctx), &status, 0);
        saves.push_back(std::chrono::steady_clock::now() - start);
        // Whole texts are compared as one truth value: a diff of megabytes would take gigabytes.
        ASSERT_TRUE(ReadFile(path) == newText) << "the save did not finish";
        restore();
    }

    std::sort(saves.begin(), saves.end());
    std::mt19937 random(20261222);
    const auto span = std::chrono::duration_cast<std::chrono::microseconds>(saves[1]).count() * 11 / 10;
    std::uniform_int_distribution<long long> moment(0, span);
    std::map<std::string, int> outcomes;
    for (int k = 0; k < kKills; ++k) {
        const pid_t pid = StartSave(ctx);
        std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);

        const std::string now = ReadFile(path);
        const bool isOld = now == oldText, isNew = now == newText;
        ASSERT_TRUE(isOld || isNew) << "kill " << k << ": the data file is neither text (" << now.size() << " bytes)";
        const bool hasBak = std::filesystem::exists(bak);
        if (hasBak) {
            ASSERT_TRUE(ReadFile(bak) == oldText) << "kill " << k << ": the backup is not the old text";
        }
        std::string left;
        for (const auto& name : Leftovers(set.DataDir))
            left += (name.find(".bak.new") != std::string::npos ? ", backup copy left" : ", new file left");
        const bool finished = WIFEXITED(status);
        ++outcomes[std::string(isNew ? "new text" : "old text") + (hasBak ? ", old .bak" : ", no .bak") +
                   left + (finished ? " (save had finished)" : "")];
        if (k + 1 < kKills)
            restore();
    }
    for (const auto& [outcome, count] : outcomes)
        std::cout << "  " << count << " x " << outcome << "\n";

    // Whatever the last kill left behind, the next save succeeds and is whole.
    restore();
    ui.Messages.clear();
    EXPECT_TRUE(menFileSave(ctx));
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{msg::Done});
    EXPECT_TRUE(ReadFile(path) == newText);
    EXPECT_TRUE(ReadFile(bak) == oldText);
}

} // namespace

#else

TEST(RobustKill, NeedsPosix)
{
    GTEST_SKIP() << "not on Windows: the killed saves run in children made with fork and ended with SIGKILL";
}

#endif
