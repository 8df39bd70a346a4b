#pragma once

namespace quelmar {

struct AppContext;

// "Add new Entry to shown file": asks for the id, appends a new element, rebuilds the list.
void menAddNewEntry(AppContext& ctx);
// "Delete selected Entry": asks, removes the selected element of the shown file, rebuilds
// the list.
void menFileDelEntry(AppContext& ctx);

} // namespace quelmar
