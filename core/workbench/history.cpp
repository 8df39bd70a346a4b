/*
 * Keeps a list of shown elements with a cursor into it, and moves the page along that list.
 * Shown() adds places, ElementInserted() and ElementRemoved() renumber them as a file's elements
 * shift, and travel() steps the cursor with Back() or Forward() and shows the place it lands on. A
 * Place whose File is 0 means there is nowhere to go.
 */
#include "workbench/history.h"

#include "app/context.h"
#include "view/page.h"
#include "workbench/workbench.h"

namespace quelmar {

ViewHistory& HistoryOf(AppContext& ctx) { return WorkbenchOf(ctx).History; }

void ViewHistory::Shown(Place place)
{
    if (!places_.empty() && places_[at_] == place)
        return;
    // Cuts off the places ahead of the cursor: with five places and the cursor at index 2, three
    // stay and the new one becomes index 3.
    if (!places_.empty())
        places_.resize(at_ + 1);
    places_.push_back(place);
    at_ = places_.size() - 1;
}

ViewHistory::Place ViewHistory::Back()
{
    if (!CanGoBack())
        return {};
    return places_[--at_];
}

ViewHistory::Place ViewHistory::Forward()
{
    if (!CanGoForward())
        return {};
    return places_[++at_];
}

void ViewHistory::ElementInserted(int F, int E)
{
    for (Place& p : places_)
        if (p.File == F && p.Element >= E)
            ++p.Element;
}

void ViewHistory::ElementRemoved(int F, int E)
{
    std::vector<Place> kept;
    // Becomes the new cursor: the last kept place at or before the old one, or the first place
    // when none of those is left.
    std::size_t at = 0;
    for (std::size_t i = 0; i < places_.size(); ++i) {
        Place p = places_[i];
        if (p.File == F && p.Element == E)
            continue;
        if (p.File == F && p.Element > E)
            --p.Element;
        // Two places that met after the removal are one.
        if (!kept.empty() && kept.back() == p) {
            if (i <= at_)
                at = kept.size() - 1;
            continue;
        }
        kept.push_back(p);
        if (i <= at_)
            at = kept.size() - 1;
    }
    places_ = std::move(kept);
    at_ = places_.empty() ? 0 : std::min(at, places_.size() - 1);
}

void ViewHistory::Clear()
{
    places_.clear();
    at_ = 0;
}

namespace {

void travel(AppContext& ctx, ViewHistory::Place (ViewHistory::*step)())
{
    Workbench& work = WorkbenchOf(ctx);
    for (;;) {
        const ViewHistory::Place place = (work.History.*step)();
        if (place.File == 0)
            break;
        // A remembered position the tree does not have is passed over, and the loop steps on in
        // the same direction.
        if (static_cast<std::size_t>(place.File) > ctx.Files.Count())
            continue;
        const clsStructure& file = *ctx.Files.Item(place.File);
        if (static_cast<std::size_t>(place.Element) > file.SubStructs.Count())
            continue;
        work.Travelling = true;
        ShowFile(ctx, file.Name.str());
        SelectListRow(ctx, place.Element - 1);
        work.Travelling = false;
        break;
    }
    ctx.UI.HistoryChanged(work.History.CanGoBack(), work.History.CanGoForward());
}

} // namespace

void menBack(AppContext& ctx) { travel(ctx, &ViewHistory::Back); }
void menForward(AppContext& ctx) { travel(ctx, &ViewHistory::Forward); }

} // namespace quelmar
