#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include <QElapsedTimer>
#include <QMainWindow>
#include <QWebEnginePage>

#include "app/context.h"
#include "qt_ui.h"

class QAction;
class QFileSystemWatcher;
class QLabel;
class QMenuBar;
class QSplitter;
class QListWidget;
class QWebEngineView;

namespace quelmar {
class frmChooseStyle;
}

namespace quelmar::shell {

class Form1;
class ReferencesDock;
class SearchDock;

// The view's page: every navigation passes the dispatcher before it happens.
class QuelmarPage : public QWebEnginePage {
    Q_OBJECT
public:
    QuelmarPage(Form1& form, QObject* parent);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;

private:
    Form1& form_;
};

// Schemes the view itself loads; a link to any other scheme is one of the page's own targets.
bool IsViewScheme(const QString& scheme);
// The link target as the page wrote it (looked up among the hrefs of `page` without regard to
// case, since Chromium lowercases schemes), plus the "/" the old view appended.
std::string PageLinkTarget(const QUrl& reported, const std::string& page);

// Gives each menu of the bar the mnemonic of its first letter (Alt+F for "File"), unless its
// caption names one already: a menu added later gets its own on the same call.
void AddMenuMnemonics(QMenuBar* bar);

// The main window: the element list List1, the HTML view IE and the menus.
class Form1 : public QMainWindow, public QtUserInterface {
    Q_OBJECT
public:
    Form1(const std::string& programDir, const std::string& commandLine);
    ~Form1() override;

    // The start-up sequence; throws QuitProgram when the program is to end at once.
    void Load();
    // Shows the window as start-up left it (maximized or not).
    void ShowLoaded();

    AppContext& Context() { return ctx_; }
    QListWidget* List1;
    QWebEngineView* IE;
    QAction* menStartUpMax;
    QAction* menEditUndo;
    QAction* menEditRedo;
    // The modder's tools (form1_workbench.cpp).
    ReferencesDock* References;
    SearchDock* Search;
    QLabel* lblShownFile;  // in the status bar
    QAction* menBack;
    QAction* menForward;
    QAction* menReferencedBy;
    QAction* menKeepLayout;

    // IUserInterface: the list and the view.
    void ListRowsChanged(const std::vector<std::string>& rows) override;
    void ListSelectionChanged(int row) override;
    void Navigate2(const std::string& url) override;
    void RefreshView() override;
    void ListRowChanged(int row, const std::string& text) override;
    void ShownElementChanged(int file, int element) override;
    void MarkFieldRow(const std::string& editTarget) override;
    void HistoryChanged(bool canGoBack, bool canGoForward) override;
    void ShowSearchResults(const std::string& text, const std::vector<FieldRef>& hits) override;
    void StatusShownFile(const std::string& fileName, int elementCount) override;
    void StatusMessage(const std::string& text) override;

    // Runs a piece of the core from an event: QuitProgram ends the program at once, any
    // other failure is shown and the window goes on.
    void Guarded(const std::function<void()>& work);
    // A navigation the page reported: its answer (false cancels it).
    bool OnBeforeNavigate(const QUrl& url);
    bool Quitting() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The caption's modified marker, the Undo and Redo captions and the watched data files,
    // brought up to date with the core after every command.
    void UpdateChangeMarks();
    // A watched data file changed on disk.
    void OnDataFileChanged(const QString& path);

private:
    void buildMenus();
    void buildWorkbench();
    void applyWorkbenchSettings();
    void markPendingRow();
    void layoutControls();
    void dispatchPageLink(const std::string& target);
    void viewRendererEnded();
    QUrl tempHtmlUrl() const;

    AppContext ctx_;
    QSplitter* central_;
    QElapsedTimer sinceRendererEnded_;
    std::unique_ptr<frmChooseStyle> chooser_;
    int inNavigationEvent_ = 0;
    QFileSystemWatcher* watcher_;
    std::map<std::string, std::int64_t> toldAbout_;  // data file -> modification time already asked about
    bool askingAboutDisk_ = false;
    std::string pendingMark_;  // the field row to mark once the page on its way has loaded
    bool startMaximized_ = false;
};

} // namespace quelmar::shell
