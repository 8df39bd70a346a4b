#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "text/shared_text.h"

namespace quelmar {

// What tokenizing one line yields. Immutable once built, so that the same definition line
// parsed for every element of a data file is tokenized once and shared.
struct ParsedLine {
    std::string LineCommand;
    std::string CommandLower;  // LineCommand in lower case, for the keyword tests
    SharedText LineText;
    std::vector<SharedText> ParamNames;
    std::vector<SharedText> ParamValues;
    std::vector<SharedText> Words;

    // The parameters and words the readers ask for on every data line, looked up once
    // (a parameter's last occurrence wins, as GetParam gives it).
    SharedText Special, Start, End, For;
    bool HasSpecial = false;
    bool IsNameWord = false;
    bool IsIdWord = false;
};

class clsFileEmu;

// The parsed lines of one line buffer, by line number; empty where not known.
struct ParsedLineCache {
    std::vector<std::shared_ptr<const ParsedLine>> Lines;
};

// The one line tokenizer of the program, with its text variables. Each ParseLine replaces
// what the line before it left; a routine that still needs a part of its line after
// handing control on copies it first.
class modParser {
public:
    modParser();

    void ParseLine(const std::string& line);
    // ParseLine(CleanLine(line `lineNumber` of `buffer`)), remembered with the buffer's
    // lines so that a definition body walked once per element is cleaned and looked up once.
    void ParseBufferLine(const clsFileEmu& buffer, std::int32_t lineNumber);

    const std::string& LineCommand() const;
    const std::string& LineText() const { return line_->LineText.str(); }
    const SharedText& LineTextShared() const { return line_->LineText; }
    // Everything the last non-empty line gave.
    const ParsedLine& Current() const { return *line_; }
    // LineCommand in lower case: "" after an empty line.
    const std::string& CommandLower() const;

    // Words(1) is the first plain word after the command word. VbError 9 when absent.
    const std::string& Words(std::size_t index) const { return WordShared(index).str(); }
    const SharedText& WordShared(std::size_t index) const;
    std::size_t WordCount() const { return line_->Words.size(); }
    const std::vector<SharedText>& ParamNames() const { return line_->ParamNames; }
    const std::vector<SharedText>& ParamValues() const { return line_->ParamValues; }

    std::string GetParam(std::string_view name) const { return GetParamShared(name).str(); }
    SharedText GetParamShared(std::string_view name) const;  // the last match wins
    bool HasParam(std::string_view name) const;
    bool HasWord(std::string_view word) const;

    // Text variables, in order of first definition; "Datum" and "Zeit" come first.
    const std::vector<std::string>& VarNames() const { return varNames_; }
    const std::vector<std::string>& VarValues() const { return varValues_; }
    std::string ReplaceVars(const std::string& text) const;
    // How many bytes the variables may add to one line. A value may hold references, even
    // to itself ("var x=%x%%x%"), so that every use doubles it; past this much growth a
    // reference stays as written, where it would otherwise exhaust the memory.
    static constexpr std::size_t kMaxVarGrowth = 64 * 1024;
    // How many bytes the variables may add over one reading of a block (ResetVarGrowth):
    // var lines that keep doubling a value, walked again by every element of a list whose
    // elements read no data line, made a load copy gigabytes for minutes. Past it references
    // stay as written, so such values stop changing and their lines are tokenized once.
    static constexpr std::size_t kMaxVarGrowthPerRead = 64u * 1024 * 1024;
    void ResetVarGrowth() { growthLeft_ = kMaxVarGrowthPerRead; }
    std::size_t VarGrowthLeft() const { return growthLeft_; }
    void SetVar(const std::string& name, const std::string& value);
    // Puts back variables saved from VarNames and VarValues.
    void RestoreVars(std::vector<std::string> names, std::vector<std::string> values);
    // Goes on from where `other` stopped: its last line, its variables and their version, as
    // if this tokenizer had read what `other` read (a data file read on another thread).
    void ContinueFrom(const modParser& other);
    // The last line, to put back where lines were tokenized only to look at them.
    struct SavedLine {
        std::shared_ptr<const ParsedLine> Line;
        bool CommandCleared = false;
    };
    SavedLine SaveLine() const { return {line_, commandCleared_}; }
    void RestoreLine(SavedLine saved)
    {
        line_ = std::move(saved.Line);
        commandCleared_ = saved.CommandCleared;
    }
    // Takes `other`'s last line only: it read lines that use no variable and set none.
    void TakeLineFrom(const modParser& other) { RestoreLine(other.SaveLine()); }

    // Moves on whenever a variable's name or value changes, "Datum" and "Zeit" brought up to
    // the clock first: a line with a reference tokenizes the same way while it stays.
    std::uint64_t VarsVersion()
    {
        refreshDateAndTime();
        return varsVersion_;
    }

    // The clock behind "Datum" and "Zeit"; tests set their own.
    std::function<std::time_t()> Clock;

private:
    std::shared_ptr<const ParsedLine> tokenize(const std::string& line) const;
    std::string replaceVars(const std::string& text, std::size_t& budget) const;
    mutable std::size_t growthLeft_ = kMaxVarGrowthPerRead;
    void CheckVarLine();
    void refreshDateAndTime();

    std::shared_ptr<const ParsedLine> line_;
    bool commandCleared_ = false;  // an empty line clears LineCommand only
    bool datesCurrent_ = false;    // "Datum" and "Zeit" hold date_ and time_

    std::vector<std::string> varNames_;
    std::vector<std::string> varValues_;

    // Lines without a variable reference always tokenize the same way.
    std::unordered_map<std::string, std::shared_ptr<const ParsedLine>> cache_;
    // Lines with a reference, each with the variables' version it was tokenized under.
    struct VersionedLine {
        std::shared_ptr<const ParsedLine> Parsed;
        std::uint64_t Version = 0;
    };
    std::unordered_map<std::string, VersionedLine> varCache_;
    std::uint64_t varsVersion_ = 0;  // moves on whenever a variable's name or value changes

    std::time_t shownTime_ = -1;
    std::string date_;
    std::string time_;
};

// Surrounding spaces trimmed, then every tab removed wherever it stands.
std::string CleanLine(std::string_view line);
// The same into `out`, reusing its storage; `line` must not lie inside `out`.
void CleanLineInto(std::string_view line, std::string& out);
// The line cleaned as CleanLine cleans it: a part of `line` itself when only blanks at its
// ends go, else the cleaned copy made in `store`.
std::string_view CleanLineView(std::string_view line, std::string& store);
// The line cut before its comment marker: ";//", else "//;", else ";".
std::string StripComment(std::string_view line);
// Whether `test` holds for a line of `text`, its lines ending at LF and each as CleanLine
// gives it: what a definition holds, looked at before it is read.
bool AnyCleanLine(std::string_view text, const std::function<bool(std::string_view)>& test);
// Whether a line begins with the keyword of a var line, in any letter case.
bool BeginsWithVar(std::string_view line);
// The same as a view into `line`.
std::string_view StripCommentView(std::string_view line);

// Letter case, as every comparison of names and keywords sees it: A to Z only, every other
// byte (those above 127 included) as it is.
inline char LowerAscii(char c) noexcept { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
bool EqualsNoCase(std::string_view a, std::string_view b);
std::string ToLower(std::string_view text);
bool ContainsNoCase(std::string_view text, std::string_view what);

} // namespace quelmar
