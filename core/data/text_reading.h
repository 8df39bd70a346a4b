#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quelmar {

// What the compact texts of a tree (a field's value, a node's name) answer through the
// bytes they hold: `Text` gives view(), the rest reads the view as std::string would.
template <typename Text>
class TextReading {
public:
    operator std::string_view() const noexcept { return text(); }
    std::string str() const { return std::string(text()); }

    const char* data() const noexcept { return text().data(); }
    std::size_t size() const noexcept { return text().size(); }
    std::size_t length() const noexcept { return size(); }
    bool empty() const noexcept { return size() == 0; }
    char operator[](std::size_t i) const noexcept { return text()[i]; }
    char front() const noexcept { return text().front(); }
    char back() const noexcept { return text().back(); }
    const char* begin() const noexcept { return data(); }
    const char* end() const noexcept { return data() + size(); }
    std::size_t find(std::string_view what, std::size_t pos = 0) const noexcept { return text().find(what, pos); }
    std::size_t find(char c, std::size_t pos = 0) const noexcept { return text().find(c, pos); }
    std::size_t rfind(std::string_view what, std::size_t pos = std::string_view::npos) const noexcept
    {
        return text().rfind(what, pos);
    }
    int compare(std::size_t pos, std::size_t n, std::string_view other) const
    {
        return text().substr(pos, n).compare(other);
    }
    std::string substr(std::size_t pos, std::size_t n = std::string::npos) const
    {
        return std::string(text().substr(pos, n));
    }

private:
    std::string_view text() const noexcept { return static_cast<const Text&>(*this).view(); }
};

} // namespace quelmar
