// The main window's modder's tools in a real window: "Referenced by", Back and Forward,
// search in all files, the status bar, the splitter and a renderer that ends.
#include <csignal>

#include <QAction>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QSplitter>
#include <QStatusBar>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

#include "field_ref_table.h"
#include "fixture.h"
#include "dialogs.h"
#include "form1.h"
#include "references_dock.h"
#include "search_dock.h"
#include "shell_test_support.h"
#include "twips.h"

using namespace quelmar;
using namespace quelmar::shell;
using namespace quelmar::shell::test;
using quelmar::test::CrLf;
using quelmar::test::TempDataSet;

namespace {

// kinds 0 Tool, 1 Weapon; gear 1 Hammer (Tool), 2 Spear (Weapon), 3 Saw (Tool).
struct LinkedSet {
    TempDataSet Set;
    // files.cfg lists kinds first, so it is file 1 and the one shown at start, and gear is file 2.
    // A position is not an id: Tool has id 0 but is element 1 of its file.
    LinkedSet()
    {
        Set.Program("kinds.cfg", CrLf({"begin_struct kinds.dat end=end_of_kinds", "int id is_id", "str name is_name",
                                       "end_struct"},
                                      false));
        Set.Data("kinds.dat", CrLf({"0;//id", "Tool;//name", "1;//id", "Weapon;//name", "end_of_kinds"}));
        // With else=link:kinds and no other choices, each kind value is an id in kinds, so 0 leads
        // to Tool and 1 to Weapon.
        Set.Program("gear.cfg", CrLf({"begin_struct gear.dat end=end_of_gear", "int id is_id", "str name is_name",
                                      "mch kind else=link:kinds", "end_struct"},
                                     false));
        Set.Data("gear.dat", CrLf({"1;//id", "Hammer;//name", "0;//kind", "2;//id", "Spear;//name", "1;//kind", "3;//id",
                                   "Saw;//name", "0;//kind", "end_of_gear"}));
        Set.Program("files.cfg", CrLf({"kinds", "gear", "end_of_file;"}));
        Set.Program("default.css", "");
        Set.Program("datapath.txt", Set.DataDir + "\r\n");
    }
};

QUrl tempUrl(const TempDataSet& set) { return QUrl::fromLocalFile(QString::fromStdString(set.ProgramDir + "/temp.html")); }

// The script runs in ApplicationWorld, apart from the page's own scripts. runJavaScript answers
// through a callback, so the event loop runs until done is set. After 10 seconds an invalid
// QVariant comes back, which the callers' toString turns into an empty string.
QVariant evaluate(QWebEngineView* view, const QString& script)
{
    QVariant result;
    bool done = false;
    view->page()->runJavaScript(script, QWebEngineScript::ApplicationWorld, [&](const QVariant& v) {
        result = v;
        done = true;
    });
    if (!QTest::qWaitFor([&] { return done; }, 10000))
        return QVariant();
    return result;
}

QString bodyText(QWebEngineView* view)
{
    return evaluate(view, QStringLiteral("document.body ? document.body.innerText : ''")).toString();
}

// The text of the page row marked for a shown field, "" when none is.
QString markedRow(QWebEngineView* view)
{
    return evaluate(view, QStringLiteral("(function(){var r=document.getElementById('quelmar-marked');"
                                         "return r ? r.innerText : '';})()"))
        .toString();
}

void clickRow(QListWidget* list, int row)
{
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
}

// visualRect gives viewport coordinates, so the click goes to the viewport. The row must be in the
// model, and column 0 must be visible to have a rect to hit.
void clickTableRow(FieldRefTable* table, int row)
{
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(table->model()->index(row, 0)).center());
}

// Reads the model and not the view, so hidden columns are included: the rows expected of the
// references panel have a fourth cell although column 3 is hidden there.
QStringList tableRow(FieldRefTable* table, int row)
{
    QStringList cells;
    for (int c = 0; c < table->model()->columnCount(); ++c)
        cells << table->model()->index(row, c).data().toString();
    return cells;
}

// A started window on the set, its start page loaded.
struct Started {
    // Form must stay declared before Loads: members are initialised in declaration order and the
    // spy needs Form.IE. Being members, both exist before the constructor body calls Load, so the
    // first page is counted.
    Form1 Form;
    QSignalSpy Loads;
    explicit Started(const TempDataSet& set) : Form(set.ProgramDir, ""), Loads(Form.IE, &QWebEngineView::loadFinished)
    {
        Form.Load();
        Form.ShowLoaded();
        QTRY_VERIFY_WITH_TIMEOUT(Loads.count() >= 1 && Form.IE->url() == tempUrl(set), 20000);
    }
    // Waits for the next page after `work`.
    void Await(const std::function<void()>& work)
    {
        // The count is taken before work runs, because work may run an event loop of its own, as a
        // dialog does, and the page may finish loading before it returns. With one load counted so
        // far, the count must reach at least 2 within 20 seconds.
        const qsizetype before = Loads.count();
        work();
        QTRY_VERIFY_WITH_TIMEOUT(Loads.count() > before, 20000);
    }
};

} // namespace

class WorkbenchTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { qApp->setQuitOnLastWindowClosed(false); }

    void referencedByFollowsALinkingFieldAndBackReturns()
    {
        LinkedSet linked;
        Started s(linked.Set);
        Form1& form = s.Form;
        QVERIFY(form.References->isVisible());
        QVERIFY(form.menReferencedBy->isChecked());
        QVERIFY(!form.menBack->isEnabled());

        // Tool is linked from Hammer and Saw, in element order.
        s.Await([&] { clickRow(form.List1, 0); });
        FieldRefTable* refs = form.References->Table;
        QTRY_COMPARE(refs->model()->rowCount(), 2);
        QCOMPARE(tableRow(refs, 0), (QStringList{"gear.dat", "1 Hammer", "kind", ""}));
        QCOMPARE(tableRow(refs, 1), (QStringList{"gear.dat", "3 Saw", "kind", ""}));
        QVERIFY(refs->isColumnHidden(3));  // no field lies in a nested block
        FieldRef deep;
        // NestedPlace drops the first two numbers of the path: 2-3-1-4 becomes 1-4, while a field
        // directly in an element, like those above, leaves the column empty.
        deep.Path = "2-3-1-4";
        QCOMPARE(NestedPlace(deep), QStringLiteral("1-4"));

        // A click shows the linking element with its field's row marked.
        s.Await([&] { clickTableRow(refs, 1); });
        QTRY_COMPARE(form.List1->count(), 3);
        QCOMPARE(form.List1->currentRow(), 2);
        QTRY_VERIFY_WITH_TIMEOUT(bodyText(form.IE).contains(QStringLiteral("Saw")), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(markedRow(form.IE).contains(QStringLiteral("kind")), 20000);
        QCOMPARE(refs->model()->rowCount(), 0);  // nothing links to Saw
        QVERIFY(form.menBack->isEnabled());

        // The mouse's back button goes back to Tool, Alt+Right forward to Saw again.
        s.Await([&] { QTest::mouseClick(form.IE->focusProxy(), Qt::BackButton, {}, QPoint(20, 20)); });
        QTRY_COMPARE(form.List1->count(), 2);
        QCOMPARE(form.List1->currentRow(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(bodyText(form.IE).contains(QStringLiteral("Tool")), 20000);
        QTRY_COMPARE(refs->model()->rowCount(), 2);
        QVERIFY(form.menForward->isEnabled());
        // Also while the view has the focus, which would take Alt+Right for its own history.
        form.IE->focusProxy()->setFocus();
        s.Await([&] { QTest::keyClick(form.IE->focusProxy(), Qt::Key_Right, Qt::AltModifier); });
        QTRY_COMPARE(form.List1->count(), 3);
        QCOMPARE(form.List1->currentRow(), 2);
        QVERIFY(!form.menForward->isEnabled());

        // A reload shows the same element again, of the new tree: the panel asks anew (this
        // element has no linking fields).
        SeenBox warning;
        // The reload shows its box modally inside trigger, so the answer must be waiting
        // beforehand and Count can be checked right after.
        AnswerBox(warning, QMessageBox::Ok);
        form.findChild<QAction*>(QStringLiteral("menReloadAll"))->trigger();
        QCOMPARE(warning.Count, 1);
        QTRY_COMPARE(refs->model()->rowCount(), 0);
        QCOMPARE(form.References->lblCount->text(), QStringLiteral("0 fields link to this element."));

        // Hidden through the Options menu, the panel is asked again once shown.
        form.menReferencedBy->trigger();
        QVERIFY(!form.References->isVisible());
        // The list still shows gear.dat, so row 0 is Hammer and not Tool; nothing links to Hammer,
        // which makes 0 the expected count once the panel is back.
        s.Await([&] { clickRow(form.List1, 0); });
        form.menReferencedBy->trigger();
        QTRY_VERIFY(form.References->isVisible());
        QCOMPARE(form.References->Table->model()->rowCount(), 0);
        QVERIFY(form.References->lblCount->text().startsWith(QStringLiteral("0 ")));
    }

    void hiddenReferencedByStaysHiddenAtTheNextStart()
    {
        LinkedSet linked;
        {
            // The inner block destroys the first window before the second starts on the same
            // folders, so the hidden state has to be carried over by what was written there.
            Started s(linked.Set);
            s.Form.menReferencedBy->trigger();
            QVERIFY(!s.Form.References->isVisible());
            SeenBox question;
            AnswerBox(question, QMessageBox::Yes);
            s.Form.close();
        }
        // The whole file is compared: a setting newly written by default breaks this check and
        // belongs in the expected text.
        QCOMPARE(linked.Set.ReadProgram("options.txt"), std::string("style \"default.css\"\r\nreferences_hidden\r\n"));
        Started again(linked.Set);
        QVERIFY(!again.Form.menReferencedBy->isChecked());
        QVERIFY(!again.Form.References->isVisible());
        again.Form.menReferencedBy->trigger();
        QTRY_VERIFY(again.Form.References->isVisible());
        QVERIFY(!again.Form.Context().ReferencesHidden);
    }

    void searchInAllFilesListsTheFieldsAndShowsOne()
    {
        LinkedSet linked;
        Started s(linked.Set);
        Form1& form = s.Form;
        auto* action = form.findChild<QAction*>(QStringLiteral("menSearchAllFiles"));
        QVERIFY(action);
        QCOMPARE(action->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+F")));
        QVERIFY(!form.Search->isVisible());

        // The search text comes from a modal QInputDialog opened inside trigger, so the answer is
        // set up first. SP matches Spear in spite of the case and no other name in the two files,
        // which gives exactly one hit.
        OnModal<QInputDialog>([](QInputDialog* d) {
            d->setTextValue(QStringLiteral("SP"));
            d->accept();
        });
        action->trigger();
        QTRY_VERIFY(form.Search->isVisible());
        FieldRefTable* hits = form.Search->Table;
        QCOMPARE(hits->model()->rowCount(), 1);
        QCOMPARE(tableRow(hits, 0), (QStringList{"gear.dat", "2 Spear", "name", "Spear"}));

        // The start shows kinds.dat with 2 rows; the click switches the list to gear.dat with 3,
        // and Spear as its second element is row 1.
        s.Await([&] { clickTableRow(hits, 0); });
        QTRY_COMPARE(form.List1->count(), 3);
        QCOMPARE(form.List1->currentRow(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(markedRow(form.IE).contains(QStringLiteral("Spear")), 20000);
        QCOMPARE(form.lblShownFile->text(), QStringLiteral("gear.dat: 3 elements"));

        // Nothing found: an empty panel, and the status bar says so.
        OnModal<QInputDialog>([](QInputDialog* d) {
            d->setTextValue(QStringLiteral("zzz"));
            d->accept();
        });
        action->trigger();
        QTRY_COMPARE(hits->model()->rowCount(), 0);
        QVERIFY(form.statusBar()->currentMessage().contains(QStringLiteral("zzz")));
    }

    void menusHaveMnemonicsAndTheNewCommands()
    {
        LinkedSet linked;
        Form1 form(linked.Set.ProgramDir, "");
        QStringList titles;
        for (QAction* menu : form.menuBar()->actions())
            titles << menu->text();
        QCOMPARE(titles, (QStringList{"&File", "&Edit", "&Options"}));
        // A menu added to the bar later gets its mnemonic the same way.
        QMenuBar bar;
        bar.addMenu(QStringLiteral("File"));
        bar.addMenu(QStringLiteral("Edit"));
        bar.addMenu(QStringLiteral("Op&tions"));
        // AddMenuMnemonics gives Edit its leading ampersand and leaves Op&tions alone, since that
        // title already has one.
        AddMenuMnemonics(&bar);
        QCOMPARE(bar.actions()[1]->text(), QStringLiteral("&Edit"));
        QCOMPARE(bar.actions()[2]->text(), QStringLiteral("Op&tions"));

        const std::vector<std::pair<const char*, QKeySequence>> items = {
            {"menDuplicateEntry", QKeySequence()},
            {"menBack", QKeySequence(QStringLiteral("Alt+Left"))},
            {"menForward", QKeySequence(QStringLiteral("Alt+Right"))},
        };
        // The empty QKeySequence in the list asserts that Duplicate has no shortcut. QVERIFY2
        // prints the object name, so a failure tells which item of the loop is missing.
        for (const auto& [name, keys] : items) {
            auto* action = form.findChild<QAction*>(QString::fromLatin1(name));
            QVERIFY2(action, name);
            QCOMPARE(action->shortcut(), keys);
        }
        QCOMPARE(form.findChild<QAction*>(QStringLiteral("menDuplicateEntry"))->text(),
                 QStringLiteral("Duplicate selected Entry"));
        QCOMPARE(form.menReferencedBy->text(), QStringLiteral("Referenced by"));
        QVERIFY(form.findChild<QMenu*>(QStringLiteral("menOptions"))->actions().contains(form.menReferencedBy));
    }

    void splitterStartsAtTheDesignAndKeepsTheUsersWidth()
    {
        LinkedSet linked;
        int dragged = 0;
        {
            Started s(linked.Set);
            Form1& form = s.Form;
            auto* splitter = qobject_cast<QSplitter*>(form.centralWidget());
            QVERIFY2(splitter, "the list and the view share a splitter");
            QTRY_COMPARE(form.List1->width(), TwipsToPxX(&form, 2655));
            QCOMPARE(form.List1->x(), 0);
            QCOMPARE(form.IE->x(), form.List1->width() + splitter->handleWidth());
            // The extra 200 pixels must go to the view alone; the list keeps its 2655 twips, which
            // are 177 pixels at 96 dpi.
            form.resize(form.width() + 200, form.height());
            QTRY_COMPARE(form.IE->width(), splitter->width() - form.List1->width() - splitter->handleWidth());
            QCOMPARE(form.List1->width(), TwipsToPxX(&form, 2655));

            // QSplitter counts handles like widgets, and handle 0 stays hidden at the edge, so
            // handle 1 is the one between list and view.
            QWidget* handle = splitter->handle(1);
            const QPoint grip = handle->rect().center();
            QTest::mousePress(handle, Qt::LeftButton, {}, grip);
            QTest::mouseMove(handle, grip + QPoint(60, 0));
            QTest::mouseRelease(handle, Qt::LeftButton, {}, grip + QPoint(60, 0));
            // The drag is 60 pixels, but the check asks for more than 30, leaving room for where
            // the splitter settles; the exact width is then read back and compared after the
            // restart.
            QTRY_VERIFY(form.List1->width() > TwipsToPxX(&form, 2655) + 30);
            dragged = form.List1->width();
            SeenBox question;
            AnswerBox(question, QMessageBox::Yes);
            form.close();
        }
        const std::string options = linked.Set.ReadProgram("options.txt");
        QVERIFY2(options.find("\r\nlist_width ") != std::string::npos, options.c_str());

        Started again(linked.Set);
        QTRY_COMPARE(again.Form.List1->width(), dragged);
    }

    void statusBarNamesTheFileAndTellsOfSavesAndFailedSearches()
    {
        LinkedSet linked;
        Started s(linked.Set);
        Form1& form = s.Form;
        QCOMPARE(form.lblShownFile->text(), QStringLiteral("kinds.dat: 2 elements"));

        // The shown file's Search that finds nothing says so in the status bar only.
        SeenBox none;
        // Two timers wait at once, one for each window type. The message box one is expected to
        // stay unused, and it would answer any later box, so it is deleted before the save below
        // opens its own.
        QTimer* noBox = AnswerBox(none);
        OnModal<QInputDialog>([](QInputDialog* d) {
            d->setTextValue(QStringLiteral("Sword"));
            d->accept();
        });
        form.findChild<QAction*>(QStringLiteral("menSearch"))->trigger();
        QCOMPARE(form.statusBar()->currentMessage(), QStringLiteral("Nothing found for: Sword"));
        QCOMPARE(none.Count, 0);
        delete noBox;

        // A save keeps its "Done." box and names the file in the status bar.
        s.Await([&] { clickRow(form.List1, 0); });
        SeenBox done;
        AnswerBox(done);
        form.findChild<QAction*>(QStringLiteral("menFileSave"))->trigger();
        QCOMPARE(done.Text, QStringLiteral("Done."));
        QCOMPARE(form.statusBar()->currentMessage(), QStringLiteral("Saved kinds.dat"));
    }

    void duplicateProposesTheNextFreeIdAndShowsTheCopy()
    {
        LinkedSet linked;
        Started s(linked.Set);
        Form1& form = s.Form;
        s.Await([&] { clickRow(form.List1, 0); });
        QString proposed;
        OnModal<QInputDialog>([&](QInputDialog* d) {
            proposed = d->textValue();
            d->accept();
        });
        s.Await([&] { form.findChild<QAction*>(QStringLiteral("menDuplicateEntry"))->trigger(); });
        // Ids 0 and 1 are taken, so 2 is proposed, and the dialog accepts it unchanged. The copy
        // goes to the end of the list, takes the new id and keeps the name Tool.
        QCOMPARE(proposed, QStringLiteral("2"));
        QCOMPARE(form.List1->count(), 3);
        QCOMPARE(form.List1->item(2)->text(), QStringLiteral("2 Tool"));
        QCOMPARE(form.List1->currentRow(), 2);
        QCOMPARE(form.lblShownFile->text(), QStringLiteral("kinds.dat: 3 elements"));
        QTRY_VERIFY_WITH_TIMEOUT(bodyText(form.IE).contains(QStringLiteral("Tool")), 20000);
    }

    void listRowFollowsARenamedElement()
    {
        LinkedSet linked;
        Started s(linked.Set);
        Form1& form = s.Form;
        s.Await([&] { clickRow(form.List1, 1); });
        // The name's [edit] link, as a click on it reports it.
        OnModal<frmEdit>([](frmEdit* d) {
            QTest::keyClicks(d->Text1, "Blade");
            QTest::keyClick(KeyTarget(d), Qt::Key_Return);
        });
        // edit2at1-2 names field 2, the name, of element 2 in file 1, which is Weapon with id 1.
        // Calling OnBeforeNavigate directly leaves out finding and clicking the link. The list
        // text is id and name, so 1 Weapon turns into 1 Blade while row 0 stays as it was.
        s.Await([&] { form.OnBeforeNavigate(QUrl(QStringLiteral("edit2at1-2://"))); });
        QTRY_COMPARE(form.List1->item(1)->text(), QStringLiteral("1 Blade"));
        QCOMPARE(form.List1->item(0)->text(), QStringLiteral("0 Tool"));
    }

    void endedRendererBringsThePageBackWithAMessage()
    {
        LinkedSet linked;
        Started s(linked.Set);
        Form1& form = s.Form;
        s.Await([&] { clickRow(form.List1, 1); });
        QTRY_VERIFY_WITH_TIMEOUT(bodyText(form.IE).contains(QStringLiteral("Weapon")), 20000);
        const qint64 pid = form.IE->page()->renderProcessPid();
        // kill treats 0 and negative numbers as process groups or as all processes it may signal,
        // so a missing pid must stop the test before the call below.
        QVERIFY(pid > 0);
        QSignalSpy ended(form.IE->page(), &QWebEnginePage::renderProcessTerminated);
        // SIGKILL cannot be caught, so the renderer ends with no chance to clean up. Await then
        // needs one more loadFinished, expected from the page the window brings back without any
        // user action.
        s.Await([&] { ::kill(static_cast<pid_t>(pid), SIGKILL); });
        QCOMPARE(ended.count(), 1);
        QCOMPARE(form.IE->url(), tempUrl(linked.Set));
        // The URL is the same for the start page and an element's page, so only the text shows
        // that Weapon, the element chosen before, is back.
        QTRY_VERIFY_WITH_TIMEOUT(bodyText(form.IE).contains(QStringLiteral("Weapon")), 20000);
        QVERIFY(!form.statusBar()->currentMessage().isEmpty());
    }
};

QTEST_MAIN(WorkbenchTest)
#include "workbench_test.moc"
