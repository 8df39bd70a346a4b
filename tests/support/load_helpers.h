#pragma once

#include <memory>
#include <string>

#include "app/context.h"
#include "data/loader.h"
#include "fixture.h"
#include "scripted_ui.h"

namespace quelmar::test {

// A data set on disk, a scripted user interface and a context pointing at both.
struct LoadedSet {
    TempDataSet Set;
    ScriptedUI UI;
    AppContext Ctx{UI};

    LoadedSet()
    {
        Ctx.ProgramDir = Set.ProgramDir;
        Ctx.DataPath = Set.DataDir;
        Ctx.Parser.Clock = [] { return std::time_t(1700000000); };
    }

    // Loads NAME.cfg against NAME.dat; returns what LoadAllFiles returned.
    bool Load(const std::string& name, const std::string& definition, const std::string& data)
    {
        Set.Single(name, definition, data);
        return LoadAllFiles(Ctx);
    }
    bool Load() { return LoadAllFiles(Ctx); }

    clsStructure& File(long long f) { return *Ctx.Files.Item(f); }
};

} // namespace quelmar::test
