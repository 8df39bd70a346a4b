#pragma once

#include <cstddef>

namespace quelmar {

// Memory for the many small blocks of a tree: the fields of an element, the list of its
// nested blocks, a long value. A data set holds close to a million of them; the general
// heap would add its bookkeeping to each and spend more time on them than the reader
// spends on the lines. Blocks of one size (in steps of 8 bytes, up to kLargest) come from
// chunks of that size; freed ones are used again for the next block of that size. The
// chunks stay with the program, as the nodes' pool does. Larger blocks go to the heap.
// One thread uses the tree, as everything else in the program: no locking.
class SmallBlocks {
public:
    static constexpr std::size_t kLargest = 256;

    static void* Take(std::size_t bytes);
    static void Give(void* block, std::size_t bytes) noexcept;
};

} // namespace quelmar
