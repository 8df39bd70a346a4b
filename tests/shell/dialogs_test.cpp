/*
 * Drives the real Qt dialogs behind QtUserInterface with simulated keys and clicks and checks what
 * the callers get back. A modal call blocks until its dialog closes, so each test first hands
 * OnModal a handler that acts on the open dialog, and only then makes the call. The handler copies
 * what it sees into local variables, which are compared after the call has returned. A message box
 * opened from inside a dialog blocks in the same way, so AnswerBox has to be set up before the
 * click or key that brings the box up.
 */
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include "app/context.h"
#include "app/style_chooser.h"
#include "data/loader.h"
#include "dialogs.h"
#include "editing/entry_picker.h"
#include "fixture.h"
#include "messages.h"
#include "qt_ui.h"
#include "workbench/value_check.h"
#include "shell_test_support.h"
#include "win1252.h"

using namespace quelmar;
using namespace quelmar::shell;
using namespace quelmar::shell::test;
using quelmar::test::CrLf;
using quelmar::test::TempDataSet;

// QtTest runs each private slot as a test of its own. The class has no data members, so the tests
// share no state through it; those that need a loaded data set build an Items or a Gear locally.
class DialogsTest : public QObject {
    Q_OBJECT

    // A loaded data set with the elements 5 Axe and 7 Bow, for the picker.
    struct Items {
        // The order of the members matters: Ctx is built from UI, so UI has to be declared before
        // it. Set comes first and is therefore destroyed last, after the context that was loaded
        // from its folders.
        TempDataSet Set;
        QtUserInterface UI;
        AppContext Ctx{UI};
        Items()
        {
            Set.Single("items",
                       CrLf({"begin_struct items.dat end=end_of_items", "int id is_id", "str name is_name",
                             "end_struct"},
                            false),
                       CrLf({"5;//id", "Axe;//name", "7;//id", "Bow;//name", "end_of_items"}));
            // LoadAllFiles is given nothing but the context, so both paths must be set before the
            // call.
            Ctx.ProgramDir = Set.ProgramDir;
            Ctx.DataPath = Set.DataDir;
            LoadAllFiles(Ctx);
        }
    };

    // One element with an option field and a whole-number field, for the checked editor.
    struct Gear {
        TempDataSet Set;
        QtUserInterface UI;
        AppContext Ctx{UI};
        Gear()
        {
            // The order of the fields counts for the tests below: kind is the third and cost the
            // fourth, and these are the numbers they pass to ValueEditorRequest.
            Set.Single("gear",
                       CrLf({"begin_struct gear.dat end=end_of_gear", "int id is_id", "str name is_name",
                             "mch kind 0=tool 1=weapon", "int cost", "end_struct"},
                            false),
                       CrLf({"1;//id", "Hammer;//name", "0;//kind", "12;//cost", "end_of_gear"}));
            Ctx.ProgramDir = Set.ProgramDir;
            Ctx.DataPath = Set.DataDir;
            LoadAllFiles(Ctx);
        }
    };

private slots:
    void codecRoundTripsEveryByte()
    {
        std::string all;
        // The counter is an int because an unsigned char would wrap from 255 to 0 and the loop
        // would not end.
        for (int b = 0; b < 256; ++b)
            all.push_back(static_cast<char>(b));
        const QString text = FromCp1252(all);
        QCOMPARE(text.size(), 256);
        // Byte 0x80 is the euro sign in Windows-1252 but a control character in Latin-1, so this
        // line tells the two apart. 0xE4 is the same letter in both.
        QCOMPARE(text.at(0x80), QChar(0x20AC));
        QCOMPARE(text.at(0xE4), QChar(0xE4));
        // The whole range must survive, including the zero byte and the five bytes to which
        // Windows-1252 assigns no character, or data holding them would change on its way through
        // the editor.
        QCOMPARE(ToCp1252(text).value(), all);
    }

    void codecRefusesWhatWindows1252CannotHold()
    {
        QString refused;
        QVERIFY(!ToCp1252(QStringLiteral("ab\u03A9c"), &refused));
        QCOMPARE(refused, QStringLiteral("\u03A9"));
        const QString emoji = QString::fromUtf8("x\xF0\x9F\x98\x80");
        QVERIFY(!ToCp1252(emoji, &refused));
        // The emoji takes two UTF-16 units. Cutting off the x leaves both, so the refused text
        // must be the whole pair and not half of it.
        QCOMPARE(refused, emoji.mid(1));
        // The literals are split because a hex escape takes in all hex digits that follow: written
        // as one, the 5 would become part of the escape.
        QCOMPARE(ToCp1252(QString::fromUtf8("\xE2\x82\xAC" "5")).value(), std::string("\x80" "5"));
    }

    void editorEnterReturnsTheTypedValue()
    {
        QtUserInterface ui;
        QString selected;
        OnModal<frmEdit>([&](frmEdit* d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Edit Value"));
            // Read before the typing, which replaces the selection: with 12 selected, the key 7
            // gives 7 and not 127.
            selected = d->Text1->selectedText();
            QTest::keyClicks(d->Text1, "7");
            QTest::keyClick(KeyTarget(d), Qt::Key_Return);
        });
        ValueEditorResult r = ui.ShowValueEditor("Enter the new value for cost", "12");
        QCOMPARE(selected, QStringLiteral("12"));
        QVERIFY(!r.Aborted);
        QCOMPARE(r.Text, std::string("7"));

        // Key_Enter is the key on the number pad and differs from Key_Return in Qt, so both are
        // tried. An empty text is a valid answer here.
        OnModal<frmEdit>([&](frmEdit* d) { QTest::keyClick(KeyTarget(d), Qt::Key_Enter); });
        r = ui.ShowValueEditor("Enter the new value for name", "");
        QVERIFY(!r.Aborted);
        QCOMPARE(r.Text, std::string());
    }

    void editorEscAbortsWhateverWasTyped()
    {
        QtUserInterface ui;
        OnModal<frmEdit>([&](frmEdit* d) {
            QTest::keyClicks(d->Text1, "99");
            QTest::keyClick(KeyTarget(d), Qt::Key_Escape);
        });
        ValueEditorResult r = ui.ShowValueEditor("x", "12");
        QVERIFY(r.Aborted);
        // Neither the typed 99 nor the old 12 comes back. Since an accepted empty value gives the
        // same text, a caller must look at Aborted to tell the two apart.
        QCOMPARE(r.Text, std::string());

        // A fresh dialog: nothing typed before shows.
        QString shown;
        OnModal<frmEdit>([&](frmEdit* d) {
            shown = d->Text1->text();
            d->Command2->click();
        });
        ui.ShowValueEditor("x", "");
        QCOMPARE(shown, QString());
    }

    void editorRefusesTheCloseBoxAndKeepsTheText()
    {
        QtUserInterface ui;
        SeenBox seen;
        bool stillOpen = false;
        QString kept;
        OnModal<frmEdit>([&](frmEdit* d) {
            QTest::keyClicks(d->Text1, "abc");
            // Set up before close(), which opens the message box and does not return until it is
            // answered.
            AnswerBox(seen);
            d->close();
            stillOpen = d->isVisible();
            kept = d->Text1->text();
            // The refused close leaves the dialog open, so the handler has to end it this way or
            // ShowValueEditor would not return.
            d->Command1->click();
        });
        ValueEditorResult r = ui.ShowValueEditor("x", "");
        QCOMPARE(seen.Count, 1);
        QCOMPARE(seen.Text, QStringLiteral("Use the \"Abort\"-Button or ESC."));
        QCOMPARE(seen.Title, QStringLiteral("Wrong Way ;)"));
        QVERIFY(stillOpen);
        QCOMPARE(kept, QStringLiteral("abc"));
        QCOMPARE(r.Text, std::string("abc"));
    }

    void editorDescriptionScrollsButCannotChange()
    {
        QtUserInterface ui;
        std::string description = "Enter the new value for kind";
        for (int i = 0; i < 40; ++i)
            description += "\r\n" + std::to_string(i) + " - meaning";
        bool readOnly = false;
        QString text;
        OnModal<frmEdit>([&](frmEdit* d) {
            readOnly = d->lblDescr->isReadOnly();
            // The keys are sent to the description itself; the comparison below shows that no z
            // got into it.
            QTest::keyClicks(d->lblDescr, "zzz");
            text = d->lblDescr->toPlainText();
            d->Command2->click();
        });
        ui.ShowValueEditor(description, "1");
        QVERIFY(readOnly);
        QCOMPARE(text, DisplayText(description));
        // The first line has no break before it and each of the 40 added lines has one, so a CR LF
        // pair must show as a single line break.
        QVERIFY(text.count(QLatin1Char('\n')) == 40);
    }

    void editorTellsOfACharacterTheFilesCannotHold()
    {
        QtUserInterface ui;
        SeenBox seen;
        bool stillOpen = false;
        OnModal<frmEdit>([&](frmEdit* d) {
            d->Text1->setText(QStringLiteral("\u03A9mega"));
            AnswerBox(seen);
            d->Command1->click();
            stillOpen = d->isVisible();
            // The same dialog goes on after the refusal. The letter is two bytes in UTF-8 and must
            // come back as the single byte E4.
            d->Text1->setText(QString::fromUtf8("\xC3\xA4"));
            d->Command1->click();
        });
        ValueEditorResult r = ui.ShowValueEditor("x", "");
        QCOMPARE(seen.Text, DisplayText(msg::NotWindows1252) + QStringLiteral("\u03A9"));
        QVERIFY(stillOpen);
        QCOMPARE(r.Text, std::string("\xE4"));
    }

    void inputBoxTellsCancelFromAnEmptyAnswer()
    {
        QtUserInterface ui;
        // Cancel gives no value at all, although a default of x was passed. The second call
        // empties the field and accepts, which gives a value that is an empty string, so callers
        // must test for a value before they use the text.
        OnModal<QInputDialog>([](QInputDialog* d) { d->reject(); });
        QVERIFY(!ui.InputBox("id:", "Quelmar File Viewer", "x").has_value());
        OnModal<QInputDialog>([](QInputDialog* d) {
            d->setTextValue(QString());
            d->accept();
        });
        QCOMPARE(ui.InputBox("id:", "Quelmar File Viewer", "x").value(), std::string());
    }

    void inputBoxIsWideEnoughForItsTitle()
    {
        QtUserInterface ui;
        int width = 0;
        int titleWidth = 0;
        OnModal<QInputDialog>([&](QInputDialog* d) {
            width = d->width();
            // Qt's layout sizes a dialog by its contents and not by its title, so a short prompt
            // under a long title could leave the title cut off. The title is measured in the
            // dialog's own font, and the width must exceed it by more than 100 pixels.
            titleWidth = QFontMetrics(d->font()).horizontalAdvance(d->windowTitle());
            d->reject();
        });
        QVERIFY(!ui.InputBox("Search for:", "Search in all files", "").has_value());
        QVERIFY2(width > titleWidth + 100, qPrintable(QStringLiteral("%1 for a title of %2").arg(width).arg(titleWidth)));
    }

    void pickerShowsTheRowsAndPreselectsTheCurrentValue()
    {
        Items items;
        frmSelectEntry picker(items.Ctx);
        // The file is named in capitals while the definition has items.dat, so the lookup must
        // ignore case.
        picker.ShowFile("ITEMS.DAT");
        picker.SelectId("7");
        picker.BeginShowing();
        QStringList rows;
        // Qt reports -1 when no row is current, so -2 shows that the handler did not get as far as
        // reading it.
        int current = -2;
        OnModal<frmSelectEntryDialog>([&](frmSelectEntryDialog* d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Edit: Select Element"));
            for (int i = 0; i < d->List1->count(); ++i)
                rows << d->List1->item(i)->text();
            current = d->List1->currentRow();
            QTest::keyClick(KeyTarget(d), Qt::Key_Return);
        });
        items.UI.ShowEntryPicker(picker);
        QCOMPARE(rows, (QStringList{"-1 nothing", "5 Axe", "7 Bow"}));
        // The row for -1 comes first, which puts id 5 in row 1 and id 7 in row 2.
        QCOMPARE(current, 2);
        QCOMPARE(picker.SelectedId, std::string("7"));
        QVERIFY(picker.Chose);
    }

    void pickerMinusOneRow()
    {
        Items items;
        // Allowed: nothing preselected for "-1", and choosing its row gives "-1".
        frmSelectEntry picker(items.Ctx);
        picker.ShowFile("items.dat");
        picker.SelectId("-1");
        picker.BeginShowing();
        bool noneSelected = false;
        OnModal<frmSelectEntryDialog>([&](frmSelectEntryDialog* d) {
            noneSelected = d->List1->selectedItems().isEmpty();
            d->List1->setCurrentRow(0);
            QTest::keyClick(KeyTarget(d), Qt::Key_Return);
        });
        items.UI.ShowEntryPicker(picker);
        QVERIFY(noneSelected);
        QCOMPARE(picker.SelectedId, std::string("-1"));

        // Forbidden: the row says so, OK on it is refused and the picker stays; Esc aborts.
        frmSelectEntry strict(items.Ctx);
        // The flag changes both the text of the first row and what OK does on it, and it is set
        // before the file is shown.
        strict.NoMinus1 = true;
        strict.ShowFile("items.dat");
        strict.BeginShowing();
        QString firstRow;
        bool stayed = false;
        SeenBox seen;
        OnModal<frmSelectEntryDialog>([&](frmSelectEntryDialog* d) {
            firstRow = d->List1->item(0)->text();
            d->List1->setCurrentRow(0);
            AnswerBox(seen);
            // The refusal comes as a message box inside this click; once it is answered the picker
            // must still be open for the Esc below.
            d->cmdOK->click();
            stayed = d->isVisible();
            QTest::keyClick(KeyTarget(d), Qt::Key_Escape);
        });
        items.UI.ShowEntryPicker(strict);
        QCOMPARE(firstRow, QStringLiteral("(-1 is invalid)"));
        QCOMPARE(seen.Text, QStringLiteral("-1 is invalid."));
        QCOMPARE(seen.Title, QStringLiteral("Quelmar File Viewer"));
        QVERIFY(stayed);
        // Esc puts the word abort where an id would stand, so code that reads SelectedId must
        // check for it. The close box, tested further down, leaves the field as it was.
        QCOMPARE(strict.SelectedId, std::string("abort"));
    }

    void pickerFilterNarrowsTheRowsAndDoubleClickChooses()
    {
        Items items;
        frmSelectEntry picker(items.Ctx);
        picker.ShowFile("items.dat");
        picker.SelectId("5");
        picker.BeginShowing();
        auto rowsOf = [](QListWidget* list) {
            QStringList rows;
            for (int i = 0; i < list->count(); ++i)
                rows << list->item(i)->text();
            return rows;
        };
        QStringList narrowed, widened, byName;
        int narrowedRow = -2, widenedRow = -2, keyedRow = -2;
        bool filterHasFocus = false;
        OnModal<frmSelectEntryDialog>([&](frmSelectEntryDialog* d) {
            filterHasFocus = d->focusWidget() == d->txtFilter;
            // The selected Axe is filtered out: the selection follows to the first row shown.
            QTest::keyClicks(d->txtFilter, "bO");
            // Typed as bO, the filter finds Bow, so case does not count. One row is left, and it
            // has to be the current one.
            narrowed = rowsOf(d->List1);
            narrowedRow = d->List1->currentRow();
            d->txtFilter->selectAll();
            QTest::keyClick(d->txtFilter, Qt::Key_Backspace);
            widened = rowsOf(d->List1);
            // Clearing the filter does not bring back the first choice: Bow stays selected and
            // moves from row 0 to row 2 as the other rows return.
            widenedRow = d->List1->currentRow();
            // The arrow key is sent to the filter field, yet it moves the selection in the list,
            // from row 2 to row 1.
            QTest::keyClick(d->txtFilter, Qt::Key_Up);
            keyedRow = d->List1->currentRow();
            QTest::keyClicks(d->txtFilter, "x");
            byName = rowsOf(d->List1);
            // A double-click as the window system sends it: a click, then the double-click.
            const QPoint axe = d->List1->visualItemRect(d->List1->item(0)).center();
            // Item views get their mouse events through the viewport, and visualItemRect gives
            // positions in its coordinates. The point was taken after the last filtering, when Axe
            // had become row 0.
            QTest::mouseClick(d->List1->viewport(), Qt::LeftButton, {}, axe);
            QTest::mouseDClick(d->List1->viewport(), Qt::LeftButton, {}, axe);
        });
        items.UI.ShowEntryPicker(picker);
        QVERIFY(filterHasFocus);
        QCOMPARE(narrowed, (QStringList{"7 Bow"}));
        QCOMPARE(narrowedRow, 0);
        QCOMPARE(widened, (QStringList{"-1 nothing", "5 Axe", "7 Bow"}));
        QCOMPARE(widenedRow, 2);
        QCOMPARE(keyedRow, 1);
        QCOMPARE(byName, (QStringList{"5 Axe"}));
        QVERIFY(picker.Chose);
        QCOMPARE(picker.SelectedId, std::string("5"));
    }

    void pickerCloseBoxChoosesNothing()
    {
        Items items;
        frmSelectEntry picker(items.Ctx);
        picker.ShowFile("items.dat");
        // A mark set beforehand: it must still be there after the close box, though row 1 was
        // highlighted by then.
        picker.SelectedId = "earlier";
        picker.BeginShowing();
        OnModal<frmSelectEntryDialog>([](frmSelectEntryDialog* d) {
            d->List1->setCurrentRow(1);
            d->close();
        });
        items.UI.ShowEntryPicker(picker);
        // Hidden alone does not mean that something was picked. It is true here while Chose is
        // false.
        QVERIFY(picker.Hidden);
        QVERIFY(!picker.Chose);
        QCOMPARE(picker.SelectedId, std::string("earlier"));
    }

    void checkedEditorOffersTheOptionsInItsDropDown()
    {
        Gear gear;
        ValueEditorRequest request(gear.Ctx, "Enter the new value for kind", "1-1", 3);
        request.InitialText = "0";
        QStringList options;
        QString chosen;
        OnModal<frmEdit>([&](frmEdit* d) {
            QVERIFY(d->cboOptions);
            // With a drop-down, Text1 is the combo box's own edit line, so the keys and checks
            // used for the plain editor work here too.
            QCOMPARE(d->Text1, d->cboOptions->lineEdit());
            for (int i = 0; i < d->cboOptions->count(); ++i)
                options << d->cboOptions->itemText(i);
            QCOMPARE(d->Text1->selectedText(), QStringLiteral("0"));
            QTest::keyClick(d->Text1, Qt::Key_Down);
            // Two steps end on the second option whether the list began with no current option or
            // with the first, because a Down on the last option stays there. The field then holds
            // the bare value 1 and not the row's text.
            QTest::keyClick(d->Text1, Qt::Key_Down);
            chosen = d->Text1->text();
            QTest::keyClick(KeyTarget(d), Qt::Key_Return);
        });
        const ValueEditorResult picked = gear.UI.ShowCheckedValueEditor(request);
        QCOMPARE(options, (QStringList{"0 - tool", "1 - weapon"}));
        QCOMPARE(chosen, QStringLiteral("1"));
        QVERIFY(!picked.Aborted);
        QCOMPARE(picked.Text, std::string("1"));

        // Any other value can still be typed.
        OnModal<frmEdit>([](frmEdit* d) {
            // The field lists only 0 and 1. No AnswerBox is set up, so the test relies on 7 being
            // taken without a question.
            QTest::keyClicks(d->Text1, "7");
            QTest::keyClick(KeyTarget(d), Qt::Key_Return);
        });
        const ValueEditorResult typed = gear.UI.ShowCheckedValueEditor(request);
        QCOMPARE(typed.Text, std::string("7"));
    }

    void checkedEditorShowsTheFaultAndAsksBeforeKeepingIt()
    {
        Gear gear;
        ValueEditorRequest request(gear.Ctx, "Enter the new value for cost", "1-1", 4);
        request.InitialText = "12";
        QString faultAtStart, faultTyped, faultMended;
        bool stayedAfterNo = false;
        SeenBox no;
        OnModal<frmEdit>([&](frmEdit* d) {
            QVERIFY(!d->cboOptions);
            faultAtStart = d->lblFault->text();
            // The keys replace the selected 12 with 1x, and the fault is read at once, before any
            // button is pressed.
            QTest::keyClicks(d->Text1, "1x");
            faultTyped = d->lblFault->text();
            AnswerBox(no, QMessageBox::No);
            d->Command1->click();
            stayedAfterNo = d->isVisible();
            // Removes the x, so 1 is left and the fault goes away. The Return that follows must
            // not ask again, which the count of one box confirms.
            QTest::keyClick(d->Text1, Qt::Key_Backspace);
            faultMended = d->lblFault->text();
            QTest::keyClick(KeyTarget(d), Qt::Key_Return);
        });
        const ValueEditorResult mended = gear.UI.ShowCheckedValueEditor(request);
        QVERIFY(faultAtStart.isEmpty());
        QVERIFY(!faultTyped.isEmpty());
        QCOMPARE(no.Text, QStringLiteral("Keep this value anyway?"));
        QCOMPARE(no.Count, 1);
        QVERIFY(stayedAfterNo);
        QVERIFY(faultMended.isEmpty());
        QCOMPARE(mended.Text, std::string("1"));

        // Yes keeps what the field's type does not expect: nothing the editor took is refused.
        SeenBox yes;
        OnModal<frmEdit>([&](frmEdit* d) {
            // The same request is shown again with its initial text of 12, which these keys
            // replace. 1.5 is no whole number, so the question comes up, and with Yes it is
            // returned exactly as typed.
            QTest::keyClicks(d->Text1, "1.5");
            AnswerBox(yes, QMessageBox::Yes);
            QTest::keyClick(KeyTarget(d), Qt::Key_Return);
        });
        const ValueEditorResult kept = gear.UI.ShowCheckedValueEditor(request);
        QCOMPARE(yes.Count, 1);
        QVERIFY(!kept.Aborted);
        QCOMPARE(kept.Text, std::string("1.5"));
    }

    void styleChooserListsStyleSheetsAndIgnoresEnterAndEsc()
    {
        Items items;
        // The capitals are deliberate input: the file must be listed as default.css, so neither
        // the name nor its extension depends on case. The text file must stay out of the list.
        items.Set.Program("Default.CSS", "");
        items.Set.Program("dark.css", "");
        items.Set.Program("notes.txt", "");
        items.Ctx.StyleFile = "default.css";
        frmChooseStyle chooser(items.Ctx);
        chooser.BeginShowing();
        QStringList rows;
        bool openAfterKeys = false;
        OnModal<frmChooseStyleDialog>([&](frmChooseStyleDialog* d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Choose Style"));
            for (int i = 0; i < d->List1->count(); ++i)
                rows << d->List1->item(i)->text();
            // Neither key may close this dialog. The handler goes on to pick the second row and
            // needs the OK button to finish.
            QTest::keyClick(KeyTarget(d), Qt::Key_Return);
            QTest::keyClick(KeyTarget(d), Qt::Key_Escape);
            openAfterKeys = d->isVisible();
            QTest::mouseClick(d->List1->viewport(), Qt::LeftButton, {},
                              d->List1->visualItemRect(d->List1->item(1)).center());
            d->cmdOK->click();
        });
        items.UI.ShowStyleChooser(chooser);
        QCOMPARE(rows, (QStringList{"default.css", "dark.css"}));
        QVERIFY(openAfterKeys);
        // The choice is written to the context itself, so there is no separate result to read
        // after the call.
        QCOMPARE(items.Ctx.StyleFile, std::string("dark.css"));
        QCOMPARE(chooser.ListIndex, 1);
    }

    void folderDialogGivesThePathOrNothing()
    {
        QtUserInterface ui;
        TempDataSet set;
        QString title;
        OnModal<QFileDialog>([&](QFileDialog* d) {
            title = d->windowTitle();
            // The folder shown, with nothing selected in it, is the folder chosen. (Selecting
            // the folder by name raced with the dialog's reading of folders in the background,
            // which moved the selection to the folder's parent now and then.)
            d->setDirectory(PathToQt(set.DataDir));
            // Compared in canonical form, since a temporary folder may be reached through a
            // symbolic link and the dialog may spell the path differently.
            const QString wanted = QFileInfo(PathToQt(set.DataDir)).canonicalFilePath();
            // qWaitFor keeps handling events while it waits, which the dialog needs to finish
            // reading the folder. It returns as soon as the selection fits, or after five seconds.
            if (!QTest::qWaitFor(
                    [&] { return !d->selectedFiles().isEmpty() && QFileInfo(d->selectedFiles().first()).canonicalFilePath() == wanted; },
                    5000))
                qWarning("the folder dialog's selection did not settle");  // the comparison below fails then
            // accept() is protected in QFileDialog but is a slot, so it can be called by its name
            // through the meta-object.
            QMetaObject::invokeMethod(d, "accept");
        });
        const std::string chosen = ui.BrowseForFolder(msg::FolderPrompt);
        // The prompt's two lines make one title line.
        QCOMPARE(title, QStringLiteral("Select data files folder. Example: C:\\Program Files\\Quelmar\\data\\default"));
        QCOMPARE(QFileInfo(PathToQt(chosen)).canonicalFilePath(), QFileInfo(PathToQt(set.DataDir)).canonicalFilePath());

        OnModal<QFileDialog>([](QFileDialog* d) { d->reject(); });
        // A cancelled folder dialog gives an empty string, unlike InputBox, which gives no value.
        QCOMPARE(ui.BrowseForFolder(msg::FolderPrompt), std::string());
    }

    void splashShowsTheLatestLabelsWithFewerRepaintsThanRequests()
    {
        QtUserInterface ui;
        frmSplash labels;
        ui.SplashShow(labels);
        frmSplashWindow* w = ui.Splash();
        QVERIFY(w && w->isVisible());
        QVERIFY(w->windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(w->lblCaption->text(), QStringLiteral("loading files..."));
        QCOMPARE(w->lblCounter->text(), QStringLiteral("0"));
        labels.lblAktFile = "items.dat";
        // Each round changes the labels and asks for a repaint. Requests may be merged into fewer
        // paintings, but the last text must not be lost: the counter has to read 2000 right after
        // the loop.
        for (int i = 1; i <= 2000; ++i) {
            labels.lblCounter = std::to_string(i);
            ui.SplashRepaint(labels);
        }
        QCOMPARE(w->lblAktFile->text(), QStringLiteral("items.dat"));
        QCOMPARE(w->lblCounter->text(), QStringLiteral("2000"));
        QVERIFY(w->Repaints < 2000);
        ui.SplashUnload();
        // The pointer in w must not be used from here on; Splash() gives null once the window is
        // unloaded.
        QVERIFY(!ui.Splash());
    }

    void splashIsDrawnAtOnceAndStaysAboveAShownMainWindow()
    {
        // Before any element is read the window is on the screen and painted once.
        QtUserInterface ui;
        ui.SplashShow(frmSplash{});
        // No events are handled between the call and this check, so SplashShow itself must have
        // waited until the window was exposed. The handle is tested first because a widget has
        // none before its native window is made.
        QVERIFY(ui.Splash()->windowHandle() && ui.Splash()->windowHandle()->isExposed());
        QCOMPARE(ui.Splash()->Repaints, 1);
        // No owner has been set yet, so the splash stands alone.
        QVERIFY(!ui.Splash()->windowHandle()->transientParent());
        ui.SplashUnload();

        // Over a shown main window (the link check) the window manager keeps it above that one.
        QWidget main;
        main.show();
        // The main window needs its native handle before the splash can be tied to it, and the
        // owner must be set before SplashShow.
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        ui.SetOwner(&main);
        ui.SplashShow(frmSplash{});
        QCOMPARE(ui.Splash()->windowHandle()->transientParent(), main.windowHandle());
        // Unloaded while the main window still exists; main is declared after ui and is therefore
        // destroyed first.
        ui.SplashUnload();
    }
};

QTEST_MAIN(DialogsTest)
#include "dialogs_test.moc"
