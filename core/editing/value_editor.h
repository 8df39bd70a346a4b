#pragma once

#include <string>

namespace quelmar {

struct AppContext;
class ValueEditorRequest;

// Opens the value editor with a description and the current value; returns the typed text
// after OK, "" after Cancel. ctx.EditAborted tells which.
std::string EditValue(AppContext& ctx, const std::string& description, const std::string& initialText);
// The same with the field's options and value check (workbench/value_check.h).
std::string EditValue(AppContext& ctx, ValueEditorRequest& request);

} // namespace quelmar
