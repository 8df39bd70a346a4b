#pragma once

#include <string>

#include "data/structure.h"

namespace quelmar {

struct AppContext;

// "Check links": one message box per broken link, then "Link check complete.". Returns the
// number of broken links reported.
int menCheckLinks(AppContext& ctx);

// Checks node N's link fields and everything below it; F is the file's name for reports.
void CheckLinksIn(AppContext& ctx, const clsStructure& N, const std::string& F, int& reported);

} // namespace quelmar
