#pragma once

#include <string>
#include <vector>

namespace quelmar::test {

struct ProcessRun {
    int ExitStatus = -1;  // -1 when the child did not exit normally
    std::string Out;      // standard output, byte for byte
    std::string Err;      // standard error
};

// Runs `exe` with `args` as a child process, with an empty standard input, and collects
// both output streams whole: declared here, one implementation per platform.
inline ProcessRun RunProcess(const std::string& exe, const std::vector<std::string>& args);

} // namespace quelmar::test

#ifdef _WIN32
#include "process_windows.h"
#else
#include "process_posix.h"
#endif
