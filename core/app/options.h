#pragma once

namespace quelmar {

struct AppContext;

// Reads options.txt of the program folder (style sheet, start maximized, the list's width
// the user gave it, a hidden "Referenced by" panel); a later line overrides an earlier one.
// Then an empty StyleFile becomes "default.css".
void ReadOptions(AppContext& ctx);

// Writes options.txt anew from StyleFile and StartMaximized, ListWidth once the user has
// set one and ReferencesHidden when set; false when it cannot be written.
bool WriteOptions(AppContext& ctx);

} // namespace quelmar
