#pragma once

#include <set>
#include <string>

#include "data/structure.h"
#include "saving/text_pieces.h"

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

// An element's table (level 1; with the view's limit when `forView`), handed on as it is
// made: whenever `out` holds about kPagePiece bytes, they go to `sink` and `out` starts
// again. What `out` held before is the first piece's start; the last piece stays in `out`.
// So a table of many megabytes is never held whole, and it is made in the same megabyte
// or so of memory throughout, warm in the cache.
inline constexpr std::size_t kPagePiece = 1u << 20;
void AppendTableInPieces(AppContext& ctx, std::string& out, const clsStructure& St, const std::string& idStr,
                         bool forView, const std::set<std::string>* shownWhole, const TextPieces::Sink& sink);

// The node an id path names ("F-E-..."); VbError when a part is no number or a position
// lies outside its collection.
clsStructure& GetStructure(AppContext& ctx, const std::string& Path);

} // namespace quelmar
