/*
 * Both overloads show an editor dialog and note in ctx.EditAborted whether it was aborted, which
 * callers have to check because an empty string can also be a text confirmed with OK.
 */
#include "editing/value_editor.h"

#include "app/context.h"

namespace quelmar {

std::string EditValue(AppContext& ctx, const std::string& description, const std::string& initialText)
{
    ValueEditorResult result = ctx.UI.ShowValueEditor(description, initialText);
    ctx.EditAborted = result.Aborted;
    return result.Aborted ? std::string() : std::move(result.Text);
}

std::string EditValue(AppContext& ctx, ValueEditorRequest& request)
{
    ValueEditorResult result = ctx.UI.ShowCheckedValueEditor(request);
    ctx.EditAborted = result.Aborted;
    return result.Aborted ? std::string() : std::move(result.Text);
}

} // namespace quelmar
