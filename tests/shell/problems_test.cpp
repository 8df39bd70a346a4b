#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QWebEngineFindTextResult>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

#include "fixture.h"
#include "form1.h"
#include "problems_dock.h"
#include "shell_test_support.h"
#include "view/page.h"

using namespace quelmar;
using namespace quelmar::shell;
using quelmar::test::CrLf;
using quelmar::test::TempDataSet;

namespace {

constexpr int kParts = 150;  // enough rows that the last ones lie far below the view's top

// Gear whose first element holds a long nested list; one part in it and the second
// element's own part link to no element, and the second element's name lacks its ";". A
// plain load (start-up) reads it all; only the full check reports the faults.
struct BrokenGear {
    TempDataSet Set;
    std::string TempHtmlBefore;
    explicit BrokenGear(int parts = kParts) : Parts(parts)
    {
        Set.Single("gear",
                   CrLf({"begin_struct gear.dat end=end_of_gear", "int id is_id", "str name is_name",
                         "mch part else=link:gear", "begin_struct parts start=begin_parts end=end_parts",
                         "mch part else=link:gear", "end_struct", "end_struct"},
                        false),
                   data(parts));
        Set.Program("datapath.txt", Set.DataDir + "\r\n");
    }
    const int Parts;
    static std::string data(int parts)
    {
        std::vector<std::string> lines{"1;//id", "Hammer;//name", "2;//part", "begin_parts"};
        for (int i = 1; i <= parts; ++i)
            lines.push_back(i == parts ? "9;//part" : "2;//part");
        lines.insert(lines.end(), {"end_parts", "2;//id", "Spear//name", "7;//part", "begin_parts", "end_parts",
                                   "end_of_gear"});
        std::string text;
        for (const auto& line : lines)
            text += line + "\r\n";
        return text;
    }
    // Data lines: 1-4 the first element, 5..4+parts its parts, then the end marker.
    static std::uint32_t BrokenPartLine(int parts = kParts) { return 4 + parts; }
    static std::uint32_t SpearNameLine() { return 4 + kParts + 3; }
    static std::uint32_t SpearPartLine() { return 4 + kParts + 4; }
};

// The place of the link with the given target in the view and the view's height, read by a
// script in the program's own world (the page's scripts are off).
QList<double> rowPlace(QWebEngineView* view, const QString& href)
{
    QVariant result;
    bool done = false;
    view->page()->runJavaScript(
        QStringLiteral("(function(){var a=document.querySelector('a[href=\"%1\"]');if(!a)return '';"
                       "var r=a.getBoundingClientRect();return JSON.stringify([r.top,r.bottom,window.innerHeight]);})()")
            .arg(href),
        QWebEngineScript::ApplicationWorld, [&](const QVariant& v) {
            result = v;
            done = true;
        });
    if (!QTest::qWaitFor([&] { return done; }, 10000))
        return {};
    QList<double> out;
    for (const auto& v : QJsonDocument::fromJson(result.toString().toUtf8()).array())
        out.push_back(v.toDouble());
    return out;
}

int rowOfLine(ProblemsDock* dock, std::uint32_t line)
{
    for (int r = 0; r < dock->Filter()->rowCount(); ++r)
        if (dock->Filter()->index(r, ProblemModel::LineColumn).data().toString() == QString::number(line))
            return r;
    return -1;
}

} // namespace

class ProblemsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { qApp->setQuitOnLastWindowClosed(false); }

    void checkAllFilesListsFiltersSortsAndCopies()
    {
        BrokenGear gear;
        Form1 form(gear.Set.ProgramDir, "");
        form.Load();
        form.ShowLoaded();
        auto* action = form.findChild<QAction*>(QStringLiteral("menCheckAllFiles"));
        QVERIFY(action);
        QCOMPARE(action->text(), QStringLiteral("Check all files"));
        QCOMPARE(action->shortcut(), QKeySequence(Qt::Key_F7));
        QVERIFY(form.findChild<QAction*>(QStringLiteral("menCheckLinks")));  // the link check stays

        action->trigger();
        auto* dock = form.findChild<ProblemsDock*>();
        QVERIFY(dock);
        QVERIFY(dock->isVisible());
        QCOMPARE(dock->Filter()->rowCount(), 3);
        auto cell = [&](int row, int column) { return dock->Filter()->index(row, column).data().toString(); };
        // In the check's order: the syntax fault while reading, then the links.
        QCOMPARE(cell(0, ProblemModel::KindColumn), QStringLiteral("syntax"));
        QCOMPARE(cell(0, ProblemModel::FileColumn), QStringLiteral("gear.dat"));
        QCOMPARE(cell(0, ProblemModel::LineColumn), QString::number(BrokenGear::SpearNameLine()));
        QCOMPARE(cell(0, ProblemModel::MessageColumn), QStringLiteral("Missing ';'"));
        QCOMPARE(cell(1, ProblemModel::KindColumn), QStringLiteral("link"));
        QCOMPARE(cell(1, ProblemModel::LineColumn), QString::number(BrokenGear::BrokenPartLine()));
        QCOMPARE(cell(1, ProblemModel::MessageColumn), QStringLiteral("ERR: link to missing entry in gear.dat (9)"));

        // The check ran on a context of its own: the shown tree is the start-up's.
        QCOMPARE(form.Context().Files.Count(), 1u);
        QVERIFY(!form.Context().SyntaxCheckMode);

        dock->KindBox()->setCurrentText(QStringLiteral("link"));
        QCOMPARE(dock->Filter()->rowCount(), 2);
        dock->FileBox()->setCurrentText(QStringLiteral("gear.dat"));
        QCOMPARE(dock->Filter()->rowCount(), 2);
        dock->KindBox()->setCurrentText(QStringLiteral("load"));
        QCOMPARE(dock->Filter()->rowCount(), 0);
        dock->KindBox()->setCurrentIndex(0);
        QCOMPARE(dock->Filter()->rowCount(), 3);

        // Sorted by line, numerically (the lines have two and three digits).
        dock->View()->sortByColumn(ProblemModel::LineColumn, Qt::AscendingOrder);
        QCOMPARE(cell(0, ProblemModel::LineColumn), QString::number(BrokenGear::BrokenPartLine()));
        QCOMPARE(cell(2, ProblemModel::LineColumn), QString::number(BrokenGear::SpearPartLine()));

        dock->View()->selectRow(0);
        QTest::mouseClick(dock->CopyButton(), Qt::LeftButton);
        const QString path = QString::fromStdString(gear.Set.DataDir) + QStringLiteral("/gear.dat:") +
                             QString::number(BrokenGear::BrokenPartLine());
        QCOMPARE(QApplication::clipboard()->text(),
                 path + QStringLiteral(": error: ERR: link to missing entry in gear.dat (9)\n") + path +
                     QStringLiteral(": note: in element 1, field part\n"));
    }

    void aClickShowsTheElementWithTheFieldsRowInSight()
    {
        BrokenGear gear;
        Form1 form(gear.Set.ProgramDir, "");
        QSignalSpy loads(form.IE, &QWebEngineView::loadFinished);
        form.Load();
        form.ShowLoaded();
        QTRY_VERIFY_WITH_TIMEOUT(loads.count() >= 1, 20000);
        form.findChild<QAction*>(QStringLiteral("menCheckAllFiles"))->trigger();
        auto* dock = form.findChild<ProblemsDock*>();
        QVERIFY(dock);
        const int row = rowOfLine(dock, BrokenGear::BrokenPartLine());
        QVERIFY(row >= 0);

        // Shown from the list, the page starts at its top: the last part's row lies below.
        const QString href = QStringLiteral("edit1at1-1-1-%1://").arg(kParts);
        int before = loads.count();
        QTest::mouseClick(form.List1->viewport(), Qt::LeftButton, {},
                          form.List1->visualItemRect(form.List1->item(0)).center());
        QTRY_VERIFY_WITH_TIMEOUT(loads.count() > before, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                const auto place = rowPlace(form.IE, href);
                return place.size() == 3 && place[0] > place[2];
            }(),
            20000);

        QSignalSpy finds(form.IE->page(), &QWebEnginePage::findTextFinished);
        before = loads.count();
        QTest::mouseClick(dock->View()->viewport(), Qt::LeftButton, {},
                          dock->View()->visualRect(dock->Filter()->index(row, 0)).center());
        QTRY_VERIFY_WITH_TIMEOUT(loads.count() > before, 20000);
        QCOMPARE(form.List1->currentRow(), 0);

        // "part" occurs twice per part above the row; the part's own "delete" link is found
        // once, and its fields begin beside it.
        QTRY_VERIFY_WITH_TIMEOUT(!finds.isEmpty(), 20000);
        QTest::qWait(200);  // no further find follows
        QCOMPARE(finds.size(), 1);
        QCOMPARE(finds.last().at(0).value<QWebEngineFindTextResult>().activeMatch(), 1);
        QCOMPARE(finds.last().at(0).value<QWebEngineFindTextResult>().numberOfMatches(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                const auto place = rowPlace(form.IE, href);
                return place.size() == 3 && place[0] >= 0 && place[1] <= place[2];
            }(),
            20000);
        // The page is the element's page as the page builder makes it, byte for byte.
        const auto built = BuildEntryPage(form.Context());
        QVERIFY(built.has_value());
        QVERIFY(quelmar::test::ReadFile(gear.Set.ProgramDir + "/temp.html") == *built);
    }

    void aClickShowsARowThatALongTableWouldCutOff()
    {
        // The view shows the first rows of a long nested table and a "show all" row; the
        // problem's row lies past them, so its table is shown whole.
        constexpr int parts = 1200;
        BrokenGear gear(parts);
        Form1 form(gear.Set.ProgramDir, "");
        QSignalSpy loads(form.IE, &QWebEngineView::loadFinished);
        form.Load();
        form.ShowLoaded();
        QTRY_VERIFY_WITH_TIMEOUT(loads.count() >= 1, 20000);
        form.findChild<QAction*>(QStringLiteral("menCheckAllFiles"))->trigger();
        auto* dock = form.findChild<ProblemsDock*>();
        QVERIFY(dock);
        const int row = rowOfLine(dock, BrokenGear::BrokenPartLine(parts));
        QVERIFY(row >= 0);
        const int before = loads.count();
        QTest::mouseClick(dock->View()->viewport(), Qt::LeftButton, {},
                          dock->View()->visualRect(dock->Filter()->index(row, 0)).center());
        QTRY_VERIFY_WITH_TIMEOUT(loads.count() > before, 20000);
        const QString href = QStringLiteral("edit1at1-1-1-%1://").arg(parts);
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                const auto place = rowPlace(form.IE, href);
                return place.size() == 3 && place[0] >= 0 && place[1] <= place[2];
            }(),
            20000);
    }
};

QTEST_MAIN(ProblemsTest)
#include "problems_test.moc"
