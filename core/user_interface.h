#pragma once

#include <optional>
#include <string>
#include <vector>

#include "workbench/field_ref.h"

namespace quelmar {

enum class MsgButtons { OK, OKCancel, YesNo };
enum class MsgIcon { None, Information, Exclamation, Critical };
enum class MsgResult { OK, Cancel, Yes, No };

struct frmSplash;
class frmSelectEntry;
class frmChooseStyle;
class ValueEditorRequest;

struct ValueEditorResult {
    bool Aborted = true;
    std::string Text;
};

// Everything the core needs from a user interface. The desktop program implements it with
// Qt widgets, quelmar-cli with standard output, the tests with a scripted double. Texts
// are the data files' 8-bit bytes; only the desktop program decodes them for display.
class IUserInterface {
public:
    virtual ~IUserInterface() = default;

    // A modal message box. The title is always given (the program's title when the caller
    // names none).
    virtual MsgResult MsgBox(const std::string& text, MsgButtons buttons, MsgIcon icon,
                             const std::string& title) = 0;
    // A modal question whose buttons carry the given captions, the default button marked:
    // the index of the button pressed, `escapeButton` when the box was closed. The core puts
    // the button that goes ahead first. A user interface that cannot ask answers escape.
    virtual int AskButtons(const std::string& /*text*/, const std::string& /*title*/,
                           const std::vector<std::string>& /*buttons*/, int /*defaultButton*/, int escapeButton)
    {
        return escapeButton;
    }
    // A modal input box; nothing when the user cancelled, which is not an empty answer.
    virtual std::optional<std::string> InputBox(const std::string& prompt, const std::string& title,
                                                const std::string& defaultAnswer) = 0;
    // The value editor frmEdit, modal; the caller keeps EditAborted.
    virtual ValueEditorResult ShowValueEditor(const std::string& description, const std::string& initialText) = 0;
    // The entry picker frmSelectEntry, modal: returns when the user pressed OK or Cancel
    // (through the picker's cmdOK/cmdCancel) or closed it.
    virtual void ShowEntryPicker(frmSelectEntry& picker) = 0;
    // The folder dialog: the chosen folder's full path, or "" when cancelled.
    virtual std::string BrowseForFolder(const std::string& title) = 0;
    // The style chooser frmChooseStyle, modal: returns when OK, Cancel or the close box hid
    // it (through its cmdOK/Command1/CloseBox). A user interface without one shows nothing.
    virtual void ShowStyleChooser(frmChooseStyle& /*chooser*/) {}

    // The splash window: shown without waiting, repainted on request, unloaded at the end.
    virtual void SplashShow(const frmSplash&) {}
    virtual void SplashRepaint(const frmSplash&) {}
    virtual void SplashUnload() {}
    // One pass of pending window messages.
    virtual void DoEvents() {}

    // The main window's element list List1, mirrored from the core's model.
    virtual void ListRowsChanged(const std::vector<std::string>& /*rows*/) {}
    virtual void ListSelectionChanged(int /*row*/) {}

    // The HTML view IE.
    virtual void Navigate2(const std::string& /*url*/) {}
    virtual void RefreshView() {}

    // The modder's tools. Each default keeps a user interface without them as it was.

    // The value editor with the field's options and value check (workbench/value_check.h):
    // returns after OK (once request.ConfirmOK agreed) or Cancel. The default is the plain
    // editor.
    virtual ValueEditorResult ShowCheckedValueEditor(ValueEditorRequest& request);
    // One row of the element list got a new text (its element's id or name changed).
    virtual void ListRowChanged(int /*row*/, const std::string& /*text*/) {}
    // The page of element E of file F is on show (after every build, refreshes included);
    // 0, 0 when no element's page is. The "Referenced by" panel asks ReferencesTo here.
    virtual void ShownElementChanged(int /*file*/, int /*element*/) {}
    // After the page on show was built: mark and scroll to the row that holds the link
    // target `editTarget` ("edit...://", FieldRef::EditTarget).
    virtual void MarkFieldRow(const std::string& /*editTarget*/) {}
    // Back and Forward have something to go to, or not.
    virtual void HistoryChanged(bool /*canGoBack*/, bool /*canGoForward*/) {}
    // The results of "Search in all files" for `text` (maybe none).
    virtual void ShowSearchResults(const std::string& /*text*/, const std::vector<FieldRef>& /*hits*/) {}
    // The status bar: the shown file and its element count (after every ShowFile), and a
    // passing message ("Saved FILE", the search's "nothing found").
    virtual void StatusShownFile(const std::string& /*fileName*/, int /*elementCount*/) {}
    virtual void StatusMessage(const std::string& /*text*/) {}
};

} // namespace quelmar
