/*
 * Supplies the texts of dialogs, pages and reports as compile-time string constants, without logic
 * or state. Many are fragments that get joined with names, ids or each other, so a space at either
 * end is part of the wording, and some carry HTML for pages. A few are more than wording: file
 * names, the picker's abort value and the empty page's address are used by the program itself, so
 * changing their letters changes behaviour.
 */
#pragma once

// Every fixed text the program shows or writes, kept in one place so that code and tests
// use the same letters. Some are German, as the program has always shown them.
namespace quelmar::msg {

// The same name is spelled out again in StartPageHeading and CaptionBuild, so a new title has to
// be changed in all three.
inline constexpr const char* ProgramTitle = "Quelmar File Viewer";
inline constexpr const char* CrLf = "\r\n";

// Line buffer
inline constexpr const char* EndOfStream = "fehler:AtEndOfStream";

// Reader and loader
inline constexpr const char* ReadPastEnd = "\r\nEinlesen hinter Dat.Ende, weiter.";
inline constexpr const char* ErrorPrefix = "Fehler ";
inline constexpr const char* EntrySuffix = "-entry";
inline constexpr const char* EndOfFileList = "end_of_file;";
inline constexpr const char* CheckAll = "checkall";
inline constexpr const char* LoadingFiles = "loading files...";
inline constexpr const char* SyntaxOk = "Syntax check: no errors found";
inline constexpr const char* SyntaxCheckerTitle = "Syntax Checker";
// Works with DotDatIn: this text, a name, ".dat in " and a folder make one sentence, so the name
// goes in without its extension.
inline constexpr const char* CouldntFind = "Couldn't find the file ";
inline constexpr const char* DotDatIn = ".dat in ";
inline constexpr const char* SelectCorrectPath = "You can now select the correct datapath.";
inline constexpr const char* AbortQuits = "When you abort the following dialog, the program will quit.";
inline constexpr const char* CantReadFileList = "Couldn't read the file list ";
inline constexpr const char* CantReadDefinition = "Couldn't read the definition file ";
inline constexpr const char* CantOpenDataFile = "Couldn't open the data file ";
inline constexpr const char* FileNotLoaded = "The file is not loaded.";

// Syntax error report
inline constexpr const char* FoundErrorTitle = "Found Error";
inline constexpr const char* MissingSemicolon = "Missing ';'";
inline constexpr const char* NoInteger = "Value is no integer number.";
inline constexpr const char* DecimalInsteadOfInteger = "Value is decimal instead of integer.";
inline constexpr const char* NotANumber = "Value is not a number.";
inline constexpr const char* BadStartMarker = "Error in block start marker.";
inline constexpr const char* BadEndMarker = "Error in block end marker.";

// Navigation, editing
inline constexpr const char* EnterNewValue = "Enter the new value for ";
inline constexpr const char* ReallyDelete = "Really delete this?";
inline constexpr const char* DeleteTitle = "Delete";
inline constexpr const char* EditValueCaption = "Edit Value";
inline constexpr const char* WrongWayText = "Use the \"Abort\"-Button or ESC.";
inline constexpr const char* WrongWayTitle = "Wrong Way ;)";
inline constexpr const char* PickerCaption = "Edit: Select Element";
// Row 0 of the picker when NoMinus1 is false; choosing it gives the id "-1".
inline constexpr const char* MinusOneNothing = "-1 nothing";
// Takes row 0 when NoMinus1 is true. The row is kept rather than left out, so that row numbers
// equal the elements' 1-based positions in both cases.
inline constexpr const char* MinusOneInvalidRow = "(-1 is invalid)";
// Shown when OK is pressed on row 0 while NoMinus1 is true; the picker stays open afterwards.
inline constexpr const char* MinusOneInvalid = "-1 is invalid.";
// frmSelectEntry::cmdCancel puts this into SelectedId and also sets Chose, so code that reads the
// id has to compare it with this constant to tell a cancel from a choice.
inline constexpr const char* Abort = "abort";
// No space at the end, unlike IdLabel.
inline constexpr const char* IdPrompt = "id:";
inline constexpr const char* NotANumberAnswer = "That's not a number!";
inline constexpr const char* ErrorTitle = "Error";
inline constexpr const char* IdExists = "ID already exists!";
// An address, not a message: the page view is sent to it, for example, when an undo or redo leaves
// no row to select.
inline constexpr const char* EmptyPage = "about:blank";
inline constexpr const char* NoEntryAdded =
    "No entry can be added to this file: its end marker \"0;\" allows no elements.";

// Saving
inline constexpr const char* CannotSaveText = "This file has the \"cannot be saved\" flag.";
inline constexpr const char* CannotSaveTitle = "Cannot Save";
inline constexpr const char* Done = "Done.";
inline constexpr const char* WouldNotReadBack = "saved like this, the file would not read back as it is now: ";
inline constexpr const char* NothingWritten = "Nothing was written.";
inline constexpr const char* CouldntSave = "Couldn't save ";
// Worded without capital or full stop, as a reason that follows other text; HeldByOtherProgram and
// WrittenBytesDiffer have the same form.
inline constexpr const char* NoSuchFile = "the file does not exist";
inline constexpr const char* HeldByOtherProgram =
    "another program holds the file open (the game, an editor, a virus scanner?): close it there and save again";
inline constexpr const char* WrittenBytesDiffer = "the bytes on the disk are not the text that was written";
inline constexpr const char* NotReadCompletely =
    "it was not read completely when the data files were loaded, and saving it would drop the unread data.";

// Unsaved changes, undo, changes on disk, safe saves
inline constexpr const char* UndoCaption = "Undo";
inline constexpr const char* RedoCaption = "Redo";
// EditCaption adds the field, " in " and the element's name, and the history's UndoCaption puts
// "Undo " in front: "Undo edit of price in Oak Sword".
inline constexpr const char* EditStep = "edit of ";
inline constexpr const char* DeleteStep = "delete of ";
inline constexpr const char* AddStep = "add to ";
inline constexpr const char* UnsavedChanges = "These files have unsaved changes:";
inline constexpr const char* SaveThem = "Save them first?";
inline constexpr const char* SaveButton = "Save";
inline constexpr const char* DiscardButton = "Discard";
inline constexpr const char* CancelButton = "Cancel";
inline constexpr const char* YesButton = "Yes";
inline constexpr const char* NoButton = "No";
// Begins with a space because the file's name goes in front; the same holds for IsReadOnly,
// BeingSaved, HasLinks, ChangedOnDisk and ChangedOnDiskUnsaved.
inline constexpr const char* ChangedSinceLoad = " was changed by another program since it was loaded. Overwrite those changes?";
inline constexpr const char* IsReadOnly = " is read-only. Save anyway?";
inline constexpr const char* BeingSaved = " is being saved by another program. Try again.";
inline constexpr const char* HasLinks = " has further names (hard links): ";
// The two choices named here are those on WriteIntoButton and BreakLinkButton, so the question and
// the labels have to be changed together.
inline constexpr const char* LinkQuestion =
    "Write the new text into the existing file, so that every name shows it, or break the link, so that only this "
    "name gets the new text?";
inline constexpr const char* WriteIntoButton = "Write into the file";
inline constexpr const char* BreakLinkButton = "Break the link";
inline constexpr const char* HeaderNames = "the definition's header names the file ";
inline constexpr const char* ButReadFrom = ", but the block was read from ";
inline constexpr const char* HeaderNotOwnFile = "Header names another file than the one it is read from: ";
inline constexpr const char* ChangedOnDisk = " was changed by another program. Read it again?";
// Unlike ChangedOnDisk this only informs and asks nothing, since reading the file again would lose
// the unsaved changes.
inline constexpr const char* ChangedOnDiskUnsaved =
    " was changed by another program. It has unsaved changes here: they are kept, and saving it will ask whether to "
    "overwrite the other program's changes.";
inline constexpr const char* LoadFailedBlocks = "a listed file could not be read completely";

// Checking tools
inline constexpr const char* CheckingLinks = "checking links...";
inline constexpr const char* LinkCheckComplete = "Link check complete.";
inline constexpr const char* IdLabel = "id: ";
inline constexpr const char* SearchFor = "Search for:";

// Full check and its reports
inline constexpr const char* SyntaxCheckTitle = "Syntax check";
inline constexpr const char* LinkCheckTitle = "Link check";
inline constexpr const char* LoadTitle = "Load";
inline constexpr const char* IgnoreFile = "quelmar-ignore.txt";
inline constexpr const char* IgnoreMatchesNothing = "this ignore rule matches no problem: ";
inline constexpr const char* NotAnIgnoreRule = "this line is no ignore rule: ";
inline constexpr const char* ExpectedNote = "expected: ";
// Fits together with FieldLabel, whose comma closes the element part: "in element 12, field
// price".
inline constexpr const char* InElement = "in element ";
inline constexpr const char* FieldLabel = ", field ";

// Start-up, main window, commands
inline constexpr const char* FolderPrompt =
    "Select data files folder.\r\nExample: C:\\Program Files\\Quelmar\\data\\default";
// \xe4 is the a-umlaut as a single Windows-1252 byte, not UTF-8. A hex escape takes in every hex
// digit after it and ends here because h is none; before a letter from a to f the literal would
// have to be split.
inline constexpr const char* FolderDialogDefaultTitle = "W\xe4hlen Sie einen Ordner aus";
// The file name is written out here and in ForeignDataPath, so renaming DataPathFile means
// changing these texts too.
inline constexpr const char* PathDoesntExist = "Path to the data files doesn't exist. Check datapath.txt!";
inline constexpr const char* ForeignDataPath =
    "The path to the data files is a Windows path, which names no folder on this system. Check datapath.txt: ";
inline constexpr const char* ReallyExit = "Do you really want to exit?";
inline constexpr const char* ReloadWarning = "This will reload all data files.\r\nAll changes will be lost!";
inline constexpr const char* Ok = "Ok.";
inline constexpr const char* ChooseStyleCaption = "Choose Style";
inline constexpr const char* SelectStyle = "Select a style from the left!";
inline constexpr const char* DefaultStyle = "default.css";
// Markup, to be placed in a page as it is; escaped, its tags would show as text.
inline constexpr const char* StartPageHeading = "<h1>Quelmar File Viewer</h1>";
inline constexpr const char* SplashInitialCaption = "Form2";
inline constexpr const char* CaptionBuild = "Quelmar File Viewer build ";
inline constexpr const char* DataPathFile = "datapath.txt";
inline constexpr const char* LogFile = "log.txt";
inline constexpr const char* CouldntWrite = "Couldn't write ";
inline constexpr const char* PagesNotShown = "Pages cannot be shown until the program folder can be written.";
inline constexpr const char* SettingsNotKept = "The settings will not be kept for the next start.";
inline constexpr const char* DataPathNotKept = "The chosen data path is used only until the program ends.";
inline constexpr const char* LogNotKept = "The load log is not kept.";
inline constexpr const char* NotWindows1252 = "This character cannot be stored in a data file (Windows-1252): ";
inline constexpr const char* InternalError = "Internal error: ";
// An allocation failed: the program stops where it was, before anything more is written.
inline constexpr const char* NotEnoughMemory = "Not enough memory to go on: the program stops, and nothing more was written.";

// The modder's tools
inline constexpr const char* LinkingElementsSuffix = " elements link to this one.";
inline constexpr const char* KeepValueAnyway = "Keep this value anyway?";
inline constexpr const char* SearchAllTitle = "Search in all files";
inline constexpr const char* NothingFoundPrefix = "Nothing found for: ";
inline constexpr const char* SavedPrefix = "Saved ";
// Holds an HTML entity for the dash, so it belongs in a page; a plain text control would show the
// entity's letters.
inline constexpr const char* MoreRowsSuffix = " more rows &mdash; show all";

// Pages and link values
inline constexpr const char* TempHtml = "temp.html";
inline constexpr const char* LinkToUnknownFile = "ERR: link to:unknown file ";
inline constexpr const char* LinkToMissingEntry = "ERR: link to missing entry in ";
// Page version of MinusOneNothing; the picker's rows use the plain one, which has no tags.
inline constexpr const char* MinusOneNothingHtml = "-1 <i>nothing</i>";
inline constexpr const char* OptionsFile = "options.txt";

} // namespace quelmar::msg
