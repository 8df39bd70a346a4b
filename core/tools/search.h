#pragma once

namespace quelmar {

struct AppContext;

// "Search" (F3): asks for a text and selects the next row of the element list holding it.
void menSearch(AppContext& ctx);

} // namespace quelmar
