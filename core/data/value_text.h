#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <ostream>
#include <string>
#include <string_view>

#include "data/small_blocks.h"
#include "data/text_reading.h"
#include "text/shared_text.h"

namespace quelmar {

// The value of one field: the element's own bytes, as read. A data set holds close to a
// million of them, most a few bytes long, so the record is eight bytes wide: a value of up
// to seven bytes lives in it, a longer one in a block of its own. Copies are deep; the text
// never changes in place, only by assignment.
class ValueText : public TextReading<ValueText> {
public:
    static constexpr std::size_t kInline = 7;

    ValueText() noexcept { setInline(std::string_view()); }
    explicit ValueText(std::string_view text) { assign(text); }
    ValueText(const ValueText& other) { assign(other.view()); }
    ValueText(ValueText&& other) noexcept
    {
        std::memcpy(bytes_, other.bytes_, sizeof bytes_);
        other.setInline(std::string_view());
    }
    ~ValueText() { release(); }

    ValueText& operator=(const ValueText& other)
    {
        if (this != &other)
            *this = other.view();
        return *this;
    }
    ValueText& operator=(ValueText&& other) noexcept
    {
        if (this != &other) {
            release();
            std::memcpy(bytes_, other.bytes_, sizeof bytes_);
            other.setInline(std::string_view());
        }
        return *this;
    }
    ValueText& operator=(std::string_view text)
    {
        // The new text may be a part of the old one: make it before the old one goes.
        ValueText fresh(text);
        return *this = std::move(fresh);
    }
    ValueText& operator=(const std::string& text) { return *this = std::string_view(text); }
    ValueText& operator=(const char* text) { return *this = std::string_view(text); }

    std::string_view view() const noexcept
    {
        if (isInline())
            return std::string_view(reinterpret_cast<const char*>(bytes_ + 1), bytes_[0] >> 1);
        const Heap* h = heap();
        return std::string_view(h->text, h->size);
    }

private:
    // A longer value: its length and bytes (with a closing NUL) in one block.
    struct Heap {
        std::uint32_t size;
        char text[1];
    };
    // The first byte tells the two forms apart: a block's address is even, so its lowest
    // bit is 0; an inline value sets that bit and keeps its length in the bits above.
    static_assert(std::endian::native == std::endian::little, "the inline form's tag is the pointer's low byte");
    static_assert(alignof(Heap) >= 2);

    static constexpr std::size_t blockBytes(std::size_t size) noexcept { return offsetof(Heap, text) + size + 1; }
    bool isInline() const noexcept { return (bytes_[0] & 1u) != 0; }
    const Heap* heap() const noexcept
    {
        const Heap* h;
        std::memcpy(&h, bytes_, sizeof h);
        return h;
    }
    void setInline(std::string_view text) noexcept
    {
        std::memset(bytes_, 0, sizeof bytes_);
        bytes_[0] = static_cast<unsigned char>((text.size() << 1) | 1u);
        if (!text.empty())
            std::memcpy(bytes_ + 1, text.data(), text.size());
    }
    void assign(std::string_view text)
    {
        if (text.size() <= kInline) {
            setInline(text);
            return;
        }
        if (text.size() > UINT32_MAX - sizeof(Heap))
            throw std::bad_alloc();
        auto* h = static_cast<Heap*>(SmallBlocks::Take(blockBytes(text.size())));
        h->size = static_cast<std::uint32_t>(text.size());
        std::memcpy(h->text, text.data(), text.size());
        h->text[text.size()] = '\0';
        std::memcpy(bytes_, &h, sizeof h);
    }
    void release() noexcept
    {
        if (!isInline())
            SmallBlocks::Give(const_cast<Heap*>(heap()), blockBytes(heap()->size));
    }

    unsigned char bytes_[8];
};
static_assert(sizeof(ValueText) == 8);

inline bool operator==(const ValueText& a, const ValueText& b) noexcept { return a.view().compare(b.view()) == 0; }
inline bool operator==(const ValueText& a, std::string_view b) noexcept { return a.view().compare(b) == 0; }
inline bool operator==(const ValueText& a, const std::string& b) noexcept { return a.view().compare(b) == 0; }
inline bool operator==(const ValueText& a, const char* b) noexcept { return a.view().compare(b) == 0; }

inline std::string operator+(const ValueText& a, std::string_view b)
{
    std::string s(a.view());
    return s.append(b);
}
inline std::string operator+(const ValueText& a, const char* b) { return a + std::string_view(b); }
inline std::string operator+(const ValueText& a, const std::string& b) { return a + std::string_view(b); }
inline std::string operator+(const std::string& a, const ValueText& b) { return std::string(a).append(b.view()); }
inline std::string operator+(std::string&& a, const ValueText& b) { return std::move(a.append(b.view())); }
inline std::string operator+(const char* a, const ValueText& b) { return std::string(a).append(b.view()); }
inline std::string& operator+=(std::string& a, const ValueText& b) { return a.append(b.view()); }

inline std::string operator+(const SharedText& a, const ValueText& b) { return a.str() + b; }
inline std::string operator+(const ValueText& a, const SharedText& b) { return a + b.str(); }
inline bool operator==(const ValueText& a, const SharedText& b) noexcept { return a.view().compare(b.str()) == 0; }

inline std::ostream& operator<<(std::ostream& os, const ValueText& t) { return os << t.view(); }

} // namespace quelmar
