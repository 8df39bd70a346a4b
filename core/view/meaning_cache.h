#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "data/structure.h"
#include "text/shared_text.h"

namespace quelmar {

struct AppContext;
class modParser;

// The meanings of "mch" and "par" values for one walk over many fields (a page, the link
// check), answering what ResolveParameter answers field by field. A definition line is the
// same for every element read through it, so its parameters are taken from the tokenizer
// once per walk; the tokenizer itself is brought onto the line of the last field asked
// about only when something else may look at it (Sync, and the end of the walk). A line
// with a variable reference is taken again whenever the variables have changed; lines whose
// tokens can change between two fields (a var line, an empty line that leaves the previous
// line's parameters) go through the tokenizer every time.
// The tree must not change during the walk.
class MeaningCache {
public:
    explicit MeaningCache(AppContext& ctx);
    // With a tokenizer of its own, a copy of the context's: a walk on another thread.
    explicit MeaningCache(modParser& parser) : parser_(parser) {}
    ~MeaningCache();
    MeaningCache(const MeaningCache&) = delete;
    MeaningCache& operator=(const MeaningCache&) = delete;

    // The meaning of field `zeroBased` of St (a "mch" or "par" field), as ResolveParameter
    // gives it. The text stays valid until the next call.
    std::string_view Meaning(const clsStructure& St, std::size_t zeroBased);
    // Whether the text the last Meaning gave stays as it is, at the same place, for as long
    // as this cache lives (a definition line tokenized once): a caller may know it again by
    // its address.
    bool LastMeaningStays() const noexcept { return lastStays_; }

    // Whether field `zeroBased` of St may mean a link: false when no meaning its definition
    // line gives begins with `prefix`. Asks the tokenizer nothing for a line seen before.
    bool MayMean(const clsStructure& St, std::size_t zeroBased, std::string_view prefix);

    // Leaves the tokenizer where ResolveParameter, called for every field asked about so
    // far, would have left it.
    void Sync();
    // Whether a line met so far is tokenized again for every field (a var line, an empty
    // line): what it leaves depends on every field before it.
    bool MetLive() const noexcept { return metLive_; }

private:
    struct Definition {
        std::vector<std::string> LowerNames;  // the parameters' names in lower case
        std::vector<SharedText> Values;
        int Else = -1;      // the last "else" parameter; -1 for none
        bool Live = false;  // tokenized again for every field
        // A line with a variable reference: tokenized again once the variables changed.
        bool Varies = false;
        std::uint64_t Version = 0;  // of the variables it was tokenized under
        // The last prefix MayMean was asked of (a walk asks the same one of every field), and
        // the answer.
        std::string AskedPrefix;
        bool Asked = false;
        bool MayMeanIt = false;
    };

    Definition* find(const char* key);
    // Takes the line's parameters from the tokenizer, which is left on it.
    void tokenize(Definition& def, const std::string& line);
    // The field's definition; `parsed` when it was just tokenized for this field.
    Definition& definitionOf(const std::string& line, bool& parsed);

    modParser& parser_;
    bool metLive_ = false;
    // By the line's text: the first few in a list, the others (a definition of many field
    // types) in a table.
    std::vector<std::pair<const char*, std::unique_ptr<Definition>>> recent_;
    std::unordered_map<const char*, std::unique_ptr<Definition>> more_;
    const char* lastKey_ = nullptr;
    Definition* last_ = nullptr;
    const std::string* pending_ = nullptr;  // the line the tokenizer should be on
    bool lastStays_ = false;
};

} // namespace quelmar
