#include "text/numeric.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace quelmar {

namespace {
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isBlank(char c) { return c == ' ' || c == '\t'; }

bool wellFormed(std::string_view s)
{
    std::size_t i = 0, n = s.size();
    if (i < n && (s[i] == '+' || s[i] == '-'))
        ++i;
    std::size_t digits = 0;
    while (i < n && isDigit(s[i])) {
        ++i;
        ++digits;
    }
    if (i < n && s[i] == '.') {
        ++i;
        while (i < n && isDigit(s[i])) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return false;
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < n && (s[i] == '+' || s[i] == '-'))
            ++i;
        std::size_t expDigits = 0;
        while (i < n && isDigit(s[i])) {
            ++i;
            ++expDigits;
        }
        if (expDigits == 0)
            return false;
    }
    return i == n;
}
// A well-formed number without an exponent and with at most 15 digits: its digits are an
// integer that a double holds exactly, divided by a power of ten that a double holds
// exactly, and one division rounds that quotient as strtod rounds the text. Data files are
// full of such values; strtod is many times slower.
std::optional<double> exactlyRepresented(std::string_view s)
{
    static constexpr double kPow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8,
                                        1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    std::size_t i = 0;
    const bool negative = !s.empty() && s[0] == '-';
    if (!s.empty() && (s[0] == '+' || s[0] == '-'))
        ++i;
    std::uint64_t mantissa = 0;
    int digits = 0, fraction = 0;
    bool inFraction = false;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '.') {
            inFraction = true;
            continue;
        }
        if (!isDigit(c) || ++digits > 15)
            return std::nullopt;  // an exponent, or more digits than a double holds
        mantissa = mantissa * 10 + static_cast<std::uint64_t>(c - '0');
        if (inFraction)
            ++fraction;
    }
    double value = static_cast<double>(mantissa) / kPow10[fraction];
    return negative ? -value : value;
}

} // namespace

std::optional<double> ToNumber(std::string_view text)
{
    std::size_t b = 0, e = text.size();
    while (b < e && isBlank(text[b]))
        ++b;
    while (e > b && isBlank(text[e - 1]))
        --e;
    std::string_view s = text.substr(b, e - b);
    // The usual value, an integer of up to 15 digits, in one pass.
    const std::size_t sign = !s.empty() && (s[0] == '-' || s[0] == '+') ? 1 : 0;
    if (s.size() > sign && s.size() - sign <= 15) {
        std::uint64_t mantissa = 0;
        std::size_t i = sign;
        for (; i < s.size() && isDigit(s[i]); ++i)
            mantissa = mantissa * 10 + static_cast<std::uint64_t>(s[i] - '0');
        if (i == s.size()) {
            const double value = static_cast<double>(mantissa);
            return s[0] == '-' ? -value : value;
        }
    }
    if (!wellFormed(s))
        return std::nullopt;
    if (auto quick = exactlyRepresented(s))
        return quick;
    const std::string copy(s);
    errno = 0;
    double value = std::strtod(copy.c_str(), nullptr);
    if (errno == ERANGE && std::isinf(value))
        return std::nullopt;
    return value;
}

bool IsNumeric(std::string_view text) { return ToNumber(text).has_value(); }

} // namespace quelmar
