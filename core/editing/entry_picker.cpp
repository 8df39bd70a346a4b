#include "editing/entry_picker.h"

#include "app/context.h"
#include "messages.h"
#include "text/parser.h"

namespace quelmar {

void frmSelectEntry::ShowFile(const std::string& fileName)
{
    ListIndex = -1;
    // When several nodes carry the name, the last one is listed.
    int found = 0;
    for (std::size_t f = 0; f < ctx_.Files.Count(); ++f)
        if (EqualsNoCase(ctx_.Files[f]->Name, fileName))
            found = static_cast<int>(f + 1);
    if (found == 0)
        return;
    listedFile_ = found;
    const clsStructure& file = *ctx_.Files.Item(found);
    Rows.clear();
    Rows.reserve(file.SubStructs.Count() + 1);
    Rows.emplace_back(NoMinus1 ? msg::MinusOneInvalidRow : msg::MinusOneNothing);
    for (const auto& element : file.SubStructs)
        Rows.push_back(element->id() + " " + element->Name);
    Filter.clear();
    Visible.resize(Rows.size());
    for (std::size_t r = 0; r < Rows.size(); ++r)
        Visible[r] = static_cast<int>(r);
}

void frmSelectEntry::SetFilter(const std::string& text)
{
    Filter = text;
    Visible.clear();
    bool selectionShown = false;
    for (std::size_t r = 0; r < Rows.size(); ++r) {
        // The "-1" row is no element: it has no id or name to match.
        const bool shown = Filter.empty() || (r > 0 && ContainsNoCase(Rows[r], Filter));
        if (!shown)
            continue;
        Visible.push_back(static_cast<int>(r));
        if (static_cast<int>(r) == ListIndex)
            selectionShown = true;
    }
    if (selectionShown)
        return;
    ListIndex = -1;
    for (int r : Visible)
        if (r > 0) {
            ListIndex = r;
            break;
        }
}

void frmSelectEntry::DoubleClick(int row)
{
    if (row < 0 || static_cast<std::size_t>(row) >= Rows.size())
        return;
    ListIndex = row;
    cmdOK();
}

// The listed file, or null when none is listed or it is no longer in the catalogue.
static const clsStructure* listed(const AppContext& ctx, int position)
{
    if (position < 1 || static_cast<std::size_t>(position) > ctx.Files.Count())
        return nullptr;
    return ctx.Files[static_cast<std::size_t>(position - 1)].get();
}

void frmSelectEntry::SelectId(const std::string& id)
{
    const clsStructure* file = listed(ctx_, listedFile_);
    if (!file)
        return;
    // Exact comparison; the last match stays selected, and the "-1" row is never preselected.
    for (std::size_t k = 0; k < file->SubStructs.Count(); ++k)
        if (file->SubStructs[k]->id() == id)
            ListIndex = static_cast<int>(k + 1);
}

void frmSelectEntry::cmdOK()
{
    if (ListIndex < 0) {
        Hidden = true;
        return;
    }
    if (ListIndex == 0) {
        if (NoMinus1) {
            ctx_.MsgBox(msg::MinusOneInvalid);
            return;
        }
        SelectedId = "-1";
        Chose = true;
        Hidden = true;
        return;
    }
    // The id is read now, from the element the row stands for.
    const clsStructure* file = listed(ctx_, listedFile_);
    if (file && static_cast<std::size_t>(ListIndex) <= file->SubStructs.Count()) {
        SelectedId = file->SubStructs[static_cast<std::size_t>(ListIndex - 1)]->id();
        Chose = true;
    }
    Hidden = true;
}

void frmSelectEntry::cmdCancel()
{
    SelectedId = msg::Abort;
    Chose = true;
    Hidden = true;
}

} // namespace quelmar
