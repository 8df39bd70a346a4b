#pragma once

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
// "Start up maximized": switches the setting; returns whether its check mark shows.
bool menStartUpMax(AppContext& ctx);

} // namespace quelmar
