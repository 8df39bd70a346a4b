// The pages of what a load of fuzzed files gives: the start page, and the page of every
// element (the first ones and the last of each file, when a file holds many). Every page
// must hold only the program's own tags and link targets, and be made piece by piece as it
// is built whole.
#include <algorithm>
#include <cstdio>

#include "fuzz_support.h"
#include "page_check.h"
#include "view/page.h"

using namespace quelmar;

namespace {
void checkPage(const std::string& page)
{
    const std::string fault = fuzz::CheckPage(page);
    if (!fault.empty()) {
        std::fprintf(stderr, "page check: %s\n", fault.c_str());
        std::abort();
    }
}

// The page made piece by piece, as it is written to temp.html, must be the page built whole.
void checkPieces(AppContext& ctx, const std::string& page)
{
    std::string joined;
    if (auto pieces = EntryPageInPieces(ctx))
        pieces->Write([&](std::string_view piece) {
            if (piece.empty()) {
                std::fprintf(stderr, "an empty piece of a page\n");
                std::abort();
            }
            joined += piece;
        });
    if (joined != page) {
        std::fprintf(stderr, "the page made in pieces (%zu bytes) is not the page (%zu bytes)\n", joined.size(),
                     page.size());
        std::abort();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    const auto input = fuzz::SplitInput(bytes, size);
    fuzz::DataSetFolder::Get().Write(input.Definition, input.Data);
    fuzz::QuietUI ui;
    AppContext ctx(ui);
    fuzz::Prepare(ctx, false);
    fuzz::Load(ctx);

    checkPage(BuildStartPage(ctx));
    constexpr std::size_t kElementsPerFile = 40;
    // An element may hold lists of 32000 elements: past a few megabytes of pages a run
    // only repeats itself, slowly.
    constexpr std::size_t kPageBytes = 4 << 20;
    std::size_t built = 0;
    for (std::size_t f = 0; f < std::min<std::size_t>(ctx.Files.Count(), 8) && built < kPageBytes; ++f) {
        ShowFile(ctx, ctx.Files[f]->Name.str());
        ctx.ShownFileIndex = static_cast<int>(f + 1);
        const std::size_t count = ctx.Files[f]->SubStructs.Count();
        for (std::size_t e = 0; e < count && built < kPageBytes; ++e) {
            if (e == kElementsPerFile)
                e = count - 1;
            ctx.List1.ListIndex = static_cast<int>(e);
            if (auto page = BuildEntryPage(ctx)) {
                checkPage(*page);
                checkPieces(ctx, *page);
                built += 2 * page->size();
            }
        }
    }
    // A shown file index that names no file still gives a page, without its table.
    ctx.ShownFileIndex = static_cast<int>(ctx.Files.Count() + 1);
    ctx.List1.ListIndex = 0;
    if (auto page = BuildEntryPage(ctx)) {
        checkPage(*page);
        checkPieces(ctx, *page);
    }
    return 0;
}
