// The save on real failing disks: a data folder the user may not write to, and a disk that
// is full. Each runs in a child process, which may drop its privileges or mount a disk of
// its own; the child reports back what it found, line by line.
#include <gtest/gtest.h>

#ifndef _WIN32

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sched.h>
#include <sstream>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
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

// What a child found: failures (shown as test failures), or a reason to skip.
struct ChildReport {
    std::vector<std::string> Failures;
    std::string Skip;
    std::vector<std::string> Notes;  // shown with the test's output
};

// Runs `body` in a child process. The body appends "FAIL ...", "SKIP ..." or "NOTE ..." lines
// to its report; a child that dies or exits without finishing is a failure.
ChildReport RunInChild(const std::function<void(std::ostream&)>& body)
{
    ChildReport report;
    int fds[2];
    if (::pipe(fds) != 0) {
        report.Failures.push_back(std::string("pipe: ") + std::strerror(errno));
        return report;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        std::ostringstream out;
        try {
            body(out);
        } catch (const std::exception& e) {
            out << "FAIL exception: " << e.what() << "\n";
        }
        out << "END\n";
        const std::string text = out.str();
        std::size_t done = 0;
        while (done < text.size()) {
            const ssize_t n = ::write(fds[1], text.data() + done, text.size() - done);
            if (n <= 0)
                break;
            done += static_cast<std::size_t>(n);
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string text;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fds[0], buf, sizeof buf)) > 0)
        text.append(buf, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);

    std::istringstream lines(text);
    std::string line;
    bool ended = false;
    while (std::getline(lines, line)) {
        if (line.rfind("FAIL ", 0) == 0)
            report.Failures.push_back(line.substr(5));
        else if (line.rfind("SKIP ", 0) == 0)
            report.Skip = line.substr(5);
        else if (line.rfind("NOTE ", 0) == 0)
            report.Notes.push_back(line.substr(5));
        else if (line == "END")
            ended = true;
    }
    if (!ended || !WIFEXITED(status))
        report.Failures.push_back("the child did not finish (status " + std::to_string(status) + ")");
    return report;
}

#define EXPECT_CHILD_OK(report)                                                                                        \
    do {                                                                                                               \
        const ChildReport& r_ = (report);                                                                              \
        for (const auto& note : r_.Notes)                                                                              \
            std::cout << "  " << note << "\n";                                                                         \
        for (const auto& failure : r_.Failures)                                                                        \
            ADD_FAILURE() << failure;                                                                                  \
        if (r_.Failures.empty() && !r_.Skip.empty())                                                                   \
            GTEST_SKIP() << r_.Skip;                                                                                   \
    } while (0)

// In the child: records a failure unless `ok`.
void Check(std::ostream& out, bool ok, const std::string& what)
{
    if (!ok)
        out << "FAIL " << what << "\n";
}

const std::string kDefinition = CrLf({"h f.dat end=END", "int id is_id", "str name is_name", "end_struct"}, false);

// A data file of `elements` elements, about 30 bytes each.
std::string DataOf(int elements, const std::string& name)
{
    std::string data;
    for (int k = 1; k <= elements; ++k)
        data += "  " + std::to_string(k) + ";//id\r\n  " + name + std::to_string(k) + ";//name\r\n";
    return data + "END\r\n";
}

// A loaded data set whose first file is on show, with every name changed in memory, so that
// a save has something new to write.
struct ChangedSet {
    std::string ProgramDir, DataDir;
    quelmar::test::ScriptedUI UI;
    AppContext Ctx{UI};
    std::string Old, New;

    ChangedSet(const std::string& programDir, const std::string& dataDir, int elements)
        : ProgramDir(programDir), DataDir(dataDir)
    {
        WriteFile(programDir + "/f.cfg", kDefinition);
        WriteFile(programDir + "/files.cfg", CrLf({"f", "end_of_file;"}));
        Old = DataOf(elements, "old");
        WriteFile(dataDir + "/f.dat", Old);
        Ctx.ProgramDir = programDir;
        Ctx.DataPath = dataDir;
        LoadAllFiles(Ctx);
        Ctx.ShownFileIndex = 1;
        for (auto& element : Ctx.Files.Item(1)->SubStructs)
            element->Entries.Item(2).Value = "renamed";
        New = BuildSaveText(Ctx, *Ctx.Files.Item(1));
        UI.Messages.clear();
    }
    std::string Path() const { return DataDir + "/f.dat"; }
    std::vector<std::string> Folder() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(DataDir))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

// Checks a save that had to fail: false returned, no "Done.", one message that names the
// data file and the reason, the data file and the folder as they were.
void CheckFailedSave(std::ostream& out, ChangedSet& s, bool saved, const std::string& reason,
                     const std::vector<std::string>& folderBefore)
{
    Check(out, !saved, "the save reported success");
    bool done = false, named = false;
    for (const auto& m : s.UI.Messages) {
        done = done || m.Text == msg::Done;
        named = named || (m.Text.rfind(msg::CouldntSave + s.Path(), 0) == 0 && m.Text.find(reason) != std::string::npos);
    }
    Check(out, !done, "\"Done.\" was shown");
    Check(out, s.UI.Messages.size() == 1, "expected one message, got " + std::to_string(s.UI.Messages.size()));
    if (!s.UI.Messages.empty()) {
        out << "NOTE " << s.UI.Messages[0].Text << "\n";
        Check(out, named, "the message does not name the file and '" + reason + "': " + s.UI.Messages[0].Text);
    }
    Check(out, ReadFile(s.Path()) == s.Old, "the data file changed");
    Check(out, s.Folder() == folderBefore, "files were left behind or removed in the data folder");
}

class RobustDisk : public ::testing::Test {
protected:
    quelmar::test::TempDataSet Set;
};

TEST_F(RobustDisk, ReadOnlyDataFolder)
{
    // Root may write anywhere: the save runs as the user "nobody" when the tests run as root.
    namespace fs = std::filesystem;
    fs::permissions(Set.Root, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
    for (const auto& dir : {Set.ProgramDir, Set.DataDir})
        fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec);
    ChangedSet s(Set.ProgramDir, Set.DataDir, 200);
    ASSERT_TRUE(s.UI.Messages.empty());
    const auto before = s.Folder();
    fs::permissions(Set.DataDir, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);

    EXPECT_CHILD_OK(RunInChild([&](std::ostream& out) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
            out << "SKIP cannot drop root's privileges here: " << std::strerror(errno) << "\n";
            return;
        }
        if (::access(s.Path().c_str(), R_OK) != 0) {
            out << "SKIP the temporary folder is out of the user's reach: " << std::strerror(errno) << "\n";
            return;
        }
        const std::string probe = s.DataDir + "/probe";
        const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd >= 0) {
            ::close(fd);
            ::unlink(probe.c_str());
            out << "SKIP this file system lets the user write into a read-only folder\n";
            return;
        }
        const bool saved = menFileSave(s.Ctx);
        CheckFailedSave(out, s, saved, std::strerror(EACCES), before);
    }));

    // With the folder writable again, the next save succeeds.
    fs::permissions(Set.DataDir, fs::perms::owner_write, fs::perm_options::add);
    EXPECT_TRUE(menFileSave(s.Ctx));
    EXPECT_EQ(ReadFile(s.Path()), s.New);
    EXPECT_EQ(ReadFile(s.Path() + ".bak"), s.Old);
}

// A disk of its own in the child: a small tmpfs in a private mount namespace, which goes
// away with the child. `freeBytes` gives how much room is left when the save starts.
void SaveOnAFullDisk(const std::string& mountPoint, std::ostream& out,
                     const std::function<std::size_t(const ChangedSet&)>& freeBytes, bool roomEnough = false)
{
    if (::unshare(CLONE_NEWNS) != 0 || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=2m") != 0) {
        out << "SKIP cannot mount a small disk here: " << std::strerror(errno) << "\n";
        return;
    }
    const std::string programDir = mountPoint + "/program", dataDir = mountPoint + "/data";
    std::filesystem::create_directories(programDir);
    std::filesystem::create_directories(dataDir);
    ChangedSet s(programDir, dataDir, 4000);  // a data file of some 130 kB
    Check(out, s.UI.Messages.empty(), "the load showed a message");
    const auto before = s.Folder();

    // Fill the disk, then free as much as asked for.
    const std::string filler = mountPoint + "/filler";
    const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const std::string block(65536, 'x');
    off_t size = 0;
    for (;;) {
        const ssize_t n = ::write(fd, block.data(), block.size());
        if (n <= 0)
            break;
        size += n;
    }
    const std::size_t room = freeBytes(s);
    Check(out, ::ftruncate(fd, size - static_cast<off_t>(room)) == 0, "cannot free room on the disk");
    ::close(fd);

    const bool saved = menFileSave(s.Ctx);
    if (roomEnough) {
        Check(out, saved, "the save failed although the new text had room");
        Check(out, ReadFile(s.Path()) == s.New, "the save did not write the new text");
        Check(out, ReadFile(s.Path() + ".bak") == s.Old, "the save did not keep the old text as .bak");
        return;
    }
    CheckFailedSave(out, s, saved, std::strerror(ENOSPC), before);

    // Room again: the next save succeeds.
    ::unlink(filler.c_str());
    s.UI.Messages.clear();
    Check(out, menFileSave(s.Ctx), "the save after freeing the disk failed");
    Check(out, ReadFile(s.Path()) == s.New, "the later save did not write the new text");
    Check(out, ReadFile(s.Path() + ".bak") == s.Old, "the later save did not keep the old text as .bak");
}

TEST_F(RobustDisk, FullDiskBeforeTheNewFileIsWritten)
{
    // Room for half of the new text: writing the new file fails.
    EXPECT_CHILD_OK(RunInChild([&](std::ostream& out) {
        SaveOnAFullDisk(Set.Root, out, [](const ChangedSet& s) { return s.New.size() / 2; });
    }));
}

TEST_F(RobustDisk, FullDiskWithRoomForTheNewTextOnly)
{
    // Room for the new text but not for a copy of the old one: the backup is a second name
    // (a hard link) of the old file and needs no room, so the save succeeds.
    EXPECT_CHILD_OK(RunInChild([&](std::ostream& out) {
        SaveOnAFullDisk(
            Set.Root, out, [](const ChangedSet& s) { return s.New.size() + s.Old.size() / 2; }, true);
    }));
}

TEST_F(RobustDisk, FileSizeLimit)
{
    // A limit on the size of files a process may write (ulimit -f) works on every machine
    // and fails the write with "File too large".
    ChangedSet s(Set.ProgramDir, Set.DataDir, 4000);
    ASSERT_TRUE(s.UI.Messages.empty());
    const auto before = s.Folder();
    EXPECT_CHILD_OK(RunInChild([&](std::ostream& out) {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        limit.rlim_cur = limit.rlim_max = s.New.size() / 2;
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
            out << "SKIP cannot limit the file size: " << std::strerror(errno) << "\n";
            return;
        }
        const bool saved = menFileSave(s.Ctx);
        CheckFailedSave(out, s, saved, std::strerror(EFBIG), before);
    }));
    EXPECT_TRUE(menFileSave(s.Ctx));
    EXPECT_EQ(ReadFile(s.Path()), s.New);
    EXPECT_EQ(ReadFile(s.Path() + ".bak"), s.Old);
}

} // namespace

#else

TEST(RobustDisk, NeedsPosix)
{
    GTEST_SKIP() << "not on Windows: these failing disks are made with POSIX means (fork, dropping to the user nobody, a private tmpfs mount, ulimit -f)";
}

#endif
