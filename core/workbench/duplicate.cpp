#include <algorithm>
#include <charconv>

#include "app/context.h"
#include "editing/entries.h"
#include "editing/history.h"
#include "messages.h"
#include "text/numeric.h"
#include "view/page.h"
#include "workbench/new_id.h"
#include "workbench/tree_events.h"

namespace quelmar {

namespace {

const clsStructure* shownFile(const AppContext& ctx)
{
    if (ctx.ShownFileIndex < 1 || static_cast<std::size_t>(ctx.ShownFileIndex) > ctx.Files.Count())
        return nullptr;
    return ctx.Files.Item(ctx.ShownFileIndex).get();
}

// A whole number as ids are mostly written: an optional minus sign and digits.
std::optional<long long> wholeNumber(std::string_view text)
{
    long long value = 0;
    if (text.empty() || text.size() > 18)
        return std::nullopt;
    auto res = std::from_chars(text.data(), text.data() + text.size(), value);
    if (res.ec != std::errc() || res.ptr != text.data() + text.size())
        return std::nullopt;
    return value;
}

} // namespace

std::string NextFreeId(AppContext& ctx)
{
    const clsStructure* file = shownFile(ctx);
    std::optional<long long> greatest;
    if (file)
        for (const auto& element : file->SubStructs)
            if (auto n = wholeNumber(element->id().str()); n && (!greatest || *n > *greatest))
                greatest = n;
    return greatest ? std::to_string(*greatest + 1) : std::string("1");
}

std::optional<std::string> AskNewId(AppContext& ctx, const clsStructure& file)
{
    const std::optional<std::string> answer = ctx.UI.InputBox(msg::IdPrompt, msg::ProgramTitle, NextFreeId(ctx));
    if (!answer || !IsNumeric(*answer)) {
        ctx.MsgBox(msg::NotANumberAnswer, MsgButtons::OK, MsgIcon::Critical, msg::ErrorTitle);
        return std::nullopt;
    }
    for (const auto& element : file.SubStructs) {
        if (element->id() == *answer) {
            ctx.MsgBox(msg::IdExists);
            return std::nullopt;
        }
    }
    return answer;
}

std::unique_ptr<clsStructure> CloneElement(const clsStructure& element)
{
    auto copy = std::make_unique<clsStructure>();
    copy->Name = element.Name;
    copy->ShareDef(element.Def());  // never changed in place: shared
    if (element.Part()) {
        BlockLines& to = copy->Lines();
        to.NotDeleteable = element.NotDeleteable();
        to.StoppedAtLimit = element.StoppedAtLimit();
        to.EndNotRead = element.EndNotRead();
    }
    // The lines the reader kept without a field and the order it read them in go with the
    // copy, so that a save writes the copy's lines too; as a new element it has no data
    // lines.
    if (const KeptLines* kept = element.Kept()) {
        BlockPart& to = copy->Block();
        to.Kept = std::make_unique<KeptLines>(*kept);
        std::fill(to.Kept->LineNumbers.begin(), to.Kept->LineNumbers.end(), 0u);
        to.Kept->SkippedLine = 0;
        to.Kept->Trailing.clear();
    }
    copy->Entries.Reserve(element.Entries.Count());
    for (const clsStructureEntry& field : element.Entries) {
        clsStructureEntry f = field;
        f.SourceLine = 0;
        copy->Entries.Add(std::move(f));
    }
    copy->SetId(element.id());  // after the fields, which most ids are read from
    copy->SubStructs.Reserve(element.SubStructs.Count());
    for (const auto& sub : element.SubStructs)
        copy->SubStructs.Add(CloneElement(*sub));
    return copy;
}

void menDuplicateEntry(AppContext& ctx)
{
    const clsStructure* shown = shownFile(ctx);
    const int row = ctx.List1.ListIndex;
    if (!shown || row < 0 || static_cast<std::size_t>(row) >= shown->SubStructs.Count())
        return;
    const std::optional<std::string> id = AskNewId(ctx, *shown);
    if (!id)
        return;
    // Looked up again: nothing holds on to the tree across a modal question.
    if (!shownFile(ctx) || static_cast<std::size_t>(row) >= shownFile(ctx)->SubStructs.Count())
        return;
    clsStructure& file = *ctx.Files.Item(ctx.ShownFileIndex);
    std::unique_ptr<clsStructure> copy = CloneElement(file.Sub(row + 1));
    // The copy takes the new id wherever the element keeps its own.
    for (clsStructureEntry& field : copy->Entries)
        if (field.IsId() || field.Name() == "id")
            field.Value = *id;
    copy->SetId(*id);
    file.SubStructs.Add(std::move(copy));
    ++ctx.TreeVersion;
    const int added = static_cast<int>(file.SubStructs.Count());
    // A copy is an add like any other: it marks the file changed and undoes.
    RecordAdd(ctx, {ctx.ShownFileIndex}, added);
    NoteElementInserted(ctx, ctx.ShownFileIndex, added);
    ShowFile(ctx, file.Name.str());
    // The copy is shown, as the element it was made from was.
    SelectListRow(ctx, ctx.List1.ListCount() - 1);
}

} // namespace quelmar
