#pragma once

#include <string>

#include "data/structure.h"

namespace quelmar {

struct AppContext;

// How deep blocks may nest before a block fails as "out of stack space": deeper nesting
// only comes from broken or hostile definitions.
inline constexpr int kMaxBlockDepth = 1000;

// Reads one block of the open data file (ctx.Reader) through its body: one pass over the
// body per element. Returns nothing after a failure, which it has already shown.
NodePtr ReadStructure(AppContext& ctx, const SharedText& header, int depth, clsFileEmu& body,
                      const std::string& lastLine);

} // namespace quelmar
