#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <ostream>
#include <string>
#include <string_view>

#include "data/long_text.h"
#include "data/text_reading.h"
#include "data/value_text.h"
#include "text/shared_text.h"

namespace quelmar {

// The name of a node, eight bytes wide. Block nodes and the unnamed elements of a list share
// one text (a SharedText); a named element's name is its name field's value, most a few
// bytes: up to seven live in the record itself, a longer one in a LongText, the same block
// as the field's value when it is made from that. The text never changes in place, only by
// assignment.
class NameText : public TextReading<NameText> {
public:
    static constexpr std::size_t kInline = 7;

    NameText() noexcept { ::new (static_cast<void*>(bytes_)) SharedText(); }
    NameText(const SharedText& text) noexcept { ::new (static_cast<void*>(bytes_)) SharedText(text); }
    NameText(SharedText&& text) noexcept { ::new (static_cast<void*>(bytes_)) SharedText(std::move(text)); }
    NameText(std::string_view text) { assign(text); }
    NameText(const std::string& text) { assign(text); }
    NameText(const char* text) { assign(text); }
    NameText(const ValueText& text)
    {
        if (const LongText* t = text.Long())
            hold(t);
        else
            setInline(text.view());
    }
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
        case Form::Own:
            return own()->view();
        default:
            return shared().str();
        }
    }
    // The text as a SharedText: the same one for a shared name, a new one otherwise.
    SharedText Shared() const { return form() == Form::Shared ? shared() : SharedText(view()); }


private:
    enum class Form { Shared, Inline, Own };
    // The first byte tells the forms apart. A SharedText is one pointer to a record of the
    // heap (or null), so its lowest two bits are 0; an inline name sets bit 0 and keeps its
    // length in the bits above; a LongText, whose address is a multiple of 4, is kept with
    // bit 1 set.
    static_assert(std::endian::native == std::endian::little, "the forms' tag is the pointer's low byte");
    static_assert(sizeof(SharedText) == 8 && alignof(SharedText) <= 8);

    Form form() const noexcept
    {
        if (bytes_[0] & 1u)
            return Form::Inline;
        return (bytes_[0] & 2u) ? Form::Own : Form::Shared;
    }
    const SharedText& shared() const noexcept { return *std::launder(reinterpret_cast<const SharedText*>(bytes_)); }
    const LongText* own() const noexcept
    {
        std::uintptr_t bits;
        std::memcpy(&bits, bytes_, sizeof bits);
        return reinterpret_cast<const LongText*>(bits & ~std::uintptr_t{2});
    }
    // Takes over the count of t.
    void store(const LongText* t) noexcept
    {
        const std::uintptr_t bits = reinterpret_cast<std::uintptr_t>(t) | 2u;
        std::memcpy(bytes_, &bits, sizeof bits);
    }
    // Holds t, counted once more.
    void hold(const LongText* t) noexcept
    {
        LongText::Retain(t);
        store(t);
    }
    // A text of at most kInline bytes.
    void setInline(std::string_view text) noexcept
    {
        std::memset(bytes_, 0, sizeof bytes_);
        bytes_[0] = static_cast<unsigned char>((text.size() << 1) | 1u);
        if (!text.empty())
            std::memcpy(bytes_ + 1, text.data(), std::min(text.size(), kInline));
    }
    void assign(std::string_view text)
    {
        if (text.size() <= kInline)
            setInline(text);
        else
            store(LongText::Make(text));
    }
    void copyFrom(const NameText& other)
    {
        switch (other.form()) {
        case Form::Shared:
            ::new (static_cast<void*>(bytes_)) SharedText(other.shared());
            break;
        case Form::Own:
            hold(other.own());
            break;
        default:
            std::memcpy(bytes_, other.bytes_, sizeof bytes_);
        }
    }
    void release() noexcept
    {
        switch (form()) {
        case Form::Inline:
            break;
        case Form::Own:
            LongText::Release(own());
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
