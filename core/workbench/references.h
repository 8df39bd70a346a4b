#pragma once

#include <string>
#include <vector>

#include "workbench/field_ref.h"

namespace quelmar {

struct AppContext;

// Every field of every loaded file that links to element E of file F (see ReverseLinkIndex).
std::vector<FieldRef> ReferencesTo(AppContext& ctx, int F, int E);

// Shows the element that holds a field (as following a link to it does) and asks the user
// interface to mark the field's row. Tables of the page that would hide the row behind
// their "show all" row are shown whole (OpenTablesTo).
void ShowFieldRef(AppContext& ctx, const FieldRef& ref);

// Makes the next page of element ref.Element of file ref.File show whole every nested table
// that would hide the row of field ref.Field of the node at ref.Path behind its "show all"
// row. For any caller that shows an element to bring one field's row into sight. False when
// ref names no element.
bool OpenTablesTo(AppContext& ctx, const FieldRef& ref);

// The delete question for a top-level element: the usual text, and a second line
// "N elements link to this one." when N > 0.
std::string DeleteQuestion(AppContext& ctx, int F, int E);

} // namespace quelmar
