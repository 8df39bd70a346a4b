#pragma once

#include <cstdint>
#include <string_view>

#include "data/structure.h"

namespace quelmar {

// What the full check and the line lookup read of a field: its value, its name and the data
// line it came from. The one place that knows how a field record holds them.
struct FieldSource {
    std::string_view Value;
    const SharedText& Name;
    std::uint32_t Line;  // 1-based; 0 for a field that no data line gave
};

inline FieldSource SourceOf(const clsStructureEntry& field)
{
    return FieldSource{field.Value, field.Name(), field.SourceLine};
}

} // namespace quelmar
