/*
 * Turns the text of an ignore file into lookup keys and decides for each problem whether a rule
 * silences it. The constructor makes one key per rule, and Silences builds keys of the same form
 * from a problem, so matching is a hash lookup rather than a pass over the rules. Both sides must
 * go through the same key functions, or rules stop matching. Match counts gather in the rules as
 * problems pass, so Notes tells the truth about unused rules only after the last problem.
 */
#include "tools/ignore_file.h"

#include "data/loader.h"
#include "messages.h"
#include <algorithm>

namespace quelmar {

namespace {

// Changes ASCII letters only, whatever the locale; other bytes stay as they are.
std::string lower(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// Keys of the three kinds of rule; a problem is looked up under each kind's key.
std::string lineKey(std::string_view file, std::uint32_t line)
{
    // The leading letter keeps the kinds apart in the one map: "Items.dat:12" becomes L, items.dat
    // and 12, joined by line breaks. A rule comes from a single line, so its parts hold no line
    // break that could blur the joints.
    return "L\n" + lower(file) + "\n" + std::to_string(line);
}
std::string infoKey(std::string_view file, std::string_view info)
{
    return "I\n" + lower(file) + "\n" + std::string(info);
}
std::string linkKey(std::string_view file, std::string_view id, std::string_view field)
{
    return "K\n" + lower(file) + "\n" + std::string(id) + "\n" + std::string(field);
}

} // namespace

IgnoreList::IgnoreList(const std::string& text, std::string path) : path_(std::move(path))
{
    // Editors on Windows may start the file with a byte-order mark; the first rule follows it.
    std::string_view rest = StripByteOrderMark(text);
    // Counts blank and comment lines too, so that notes give the line an editor shows.
    long fileLine = 0;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        const std::string_view raw = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        ++fileLine;
        const std::string_view line = trimmed(raw);
        if (line.empty() || line.front() == '#')
            continue;
        const std::string written(line);

        if (line.size() > 5 && line.compare(0, 5, "link ") == 0) {
            // The file is the first word, the field the last (a field's name is one word),
            // the id all between, so that an id may hold spaces.
            std::string_view words = trimmed(line.substr(5));
            const std::size_t fileEnd = words.find(' ');
            const std::size_t fieldStart = words.rfind(' ');
            // With a single space both searches give the same position and the line is no rule.
            // For "a.dat 12 name" they give 5 and 8, which leaves "12" as the id.
            if (fileEnd != std::string_view::npos && fieldStart > fileEnd) {
                const std::string_view id = trimmed(words.substr(fileEnd, fieldStart - fileEnd));
                if (!id.empty()) {
                    add(linkKey(words.substr(0, fileEnd), id, words.substr(fieldStart + 1)), fileLine, written);
                    hasLinkRules_ = true;
                    continue;
                }
            }
        } else if (const std::size_t colon = line.find(':'); colon != std::string_view::npos && colon > 0) {
            const std::string_view file = line.substr(0, colon);
            const std::string_view after = line.substr(colon + 1);
            if (after.size() > 2 && after.compare(0, 2, "*:") == 0) {
                add(infoKey(file, after.substr(2)), fileLine, written);
                hasInfoRules_ = true;
                continue;
            }
            // Nine digits at most fit 32 bits, so the conversion cannot overflow. The number is
            // written out again in the key, so "007" and "7" make the same rule.
            if (!after.empty() && after.size() <= 9 && after.find_first_not_of("0123456789") == std::string_view::npos) {
                add(lineKey(file, static_cast<std::uint32_t>(std::stoul(std::string(after)))), fileLine, written);
                hasLineRules_ = true;
                continue;
            }
        }
        bad_.push_back({path_, fileLine, msg::NotAnIgnoreRule + written});
    }
}

void IgnoreList::add(std::string key, long fileLine, const std::string& text)
{
    // The index is taken before the push, so it is the new rule's own. Rules with the same key
    // share one entry and are counted together.
    byKey_[std::move(key)].push_back(rules_.size());
    rules_.push_back({fileLine, text, 0});
}

bool IgnoreList::match(const std::string& key)
{
    auto found = byKey_.find(key);
    if (found == byKey_.end())
        return false;
    for (std::size_t rule : found->second)
        ++rules_[rule].Matches;
    return true;
}

bool IgnoreList::Silences(const Problem& p)
{
    if (rules_.empty())
        return false;
    bool silenced = false;
    // The lookups do not stop at the first hit: a problem met by a line rule and an info rule
    // counts for both, yet adds one to the total.
    if (hasLineRules_ && p.Line > 0)
        silenced |= match(lineKey(p.File.str(), p.Line));
    if (hasInfoRules_)
        silenced |= match(infoKey(p.File.str(), OneLineMessage(p)));
    if (hasLinkRules_ && p.Kind == ProblemKind::Link)
        silenced |= match(linkKey(p.File.str(), p.Element.str(), p.Field.str()));
    if (silenced)
        ++silenced_;
    return silenced;
}

std::vector<ReportNote> IgnoreList::Notes() const
{
    std::vector<ReportNote> notes = bad_;
    for (const Rule& rule : rules_)
        if (rule.Matches == 0)
            notes.push_back({path_, rule.FileLine, msg::IgnoreMatchesNothing + rule.Text});
    std::stable_sort(notes.begin(), notes.end(), [](const ReportNote& a, const ReportNote& b) { return a.Line < b.Line; });
    return notes;
}

} // namespace quelmar
