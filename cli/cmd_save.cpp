#include <iostream>

#include "commands.h"
#include "saving/writer.h"

namespace quelmar::cli {
namespace {

// "Save Changes to shown file" for file F, straight after a load: writes the file back in
// the game's format and keeps the former file as its ".bak" copy.
int save(Invocation& inv)
{
    long long f = 0;
    if (inv.args.size() != 1 || !ParsePosition(inv.args[0], f)) {
        std::cerr << "usage: quelmar-cli save F\n";
        return kCannotRun;
    }
    AppContext& ctx = inv.ctx;
    if (int status = PlainLoadWithFile(ctx, f); status != kOk)
        return status;
    ctx.ShownFileIndex = static_cast<int>(f);
    return menFileSave(ctx) ? kOk : kFound;
}

RegisterCommand reg("save", "save F         writes file F (1-based) back to its data file, keeping a .bak copy", save);

} // namespace
} // namespace quelmar::cli
