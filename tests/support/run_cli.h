#pragma once

#include <string>
#include <vector>

#include "process.h"

namespace quelmar::test {

using CliRun = ProcessRun;

// Runs the quelmar-cli binary (QUELMAR_CLI_PATH unless `program` is given) with `args` as a
// child process, with an empty standard input, and collects both output streams whole.
inline CliRun RunCli(const std::vector<std::string>& args, const std::string& program = std::string())
{
#ifdef QUELMAR_CLI_PATH
    const std::string exe = program.empty() ? std::string(QUELMAR_CLI_PATH) : program;
#else
    const std::string exe = program;
#endif
    return RunProcess(exe, args);
}

} // namespace quelmar::test
