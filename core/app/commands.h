#pragma once

#include <string>

namespace quelmar {

struct AppContext;

// The data-path loop: the folder dialog, datapath.txt, a new load, until a data set loads.
// Cancelling the dialog throws QuitProgram.
void DataPathLoop(AppContext& ctx);

// "Reload all data files": after the OK of a warning, empties the catalogue and loads again.
void menReloadAll(AppContext& ctx);
// "Read data files again and do a syntax check": loads again and says "Ok." when it loaded.
void menReadAgainSyntCheck(AppContext& ctx);
// "Change datapath and read new files": a first cancel changes nothing; a later one quits.
void menChangeDatapath(AppContext& ctx);
// A data file (its full path) was changed by another program and the user wants it read
// again: its nodes are read anew in their places, their undo steps are dropped, and the
// list and the page show the new tree; unsaved changes of other files stay, with their
// steps. A file no load read is not touched. False when it could not be read (said).
bool ReadFileAgain(AppContext& ctx, const std::string& dataPath);
// "Start up maximized": switches the setting; returns whether its check mark shows.
bool menStartUpMax(AppContext& ctx);
// "Keep comments and layout when saving": toggles the setting; returns the new state.
bool menKeepLayout(AppContext& ctx);

} // namespace quelmar
