#include <iostream>

#include "commands.h"
#include "tools/link_check.h"

namespace quelmar::cli {
namespace {

// "Check links" over the whole data set: every broken link is printed as its report.
int links(Invocation& inv)
{
    if (WantsAll(inv.args))
        return RunFullCheckCommand(inv, "links --all", false, true);
    if (!inv.args.empty()) {
        std::cerr << "usage: quelmar-cli links\n";
        return kCannotRun;
    }
    if (int status = PlainLoad(inv.ctx); status != kOk)
        return status;
    if (int status = LoadedCompletely(inv.ctx); status != kOk)
        return status;
    return menCheckLinks(inv.ctx) > 0 ? kFound : kOk;
}

RegisterCommand reg("links", "links          checks every link between the loaded files", links);

} // namespace
} // namespace quelmar::cli
