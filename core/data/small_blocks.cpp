#include "data/small_blocks.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

namespace quelmar {

namespace {

// Chunks grow with use, from 64 KiB for a size few blocks have to 2 MiB for the sizes a big
// data set holds by the hundred thousand. They are not backed by large pages: the last
// chunk of every size would then take its whole 2 MiB at its first block, a few megabytes
// of a tree, while the threads of a load share the work of taking small pages.
constexpr std::size_t kFirstChunk = 64 * 1024;
constexpr std::size_t kLargeChunk = 2 * 1024 * 1024;

// A thread takes a chunk's memory in parts that grow from 4 KiB to 64 KiB: few locks for
// a thread that reads a big file, little left unused by one that reads a small one.
constexpr std::size_t kFirstPart = 4 * 1024;
constexpr std::size_t kLargestPart = 64 * 1024;

void* takeChunk(std::size_t& size)
{
    size = std::clamp(size, kFirstChunk, kLargeChunk);
    return ::operator new(size);
}

} // namespace

// What every thread shares: blocks freed and handed on, the rests of parts handed on, and
// the newest chunk of each size.
struct SmallBlocksShared {
    struct Part {
        unsigned char* next;
        unsigned char* end;
    };
    struct Class {
        void* runs = nullptr;  // runs of freed blocks handed on, linked as a thread's runs
        std::vector<Part> spare;
        std::vector<Part> chunks;  // every chunk of the size, in the order taken
        std::size_t reused = 0;    // chunks handed out again since the pools started afresh
        unsigned char* next = nullptr;
        unsigned char* end = nullptr;
        std::size_t nextChunk = 0;
    };
    std::mutex lock;
    Class classes[SmallBlocks::kLargest / 8];
    std::vector<void*> threads;  // the pools of every thread that ever took a block
    std::vector<void*> left;     // of them, those their thread left (LeaveThread)

    static SmallBlocksShared& get()
    {
        // Never destroyed, as the pools of the threads.
        static SmallBlocksShared* const instance = new SmallBlocksShared;
        return *instance;
    }
};

void* SmallBlocks::takeSlow(SizeClass& c, std::size_t index)
{
    const std::size_t size = (index + 1) * kStep;
    SmallBlocksShared& shared = SmallBlocksShared::get();
    const std::lock_guard<std::mutex> hold(shared.lock);
    SmallBlocksShared::Class& g = shared.classes[index];

    if (g.runs) {
        // A run of freed blocks handed on (a run at a time: a thread reading a small file
        // does not sit on the whole of a freed tree while the others take new chunks).
        auto* run = static_cast<FreeBlock*>(g.runs);
        g.runs = run->nextRun;
        c.free = run->next;
        c.freeCount = 0;
        return run;
    }

    if (!g.spare.empty()) {
        c.next = g.spare.back().next;
        c.end = g.spare.back().end;
        g.spare.pop_back();
    } else {
        std::size_t part = std::max(c.nextPart, kFirstPart);
        c.nextPart = std::min(part * 2, kLargestPart);
        part = std::max(part - part % size, size);
        if (static_cast<std::size_t>(g.end - g.next) < size) {
            if (g.reused < g.chunks.size()) {
                g.next = g.chunks[g.reused].next;
                g.end = g.chunks[g.reused].end;
                ++g.reused;
            } else {
                std::size_t chunk = g.nextChunk;
                g.next = static_cast<unsigned char*>(takeChunk(chunk));
                g.end = g.next + chunk;
                g.nextChunk = chunk * 2;
                try {
                    g.chunks.push_back({g.next, g.end});
                    g.reused = g.chunks.size();
                } catch (...) {
                    // Not handed out again after a fresh start; it serves until then.
                }
            }
        }
        const std::size_t left = static_cast<std::size_t>(g.end - g.next);
        part = std::min(part, left - left % size);
        c.next = g.next;
        c.end = g.next + part;
        g.next += part;
    }
    void* block = c.next;
    c.next += size;
    return block;
}

SmallBlocks::Pools* SmallBlocks::makePools()
{
    SmallBlocksShared& shared = SmallBlocksShared::get();
    {
        const std::lock_guard<std::mutex> hold(shared.lock);
        if (!shared.left.empty()) {
            // Empty but for its count, which stays with it: only the sum over all counts.
            auto* pools = static_cast<Pools*>(shared.left.back());
            shared.left.pop_back();
            return pools;
        }
    }
    auto pools = std::make_unique<Pools>();
    const std::lock_guard<std::mutex> hold(shared.lock);
    shared.left.reserve(shared.threads.size() + 1);  // so that LeaveThread never fails
    shared.threads.push_back(pools.get());
    return pools.release();
}

void SmallBlocks::LeaveThread() noexcept
{
    if (!pools_)
        return;
    ShareFreed();
    SmallBlocksShared& shared = SmallBlocksShared::get();
    const std::lock_guard<std::mutex> hold(shared.lock);
    shared.left.push_back(pools_);
    pools_ = nullptr;
}

bool SmallBlocks::StartAfreshIfUnused() noexcept
{
    SmallBlocksShared& shared = SmallBlocksShared::get();
    const std::lock_guard<std::mutex> hold(shared.lock);
    long live = 0;
    for (void* t : shared.threads)
        live += static_cast<Pools*>(t)->live.load(std::memory_order_relaxed);
    if (live != 0)
        return false;
    for (void* t : shared.threads)
        for (SizeClass& c : static_cast<Pools*>(t)->classes)
            c = SizeClass{};
    for (SmallBlocksShared::Class& g : shared.classes) {
        g.runs = nullptr;
        g.spare.clear();
        g.next = g.end = nullptr;
        g.reused = 0;
    }
    return true;
}

void SmallBlocks::ShareFreed() noexcept
{
    if (!pools_)
        return;
    Pools& pools = *pools_;
    SmallBlocksShared& shared = SmallBlocksShared::get();
    const std::lock_guard<std::mutex> hold(shared.lock);
    for (std::size_t index = 0; index < kClasses; ++index) {
        SizeClass& c = pools.classes[index];
        SmallBlocksShared::Class& g = shared.classes[index];
        // Blocks of 8 bytes stay with the thread that freed them: they have no room for the
        // link of runs, and a tree holds few of them.
        if (index > 0) {
            if (c.free) {
                c.free->nextRun = c.full;
                c.full = c.free;
                c.free = nullptr;
                c.freeCount = 0;
            }
            while (c.full) {
                FreeBlock* run = c.full;
                c.full = run->nextRun;
                run->nextRun = static_cast<FreeBlock*>(g.runs);
                g.runs = run;
            }
        }
        if (static_cast<std::size_t>(c.end - c.next) >= (index + 1) * kStep) {
            try {
                g.spare.push_back({c.next, c.end});
            } catch (...) {
                continue;  // the rest stays with this thread
            }
        }
        c.next = c.end = nullptr;
    }
}

} // namespace quelmar
