/*
 * Picks the program folder and tests folders through the platform layer; a path that is no folder
 * comes back unchanged.
 */
#include "program_dir.h"

#include "app/program_folder.h"
#include "platform/platform.h"

namespace quelmar::shell {

bool IsFolder(const std::string& path) { return platform::IsFolder(path); }

std::string ResolveProgramDir(const std::string& given)
{
    const std::string dir = given.empty() ? DefaultProgramDir() : given;
    return IsFolder(dir) ? platform::ResolvePath(dir) : dir;
}

} // namespace quelmar::shell
