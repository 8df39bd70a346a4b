/*
 * Creates the context's workbench on first need and reports each shown element to the history and
 * the user interface.
 */
#include "workbench/workbench.h"

#include "app/context.h"

namespace quelmar {

Workbench& WorkbenchOf(AppContext& ctx)
{
    if (!ctx.Work)
        ctx.Work = std::make_shared<Workbench>();
    return *ctx.Work;
}

void NoteElementShown(AppContext& ctx, int F, int E, bool anew)
{
    Workbench& work = WorkbenchOf(ctx);
    if (anew && !work.Travelling) {
        work.History.Shown({F, E});
        ctx.UI.HistoryChanged(work.History.CanGoBack(), work.History.CanGoForward());
    }
    // Sent for refreshes and for Back or Forward too.
    ctx.UI.ShownElementChanged(F, E);
}

} // namespace quelmar
