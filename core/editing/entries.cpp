#include "editing/entries.h"

#include <algorithm>

#include "app/context.h"
#include "data/new_entry.h"
#include "editing/history.h"
#include "messages.h"
#include "text/numeric.h"
#include "text/vb_error.h"
#include "view/page.h"
#include "workbench/new_id.h"
#include "workbench/references.h"
#include "workbench/tree_events.h"

namespace quelmar {

namespace {

clsStructure* shownFile(AppContext& ctx)
{
    if (ctx.ShownFileIndex < 1 || static_cast<std::size_t>(ctx.ShownFileIndex) > ctx.Files.Count())
        return nullptr;
    return ctx.Files.Item(ctx.ShownFileIndex).get();
}

} // namespace

void menAddNewEntry(AppContext& ctx)
{
    clsStructure* file = shownFile(ctx);
    if (!file)
        return;

    const std::optional<std::string> answer = AskNewId(ctx, *file);
    if (!answer)
        return;
    const std::string& id = *answer;

    const std::size_t before = file->SubStructs.Count();
    try {
        BuildNewEntry(ctx, *file);
    } catch (const VbError& e) {
        // A definition line without a name: the builder has appended nothing.
        ctx.MsgBox(msg::ErrorPrefix + std::to_string(e.Number) + msg::CrLf + e.Description);
        return;
    }
    if (file->SubStructs.Count() == before) {
        // The list's end marker is "0;": there is no new element to carry the id, and no
        // existing one may take it instead.
        ctx.MsgBox(msg::NoEntryAdded, MsgButtons::OK, MsgIcon::Exclamation);
        return;
    }

    clsStructure& added = file->Sub(static_cast<long long>(file->SubStructs.Count()));
    for (auto& field : added.Entries) {
        if (field.Name() == "id") {
            field.Value = id;
            added.SetId(id);
        }
    }
    ++ctx.TreeVersion;
    RecordAdd(ctx, {ctx.ShownFileIndex}, static_cast<long long>(file->SubStructs.Count()));
    NoteElementInserted(ctx, ctx.ShownFileIndex, static_cast<int>(file->SubStructs.Count()));
    ShowFile(ctx, file->Name.str());
}

void menFileDelEntry(AppContext& ctx)
{
    clsStructure* file = shownFile(ctx);
    const int row = ctx.List1.ListIndex;
    if (!file || row < 0 || static_cast<std::size_t>(row) >= file->SubStructs.Count())
        return;
    const std::string question = DeleteQuestion(ctx, ctx.ShownFileIndex, row + 1);
    if (ctx.MsgBox(question, MsgButtons::YesNo, MsgIcon::Exclamation, msg::DeleteTitle) != MsgResult::Yes)
        return;

    DeleteElement(ctx, {ctx.ShownFileIndex}, row + 1);
    NoteElementRemoved(ctx, ctx.ShownFileIndex, row + 1);
    ShowFile(ctx, file->Name.str());
    // The element that moved up into the deleted one's row is shown in its place; the last
    // row's deletion shows the row before it. The page of the deleted element must not stay
    // on show: its links name positions that now belong to other elements.
    const int rows = ctx.List1.ListCount();
    if (rows > 0)
        SelectListRow(ctx, std::min(row, rows - 1));
    else {
        ctx.UI.Navigate2(msg::EmptyPage);
        ctx.UI.ShownElementChanged(0, 0);
    }
}

} // namespace quelmar
