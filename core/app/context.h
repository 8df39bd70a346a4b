#pragma once

#include <cstdint>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/element_list.h"
#include "app/splash.h"
#include "data/log_file.h"
#include "data/structure.h"
#include "saving/disk_record.h"
#include "text/parser.h"
#include "user_interface.h"

namespace quelmar {

class DataFileReader;
class EditHistory;
class frmSelectEntry;
class FileSystem;
class LinkIndex;
class ProblemSink;
struct Workbench;

// A file a load could not read (files.cfg, a definition file, a data file that exists but
// cannot be opened): shown to the user, and kept for quelmar-cli's exit status.
struct LoadProblem {
    std::string Path;
    std::string Reason;
};

// Which top-level nodes one name of the file list gave, and the variables as they were
// when its definition was read: what reading the same file again needs.
struct LoadedSource {
    std::string Name;
    std::vector<std::string> VarNames;
    std::vector<std::string> VarValues;
    std::vector<const clsStructure*> Nodes;  // compared, never followed: Files owns them
    // The data file's bytes as read: the lines a save keeps as they were. Kept by a load
    // that keeps the layout; otherwise read again when a save first needs them.
    std::shared_ptr<const std::string> Bytes;
    std::string Definition;  // the definition's text as read
    std::uint64_t Size = 0;  // of the bytes read, and their HashBytes
    std::uint64_t Hash = 0;
};

// The program-wide state: one instance for the desktop program or a CLI run; every test
// makes its own. Routines take it explicitly.
struct AppContext {
    explicit AppContext(IUserInterface& ui);
    AppContext(IUserInterface& ui, FileSystem& fs);  // tests: file operations that fail on purpose
    ~AppContext();
    AppContext(const AppContext&) = delete;
    AppContext& operator=(const AppContext&) = delete;

    IUserInterface& UI;
    FileSystem& FS;  // file operations of the save; tests put a failing one in

    // The program folder (files.cfg, definitions, style sheets, settings, log.txt,
    // temp.html) and the command line ("", "checkall" or one data file's name).
    std::string ProgramDir;
    std::string CommandLine;

    // The one tokenizer.
    modParser Parser;

    // The catalogue of top-level block nodes.
    FileCatalogue Files;

    // Settings.
    std::string DataPath;
    std::string StyleFile;
    bool StartMaximized = false;
    int ListWidth = 0;  // the element list's width the user gave it (twips); 0: the start size
    bool ReferencesHidden = false;  // the "Referenced by" panel hidden by the user
    // Saves write every line the load read as it was read (comments, indentation), not in
    // the game's own format.
    bool KeepLayout = false;
    // A data file of at least this many bytes is saved piece by piece as its text is made,
    // never held whole; a smaller one's text is made once and held (quicker).
    std::size_t SaveInPiecesFrom = std::size_t(32) << 20;

    // Shared state of a load.
    bool SyntaxCheckMode = false;
    std::string CurrentFileName;
    std::string CurrentBlockName;
    DataFileReader* Reader = nullptr;  // the open data file while one is read
    LogFile LoadLog;
    std::vector<LoadProblem> LoadProblems;  // of the last load
    int ReadFailures = 0;                   // blocks of the last load that failed
    std::vector<LoadedSource> LoadedSources;
    long EmptyElements = 0;                 // of the top-level block being read: elements that read no data line
    ProblemSink* Problems = nullptr;        // set while a full check collects every problem
    // From how many bytes of data files a load reads files on threads of their own, each
    // through a context of its own (loader.cpp); below it one thread is quicker.
    std::uint64_t ReadAheadFrom = std::uint64_t(1) << 20;
    int FilesReadAhead = 0;  // of the last load: data files kept as read on such a thread
    // A top-level list of a data file with this many bytes or more behind its start per
    // thread is read in parts on threads of their own, up to four (read_structure.cpp); 0
    // reads every list on one thread.
    std::uint64_t ReadInPartsFrom = std::uint64_t(3) << 19;
    int ListPartsKept = 0;  // parts of lists kept as read on such a thread, since the context was made
    // Whether a check of every link finds the broken ones first, on threads of their own
    // (link_check.cpp); tests compare it with the walk that asks of every field in turn.
    bool FindLinksAhead = true;

    // Windows the core fills.
    frmSplash Splash;
    ElementList List1;
    std::unique_ptr<frmSelectEntry> Picker;  // loaded or not

    // Raised by every change of the tree's shape or of an element's id (load, reload, add,
    // delete), so that lookups may keep an index between changes.
    unsigned long TreeVersion = 0;
    // ResolveLink's index of file names and ids, kept between calls (view/link_index.h).
    std::shared_ptr<LinkIndex> Links;
    // The modder's tools: who links here, history, layout (workbench/workbench.h).
    std::shared_ptr<Workbench> Work;

    // Page builder and editing.
    int ShownFileIndex = 0;  // 1-based position in Files; 0 before any file was shown
    bool EditAborted = false;

    // Link checker and search.
    int LinkCheckLevel = 0;
    std::string LinkCheckCurrentId;
    std::string SearchText;

    // Undo, redo and which top-level nodes have unsaved changes; started afresh by a load.
    std::unique_ptr<EditHistory> History;
    // What each loaded data file (by its path) was on disk when read or last saved.
    std::map<std::string, DiskRecord> DiskRecords;
    // Raised by every load; the page in temp.html was built from the tree of load
    // PageGeneration, and a link of a page from an older tree must not act on this one.
    unsigned long LoadGeneration = 0;
    unsigned long PageGeneration = 0;

    // Writer's nesting level.
    int WriteLevel = 0;

    // Program version, for the caption.
    int VersionMajor;
    int VersionMinor;
    int VersionRevision;

    // Full paths of files in the program folder and the data path.
    std::string ProgramFile(const std::string& name) const;
    std::string DataFile(const std::string& name) const;

    // Where the program writes temp.html, log.txt, options.txt and datapath.txt: the user's
    // state folder when the program folder cannot be written (an installed program), ""
    // for the program folder itself (app/state_folder.h).
    std::string StateDir;
    // The full path such a file is written to.
    std::string StateFile(const std::string& name) const;
    // The full path such a file is read from: the state folder's copy, else the program
    // folder's (an installed program may come with one).
    std::string SettingFile(const std::string& name) const;

    // A message box with the program's title when no title is given.
    MsgResult MsgBox(const std::string& text, MsgButtons buttons = MsgButtons::OK, MsgIcon icon = MsgIcon::None,
                     const std::string& title = std::string());

    // The splash window: load (reuse when loaded), show, repaint, unload.
    void SplashLoad();
    void SplashShow();
    void SplashRepaint();
    void SplashUnload();
};

} // namespace quelmar
