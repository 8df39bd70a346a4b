#pragma once

#include <string>

namespace quelmar {

struct AppContext;

// Every change of the tree that the workbench's indexes and history must hear of goes
// through these notes: the dispatcher, add, delete and duplicate call them, and so must
// every other editor of the tree (undo and redo included). Positions count from 1 and are
// those after the change. Cheap when nothing was built yet.

// A field value, or a nested block, of top-level element E of file F changed.
void NoteElementChanged(AppContext& ctx, int F, int E);
// The same for the node an id path names ("F-E-..."); a path of fewer than two parts, or
// one that is not a path, notes nothing.
void NoteNodeChanged(AppContext& ctx, const std::string& idPath);
// A top-level element was inserted at position E of file F.
void NoteElementInserted(AppContext& ctx, int F, int E);
// The top-level element at position E of file F was removed.
void NoteElementRemoved(AppContext& ctx, int F, int E);
// The whole tree was replaced (load, reload).
void NoteTreeReplaced(AppContext& ctx);

} // namespace quelmar
