#pragma once

#include <string>
#include <utility>
#include <vector>

namespace quelmar {

struct AppContext;
struct clsStructure;

// One entry of the value editor's drop-down: choosing it sets Value.
struct ValueOption {
    std::string Value;  // "0"
    std::string Text;   // "0 - weapon"
};

// What the value editor shows and checks for one field. The user interface shows
// Description and InitialText as before, offers Options in an editable drop-down (typing any
// other value still works), shows Fault(text) beside the box as the user types, and on OK
// calls ConfirmOK(text): when it answers false the dialog stays open. Nothing that the
// editor always accepted is refused: a fault only asks "Keep this value anyway?".
class ValueEditorRequest {
public:
    ValueEditorRequest(AppContext& ctx, std::string description, std::string initialText)
        : Description(std::move(description)), InitialText(std::move(initialText)), ctx_(ctx)
    {
    }
    // For field I (1-based) of the node at id path P: the options of an "mch" or "par"
    // field's definition line (-5 to 100, in rising order) and the checks of its type ("int",
    // "dec"; an is_id field's value unique among the elements of its block). VbError when the
    // path or the position names no field.
    ValueEditorRequest(AppContext& ctx, std::string description, const std::string& P, int I);

    std::string Description;
    std::string InitialText;
    std::vector<ValueOption> Options;

    // "" when the text fits the field; else the fault's text.
    std::string Fault(const std::string& text) const;
    // True when the dialog may close with this text: it fits, or the user answered Yes to
    // "Keep this value anyway?".
    bool ConfirmOK(const std::string& text);

private:
    AppContext& ctx_;
    std::string typ_;                       // "int", "dec" or "" for unchecked
    bool isId_ = false;
    std::vector<std::string> siblingIds_;   // ids of the other elements of the block
};

} // namespace quelmar
