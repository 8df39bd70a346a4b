#pragma once

#include <cstddef>
#include <new>

namespace quelmar {

// Memory for the many small blocks of a tree: the fields of an element, the list of its
// nested blocks, a long value, a block node's part. A data set holds close to a million of
// them; the general heap would add its bookkeeping to each and spend more time on them
// than the reader spends on the lines. Blocks of one size (in steps of 8 bytes, up to
// kLargest) come from chunks of that size; freed ones are used again for the next block of
// that size. The chunks stay with the program, as the nodes' pool does. Larger blocks go to
// the heap. One thread uses the tree, as everything else in the program: no locking.
class SmallBlocks {
public:
    static constexpr std::size_t kLargest = 256;

    static void* Take(std::size_t bytes)
    {
        if (bytes == 0 || bytes > kLargest)
            return ::operator new(bytes == 0 ? 1 : bytes);
        SizeClass& c = pools().classes[(bytes - 1) / kStep];
        if (FreeBlock* b = c.free) {
            c.free = b->next;
            return b;
        }
        const std::size_t size = ((bytes - 1) / kStep + 1) * kStep;
        if (static_cast<std::size_t>(c.end - c.next) < size)
            refill(c);
        void* block = c.next;
        c.next += size;
        return block;
    }
    static void Give(void* block, std::size_t bytes) noexcept
    {
        if (!block)
            return;
        if (bytes == 0 || bytes > kLargest) {
            ::operator delete(block);
            return;
        }
        SizeClass& c = pools().classes[(bytes - 1) / kStep];
        auto* b = static_cast<FreeBlock*>(block);
        b->next = c.free;
        c.free = b;
    }

private:
    static constexpr std::size_t kStep = 8;

    struct FreeBlock {
        FreeBlock* next;
    };
    struct SizeClass {
        FreeBlock* free = nullptr;
        unsigned char* next = nullptr;  // the unused rest of the class's newest chunk
        unsigned char* end = nullptr;
        std::size_t nextChunk = 0;  // the size of its next chunk
    };
    struct Pools {
        SizeClass classes[kLargest / kStep];
    };

    static Pools& pools() noexcept
    {
        // Never destroyed: blocks may still be given back while static objects are torn down.
        static Pools* const instance = new Pools;
        return *instance;
    }
    static void refill(SizeClass& c);

public:
    // A chunk of about `size` bytes for a pool of equal blocks, never given back; `size`
    // becomes what it holds. The nodes' pool takes its chunks here too.
    static void* TakeChunk(std::size_t& size);
};

} // namespace quelmar
