// Temporary: declarations of the modder's tools with empty bodies, filled in step by step.
#include "app/context.h"
#include "editing/entries.h"
#include "editing/entry_picker.h"
#include "view/entry_table.h"
#include "view/page.h"
#include "workbench/references.h"
#include "workbench/search_all.h"
#include "workbench/tree_events.h"
#include "workbench/value_check.h"
#include "workbench/workbench.h"

namespace quelmar {

std::string FieldRef::EditTarget() const { return "edit" + std::to_string(Field) + "at" + Path + "://"; }

std::vector<FieldRef> ReverseLinkIndex::LinksTo(AppContext&, int, int) { return {}; }
int ReverseLinkIndex::LinkingElements(AppContext&, int, int) { return 0; }
void ReverseLinkIndex::ElementChanged(AppContext&, int, int) {}
void ReverseLinkIndex::ElementInserted(AppContext&, int, int) {}
void ReverseLinkIndex::ElementRemoved(AppContext&, int, int) {}
// Only the flag is reset; no entries are released here.
void ReverseLinkIndex::Invalidate() { built_ = false; }

Workbench& WorkbenchOf(AppContext& ctx)
{
    // Made on first use, so the returned reference names an existing object; it stays valid while
    // that object is held by ctx.Work.
    if (!ctx.Work)
        ctx.Work = std::make_shared<Workbench>();
    return *ctx.Work;
}
ReverseLinkIndex& ReverseLinksOf(AppContext& ctx) { return WorkbenchOf(ctx).Refs; }
ViewHistory& HistoryOf(AppContext& ctx) { return WorkbenchOf(ctx).History; }

void NoteElementChanged(AppContext&, int, int) {}
void NoteNodeChanged(AppContext&, const std::string&) {}
void NoteElementInserted(AppContext&, int, int) {}
void NoteElementRemoved(AppContext&, int, int) {}
void NoteTreeReplaced(AppContext&) {}

std::vector<FieldRef> ReferencesTo(AppContext&, int, int) { return {}; }
void ShowFieldRef(AppContext&, const FieldRef&) {}
std::string DeleteQuestion(AppContext&, int, int) { return {}; }
// An empty list is also what a search without matches gives, so a caller cannot tell the two
// apart.
std::vector<FieldRef> FindInAllFiles(AppContext&, std::string_view) { return {}; }
void menSearchAllFiles(AppContext&) {}

void ViewHistory::Shown(Place) {}
ViewHistory::Place ViewHistory::Back() { return {}; }
ViewHistory::Place ViewHistory::Forward() { return {}; }
void ViewHistory::ElementInserted(int, int) {}
void ViewHistory::ElementRemoved(int, int) {}
void ViewHistory::Clear() {}
void menBack(AppContext&) {}
void menForward(AppContext&) {}

ValueEditorRequest::ValueEditorRequest(AppContext& ctx, std::string description, const clsStructure&, int)
    : Description(std::move(description)), ctx_(ctx)
{
}
// An empty text means no fault, so every value passes, in line with ConfirmOK, which lets the
// dialog close at once.
std::string ValueEditorRequest::Fault(const std::string&) const { return {}; }
bool ValueEditorRequest::ConfirmOK(const std::string&) { return true; }

ValueEditorResult IUserInterface::ShowCheckedValueEditor(ValueEditorRequest& request)
{
    // Only the description and the initial text reach the plain editor; Options, Fault and
    // ConfirmOK are not used on this path.
    return ShowValueEditor(request.Description, request.InitialText);
}

// Stores the text only; the rows and the selection stay as they are.
void frmSelectEntry::SetFilter(const std::string& text) { Filter = text; }
void frmSelectEntry::DoubleClick(int row)
{
    // cmdOK takes no row, so the clicked one must be selected before it is called.
    ListIndex = row;
    cmdOK();
}

void menDuplicateEntry(AppContext&) {}
std::string NextFreeId(AppContext&) { return {}; }

std::optional<std::string> BuildViewPage(AppContext& ctx) { return BuildEntryPage(ctx); }
// The set of paths is ignored, so the table comes out the same whatever it holds.
void AppendViewTable(AppContext& ctx, std::string& out, const clsStructure& St, const std::string& idStr,
                     const std::set<std::string>*, int level)
{
    AppendTable(ctx, out, St, idStr, level);
}

} // namespace quelmar
