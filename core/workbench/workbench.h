#pragma once

#include <set>
#include <string>
#include <vector>

#include "workbench/history.h"
#include "workbench/reverse_links.h"

namespace quelmar {

struct AppContext;

// The program-wide state of the modder's tools.
struct Workbench {
    ReverseLinkIndex Refs;
    ViewHistory History;
    // Id paths of the nested tables that the shown page shows whole after their "show
    // all" link; forgotten when another element is shown.
    std::set<std::string> ShownWhole;
    int ShownWholeFile = 0, ShownWholeElement = 0;
    // Set while Back or Forward shows an element, so that it is not remembered again.
    bool Travelling = false;
    // The last text of "Search in all files", offered again.
    std::string SearchAllText;
};

Workbench& WorkbenchOf(AppContext& ctx);

// The page of element E of file F went on show (`anew`: not a refresh of the same page):
// remembered for Back and Forward unless they show it, and told to the user interface.
void NoteElementShown(AppContext& ctx, int F, int E, bool anew);

} // namespace quelmar
