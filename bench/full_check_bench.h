#pragma once

#include <memory>
#include <string>

namespace quelmar::bench {

struct FullCheckRun;
struct FullCheckRunDeleter {
    void operator()(FullCheckRun* run) const;
};
using FullCheckRunPtr = std::unique_ptr<FullCheckRun, FullCheckRunDeleter>;

// The full check (every syntax fault and broken link, check-all --format gcc) on a set, its
// report written to nowhere. The result keeps the loaded tree, so that its teardown can be
// left out of a timing as the load's is.
FullCheckRunPtr RunFullCheckToNowhere(const std::string& programDir, const std::string& dataDir);
long long ProblemsOf(const FullCheckRun& run);

// A set of about `lines` data lines in which every line is a syntax fault: one list of
// elements with forty "int" fields each, every value a word.
void WriteAllFaultsSet(const std::string& programDir, const std::string& dataDir, long long lines);

} // namespace quelmar::bench
