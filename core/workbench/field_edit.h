#pragma once

#include <string>

namespace quelmar {

struct AppContext;

// Stores a value in field I (1-based) of the node at id path P as an edit through the page
// does: the node's id follows its is_id field and its Name its name field (as when the
// element was read), the element list's row follows its element, and the change is noted
// (tree_events.h). VbError when P or I names no field.
void SetFieldValue(AppContext& ctx, const std::string& P, long long I, const std::string& value);

// Rebuilds the element list's row of top-level element E of file F when the list shows it
// and the text changed; tells the user interface.
void RefreshListRow(AppContext& ctx, int F, int E);

} // namespace quelmar
