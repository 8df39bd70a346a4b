#include "data/structure.h"

#include <vector>

namespace quelmar {

namespace {

// One thread uses the tree, as everything else in the program: no locking.
class NodePool {
public:
    void* take()
    {
        if (!free_) {
            if (next_ == end_) {
                std::size_t size = chunkBytes_;
                auto* chunk = static_cast<Slot*>(SmallBlocks::TakeChunk(size));
                next_ = chunk;
                end_ = chunk + size / sizeof(Slot);
                chunkBytes_ = size * 2;
            }
            return next_++;
        }
        Slot* slot = free_;
        free_ = slot->next;
        return slot;
    }
    void give(void* node) noexcept
    {
        Slot* slot = static_cast<Slot*>(node);
        slot->next = free_;
        free_ = slot;
    }

private:
    union Slot {
        Slot* next;
        alignas(clsStructure) unsigned char bytes[sizeof(clsStructure)];
    };

    Slot* next_ = nullptr;  // the unused rest of the newest chunk
    Slot* end_ = nullptr;
    std::size_t chunkBytes_ = 0;
    Slot* free_ = nullptr;
};

NodePool& pool()
{
    // Never destroyed: nodes may still be freed while static objects are torn down.
    static NodePool* const instance = new NodePool;
    return *instance;
}

} // namespace

void KeepReadOrder(clsStructure& E, std::string_view order)
{
    // The writer's usual order: fields without write_after_lists, the nested blocks, the
    // fields with it. The order read agrees when it passes through those three in turn.
    int phase = 0;
    std::size_t f = 0;
    bool usual = true;
    for (const char step : order) {
        if (step == 'N') {
            usual = phase < 2;
            phase = 1;
        } else if (step == 'F' && f < E.Entries.Count()) {
            const SharedText& specials = E.Entries[f++].Specials();
            if (!specials.empty() && specials.str().find("write_after_lists") != std::string::npos)
                phase = 2;
            else
                usual = phase == 0;
        } else {
            usual = false;
        }
        if (!usual)
            break;
    }
    if (usual) {
        if (E.Kept())
            E.Kept()->Order.clear();
        return;
    }
    E.Keep().Order.assign(order);
}

const BlockPart& clsStructure::none() noexcept
{
    static const BlockPart nothing;
    return nothing;
}

std::uint32_t FirstSourceLine(const clsStructure& node)
{
    if (node.StartLine())
        return node.StartLine();
    for (const auto& F : node.Entries)
        if (F.SourceLine)
            return F.SourceLine;
    for (const auto& sub : node.SubStructs)
        if (const std::uint32_t n = FirstSourceLine(*sub))
            return n;
    return 0;
}

void* clsStructure::operator new(std::size_t size)
{
    if (size != sizeof(clsStructure))
        return ::operator new(size);
    return pool().take();
}

void clsStructure::operator delete(void* node, std::size_t size) noexcept
{
    if (!node)
        return;
    if (size != sizeof(clsStructure)) {
        ::operator delete(node);
        return;
    }
    pool().give(node);
}

} // namespace quelmar
