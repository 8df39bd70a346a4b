#pragma once

#include <functional>

#include <QDockWidget>

#include "workbench/field_ref.h"

class QLabel;

namespace quelmar {
struct AppContext;
}

namespace quelmar::shell {

class FieldRefTable;

// "Referenced by": every field of every loaded file that links to the element on show. The
// core answers from its reverse index; the panel asks again on every page of an element
// while it is shown, and once when it is shown again.
class ReferencesDock : public QDockWidget {
    Q_OBJECT
public:
    ReferencesDock(AppContext& ctx, QWidget* parent);

    // The element on show (file and element positions from 1); 0, 0 for none.
    void ShowReferencesTo(int file, int element);

    QLabel* lblCount;
    FieldRefTable* Table;
    // A click on a row: show that field.
    std::function<void(const FieldRef&)> OnChoose;

private:
    void refresh();
    AppContext& ctx_;
    int file_ = 0, element_ = 0;
    bool stale_ = false;  // asked while hidden
};

} // namespace quelmar::shell
