#pragma once

#include <optional>
#include <string_view>

namespace quelmar {

// Whether a text reads as a decimal number: blanks around it, a sign, digits with one
// decimal point, an exponent. Thousands separators and the locale are not consulted, so a
// data file checks the same everywhere.
bool IsNumeric(std::string_view text);

// The number a text reads as, or nothing when IsNumeric is false (also on overflow).
std::optional<double> ToNumber(std::string_view text);

} // namespace quelmar
