#pragma once

#include <string>
#include <vector>

namespace quelmar {

struct AppContext;

// The entry picker's logic: the rows, the selection and what OK and Cancel do. The user
// interface shows Rows, lets the user select one (ListIndex) and calls cmdOK or cmdCancel;
// the modal showing ends when Hidden becomes true.
class frmSelectEntry {
public:
    explicit frmSelectEntry(AppContext& ctx) : ctx_(ctx) {}

    std::string SelectedId;
    bool NoMinus1 = false;

    std::vector<std::string> Rows;  // row 0 is the "-1" row once a file was listed
    int ListIndex = -1;             // selected row, -1 for none
    bool Hidden = true;

    // True once OK on an element row or an allowed "-1" row, or Cancel, set SelectedId
    // during the current showing: OK without a selection and the close box choose nothing.
    bool Chose = false;

    // The filter box: only rows whose id or name contains Filter (letter case ignored) are
    // shown; the "-1" row only while the filter is empty. Visible holds the shown rows'
    // numbers (into Rows) in order. When the selected row is filtered out, the selection
    // moves to the first shown element row (none when no row is shown).
    std::string Filter;
    std::vector<int> Visible;
    void SetFilter(const std::string& text);
    // A double-click on row `row` (into Rows) chooses it as OK would.
    void DoubleClick(int row);

    void ShowFile(const std::string& fileName);
    void SelectId(const std::string& id);
    void cmdOK();
    void cmdCancel();
    // Called by the user interface when the window is closed through its frame.
    void CloseBox() { Hidden = true; }
    // Called before each modal showing.
    void BeginShowing()
    {
        Hidden = false;
        Chose = false;
    }

private:
    AppContext& ctx_;
    int listedFile_ = 0;  // 1-based position in Files of the listed file; 0 for none
};

} // namespace quelmar
