/*
 * Passes changes of the tree on to the reverse link index and the view history of the context's
 * workbench. A changed value concerns the index alone, while an inserted or removed element also
 * goes to the history, after which the user interface learns whether Back and Forward are
 * possible. No note creates a workbench: without one they do nothing.
 */
#include "workbench/tree_events.h"

#include <charconv>
#include <string_view>

#include "app/context.h"
#include "workbench/workbench.h"

namespace quelmar {

namespace {

// The first two parts of an id path, as numbers; false when it has fewer or they are none.
bool fileAndElement(std::string_view path, int& F, int& E)
{
    const std::size_t dash = path.find('-');
    if (dash == std::string_view::npos)
        return false;
    const std::string_view first = path.substr(0, dash);
    std::string_view second = path.substr(dash + 1);
    // "3-12-4" leaves "12" here; for "3-12" find gives npos and substr keeps the whole rest.
    second = second.substr(0, second.find('-'));
    auto read = [](std::string_view part, int& value) {
        auto res = std::from_chars(part.data(), part.data() + part.size(), value);
        // from_chars stops at the first character that is no digit, so the pointer test is what
        // rejects "3x"; overflow shows in ec, and zero or a negative number fails the last test.
        return !part.empty() && res.ec == std::errc() && res.ptr == part.data() + part.size() && value > 0;
    };
    return read(first, F) && read(second, E);
}

} // namespace

void NoteElementChanged(AppContext& ctx, int F, int E)
{
    if (ctx.Work)
        ctx.Work->Refs.ElementChanged(ctx, F, E);
}

void NoteNodeChanged(AppContext& ctx, const std::string& idPath)
{
    int F = 0, E = 0;
    if (fileAndElement(idPath, F, E))
        NoteElementChanged(ctx, F, E);
}

void NoteElementInserted(AppContext& ctx, int F, int E)
{
    if (!ctx.Work)
        return;
    ctx.Work->Refs.ElementInserted(ctx, F, E);
    ctx.Work->History.ElementInserted(F, E);
    ctx.UI.HistoryChanged(ctx.Work->History.CanGoBack(), ctx.Work->History.CanGoForward());
}

void NoteElementRemoved(AppContext& ctx, int F, int E)
{
    if (!ctx.Work)
        return;
    ctx.Work->Refs.ElementRemoved(ctx, F, E);
    ctx.Work->History.ElementRemoved(F, E);
    // Asked after the history has taken the removal, so the answer matches its new state.
    ctx.UI.HistoryChanged(ctx.Work->History.CanGoBack(), ctx.Work->History.CanGoForward());
}

void NoteTreeReplaced(AppContext& ctx)
{
    if (!ctx.Work)
        return;
    // Whatever was on show belongs to the tree that is gone.
    ctx.UI.ShownElementChanged(0, 0);
    ctx.Work->Refs.Invalidate();
    ctx.Work->History.Clear();
    ctx.Work->ShownWhole.clear();
    ctx.Work->ShownWholeFile = ctx.Work->ShownWholeElement = 0;
    ctx.UI.HistoryChanged(false, false);
}

} // namespace quelmar
