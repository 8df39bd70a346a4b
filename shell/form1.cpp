/*
 * Ties the core to a main window with an element list beside an HTML view. List clicks and the
 * menu commands built here run through Guarded, which afterwards brings the title's mark, the Undo
 * and Redo items and the file watcher in line with the core. Links pass through OnBeforeNavigate:
 * schemes the view knows are loaded if the core agrees, the others become commands for the core.
 * Loads and page commands that would re-enter the web engine's callback are put off with zero
 * timers. Load has to run before ShowLoaded, which uses the state it leaves.
 */
#include "form1.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFileSystemWatcher>
#include <QListWidget>
#include <QMenuBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include "app/commands.h"
#include "app/startup.h"
#include "app/state_folder.h"
#include "app/style_chooser.h"
#include "data/loader.h"
#include "dialogs.h"
#include "editing/entries.h"
#include "editing/history.h"
#include "saving/file_system.h"
#include "saving/save_file.h"
#include "list_clicks.h"
#include "messages.h"
#include "problems_dock.h"
#include "saving/writer.h"
#include "shell_texts.h"
#include "text/vb_error.h"
#include "tools/link_check.h"
#include "tools/search.h"
#include "twips.h"
#include "view/navigation.h"
#include "view/page.h"
#include "win1252.h"

namespace quelmar::shell {

bool IsViewScheme(const QString& scheme)
{
    // A scheme missing here, the empty one included, is sent to the core as a command. Adding one
    // turns links of that scheme into ordinary navigations.
    static const QStringList schemes = {"file", "about", "http", "https", "data", "qrc", "blob", "chrome", "ftp",
                                        "res"};
    return schemes.contains(scheme.toLower());
}

namespace {

bool sameLetters(char a, char b)
{
    // The casts matter: tolower is undefined for negative values, which a plain char above 127 has
    // where char is signed.
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
}

// Calls `take` with the value of every href="..." of the page, in order. A plain scan: the
// page of a big element runs to tens of megabytes and is searched on every click.
template <typename Take>
void forEachHref(const std::string& page, Take take)
{
    static constexpr std::string_view kHref = "href=\"";
    std::size_t pos = 0;
    while ((pos = page.find_first_of("hH", pos)) != std::string::npos) {
        // The length test comes first so that the comparison cannot run past the end of the page.
        // An "h" that starts some other word costs one step, and the scan goes on behind it.
        if (page.size() - pos < kHref.size() ||
            !std::equal(kHref.begin(), kHref.end(), page.begin() + static_cast<std::ptrdiff_t>(pos), sameLetters)) {
            ++pos;
            continue;
        }
        const std::size_t start = pos + kHref.size();
        const std::size_t end = page.find('"', start);
        // An href whose quote is never closed ends the scan, since no complete value can follow
        // it.
        if (end == std::string::npos)
            return;
        take(page.substr(start, end - start));
        pos = end + 1;
    }
}

} // namespace

std::string PageLinkTarget(const QUrl& reported, const std::string& page)
{
    const std::string scheme = reported.scheme().toLower().toStdString();
    std::string exact, other;
    forEachHref(page, [&](const std::string& written) {
        const auto colon = written.find(':');
        // The colon's position must equal the scheme's length: "abcd:1" has it at 4, so it does
        // not pass for "abc". This also keeps the comparison within the written text.
        if (colon == std::string::npos || colon != scheme.size() ||
            !std::equal(scheme.begin(), scheme.end(), written.begin(), sameLetters))
            return;
        if (written.compare(0, colon, scheme) == 0) {
            if (exact.empty())
                exact = written;
        } else if (other.empty()) {
            other = written;
        }
    });
    if (!exact.empty())
        return exact + "/";
    if (!other.empty())
        return other + "/";
    return scheme + ":///";
}

void AddMenuMnemonics(QMenuBar* bar)
{
    for (QAction* menu : bar->actions()) {
        if (!menu->text().isEmpty() && !menu->text().contains(QLatin1Char('&')))
            menu->setText(QLatin1Char('&') + menu->text());
    }
}

QuelmarPage::QuelmarPage(Form1& form, QObject* parent) : QWebEnginePage(parent), form_(form) {}

bool QuelmarPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool)
{
    // Every page is temp.html rebuilt from the tree; going back would show an old text of it
    // or the blank page of the start-up.
    if (type == NavigationTypeBackForward)
        return false;
    return form_.OnBeforeNavigate(url);
}

Form1::Form1(const std::string& programDir, const std::string& commandLine) : ctx_(*this)
{
    setObjectName(QStringLiteral("Form1"));
    ctx_.ProgramDir = programDir;
    ChooseStateFolder(ctx_);
    ctx_.CommandLine = commandLine;
    SetOwner(this);
    setWindowTitle(DisplayText(msg::ProgramTitle));

    central_ = new QSplitter(Qt::Horizontal, this);
    central_->setObjectName(QStringLiteral("splitter"));
    central_->setChildrenCollapsible(false);
    setCentralWidget(central_);
    // The user's width of the list is kept at once: options.txt is written on every close.
    connect(central_, &QSplitter::splitterMoved, this, [this] { ctx_.ListWidth = PxToTwipsX(this, List1->width()); });

    auto* list = new ClickList(central_);
    list->OnClick = [this](int row) { Guarded([&] { List1_Click(ctx_, row); }); };
    List1 = list;
    List1->setObjectName(QStringLiteral("List1"));
    List1->setGeometry(TwipsRect(this, 240, 240, List1DesignWidth, List1DesignHeight));

    IE = new QWebEngineView(central_);
    IE->setObjectName(QStringLiteral("IE"));
    auto* page = new QuelmarPage(*this, IE);
    // Scripts in the shown pages do not run; the pages act on the program through their links.
    page->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    // Used for pages that do not declare an encoding themselves.
    page->settings()->setDefaultTextEncoding(QStringLiteral("windows-1252"));
    IE->setPage(page);
    IE->setGeometry(TwipsRect(this, 2880, 240, 4575, 3615));
    connect(page, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int) {
                // The reload waits for the event loop, so that the view is not loaded anew from
                // within the signal reporting the end of its renderer.
                if (status != QWebEnginePage::NormalTerminationStatus)
                    QTimer::singleShot(0, this, [this] { viewRendererEnded(); });
            });
    central_->setStretchFactor(0, 0);
    central_->setStretchFactor(1, 1);

    watcher_ = new QFileSystemWatcher(this);
    connect(watcher_, &QFileSystemWatcher::fileChanged, this, [this](const QString& path) {
        // A change is looked at once the event that caused it is over (a save of our own
        // updates its record first).
        QTimer::singleShot(0, this, [this, path] { OnDataFileChanged(path); });
    });

    buildMenus();
    move(TwipsToPxX(this, 3315), TwipsToPxY(this, 2280));
    // A twip is 1/1440 inch, so at 96 dpi 7140 by 5175 twips are 476 by 345 pixels. The menu bar's
    // height is added because the bar takes its room from the window.
    resize(TwipsToPxX(this, 7140), TwipsToPxY(this, 5175) + menuBar()->sizeHint().height());
    buildWorkbench();
    // Comes after buildWorkbench, so that any menu added there is covered too.
    AddMenuMnemonics(menuBar());
}

Form1::~Form1()
{
    // Goes first, so that events raised while the view is torn down no longer reach this window's
    // filter.
    qApp->removeEventFilter(this);
    // The page belongs to the view, which goes before the context it calls back into.
    delete IE;
    IE = nullptr;
}

void Form1::buildMenus()
{
    // The command is a plain function pointer, so a lambda passed here must capture nothing. Going
    // through Guarded also gives each command the refresh of the change marks.
    auto add = [this](QMenu* menu, const char* name, const char* caption, void (*command)(AppContext&)) {
        QAction* action = menu->addAction(QString::fromLatin1(caption));
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, [this, command] { Guarded([&] { command(ctx_); }); });
        return action;
    };
    QMenu* menFile = menuBar()->addMenu(QStringLiteral("File"));
    menFile->setObjectName(QStringLiteral("menFile"));
    add(menFile, "menAddNewEntry", "Add new Entry to shown file", &menAddNewEntry);
    add(menFile, "menFileDelEntry", "Delete selected Entry", &menFileDelEntry);
    add(menFile, "menReloadAll", "Reload all data files", &menReloadAll);
    QAction* save = add(menFile, "menFileSave", "Save Changes to shown file", [](AppContext& c) { menFileSave(c); });
    save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    QAction* saveAll =
        add(menFile, "menSaveAllChanged", "Save all changed files", [](AppContext& c) { menSaveAllChanged(c); });
    saveAll->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    QAction* search = add(menFile, "menSearch", "Search", &menSearch);
    search->setShortcut(QKeySequence(Qt::Key_F3));
    add(menFile, "menCheckLinks", "Check links", [](AppContext& c) { menCheckLinks(c); });
    QAction* checkAll = menFile->addAction(QStringLiteral("Check all files"));
    checkAll->setObjectName(QStringLiteral("menCheckAllFiles"));
    checkAll->setShortcut(QKeySequence(Qt::Key_F7));
    connect(checkAll, &QAction::triggered, this, [this] { Guarded([&] { menCheckAllFiles(*this); }); });

    QMenu* menEdit = menuBar()->addMenu(QStringLiteral("Edit"));
    menEdit->setObjectName(QStringLiteral("menEdit"));
    // The qualification is needed: inside this class the bare name means the QAction member, not
    // the core's function.
    menEditUndo = add(menEdit, "menEditUndo", msg::UndoCaption, [](AppContext& c) { quelmar::menEditUndo(c); });
    menEditUndo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    menEditRedo = add(menEdit, "menEditRedo", msg::RedoCaption, [](AppContext& c) { quelmar::menEditRedo(c); });
    menEditRedo->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    // Both stay grey until UpdateChangeMarks asks the history what can be undone or redone.
    menEditUndo->setEnabled(false);
    menEditRedo->setEnabled(false);

    QMenu* menOptions = menuBar()->addMenu(QStringLiteral("Options"));
    menOptions->setObjectName(QStringLiteral("menOptions"));
    QAction* choose = menOptions->addAction(QStringLiteral("Choose Style"));
    choose->setObjectName(QStringLiteral("menChooseStyle"));
    connect(choose, &QAction::triggered, this, [this] { Guarded([&] { menChooseStyle(ctx_, chooser_); }); });
    menStartUpMax = menOptions->addAction(QStringLiteral("Start up maximized"));
    menStartUpMax->setObjectName(QStringLiteral("menStartUpMax"));
    menStartUpMax->setCheckable(true);
    // The check mark follows the setting only, not the click itself.
    connect(menStartUpMax, &QAction::triggered, this, [this] {
        // Qt has already flipped the mark when triggered arrives, so it is set again to the value
        // the core returns. setChecked does not emit triggered, so this cannot loop.
        Guarded([&] { menStartUpMax->setChecked(quelmar::menStartUpMax(ctx_)); });
    });
    menKeepLayout = menOptions->addAction(QStringLiteral("Keep comments and layout when saving"));
    menKeepLayout->setObjectName(QStringLiteral("menKeepLayout"));
    menKeepLayout->setCheckable(true);
    connect(menKeepLayout, &QAction::triggered, this, [this] {
        Guarded([&] { menKeepLayout->setChecked(quelmar::menKeepLayout(ctx_)); });
    });
    add(menOptions, "menChangeDatapath", "Change datapath and read new files", &menChangeDatapath);
    add(menOptions, "menReadAgainSyntCheck", "Read data files again and do a syntax check", &menReadAgainSyntCheck);
}

// Does not use Guarded, so that QuitProgram reaches the caller; for the same reason it has to call
// UpdateChangeMarks itself. The title is set before that call because Qt expects the "[*]"
// placeholder to be there when a window is marked as modified.
void Form1::Load()
{
    const StartupResult result = Form_Load(ctx_);
    // "[*]": Qt shows the modified marker there while a file has unsaved changes.
    setWindowTitle(DisplayText(result.Caption) + QStringLiteral("[*]"));
    UpdateChangeMarks();
    startMaximized_ = result.StartMaximized;
    menStartUpMax->setChecked(ctx_.StartMaximized);
    applyWorkbenchSettings();
    menKeepLayout->setChecked(ctx_.KeepLayout);
}

void Form1::ShowLoaded()
{
    if (startMaximized_)
        showMaximized();
    else
        show();
    // Done after showing, because the splitter has its real width only once the window is laid
    // out.
    layoutControls();
}

void Form1::Guarded(const std::function<void()>& work)
{
    RunGuarded(this, work);
    // Reached after a failure too, since RunGuarded shows it and returns: a command that stopped
    // halfway may still have changed something. Once the program quits, the core is left alone.
    if (!QuitRequested())
        UpdateChangeMarks();
}

void Form1::UpdateChangeMarks()
{
    setWindowModified(HasUnsavedChanges(ctx_));
    // An "&" in a name would otherwise mark the menu item's access key.
    auto menuText = [](const std::string& caption) { return DisplayText(caption).replace(QLatin1Char('&'), QStringLiteral("&&")); };
    menEditUndo->setText(menuText(ctx_.History->UndoCaption()));
    menEditUndo->setEnabled(ctx_.History->CanUndo());
    menEditRedo->setText(menuText(ctx_.History->RedoCaption()));
    menEditRedo->setEnabled(ctx_.History->CanRedo());

    QStringList wanted;
    for (const auto& [path, record] : ctx_.DiskRecords)
        if (record.Exists)
            wanted << PathToQt(path);
    // A copy of the watcher's list, so paths can be removed while looping over it. Files the core
    // no longer records, or records as absent, stop being watched.
    const QStringList watched = watcher_->files();
    for (const QString& path : watched)
        if (!wanted.contains(path))
            watcher_->removePath(path);
    // A save replaces the file by a new one, which the watcher must be told of again.
    for (const QString& path : wanted)
        if (!watched.contains(path) && QFile::exists(path))
            watcher_->addPath(path);
}

void Form1::OnDataFileChanged(const QString& qpath)
{
    if (QuitRequested())
        return;
    // A dialog is open (or the question about another file): asked once it is closed.
    if (askingAboutDisk_ || QApplication::activeModalWidget()) {
        // Tries again every half second until the dialog is gone, so the notice is delayed rather
        // than lost.
        QTimer::singleShot(500, this, [this, qpath] { OnDataFileChanged(qpath); });
        return;
    }
    // Another program may have replaced the file instead of rewriting it, which ends Qt's watch on
    // the path. This puts the watch back before any of the returns below.
    UpdateChangeMarks();
    std::string path;
    for (const auto& [known, record] : ctx_.DiskRecords)
        if (PathToQt(known) == qpath)
            path = known;
    if (path.empty())
        return;
    const auto record = ctx_.DiskRecords.find(path);
    // A save of our own has updated the record by now, so its notice ends here without a question.
    if (!ChangedSince(record->second, ctx_.FS, path))
        return;
    const std::int64_t modified = ctx_.FS.StatFile(path).ModifiedNs;
    if (toldAbout_[path] == modified)
        return;
    // Noted before the question is asked: one write can raise several notices, and those arriving
    // while the box is open come back later and find the same time already dealt with. A later
    // write has a new time and is asked about again.
    toldAbout_[path] = modified;

    bool unsaved = false;
    // The history counts files from 1 while Files counts from 0, so the file at index 0 is number
    // 1 there.
    for (std::size_t f = 0; f < ctx_.Files.Count(); ++f)
        if (SourceDataFile(ctx_, ctx_.Files[f].get()) == path && ctx_.History->Changed(static_cast<int>(f + 1)))
            unsaved = true;
    // The box runs its own event loop, in which further notices may arrive; the flag makes them
    // wait. Guarded lets no exception out, so the flag is cleared afterwards even if rereading
    // fails.
    askingAboutDisk_ = true;
    Guarded([&] {
        // With unsaved changes the user is only told. Reading the file again is offered when there
        // is nothing of the user's to lose, and happens when the first button, index 0, is chosen.
        if (unsaved) {
            ctx_.MsgBox(path + msg::ChangedOnDiskUnsaved, MsgButtons::OK, MsgIcon::Exclamation);
        } else if (ctx_.UI.AskButtons(path + msg::ChangedOnDisk, msg::ProgramTitle, {msg::YesButton, msg::NoButton},
                                      1, 1) == 0) {
            ReadFileAgain(ctx_, path);
        }
    });
    askingAboutDisk_ = false;
}

bool Form1::Quitting() const { return QuitRequested(); }

void Form1::closeEvent(QCloseEvent* event)
{
    if (QuitRequested()) {
        event->accept();
        return;
    }
    bool cancel = false;
    Guarded([&] { cancel = Form_QueryUnload(ctx_); });
    // If the program began to quit while the question was open, the answer no longer counts and
    // the window closes.
    if (cancel && !QuitRequested()) {
        event->ignore();
        return;
    }
    chooser_.reset();
    Form_Unload(ctx_);
    event->accept();
}

void Form1::layoutControls()
{
    // The design's widths (or the user's list width) as the start; the splitter keeps the
    // list's width on resizes and gives the rest to the view.
    const int listWidth = ctx_.ListWidth > 0 ? ctx_.ListWidth : List1DesignWidth;
    const int listPx = TwipsToPxX(this, listWidth);
    // With a splitter 500 pixels wide, a handle of 5 and a list of 120, the view gets 375. The
    // lower limit of 1 keeps the view's size positive when the list is wider than the window.
    central_->setSizes({listPx, std::max(1, central_->width() - central_->handleWidth() - listPx)});
}

void Form1::viewRendererEnded()
{
    if (QuitRequested())
        return;
    // A page that ends its renderer at once again is not loaded over and over.
    const bool again = sinceRendererEnded_.isValid() && sinceRendererEnded_.elapsed() < 10000;
    sinceRendererEnded_.start();
    if (again) {
        IE->load(QUrl(QString::fromLatin1(msg::EmptyPage)));
        ShowMessageBox(this, text::ViewRendererEndedAgain, MsgButtons::OK, MsgIcon::Exclamation, msg::ProgramTitle);
        return;
    }
    // The address is empty if the renderer ended before anything was loaded; temp.html is then the
    // page to show.
    IE->load(IE->url().isEmpty() ? tempHtmlUrl() : IE->url());
    statusBar()->showMessage(FromCp1252(text::ViewRendererEnded), 10000);
}

void Form1::ListRowsChanged(const std::vector<std::string>& rows)
{
    // The core itself is changing the list, so the list's signals are held back and cannot come
    // back to it as if the user had acted.
    const QSignalBlocker block(List1);
    List1->clear();
    for (const auto& row : rows)
        List1->addItem(FromCp1252(row));
    List1->setCurrentRow(-1);
}

// A row outside the list, such as -1, means no selection. The core's choice is also scrolled into
// sight, since it may lie far from the rows now visible.
void Form1::ListSelectionChanged(int row)
{
    const QSignalBlocker block(List1);
    if (row >= 0 && row < List1->count()) {
        List1->setCurrentRow(row);
        List1->scrollToItem(List1->item(row));
    } else {
        List1->setCurrentRow(-1);
        List1->clearSelection();
    }
}

QUrl Form1::tempHtmlUrl() const { return QUrl::fromLocalFile(PathToQt(ctx_.StateFile(msg::TempHtml))); }

void Form1::Navigate2(const std::string& url)
{
    // Apart from the blank page's address, the core passes file paths, not URLs. fromLocalFile
    // escapes characters such as "#" that would otherwise cut the path short.
    const QUrl target = url == msg::EmptyPage ? QUrl(QString::fromLatin1(msg::EmptyPage))
                                              : QUrl::fromLocalFile(PathToQt(url));
    // A load started from inside the page's navigation event would cut across it.
    if (inNavigationEvent_ > 0)
        QTimer::singleShot(0, this, [this, target] { if (!QuitRequested()) IE->load(target); });
    else
        IE->load(target);
}

void Form1::RefreshView()
{
    auto refresh = [this] {
        if (QuitRequested())
            return;
        // The file is rewritten under an unchanged address, so the reload must bypass the cache or
        // the old text could appear. If the view is on another page, temp.html is loaded instead.
        if (IE->url() == tempHtmlUrl())
            IE->page()->triggerAction(QWebEnginePage::ReloadAndBypassCache);
        else
            IE->load(tempHtmlUrl());
    };
    if (inNavigationEvent_ > 0)
        QTimer::singleShot(0, this, refresh);
    else
        refresh();
}

bool Form1::OnBeforeNavigate(const QUrl& url)
{
    if (QuitRequested())
        return false;
    if (!IsViewScheme(url.scheme())) {
        // One of the page's own targets. Chromium cannot load it, and the dialogs it may open
        // must not run inside Chromium's callback: it is answered right after, and the view
        // stays on temp.html.
        std::string page;
        ReadWholeFile(ctx_.StateFile(msg::TempHtml), page);
        // Looked up now and not in the timer, because temp.html may have been rebuilt by then and
        // no longer hold the clicked link.
        const std::string target = PageLinkTarget(url, page);
        QTimer::singleShot(0, this, [this, target] { dispatchPageLink(target); });
        return false;
    }
    bool cancel = false;
    // While this is above zero, Navigate2 and RefreshView put off their loads. It is a counter and
    // not a flag because a dialog opened by the core runs an event loop, in which another
    // navigation may be reported before this one is answered.
    ++inNavigationEvent_;
    // A local file as its path: the core compares it with temp.html's own path, byte for byte.
    const std::string reported = url.isLocalFile()
                                     ? "file://" + QFile::encodeName(url.toLocalFile()).toStdString()
                                     : url.toString().toStdString();
    Guarded([&] { BeforeNavigate2(ctx_, reported, cancel); });
    --inNavigationEvent_;
    return !cancel && !QuitRequested();
}

void Form1::dispatchPageLink(const std::string& target)
{
    bool cancel = false;
    // The core's cancel answer is not used, since the navigation was refused before this ran. No
    // navigation event is open here, so a page the core asks for loads at once.
    Guarded([&] { BeforeNavigate2(ctx_, target, cancel); });
}

} // namespace quelmar::shell
