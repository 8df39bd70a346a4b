#pragma once

#include <string>

namespace quelmar {

struct AppContext;

// What start-up leaves for the main window to apply before it is first shown.
struct StartupResult {
    std::string Caption;
    bool StartMaximized = false;  // open maximized, with the check mark on "Start up maximized"
};

// "Quelmar File Viewer build " + major-minor-revision of the running program.
std::string MainCaption(const AppContext& ctx);

// The start-up of the main window: data path (datapath.txt or the folder dialog, until a
// data set loads), options.txt, the start page in temp.html, the first file's elements in
// the list. Throws QuitProgram when the data path in datapath.txt does not exist or the
// folder dialog is cancelled; nothing has been written then.
StartupResult Form_Load(AppContext& ctx);

// The question before the main window closes. options.txt is written whatever the answer;
// true means the closing is cancelled.
bool Form_QueryUnload(AppContext& ctx);

// The main window closes: every other window of the program is unloaded.
void Form_Unload(AppContext& ctx);

// Places of List1 and IE, in twips, for a client area of the given size.
struct Form1Layout {
    int ListLeft = 0, ListTop = 0, ListWidth = 0, ListHeight = 0;
    int IELeft = 0, IETop = 0, IEWidth = 0, IEHeight = 0;
};
inline constexpr int List1DesignWidth = 2655;
inline constexpr int List1DesignHeight = 3570;
// The view never gets a negative width: a window narrower than the list shows the list alone.
Form1Layout LayoutForm1(int innerWidth, int innerHeight);

// Writes datapath.txt anew with `path` as its one line; false when it cannot be written.
bool WriteDataPathFile(AppContext& ctx, const std::string& path);

// Empties the catalogue and loads the data set again; true when a listed file was missing.
bool ReloadFiles(AppContext& ctx);

} // namespace quelmar
