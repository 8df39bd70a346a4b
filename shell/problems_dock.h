#pragma once

#include <vector>

#include <QAbstractTableModel>
#include <QDockWidget>
#include <QSortFilterProxyModel>

#include "tools/full_check.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTableView;

namespace quelmar::shell {

class Form1;

// The problems of the last full check, one row each: kind, file, line, message.
class ProblemModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { KindColumn, FileColumn, LineColumn, MessageColumn, ColumnCount };
    using QAbstractTableModel::QAbstractTableModel;

    void SetProblems(std::vector<Problem> problems);
    const Problem& At(int row) const { return problems_[static_cast<std::size_t>(row)]; }
    const std::vector<Problem>& Problems() const { return problems_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<Problem> problems_;
};

// Rows of one kind and one file, or of all ("" for either).
class ProblemFilter : public QSortFilterProxyModel {
    Q_OBJECT
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    void SetKind(const QString& kind);
    void SetFile(const QString& file);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    QString kind_, file_;
};

// The Problems panel: the list of the last full check, sortable by any column, filtered by
// kind and file; a click shows the problem's element, "Copy" puts the selected rows as gcc
// lines on the clipboard.
class ProblemsDock : public QDockWidget {
    Q_OBJECT
public:
    ProblemsDock(Form1& form, QWidget* parent);

    // Shows the result of a check: the problems and, in the caption, what was silenced.
    void SetResult(std::vector<Problem> problems, long long silenced);

    ProblemModel* Model() const { return model_; }
    ProblemFilter* Filter() const { return filter_; }
    QTableView* View() const { return view_; }
    QComboBox* KindBox() const { return kinds_; }
    QComboBox* FileBox() const { return files_; }
    QPushButton* CopyButton() const { return copy_; }

    // The gcc text of the selected rows, in the order shown.
    QString SelectionAsGcc() const;
    // What a click on row `row` of the shown rows does.
    void ActivateRow(int row);

private:
    Form1& form_;
    ProblemModel* model_;
    ProblemFilter* filter_;
    QTableView* view_;
    QComboBox* kinds_;
    QComboBox* files_;
    QPushButton* copy_;
    QLabel* summary_;
};

// "Check all files": the full check of the files on disk with the splash window as its
// progress, in a context of its own so that the shown tree and its unsaved changes stay as
// they are; the result goes to the form's Problems panel, which is made when missing.
void menCheckAllFiles(Form1& form);

// Shows the element that holds the problem's line with the field's row in sight: the file in
// the element list, the element's page, then a find in the page that lands on the row.
void ShowProblem(Form1& form, const Problem& problem);

} // namespace quelmar::shell
