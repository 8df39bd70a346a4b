/*
 * Rebuilds the element list from the loaded file nodes whose name matches, then reports the rows
 * and the shown file to the UI. No row is left selected, so a caller that wants a page selects one
 * afterwards.
 */
#include "app/context.h"
#include "text/parser.h"
#include "view/page.h"

namespace quelmar {

void ShowFile(AppContext& ctx, const std::string& FName)
{
    ElementList& list = ctx.List1;
    list.Rows.clear();
    list.ListIndex = -1;
    // Every match adds its rows; the last match becomes the shown file.
    for (std::size_t f = 0; f < ctx.Files.Count(); ++f) {
        const clsStructure& file = *ctx.Files[f];
        if (!EqualsNoCase(file.Name, FName))
            continue;
        list.Rows.reserve(list.Rows.size() + file.SubStructs.Count());
        for (const auto& element : file.SubStructs)
            list.Rows.push_back(element->id() + " " + element->Name);
        // Positions are 1-based. Without a match the earlier index stays, hence the range check
        // below.
        ctx.ShownFileIndex = static_cast<int>(f + 1);
    }
    ctx.UI.ListRowsChanged(list.Rows);
    if (ctx.ShownFileIndex >= 1 && static_cast<std::size_t>(ctx.ShownFileIndex) <= ctx.Files.Count())
        ctx.UI.StatusShownFile(ctx.Files.Item(ctx.ShownFileIndex)->Name.str(), list.ListCount());
}

} // namespace quelmar
