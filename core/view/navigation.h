#pragma once

#include <string>

namespace quelmar {

struct AppContext;

// Every navigation of the HTML view passes here before it happens. `URL` is the link
// target as the view reports it (the page's target with one "/" appended); setting Cancel
// stops the navigation.
void BeforeNavigate2(AppContext& ctx, const std::string& URL, bool& Cancel);

} // namespace quelmar
