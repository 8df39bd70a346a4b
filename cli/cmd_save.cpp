#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

#include "app/options.h"
#include "cli_ui.h"
#include "commands.h"
#include "saving/writer.h"

namespace quelmar::cli {
namespace {

// "Save Changes to shown file" for file F, straight after a load: writes the file back in
// the game's format and keeps the former file as its ".bak" copy.
int save(Invocation& inv)
{
    long long f = 0;
    // --force answers Yes to the questions of a save (changed by another program,
    // read-only, hard-linked: written into the existing file); it never lets a save past a
    // refusal or another program's save lock.
    const auto force = std::find(inv.args.begin(), inv.args.end(), "--force");
    if (force != inv.args.end()) {
        inv.args.erase(force);
        if (auto* cliUi = dynamic_cast<CliUserInterface*>(&inv.ctx.UI))
            cliUi->Force = true;
    }
    bool keepLayout = false;
    if (auto flag = std::find(inv.args.begin(), inv.args.end(), "--keep-layout"); flag != inv.args.end()) {
        keepLayout = true;
        inv.args.erase(flag);
    }
    if (inv.args.size() != 1 || !ParsePosition(inv.args[0], f)) {
        std::cerr << "usage: quelmar-cli save F [--force] [--keep-layout]\n";
        return kCannotRun;
    }
    AppContext& ctx = inv.ctx;
    if (int status = PlainLoadWithFile(ctx, f); status != kOk)
        return status;
    // The desktop program's option in options.txt holds here too; the flag sets it for one run.
    ReadOptions(ctx);
    ctx.KeepLayout = ctx.KeepLayout || keepLayout;
    ctx.ShownFileIndex = static_cast<int>(f);
    return menFileSave(ctx) ? kOk : kFound;
}

RegisterCommand reg("save",
                    "save F [--force] [--keep-layout]  writes file F (1-based) back to its data file, keeping a .bak "
                    "copy; --keep-layout (or keep_layout in options.txt) writes every line read as it was read",
                    save);

} // namespace
} // namespace quelmar::cli
