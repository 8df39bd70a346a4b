#pragma once

#include <charconv>
#include <string>
#include <string_view>

namespace quelmar {

// n in decimal, without leading zeros, held by the object itself: for the writers that put
// a number among other text without a string of its own.
class DecimalText {
public:
    explicit DecimalText(long long n) noexcept : end_(std::to_chars(digits_, digits_ + sizeof digits_, n).ptr) {}
    std::string_view view() const noexcept { return std::string_view(digits_, static_cast<std::size_t>(end_ - digits_)); }

private:
    char digits_[24];
    char* end_;
};

// Appends n in decimal, without leading zeros: how positions stand in the pages' targets.
inline void AppendNumber(std::string& out, long long n) { out.append(DecimalText(n).view()); }

} // namespace quelmar
