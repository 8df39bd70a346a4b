/*
 * A click on a row puts its name into ctx.StyleFile at once and shows the entry again, so the page
 * itself is the preview. Cancel puts back the name kept at construction. menChooseStyle runs the
 * modal showing and decides from ListIndex and Discarded whether the dialog is kept for the next
 * use.
 */
#include "app/style_chooser.h"

#include "app/context.h"
#include "messages.h"
#include "platform/platform.h"
#include "text/parser.h"
#include "view/page.h"

namespace quelmar {

namespace {

bool endsWithCss(const std::string& name)
{
    // The length test comes first: for "a.c" size() - 4 would wrap round and substr would throw.
    return name.size() >= 4 && EqualsNoCase(name.substr(name.size() - 4), ".css");
}

} // namespace

std::vector<std::string> ListStyleFiles(const std::string& programDir)
{
    std::vector<std::string> names;
    // The folder's own order, as the listing of the original program gave it; a folder
    // that happens to be named like a style sheet is no style sheet.
    for (auto& name : platform::FolderFiles(programDir.empty() ? std::string(".") : programDir)) {
        if (endsWithCss(name) && !EqualsNoCase(name, msg::DefaultStyle))
            names.push_back(std::move(name));
    }
    return names;
}

frmChooseStyle::frmChooseStyle(AppContext& ctx) : StyleAtOpening(ctx.StyleFile), ctx_(ctx)
{
    Rows.emplace_back(msg::DefaultStyle);
    for (auto& name : ListStyleFiles(ctx.ProgramDir))
        Rows.push_back(std::move(name));
}

void frmChooseStyle::List1_Click(int row)
{
    if (row < 0 || row >= static_cast<int>(Rows.size()))
        return;
    ListIndex = row;
    ctx_.StyleFile = Rows[static_cast<std::size_t>(row)];
    ShowEntry(ctx_, false);
}

void frmChooseStyle::cmdOK()
{
    if (ListIndex < 0)
        ctx_.MsgBox(msg::SelectStyle);
    Hidden = true;
}

void frmChooseStyle::Command1()
{
    // Without this menChooseStyle would write the clicked row's name over the restored one.
    ListIndex = -1;
    ctx_.StyleFile = StyleAtOpening;
    ShowEntry(ctx_, false);
    Hidden = true;
}

void frmChooseStyle::CloseBox()
{
    // ListIndex stays, so a row clicked before the close box remains the choice.
    Discarded = true;
    Hidden = true;
}

void menChooseStyle(AppContext& ctx, std::unique_ptr<frmChooseStyle>& dialog)
{
    if (!dialog)
        dialog = std::make_unique<frmChooseStyle>(ctx);
    dialog->BeginShowing();
    ctx.UI.ShowStyleChooser(*dialog);
    if (dialog->ListIndex >= 0 && dialog->ListIndex < static_cast<int>(dialog->Rows.size()))
        ctx.StyleFile = dialog->Rows[static_cast<std::size_t>(dialog->ListIndex)];
    if (dialog->Discarded || dialog->ListIndex >= 0)
        dialog.reset();
}

} // namespace quelmar
