#pragma once

namespace quelmar {

struct AppContext;

// "Add new Entry to shown file": asks for the id, appends a new element, rebuilds the list.
// Refusals and failures are shown and leave the file as it was.
void menAddNewEntry(AppContext& ctx);
// "Delete selected Entry": asks, removes the selected element of the shown file, rebuilds
// the list and shows the element now in that row (the last row when the last one went; an
// empty page when none is left). Does nothing while no row is selected.
void menFileDelEntry(AppContext& ctx);

} // namespace quelmar
