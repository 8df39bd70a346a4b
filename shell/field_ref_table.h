#pragma once

#include <functional>
#include <vector>

#include <QAbstractTableModel>
#include <QTableView>

#include "workbench/field_ref.h"

class QLabel;

namespace quelmar::shell {

// Rows of fields (who links here, search results) for a table view: a model over the core's
// answer, so that a search with a hundred thousand hits shows at once.
class FieldRefModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum class Column { File, Element, Field, Place, Value };
    FieldRefModel(std::vector<Column> columns, QObject* parent);

    void SetRows(std::vector<FieldRef> rows);
    const std::vector<FieldRef>& Rows() const { return rows_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<Column> columns_;
    std::vector<FieldRef> rows_;
};

// The table of a panel: one row per field; a click (or Enter) on a row calls OnChoose with
// its field, after the click has been handled, since choosing refills the panels.
class FieldRefTable : public QTableView {
    Q_OBJECT
public:
    FieldRefTable(std::vector<FieldRefModel::Column> columns, QWidget* parent);

    FieldRefModel* Model() const { return model_; }
    std::function<void(const FieldRef&)> OnChoose;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void choose(const QModelIndex& index);
    FieldRefModel* model_;
};

// A panel's body: a line of text (its count) above the table; `table` is put into it.
QWidget* PanelBody(QWidget* parent, QLabel*& count, FieldRefTable* table);

// "element id name" as the element list's row shows it.
QString ElementText(const FieldRef& ref);
// Where below its element the field's node lies: "" for a field of the element itself, else
// the positions of the nested blocks on the way, as in the id path ("3-1").
QString NestedPlace(const FieldRef& ref);

} // namespace quelmar::shell
