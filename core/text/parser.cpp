/*
 * Cleans lines of text and breaks them into a command, parameters and words, with %name%
 * references replaced by variables. ParseLine takes its result from one of two caches or from
 * tokenize; ParseBufferLine first looks in slots kept beside the buffer's line array. Whichever
 * way a parse comes, the date and time variables are refreshed before it and CheckVarLine runs
 * after it, so a "var" line acts on the lines that follow. The accessors read the shared
 * ParsedLine of the latest non-empty line. A version number that moves when a variable changes
 * tells whether a parse with references is still current.
 */
#include "text/parser.h"

#include <algorithm>
#include <atomic>

#include "platform/platform.h"
#include "text/file_emu.h"
#include "text/vb_error.h"

namespace quelmar {

namespace {
constexpr std::size_t kCacheLimit = 20000;


// Text between the first and the last character; a lone quote yields nothing.
std::string inner(const std::string& t) { return t.size() >= 2 ? t.substr(1, t.size() - 2) : std::string(); }

bool beginsAndEndsWithQuote(const std::string& t) { return !t.empty() && t.front() == '"' && t.back() == '"'; }
} // namespace

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i]))
            return false;
    return true;
}

std::string ToLower(std::string_view text)
{
    std::string out(text);
    for (auto& c : out)
        c = LowerAscii(c);
    return out;
}

bool ContainsNoCase(std::string_view text, std::string_view what)
{
    if (what.empty())
        return true;
    if (what.size() > text.size())
        return false;
    for (std::size_t i = 0; i + what.size() <= text.size(); ++i)
        if (EqualsNoCase(text.substr(i, what.size()), what))
            return true;
    return false;
}

namespace {

// The line without the blanks at its ends (tabs stay: the cleaning takes them out after).
std::string_view trimBlanks(std::string_view line)
{
    std::size_t b = 0, e = line.size();
    while (b < e && line[b] == ' ')
        ++b;
    while (e > b && line[e - 1] == ' ')
        --e;
    return line.substr(b, e - b);
}

} // namespace

// The result views the given line when it has no tab and store otherwise, so it is valid only
// while both exist unchanged.
std::string_view CleanLineView(std::string_view line, std::string& store)
{
    const std::string_view kept = trimBlanks(line);
    if (kept.find('\t') == std::string_view::npos)
        return kept;
    CleanLineInto(kept, store);
    return store;
}

// Outer blanks go before the tabs do, so a blank behind a leading tab stays: "\t a" becomes " a".
// The line must not be a view of out, which is overwritten while the line is still being read.
void CleanLineInto(std::string_view line, std::string& out)
{
    const std::string_view kept = trimBlanks(line);
    // Tabs are rare: copy runs between them rather than byte by byte.
    std::size_t tab = kept.find('\t');
    if (tab == std::string_view::npos) {
        out.assign(kept);
        return;
    }
    out.assign(kept.substr(0, tab));
    for (;;) {
        const std::size_t from = tab + 1;
        tab = kept.find('\t', from);
        if (tab == std::string_view::npos) {
            out.append(kept.substr(from));
            return;
        }
        out.append(kept.substr(from, tab - from));
    }
}

bool AnyCleanLine(std::string_view text, const std::function<bool(std::string_view)>& test)
{
    std::string store;
    for (std::size_t from = 0; from < text.size();) {
        std::size_t end = text.find('\n', from);
        if (end == std::string_view::npos)
            end = text.size();
        // The view may lie in store, which a later line overwrites, so test must not keep it. A
        // line feed at the end starts no further line: "a\n" is tested once.
        if (test(CleanLineView(text.substr(from, end - from), store)))
            return true;
        from = end + 1;
    }
    return false;
}

// Only the first three characters count, so "variable" passes too.
bool BeginsWithVar(std::string_view line) { return line.size() >= 3 && EqualsNoCase(line.substr(0, 3), "var"); }

std::string CleanLine(std::string_view line)
{
    std::string out;
    CleanLineInto(line, out);
    return out;
}

std::string_view StripCommentView(std::string_view line)
{
    // Both comment marks hold a ';': a line without one is all value. The usual line has
    // its ";//" at its first ';', so one scan finds it.
    const std::size_t semicolon = line.find(';');
    if (semicolon == std::string_view::npos)
        return line;
    if (line.compare(semicolon, 3, ";//") == 0)
        return line.substr(0, semicolon);
    // A later ";//" wins over an earlier lone ';': "a;b;//c" keeps "a;b".
    std::size_t at = line.find(";//", semicolon);
    // A "//;" can begin two characters before the first ';', hence the step back: in "a //; b" the
    // ';' is at 4, the search starts at 2 and "a " is kept.
    if (at == std::string_view::npos)
        at = line.find("//;", semicolon < 2 ? 0 : semicolon - 2);
    if (at == std::string_view::npos)
        at = semicolon;
    return line.substr(0, at);
}

std::string StripComment(std::string_view line) { return std::string(StripCommentView(line)); }

modParser::modParser() : Clock([] { return std::time(nullptr); }), line_(std::make_shared<ParsedLine>()) {}

// An empty line only raises the cleared flag and leaves line_ alone, so the command reads as empty
// while the words and parameters of the line before can still be read.
const std::string& modParser::LineCommand() const
{
    static const std::string none;
    return commandCleared_ ? none : line_->LineCommand;
}

const std::string& modParser::CommandLower() const
{
    static const std::string none;
    return commandCleared_ ? none : line_->CommandLower;
}

const SharedText& modParser::WordShared(std::size_t index) const
{
    if (index < 1 || index > line_->Words.size())
        throw VbError::SubscriptOutOfRange();
    return line_->Words[index - 1];
}

SharedText modParser::GetParamShared(std::string_view name) const
{
    // The loop runs on after a hit, so a name given twice yields its last value: "a=1 a=2" gives 2
    // for a.
    SharedText result;
    const auto& names = line_->ParamNames;
    const auto& values = line_->ParamValues;
    // A name whose quoted value never closed has no value; it reads as empty.
    for (std::size_t k = 0; k < names.size(); ++k)
        if (EqualsNoCase(names[k].str(), name))
            result = k < values.size() ? values[k] : SharedText();
    return result;
}

bool modParser::HasParam(std::string_view name) const
{
    for (const auto& n : line_->ParamNames)
        if (EqualsNoCase(n.str(), name))
            return true;
    return false;
}

bool modParser::HasWord(std::string_view word) const
{
    for (const auto& w : line_->Words)
        if (EqualsNoCase(w.str(), word))
            return true;
    return false;
}

std::string modParser::ReplaceVars(const std::string& text) const
{
    std::size_t budget = kMaxVarGrowth;
    return replaceVars(text, budget);
}

std::string modParser::replaceVars(const std::string& text, std::size_t& budget) const
{
    // Every reference holds a "%"; most texts have none.
    if (text.find('%') == std::string::npos)
        return text;
    std::string result = text;
    // Variables are applied one after another, so a reference inside a value is replaced only when
    // its variable comes later in the list. With A = "%B%" before B = "1", "%A%" becomes "1"; in
    // the other order it ends as "%B%".
    for (std::size_t v = 0; v < varNames_.size(); ++v) {
        const std::string ref = "%" + varNames_[v] + "%";
        std::string out;
        std::size_t pos = 0;
        for (;;) {
            std::size_t hit = result.find(ref, pos);
            if (hit == std::string::npos) {
                out.append(result, pos, std::string::npos);
                break;
            }
            out.append(result, pos, hit - pos);
            pos = hit + ref.size();
            const std::string& value = varValues_[v];
            if (value.size() > ref.size()) {
                // Growth alone is charged: a 10-character value for the 3-character "%n%" costs 7.
                // When less is left, the reference stays as written, and pos is already past it,
                // so the search moves on.
                if (value.size() - ref.size() > budget) {
                    out += ref;
                    continue;
                }
                budget -= value.size() - ref.size();
            }
            out += value;
        }
        result = std::move(out);
    }
    return result;
}

namespace {

// Versions are unique among all tokenizers: a plan made under one tokenizer's version holds
// for another tokenizer exactly when that one took the same state over (ContinueFrom).
std::uint64_t nextVarsVersion()
{
    static std::atomic<std::uint64_t> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

} // namespace

// The caches and the Clock stay this tokenizer's own. Entries already in varCache_ cannot be
// mistaken for current ones, since a version stands for one state of the variables.
void modParser::ContinueFrom(const modParser& other)
{
    line_ = other.line_;
    commandCleared_ = other.commandCleared_;
    datesCurrent_ = other.datesCurrent_;
    varNames_ = other.varNames_;
    varValues_ = other.varValues_;
    varsVersion_ = other.varsVersion_;
    growthLeft_ = other.growthLeft_;
    shownTime_ = other.shownTime_;
    date_ = other.date_;
    time_ = other.time_;
}

void modParser::RestoreVars(std::vector<std::string> names, std::vector<std::string> values)
{
    varNames_ = std::move(names);
    varValues_ = std::move(values);
    varValues_.resize(varNames_.size());
    varsVersion_ = nextVarsVersion();
}

void modParser::SetVar(const std::string& name, const std::string& value)
{
    for (std::size_t v = 0; v < varNames_.size(); ++v) {
        if (EqualsNoCase(varNames_[v], name)) {
            // The version moves only on a real change; setting the same value again keeps the
            // parses in varCache_ usable.
            if (varValues_[v] != value) {
                varValues_[v] = value;
                varsVersion_ = nextVarsVersion();
            }
            // The first two slots belong to the clock. A line that sets one of them is overruled
            // at the next refresh, even within the same second.
            if (v < 2)
                datesCurrent_ = false;
            return;
        }
    }
    varNames_.push_back(name);
    varValues_.push_back(value);
    varsVersion_ = nextVarsVersion();
}

void modParser::refreshDateAndTime()
{
    const std::time_t now = Clock();
    // Formatting the clock once a second is enough: the texts only show minutes.
    if (now == shownTime_ && datesCurrent_)
        return;
    if (now != shownTime_ || date_.empty()) {
        const std::tm tm = platform::LocalTime(now);
        char buf[64];
        // Months count from 0 and years from 1900, so day 5, month 2, year 124 is written
        // "05.03.24".
        std::snprintf(buf, sizeof buf, "%02d.%02d.%02d", tm.tm_mday, tm.tm_mon + 1, tm.tm_year % 100);
        date_ = buf;
        std::snprintf(buf, sizeof buf, "%02d-%02d", tm.tm_hour, tm.tm_min);
        time_ = buf;
        shownTime_ = now;
    }
    if (varNames_.empty()) {
        varNames_ = {"Datum", "Zeit"};
        varValues_ = {date_, time_};
        varsVersion_ = nextVarsVersion();
    } else if (varValues_[0] != date_ || varValues_[1] != time_) {
        // "Datum" and "Zeit" are always the first two variables.
        varValues_[0] = date_;
        varValues_[1] = time_;
        varsVersion_ = nextVarsVersion();
    }
    datesCurrent_ = true;
}

std::shared_ptr<const ParsedLine> modParser::tokenize(const std::string& line) const
{
    auto parsed = std::make_shared<ParsedLine>();
    parsed->LineText = line;

    std::vector<std::string> tokens;
    {
        // Every single blank separates, so outside quotes two in a row leave an empty token, which
        // becomes an empty word: in "a  b" word 2 is "b".
        std::size_t start = 0;
        for (;;) {
            std::size_t hit = line.find(' ', start);
            if (hit == std::string::npos) {
                tokens.emplace_back(line, start);
                break;
            }
            tokens.emplace_back(line, start, hit - start);
            start = hit + 1;
        }
    }
    parsed->LineCommand = tokens.front();
    parsed->CommandLower = ToLower(tokens.front());

    std::vector<std::string> names, values, words;
    bool runOpen = false, runIsWord = false;
    std::string run;
    // A quoted text with blanks was cut apart above and is joined here as a run, one blank per
    // token, which restores doubled blanks: x="a  b" arrives as x="a, an empty token and b", and
    // gives the value a  b.
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const std::string& t = tokens[i];
        const bool hasQuote = t.find('"') != std::string::npos;
        if (runOpen && !hasQuote) {
            run += ' ';
            run += t;
        } else if (runOpen) {
            run += ' ';
            // The token holds a quote and so is not empty, which keeps size() - 1 from wrapping;
            // its last character is left out.
            run.append(t, 0, t.size() - 1);
            runOpen = false;
            (runIsWord ? words : values).push_back(run);
        } else if (std::size_t eq = t.find('='); eq != std::string::npos) {
            names.push_back(t.substr(0, eq));
            std::string v = t.substr(eq + 1);
            if (v.find('"') == std::string::npos) {
                std::size_t second = v.find('=');
                // An unquoted value ends at a second '=': "a=b=c" gives "b".
                values.push_back(second == std::string::npos ? v : v.substr(0, second));
            } else if (beginsAndEndsWithQuote(v)) {
                values.push_back(inner(v));
            } else {
                runOpen = true;
                runIsWord = false;
                run = v.substr(1);
            }
        } else if (hasQuote) {
            if (beginsAndEndsWithQuote(t)) {
                words.push_back(inner(t));
            } else {
                runOpen = true;
                runIsWord = true;
                run = t.substr(1);
            }
        } else if (i > 0) {
            words.push_back(t);
        }
    }
    // A run still open at the end is dropped.

    for (auto& n : names)
        parsed->ParamNames.emplace_back(n);
    // One allowance covers all values and words and is capped by what this tokenizer has left.
    // With x = "abcd", "%x%%x%" uses 2 of it, 1 for each reference.
    std::size_t budget = std::min(kMaxVarGrowth, growthLeft_);  // for the whole line
    const std::size_t granted = budget;
    for (auto& v : values)
        parsed->ParamValues.emplace_back(replaceVars(v, budget));
    for (auto& w : words)
        parsed->Words.emplace_back(replaceVars(w, budget));
    growthLeft_ -= granted - budget;
    for (std::size_t k = 0; k < parsed->ParamNames.size(); ++k) {
        const std::string& name = parsed->ParamNames[k].str();
        const SharedText value = k < parsed->ParamValues.size() ? parsed->ParamValues[k] : SharedText();
        if (EqualsNoCase(name, "special")) {
            parsed->Special = value;
            parsed->HasSpecial = true;
        } else if (EqualsNoCase(name, "start")) {
            parsed->Start = value;
        } else if (EqualsNoCase(name, "end")) {
            parsed->End = value;
        } else if (EqualsNoCase(name, "for")) {
            parsed->For = value;
        }
    }
    for (const auto& w : parsed->Words) {
        parsed->IsNameWord = parsed->IsNameWord || EqualsNoCase(w.str(), "is_name");
        parsed->IsIdWord = parsed->IsIdWord || EqualsNoCase(w.str(), "is_id");
    }
    return parsed;
}

void modParser::ParseLine(const std::string& line)
{
    if (line.empty()) {
        commandCleared_ = true;
        return;
    }
    // This has to come before the cache lookup: a new minute changes the variables and with them
    // the version that the lookup compares.
    refreshDateAndTime();
    commandCleared_ = false;

    if (line.find('%') != std::string::npos) {
        // Variable references: the result depends on the variables of the moment, so it is
        // kept only until a variable changes.
        auto hit = varCache_.find(line);
        if (hit != varCache_.end() && hit->second.Version == varsVersion_) {
            line_ = hit->second.Parsed;
        } else {
            line_ = tokenize(line);
            if (hit != varCache_.end()) {
                hit->second = {line_, varsVersion_};
            } else {
                if (varCache_.size() >= kCacheLimit)
                    varCache_.clear();
                varCache_.emplace(line, VersionedLine{line_, varsVersion_});
            }
        }
    } else if (line == line_->LineText.str()) {
        // The same line again (a page or the link check going down a list): a line without
        // a reference always tokenizes the same way, and line_ came from this very text.
    } else if (auto hit = cache_.find(line); hit != cache_.end()) {
        line_ = hit->second;
    } else {
        line_ = tokenize(line);
        if (cache_.size() >= kCacheLimit)
            cache_.clear();
        cache_.emplace(line, line_);
    }
    // Needed for cached lines too: after "var x=1" and "var x=2", a repeated "var x=1" comes from
    // the cache and must still set x back.
    CheckVarLine();
}

void modParser::ParseBufferLine(const clsFileEmu& buffer, std::int32_t lineNumber)
{
    const auto& store = buffer.SharedStore();
    const std::string& raw = buffer.GetLine(lineNumber);
    // Kept with the line array: nested blocks that share its lines share their parses too.
    const auto& all = store->all;
    // The slots are created and filled in a shared array without a lock, so buffers that share
    // lines must not be parsed on several threads at once.
    if (!all->parsed)
        all->parsed = std::make_shared<ParsedLineCache>();
    auto& slots = all->parsed->Lines;
    if (slots.size() != all->text.size())
        slots.resize(all->text.size());
    auto& slot = slots[store->first + static_cast<std::size_t>(lineNumber - 1)];
    if (slot) {
        // This path bypasses ParseLine and so repeats its steps: refresh, lower the cleared flag,
        // then run CheckVarLine.
        refreshDateAndTime();
        commandCleared_ = false;
        line_ = slot;
        CheckVarLine();
        return;
    }
    std::string cleaned = CleanLine(raw);
    ParseLine(cleaned);
    // Only a non-empty line without a variable reference parses the same way every time.
    if (!cleaned.empty() && cleaned.find('%') == std::string::npos)
        slot = line_;
}

// Only the first parameter counts: "var a=1 b=2" sets a alone. Its value already has references
// replaced, so "var x=%x%a" turns x from "b" into "ba"; that moves the version, and the same line
// parsed again gives "baa".
void modParser::CheckVarLine()
{
    if (CommandLower().compare("var") != 0 || line_->ParamNames.empty())
        return;
    const std::string value = line_->ParamValues.empty() ? std::string() : line_->ParamValues.front().str();
    SetVar(line_->ParamNames.front().str(), value);
}

} // namespace quelmar
