/*
 * Keeps a table of the fields that link to one element, with their count in a label.
 * ShowReferencesTo stores the position and asks at once, or only marks the panel stale while it is
 * hidden; the visibilityChanged handler then catches up. Both ways end in refresh, which sets
 * rows, columns and label together from one answer.
 */
#include "references_dock.h"

#include <QLabel>

#include "app/context.h"
#include "dialogs.h"
#include "field_ref_table.h"
#include "shell_texts.h"
#include "win1252.h"
#include "workbench/references.h"

namespace quelmar::shell {

ReferencesDock::ReferencesDock(AppContext& ctx, QWidget* parent)
    : QDockWidget(QString::fromLatin1(text::ReferencedByTitle), parent), ctx_(ctx)
{
    setObjectName(QStringLiteral("dockReferences"));
    // Shown and hidden through the Options menu only, so that the setting is the menu's.
    setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    using C = FieldRefModel::Column;
    Table = new FieldRefTable({C::File, C::Element, C::Field, C::Place}, this);
    Table->setObjectName(QStringLiteral("tblReferences"));
    // OnChoose is looked up at each click, so it can be set after construction or stay empty.
    Table->OnChoose = [this](const FieldRef& ref) {
        if (OnChoose)
            OnChoose(ref);
    };
    setWidget(PanelBody(this, lblCount, Table));
    connect(this, &QDockWidget::visibilityChanged, this, [this](bool visible) {
        if (visible && stale_)
            refresh();
    });
    // No element is set yet, so this runs no query and only sets the empty state.
    refresh();
}

void ReferencesDock::ShowReferencesTo(int file, int element)
{
    file_ = file;
    element_ = element;
    if (isHidden()) {
        stale_ = true;
        return;
    }
    refresh();
}

void ReferencesDock::refresh()
{
    stale_ = false;
    std::vector<FieldRef> refs;
    if (file_ > 0 && element_ > 0)
        RunGuarded(this, [&] { refs = ReferencesTo(ctx_, file_, element_); });
    // Taken before the rows are moved into the model, since a moved-from vector has no dependable
    // size.
    const std::size_t count = refs.size();
    // The column of nested places only when a field lies in a nested block.
    bool nested = false;
    for (const FieldRef& ref : refs)
        nested = nested || !NestedPlace(ref).isEmpty();
    Table->Model()->SetRows(std::move(refs));
    Table->setColumnHidden(3, !nested);
    if (file_ <= 0 || element_ <= 0)
        lblCount->setText(QString::fromLatin1(text::NoElementShown));
    else
        lblCount->setText(QString::number(count) + QString::fromLatin1(count == 1 ? text::LinkingFieldSuffix
                                                                              : text::LinkingFieldsSuffix));
    for (int column = 0; column < 3; ++column)
        Table->resizeColumnToContents(column);
}

} // namespace quelmar::shell
