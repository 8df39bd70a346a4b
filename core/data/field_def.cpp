/*
 * Gives equal field definitions one number: Intern hashes a definition before taking the lock,
 * compares it in full with entries of the same hash, and appends it when none matches.
 */
#include "data/field_def.h"

#include <functional>
#include <new>
#include <string_view>

namespace quelmar {

bool FieldDef::operator==(const FieldDef& other) const noexcept
{
    return IsName == other.IsName && IsId == other.IsId && Name == other.Name && Typ == other.Typ &&
           ParFor == other.ParFor && EntryCommand == other.EntryCommand && Specials == other.Specials;
}

namespace {

// Covers the same members as operator==, so equal definitions get equal hashes.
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
    chunks[0].store(new FieldDef[kPerChunk], std::memory_order_release);
    count = 1;  // number 0, the empty definition
}

std::uint32_t FieldDefs::Intern(const FieldDef& def)
{
    Table& t = table();
    // The empty definition is not filed in byHash; the search below would miss it and number it
    // again.
    if (def == At(0))
        return 0;
    const std::size_t h = hashOf(def);
    const std::lock_guard<std::mutex> hold(t.lock);
    auto [from, to] = t.byHash.equal_range(h);
    for (auto it = from; it != to; ++it)
        if (At(it->second) == def)
            return it->second;
    const std::uint32_t number = t.count;
    if (number >= kChunks * kPerChunk)
        throw std::bad_alloc();
    FieldDef* chunk = t.chunks[number >> kChunkBits].load(std::memory_order_relaxed);
    if (!chunk) {
        chunk = new FieldDef[kPerChunk];
        t.chunks[number >> kChunkBits].store(chunk, std::memory_order_release);
    }
    // Number 1025 lands in chunk 1, slot 1.
    chunk[number & (kPerChunk - 1)] = def;
    t.byHash.emplace(h, number);
    // Raised last: should emplace throw, the number stays free and the next new definition
    // overwrites the slot.
    ++t.count;
    return number;
}

} // namespace quelmar
