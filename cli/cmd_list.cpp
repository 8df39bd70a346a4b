/*
 * Prints the rows that ShowFile puts in the list for one file, after checking the argument and
 * refusing a load that was not complete.
 */
#include <iostream>

#include "commands.h"
#include "view/page.h"

namespace quelmar::cli {
namespace {

// The element list of file F, one row per line.
int list(Invocation& inv)
{
    long long f = 0;
    if (inv.args.size() != 1 || !ParsePosition(inv.args[0], f)) {
        std::cerr << "usage: quelmar-cli list F\n";
        return kCannotRun;
    }
    AppContext& ctx = inv.ctx;
    if (int status = PlainLoadWithFile(ctx, f); status != kOk)
        return status;
    if (int status = LoadedCompletely(ctx); status != kOk)
        return status;
    // ShowFile goes by name, so the position is turned into the file's name first.
    ShowFile(ctx, ctx.Files.Item(f)->Name.str());
    for (const auto& row : ctx.List1.Rows)
        std::cout << row << "\n";
    return kOk;
}

RegisterCommand reg("list", "list F         the element list of file F (1-based)", list);

} // namespace
} // namespace quelmar::cli
