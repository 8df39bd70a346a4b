// The writer on what a load of fuzzed files gives, and a new load of what it wrote: the
// save text of every top-level node, then a real save of the first node through the safe
// replace (when it is the data file of the folder) and a load of the saved file.
#include <algorithm>
#include <cstdio>

#include "fuzz_support.h"
#include "saving/read_back.h"
#include "saving/writer.h"

using namespace quelmar;

namespace {
void require(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "save check: %s\n", what);
        std::abort();
    }
}

std::string readFile(const std::string& path)
{
    std::string text;
    ReadWholeFile(path, text);
    return text;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    const auto input = fuzz::SplitInput(bytes, size);
    auto& folder = fuzz::DataSetFolder::Get();
    folder.Write(input.Definition, input.Data);
    const std::string dataPath = folder.DataDir + "/f.dat";

    fuzz::QuietUI ui;
    AppContext ctx(ui);
    fuzz::Prepare(ctx, false);
    fuzz::Load(ctx);
    for (std::size_t f = 0; f < std::min<std::size_t>(ctx.Files.Count(), 8); ++f) {
        const std::string text = BuildSaveText(ctx, *ctx.Files[f]);
        require(ctx.WriteLevel == 0, "nesting level not back at 0");
        require(text.empty() || text.size() >= 2, "short text");
        require(text.empty() || text.compare(text.size() - 2, 2, "\r\n") == 0, "last line without CR LF");
    }
    if (ctx.Files.Count() == 0)
        return 0;

    // The writer's own check never passes a text that a second load of it reads otherwise,
    // in the game's format or keeping the layout.
    for (std::size_t f = 0; f < std::min<std::size_t>(ctx.Files.Count(), 3); ++f) {
        const clsStructure& node = *ctx.Files[f];
        const SaveLayout layout = LayoutOf(ctx, node);
        for (const SaveLayout* l : {static_cast<const SaveLayout*>(nullptr), &layout}) {
            WriteCheck check;
            const std::string text = BuildSaveText(ctx, node, l, &check);
            if (check.Problem.empty() && SettledByTheWritersNotes(ctx, node, check))
                require(ReadBackDifference(ctx, node, text).empty(),
                        "the writer's check passed a text that reads back otherwise");
        }
    }

    // Only a node named after the folder's own data file is saved for real: a hostile name
    // such as "../x" would otherwise have the fuzzer write outside its folder.
    const clsStructure& first = *ctx.Files[0];
    std::string saved;
    if (first.Name == "f.dat") {
        ctx.ShownFileIndex = 1;
        const std::string expected = BuildSaveText(ctx, first);
        const long before = ui.Messages;
        if (menFileSave(ctx)) {
            require(readFile(dataPath) == expected, "saved file differs from the save text");
            require(readFile(dataPath + ".bak") == input.Data, "backup differs from the old file");
            saved = expected;
        } else {
            require(readFile(dataPath) == input.Data, "a refused save changed the data file");
        }
        require(ui.Messages == before + 1, "a save shows exactly one message");
    } else {
        saved = BuildSaveText(ctx, first);
        folder.WriteData(saved);
    }

    fuzz::QuietUI ui2;
    AppContext again(ui2);
    fuzz::Prepare(again, false);
    fuzz::Load(again);
    for (std::size_t f = 0; f < std::min<std::size_t>(again.Files.Count(), 8); ++f)
        (void)BuildSaveText(again, *again.Files[f]);
    return 0;
}
