/*
 * Builds what the value editor needs for one field and judges the texts typed into it. The
 * constructor reads the field's type, options and sibling ids once; Fault then tests a text
 * against them, and ConfirmOK turns a fault into a question to the user.
 */
#include "workbench/value_check.h"

#include <cmath>

#include "app/context.h"
#include "messages.h"
#include "text/numeric.h"
#include "text/parser.h"
#include "view/entry_table.h"

namespace quelmar {

ValueEditorResult IUserInterface::ShowCheckedValueEditor(ValueEditorRequest& request)
{
    return ShowValueEditor(request.Description, request.InitialText);
}

ValueEditorRequest::ValueEditorRequest(AppContext& ctx, std::string description, const std::string& P, int I)
    : Description(std::move(description)), ctx_(ctx)
{
    const clsStructure& St = GetStructure(ctx, P);
    const clsStructureEntry& field = St.Entries.Item(I);
    InitialText = field.Value;
    if (field.Typ() == "int" || field.Typ() == "dec")
        typ_ = field.Typ().str();
    if (field.Typ() == "mch" || field.Typ() == "par") {
        modParser& parser = ctx.Parser;
        // The parser is shared through the context and keeps the parsed line, so this must precede
        // the lookups below.
        parser.ParseLine(field.EntryCommand());
        for (int n = -5; n <= 100; ++n) {
            std::string key = std::to_string(n);
            if (parser.HasParam(key)) {
                // Built before the next line moves key away.
                std::string text = key + " - " + parser.GetParam(key);
                Options.push_back(ValueOption{std::move(key), std::move(text)});
            }
        }
    }
    // For "2-7-1" the block is "2-7"; a path without a dash has no block to compare with.
    const std::size_t dash = P.rfind('-');
    if (field.IsId() && dash != std::string::npos) {
        isId_ = true;
        const clsStructure& block = GetStructure(ctx, P.substr(0, dash));
        for (const auto& sibling : block.SubStructs)
            if (sibling.get() != &St)
                siblingIds_.push_back(sibling->id().str());
    }
}

std::string ValueEditorRequest::Fault(const std::string& text) const
{
    if (typ_ == "int") {
        const auto number = ToNumber(text);
        if (!number)
            return msg::NoInteger;
        // "2.5" is a number but differs from its truncated 2.
        if (*number != std::trunc(*number))
            return msg::DecimalInsteadOfInteger;
    } else if (typ_ == "dec") {
        if (!IsNumeric(text))
            return msg::NotANumber;
    }
    // Reached only when the type test passed, so a type fault is reported first; ids must match
    // exactly, letter case included.
    if (isId_)
        for (const std::string& id : siblingIds_)
            if (id == text)
                return msg::IdExists;
    return std::string();
}

bool ValueEditorRequest::ConfirmOK(const std::string& text)
{
    if (Fault(text).empty())
        return true;
    return ctx_.MsgBox(msg::KeepValueAnyway, MsgButtons::YesNo, MsgIcon::Exclamation) == MsgResult::Yes;
}

} // namespace quelmar
