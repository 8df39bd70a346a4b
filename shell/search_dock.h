#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QDockWidget>

#include "workbench/field_ref.h"

class QLabel;

namespace quelmar::shell {

class FieldRefTable;

// The results of "Search in all files": file, element, field and value of every match; a
// click shows that field. The results stay as found until the next search.
class SearchDock : public QDockWidget {
    Q_OBJECT
public:
    explicit SearchDock(QWidget* parent);

    void ShowResults(const std::string& text, const std::vector<FieldRef>& hits);

    QLabel* lblCount;
    FieldRefTable* Table;
    std::function<void(const FieldRef&)> OnChoose;
};

} // namespace quelmar::shell
