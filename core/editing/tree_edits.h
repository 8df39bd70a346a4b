#pragma once

#include <string>
#include <vector>

#include "data/structure.h"

namespace quelmar {

struct AppContext;

// The few ways an edit changes the tree, in one place: undo and redo keep only what these
// hand out (values, ids, detached element subtrees, positions), never the tree's records,
// so they stay the same whatever layout the tree has.

// Where a node lies: the 1-based position of its top-level node in Files, then the 1-based
// positions in SubStructs down to it.
using TreePath = std::vector<long long>;

// A path as the page's targets write it ("3-2-1"); VbError when malformed or outside.
TreePath ParseTreePath(AppContext& ctx, const std::string& path);
clsStructure& NodeAt(AppContext& ctx, const TreePath& path);

// An element taken out of its block, with everything below it.
using DetachedElement = NodePtr;
DetachedElement TakeElement(clsStructure& block, long long position);
// Puts an element back at a 1-based position (Count + 1 appends).
void PutElement(clsStructure& block, long long position, DetachedElement element);

} // namespace quelmar
