// The main window's modder's tools: the "Referenced by" and search panels, the status bar,
// Back and Forward, the marked field row, and their menu items.
#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QStatusBar>
#include <QWebEngineScript>
#include <QWebEngineView>

#include "editing/entries.h"
#include "form1.h"
#include "references_dock.h"
#include "search_dock.h"
#include "shell_texts.h"
#include "twips.h"
#include "win1252.h"
#include "workbench/history.h"
#include "workbench/references.h"
#include "workbench/search_all.h"

namespace quelmar::shell {

namespace {

// The panel's start width; the window grows by it, so that the view keeps the design's room.
constexpr int kReferencesWidthTwips = 5400;
constexpr int kSearchHeightTwips = 2700;

bool isPlainTarget(const std::string& target)
{
    for (const char c : target) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == ':' || c == '/';
        if (!plain)
            return false;
    }
    return !target.empty();
}

} // namespace

void Form1::buildWorkbench()
{
    auto command = [this](const QString& caption, const char* name, void (*run)(AppContext&)) {
        auto* action = new QAction(caption, this);
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, [this, run] { Guarded([&] { run(ctx_); }); });
        return action;
    };
    auto* menFile = findChild<QMenu*>(QStringLiteral("menFile"));
    auto* menOptions = findChild<QMenu*>(QStringLiteral("menOptions"));

    // File: Duplicate beside Add and Delete, the search of all files beside the Search.
    QAction* duplicate = command(QString::fromLatin1(text::DuplicateCaption), "menDuplicateEntry", &menDuplicateEntry);
    menFile->insertAction(findChild<QAction*>(QStringLiteral("menFileDelEntry")), duplicate);
    QAction* searchAll = command(QString::fromLatin1(text::SearchAllCaption), "menSearchAllFiles", &menSearchAllFiles);
    searchAll->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));
    menFile->insertAction(findChild<QAction*>(QStringLiteral("menCheckLinks")), searchAll);
    menFile->addSeparator();
    menBack = command(QString::fromLatin1(text::BackCaption), "menBack", &quelmar::menBack);
    menBack->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Left));
    menForward = command(QString::fromLatin1(text::ForwardCaption), "menForward", &quelmar::menForward);
    menForward->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Right));
    for (QAction* go : {menBack, menForward}) {
        // Also while the view or a panel has the focus.
        go->setShortcutContext(Qt::WindowShortcut);
        go->setEnabled(false);
        menFile->addAction(go);
    }

    References = new ReferencesDock(ctx_, this);
    References->OnChoose = [this](const FieldRef& ref) { Guarded([&] { ShowFieldRef(ctx_, ref); }); };
    addDockWidget(Qt::RightDockWidgetArea, References);
    // The panel has no close box: this item alone shows and hides it.
    menReferencedBy = new QAction(QString::fromLatin1(text::ReferencedByTitle), this);
    menReferencedBy->setObjectName(QStringLiteral("menReferencedBy"));
    menReferencedBy->setCheckable(true);
    menReferencedBy->setChecked(true);
    connect(menReferencedBy, &QAction::toggled, References, &QWidget::setVisible);
    // The user's choice is kept in options.txt; the check mark follows the setting.
    connect(menReferencedBy, &QAction::triggered, this, [this](bool shown) { ctx_.ReferencesHidden = !shown; });
    menOptions->addSeparator();
    menOptions->addAction(menReferencedBy);
    const int panelWidth = TwipsToPxX(this, kReferencesWidthTwips);
    resize(width() + panelWidth, height());
    resizeDocks({References}, {panelWidth}, Qt::Horizontal);

    Search = new SearchDock(this);
    Search->OnChoose = [this](const FieldRef& ref) { Guarded([&] { ShowFieldRef(ctx_, ref); }); };
    addDockWidget(Qt::BottomDockWidgetArea, Search);
    Search->hide();

    lblShownFile = new QLabel(this);
    lblShownFile->setObjectName(QStringLiteral("lblShownFile"));
    statusBar()->addPermanentWidget(lblShownFile);

    connect(IE, &QWebEngineView::loadFinished, this, [this] { markPendingRow(); });
    // The mouse's side buttons, wherever in the window they are pressed.
    qApp->installEventFilter(this);
}

void Form1::applyWorkbenchSettings()
{
    if (!ctx_.ReferencesHidden || !menReferencedBy->isChecked())
        return;
    // Hidden by the user at an earlier run: the window does not keep the panel's room.
    menReferencedBy->setChecked(false);
    resize(std::max(minimumSizeHint().width(), width() - TwipsToPxX(this, kReferencesWidthTwips)), height());
}

bool Form1::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == this && !QApplication::activeModalWidget()) {
        const Qt::MouseButton button = static_cast<QMouseEvent*>(event)->button();
        if (button == Qt::BackButton || button == Qt::ForwardButton) {
            Guarded([&] { button == Qt::BackButton ? quelmar::menBack(ctx_) : quelmar::menForward(ctx_); });
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void Form1::ListRowChanged(int row, const std::string& text)
{
    if (QListWidgetItem* item = List1->item(row))
        item->setText(FromCp1252(text));
}

void Form1::ShownElementChanged(int file, int element) { References->ShowReferencesTo(file, element); }

void Form1::MarkFieldRow(const std::string& editTarget)
{
    if (!isPlainTarget(editTarget))
        return;
    pendingMark_ = editTarget;
    if (!IE->page()->isLoading())
        markPendingRow();
}

void Form1::markPendingRow()
{
    if (pendingMark_.empty())
        return;
    // The page's own scripts are off; this one runs in the program's world, marks the row of
    // the field's [edit] link and scrolls it into the middle of the view, from the page's left edge.
    const QString script =
        QStringLiteral("(function(){var a=document.querySelector('a[href=\"%1\"]');if(!a)return false;"
                       "var r=a.closest('tr')||a;var o=document.getElementById('quelmar-marked');"
                       "if(o){o.removeAttribute('id');o.style.outline='';o.style.backgroundColor='';}"
                       "r.id='quelmar-marked';r.style.outline='2px solid #2a6fd6';"
                       "r.style.backgroundColor='#fff2a8';var b=r.getBoundingClientRect();"
                       "window.scrollTo(0,window.scrollY+b.top-Math.max(0,(window.innerHeight-b.height)/2));"
                       "return true;})()")
            .arg(QString::fromLatin1(pendingMark_.c_str()));
    IE->page()->runJavaScript(script, QWebEngineScript::ApplicationWorld, [this](const QVariant& marked) {
        if (marked.toBool())
            pendingMark_.clear();
    });
}

void Form1::HistoryChanged(bool canGoBack, bool canGoForward)
{
    menBack->setEnabled(canGoBack);
    menForward->setEnabled(canGoForward);
}

void Form1::ShowSearchResults(const std::string& text, const std::vector<FieldRef>& hits)
{
    const bool opening = Search->isHidden();
    Search->ShowResults(text, hits);
    // Opened below the list and the view, it leaves them most of the height.
    if (opening)
        resizeDocks({Search}, {TwipsToPxY(this, kSearchHeightTwips)}, Qt::Vertical);
}

void Form1::StatusShownFile(const std::string& fileName, int elementCount)
{
    lblShownFile->setText(FromCp1252(fileName) + QStringLiteral(": ") + QString::number(elementCount) +
                          QString::fromLatin1(elementCount == 1 ? text::ElementSuffix : text::ElementsSuffix));
}

void Form1::StatusMessage(const std::string& text) { statusBar()->showMessage(FromCp1252(text), 15000); }

} // namespace quelmar::shell
