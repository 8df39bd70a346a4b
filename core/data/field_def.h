#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <unordered_map>

#include "text/shared_text.h"

namespace quelmar {

// What a field takes from its definition line: the same for every element read through
// that line. Fields hold the number of one of these, not the texts themselves.
struct FieldDef {
    SharedText Name;
    SharedText Typ;
    SharedText ParFor;
    SharedText EntryCommand;
    SharedText Specials;
    bool IsName = false;
    bool IsId = false;

    bool operator==(const FieldDef& other) const noexcept;
};

// Every field definition the program has met, each once, numbered from 1; number 0 is the
// empty one. Definitions are never dropped: there are as many as distinct definition lines
// (plus the names variables make), a few hundred in a data set, and a field's number stays
// valid for as long as the field lives, whatever context or tree it is moved to. The
// threads of a load intern at the same time; a definition once made never moves, so At
// reads it without a lock.
class FieldDefs {
public:
    static std::uint32_t Intern(const FieldDef& def);
    static const FieldDef& At(std::uint32_t number) noexcept
    {
        return table().chunks[number >> kChunkBits].load(std::memory_order_acquire)[number & (kPerChunk - 1)];
    }

private:
    static constexpr unsigned kChunkBits = 10;
    static constexpr std::size_t kPerChunk = std::size_t(1) << kChunkBits;
    static constexpr std::size_t kChunks = std::size_t(1) << 12;  // four million definitions

    struct Table {
        std::mutex lock;  // of count and byHash, and of making chunks
        std::uint32_t count = 0;
        // On lines of their own: every field's read goes through them, every intern takes the lock.
        alignas(64) std::atomic<FieldDef*> chunks[kChunks] = {};
        std::unordered_multimap<std::size_t, std::uint32_t> byHash;
        Table();
    };
    static Table& table() noexcept
    {
        // Never destroyed: trees that outlive main's locals still name their definitions.
        static Table* t = new Table;
        return *t;
    }
};

} // namespace quelmar
