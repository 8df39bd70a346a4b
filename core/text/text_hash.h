#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

namespace quelmar {

// Hashes texts of any form alike, so that a table keyed by std::string is asked with a
// std::string_view without making a std::string of it (with std::equal_to<>).
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
};

} // namespace quelmar
