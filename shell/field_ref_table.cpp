/*
 * Shows lists of data fields in a table that stays quick with many rows. SetRows gives the model a
 * whole answer at once, and the view then asks data() for the cells it needs, so texts are
 * converted from Windows-1252 bytes on demand. A click or Enter goes through choose, which copies
 * the row's field and calls OnChoose later from the event loop, when the rows may be replaced
 * freely.
 */
#include "field_ref_table.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>
#include <QTimer>

#include "shell_texts.h"
#include "win1252.h"

namespace quelmar::shell {

QString ElementText(const FieldRef& ref)
{
    return FromCp1252(ref.ElementId) + QLatin1Char(' ') + FromCp1252(ref.ElementName);
}

QString NestedPlace(const FieldRef& ref)
{
    // The path starts with the file's and the element's positions.
    const QString path = QString::fromLatin1(ref.Path.c_str());
    // For "2-15-3-1" the dashes found are at 1 and 4, so the text from 5 on, "3-1", is the answer.
    // "2-15" has no second dash and gives the empty string, as does a path with no dash.
    const qsizetype first = path.indexOf(QLatin1Char('-'));
    const qsizetype second = first < 0 ? -1 : path.indexOf(QLatin1Char('-'), first + 1);
    return second < 0 ? QString() : path.mid(second + 1);
}

// The body owns the label and the table as Qt children, so deleting it deletes both. `count` is an
// output: the caller's pointer is overwritten with the new, still empty label.
QWidget* PanelBody(QWidget* parent, QLabel*& count, FieldRefTable* table)
{
    auto* body = new QWidget(parent);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(2, 2, 2, 2);
    count = new QLabel(body);
    count->setObjectName(QStringLiteral("lblCount"));
    // Left to itself, Qt guesses the format and could render a text holding tags as HTML.
    count->setTextFormat(Qt::PlainText);
    layout->addWidget(count);
    table->setParent(body);
    layout->addWidget(table);
    return body;
}

FieldRefModel::FieldRefModel(std::vector<Column> columns, QObject* parent)
    : QAbstractTableModel(parent), columns_(std::move(columns))
{
}

// The reset makes attached views drop their current row and selection, so row numbers taken before
// this call no longer name the same fields.
void FieldRefModel::SetRows(std::vector<FieldRef> rows)
{
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

int FieldRefModel::rowCount(const QModelIndex& parent) const
{
    // A table's cells have no children: a valid parent must report zero rows, or views would take
    // the model for a tree.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int FieldRefModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant FieldRefModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    // The tooltip repeats the cell's text, which helps where a narrow column cuts it off.
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    const FieldRef& ref = rows_[static_cast<std::size_t>(index.row())];
    switch (columns_[static_cast<std::size_t>(index.column())]) {
    case Column::File:
        return FromCp1252(ref.FileName);
    case Column::Element:
        return ElementText(ref);
    case Column::Field:
        return FromCp1252(ref.FieldName);
    case Column::Place:
        return NestedPlace(ref);
    case Column::Value:
        return FromCp1252(ref.Value);
    }
    return {};
}

QVariant FieldRefModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    if (section < 0 || section >= columnCount())
        return {};
    switch (columns_[static_cast<std::size_t>(section)]) {
    case Column::File:
        return QString::fromLatin1(text::ColumnFile);
    case Column::Element:
        return QString::fromLatin1(text::ColumnElement);
    case Column::Field:
        return QString::fromLatin1(text::ColumnField);
    case Column::Place:
        return QString::fromLatin1(text::ColumnPlace);
    case Column::Value:
        return QString::fromLatin1(text::ColumnValue);
    }
    return {};
}

FieldRefTable::FieldRefTable(std::vector<FieldRefModel::Column> columns, QWidget* parent)
    : QTableView(parent), model_(new FieldRefModel(std::move(columns), this))
{
    setModel(model_);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setAlternatingRowColors(true);
    verticalHeader()->hide();
    // Fixed row heights and no measuring of contents: big answers stay quick.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setHighlightSections(false);
    connect(this, &QTableView::clicked, this, &FieldRefTable::choose);
}

void FieldRefTable::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        choose(currentIndex());
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void FieldRefTable::choose(const QModelIndex& index)
{
    if (!index.isValid() || index.row() >= model_->rowCount())
        return;
    // A copy, because the model's rows may have been replaced by the time the timer fires. With
    // the table as the timer's context, the call is dropped if the table is destroyed first.
    const FieldRef ref = model_->Rows()[static_cast<std::size_t>(index.row())];
    QTimer::singleShot(0, this, [this, ref] {
        if (OnChoose)
            OnChoose(ref);
    });
}

} // namespace quelmar::shell
