#pragma once

#include <string>

namespace quelmar {

struct AppContext;

// An installed program's folder (under /usr, or "Program Files") cannot be written: then
// temp.html, log.txt, options.txt and datapath.txt go to the user's state folder, made
// when missing, and ctx.StateDir names it. A writable (portable) program folder keeps
// them as it always did. `programDirWritable` and `userStateDir` are what the platform
// says unless a caller knows better.
void ChooseStateFolder(AppContext& ctx, bool programDirWritable, const std::string& userStateDir);
void ChooseStateFolder(AppContext& ctx);

} // namespace quelmar
