#pragma once

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "fixture.h"

namespace quelmar::test {

// A copy of the bundled example (examples/small) in a temporary folder: the CLI writes
// log.txt and temp.html into its program folder, and the tests change the data.
struct ExampleCopy {
    TempDataSet Set;

    ExampleCopy()
    {
        namespace fs = std::filesystem;
        const fs::path src = QUELMAR_EXAMPLES_DIR "/small";
        const auto options = fs::copy_options::recursive | fs::copy_options::overwrite_existing;
        fs::copy(src / "program", Set.ProgramDir, options);
        fs::copy(src / "data", Set.DataDir, options);
        // Left there by a run in the source tree; never part of the example.
        for (const char* stray : {"temp.html", "log.txt", "options.txt"})
            fs::remove(Set.ProgramDir + kSep + stray);
    }

    // The global options that point quelmar-cli at this copy, then `rest`.
    std::vector<std::string> Args(std::initializer_list<std::string> rest) const
    {
        std::vector<std::string> a{"--program-dir", Set.ProgramDir, "--data-path", Set.DataDir};
        a.insert(a.end(), rest);
        return a;
    }

    // The names in the data folder, sorted.
    std::vector<std::string> DataFolder() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(Set.DataDir))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // A data file's path as the CLI names it in its messages.
    std::string DataFile(const std::string& name) const
    {
        return std::filesystem::canonical(Set.DataDir).string() + kSep + name;
    }
};

} // namespace quelmar::test
