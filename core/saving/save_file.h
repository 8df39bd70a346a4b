#pragma once

#include <string>

namespace quelmar {

struct AppContext;
struct clsStructure;

// Saves top-level node `file` (1-based position in Files) to the data file it was read
// from, with every check and question of a save; "Done." when `announce`. True after a save
// that fully succeeded; false after a refusal, a No or a failure (shown; the folder is as
// it was).
bool SaveFileNode(AppContext& ctx, int file, bool announce);

// "Save all changed files": saves every top-level node with unsaved changes, in order, and
// stops at the first that is not saved. True when all were saved.
bool menSaveAllChanged(AppContext& ctx);

// Before anything throws the tree away: with unsaved changes, asks whether to save them
// (all), discard them or cancel. True when the caller may go on; false with Cancel or when
// a save did not succeed. Without unsaved changes it asks nothing and gives true.
bool ConfirmDiscardChanges(AppContext& ctx);

// True while any top-level node has unsaved changes.
bool HasUnsavedChanges(const AppContext& ctx);

// The full path of the data file top-level node `node` was read from; "" when no load
// read it.
std::string SourceDataFile(const AppContext& ctx, const clsStructure* node);

// A load has just replaced the tree: history and unsaved-changes flags start afresh.
void StartNewHistory(AppContext& ctx);

} // namespace quelmar
