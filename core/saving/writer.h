#pragma once

#include <string>

#include "data/structure.h"

namespace quelmar {

struct AppContext;

// "Save Changes to shown file". True after a save that fully succeeded ("Done." shown);
// false after a refusal or a failure, whose message has been shown and which left the data
// file as it was.
bool menFileSave(AppContext& ctx);

// The text a save of top-level node S to `path` writes, into `out`, once the tree passed the
// checks that need no file: every list read completely, and the text reads back as the tree
// is. False after a refusal, which has been shown; nothing is written then.
bool CheckedSaveText(AppContext& ctx, const clsStructure& S, const std::string& path, std::string& out);

// The text the save writes for top-level node S (with the nodes its "writefirst:" names).
std::string BuildSaveText(AppContext& ctx, const clsStructure& S);

// Appends the lines of St's elements and everything below them to `out`.
void WriteStructure(AppContext& ctx, const clsStructure& St, std::string& out);
std::string GetComment(const clsStructureEntry& e);
std::string Tabs(int Count);

} // namespace quelmar
