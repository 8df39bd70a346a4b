#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/context.h"

namespace quelmar::cli {

// Exit statuses of quelmar-cli.
inline constexpr int kOk = 0;
inline constexpr int kFound = 1;     // a syntax error, a broken link, a refused save
inline constexpr int kCannotRun = 2; // usage, missing folders, unreadable or missing files

struct Invocation {
    AppContext& ctx;
    std::vector<std::string> args;  // the command's own arguments
};

using CommandFn = std::function<int(Invocation&)>;

struct CommandInfo {
    std::string usage;  // e.g. "page F E"
    CommandFn run;
};

std::map<std::string, CommandInfo>& Registry();

// Registers a command at start-up; each command file holds one. The registry is asked for
// before anything is allocated: its first use makes a failed allocation end with the
// out-of-memory message, even one this early.
struct RegisterCommand {
    RegisterCommand(const char* name, const char* usage, int (*fn)(Invocation&))
    {
        auto& registry = Registry();
        registry[name] = CommandInfo{usage, fn};
    }
};

// Loads the data set as the desktop program does at start-up. Returns kOk, or the exit
// status when the load could not run (a missing data file, an unreadable file list or
// definition).
int PlainLoad(AppContext& ctx);

// A plain load, then a check that file F (1-based) was loaded; kOk, or the exit status
// with a message on standard error.
int PlainLoadWithFile(AppContext& ctx, long long f);

// After a load: kOk when every listed file was read completely, else kCannotRun with a
// message on standard error (a block whose reading failed lists or checks a part only).
int LoadedCompletely(AppContext& ctx);

// Reads a 1-based position argument; false (with a message on standard error) when it is
// not a whole number within range.
bool ParsePosition(const std::string& text, long long& value);

// Whether the command's arguments ask for the full check ("--all").
inline bool WantsAll(const std::vector<std::string>& args)
{
    for (const auto& a : args)
        if (a == "--all")
            return true;
    return false;
}

// The full check with the options of the command line (--format, --ignore): every problem is
// printed, and the status is kFound when any was not silenced.
int RunFullCheckCommand(Invocation& inv, const std::string& command, bool syntax, bool links);

// The style setting of start-up: options.txt, else "default.css".
void ApplyStartupStyle(AppContext& ctx);

} // namespace quelmar::cli
