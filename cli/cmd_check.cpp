#include <iostream>

#include "commands.h"
#include "data/loader.h"
#include "messages.h"

namespace quelmar::cli {
namespace {

// A load in syntax-check mode: "checkall", or one data file named as the command line.
int check(Invocation& inv)
{
    if (WantsAll(inv.args))
        return RunFullCheckCommand(inv, "check --all", true, false);
    // An empty name is no data file: the load would be a plain one that checks nothing.
    if (inv.args.size() > 1 || (inv.args.size() == 1 && inv.args[0].empty())) {
        std::cerr << "usage: quelmar-cli check [NAME]\n";
        return kCannotRun;
    }
    inv.ctx.CommandLine = inv.args.empty() ? std::string(msg::CheckAll) : inv.args[0];
    // A syntax error ends the program inside the load (exit status 1).
    const int status = PlainLoad(inv.ctx);
    if (status != kOk)
        return status;
    return inv.ctx.ReadFailures > 0 ? kFound : kOk;
}

RegisterCommand reg("check", "check [NAME]   syntax check of every listed file, or of data file NAME", check);

} // namespace
} // namespace quelmar::cli
