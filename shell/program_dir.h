#pragma once

#include <string>

namespace quelmar::shell {

// The program folder: the one given, else QUELMAR_PROGRAM_DIR, else the executable's
// folder; as a full path when it exists.
std::string ResolveProgramDir(const std::string& given);
bool IsFolder(const std::string& path);

} // namespace quelmar::shell
