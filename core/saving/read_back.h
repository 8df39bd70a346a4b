#pragma once

#include <cstddef>
#include <string>
#include <string_view>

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

// What the writer notes while it writes a save's text: each value, each element's first
// line and the form of each block, checked as the next load will meet them. A save whose
// text passes needs no second load of it; a form these notes do not follow asks for one.
struct WriteCheck {
    std::string FileName;            // for the messages
    std::string Problem;             // the first line that would not read back; "" when none
    bool NeedsFullReadBack = false;  // a form the notes do not follow
    // A node written holds not all of its data (see CheckedSaveText): noted by the same walk
    // of the tree that writes the text.
    bool Incomplete = false;
};

// The text of the definition line that gave the field at 0-based `fieldIndex` of the
// elements of `block`; "" when it cannot be found.
std::string DefinitionLineOfField(const clsStructure& block, std::size_t fieldIndex);

// Values as the next load will see them: a save cannot keep spaces around a value or tabs
// in it, and losing those is no reason to refuse it.
bool SameValueReadBack(std::string_view a, std::string_view b);

} // namespace quelmar
