#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "workbench/field_ref.h"

namespace quelmar {

struct AppContext;

// Every field of every loaded file whose value contains `text`, letter case ignored (ASCII
// letters; other bytes compare as they are). In file-list order, element order and the
// order the page shows the fields. An empty text matches every field.
std::vector<FieldRef> FindInAllFiles(AppContext& ctx, std::string_view text);

// "Search in all files" (Ctrl+Shift+F): asks for a text and hands the matches to the user
// interface's results panel; the status bar says when nothing was found.
void menSearchAllFiles(AppContext& ctx);

} // namespace quelmar
