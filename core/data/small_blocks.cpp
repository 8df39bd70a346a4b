#include "data/small_blocks.h"

#include <memory>
#include <new>
#include <vector>

namespace quelmar {

namespace {

constexpr std::size_t kStep = 8;
constexpr std::size_t kClasses = SmallBlocks::kLargest / kStep;
constexpr std::size_t kChunkBytes = 64 * 1024;

struct FreeBlock {
    FreeBlock* next;
};

struct SizeClass {
    FreeBlock* free = nullptr;
    unsigned char* next = nullptr;  // the unused rest of the newest chunk
    unsigned char* end = nullptr;
};

class Pools {
public:
    void* take(std::size_t cls)
    {
        SizeClass& c = classes_[cls];
        if (c.free) {
            FreeBlock* b = c.free;
            c.free = b->next;
            return b;
        }
        const std::size_t bytes = (cls + 1) * kStep;
        if (static_cast<std::size_t>(c.end - c.next) < bytes) {
            chunks_.push_back(std::make_unique<unsigned char[]>(kChunkBytes));
            c.next = chunks_.back().get();
            c.end = c.next + kChunkBytes;
        }
        void* block = c.next;
        c.next += bytes;
        return block;
    }
    void give(void* block, std::size_t cls) noexcept
    {
        auto* b = static_cast<FreeBlock*>(block);
        b->next = classes_[cls].free;
        classes_[cls].free = b;
    }

private:
    SizeClass classes_[kClasses];
    std::vector<std::unique_ptr<unsigned char[]>> chunks_;
};

Pools& pools()
{
    // Never destroyed: blocks may still be given back while static objects are torn down.
    static Pools* const instance = new Pools;
    return *instance;
}

} // namespace

void* SmallBlocks::Take(std::size_t bytes)
{
    if (bytes == 0 || bytes > kLargest)
        return ::operator new(bytes == 0 ? 1 : bytes);
    return pools().take((bytes - 1) / kStep);
}

void SmallBlocks::Give(void* block, std::size_t bytes) noexcept
{
    if (!block)
        return;
    if (bytes == 0 || bytes > kLargest) {
        ::operator delete(block);
        return;
    }
    pools().give(block, (bytes - 1) / kStep);
}

} // namespace quelmar
