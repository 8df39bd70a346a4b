/*
 * Shows the program's message boxes, value editor, entry picker, style chooser and splash window
 * with Qt, while the picking and choosing logic stays in form objects passed in by reference. A
 * button handler typically copies the list's selection into its form object, calls that object
 * through RunGuarded, and closes the window once the object reports Hidden or a quit was
 * requested. One flag, quitRequested, is shared by the guarded calls and message boxes, so a quit
 * raised inside a nested dialog also ends the dialogs around it. Text is held as Windows-1252
 * bytes outside the widgets and converted at their edge, where typed characters may turn out not
 * to fit.
 */
#include "dialogs.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <QWindow>

#include "app/splash.h"
#include "app/style_chooser.h"
#include "editing/entry_picker.h"
#include "list_clicks.h"
#include "messages.h"
#include "shell_texts.h"
#include "text/vb_error.h"
#include "workbench/value_check.h"
#include "twips.h"
#include "win1252.h"

namespace quelmar::shell {

namespace {

// Fixed-size frame with a title, system menu and close box. CustomizeWindowHint turns off the
// default decorations, so just the hints named here apply.
constexpr Qt::WindowFlags kFixedDialog = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                                         Qt::CustomizeWindowHint;

// Rebuilds the list and selects one row. An index outside the list selects nothing: with 3 rows,
// both -1 and 3 leave it unselected.
void fillRows(QListWidget* list, const std::vector<std::string>& rows, int selected)
{
    // Clearing and refilling would otherwise emit selection signals as if the user had clicked.
    const QSignalBlocker block(list);
    list->clear();
    for (const auto& row : rows)
        list->addItem(FromCp1252(row));
    if (selected >= 0 && selected < list->count())
        list->setCurrentRow(selected);
    else
        list->setCurrentRow(-1);
}

// Asks for the selected item and not the current one, because a list can have a current row that
// is not selected. Gives -1 when nothing is selected.
int selectedRow(const QListWidget* list)
{
    const auto items = list->selectedItems();
    return items.isEmpty() ? -1 : list->row(items.first());
}

// Set by RunGuarded and never cleared here: once a quit is under way, it stays so.
bool quitRequested = false;

} // namespace

bool QuitRequested() { return quitRequested; }

// Runs work called from Qt handlers and stops exceptions here, since they must not travel through
// Qt's event loop. A quit does not unwind the caller: it returns normally, so callers have to ask
// QuitRequested() before they go on.
void RunGuarded(QWidget* parent, const std::function<void()>& work)
{
    // Work is silently skipped after a quit, so variables it should have set keep their initial
    // values.
    if (quitRequested)
        return;
    try {
        work();
    } catch (const QuitProgram& quit) {
        // The flag goes up before the windows are hidden, so code that resumes when a dialog's
        // loop ends already sees the quit. Hiding ends a running exec() without a close event,
        // which frmEdit would refuse.
        quitRequested = true;
        for (QWidget* w : QApplication::topLevelWidgets())
            w->hide();
        // This only asks the running event loops to return with the code; the statements after
        // RunGuarded still run.
        QCoreApplication::exit(quit.Code);
    } catch (const std::bad_alloc&) {
        // Nothing is written after this: the program quits as it does on a quit request.
        ShowMessageBox(parent, msg::NotEnoughMemory, MsgButtons::OK, MsgIcon::Critical, msg::ProgramTitle);
        // Set after the message, not before, because ShowMessageBox shows nothing once the flag is
        // up.
        quitRequested = true;
        for (QWidget* w : QApplication::topLevelWidgets())
            w->hide();
        QCoreApplication::exit(2);
    } catch (const std::exception& e) {
        // Other errors are reported and the program goes on. This handler must stay behind the one
        // for std::bad_alloc, which is a std::exception too.
        ShowMessageBox(parent, std::string(msg::InternalError) + e.what(), MsgButtons::OK, MsgIcon::Critical,
                       msg::ProgramTitle);
    }
}

// Shows a modal box and translates Qt's answer. After a quit it answers at once with the declining
// choice: No for YesNo, Cancel for OKCancel, and OK where there is no other.
MsgResult ShowMessageBox(QWidget* parent, const std::string& text, MsgButtons buttons, MsgIcon icon,
                         const std::string& title)
{
    // Once the program quits, nothing is asked any more.
    if (quitRequested)
        return buttons == MsgButtons::OK ? MsgResult::OK : buttons == MsgButtons::YesNo ? MsgResult::No : MsgResult::Cancel;
    QMessageBox box(parent);
    box.setWindowTitle(DisplayText(title));
    box.setText(DisplayText(text));
    switch (icon) {
    case MsgIcon::None:
        box.setIcon(QMessageBox::NoIcon);
        break;
    case MsgIcon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case MsgIcon::Exclamation:
        box.setIcon(QMessageBox::Warning);
        break;
    case MsgIcon::Critical:
        box.setIcon(QMessageBox::Critical);
        break;
    }
    switch (buttons) {
    case MsgButtons::OK:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case MsgButtons::OKCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Cancel);
        break;
    case MsgButtons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        // Enter means Yes, while Esc and the close box mean No.
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::No);
        break;
    }
    const int answer = box.exec();
    switch (answer) {
    case QMessageBox::Ok:
        return MsgResult::OK;
    case QMessageBox::Yes:
        return MsgResult::Yes;
    case QMessageBox::No:
        return MsgResult::No;
    default:
        // Reached for Cancel, and also when the box ends without one of its buttons, as when it is
        // hidden by a quit.
        return buttons == MsgButtons::YesNo ? MsgResult::No : MsgResult::Cancel;
    }
}

// Builds its own box because the character is by definition outside Windows-1252: it has to be
// joined as a QString and could not pass through the byte string that ShowMessageBox takes.
void TellNotWindows1252(QWidget* parent, const QString& character)
{
    QMessageBox box(parent);
    box.setWindowTitle(DisplayText(msg::ErrorTitle));
    box.setIcon(QMessageBox::Critical);
    box.setText(DisplayText(msg::NotWindows1252) + character);
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}

// frmEdit

frmEdit::frmEdit(QWidget* parent, const std::string& description, const std::string& initialText)
    : frmEdit(parent, description, initialText, nullptr)
{
}

// The dialog keeps a pointer to the request, so the request must outlive it.
frmEdit::frmEdit(QWidget* parent, ValueEditorRequest& request)
    : frmEdit(parent, request.Description, request.InitialText, &request)
{
}

// Both public constructors end here. A null request gives the plain editor; with a request there
// is a fault label below the box and, if it has options, a combo box in place of the line edit.
frmEdit::frmEdit(QWidget* parent, const std::string& description, const std::string& initialText,
                 ValueEditorRequest* request)
    : QDialog(parent, kFixedDialog), request_(request)
{
    setObjectName(QStringLiteral("frmEdit"));
    setWindowTitle(DisplayText(msg::EditValueCaption));
    setModal(true);
    // Sizes are in twips, 1440 to the inch: at 96 dots per inch 7965 by 2610 is 531 by 174 pixels.
    setFixedSize(TwipsToPxX(this, 7965), TwipsToPxY(this, 2610));

    lblDescr = new QPlainTextEdit(this);
    lblDescr->setObjectName(QStringLiteral("lblDescr"));
    lblDescr->setGeometry(TwipsRect(this, 240, 120, 5895, 1335));
    lblDescr->setReadOnly(true);
    lblDescr->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Keeps the description out of the Tab order, yet a click still allows scrolling and copying.
    lblDescr->setFocusPolicy(Qt::ClickFocus);
    QPalette face = lblDescr->palette();
    face.setColor(QPalette::Base, face.color(QPalette::Button));
    lblDescr->setPalette(face);
    lblDescr->setPlainText(DisplayText(description));

    if (request && !request->Options.empty()) {
        // Choosing an option puts its value in the box; anything else may still be typed.
        cboOptions = new QComboBox(this);
        // NoInsert keeps Enter from adding typed text to the list, and without a completer Qt does
        // not extend what is typed into the text of some option.
        cboOptions->setObjectName(QStringLiteral("cboOptions"));
        cboOptions->setEditable(true);
        cboOptions->setInsertPolicy(QComboBox::NoInsert);
        cboOptions->setCompleter(nullptr);
        cboOptions->setMaxVisibleItems(20);
        // The list shows the option's text; the value to be stored travels along as item data.
        for (const ValueOption& option : request->Options)
            cboOptions->addItem(FromCp1252(option.Text), FromCp1252(option.Value));
        // Adding the first item makes it current, so the choice is cleared before the initial text
        // is set.
        cboOptions->setCurrentIndex(-1);
        // From here on the combo's own line edit is Text1, so the rest of the class treats both
        // kinds of box alike.
        Text1 = cboOptions->lineEdit();
        // activated comes from a user's choice, not from setCurrentIndex. By then the combo has
        // put the option's text in the box, and the handler replaces it with the value.
        connect(cboOptions, &QComboBox::activated, this, [this](int index) {
            Text1->setText(cboOptions->itemData(index).toString());
            Text1->selectAll();
            showFault();
        });
    } else {
        Text1 = new QLineEdit(this);
    }
    Text1->setObjectName(QStringLiteral("Text1"));
    if (request) {
        // The box keeps its place; below it, the fault of the typed value.
        QWidget* box = cboOptions ? static_cast<QWidget*>(cboOptions) : Text1;
        // The box is 405 twips high instead of 855 to make room: it ends at 1965 and the label
        // starts at 2010.
        box->setGeometry(TwipsRect(this, 240, 1560, 5895, 405));
        lblFault = new QLabel(this);
        lblFault->setObjectName(QStringLiteral("lblFault"));
        lblFault->setGeometry(TwipsRect(this, 240, 2010, 5895, 450));
        lblFault->setWordWrap(true);
        QPalette red = lblFault->palette();
        red.setColor(QPalette::WindowText, QColor(0xb0, 0x00, 0x00));
        lblFault->setPalette(red);
        connect(Text1, &QLineEdit::textChanged, this, &frmEdit::showFault);
    } else {
        Text1->setGeometry(TwipsRect(this, 240, 1560, 5895, 855));
    }
    Text1->setText(FromCp1252(initialText));
    if (!initialText.empty())
        Text1->setSelection(0, static_cast<int>(Text1->text().size()));

    Command1 = new QPushButton(QStringLiteral("OK"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(TwipsRect(this, 6360, 120, 1455, 495));
    Command1->setDefault(true);
    Command2 = new QPushButton(QStringLiteral("Cancel"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command2->setGeometry(TwipsRect(this, 6360, 720, 1455, 495));
    Command2->setAutoDefault(false);

    connect(Command1, &QPushButton::clicked, this, &frmEdit::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &frmEdit::reject);
    // Needed besides the textChanged connection: an empty initial text changes nothing in the
    // empty box, so no signal would come and its fault would not show.
    showFault();
    Text1->setFocus();
}

// The label exists only when there is a request, so the test for it also guards the use of
// request_ below.
void frmEdit::showFault()
{
    if (!lblFault)
        return;
    // A character the files cannot hold is told on OK, as in the plain editor.
    const auto bytes = ToCp1252(Text1->text());
    lblFault->setText(bytes ? FromCp1252(request_->Fault(*bytes)) : QString());
}

// Converts the text, lets the request confirm it, then stores it. A character that does not fit,
// or a refusal from ConfirmOK, leaves the dialog open with the typed text in place.
void frmEdit::Command1_Click()
{
    QString refused;
    auto bytes = ToCp1252(Text1->text(), &refused);
    if (!bytes) {
        TellNotWindows1252(this, refused);
        return;
    }
    bool keep = true;
    RunGuarded(this, [&] { keep = !request_ || request_->ConfirmOK(*bytes); });
    if (!keep || QuitRequested())
        return;
    // The results are set before accept(), since that ends exec() and the caller may then read
    // them.
    Result = std::move(*bytes);
    Aborted = false;
    accept();
}

// Cancel and Esc both end here. Result is not touched, so the caller has to look at Aborted first.
void frmEdit::reject()
{
    Aborted = true;
    QDialog::reject();
}

void frmEdit::closeEvent(QCloseEvent* event)
{
    // Closing at the end of a session goes through; the frame's close box does not.
    if (qApp->isSavingSession()) {
        // The base class calls reject() for a visible dialog, so this way out counts as aborted.
        QDialog::closeEvent(event);
        return;
    }
    event->ignore();
    ShowMessageBox(this, msg::WrongWayText, MsgButtons::OK, MsgIcon::None, msg::WrongWayTitle);
}

// frmSelectEntryDialog

frmSelectEntryDialog::frmSelectEntryDialog(QWidget* parent, frmSelectEntry& picker)
    : QDialog(parent, kFixedDialog), picker_(picker)
{
    // The picker is held by reference and must outlive the dialog. It owns the rows, the filter
    // and the selection, and the widgets only mirror them.
    setObjectName(QStringLiteral("frmSelectEntry"));
    setWindowTitle(DisplayText(msg::PickerCaption));
    setModal(true);
    // The filter box sits above the controls, which keep their sizes: the window is as much
    // taller.
    constexpr int kFilter = 435;
    setFixedSize(TwipsToPxX(this, 3150), TwipsToPxY(this, 3495 + kFilter));
    // The position is fixed relative to the top left of the parent's screen, or of the primary
    // screen when there is no parent.
    const QScreen* screen = parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen();
    const QPoint origin = screen ? screen->geometry().topLeft() : QPoint();
    move(origin + QPoint(TwipsToPxX(this, 6330), TwipsToPxY(this, 4800)));

    txtFilter = new QLineEdit(this);
    txtFilter->setObjectName(QStringLiteral("txtFilter"));
    txtFilter->setGeometry(TwipsRect(this, 120, 120, 2895, 345));
    txtFilter->setPlaceholderText(FromCp1252(text::PickerFilterHint));
    txtFilter->setClearButtonEnabled(true);
    // Lets eventFilter see the box's keys before the box does.
    txtFilter->installEventFilter(this);

    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setGeometry(TwipsRect(this, 120, 120 + kFilter, 2895, 2790));
    List1->setSelectionMode(QAbstractItemView::SingleSelection);
    showRows();

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setGeometry(TwipsRect(this, 240, 3000 + kFilter, 1215, 375));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setGeometry(TwipsRect(this, 1560, 3000 + kFilter, 1335, 375));
    cmdCancel->setAutoDefault(false);

    connect(cmdOK, &QPushButton::clicked, this, [this] {
        // The selection must reach ListIndex before cmdOK runs. If the picker is not Hidden
        // afterwards, the dialog stays open.
        syncSelection();
        RunGuarded(this, [&] { picker_.cmdOK(); });
        if (picker_.Hidden || QuitRequested())
            QDialog::accept();
    });
    connect(cmdCancel, &QPushButton::clicked, this, &frmSelectEntryDialog::reject);
    connect(txtFilter, &QLineEdit::textChanged, this, [this](const QString& typed) {
        // Runs while shown_ still matches the rows on screen; after SetFilter the same row number
        // could mean another entry.
        syncSelection();
        // A character the files cannot hold matches no row.
        const auto bytes = ToCp1252(typed);
        // Text that cannot be converted becomes a single NUL and not an empty string, which would
        // look like no filter at all.
        RunGuarded(this, [&] { picker_.SetFilter(bytes ? *bytes : std::string(1, '\0')); });
        showRows();
    });
    connect(List1, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        const int row = List1->row(item);
        if (row < 0 || row >= static_cast<int>(shown_.size()))
            return;
        syncSelection();
        // The picker expects an index into its Rows, not a list row: with shown_ holding 2 and 5,
        // a double click on row 1 passes 5.
        RunGuarded(this, [&] { picker_.DoubleClick(shown_[static_cast<std::size_t>(row)]); });
        if (picker_.Hidden || QuitRequested())
            QDialog::accept();
    });
    txtFilter->setFocus();
}

// Refills the list from the picker and records in shown_ which entry of Rows each list row stands
// for. Everything that reads a list row has to go through shown_.
void frmSelectEntryDialog::showRows()
{
    shown_.clear();
    // An empty Visible means every row only while there is no filter; with a filter set it means
    // no match, and the list stays empty.
    if (picker_.Filter.empty() && picker_.Visible.empty()) {
        for (int i = 0; i < static_cast<int>(picker_.Rows.size()); ++i)
            shown_.push_back(i);
    } else {
        shown_ = picker_.Visible;
    }
    const QSignalBlocker block(List1);
    List1->clear();
    int selected = -1;
    for (std::size_t i = 0; i < shown_.size(); ++i) {
        List1->addItem(FromCp1252(picker_.Rows[static_cast<std::size_t>(shown_[i])]));
        if (shown_[i] == picker_.ListIndex)
            selected = static_cast<int>(i);
    }
    // If the filter hides the selected entry, selected is still -1 and nothing is selected; the
    // next syncSelection then sets ListIndex to -1 as well.
    List1->setCurrentRow(selected);
    if (selected >= 0)
        List1->scrollToItem(List1->item(selected));
}

// Turns the selected list row into an index into Rows, or -1 for none. With shown_ holding 2 and
// 5, row 1 gives 5. Call it before shown_ is rebuilt.
void frmSelectEntryDialog::syncSelection()
{
    const int row = selectedRow(List1);
    picker_.ListIndex = row >= 0 && row < static_cast<int>(shown_.size()) ? shown_[static_cast<std::size_t>(row)] : -1;
}

bool frmSelectEntryDialog::eventFilter(QObject* watched, QEvent* event)
{
    // The arrow and page keys in the filter box move the selection in the list.
    if (watched == txtFilter && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            // The focus stays in the filter box, so typing can go on. Returning true keeps the box
            // from handling the key too.
            QCoreApplication::sendEvent(List1, event);
            return true;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Reached from Cancel and Esc, and also from the base closeEvent. In the last case the picker has
// already been told through CloseBox, so cmdCancel must not run as well.
void frmSelectEntryDialog::reject()
{
    if (!closingByBox_) {
        syncSelection();
        picker_.cmdCancel();
    }
    QDialog::reject();
}

void frmSelectEntryDialog::closeEvent(QCloseEvent* event)
{
    // Has to be set before the base closeEvent, which calls reject(), and is reset afterwards so
    // that a later Cancel counts as one again.
    closingByBox_ = true;
    syncSelection();
    picker_.CloseBox();
    QDialog::closeEvent(event);
    closingByBox_ = false;
}

// frmChooseStyleDialog

frmChooseStyleDialog::frmChooseStyleDialog(QWidget* parent, frmChooseStyle& chooser)
    : QDialog(parent, kFixedDialog), chooser_(chooser)
{
    // The chooser is held by reference and must outlive the dialog.
    setObjectName(QStringLiteral("frmChooseStyle"));
    setWindowTitle(DisplayText(msg::ChooseStyleCaption));
    setModal(true);
    setFixedSize(TwipsToPxX(this, 4485), TwipsToPxY(this, 2850));

    auto* list = new ClickList(this);
    // A click goes straight to the chooser while the dialog stays open.
    list->OnClick = [this](int row) { RunGuarded(this, [&] { chooser_.List1_Click(row); }); };
    List1 = list;
    List1->setObjectName(QStringLiteral("List1"));
    List1->setGeometry(TwipsRect(this, 120, 120, 2895, 2595));
    fillRows(List1, chooser.Rows, chooser.ListIndex);

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setGeometry(TwipsRect(this, 3120, 120, 1335, 375));
    Command1 = new QPushButton(QStringLiteral("Cancel"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(TwipsRect(this, 3120, 600, 1335, 375));
    // Qt would otherwise make a push button in a dialog the default one, and Enter would press it.
    for (QPushButton* b : {cmdOK, Command1}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    connect(cmdOK, &QPushButton::clicked, this, [this] {
        chooser_.ListIndex = selectedRow(List1);
        RunGuarded(this, [&] { chooser_.cmdOK(); });
        finishIfHidden();
    });
    connect(Command1, &QPushButton::clicked, this, [this] {
        RunGuarded(this, [&] { chooser_.Command1(); });
        // The list is filled again because the chooser's rows or selection may differ after the
        // call.
        fillRows(List1, chooser_.Rows, chooser_.ListIndex);
        finishIfHidden();
    });
}

// Closes with Accepted whichever button was used, so the result code does not tell OK from Cancel;
// that has to come from the chooser.
void frmChooseStyleDialog::finishIfHidden()
{
    if (chooser_.Hidden || QuitRequested())
        QDialog::done(QDialog::Accepted);
}

void frmChooseStyleDialog::reject()
{
    // Esc does nothing; only the close box gets here on purpose.
    if (closingByBox_)
        QDialog::reject();
}

// Swallows Esc, Enter and Return, with which QDialog would reject or press a default button.
void frmChooseStyleDialog::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Enter:
    case Qt::Key_Return:
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void frmChooseStyleDialog::closeEvent(QCloseEvent* event)
{
    // Without this flag the overridden reject() would do nothing, and the base closeEvent would
    // ignore the event because the window is still visible.
    closingByBox_ = true;
    chooser_.ListIndex = selectedRow(List1);
    chooser_.CloseBox();
    QDialog::closeEvent(event);
    closingByBox_ = false;
}

// frmSplashWindow

frmSplashWindow::frmSplashWindow() : QWidget(nullptr, Qt::FramelessWindowHint | Qt::Tool)
{
    setObjectName(QStringLiteral("frmSplash"));
    setWindowTitle(DisplayText(msg::SplashInitialCaption));
    // The splash must not take the keyboard focus from another window.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(TwipsToPxX(this, 4065), TwipsToPxY(this, 1440));
    setAutoFillBackground(true);

    Shape1 = new QFrame(this);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setFrameShape(QFrame::Box);
    Shape1->setGeometry(TwipsRect(this, 120, 120, 3855, 1215));

    auto label = [this](const char* name, int l, int t, int w, int h) {
        auto* lbl = new QLabel(this);
        lbl->setObjectName(QString::fromLatin1(name));
        lbl->setAlignment(Qt::AlignCenter);
        lbl->setGeometry(TwipsRect(this, l, t, w, h));
        return lbl;
    };
    lblCaption = label("lblCaption", 1200, 240, 2055, 255);
    QFont bold(QStringLiteral("MS Sans Serif"));
    bold.setPointSizeF(8.25);
    bold.setBold(true);
    lblCaption->setFont(bold);
    lblAktFile = label("lblAktFile", 360, 600, 3375, 375);
    lblCounter = label("lblCounter", 1320, 960, 1455, 255);
    // Starts with the texts of a default frmSplash, until ShowSplash brings others.
    setLabels(frmSplash{});
}

void frmSplashWindow::setLabels(const frmSplash& labels)
{
    lblCaption->setText(FromCp1252(labels.lblCaption));
    lblAktFile->setText(FromCp1252(labels.lblAktFile));
    lblCounter->setText(FromCp1252(labels.lblCounter));
}

// Shows the splash centred on the primary screen and returns once it has been drawn or the wait
// has run out.
void frmSplashWindow::ShowSplash(const frmSplash& labels)
{
    setLabels(labels);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    // Sent to the back before it is shown, as it always was; showing maps it above the
    // main window all the same.
    lower();
    show();
    // Under a window manager the window can be drawn only once the manager has mapped it,
    // some time after show(); the load that follows never returns to the event loop, so it
    // is waited for here (a second at most), with user input left queued.
    QElapsedTimer waiting;
    waiting.start();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // Polls every 2 milliseconds. After a second it goes on even if the window was never exposed,
    // so a load cannot hang here.
    while (!exposed() && waiting.elapsed() < 1000) {
        QThread::msleep(2);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    raise();
    repaint();
    ++Repaints;
    // Starts the interval that RepaintSplash measures against.
    sinceRepaint_.start();
}

// windowHandle() is null until the native window exists, so it is tested first.
bool frmSplashWindow::exposed() const { return windowHandle() && windowHandle()->isExposed(); }

// Sets the texts on each call but draws at most about once in 30 milliseconds, so frequent
// progress calls do not slow the load. After a drawing, calls at 10 and 20 ms only set the labels;
// one at 35 ms draws the latest texts.
void frmSplashWindow::RepaintSplash(const frmSplash& labels)
{
    setLabels(labels);
    // The timer is invalid until it is first started, so a first call without ShowSplash is not
    // held back.
    if (sinceRepaint_.isValid() && sinceRepaint_.elapsed() < 30)
        return;
    // A window mapped late, or covered and uncovered, is drawn only after its expose event.
    if (!exposed())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // repaint() draws at once, whereas update() would wait for an event loop that the load does
    // not return to.
    repaint();
    ++Repaints;
    sinceRepaint_.start();
}

} // namespace quelmar::shell
