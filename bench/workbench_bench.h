#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace quelmar {
struct AppContext;
}

namespace quelmar::bench {

// The modder's tools on a loaded generated set: who links here and search in all files.
struct WorkbenchTimes {
    double RefsBuild = 0;      // the reverse index's first build (first question)
    double RefsWeapon = 0;     // a question about a weapon from the middle of its file
    long long RefsWeaponCount = 0;
    double RefsKind = 0;       // about the first kind, which thousands of weapons link to
    long long RefsKindCount = 0;
    double RefsWorldEdit = 0;  // the index's update after an edit inside the world map
    double ViewPageWorld = 0;  // the world map's page as the view gets it (huge tables cut)
    std::size_t ViewPageWorldBytes = 0;
    double Find = 0;           // search in all files for a text found in few fields
    long long FindHits = 0;
    double FindCommon = 0;     // for a text found in many fields
    long long FindCommonHits = 0;
};

// `best` times a run as the benchmark's other rows are timed (the best of its repeats).
WorkbenchTimes MeasureWorkbench(AppContext& ctx, const std::string& worldMapName,
                                const std::function<double(const std::function<void()>&)>& best);

} // namespace quelmar::bench
