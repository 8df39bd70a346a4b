#pragma once

#include <optional>
#include <string>

#include "data/structure.h"

namespace quelmar {

struct AppContext;

// "Check links": one message box per broken link, then "Link check complete.". Returns the
// number of broken links reported.
int menCheckLinks(AppContext& ctx);

// The text the page shows for field I (1-based) of node N when it is a broken link (it
// contains "ERR"); nothing when the field is no link or its link holds. Leaves the tokenizer
// on the field's definition line.
std::optional<std::string> BrokenLinkText(AppContext& ctx, const clsStructure& N, int I);

// Checks node N's link fields and everything below it; F is the file's name for reports.
void CheckLinksIn(AppContext& ctx, const clsStructure& N, const std::string& F, int& reported);

} // namespace quelmar
