#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <string_view>

#include "data/small_blocks.h"

namespace quelmar {

// The bytes of a value or a name too long for its eight-byte record, in a block of their
// own with a closing NUL. The block is never changed once made, so every record that holds
// the same bytes may hold the same block: an element's name is its name field's value, and
// a data set repeats its descriptions and titles many times over. The count is atomic: the
// trees read on the threads of a load end up with the load's own thread.
class LongText {
public:
    // A new block holding `text`, counted once.
    static const LongText* Make(std::string_view text)
    {
        if (text.size() > UINT32_MAX - sizeof(LongText))
            throw std::bad_alloc();
        void* memory = SmallBlocks::Take(blockBytes(text.size()));
        auto* made = ::new (memory) LongText(static_cast<std::uint32_t>(text.size()));
        std::memcpy(made->text_, text.data(), text.size());
        made->text_[text.size()] = '\0';
        return made;
    }
    static void Retain(const LongText* text) noexcept { text->refs_.fetch_add(1, std::memory_order_relaxed); }
    static void Release(const LongText* text) noexcept
    {
        if (text->refs_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            const std::size_t bytes = blockBytes(text->size_);
            text->~LongText();
            SmallBlocks::Give(const_cast<LongText*>(text), bytes);
        }
    }

    std::string_view view() const noexcept { return std::string_view(text_, size_); }
    // How many records hold the block.
    std::uint32_t Holders() const noexcept { return refs_.load(std::memory_order_relaxed); }

    LongText(const LongText&) = delete;
    LongText& operator=(const LongText&) = delete;

private:
    explicit LongText(std::uint32_t size) noexcept : refs_(1), size_(size) {}
    ~LongText() = default;
    static constexpr std::size_t blockBytes(std::size_t size) noexcept { return offsetof(LongText, text_) + size + 1; }

    mutable std::atomic<std::uint32_t> refs_;
    std::uint32_t size_;
    char text_[1];
};
static_assert(alignof(LongText) >= 4, "the records that hold a block tag its address's two lowest bits");

} // namespace quelmar
