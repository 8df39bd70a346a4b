#pragma once

#include <string>

namespace quelmar::bench {

// The full check (every syntax fault and broken link, check-all --format gcc) on a set, its
// report written to nowhere. Returns the count of problems reported.
long long RunFullCheckToNowhere(const std::string& programDir, const std::string& dataDir);

// A set of about `lines` data lines in which every line is a syntax fault: one list of
// elements with forty "int" fields each, every value a word.
void WriteAllFaultsSet(const std::string& programDir, const std::string& dataDir, long long lines);

} // namespace quelmar::bench
