#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quelmar::bench {

// One data file the generator wrote.
struct GeneratedFile {
    std::string Name;  // as listed in files.cfg, without ".dat"
    long long Lines = 0;
    long long Bytes = 0;
    long long Elements = 0;
};

// What a generated data set holds, for the benchmark's table and the tests.
struct GeneratedSet {
    std::vector<GeneratedFile> Files;  // in files.cfg order
    long long Lines = 0;
    long long Bytes = 0;
    long long LinkFields = 0;   // mch fields whose meaning is a link
    long long BrokenLinks = 0;  // of those, the ones naming no element
    long long WorldTiles = 0;   // nested rows of the world map element
    std::string WorldMapName;   // is_name of that element, in maps.dat
};

// Writes the program folder (files.cfg, the definitions, default.css) and the data folder
// of an invented game with about `lines` data lines; both folders are created when missing
// and their files replaced. The same `lines` and `seed` give the same bytes.
//
// The set passes a syntax check. No top-level list holds more than 28000 elements (the
// reader stops a list at 32000): a category that would hold more goes on in a further file.
GeneratedSet GenerateDataset(long long lines, const std::string& programDir, const std::string& dataDir,
                             std::uint64_t seed = 1);

} // namespace quelmar::bench
