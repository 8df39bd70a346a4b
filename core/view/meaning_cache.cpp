#include "view/meaning_cache.h"

#include "app/context.h"
#include "text/parser.h"

namespace quelmar {

namespace {

// What GetParam gives for the last parameter named `key` (any letter case), else for the
// last "else" (`elseAt`, or looked up when -1 stands for "not looked up"); "" for neither.
std::string_view meaningOf(const std::vector<SharedText>& names, const std::vector<SharedText>& values,
                           std::string_view key, int elseAt, bool elseKnown)
{
    int hit = -1;
    for (std::size_t k = 0; k < names.size(); ++k)
        if (EqualsNoCase(names[k].str(), key))
            hit = static_cast<int>(k);
    if (hit < 0) {
        if (!elseKnown)
            for (std::size_t k = 0; k < names.size(); ++k)
                if (EqualsNoCase(names[k].str(), "else"))
                    elseAt = static_cast<int>(k);
        hit = elseAt;
    }
    if (hit < 0 || static_cast<std::size_t>(hit) >= values.size())
        return {};
    return values[static_cast<std::size_t>(hit)].str();
}
} // namespace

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
    ctx_.Parser.ParseLine(*line);
}

std::string_view MeaningCache::Meaning(const clsStructure& St, std::size_t zeroBased)
{
    const clsStructureEntry& field = St.Entries[zeroBased];
    // A "par" value means what the option of its sibling's value says; the last sibling of
    // that name gives the key.
    std::string_view key = field.Value;
    if (field.Typ.str() != "mch") {
        key = {};
        const std::string& parFor = field.ParFor.str();
        for (const auto& other : St.Entries)
            if (EqualsNoCase(other.Name.str(), parFor))
                key = other.Value;
    }

    modParser& parser = ctx_.Parser;
    const std::string& line = field.EntryCommand.str();
    const Definition* def = last_;
    if (line.data() != lastKey_) {
        auto hit = definitions_.find(line.data());
        if (hit == definitions_.end()) {
            Definition fresh;
            if (line.empty() || line.find('%') != std::string::npos) {
                fresh.Live = true;
            } else {
                // The field's own tokenizing, as ResolveParameter does it.
                pending_ = nullptr;
                parser.ParseLine(line);
                const ParsedLine& parsed = parser.Current();
                fresh.Names = parsed.ParamNames;
                fresh.Values = parsed.ParamValues;
                for (std::size_t k = 0; k < fresh.Names.size(); ++k)
                    if (EqualsNoCase(fresh.Names[k].str(), "else"))
                        fresh.Else = static_cast<int>(k);
                // A var line sets its variable each time it is tokenized.
                fresh.Live = EqualsNoCase(parser.LineCommand(), "var");
                hit = definitions_.emplace(line.data(), std::move(fresh)).first;
                lastKey_ = line.data();
                last_ = &hit->second;
                return meaningOf(last_->Names, last_->Values, key, last_->Else, true);
            }
            hit = definitions_.emplace(line.data(), std::move(fresh)).first;
        }
        lastKey_ = line.data();
        last_ = def = &hit->second;
    }
    if (def->Live) {
        Sync();
        parser.ParseLine(line);
        const ParsedLine& parsed = parser.Current();
        return meaningOf(parsed.ParamNames, parsed.ParamValues, key, -1, false);
    }
    pending_ = &line;
    return meaningOf(def->Names, def->Values, key, def->Else, true);
}

} // namespace quelmar
