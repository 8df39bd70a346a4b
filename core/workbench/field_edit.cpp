#include "workbench/field_edit.h"

#include <stdexcept>

#include "app/context.h"
#include "text/parser.h"
#include "view/entry_table.h"
#include "workbench/tree_events.h"

namespace quelmar {

void SetFieldValue(AppContext& ctx, const std::string& P, long long I, const std::string& value)
{
    clsStructure& node = GetStructure(ctx, P);
    clsStructureEntry& field = node.Entries.Item(I);
    // Asked before the field changes: the id may be read from this very field.
    const bool newId = field.IsId() && node.id().view() != std::string_view(value);
    field.Value = value;
    if (newId) {
        node.SetId(value);
        ++ctx.TreeVersion;
    }
    if (field.IsName())
        node.Name = value;
    NoteNodeChanged(ctx, P);
    // Only a top-level element has a row of the list.
    const std::size_t first = P.find('-');
    if (first != std::string::npos && P.find('-', first + 1) == std::string::npos) {
        try {
            RefreshListRow(ctx, std::stoi(P.substr(0, first)), std::stoi(P.substr(first + 1)));
        } catch (const std::logic_error&) {
            // a position that is no number names no row; a failed allocation goes on up
        }
    }
}

void RefreshListRow(AppContext& ctx, int F, int E)
{
    if (F < 1 || static_cast<std::size_t>(F) > ctx.Files.Count() || ctx.ShownFileIndex < 1 ||
        static_cast<std::size_t>(ctx.ShownFileIndex) > ctx.Files.Count())
        return;
    const clsStructure& file = *ctx.Files.Item(F);
    const std::string shownName = ctx.Files.Item(ctx.ShownFileIndex)->Name.str();
    if (!EqualsNoCase(file.Name, shownName) || E < 1 || static_cast<std::size_t>(E) > file.SubStructs.Count())
        return;
    // The list holds the rows of every file of the shown name, in catalogue order.
    std::size_t row = 0;
    for (int f = 1; f < F; ++f)
        if (EqualsNoCase(ctx.Files.Item(f)->Name, shownName))
            row += ctx.Files.Item(f)->SubStructs.Count();
    row += static_cast<std::size_t>(E - 1);
    if (row >= ctx.List1.Rows.size())
        return;
    const clsStructure& element = file.Sub(E);
    std::string text = element.id().str() + " " + element.Name.str();
    if (ctx.List1.Rows[row] == text)
        return;
    ctx.List1.Rows[row] = std::move(text);
    ctx.UI.ListRowChanged(static_cast<int>(row), ctx.List1.Rows[row]);
}

} // namespace quelmar
