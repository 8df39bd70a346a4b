#pragma once

#include <string>

namespace quelmar {

struct AppContext;

// "Add new Entry to shown file": asks for the id, appends a new element, rebuilds the list.
// Refusals and failures are shown and leave the file as it was.
void menAddNewEntry(AppContext& ctx);
// "Delete selected Entry": asks, removes the selected element of the shown file, rebuilds
// the list and shows the element now in that row (the last row when the last one went; an
// empty page when none is left). Does nothing while no row is selected.
// The question names how many elements link to the one to go (workbench/references.h).
void menFileDelEntry(AppContext& ctx);
// "Duplicate selected Entry": asks the new id as Add does and appends a copy of the selected
// element with that id; the list shows the copy selected.
void menDuplicateEntry(AppContext& ctx);
// The id that Add and Duplicate propose: one more than the greatest whole-number id of the
// shown file's elements, "1" when it has none.
std::string NextFreeId(AppContext& ctx);

} // namespace quelmar
