#pragma once

#include <charconv>
#include <string>

namespace quelmar {

// Appends n in decimal, without leading zeros: how positions stand in the pages' targets.
inline void AppendNumber(std::string& out, long long n)
{
    char buf[24];
    auto res = std::to_chars(buf, buf + sizeof buf, n);
    out.append(buf, res.ptr);
}

} // namespace quelmar
