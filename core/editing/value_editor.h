#pragma once

#include <string>

namespace quelmar {

struct AppContext;

// Opens the value editor with a description and the current value; returns the typed text
// after OK, "" after Cancel. ctx.EditAborted tells which.
std::string EditValue(AppContext& ctx, const std::string& description, const std::string& initialText);

} // namespace quelmar
