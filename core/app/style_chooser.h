#pragma once

#include <memory>
#include <string>
#include <vector>

namespace quelmar {

struct AppContext;

// The style chooser's logic: the list of style sheets and what a click, OK, Cancel and the
// close box do. The user interface shows Rows, reports clicks through List1_Click and calls
// cmdOK, Command1 (Cancel) or CloseBox; the modal showing ends when Hidden becomes true.
class frmChooseStyle {
public:
    // Keeps the present StyleFile and lists "default.css" first, then every other ".css" file
    // of the program folder in the order of the folder listing.
    explicit frmChooseStyle(AppContext& ctx);

    std::vector<std::string> Rows;
    int ListIndex = -1;  // selected row, -1 for none
    bool Hidden = true;
    bool Discarded = false;  // closed through its close box
    std::string StyleAtOpening;

    void List1_Click(int row);
    void cmdOK();
    void Command1();  // Cancel
    void CloseBox();
    void BeginShowing()
    {
        Hidden = false;
        Discarded = false;
    }

private:
    AppContext& ctx_;
};

// "Choose Style": builds the dialog when there is none, shows it modally, and keeps the
// selected style. `dialog` outlives one use: it stays built after Cancel or an OK without a
// selection, and is discarded after a choice or the close box.
void menChooseStyle(AppContext& ctx, std::unique_ptr<frmChooseStyle>& dialog);

// The file names of the program folder that the chooser lists after "default.css".
std::vector<std::string> ListStyleFiles(const std::string& programDir);

} // namespace quelmar
