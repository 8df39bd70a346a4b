/*
 * Makes a row the list's current one and shows its entry; SelectListRow also notifies the UI and
 * accepts -1, which shows no entry.
 */
#include "app/context.h"
#include "view/page.h"

namespace quelmar {

void SelectListRow(AppContext& ctx, int row)
{
    if (row < -1 || row >= ctx.List1.ListCount())
        return;
    ctx.List1.ListIndex = row;
    ctx.UI.ListSelectionChanged(row);
    if (row >= 0)
        ShowEntry(ctx, false);
}

void List1_Click(AppContext& ctx, int row)
{
    if (row < 0 || row >= ctx.List1.ListCount())
        return;
    ctx.List1.ListIndex = row;
    ShowEntry(ctx, false);
}

} // namespace quelmar
