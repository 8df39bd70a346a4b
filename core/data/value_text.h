#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <ostream>
#include <string>
#include <string_view>

#include "data/long_text.h"
#include "data/text_reading.h"
#include "text/shared_text.h"

namespace quelmar {

// The value of one field: the element's own bytes, as read. A data set holds close to a
// million of them, most a few bytes long, so the record is eight bytes wide: a value of up
// to seven bytes lives in it, a longer one in a LongText, which copies share (the text never
// changes in place, only by assignment).
class ValueText : public TextReading<ValueText> {
public:
    static constexpr std::size_t kInline = 7;

    ValueText() noexcept { setInline(std::string_view()); }
    explicit ValueText(std::string_view text) { assign(text); }
    ValueText(const ValueText& other) noexcept
    {
        std::memcpy(bytes_, other.bytes_, sizeof bytes_);
        if (const LongText* t = Long())
            LongText::Retain(t);
    }
    ValueText(ValueText&& other) noexcept
    {
        std::memcpy(bytes_, other.bytes_, sizeof bytes_);
        other.setInline(std::string_view());
    }
    ~ValueText() { release(); }
    // A value holding `text`'s block, which it shares.
    static ValueText Holding(const LongText& text) noexcept
    {
        LongText::Retain(&text);
        ValueText v;
        const LongText* t = &text;
        std::memcpy(v.bytes_, &t, sizeof t);
        return v;
    }

    ValueText& operator=(const ValueText& other) noexcept
    {
        if (this != &other) {
            ValueText copy(other);
            *this = std::move(copy);
        }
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
        return Long()->view();
    }
    // The block of a value longer than kInline; null for one held in the record.
    const LongText* Long() const noexcept
    {
        if (isInline())
            return nullptr;
        const LongText* t;
        std::memcpy(&t, bytes_, sizeof t);
        return t;
    }

private:
    // The first byte tells the two forms apart: a block's address is even, so its lowest
    // bit is 0; an inline value sets that bit and keeps its length in the bits above.
    static_assert(std::endian::native == std::endian::little, "the inline form's tag is the pointer's low byte");

    bool isInline() const noexcept { return (bytes_[0] & 1u) != 0; }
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
        const LongText* t = LongText::Make(text);
        std::memcpy(bytes_, &t, sizeof t);
    }
    void release() noexcept
    {
        if (const LongText* t = Long())
            LongText::Release(t);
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
