/*
 * Keeps the undo and redo stacks and works out which top-level nodes differ from their data files.
 * RecordValueEdit, RecordAdd and DeleteElement push a step; takeStep pops one, applies it to the
 * tree, hands it to the other stack and shows the affected row. The stacks are shared by all
 * nodes, while each node has its own list of applied serials, whose last entry is compared with
 * the one noted at its last save. Steps find their nodes by position, so they fit the tree only
 * when undone and redone in stack order.
 */
#include "editing/history.h"

#include <algorithm>

#include "app/context.h"
#include "messages.h"
#include "workbench/tree_events.h"
#include "text/parser.h"
#include "text/vb_error.h"
#include "view/page.h"

namespace quelmar {

// nextSerial_ runs on, so old numbers are not given out again. With both maps empty every node
// compares 0 with 0 and counts as unchanged.
void EditHistory::Clear()
{
    undo_.clear();
    redo_.clear();
    applied_.clear();
    saved_.clear();
}

void EditHistory::Push(Step step)
{
    // The fresh serial tells a new edit from an undone one: after steps 1 and 2 on a node and a
    // save, undoing 2 and editing again gives serial 3, so the node counts as changed although two
    // steps are applied again.
    step.Serial = nextSerial_++;
    applied_[static_cast<int>(step.Where.at(0))].push_back(step.Serial);
    undo_.push_back(std::move(step));
    // A new edit after undoing makes the undone steps meaningless: they are gone.
    redo_.clear();
}

std::string EditHistory::UndoCaption() const
{
    return undo_.empty() ? std::string(msg::UndoCaption) : std::string(msg::UndoCaption) + " " + undo_.back().Caption;
}

std::string EditHistory::RedoCaption() const
{
    return redo_.empty() ? std::string(msg::RedoCaption) : std::string(msg::RedoCaption) + " " + redo_.back().Caption;
}

// Call only when CanUndo is true: back() on an empty vector is undefined. The serial stays in
// applied_ until Undone removes it.
EditHistory::Step EditHistory::TakeUndo()
{
    Step step = std::move(undo_.back());
    undo_.pop_back();
    return step;
}

void EditHistory::Undone(Step step)
{
    // The step undone was the newest of the whole stack and so also of its node, which makes its
    // serial the last one in this list.
    auto& applied = applied_[static_cast<int>(step.Where.at(0))];
    if (!applied.empty())
        applied.pop_back();
    redo_.push_back(std::move(step));
}

EditHistory::Step EditHistory::TakeRedo()
{
    Step step = std::move(redo_.back());
    redo_.pop_back();
    return step;
}

void EditHistory::Redone(Step step)
{
    // The old serial returns, not a new one: save at serial 2, undo, redo, and the node counts as
    // unchanged again.
    applied_[static_cast<int>(step.Where.at(0))].push_back(step.Serial);
    undo_.push_back(std::move(step));
}

// 0 stands for the state as loaded; it can't be mistaken for a step because serials start at 1.
unsigned long EditHistory::top(int file) const
{
    const auto it = applied_.find(file);
    return it == applied_.end() || it->second.empty() ? 0 : it->second.back();
}

bool EditHistory::Changed(int file) const
{
    const auto it = saved_.find(file);
    return top(file) != (it == saved_.end() ? 0 : it->second);
}

std::vector<int> EditHistory::ChangedFiles() const
{
    std::vector<int> files;
    for (const auto& entry : applied_)
        if (Changed(entry.first))
            files.push_back(entry.first);
    for (const auto& entry : saved_)
        if (!applied_.count(entry.first) && Changed(entry.first))
            files.push_back(entry.first);
    return files;
}

void EditHistory::MarkSaved(int file) { saved_[file] = top(file); }

void EditHistory::Forget(int file)
{
    auto ofFile = [file](const Step& step) { return step.Where.at(0) == file; };
    undo_.erase(std::remove_if(undo_.begin(), undo_.end(), ofFile), undo_.end());
    redo_.erase(std::remove_if(redo_.begin(), redo_.end(), ofFile), redo_.end());
    applied_.erase(file);
    saved_.erase(file);
}

std::string EditCaption(const std::string& field, const std::string& elementName)
{
    return std::string(msg::EditStep) + field + " in " + elementName;
}

std::string DeleteCaption(const std::string& id, const std::string& elementName)
{
    return std::string(msg::DeleteStep) + (id.empty() ? elementName : id + " " + elementName);
}

std::string AddCaption(const std::string& blockName) { return std::string(msg::AddStep) + blockName; }

// Call it after the edit: the new value and id are read from the tree, while the old ones have to
// come from the caller.
void RecordValueEdit(AppContext& ctx, const TreePath& element, long long field, const std::string& before,
                     const std::string& idBefore)
{
    const clsStructure& node = NodeAt(ctx, element);
    const clsStructureEntry& entry = node.Entries.Item(field);
    if (entry.Value == before && node.id().str() == idBefore)
        return;
    EditHistory::Step step;
    step.What = EditHistory::Kind::Value;
    // The element's name as it was: an edit of its name field has already renamed it.
    step.Caption = EditCaption(entry.Name().str(), entry.IsName() ? before : node.Name.str());
    step.Where = element;
    step.Position = field;
    step.Before = before;
    step.After = entry.Value;
    step.IdBefore = idBefore;
    step.IdAfter = node.id().str();
    ctx.History->Push(std::move(step));
}

void RecordAdd(AppContext& ctx, const TreePath& block, long long position)
{
    EditHistory::Step step;
    step.What = EditHistory::Kind::Add;
    step.Caption = AddCaption(NodeAt(ctx, block).Name.str());
    step.Where = block;
    step.Position = position;
    ctx.History->Push(std::move(step));
}

void DeleteElement(AppContext& ctx, const TreePath& block, long long position)
{
    clsStructure& node = NodeAt(ctx, block);
    const clsStructure& element = node.Sub(position);
    EditHistory::Step step;
    step.What = EditHistory::Kind::Remove;
    step.Caption = DeleteCaption(element.id().str(), element.Name.str());
    step.Where = block;
    step.Position = position;
    // The step now holds the subtree, so an undo puts back the same element with everything below
    // it.
    step.Element = TakeElement(node, position);
    ++ctx.TreeVersion;
    ctx.History->Push(std::move(step));
}

namespace {

// Applies a step backwards (undo) or forwards (redo).
void apply(AppContext& ctx, EditHistory::Step& step, bool forward)
{
    clsStructure& node = NodeAt(ctx, step.Where);
    switch (step.What) {
    case EditHistory::Kind::Value: {
        clsStructureEntry& entry = node.Entries.Item(step.Position);
        entry.Value = forward ? step.After : step.Before;
        // The element's name follows its name field, as the edit made it do.
        if (entry.IsName())
            node.Name = entry.Value;
        node.SetId(forward ? step.IdAfter : step.IdBefore);
        if (step.Where.size() >= 2)
            NoteElementChanged(ctx, static_cast<int>(step.Where[0]), static_cast<int>(step.Where[1]));
        return;
    }
    case EditHistory::Kind::Add:
    case EditHistory::Kind::Remove: {
        // True for a redone add and an undone delete, which both insert; an undone add (true ==
        // false) and a redone delete (false == true) take the element out.
        const bool putBack = (step.What == EditHistory::Kind::Add) == forward;
        if (putBack)
            PutElement(node, step.Position, std::move(step.Element));
        else
            step.Element = TakeElement(node, step.Position);
        ++ctx.TreeVersion;
        // Who links here and the history of shown elements follow the tree.
        const int file = static_cast<int>(step.Where[0]);
        if (step.Where.size() >= 2)
            NoteElementChanged(ctx, file, static_cast<int>(step.Where[1]));
        else if (putBack)
            NoteElementInserted(ctx, file, static_cast<int>(step.Position));
        else
            NoteElementRemoved(ctx, file, static_cast<int>(step.Position));
        return;
    }
    }
}

// The element list of the step's file, with the top-level element the step changed (or
// the one now in its row) selected and shown.
void showAffected(AppContext& ctx, const EditHistory::Step& step)
{
    const long long file = step.Where[0];
    const clsStructure& top = *ctx.Files.Item(file);
    ShowFile(ctx, top.Name.str());
    int offset = 0;
    // Nodes with the same name share one list, so the earlier ones push this node's rows down: if
    // an earlier namesake has 10 elements, position 3 here is row 10 + 3 - 1 = 12, counted from 0.
    for (long long f = 1; f < file; ++f)
        if (EqualsNoCase(ctx.Files.Item(f)->Name, top.Name))
            offset += static_cast<int>(ctx.Files.Item(f)->SubStructs.Count());
    long long position = step.Where.size() >= 2 ? step.Where[1] : step.Position;
    // When the last element was taken out, Position is Count + 1 and is pulled back to the new
    // last row; with no element left it becomes 0 and the empty page is shown.
    position = std::min<long long>(position, static_cast<long long>(top.SubStructs.Count()));
    if (position < 1 || offset + position > ctx.List1.ListCount()) {
        ctx.UI.Navigate2(msg::EmptyPage);
        return;
    }
    SelectListRow(ctx, offset + static_cast<int>(position) - 1);
}

} // namespace

namespace {

bool takeStep(AppContext& ctx, bool forward)
{
    EditHistory& history = *ctx.History;
    if (!(forward ? history.CanRedo() : history.CanUndo()))
        return false;
    EditHistory::Step step = forward ? history.TakeRedo() : history.TakeUndo();
    apply(ctx, step, forward);
    // The step itself is moved into the history next, so the two fields showAffected reads are
    // copied first.
    EditHistory::Step where;
    where.Where = step.Where;
    where.Position = step.Position;
    if (forward)
        history.Redone(std::move(step));
    else
        history.Undone(std::move(step));
    showAffected(ctx, where);
    return true;
}

} // namespace

bool menEditUndo(AppContext& ctx) { return takeStep(ctx, false); }
bool menEditRedo(AppContext& ctx) { return takeStep(ctx, true); }

} // namespace quelmar
