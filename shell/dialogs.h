#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QDialog>
#include <QElapsedTimer>
#include <QWidget>

#include "user_interface.h"

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace quelmar {
class ValueEditorRequest;
class frmSelectEntry;
class frmChooseStyle;
struct frmSplash;
} // namespace quelmar

namespace quelmar::shell {

// Runs a piece of the core from a Qt event, which no exception may cross: QuitProgram ends
// the program at once (every window hidden, every event loop left, no question asked); any
// other failure is shown and the program goes on. Nothing runs once the program quits.
void RunGuarded(QWidget* parent, const std::function<void()>& work);
bool QuitRequested();

// A message box with the texts given as bytes.
MsgResult ShowMessageBox(QWidget* parent, const std::string& text, MsgButtons buttons, MsgIcon icon,
                         const std::string& title);
// Tells that a typed text holds a character the data files cannot hold.
void TellNotWindows1252(QWidget* parent, const QString& character);

// The value editor: lives for one use. Only OK and Cancel (or Esc) leave it.
class frmEdit : public QDialog {
    Q_OBJECT
public:
    frmEdit(QWidget* parent, const std::string& description, const std::string& initialText);
    // The editor of one field: its options in an editable drop-down (cboOptions, whose edit
    // box is Text1), the fault of the typed value beside the box (lblFault), and OK asking
    // the request whether a faulty value is kept.
    frmEdit(QWidget* parent, ValueEditorRequest& request);

    QPlainTextEdit* lblDescr;
    QLineEdit* Text1;
    QComboBox* cboOptions = nullptr;  // only for a field with options
    QLabel* lblFault = nullptr;       // only for a checked field
    QPushButton* Command1;  // OK
    QPushButton* Command2;  // Cancel
    bool Aborted = true;
    std::string Result;  // the typed text as bytes, after OK

    void reject() override;  // Esc

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    frmEdit(QWidget* parent, const std::string& description, const std::string& initialText,
            ValueEditorRequest* request);
    void Command1_Click();
    void showFault();
    ValueEditorRequest* request_ = nullptr;
};

// The entry picker's window over the core's picker: shows its rows, forwards the buttons.
class frmSelectEntryDialog : public QDialog {
    Q_OBJECT
public:
    frmSelectEntryDialog(QWidget* parent, frmSelectEntry& picker);

    QLineEdit* txtFilter;  // typing filters the rows by id or name
    QListWidget* List1;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

    void reject() override;  // Esc

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void syncSelection();
    void showRows();
    frmSelectEntry& picker_;
    std::vector<int> shown_;  // the picker's row of each list row
    bool closingByBox_ = false;
};

// The style chooser's window over the core's chooser. Neither button answers Enter or Esc.
class frmChooseStyleDialog : public QDialog {
    Q_OBJECT
public:
    frmChooseStyleDialog(QWidget* parent, frmChooseStyle& chooser);

    QListWidget* List1;
    QPushButton* cmdOK;
    QPushButton* Command1;  // Cancel

    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void finishIfHidden();
    frmChooseStyle& chooser_;
    bool closingByBox_ = false;
};

// The borderless progress window of loads and the link check.
class frmSplashWindow : public QWidget {
    Q_OBJECT
public:
    frmSplashWindow();

    QFrame* Shape1;
    QLabel* lblCaption;
    QLabel* lblAktFile;
    QLabel* lblCounter;

    void ShowSplash(const frmSplash& labels);
    // The reader asks once per element: actual repaints are limited to a few dozen a second,
    // the labels always hold the latest texts.
    void RepaintSplash(const frmSplash& labels);
    int Repaints = 0;

private:
    void setLabels(const frmSplash& labels);
    bool exposed() const;
    QElapsedTimer sinceRepaint_;
};

} // namespace quelmar::shell
