#pragma once

#include <atomic>
#include <cstddef>
#include <new>

namespace quelmar {

// Memory for the many small blocks of a tree: its nodes, the fields of an element, the list
// of its nested blocks, a long value, a block node's part. A data set holds close to a
// million of them; the general heap would add its bookkeeping to each and spend more time on
// them than the reader spends on the lines. Blocks of one size (in steps of 8 bytes, up to
// kLargest) come from chunks of that size; freed ones are used again for the next block of
// that size. The chunks stay with the program. Larger blocks go to the heap.
//
// A load reads data files on threads of its own, so each thread takes and gives back its
// blocks without a lock, from a part of a chunk it took under the lock. What a thread has
// freed, and the unused rest of its part, go back to every thread when it calls ShareFreed
// (a thread that ends its work, and the one that frees a tree before a load).
class SmallBlocks {
public:
    static constexpr std::size_t kLargest = 256;

    static void* Take(std::size_t bytes)
    {
        if (bytes == 0 || bytes > kLargest)
            return ::operator new(bytes == 0 ? 1 : bytes);
        const std::size_t index = (bytes - 1) / kStep;
        Pools& p = mine();
        p.live.store(p.live.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
        SizeClass& c = p.classes[index];
        if (!c.free && c.full) {
            c.free = c.full;
            c.full = c.full->nextRun;
            c.freeCount = 0;  // a run taken whole is never closed again
        }
        if (FreeBlock* b = c.free) {
            c.free = b->next;
            if (c.freeCount)
                --c.freeCount;
            return b;
        }
        const std::size_t size = (index + 1) * kStep;
        if (static_cast<std::size_t>(c.end - c.next) < size)
            return takeSlow(c, index);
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
        const std::size_t index = (bytes - 1) / kStep;
        Pools& p = mine();
        p.live.store(p.live.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
        SizeClass& c = p.classes[index];
        auto* b = static_cast<FreeBlock*>(block);
        b->next = c.free;
        c.free = b;
        // Freed blocks are kept in runs of kRun, so that another thread takes a run at a time
        // without walking the blocks. A block of 8 bytes has no room for the link of runs.
        if (index > 0 && ++c.freeCount == kRun) {
            b->nextRun = c.full;
            c.full = b;
            c.free = nullptr;
            c.freeCount = 0;
        }
    }

    // Hands the blocks this thread has freed, and the unused rest of its parts of chunks, to
    // whichever thread takes blocks next.
    static void ShareFreed() noexcept;
    // ShareFreed, and this thread's pools left for the next thread that starts: a thread that
    // ends calls it, so that the threads of load after load do not each leave pools behind.
    static void LeaveThread() noexcept;
    // When no block is in use (the tree before a load is gone, and no other), forgets every
    // freed block and hands the chunks out again from their start, as a fresh program would:
    // blocks reused in the order they were freed by several threads leave a tree spread
    // thin over the memory, which every walk of it pays for. No other thread may be taking
    // or giving blocks meanwhile. True when it did.
    static bool StartAfreshIfUnused() noexcept;

private:
    static constexpr std::size_t kStep = 8;
    static constexpr std::size_t kClasses = kLargest / kStep;

    static constexpr std::size_t kRun = 512;

    struct FreeBlock {
        FreeBlock* next;
        FreeBlock* nextRun;  // of the first block of a run (blocks of 16 bytes and more)
    };
    struct SizeClass {
        FreeBlock* free = nullptr;  // the run being filled or emptied
        std::size_t freeCount = 0;  // blocks given to it since it was begun; 0 when taken whole
        FreeBlock* full = nullptr;  // runs of kRun blocks, linked through nextRun
        unsigned char* next = nullptr;  // the unused rest of the thread's part of a chunk
        unsigned char* end = nullptr;
        std::size_t nextPart = 0;       // the size of the thread's next part
    };
    struct Pools {
        SizeClass classes[kClasses];
        // Blocks taken by this thread less those it gave back: a thread may give back what
        // another took, so only the sum over the threads counts. Written by its thread alone.
        std::atomic<long> live{0};
    };

    // Never destroyed: blocks may still be given back while static objects are torn down.
    static inline thread_local Pools* pools_ = nullptr;
    static Pools& mine()
    {
        if (!pools_)
            pools_ = makePools();
        return *pools_;
    }
    static Pools* makePools();
    static void* takeSlow(SizeClass& c, std::size_t index);
};

} // namespace quelmar
