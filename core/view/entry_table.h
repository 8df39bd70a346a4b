#pragma once

#include <set>
#include <string>

#include "data/structure.h"

namespace quelmar {

struct AppContext;

// The HTML table of node St (fields, then nested nodes with their own tables); idStr is
// St's id path. Level is the nesting level of the table (1 for an element's own table).
std::string GetTable(AppContext& ctx, const clsStructure& St, const std::string& idStr, int level = 1);
// The same, appended to a page under construction.
void AppendTable(AppContext& ctx, std::string& out, const clsStructure& St, const std::string& idStr, int level = 1);

// The same with the view's row limit (see BuildViewPage); `shownWhole` holds the id paths of
// tables shown whole, and may be null.
void AppendViewTable(AppContext& ctx, std::string& out, const clsStructure& St, const std::string& idStr,
                     const std::set<std::string>* shownWhole, int level = 1);

// The node an id path names ("F-E-..."); VbError when a part is no number or a position
// lies outside its collection.
clsStructure& GetStructure(AppContext& ctx, const std::string& Path);

} // namespace quelmar
