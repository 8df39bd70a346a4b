#pragma once

#include <cstddef>

#include "data/structure.h"

namespace quelmar {

// Walks over long lists of elements wait on memory far more than they compute: each
// element's node, fields and id (in its part) lie in allocations of their own. PrefetchAhead asks for the
// records of the elements a few steps after position `at` while that one is looked at,
// without reading them (which would wait again).
inline void Prefetch(const void* p)
{
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(p);
#else
    (void)p;
#endif
}

inline void PrefetchAhead(const Collection<NodePtr>& nodes, std::size_t at)
{
    constexpr std::size_t kNodesAhead = 8;   // nodes asked for this many elements ahead
    constexpr std::size_t kFieldsAhead = 4;  // and their fields (the ids among them) and lists this many
    if (at + kNodesAhead < nodes.Count()) {
        const char* node = reinterpret_cast<const char*>(nodes[at + kNodesAhead].get());
        Prefetch(node);
        Prefetch(node + sizeof(clsStructure) - 1);
    }
    if (at + kFieldsAhead < nodes.Count()) {
        const clsStructure& ahead = *nodes[at + kFieldsAhead];
        Prefetch(ahead.SubStructs.begin());
        if (const char* fields = reinterpret_cast<const char*>(ahead.Entries.begin()))
            for (std::size_t b = 0; b < 8 * sizeof(clsStructureEntry); b += 64)
                Prefetch(fields + b);
    }
}

// For a walk that does little with each element (its id, say): the node only, far ahead.
// Its fields lie in allocations made in the order of the elements, which the processor's own
// prefetching follows; asking for them too, nearer ahead, waits on the node instead.
inline void PrefetchNodeFarAhead(const Collection<NodePtr>& nodes, std::size_t at)
{
    constexpr std::size_t kAhead = 32;
    if (at + kAhead < nodes.Count())
        Prefetch(nodes[at + kAhead].get());
}

} // namespace quelmar
