#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <ostream>
#include <string>
#include <string_view>

#include "data/small_blocks.h"
#include "data/text_reading.h"
#include "data/value_text.h"
#include "text/shared_text.h"

namespace quelmar {

// The name of a node, eight bytes wide. Block nodes and the unnamed elements of a list share
// one text (a SharedText); a named element's name is its name field's value, its own and
// most a few bytes: up to seven live in the record itself, a longer one in a block of its
// own. The text never changes in place, only by assignment.
class NameText : public TextReading<NameText> {
public:
    static constexpr std::size_t kInline = 7;

    NameText() noexcept { ::new (static_cast<void*>(bytes_)) SharedText(); }
    NameText(const SharedText& text) noexcept { ::new (static_cast<void*>(bytes_)) SharedText(text); }
    NameText(SharedText&& text) noexcept { ::new (static_cast<void*>(bytes_)) SharedText(std::move(text)); }
    NameText(std::string_view text) { assign(text); }
    NameText(const std::string& text) { assign(text); }
    NameText(const char* text) { assign(text); }
    NameText(const ValueText& text) { assign(text.view()); }
    NameText(const NameText& other) { copyFrom(other); }
    NameText(NameText&& other) noexcept
    {
        std::memcpy(bytes_, other.bytes_, sizeof bytes_);
        ::new (static_cast<void*>(other.bytes_)) SharedText();
    }
    ~NameText() { release(); }

    NameText& operator=(const NameText& other)
    {
        if (this != &other) {
            NameText fresh(other);
            *this = std::move(fresh);
        }
        return *this;
    }
    NameText& operator=(NameText&& other) noexcept
    {
        if (this != &other) {
            release();
            std::memcpy(bytes_, other.bytes_, sizeof bytes_);
            ::new (static_cast<void*>(other.bytes_)) SharedText();
        }
        return *this;
    }
    // The new text may be a part of the old one: it is made before the old one goes.
    NameText& operator=(const SharedText& text) { return *this = NameText(text); }
    NameText& operator=(std::string_view text) { return *this = NameText(text); }
    NameText& operator=(const std::string& text) { return *this = NameText(text); }
    NameText& operator=(const char* text) { return *this = NameText(text); }
    NameText& operator=(const ValueText& text) { return *this = NameText(text); }

    std::string_view view() const noexcept
    {
        switch (form()) {
        case Form::Inline:
            return std::string_view(reinterpret_cast<const char*>(bytes_ + 1), bytes_[0] >> 1);
        case Form::Own: {
            const Heap* h = heap();
            return std::string_view(h->text, h->size);
        }
        default:
            return shared().str();
        }
    }
    // The text as a SharedText: the same one for a shared name, a new one otherwise.
    SharedText Shared() const { return form() == Form::Shared ? shared() : SharedText(view()); }


private:
    // A longer name of its own: its length and bytes in one block.
    struct Heap {
        std::uint32_t size;
        char text[1];
    };
    enum class Form { Shared, Inline, Own };
    // The first byte tells the forms apart. A SharedText is one pointer to a record of the
    // heap (or null), so its lowest two bits are 0; an inline name sets bit 0 and keeps its
    // length in the bits above; an own block, whose address is a multiple of 8, is kept
    // with bit 1 set.
    static_assert(std::endian::native == std::endian::little, "the forms' tag is the pointer's low byte");
    static_assert(sizeof(SharedText) == 8 && alignof(SharedText) <= 8);
    static_assert(alignof(Heap) >= 4);

    Form form() const noexcept
    {
        if (bytes_[0] & 1u)
            return Form::Inline;
        return (bytes_[0] & 2u) ? Form::Own : Form::Shared;
    }
    const SharedText& shared() const noexcept { return *std::launder(reinterpret_cast<const SharedText*>(bytes_)); }
    static constexpr std::size_t blockBytes(std::size_t size) noexcept { return offsetof(Heap, text) + size; }
    const Heap* heap() const noexcept
    {
        std::uintptr_t bits;
        std::memcpy(&bits, bytes_, sizeof bits);
        return reinterpret_cast<const Heap*>(bits & ~std::uintptr_t{2});
    }
    void assign(std::string_view text)
    {
        std::memset(bytes_, 0, sizeof bytes_);
        if (text.size() <= kInline) {
            bytes_[0] = static_cast<unsigned char>((text.size() << 1) | 1u);
            if (!text.empty())
                std::memcpy(bytes_ + 1, text.data(), text.size());
            return;
        }
        if (text.size() > UINT32_MAX - sizeof(Heap))
            throw std::bad_alloc();
        auto* h = static_cast<Heap*>(SmallBlocks::Take(blockBytes(text.size())));
        h->size = static_cast<std::uint32_t>(text.size());
        std::memcpy(h->text, text.data(), text.size());
        const std::uintptr_t bits = reinterpret_cast<std::uintptr_t>(h) | 2u;
        std::memcpy(bytes_, &bits, sizeof bits);
    }
    void copyFrom(const NameText& other)
    {
        if (other.form() == Form::Shared)
            ::new (static_cast<void*>(bytes_)) SharedText(other.shared());
        else
            assign(other.view());
    }
    void release() noexcept
    {
        switch (form()) {
        case Form::Inline:
            break;
        case Form::Own:
            SmallBlocks::Give(const_cast<Heap*>(heap()), blockBytes(heap()->size));
            break;
        default:
            std::launder(reinterpret_cast<SharedText*>(bytes_))->~SharedText();
        }
    }

    alignas(8) unsigned char bytes_[8];
};
static_assert(sizeof(NameText) == 8);

inline bool operator==(const NameText& a, const NameText& b) noexcept { return a.view().compare(b.view()) == 0; }
inline bool operator==(const NameText& a, std::string_view b) noexcept { return a.view().compare(b) == 0; }
inline bool operator==(const NameText& a, const std::string& b) noexcept { return a.view().compare(b) == 0; }
inline bool operator==(const NameText& a, const char* b) noexcept { return a.view().compare(b) == 0; }
inline bool operator==(const NameText& a, const SharedText& b) noexcept { return a.view().compare(b.str()) == 0; }
inline bool operator==(const NameText& a, const ValueText& b) noexcept { return a.view().compare(b.view()) == 0; }

inline std::string operator+(const NameText& a, std::string_view b) { return std::string(a.view()).append(b); }
inline std::string operator+(const NameText& a, const char* b) { return a + std::string_view(b); }
inline std::string operator+(const NameText& a, const std::string& b) { return a + std::string_view(b); }
inline std::string operator+(const NameText& a, const SharedText& b) { return a + std::string_view(b.str()); }
inline std::string operator+(const NameText& a, const ValueText& b) { return a + b.view(); }
inline std::string operator+(const std::string& a, const NameText& b) { return std::string(a).append(b.view()); }
inline std::string operator+(std::string&& a, const NameText& b) { return std::move(a.append(b.view())); }
inline std::string operator+(const char* a, const NameText& b) { return std::string(a).append(b.view()); }
inline std::string operator+(const SharedText& a, const NameText& b) { return a.str() + b; }
inline std::string operator+(const ValueText& a, const NameText& b) { return std::string(a.view()).append(b.view()); }
inline std::string& operator+=(std::string& a, const NameText& b) { return a.append(b.view()); }

inline std::ostream& operator<<(std::ostream& os, const NameText& t) { return os << t.view(); }

} // namespace quelmar
