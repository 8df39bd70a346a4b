/*
 * Shares blocks between equal long texts through a hash table with bounded probing, holding one
 * reference for each filled slot. Short texts bypass the table.
 */
#include "data/text_pool.h"

#include <functional>

namespace quelmar {

TextPool::~TextPool()
{
    for (const Slot& s : slots_)
        if (s.text)
            LongText::Release(s.text);
}

ValueText TextPool::Value(std::string_view text)
{
    if (text.size() <= ValueText::kInline)
        return ValueText(text);
    // Growth starts at a quarter full: 64 used of 256 slots gives 512. Sizes must stay powers of
    // two for the mask.
    if (slots_.empty())
        slots_.resize(kFirstSlots);
    else if (used_ * 4 >= slots_.size() && slots_.size() < kMostSlots)
        grow();
    const std::uint64_t hash = std::hash<std::string_view>{}(text);
    const std::size_t mask = slots_.size() - 1;
    Slot* free = nullptr;
    // Stopping at the first empty slot is enough, because slots are never emptied one by one.
    for (std::size_t k = 0; k < kProbes && !free; ++k) {
        Slot& s = slots_[(hash + k) & mask];
        if (!s.text)
            free = &s;
        else if (s.hash == hash && s.text->view() == text)
            return ValueText::Holding(*s.text);
    }
    ValueText made(text);
    if (free) {
        ++used_;
    } else {
        // Full around its place: the newest takes the place of the one there.
        free = &slots_[hash & mask];
        LongText::Release(free->text);
    }
    // The pool's own reference, besides the one the returned value holds.
    LongText::Retain(made.Long());
    free->hash = hash;
    free->text = made.Long();
    return made;
}

void TextPool::grow()
{
    std::vector<Slot> old(slots_.size() * 2);
    old.swap(slots_);
    const std::size_t mask = slots_.size() - 1;
    used_ = 0;
    for (const Slot& s : old) {
        if (!s.text)
            continue;
        bool placed = false;
        for (std::size_t k = 0; k < kProbes && !placed; ++k) {
            Slot& to = slots_[(s.hash + k) & mask];
            if (!to.text) {
                to = s;
                ++used_;
                placed = true;
            }
        }
        // No slot within reach, so the pool gives up its reference and forgets the text.
        if (!placed)
            LongText::Release(s.text);
    }
}

} // namespace quelmar
