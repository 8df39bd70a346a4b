#pragma once

#include <string>
#include <string_view>

#include "data/structure.h"

namespace quelmar {

struct AppContext;

// The HTML of field I (1-based) of node St: the value, with the meaning of "mch" and "par"
// values, or a link to the element a link value names.
std::string FormatValue(AppContext& ctx, const clsStructure& St, int I);

// A link to the element of file FileName (without ".dat") whose id is WantedId, or an
// error text containing "ERR".
std::string ResolveLink(AppContext& ctx, const std::string& FileName, const std::string& WantedId);

// The same, appended to a page under construction.
void AppendFormatValue(AppContext& ctx, std::string& out, const clsStructure& St, int I);
void AppendResolveLink(AppContext& ctx, std::string& out, std::string_view FileName, std::string_view WantedId);

// The meaning of field I's value; "" when none. Leaves the tokenizer on the field's line.
std::string ResolveParameter(AppContext& ctx, const clsStructure& St, int I);

} // namespace quelmar
