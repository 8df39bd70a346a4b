/*
 * Shows the matches of one search and hands a chosen row on to OnChoose. ShowResults replaces
 * label and rows together, then brings the panel to the front.
 */
#include "search_dock.h"

#include <QLabel>

#include "field_ref_table.h"
#include "messages.h"
#include "shell_texts.h"
#include "win1252.h"

namespace quelmar::shell {

SearchDock::SearchDock(QWidget* parent) : QDockWidget(QString::fromLatin1(msg::SearchAllTitle), parent)
{
    setObjectName(QStringLiteral("dockSearch"));
    using C = FieldRefModel::Column;
    Table = new FieldRefTable({C::File, C::Element, C::Field, C::Value}, this);
    Table->setObjectName(QStringLiteral("tblSearch"));
    Table->OnChoose = [this](const FieldRef& ref) {
        if (OnChoose)
            OnChoose(ref);
    };
    setWidget(PanelBody(this, lblCount, Table));
}

void SearchDock::ShowResults(const std::string& text, const std::vector<FieldRef>& hits)
{
    lblCount->setText(QString::number(hits.size()) +
                      QString::fromLatin1(hits.size() == 1 ? text::MatchSuffix : text::MatchesSuffix) +
                      FromCp1252(text));
    Table->Model()->SetRows(hits);
    Table->resizeColumnToContents(0);
    Table->resizeColumnToContents(1);
    Table->scrollToTop();
    // A closed dock needs show() to open again; raise() is for one that is open but tabbed behind
    // another.
    show();
    raise();
}

} // namespace quelmar::shell
