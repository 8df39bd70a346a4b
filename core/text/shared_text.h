#pragma once

#include <atomic>
#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>

namespace quelmar {

// An immutable text that many owners share. Fields that come from a definition line
// (a field's name, type, definition line, flags...) are the same for every element read
// through that line; holding them as one shared text keeps a data set of hundreds of
// thousands of elements small. Assigning a new text never changes the other holders.
// The count is atomic: a load reads data files on threads of its own, and the texts of a
// definition (the field types, say) are held by the trees of every thread.
class SharedText {
public:
    SharedText() noexcept = default;
    SharedText(const std::string& text) : rep_(make(text)) {}
    SharedText(std::string_view text) : rep_(make(text)) {}
    SharedText(const char* text) : rep_(make(std::string_view(text))) {}
    SharedText(const SharedText& other) noexcept : rep_(other.rep_) { retain(); }
    SharedText(SharedText&& other) noexcept : rep_(other.rep_) { other.rep_ = nullptr; }
    ~SharedText() { release(); }

    SharedText& operator=(const SharedText& other) noexcept
    {
        if (rep_ != other.rep_) {
            release();
            rep_ = other.rep_;
            retain();
        }
        return *this;
    }
    SharedText& operator=(SharedText&& other) noexcept
    {
        if (this != &other) {
            release();
            rep_ = other.rep_;
            other.rep_ = nullptr;
        }
        return *this;
    }
    SharedText& operator=(const std::string& text) { return *this = SharedText(text); }
    SharedText& operator=(std::string_view text) { return *this = SharedText(text); }
    SharedText& operator=(const char* text) { return *this = SharedText(text); }

    const std::string& str() const noexcept { return rep_ ? rep_->text : none(); }
    operator const std::string&() const noexcept { return str(); }
    operator std::string_view() const noexcept { return str(); }

    bool empty() const noexcept { return str().empty(); }
    std::size_t size() const noexcept { return str().size(); }
    std::size_t length() const noexcept { return str().size(); }
    const char* c_str() const noexcept { return str().c_str(); }
    std::size_t find(std::string_view what, std::size_t pos = 0) const noexcept
    {
        return str().find(what, pos);
    }
    std::string substr(std::size_t pos, std::size_t n = std::string::npos) const
    {
        return str().substr(pos, n);
    }
    char operator[](std::size_t i) const noexcept { return str()[i]; }

private:
    struct Rep {
        std::atomic<std::size_t> refs;
        std::string text;
    };
    static Rep* make(std::string_view text) { return text.empty() ? nullptr : new Rep{1, std::string(text)}; }
    static const std::string& none() noexcept
    {
        static const std::string nothing;
        return nothing;
    }
    void retain() noexcept
    {
        if (rep_)
            rep_->refs.fetch_add(1, std::memory_order_relaxed);
    }
    void release() noexcept
    {
        if (rep_ && rep_->refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete rep_;
        rep_ = nullptr;
    }

    Rep* rep_ = nullptr;
};

inline bool operator==(const SharedText& a, const SharedText& b) noexcept { return a.str() == b.str(); }
inline bool operator==(const SharedText& a, std::string_view b) noexcept { return std::string_view(a.str()) == b; }
inline bool operator==(const SharedText& a, const std::string& b) noexcept { return a.str() == b; }
inline bool operator==(const SharedText& a, const char* b) noexcept { return a.str() == b; }

inline std::string operator+(const SharedText& a, std::string_view b) { return a.str() + std::string(b); }
inline std::string operator+(const SharedText& a, const char* b) { return a.str() + b; }
inline std::string operator+(const SharedText& a, const std::string& b) { return a.str() + b; }
inline std::string operator+(const SharedText& a, const SharedText& b) { return a.str() + b.str(); }
inline std::string operator+(const std::string& a, const SharedText& b) { return a + b.str(); }
inline std::string operator+(const char* a, const SharedText& b) { return a + b.str(); }
inline std::string operator+(std::string&& a, const SharedText& b) { return std::move(a) + b.str(); }
inline std::string& operator+=(std::string& a, const SharedText& b) { return a += b.str(); }

inline std::ostream& operator<<(std::ostream& os, const SharedText& t) { return os << t.str(); }

} // namespace quelmar
