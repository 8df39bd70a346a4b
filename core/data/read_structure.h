#pragma once

#include <string>

#include "data/structure.h"

namespace quelmar {

struct AppContext;

// How deep blocks may nest before a block fails as "out of stack space": deeper nesting
// only comes from broken or hostile definitions.
inline constexpr int kMaxBlockDepth = 1000;

// How many elements that read no data line one top-level block may hold, nested ones
// included. Such an element repeats up to the limit of elements, and nested blocks multiply
// the repeats (32000 empty elements each holding 32000 more); past this many the block fails
// as out of memory, before the memory is gone.
inline constexpr long kMaxEmptyElements = 250000;

// Reads one block of the open data file (ctx.Reader) through its body: one pass over the
// body per element. Returns nothing after a failure, which it has already shown.
NodePtr ReadStructure(AppContext& ctx, const SharedText& header, int depth, clsFileEmu& body,
                      const std::string& lastLine);

} // namespace quelmar
