/*
 * Times the modder's tools on a loaded data set and keeps hit counts and the page size beside the
 * times. The caller's timer may run a lambda more than once, so the lambdas overwrite their
 * results instead of adding to them. The first measurement rebuilds the reference index that the
 * later questions use, and the world map's page depends on the file and row selected just before
 * it.
 */
#include "workbench_bench.h"

#include "app/context.h"
#include "text/parser.h"
#include "view/page.h"
#include "workbench/references.h"
#include "workbench/search_all.h"
#include "workbench/tree_events.h"
#include "workbench/workbench.h"

namespace quelmar::bench {

namespace {

// Gives the 1-based position that Item and ReferencesTo take, or 0 when no file has the name,
// letter case ignored.
int filePosition(const AppContext& ctx, const std::string& name)
{
    for (std::size_t f = 0; f < ctx.Files.Count(); ++f)
        if (EqualsNoCase(ctx.Files[f]->Name, name))
            return static_cast<int>(f + 1);
    return 0;
}

} // namespace

WorkbenchTimes MeasureWorkbench(AppContext& ctx, const std::string& worldMapName,
                                const std::function<double(const std::function<void()>&)>& best)
{
    WorkbenchTimes t;
    const int weapons = filePosition(ctx, "weapons.dat");
    const int kinds = filePosition(ctx, "kinds.dat");
    const int maps = filePosition(ctx, "maps.dat");
    // Without either file nothing is timed and the result stays all zeros.
    if (weapons == 0 || kinds == 0)
        return t;
    // The middle element, 1-based: 5 elements give 5 / 2 + 1 = 3.
    const int weapon = static_cast<int>(ctx.Files.Item(weapons)->SubStructs.Count() / 2) + 1;

    t.RefsBuild = best([&] {
        // Dropped inside the timed run, so that each repeat pays for a whole build.
        WorkbenchOf(ctx).Refs.Invalidate();
        ReferencesTo(ctx, weapons, weapon);
    });
    // A click asks once; a hundred clicks give a time above the clock's grain.
    constexpr int kClicks = 100;
    t.RefsWeapon = best([&] {
                       for (int i = 0; i < kClicks; ++i)
                           t.RefsWeaponCount = static_cast<long long>(ReferencesTo(ctx, weapons, weapon).size());
                   }) /
                   kClicks;
    t.RefsKind = best([&] { t.RefsKindCount = static_cast<long long>(ReferencesTo(ctx, kinds, 1).size()); });

    if (maps != 0) {
        const clsStructure& file = *ctx.Files.Item(maps);
        for (std::size_t e = 0; e < file.SubStructs.Count(); ++e)
            if (file.SubStructs[e]->Name.str() == worldMapName) {
                const int world = static_cast<int>(e + 1);
                t.RefsWorldEdit = best([&] { NoteElementChanged(ctx, maps, world); });
                ShowFile(ctx, file.Name.str());
                // List rows count from 0, element positions from 1.
                ctx.List1.ListIndex = world - 1;
                t.ViewPageWorld = best([&] { t.ViewPageWorldBytes = BuildViewPage(ctx).value_or("").size(); });
            }
    }

    t.Find = best([&] { t.FindHits = static_cast<long long>(FindInAllFiles(ctx, "Grim").size()); });
    t.FindCommon = best([&] { t.FindCommonHits = static_cast<long long>(FindInAllFiles(ctx, "10").size()); });
    return t;
}

} // namespace quelmar::bench
