/*
 * Carries the heavier operations of a tree node, whose last word is either a counted reference to
 * a shared definition or the tagged address of a part that owns that reference. A node starts with
 * the bare reference; Lines() and Block() replace it with a small or large part on first need, and
 * SetId and KeepReadOrder go through Block() only when there is something to hold. Moving or
 * dropping a node must always leave that word valid, since the destructor reads its tags.
 */
#include "data/structure.h"

#include <vector>

namespace quelmar {

// With no field marked write_after_lists, "FFN" passes and nothing is stored, while "FNF" fails at
// the last F, because phase is already 1, and the whole string is kept.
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
            // A 'K' line ends up here, as does an 'F' beyond the last field: the usual order has
            // no place for either.
            usual = false;
        }
        if (!usual)
            break;
    }
    if (usual) {
        // Only clears an order kept earlier; calling Keep() here would allocate a part for
        // nothing.
        if (E.Kept())
            E.Kept()->Order.clear();
        return;
    }
    E.Keep().Order.assign(order);
}

const BlockLines& clsStructure::none() noexcept
{
    static const BlockLines nothing;
    return nothing;
}

const ValueText& clsStructure::idOfFields() const noexcept
{
    // An element with two id fields has the id of the later one, as when it was read.
    for (std::size_t k = Entries.Count(); k-- > 0;)
        if (Entries[k].IsId())
            return Entries[k].Value;
    static const ValueText none;
    return none;
}

void clsStructure::SetId(std::string_view text)
{
    // Once the id matches the fields again it is no longer held, so id() follows later changes to
    // the id field.
    if (idOfFields().view() == text) {
        if (hasFullPart()) {
            fullPtr()->OwnId = 0;
            fullPtr()->id = ValueText();
        }
        return;
    }
    BlockPart& part = Block();
    part.id = text;
    part.OwnId = 1;
}

const BlockDef& BlockDefRef::none() noexcept
{
    static const BlockDef nothing;
    return nothing;
}

BlockDef& BlockDefRef::Edit()
{
    // The acquire load pairs with the release in other holders' decrements, so their last reads
    // are over before a sole holder writes in place.
    if (!rep_)
        rep_ = new Rep{{1}, {}};
    else if (rep_->refs.load(std::memory_order_acquire) != 1) {
        Rep* own = new Rep{{1}, rep_->def};
        release();
        rep_ = own;
    }
    return rep_->def;
}

clsStructure::clsStructure(clsStructure&& other) noexcept
    : Name(std::move(other.Name)), SubStructs(std::move(other.SubStructs)),
      Entries(std::move(other.Entries))
{
    if (other.hasPart()) {
        partBits_ = other.partBits_;
        ::new (static_cast<void*>(&other.def_)) BlockDefRef();
    } else {
        ::new (static_cast<void*>(&def_)) BlockDefRef(std::move(other.def_));
    }
}

clsStructure& clsStructure::operator=(clsStructure&& other) noexcept
{
    if (this != &other) {
        Name = std::move(other.Name);
        SubStructs = std::move(other.SubStructs);
        Entries = std::move(other.Entries);
        dropTail();
        // dropTail leaves a live null reference, which has to end before the word is reused.
        def_.~BlockDefRef();
        if (other.hasPart()) {
            partBits_ = other.partBits_;
            ::new (static_cast<void*>(&other.def_)) BlockDefRef();
        } else {
            ::new (static_cast<void*>(&def_)) BlockDefRef(std::move(other.def_));
        }
    }
    return *this;
}

void clsStructure::dropTail() noexcept
{
    // The exact type matters: there is no virtual destructor, and the size handed to Give picks
    // the pool, 32 bytes or 16.
    if (hasPart()) {
        if (hasFullPart())
            delete fullPtr();
        else
            delete linesPtr();
        ::new (static_cast<void*>(&def_)) BlockDefRef();
    } else {
        def_ = BlockDefRef();
    }
}

BlockLines& clsStructure::Lines()
{
    if (!hasPart()) {
        auto* part = new BlockLines;
        part->Def = std::move(def_);
        def_.~BlockDefRef();
        partBits_ = reinterpret_cast<std::uintptr_t>(part) | kHasPart;
    }
    return *linesPtr();
}

BlockPart& clsStructure::Block()
{
    if (hasFullPart())
        return *fullPtr();
    // Allocated before the node is touched, so a throw leaves it unchanged. References from an
    // earlier Lines() dangle once the small part is replaced.
    auto* part = new BlockPart;
    if (hasPart()) {
        BlockLines* lines = linesPtr();
        static_cast<BlockLines&>(*part) = std::move(*lines);
        delete lines;
    } else {
        part->Def = std::move(def_);
        def_.~BlockDefRef();
    }
    partBits_ = reinterpret_cast<std::uintptr_t>(part) | kHasPart | kFullPart;
    return *part;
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
    // Nodes are small blocks as the rest: a data set holds hundreds of thousands of them.
    return SmallBlocks::Take(size);
}

void clsStructure::operator delete(void* node, std::size_t size) noexcept
{
    SmallBlocks::Give(node, size);
}

} // namespace quelmar
