#pragma once

#include <cstdint>

#include "text/file_emu.h"

namespace quelmar {

class modParser;

// Cuts the body of the block opened at line `opening` (1-based) out of `lines`: every line
// up to the matching end_struct, each cleaned, leading empty lines dropped. Leaves `lines`
// on the line after that end_struct. Every line passed is parsed, so the variables of the
// block's "var" lines are defined and the tokenizer holds the last line passed.
clsFileEmu CutBlock(modParser& parser, clsFileEmu& lines, std::int32_t opening);

} // namespace quelmar
