#include "view/meaning_cache.h"

#include "app/context.h"
#include "text/parser.h"

namespace quelmar {

namespace {

constexpr std::size_t kListed = 16;  // definitions looked up in the list before the table

// EqualsNoCase(name, key) for a name already in lower case.
bool equalsLower(const std::string& lowerName, std::string_view key)
{
    if (lowerName.size() != key.size())
        return false;
    for (std::size_t i = 0; i < key.size(); ++i)
        if (lowerName[i] != LowerAscii(key[i]))
            return false;
    return true;
}

bool isMch(const std::string& typ) { return typ.size() == 3 && typ[0] == 'm' && typ[1] == 'c' && typ[2] == 'h'; }

// What GetParam gives for the last parameter named `key` (any letter case), else for the
// last "else"; "" for neither.
std::string_view meaningOf(const std::vector<SharedText>& names, const std::vector<SharedText>& values,
                           std::string_view key)
{
    int hit = -1;
    for (std::size_t k = 0; k < names.size(); ++k)
        if (EqualsNoCase(names[k].str(), key))
            hit = static_cast<int>(k);
    if (hit < 0)
        for (std::size_t k = 0; k < names.size(); ++k)
            if (EqualsNoCase(names[k].str(), "else"))
                hit = static_cast<int>(k);
    if (hit < 0 || static_cast<std::size_t>(hit) >= values.size())
        return {};
    return values[static_cast<std::size_t>(hit)].str();
}
} // namespace

MeaningCache::MeaningCache(AppContext& ctx) : parser_(ctx.Parser) {}

MeaningCache::~MeaningCache()
{
    try {
        Sync();
    } catch (...) {
        // Only an exhausted memory can fail here; the tokenizer then stays where it is.
    }
}

void MeaningCache::Sync()
{
    if (!pending_)
        return;
    const std::string* line = pending_;
    pending_ = nullptr;
    parser_.ParseLine(*line);
}

MeaningCache::Definition* MeaningCache::find(const char* key)
{
    for (auto& [k, def] : recent_)
        if (k == key)
            return def.get();
    auto hit = more_.find(key);
    return hit == more_.end() ? nullptr : hit->second.get();
}

void MeaningCache::tokenize(Definition& def, const std::string& line)
{
    // The field's own tokenizing, as ResolveParameter does it.
    modParser& parser = parser_;
    pending_ = nullptr;
    // Taken first: should the clock move on meanwhile, the line is taken again.
    if (def.Varies)
        def.Version = parser.VarsVersion();
    parser.ParseLine(line);
    const ParsedLine& tokens = parser.Current();
    def.LowerNames.clear();
    for (const auto& name : tokens.ParamNames)
        def.LowerNames.push_back(ToLower(name.str()));
    def.Values = tokens.ParamValues;
    def.Else = -1;
    for (std::size_t k = 0; k < def.LowerNames.size(); ++k)
        if (def.LowerNames[k] == "else")
            def.Else = static_cast<int>(k);
    def.Asked = false;
    // A var line sets its variable each time it is tokenized.
    def.Live = EqualsNoCase(parser.LineCommand(), "var");
}

MeaningCache::Definition& MeaningCache::definitionOf(const std::string& line, bool& parsed)
{
    parsed = false;
    Definition* known = line.data() == lastKey_ ? last_ : find(line.data());
    // A line with a variable reference is taken again once the variables have changed.
    if (known && known->Varies && !known->Live && known->Version != parser_.VarsVersion()) {
        tokenize(*known, line);
        parsed = true;
    }
    if (!known) {
        auto fresh = std::make_unique<Definition>();
        if (line.empty()) {
            fresh->Live = true;
        } else {
            fresh->Varies = line.find('%') != std::string::npos;
            tokenize(*fresh, line);
            parsed = true;
        }
        known = fresh.get();
        if (recent_.size() < kListed)
            recent_.emplace_back(line.data(), std::move(fresh));
        else
            more_.emplace(line.data(), std::move(fresh));
    }
    lastKey_ = line.data();
    last_ = known;
    metLive_ = metLive_ || known->Live;
    return *known;
}

bool MeaningCache::MayMean(const clsStructure& St, std::size_t zeroBased, std::string_view prefix)
{
    const std::string& line = St.Entries[zeroBased].EntryCommand().str();
    bool parsed = false;
    Definition& def = definitionOf(line, parsed);
    if (def.Live)
        return true;  // Meaning tokenizes it
    pending_ = &line;  // where asking for the meaning would have left the tokenizer
    // A parameter without a value means "".
    if (prefix.empty())
        return true;
    if (def.Asked && prefix.compare(def.AskedPrefix) == 0)
        return def.MayMeanIt;
    bool may = false;
    for (const auto& value : def.Values)
        if (std::string_view(value.str()).substr(0, prefix.size()) == prefix)
            may = true;
    def.AskedPrefix = prefix;
    def.Asked = true;
    def.MayMeanIt = may;
    return may;
}

std::string_view MeaningCache::Meaning(const clsStructure& St, std::size_t zeroBased)
{
    const clsStructureEntry& field = St.Entries[zeroBased];
    // A "par" value means what the option of its sibling's value says; the last sibling of
    // that name gives the key.
    std::string_view key = field.Value;
    if (!isMch(field.Typ().str())) {
        key = {};
        const std::string& parFor = field.ParFor().str();
        for (const auto& other : St.Entries)
            if (EqualsNoCase(other.Name().str(), parFor))
                key = other.Value;
    }

    modParser& parser = parser_;
    const std::string& line = field.EntryCommand().str();
    bool parsed = false;
    const Definition* def = &definitionOf(line, parsed);
    lastStays_ = false;
    if (parsed)  // the tokenizer is on this field's line already
        return meaningOf(parser.Current().ParamNames, parser.Current().ParamValues, key);
    if (def->Live) {
        Sync();
        parser.ParseLine(line);
        return meaningOf(parser.Current().ParamNames, parser.Current().ParamValues, key);
    }
    pending_ = &line;
    int hit = -1;
    for (std::size_t k = 0; k < def->LowerNames.size(); ++k)
        if (equalsLower(def->LowerNames[k], key))
            hit = static_cast<int>(k);
    if (hit < 0)
        hit = def->Else;
    if (hit < 0 || static_cast<std::size_t>(hit) >= def->Values.size())
        return {};
    // The values of a line without a variable reference are never changed nor freed while
    // the definition lives.
    lastStays_ = !def->Varies;
    return def->Values[static_cast<std::size_t>(hit)].str();
}

} // namespace quelmar
