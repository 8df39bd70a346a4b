#pragma once

#include <string>

#include "data/structure.h"

namespace quelmar {

struct AppContext;

// Appends one new element with default values ("0" for every field) to the block node N,
// built from N's BlockCommand and ScriptBlock; appends nothing when N's end marker is "0;".
void BuildNewEntry(AppContext& ctx, clsStructure& N);

// A new nested block node for the begin_struct line C with its cut definition lines L,
// holding one new element (none when its end marker is "0;").
NodePtr BuildNewSubStructure(AppContext& ctx, const SharedText& C, const clsFileEmu& L);

} // namespace quelmar
