#include <iostream>

#include "commands.h"
#include "text/vb_error.h"
#include "view/page.h"

namespace quelmar::cli {
namespace {

// The page of element E of file F, as a click on its row builds it: written to temp.html
// and printed byte for byte; whole, or with --view as the view gets it (huge nested tables
// cut).
int page(Invocation& inv)
{
    bool view = false;
    if (!inv.args.empty() && inv.args[0] == "--view") {
        view = true;
        inv.args.erase(inv.args.begin());
    }
    long long f = 0, e = 0;
    if (inv.args.size() != 2 || !ParsePosition(inv.args[0], f) || !ParsePosition(inv.args[1], e)) {
        std::cerr << "usage: quelmar-cli page [--view] F E\n";
        return kCannotRun;
    }
    AppContext& ctx = inv.ctx;
    if (int status = PlainLoadWithFile(ctx, f); status != kOk)
        return status;
    ApplyStartupStyle(ctx);
    ShowFile(ctx, ctx.Files.Item(f)->Name.str());
    // The list may hold the rows of several files of that name; the page shows the last.
    const std::size_t elements = ctx.Files.Item(ctx.ShownFileIndex)->SubStructs.Count();
    if (e < 1 || static_cast<std::size_t>(e) > elements) {
        std::cerr << "quelmar-cli: file " << f << " has no element " << e << " (" << elements << " elements)\n";
        return kCannotRun;
    }
    ctx.List1.ListIndex = static_cast<int>(e - 1);
    const std::optional<PagePieces> text = view ? ViewPageInPieces(ctx) : EntryPageInPieces(ctx);
    if (!text)
        return kCannotRun;
    // The page goes to temp.html and to standard output as it is made: a page of many
    // megabytes is never held whole.
    const TextPieces::Sink print = [](std::string_view piece) {
        std::cout.write(piece.data(), static_cast<std::streamsize>(piece.size()));
    };
    try {
        if (!WriteTempHtmlEchoed(ctx, *text, print))
            std::cerr << "quelmar-cli: cannot write " << ctx.StateFile("temp.html") << "\n";
    } catch (const VbError& err) {
        std::cout.flush();
        std::cerr << "quelmar-cli: the page broke off: " << err.what() << "\n";
        return kCannotRun;
    }
    std::cout.flush();
    return kOk;
}

RegisterCommand reg("page", "page [--view] F E  the page of element E of file F (1-based), whole or as the view gets it", page);

} // namespace
} // namespace quelmar::cli
