#include "data/small_blocks.h"

namespace quelmar {

void SmallBlocks::refill(SizeClass& c)
{
    Pools& p = pools();
    p.chunks.push_back(std::make_unique<unsigned char[]>(kChunkBytes));
    c.next = p.chunks.back().get();
    c.end = c.next + kChunkBytes;
}

} // namespace quelmar
