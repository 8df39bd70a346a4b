#include "data/small_blocks.h"

#include "platform/platform.h"

namespace quelmar {

namespace {

// Chunks grow with use, from 64 KiB for a size few blocks have to 2 MiB for the sizes a big
// data set holds by the hundred thousand. A chunk of 2 MiB starts on a 2 MiB boundary and
// asks for a large page: touching the memory of a tree is otherwise mostly the system's
// work of handing out small pages one by one.
constexpr std::size_t kFirstChunk = 64 * 1024;
constexpr std::size_t kLargeChunk = 2 * 1024 * 1024;

} // namespace

void* SmallBlocks::TakeChunk(std::size_t& size)
{
    void* chunk;
    if (size >= kLargeChunk) {
        size = kLargeChunk;
        chunk = ::operator new(size, std::align_val_t{kLargeChunk});
        platform::AdviseLargePages(chunk, size);
    } else {
        size = size < kFirstChunk ? kFirstChunk : size;
        chunk = ::operator new(size);
    }
    return chunk;
}

void SmallBlocks::refill(SizeClass& c)
{
    std::size_t size = c.nextChunk;
    c.next = static_cast<unsigned char*>(TakeChunk(size));
    c.end = c.next + size;
    c.nextChunk = size * 2;
}

} // namespace quelmar
