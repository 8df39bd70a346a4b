#include "data/field_def.h"

#include <functional>
#include <string_view>

namespace quelmar {

bool FieldDef::operator==(const FieldDef& other) const noexcept
{
    return IsName == other.IsName && IsId == other.IsId && Name == other.Name && Typ == other.Typ &&
           ParFor == other.ParFor && EntryCommand == other.EntryCommand && Specials == other.Specials;
}

namespace {

std::size_t hashOf(const FieldDef& d) noexcept
{
    std::size_t h = std::hash<std::string_view>{}(d.Name) * 31u + (d.IsName ? 1u : 0u) + (d.IsId ? 2u : 0u);
    for (const SharedText* t : {&d.Typ, &d.ParFor, &d.EntryCommand, &d.Specials})
        h = h * 1000003u ^ std::hash<std::string_view>{}(*t);
    return h;
}

} // namespace

FieldDefs::Table::Table()
{
    defs.emplace_back();
    index.push_back(&defs.back());
}

std::uint32_t FieldDefs::Intern(const FieldDef& def)
{
    Table& t = table();
    if (def == *t.index[0])
        return 0;
    const std::size_t h = hashOf(def);
    auto [from, to] = t.byHash.equal_range(h);
    for (auto it = from; it != to; ++it)
        if (*t.index[it->second] == def)
            return it->second;
    const auto number = static_cast<std::uint32_t>(t.index.size());
    t.defs.push_back(def);
    t.index.push_back(&t.defs.back());
    t.byHash.emplace(h, number);
    return number;
}

} // namespace quelmar
