/*
 * Picks a program folder by looking for files.cfg, and falls back to the executable's own folder
 * when no candidate has it.
 */
#include "app/program_folder.h"

#include <cstdlib>

#include "platform/platform.h"

namespace quelmar {

std::string DefaultProgramDir()
{
    // An empty variable counts as unset; a set one is returned unchecked.
    if (const char* env = std::getenv("QUELMAR_PROGRAM_DIR"); env && *env)
        return env;
    const std::string exeDir = platform::ExecutableDir();
    if (platform::IsRegularFile(platform::JoinPath(exeDir, "files.cfg")))
        return exeDir;
    using platform::JoinPath;
    const std::string installed = JoinPath(JoinPath(JoinPath(JoinPath(JoinPath(exeDir, ".."), "share"), "quelmar"), "demo"), "program");
    if (platform::IsRegularFile(JoinPath(installed, "files.cfg")))
        return installed;
    return exeDir;
}

} // namespace quelmar
