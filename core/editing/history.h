#pragma once

#include <map>
#include <string>
#include <vector>

#include "editing/tree_edits.h"

namespace quelmar {

struct AppContext;

// Every change of the tree since the load, as steps that can be undone and redone, and for
// each top-level node whether its tree differs from its data file on disk. A step keeps
// only what changed (a value, an element taken out or put in), so the history costs memory
// in proportion to the edits, not to the tree. A load starts it afresh.
class EditHistory {
public:
    enum class Kind { Value, Add, Remove };
    struct Step {
        Kind What = Kind::Value;
        std::string Caption;   // "edit of price in Oak Sword"
        TreePath Where;        // Value: the element; Add, Remove: the block
        long long Position = 0;  // Value: the field; Add, Remove: the element
        std::string Before, After;  // Value: the field's value
        std::string IdBefore, IdAfter;  // Value: the element's id
        DetachedElement Element;  // the element while it is out of the tree
        unsigned long Serial = 0;
    };

    void Clear();

    // Records a change already made to the tree.
    void Push(Step step);

    bool CanUndo() const { return !undo_.empty(); }
    bool CanRedo() const { return !redo_.empty(); }
    // The menu captions: "Undo" alone when there is nothing to undo.
    std::string UndoCaption() const;
    std::string RedoCaption() const;

    // Takes the newest step for undoing (redo: the newest undone one); the caller changes
    // the tree back and hands it to Undone (Redone).
    Step TakeUndo();
    void Undone(Step step);
    Step TakeRedo();
    void Redone(Step step);

    // Whether top-level node `file` (1-based position in Files) differs from its data file.
    bool Changed(int file) const;
    // Positions of every changed top-level node, ascending.
    std::vector<int> ChangedFiles() const;
    // The node has just been written to its data file.
    void MarkSaved(int file);

    // Top-level node `file` was read anew: its steps no longer fit its tree and are dropped;
    // the steps of other nodes stay.
    void Forget(int file);

    std::size_t UndoCount() const { return undo_.size(); }
    std::size_t RedoCount() const { return redo_.size(); }

private:
    unsigned long top(int file) const;

    std::vector<Step> undo_, redo_;
    unsigned long nextSerial_ = 1;
    // Per node: the serials of its applied steps, oldest first, and the newest applied one
    // at its last save (0: the state of the load).
    std::map<int, std::vector<unsigned long>> applied_;
    std::map<int, unsigned long> saved_;
};

// The step captions.
std::string EditCaption(const std::string& field, const std::string& elementName);
std::string DeleteCaption(const std::string& id, const std::string& elementName);
std::string AddCaption(const std::string& blockName);

// Records an edit already made: field `field` (1-based) of the element at `element`
// changed from `before` (id `idBefore`) to its present value. Nothing when nothing changed.
void RecordValueEdit(AppContext& ctx, const TreePath& element, long long field, const std::string& before,
                     const std::string& idBefore);
// Records that the element at `position` of block `block` has just been added.
void RecordAdd(AppContext& ctx, const TreePath& block, long long position);
// Takes element `position` out of block `block` and records its deletion.
void DeleteElement(AppContext& ctx, const TreePath& block, long long position);

// "Undo" and "Redo" of the Edit menu: change the tree back (forth), rebuild the element list
// and show the element the step changed. False when there was nothing to do.
bool menEditUndo(AppContext& ctx);
bool menEditRedo(AppContext& ctx);

} // namespace quelmar
