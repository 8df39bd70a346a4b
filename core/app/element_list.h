#pragma once

#include <string>
#include <vector>

namespace quelmar {

// The main window's element list List1: rows counted from 0, one selected row or none.
struct ElementList {
    std::vector<std::string> Rows;
    int ListIndex = -1;  // -1: no row selected

    int ListCount() const { return static_cast<int>(Rows.size()); }
};

} // namespace quelmar
