/*
 * Throws QuitProgram inside Form1::Guarded and checks that the window disappears at once. From
 * then on closing the window asks nothing, writes no options.txt, and a further guarded command
 * does not run.
 */
#include <QTest>
#include <QWebEngineView>

#include <filesystem>

#include "fixture.h"
#include "form1.h"
#include "shell_test_support.h"
#include "text/vb_error.h"

using namespace quelmar;
using namespace quelmar::shell;
using namespace quelmar::shell::test;
using quelmar::test::CrLf;
using quelmar::test::TempDataSet;

// Quitting ends the whole program, so it has a test program of its own.
class QuitTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { qApp->setQuitOnLastWindowClosed(false); }

    void quittingFromACommandSkipsTheExitQuestion()
    {
        TempDataSet set;
        set.Single("gear",
                   CrLf({"begin_struct gear.dat end=end_of_gear", "int id is_id", "str name is_name", "end_struct"},
                        false),
                   CrLf({"1;//id", "Hammer;//name", "end_of_gear"}));
        set.Program("datapath.txt", set.DataDir + "\r\n");
        Form1 form(set.ProgramDir, "");
        form.Load();
        form.ShowLoaded();
        form.Guarded([] { throw QuitProgram{3}; });
        QVERIFY(form.Quitting());
        QVERIFY(!form.isVisible());

        // Nothing runs any more: no question on closing, no settings written, no commands.
        SeenBox seen;
        // If the exit question did appear, the timer would answer No and seen.Count would become
        // 1, so the test fails instead of hanging. With no box the timer keeps polling and holds a
        // reference to seen, so it is deleted once the steps are over.
        QTimer* watch = AnswerBox(seen, QMessageBox::No);
        form.close();
        bool ran = false;
        form.Guarded([&] { ran = true; });
        delete watch;
        QCOMPARE(seen.Count, 0);
        QVERIFY(!ran);
        QVERIFY(!std::filesystem::exists(set.ProgramDir + quelmar::test::kSep + "options.txt"));
    }
};

QTEST_MAIN(QuitTest)
#include "quit_test.moc"
