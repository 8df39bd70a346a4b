/*
 * Drives a real Form1 on temporary folders and checks the list, the web page, the menus and the
 * files on disk. A typical test fills a GearSet, builds the window on its program folder, calls
 * Load and then ShowLoaded. Pages load asynchronously, so a test notes the loadFinished count,
 * acts, and waits for the count to rise. A dialog opened by an action runs its own event loop
 * inside that action, so the timer that answers it has to be started first.
 */
#include <QAction>
#include <QFileDialog>
#include <QMenuBar>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QWebEngineSettings>
#include <QSignalSpy>
#include <QSplitter>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <filesystem>

#include "app/startup.h"
#include "dialogs.h"
#include "fixture.h"
#include "form1.h"
#include "messages.h"
#include "shell_test_support.h"
#include "text/vb_error.h"
#include "twips.h"
#include "win1252.h"

using namespace quelmar;
using namespace quelmar::shell;
using namespace quelmar::shell::test;
using quelmar::test::CrLf;
using quelmar::test::TempDataSet;

namespace {

// Fields are counted from 1 in this order, so id is 1, name 2, cost 3 and kind 4. The edit links
// below use these numbers: edit3at1-2 is field 3 of file 1, element 2, the cost of 30. Moving a
// line here changes which field those links reach.
const std::string kDefinition =
    CrLf({"begin_struct gear.dat end=end_of_gear", "int id is_id", "str name is_name", "int cost",
          "mch kind 0=tool 1=weapon else=other", "end_struct"},
         false);
// The second name holds the single windows-1252 byte E4, which the list must show as ä. The hex
// escape ends at h because h is no hex digit. The two-space indents matter too, as the save test
// compares the written file byte for byte.
const std::string kData = CrLf({"  1;//id", "  Hammer;//name", "  12;//cost", "  0;//kind", "  2;//id",
                                "  Sp\xe4her;//name", "  30;//cost", "  1;//kind", "end_of_gear"});
// Block links make every link a wide target.
const std::string kStyle = "a { display: inline-block; min-width: 80px; }";

// A program folder and a data folder holding gear, with datapath.txt pointing at the data.
struct GearSet {
    TempDataSet Set;
    // Form1::Load reads these files, so a test that needs another options.txt, datapath.txt or
    // default.css writes it after this constructor and before Load.
    GearSet()
    {
        Set.Single("gear", kDefinition, kData);
        Set.Program("default.css", kStyle);
        Set.Program("datapath.txt", Set.DataDir + "\r\n");
    }
};

// The text arrives through a callback, so the wait runs the event loop until done is set. done is
// kept apart from text because an empty page gives an empty text too. Without an answer in 10
// seconds the result is empty, and the callers' contains checks fail.
QString plainText(QWebEngineView* view)
{
    QString text;
    bool done = false;
    view->page()->toPlainText([&](const QString& t) {
        text = t;
        done = true;
    });
    if (!QTest::qWaitFor([&] { return done; }, 10000))
        return QString();
    return text;
}

// Where the link with the given target lies in the view; found with a script in the
// program's own world, which runs although the page's scripts are off.
QRect linkRect(QWebEngineView* view, const QString& href)
{
    QVariant result;
    bool done = false;
    view->page()->runJavaScript(
        QStringLiteral("(function(){var a=document.querySelector('a[href=\"%1\"]');if(!a)return '';"
                       "var r=a.getBoundingClientRect();return JSON.stringify([r.left,r.top,r.width,r.height]);})()")
            .arg(href),
        QWebEngineScript::ApplicationWorld, [&](const QVariant& v) {
            result = v;
            done = true;
        });
    if (!QTest::qWaitFor([&] { return done; }, 10000))
        return QRect();
    // With no such link the script returns '', which parses to an empty array and ends as a null
    // QRect, so isValid is false. A link at left 10.6 and top 20 that is 80 wide and 18 high gives
    // [10.6,20,80,18] and the rect 10, 20, 80, 18, fractions cut off.
    const QJsonArray r = QJsonDocument::fromJson(result.toString().toUtf8()).array();
    if (r.size() != 4)
        return QRect();
    return QRect(int(r[0].toDouble()), int(r[1].toDouble()), int(r[2].toDouble()), int(r[3].toDouble()));
}

// The tests find this one address before and after each shown page, so the URL cannot tell that a
// new page has arrived; the loadFinished count does.
QUrl tempUrl(const TempDataSet& set)
{
    return QUrl::fromLocalFile(QString::fromStdString(set.ProgramDir + quelmar::test::kSep + "temp.html"));
}

void clickRow(QListWidget* list, int row)
{
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
}

} // namespace

class WindowTest : public QObject {
    Q_OBJECT

private slots:
    // Tests close their window while others are still to come, so closing the last one must not
    // quit the application.
    void initTestCase() { qApp->setQuitOnLastWindowClosed(false); }

    void editThroughTheViewAndSave()
    {
        GearSet gear;
        Form1 form(gear.Set.ProgramDir, "");
        // The spy counts from its creation, so it must exist before Load or the first page could
        // be missed.
        QSignalSpy loads(form.IE, &QWebEngineView::loadFinished);
        form.Load();
        form.ShowLoaded();
        // The caption's "[*]" is Qt's place for the modified marker, shown only with unsaved changes.
        QCOMPARE(form.windowTitle(), QString::fromStdString(MainCaption(form.Context())) + QStringLiteral("[*]"));
        QVERIFY(!form.isWindowModified());
        QTRY_VERIFY_WITH_TIMEOUT(loads.count() >= 1 && form.IE->url() == tempUrl(gear.Set), 20000);
        QCOMPARE(form.List1->count(), 2);
        QCOMPARE(form.List1->item(1)->text(), QString::fromUtf8("2 Sp\xC3\xA4her"));
        QVERIFY(form.List1->selectedItems().isEmpty());

        int before = loads.count();
        clickRow(form.List1, 1);
        QTRY_VERIFY_WITH_TIMEOUT(loads.count() > before, 20000);
        QVERIFY(plainText(form.IE).contains(QString::fromUtf8("Sp\xC3\xA4her")));

        const QRect edit = linkRect(form.IE, QStringLiteral("edit3at1-2://"));
        QVERIFY(edit.isValid());
        QString shownValue;
        OnModal<frmEdit>([&](frmEdit* d) {
            // The old value 30 is selected when the dialog opens, so typing 42 replaces it;
            // without the selection the field would hold both. Return goes to the widget with the
            // focus, as a typed key would, and not straight to a button.
            shownValue = d->Text1->selectedText();
            QTest::keyClicks(d->Text1, "42");
            QTest::keyClick(KeyTarget(d), Qt::Key_Return);
        });
        before = loads.count();
        // QWebEngineView takes input through its focus proxy, a child widget; a click sent to the
        // view itself would not reach the page.
        QTest::mouseClick(form.IE->focusProxy(), Qt::LeftButton, {}, edit.center());
        QTRY_VERIFY_WITH_TIMEOUT(loads.count() > before, 20000);
        QCOMPARE(shownValue, QStringLiteral("30"));
        QCOMPARE(form.IE->url(), tempUrl(gear.Set));
        // The refresh shows the rewritten page, not a cached one.
        QTRY_VERIFY_WITH_TIMEOUT(plainText(form.IE).contains(QStringLiteral("42")), 20000);

        SeenBox done;
        AnswerBox(done);
        form.findChild<QAction*>(QStringLiteral("menFileSave"))->trigger();
        QCOMPARE(done.Text, QStringLiteral("Done."));
        QCOMPARE(gear.Set.ReadData("gear.dat.bak"), kData);
        QCOMPARE(gear.Set.ReadData("gear.dat"),
                 CrLf({"  1;//id", "  Hammer;//name", "  12;//cost", "  0;//kind", "  2;//id", "  Sp\xe4her;//name",
                       "  42;//cost", "  1;//kind", "end_of_gear"}));

        // Closing: No keeps the window and still writes the settings; Yes closes it.
        SeenBox question;
        AnswerBox(question, QMessageBox::No);
        form.close();
        QCOMPARE(question.Text, QStringLiteral("Do you really want to exit?"));
        QVERIFY(form.isVisible());
        QCOMPARE(gear.Set.ReadProgram("options.txt"), std::string("style \"default.css\"\r\n"));
        // Each AnswerBox timer serves one window, so the second question needs a new one.
        AnswerBox(question, QMessageBox::Yes);
        form.close();
        QVERIFY(!form.isVisible());
    }

    void unsavedEditMarksTheCaptionAndExitOffersToSaveIt()
    {
        GearSet gear;
        Form1 form(gear.Set.ProgramDir, "");
        QSignalSpy loads(form.IE, &QWebEngineView::loadFinished);
        form.Load();
        form.ShowLoaded();
        QTRY_VERIFY_WITH_TIMEOUT(loads.count() >= 1 && form.IE->url() == tempUrl(gear.Set), 20000);
        int before = loads.count();
        clickRow(form.List1, 1);
        QTRY_VERIFY_WITH_TIMEOUT(loads.count() > before, 20000);

        const QRect edit = linkRect(form.IE, QStringLiteral("edit3at1-2://"));
        QVERIFY(edit.isValid());
        OnModal<frmEdit>([&](frmEdit* d) {
            QTest::keyClicks(d->Text1, "77");
            QTest::keyClick(KeyTarget(d), Qt::Key_Return);
        });
        before = loads.count();
        QTest::mouseClick(form.IE->focusProxy(), Qt::LeftButton, {}, edit.center());
        QTRY_VERIFY_WITH_TIMEOUT(form.isWindowModified(), 20000);
        QCOMPARE(form.menEditUndo->text(), QString::fromUtf8("Undo edit of cost in Sp\xC3\xA4her"));
        QVERIFY(form.menEditUndo->isEnabled());
        QCOMPARE(form.findChild<QAction*>(QStringLiteral("menFileSave"))->shortcut(),
                 QKeySequence(Qt::CTRL | Qt::Key_S));
        QCOMPARE(form.findChild<QAction*>(QStringLiteral("menSaveAllChanged"))->text(),
                 QStringLiteral("Save all changed files"));
        const QList<QAction*> menus = form.menuBar()->actions();
        QCOMPARE(menus.size(), 3);
        QCOMPARE(menus[1]->text(), QStringLiteral("&Edit"));  // every top-level menu has its mnemonic

        // Exit asks about the unsaved file instead of "Do you really want to exit?"; Save
        // writes it and the window closes.
        QString asked;
        // AnswerBox picks a standard button; here the button is found by its caption, so this test
        // also fixes the word Save.
        OnModal<QMessageBox>([&](QMessageBox* box) {
            asked = box->text();
            for (QAbstractButton* b : box->buttons())
                if (b->text() == QStringLiteral("Save"))
                    b->click();
        });
        form.close();
        QVERIFY2(asked.contains(QStringLiteral("gear.dat")), qPrintable(asked));
        QVERIFY(asked.startsWith(QStringLiteral("These files have unsaved changes:")));
        QVERIFY(!form.isVisible());
        QCOMPARE(gear.Set.ReadData("gear.dat.bak"), kData);
        QVERIFY(gear.Set.ReadData("gear.dat").find("  77;//cost") != std::string::npos);
    }

    void dataFileChangedByAnotherProgramIsOfferedForReading()
    {
        GearSet gear;
        Form1 form(gear.Set.ProgramDir, "");
        form.Load();
        form.ShowLoaded();
        QCOMPARE(form.List1->count(), 2);
        QString asked;
        // The question comes from the event loop some time after the write, not from a call made
        // here, so its answer is set up first and asked is polled.
        OnModal<QMessageBox>([&](QMessageBox* box) {
            asked = box->text();
            for (QAbstractButton* b : box->buttons())
                if (b->text() == QStringLiteral("Yes"))
                    b->click();
        });
        // Another program writes the file: a third element.
        std::string data = kData;
        // The marker end_of_gear is 11 characters long; it is replaced by the third element
        // followed by the marker itself, so the file still ends with it. The line ends are written
        // out because this text does not pass through CrLf.
        data.replace(data.find("end_of_gear"), 11, "  3;//id\r\n  Axe;//name\r\n  5;//cost\r\n  0;//kind\r\nend_of_gear");
        gear.Set.Data("gear.dat", data);
        QTRY_VERIFY_WITH_TIMEOUT(!asked.isEmpty(), 20000);
        QCOMPARE(asked, QString::fromStdString(gear.Set.DataDir + "/gear.dat was changed by another program. Read it again?"));
        QTRY_COMPARE_WITH_TIMEOUT(form.List1->count(), 3, 20000);
        QCOMPARE(form.List1->item(2)->text(), QStringLiteral("3 Axe"));
        QVERIFY(!form.isWindowModified());
        SeenBox question;
        AnswerBox(question, QMessageBox::Yes);
        form.close();
    }

    void fileLinkShowsTheElementAndStaysOnTheProgramsPage()
    {
        GearSet gear;
        gear.Set.Program("kinds.cfg", CrLf({"begin_struct kinds.dat end=end_of_kinds", "int id is_id",
                                            "str name is_name", "end_struct"},
                                           false));
        gear.Set.Data("kinds.dat", CrLf({"0;//id", "Tool;//name", "end_of_kinds"}));
        // gear is file 1 and kinds file 2, so link2-1 means the first element of kinds, Tool. The
        // element number is a position, since Tool's id is 0. The list has to switch from gear's
        // two rows to the single row of kinds.
        gear.Set.Program("files.cfg", CrLf({"gear", "kinds", "end_of_file;"}));
        Form1 form(gear.Set.ProgramDir, "");
        QSignalSpy loads(form.IE, &QWebEngineView::loadFinished);
        form.Load();
        form.ShowLoaded();
        QTRY_VERIFY_WITH_TIMEOUT(loads.count() >= 1 && form.IE->url() == tempUrl(gear.Set), 20000);

        const QRect link = linkRect(form.IE, QStringLiteral("link2-1://"));
        QVERIFY(link.isValid());
        const int before = loads.count();
        QTest::mouseClick(form.IE->focusProxy(), Qt::LeftButton, {}, link.center());
        QTRY_VERIFY_WITH_TIMEOUT(loads.count() > before, 20000);
        QCOMPARE(form.List1->count(), 1);
        QCOMPARE(form.List1->currentRow(), 0);
        QCOMPARE(form.IE->url(), tempUrl(gear.Set));
        QTRY_VERIFY_WITH_TIMEOUT(plainText(form.IE).contains(QStringLiteral("Tool")), 20000);
    }

    void menusCarryTheirCaptionsAndTheViewItsSettings()
    {
        GearSet gear;
        // Load is not called here, so captions, shortcuts and view settings must be in place after
        // construction, and the title is still without the modified marker.
        Form1 form(gear.Set.ProgramDir, "");
        const std::vector<std::pair<const char*, const char*>> items = {
            {"menAddNewEntry", "Add new Entry to shown file"},
            {"menFileDelEntry", "Delete selected Entry"},
            {"menReloadAll", "Reload all data files"},
            {"menFileSave", "Save Changes to shown file"},
            {"menSearch", "Search"},
            {"menCheckLinks", "Check links"},
            {"menChooseStyle", "Choose Style"},
            {"menStartUpMax", "Start up maximized"},
            {"menChangeDatapath", "Change datapath and read new files"},
            {"menReadAgainSyntCheck", "Read data files again and do a syntax check"},
        };
        for (const auto& [name, caption] : items) {
            auto* action = form.findChild<QAction*>(QString::fromLatin1(name));
            QVERIFY2(action, name);
            QCOMPARE(action->text(), QString::fromLatin1(caption));
        }
        // The captions with their mnemonics (Alt+F, Alt+O).
        QCOMPARE(form.findChild<QMenu*>(QStringLiteral("menFile"))->title(), QStringLiteral("&File"));
        QCOMPARE(form.findChild<QMenu*>(QStringLiteral("menOptions"))->title(), QStringLiteral("&Options"));
        QCOMPARE(form.findChild<QAction*>(QStringLiteral("menSearch"))->shortcut(), QKeySequence(Qt::Key_F3));
        QVERIFY(form.menStartUpMax->isCheckable());
        QVERIFY(!form.IE->page()->settings()->testAttribute(QWebEngineSettings::JavascriptEnabled));
        QCOMPARE(form.IE->page()->settings()->defaultTextEncoding(), QStringLiteral("windows-1252"));
        QCOMPARE(form.windowTitle(), QStringLiteral("Quelmar File Viewer"));
    }

    void reportedTargetsArriveAsThePageWroteThem()
    {
        // QUrl holds a scheme in lower case, so the page text is searched for the spelling the
        // link was written in. EDIT1at1-2 gets its capitals back, link1-2: is matched although its
        // slashes are gone, and add1-2-1, which is not on the page, comes back as reported. Each
        // result ends in three slashes.
        const std::string page = "<a href=\"EDIT1at1-2://\">x</a><a href=\"link1-2://\">y</a>";
        QCOMPARE(PageLinkTarget(QUrl(QStringLiteral("edit1at1-2://")), page), std::string("EDIT1at1-2:///"));
        QCOMPARE(PageLinkTarget(QUrl(QStringLiteral("link1-2:")), page), std::string("link1-2:///"));
        QCOMPARE(PageLinkTarget(QUrl(QStringLiteral("add1-2-1://")), page), std::string("add1-2-1:///"));
        QVERIFY(IsViewScheme(QStringLiteral("FILE")));
        QVERIFY(!IsViewScheme(QStringLiteral("del1at1-2-1")));
    }

    void vanishedDataPathTellsAndQuitsWithoutWriting()
    {
        GearSet gear;
        gear.Set.Program("datapath.txt", gear.Set.Root + quelmar::test::kSep + "gone\r\n");
        Form1 form(gear.Set.ProgramDir, "");
        SeenBox seen;
        // Both timers poll at the same time, but each reacts only to its own window type, so the
        // message box and the folder dialog are answered in whatever order they open.
        AnswerBox(seen);
        // The folder dialog is offered next; cancelling it quits.
        OnModal<QFileDialog>([](QFileDialog* d) { d->reject(); });
        bool quit = false;
        try {
            form.Load();
        } catch (const QuitProgram&) {
            quit = true;
        }
        QVERIFY(quit);
        QCOMPARE(seen.Text, DisplayText(msg::PathDoesntExist));
        QVERIFY(!std::filesystem::exists(gear.Set.ProgramDir + quelmar::test::kSep + "temp.html"));
        QVERIFY(!std::filesystem::exists(gear.Set.ProgramDir + quelmar::test::kSep + "options.txt"));
    }

    void startMaximizedShowsTheCheckMark()
    {
        GearSet gear;
        gear.Set.Program("options.txt", "start_maximized\r\n");
        Form1 form(gear.Set.ProgramDir, "");
        form.Load();
        QVERIFY(form.menStartUpMax->isChecked());
        form.menStartUpMax->trigger();
        QVERIFY(!form.menStartUpMax->isChecked());
        QVERIFY(!form.Context().StartMaximized);
        form.menStartUpMax->trigger();
        QVERIFY(form.menStartUpMax->isChecked());
    }

    void keepLayoutShowsTheCheckMark()
    {
        GearSet gear;
        Form1 form(gear.Set.ProgramDir, "");
        auto* item = form.findChild<QAction*>(QStringLiteral("menKeepLayout"));
        QVERIFY(item);
        QCOMPARE(item->text(), QStringLiteral("Keep comments and layout when saving"));
        QVERIFY(item->isCheckable());
        // Written after the window is built and before Load, so the check mark set afterwards
        // shows that Load reads the option.
        gear.Set.Program("options.txt", "keep_layout\r\n");
        form.Load();
        QVERIFY(item->isChecked());
        item->trigger();
        QVERIFY(!item->isChecked());
        QVERIFY(!form.Context().KeepLayout);
        item->trigger();
        QVERIFY(form.Context().KeepLayout);
    }

    void layoutFollowsTheWindowAndSurvivesATinyOne()
    {
        GearSet gear;
        Form1 form(gear.Set.ProgramDir, "");
        form.Load();
        form.ShowLoaded();
        form.resize(900, 600);
        QTRY_COMPARE(form.List1->height(), form.centralWidget()->height());
        // The list and the view share a splitter: the list starts at its designed width and
        // keeps it on resizes, the view takes the rest beside the splitter's handle.
        auto* splitter = qobject_cast<QSplitter*>(form.centralWidget());
        QVERIFY(splitter);
        // A twip is 1/1440 inch, so 2655 of them are 177 pixels on a 96 dpi screen. The expected
        // width is computed for the form rather than fixed, as it depends on the screen.
        const int listWidth = TwipsToPxX(&form, 2655);
        QCOMPARE(form.List1->geometry(), QRect(0, 0, listWidth, form.centralWidget()->height()));
        QCOMPARE(form.IE->x(), listWidth + splitter->handleWidth());
        QCOMPARE(form.IE->width(), form.centralWidget()->width() - listWidth - splitter->handleWidth());

        form.resize(60, 40);
        // The window is now narrower than the list's own width. There is no state to wait for, so
        // a fixed pause lets the resize be handled; later the list must return to listWidth.
        QTest::qWait(50);
        QVERIFY(form.List1->width() >= 0 && form.IE->width() >= 0);
        form.resize(900, 600);
        QTRY_VERIFY(form.IE->isVisible() && form.IE->width() > 0);
        QTRY_COMPARE(form.List1->width(), listWidth);

        // A minimized window keeps the layout it had.
        const QRect kept = form.IE->geometry();
        form.setWindowState(Qt::WindowMinimized);
        form.resize(500, 300);
        QTest::qWait(50);
        QCOMPARE(form.IE->geometry(), kept);
    }

    void styleSheetThatIsNotTextStillShowsThePage()
    {
        GearSet gear;
        // The length 26 is needed because the text holds zero bytes: without it std::string would
        // stop after 8 bytes and lose the rest, above all the closing style tag at the end, which
        // would end a style element early if it went into the page as it is.
        gear.Set.Program("default.css", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe</style>", 26));
        Form1 form(gear.Set.ProgramDir, "");
        QSignalSpy loads(form.IE, &QWebEngineView::loadFinished);
        form.Load();
        form.ShowLoaded();
        QTRY_VERIFY_WITH_TIMEOUT(loads.count() >= 1, 20000);
        const int before = loads.count();
        clickRow(form.List1, 0);
        QTRY_VERIFY_WITH_TIMEOUT(loads.count() > before, 20000);
        QVERIFY(plainText(form.IE).contains(QStringLiteral("Hammer")));
    }
};

QTEST_MAIN(WindowTest)
#include "window_test.moc"
