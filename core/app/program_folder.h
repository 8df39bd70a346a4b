#pragma once

#include <string>

namespace quelmar {

// The program folder when none is given: QUELMAR_PROGRAM_DIR, else the executable's
// folder; an installed program (bin/quelmar-cli with no files.cfg beside it) uses the
// definitions installed with it, share/quelmar/demo/program.
std::string DefaultProgramDir();

} // namespace quelmar
