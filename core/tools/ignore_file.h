#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "tools/full_check.h"
#include "tools/problem_report.h"

namespace quelmar {

// The rules of an ignore file (quelmar-ignore.txt), one a line:
//   FILE.dat:LINE           every problem of that line
//   FILE.dat:*:INFO TEXT    every problem of that file whose message is INFO TEXT, exactly
//   link FILE.dat ID FIELD  the broken link of field FIELD in element ID of that file
// Empty lines and lines that begin with "#" are no rules. File names are compared without
// regard to letter case, everything else exactly.
class IgnoreList {
public:
    IgnoreList() = default;
    // `path` names the file in the notes.
    IgnoreList(const std::string& text, std::string path);

    // True when a rule silences the problem; counts it, and every rule that matches it.
    bool Silences(const Problem& p);

    long long Silenced() const { return silenced_; }
    // The rules that silenced nothing and the lines that are no rule, in file order.
    std::vector<ReportNote> Notes() const;
    std::size_t RuleCount() const { return rules_.size(); }

private:
    struct Rule {
        long FileLine;     // where the rule stands in the ignore file
        std::string Text;  // as written
        long long Matches = 0;
    };
    void add(std::string key, long fileLine, const std::string& text);
    bool match(const std::string& key);

    std::string path_;
    std::vector<Rule> rules_;
    std::vector<ReportNote> bad_;
    std::unordered_map<std::string, std::vector<std::size_t>> byKey_;
    long long silenced_ = 0;
    bool hasLineRules_ = false, hasInfoRules_ = false, hasLinkRules_ = false;
};

} // namespace quelmar
