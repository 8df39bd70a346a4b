#pragma once

#include <string>

#include "data/structure.h"

namespace quelmar {

struct AppContext;

// Reads `text`, the text a save of top-level node S would write, through the definition of
// the file S was loaded from, exactly as the next load will, and compares the result with
// every node that file gave. Returns "" when the next load would give the same tree, else a
// short description of the first difference. Some definitions cannot be written back
// faithfully (lines read for "var", empty or other non-field lines, reordered fields, a
// start marker the reader does not pass over, blocks of the same file that are not
// written): saving them would shift every later line of the file.
std::string ReadBackDifference(AppContext& ctx, const clsStructure& S, const std::string& text);

} // namespace quelmar
