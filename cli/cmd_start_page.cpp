#include <iostream>

#include "app/options.h"
#include "commands.h"
#include "view/page.h"

namespace quelmar::cli {

void ApplyStartupStyle(AppContext& ctx) { ReadOptions(ctx); }

namespace {

// The start page, written to temp.html as start-up writes it, and printed byte for byte.
int startPage(Invocation& inv)
{
    if (!inv.args.empty()) {
        std::cerr << "usage: quelmar-cli start-page\n";
        return kCannotRun;
    }
    AppContext& ctx = inv.ctx;
    if (int status = PlainLoad(ctx); status != kOk)
        return status;
    ApplyStartupStyle(ctx);
    const std::string page = BuildStartPage(ctx);
    if (!WriteTempHtml(ctx, page))
        std::cerr << "quelmar-cli: cannot write " << ctx.StateFile("temp.html") << "\n";
    std::cout.write(page.data(), static_cast<std::streamsize>(page.size()));
    std::cout.flush();
    return kOk;
}

RegisterCommand reg("start-page", "start-page     the start page, as start-up writes it to temp.html", startPage);

} // namespace
} // namespace quelmar::cli
