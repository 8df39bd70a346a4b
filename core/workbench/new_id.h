#pragma once

#include <memory>
#include <optional>
#include <string>

namespace quelmar {

struct AppContext;
struct clsStructure;

// Asks the id of a new element of `file` as "Add new Entry to shown file" does (the next
// free id proposed); nothing, after the refusal's message, when the answer is no number or
// an id the file already has.
std::optional<std::string> AskNewId(AppContext& ctx, const clsStructure& file);

// A deep copy of an element: fields, nested blocks with their definition lines. The copy's
// fields come from no data line.
std::unique_ptr<clsStructure> CloneElement(const clsStructure& element);

} // namespace quelmar
