// quelmar-cli: the headless tool for modders' scripts and CI.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "app/program_folder.h"
#include "app/state_folder.h"
#include "cli_ui.h"
#include "commands.h"
#include "data/loader.h"
#include "messages.h"
#include "platform/platform.h"
#include "saving/file_system.h"
#include "text/vb_error.h"

namespace quelmar::cli {

namespace {

// Ends the program as a failed allocation does: the message, exit status 2. Allocates nothing.
[[noreturn]] void outOfMemoryNow()
{
    std::cout.flush();  // what came before, also where the stream is not synced with stdio
    std::fputs(msg::NotEnoughMemory, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    std::_Exit(kCannotRun);
}

// An allocation can fail where no exception may pass (a destructor, a function that must not
// throw), and under a tight limit the runtime cannot even make the exception: both end here
// instead of in an abort.
[[noreturn]] void onTerminate()
{
    const std::exception_ptr failure = std::current_exception();
    if (!failure)
        outOfMemoryNow();
    try {
        std::rethrow_exception(failure);
    } catch (const std::bad_alloc&) {
        outOfMemoryNow();
    } catch (...) {
    }
    std::abort();
}

} // namespace

std::map<std::string, CommandInfo>& Registry()
{
    // The commands register themselves before main runs; so does the end above.
    static const std::terminate_handler before = std::set_terminate(onTerminate);
    (void)before;
    static std::map<std::string, CommandInfo> registry;
    return registry;
}

bool ParsePosition(const std::string& text, long long& value)
{
    if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos) {
        std::cerr << "quelmar-cli: not a position: " << text << "\n";
        return false;
    }
    value = std::stoll(text);
    return true;
}

int PlainLoad(AppContext& ctx)
{
    if (LoadAllFiles(ctx)) {
        std::cerr << "quelmar-cli: a listed data file is missing in " << ctx.DataPath << "\n";
        return kCannotRun;
    }
    if (!ctx.LoadProblems.empty()) {
        for (const auto& p : ctx.LoadProblems)
            std::cerr << "quelmar-cli: cannot read " << p.Path << ": " << p.Reason << "\n";
        return kCannotRun;
    }
    return kOk;
}

int LoadedCompletely(AppContext& ctx)
{
    if (ctx.ReadFailures == 0)
        return kOk;
    std::cerr << "quelmar-cli: " << msg::LoadFailedBlocks << " (" << ctx.ReadFailures << " block"
              << (ctx.ReadFailures == 1 ? "" : "s") << ")\n";
    return kCannotRun;
}

int PlainLoadWithFile(AppContext& ctx, long long f)
{
    if (int status = PlainLoad(ctx); status != kOk)
        return status;
    if (f < 1 || static_cast<std::size_t>(f) > ctx.Files.Count()) {
        std::cerr << "quelmar-cli: there is no file " << f << " (" << ctx.Files.Count() << " loaded)\n";
        return kCannotRun;
    }
    return kOk;
}

} // namespace quelmar::cli

namespace {

using namespace quelmar;

bool isDir(const std::string& path) { return platform::IsFolder(path); }

// Ends the process once the command is done and its output is out. Every file a command
// writes is closed by then (the load's log too, which a check that stops at a fault leaves
// open) and no lock is held; what is left is memory, and freeing a loaded tree node by node
// would take longer than many a command itself.
[[noreturn]] void endNow(AppContext& ctx, int status)
{
    if (ctx.LoadLog.is_open())
        ctx.LoadLog.close();
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    std::_Exit(status);
}

void usage(std::ostream& os)
{
    os << "usage: quelmar-cli [--program-dir DIR] [--data-path DIR] COMMAND [ARGS...]\n\ncommands:\n";
    for (const auto& [name, info] : cli::Registry())
        os << "  " << info.usage << "\n";
}

int run(int argc, char** argv)
{
    // Pages and lists go out byte for byte: CR LF stays CR LF on every platform.
    platform::SetBinaryMode(stdout);
    platform::SetBinaryMode(stderr);
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string programDir, dataPath;
    std::size_t i = 0;
    for (; i < args.size(); ++i) {
        if (args[i] == "--program-dir" || args[i] == "--data-path") {
            if (i + 1 >= args.size()) {
                std::cerr << "quelmar-cli: " << args[i] << " needs a folder\n";
                return cli::kCannotRun;
            }
            (args[i] == "--program-dir" ? programDir : dataPath) = args[i + 1];
            ++i;
        } else if (args[i] == "--help" || args[i] == "-h") {
            usage(std::cout);
            return cli::kOk;
        } else {
            break;
        }
    }
    if (i >= args.size()) {
        usage(std::cerr);
        return cli::kCannotRun;
    }
    const std::string command = args[i];
    auto found = cli::Registry().find(command);
    if (found == cli::Registry().end()) {
        std::cerr << "quelmar-cli: unknown command: " << command << "\n";
        usage(std::cerr);
        return cli::kCannotRun;
    }

    if (programDir.empty())
        programDir = DefaultProgramDir();
    if (!isDir(programDir)) {
        std::cerr << "quelmar-cli: the program folder does not exist: " << programDir << "\n";
        return cli::kCannotRun;
    }
    cli::CliUserInterface ui;
    AppContext ctx(ui);
    ctx.ProgramDir = FileSystem::Real().Resolve(programDir);
    ChooseStateFolder(ctx);
    if (dataPath.empty()) {
        std::string text;
        if (ReadWholeFile(ctx.SettingFile("datapath.txt"), text)) {
            auto end = text.find_first_of("\r\n");
            dataPath = text.substr(0, end);
        }
    }
    if (dataPath.empty()) {
        std::cerr << "quelmar-cli: no data path: give --data-path or write it into " << ctx.StateFile("datapath.txt")
                  << "\n";
        return cli::kCannotRun;
    }
    if (!isDir(dataPath) && platform::IsForeignPath(dataPath)) {
        std::cerr << "quelmar-cli: the data path is a Windows path, which names no folder on this system: " << dataPath
                  << "\n";
        return cli::kCannotRun;
    }
    if (!isDir(dataPath)) {
        std::cerr << "quelmar-cli: the data path is not a folder: " << dataPath << "\n";
        return cli::kCannotRun;
    }

    ctx.DataPath = FileSystem::Real().Resolve(dataPath);
    cli::Invocation inv{ctx, std::vector<std::string>(args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end())};
    int status = cli::kOk;
    try {
        status = found->second.run(inv);
    } catch (const QuitProgram& quit) {
        status = quit.Code;
    }
    endNow(ctx, status);
}

} // namespace

int main(int argc, char** argv)
{
    // A failed allocation anywhere ends the command with a message; a save replaces its file
    // only once the new file is whole, and a new file left half written is removed as the
    // failure passes, so nothing is half written.
    try {
        return run(argc, argv);
    } catch (const std::bad_alloc&) {
        quelmar::cli::outOfMemoryNow();
    }
}
