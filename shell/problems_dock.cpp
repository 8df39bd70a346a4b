/*
 * Runs the full check and lists its problems in a dock panel, from which a click leads to the
 * problem's row in the page. The unsilenced problems are gathered in a vector that moves into the
 * table model, and a sorting and filtering proxy stands between that model and the view. Row
 * numbers from the view therefore belong to the proxy and must be mapped back before the model is
 * asked. A click locates the line in the data, selects its file and element, and repeats a text
 * find once the page has loaded.
 */
#include "problems_dock.h"

#include <algorithm>
#include <memory>
#include <set>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <QWebEngineFindTextResult>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "app/context.h"
#include "data/loader.h"
#include "form1.h"
#include "messages.h"
#include "tools/ignore_file.h"
#include "tools/problem_report.h"
#include "view/page.h"
#include "workbench/references.h"
#include "win1252.h"

namespace quelmar::shell {

namespace {

// The filter compares these words with the text picked in the kind box, so they must stay the same
// as the entries added there.
QString kindWord(ProblemKind kind)
{
    switch (kind) {
    case ProblemKind::Syntax:
        return QStringLiteral("syntax");
    case ProblemKind::Link:
        return QStringLiteral("link");
    case ProblemKind::Load:
        break;
    }
    return QStringLiteral("load");
}

// These two entries stand for "no filter": the boxes' handlers compare the picked text with them
// and pass an empty string on.
const QString kAllKinds = QStringLiteral("All kinds");
const QString kAllFiles = QStringLiteral("All files");

// Repeats a find in the page `times` times, each after the last has answered: the page moves
// on to the next match with each find of the same text.
void findRepeated(QPointer<QWebEnginePage> page, const QString& text, int times)
{
    // The QPointer turns null if the page is deleted between two finds, which ends the chain. With
    // times 3, three finds are sent and the fourth call returns here.
    if (!page || times <= 0)
        return;
    page->findText(text, QWebEnginePage::FindCaseSensitively, [page, text, times](const QWebEngineFindTextResult&) {
        findRepeated(page, text, times - 1);
    });
}

} // namespace

void ProblemModel::SetProblems(std::vector<Problem> problems)
{
    beginResetModel();
    problems_ = std::move(problems);
    endResetModel();
}

int ProblemModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat: only the invisible root has rows, so a valid parent, which is a cell,
    // reports none.
    return parent.isValid() ? 0 : static_cast<int>(problems_.size());
}

int ProblemModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant ProblemModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Problem& p = At(index.row());
    if (role == Qt::UserRole) {  // the sort key
        switch (index.column()) {
        case KindColumn:
            return kindWord(p.Kind);
        case FileColumn:
            return FromCp1252(p.File.str());
        case LineColumn:
            return static_cast<qulonglong>(p.Line);
        default:
            return FromCp1252(OneLineMessage(p));
        }
    }
    if (role == Qt::ToolTipRole)
        return DisplayText(ReportText(p));
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case KindColumn:
        return kindWord(p.Kind);
    case FileColumn:
        return FromCp1252(p.File.str());
    case LineColumn:
        return p.Line > 0 ? QString::number(p.Line) : QString();
    default:
        return FromCp1252(OneLineMessage(p));
    }
}

QVariant ProblemModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // The order follows the Column enum, since the section number is the index.
    static const char* names[] = {"Kind", "File", "Line", "Message"};
    return section >= 0 && section < ColumnCount ? QString::fromLatin1(names[section]) : QVariant();
}

void ProblemFilter::SetKind(const QString& kind)
{
    kind_ = kind;
    invalidateFilter();
}

void ProblemFilter::SetFile(const QString& file)
{
    file_ = file;
    invalidateFilter();
}

bool ProblemFilter::filterAcceptsRow(int sourceRow, const QModelIndex&) const
{
    // The cast holds because the dock gives this proxy no source other than its ProblemModel.
    const auto* model = static_cast<const ProblemModel*>(sourceModel());
    const Problem& p = model->At(sourceRow);
    if (!kind_.isEmpty() && kindWord(p.Kind) != kind_)
        return false;
    return file_.isEmpty() || FromCp1252(p.File.str()) == file_;
}

ProblemsDock::ProblemsDock(Form1& form, QWidget* parent) : QDockWidget(QStringLiteral("Problems"), parent), form_(form)
{
    setObjectName(QStringLiteral("ProblemsDock"));
    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* bar = new QHBoxLayout;
    kinds_ = new QComboBox(body);
    kinds_->setObjectName(QStringLiteral("ProblemKinds"));
    kinds_->addItems({kAllKinds, QStringLiteral("syntax"), QStringLiteral("link"), QStringLiteral("load")});
    files_ = new QComboBox(body);
    files_->setObjectName(QStringLiteral("ProblemFiles"));
    files_->addItem(kAllFiles);
    copy_ = new QPushButton(QStringLiteral("Copy"), body);
    copy_->setObjectName(QStringLiteral("ProblemsCopy"));
    summary_ = new QLabel(body);
    summary_->setObjectName(QStringLiteral("ProblemsSummary"));
    bar->addWidget(kinds_);
    bar->addWidget(files_);
    bar->addWidget(copy_);
    bar->addWidget(summary_, 1);
    layout->addLayout(bar);

    model_ = new ProblemModel(this);
    filter_ = new ProblemFilter(this);
    filter_->setSourceModel(model_);
    filter_->setSortRole(Qt::UserRole);
    view_ = new QTableView(body);
    view_->setObjectName(QStringLiteral("ProblemsView"));
    view_->setModel(filter_);
    view_->setSortingEnabled(true);
    view_->sortByColumn(-1, Qt::AscendingOrder);  // the check's own order until a header is clicked
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->verticalHeader()->hide();
    view_->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(view_);
    setWidget(body);

    // Both handlers work on the entry's text, not its position, so the file box can be refilled
    // with other names at each check.
    connect(kinds_, &QComboBox::currentTextChanged, this,
            [this](const QString& text) { filter_->SetKind(text == kAllKinds ? QString() : text); });
    connect(files_, &QComboBox::currentTextChanged, this,
            [this](const QString& text) { filter_->SetFile(text == kAllFiles ? QString() : text); });
    connect(copy_, &QPushButton::clicked, this, [this] { QApplication::clipboard()->setText(SelectionAsGcc()); });
    // The index comes from the proxy, so its row is the row as shown, which is what ActivateRow
    // expects.
    connect(view_, &QTableView::clicked, this, [this](const QModelIndex& index) { ActivateRow(index.row()); });
}

void ProblemsDock::SetResult(std::vector<Problem> problems, long long silenced)
{
    // The set drops repeated names and sorts them for the file box; it is filled before the
    // problems are moved away below.
    std::set<std::string> names;
    for (const Problem& p : problems)
        names.insert(p.File.str());
    // Clearing and refilling the boxes would otherwise fire their handlers while the old rows are
    // still in the model. As the handlers stay silent, both filters are reset by hand below.
    const QSignalBlocker blockKinds(kinds_), blockFiles(files_);
    kinds_->setCurrentIndex(0);
    files_->clear();
    files_->addItem(kAllFiles);
    for (const std::string& name : names)
        files_->addItem(FromCp1252(name));
    filter_->SetKind(QString());
    filter_->SetFile(QString());
    // The count is taken before the move into the model, which gives the vector away.
    summary_->setText(QStringLiteral("%1 problems, %2 silenced").arg(problems.size()).arg(silenced));
    model_->SetProblems(std::move(problems));
    view_->resizeColumnsToContents();
}

QString ProblemsDock::SelectionAsGcc() const
{
    QModelIndexList rows = view_->selectionModel()->selectedRows();
    // The selection lists its rows in no promised order; sorting by proxy row gives the order on
    // screen, whatever column the view is sorted by.
    std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    std::string text;
    for (const QModelIndex& row : rows)
        text += GccText(model_->At(filter_->mapToSource(row).row()), std::string());
    return FromCp1252(text);
}

void ProblemsDock::ActivateRow(int row)
{
    const QModelIndex shown = filter_->index(row, 0);
    if (!shown.isValid())
        return;
    // This is a copy, so it stays valid even if the model's vector is replaced while the problem
    // is being shown.
    const Problem problem = model_->At(filter_->mapToSource(shown).row());
    form_.Guarded([&] { ShowProblem(form_, problem); });
}

void menCheckAllFiles(Form1& form)
{
    AppContext& shown = form.Context();
    IgnoreList ignore;
    const std::string ignorePath = shown.ProgramFile(msg::IgnoreFile);
    std::string ignoreText;
    // A file that can't be read is no error: the check then runs with the list as it was
    // constructed.
    if (ReadWholeFile(ignorePath, ignoreText))
        ignore = IgnoreList(ignoreText, ignorePath);

    std::vector<Problem> problems;
    FullCheckSummary summary;
    {
        // Only the two paths are taken over from the shown context, and the inner block ends this
        // one before the panel is touched.
        AppContext check(form);
        check.ProgramDir = shown.ProgramDir;
        check.DataPath = shown.DataPath;
        summary = RunFullCheck(check, FullCheckOptions{}, [&](const Problem& p) {
            if (!ignore.Silences(p))
                problems.push_back(p);
        });
    }
    // Returning here leaves an existing panel with the result of the earlier check.
    if (summary.CouldNotRun) {
        shown.MsgBox(msg::CantReadFileList + summary.Reason, MsgButtons::OK, MsgIcon::Exclamation);
        return;
    }

    // The panel is found by the object name its constructor sets, so both strings must agree;
    // otherwise each check would add another panel.
    auto* dock = form.findChild<ProblemsDock*>(QStringLiteral("ProblemsDock"));
    if (!dock) {
        dock = new ProblemsDock(form, &form);
        form.addDockWidget(Qt::BottomDockWidgetArea, dock);
        // A third of the window: the list and the page keep the most of it.
        form.resizeDocks({dock}, {form.height() / 3}, Qt::Vertical);
    }
    // The silenced count and the notes are read only after the run, when the list has been asked
    // about each reported problem.
    dock->SetResult(std::move(problems), ignore.Silenced());
    QString stale;
    for (const ReportNote& note : ignore.Notes())
        stale += PathToQt(note.Path) + QStringLiteral(":%1: ").arg(note.Line) + FromCp1252(note.Message) + '\n';
    // With no notes the text is empty, which also clears the tip of an earlier check; trimming
    // drops the last line break.
    dock->setToolTip(stale.trimmed());
    dock->show();
    dock->raise();
}

void ShowProblem(Form1& form, const Problem& problem)
{
    AppContext& ctx = form.Context();
    const std::string& file = problem.File.str();
    static constexpr std::string_view kDat = ".dat";
    // The size test comes first so that the subtraction can't wrap below zero. It also refuses a
    // bare ".dat", while "a.dat" passes and is looked up as "a".
    if (problem.Line == 0 || file.size() <= kDat.size() || file.compare(file.size() - kDat.size(), kDat.size(), kDat) != 0)
        return;  // a problem of no data line: nothing to show
    const LineLocation at = LocateLine(ctx, file.substr(0, file.size() - kDat.size()), problem.Line);
    if (!at.Found)
        return;
    // A row past the first rows of a long nested table sits behind its "show all" row:
    // that table is shown whole, so that the row is there to be found.
    FieldRef ref;
    ref.File = at.FileIndex;
    // Elements count from one and list rows from zero: list row 0 is element 1.
    ref.Element = at.ListRow + 1;
    ref.Path = at.IdPath;
    ref.Field = at.FieldPosition;
    OpenTablesTo(ctx, ref);
    ShowFile(ctx, ctx.Files.Item(at.FileIndex)->Name.str());
    // With several blocks of one name the list shows the last of them.
    if (ctx.ShownFileIndex != at.FileIndex)
        return;

    // The page is temp.html as the page builder writes it, byte for byte: no anchor is added.
    // The row is brought into sight once the page is shown, by finds in it (PlanRowFind).
    QPointer<QWebEnginePage> page = form.IE->page();
    // The handler must disconnect itself after one load, but its connection exists only once
    // connect has returned. The shared pointer is captured first and filled afterwards, and both
    // sides see the same object.
    auto once = std::make_shared<QMetaObject::Connection>();
    // The handler runs after this function has returned, so it captures copies of what it needs
    // from the location.
    const std::string idPath = at.IdPath;
    const int fieldPosition = at.FieldPosition;
    const std::string name = at.FieldName;
    const std::string pagePath = ctx.StateFile(msg::TempHtml);
    *once = QObject::connect(form.IE, &QWebEngineView::loadFinished, form.IE, [once, page, idPath, fieldPosition, name, pagePath](bool) {
        QObject::disconnect(*once);
        std::string html;
        if (!page || !ReadWholeFile(pagePath, html))
            return;
        // The plan is made from the page file as it stands after the load: which text to look for,
        // and how many finds reach the right match.
        const RowFind plan = PlanRowFind(html, idPath, fieldPosition, name);
        findRepeated(page, FromCp1252(plan.Needle), plan.Times);
    });
    // Selecting the row comes last, so that the handler is already connected when the load it
    // waits for finishes.
    SelectListRow(ctx, at.ListRow);
}

} // namespace quelmar::shell
