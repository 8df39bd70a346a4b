#include <charconv>
#include <memory>
#include <optional>
#include <string_view>
#include <tuple>
#include <vector>

#include "app/context.h"
#include "data/new_entry.h"
#include "editing/entry_picker.h"
#include "editing/history.h"
#include "editing/value_editor.h"
#include "messages.h"
#include "text/parser.h"
#include "text/vb_error.h"
#include "view/entry_table.h"
#include "view/navigation.h"
#include "view/page.h"
#include "view/value_display.h"
#include "workbench/field_edit.h"
#include "workbench/tree_events.h"
#include "workbench/value_check.h"
#include "workbench/workbench.h"

namespace quelmar {

namespace {

constexpr std::size_t kTargetEnd = 4;  // "://" and the "/" the view appends

std::vector<std::string> split(std::string_view text, std::string_view at)
{
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (;;) {
        const std::size_t hit = text.find(at, from);
        if (hit == std::string_view::npos) {
            parts.emplace_back(text.substr(from));
            return parts;
        }
        parts.emplace_back(text.substr(from, hit - from));
        from = hit + at.size();
    }
}

// A position as the targets write it: decimal digits only.
long long readPosition(const std::string& part)
{
    long long value = 0;
    if (part.empty() || part.size() > 18 || part.find_first_not_of("0123456789") != std::string::npos)
        throw VbError::TypeMismatch();
    std::from_chars(part.data(), part.data() + part.size(), value);
    return value;
}

// The two parts of "I" + "at" + "P"; VbError when X does not have them.
std::pair<long long, std::string> positionAtPath(const std::string& X)
{
    std::vector<std::string> parts = split(X, "at");
    if (parts.size() < 2)
        throw VbError::SubscriptOutOfRange();
    return {readPosition(parts[0]), parts[1]};
}

clsStructureEntry& fieldOf(AppContext& ctx, long long I, const std::string& P)
{
    return GetStructure(ctx, P).Entries.Item(I);
}

// Sets field I of the element at path P, as one step of the history.
void setValue(AppContext& ctx, long long I, const std::string& P, const std::string& value)
{
    try {
        const TreePath element = ParseTreePath(ctx, P);
        clsStructureEntry& field = fieldOf(ctx, I, P);
        const std::string before = field.Value.str();
        const std::string idBefore = NodeAt(ctx, element).id().str();
        SetFieldValue(ctx, P, I, value);
        RecordValueEdit(ctx, element, I, before, idBefore);
    } catch (const VbError&) {
    }
}

void refresh(AppContext& ctx, bool& Cancel)
{
    Cancel = true;
    ShowEntry(ctx, true);
}

void showLink(AppContext& ctx, const std::string& X, bool& Cancel)
{
    std::vector<std::string> parts = split(X, "-");
    std::string fileName;
    try {
        fileName = ctx.Files.Item(readPosition(parts[0]))->Name;
    } catch (const VbError&) {
        // A target naming no file changes nothing.
        refresh(ctx, Cancel);
        return;
    }
    ShowFile(ctx, fileName);
    try {
        if (parts.size() < 2)
            throw VbError::SubscriptOutOfRange();
        const long long e = readPosition(parts[1]);
        if (e < 1 || e > ctx.List1.ListCount())
            throw VbError::SubscriptOutOfRange();
        // Like a click on the row: the element's page is shown.
        SelectListRow(ctx, static_cast<int>(e - 1));
    } catch (const VbError&) {
        // No such element: the list shows the file, and the page stays as it was.
    }
}

// The prompt of the value editor: the field's name, and for "mch" fields the options
// -5 to 100 and "else" that its definition line carries.
std::string editPrompt(AppContext& ctx, const clsStructureEntry& field)
{
    std::string prompt = msg::EnterNewValue + field.Name();
    if (field.Typ() != "mch")
        return prompt;
    modParser& parser = ctx.Parser;
    parser.ParseLine(field.EntryCommand());
    for (int n = -5; n <= 100; ++n) {
        const std::string key = std::to_string(n);
        if (parser.HasParam(key))
            prompt += msg::CrLf + key + " - " + parser.GetParam(key);
    }
    if (parser.HasParam("else"))
        prompt += std::string(msg::CrLf) + "else - " + parser.GetParam("else");
    return prompt;
}

void editLinkField(AppContext& ctx, long long I, const std::string& P, const clsStructureEntry& field,
                   const std::string& targetFile, bool& Cancel)
{
    if (!ctx.Picker)
        ctx.Picker = std::make_unique<frmSelectEntry>(ctx);
    frmSelectEntry& picker = *ctx.Picker;
    picker.NoMinus1 = field.Specials().find("no-1") != std::string::npos;
    picker.ShowFile(targetFile + ".dat");
    picker.SelectId(field.Value.str());
    picker.BeginShowing();
    ctx.UI.ShowEntryPicker(picker);
    // OK without a selection and the close box choose nothing: the value stays, as after
    // Cancel, and the picker stays loaded.
    if (!picker.Chose || picker.SelectedId == msg::Abort) {
        ShowEntry(ctx, true);
        return;
    }
    const std::string chosen = picker.SelectedId;
    ctx.Picker.reset();
    setValue(ctx, I, P, chosen);
    refresh(ctx, Cancel);
}

// The link target of a field's "else" option, for an "mch" value "-1" whose own option is
// plain text ("-1=none else=link:items"): the value still links, and the picker is where
// another element is chosen.
std::optional<std::string> minusOneLinkTarget(AppContext& ctx, const clsStructureEntry& field)
{
    if (field.Typ() != "mch" || field.Value != "-1")
        return std::nullopt;
    modParser& parser = ctx.Parser;
    parser.ParseLine(field.EntryCommand());
    if (!parser.HasParam("else"))
        return std::nullopt;
    const std::string meaning = parser.GetParam("else");
    if (meaning.compare(0, 5, "link:") != 0)
        return std::nullopt;
    return meaning.substr(5);
}

void editField(AppContext& ctx, const std::string& X, bool& Cancel)
{
    long long I = 0;
    std::string P;
    const clsStructureEntry* field = nullptr;
    try {
        std::tie(I, P) = positionAtPath(X);
        field = &fieldOf(ctx, I, P);
    } catch (const VbError&) {
        refresh(ctx, Cancel);
        return;
    }
    if (field->Typ() == "mch" || field->Typ() == "par") {
        const std::string meaning = ResolveParameter(ctx, GetStructure(ctx, P), static_cast<int>(I));
        if (meaning.compare(0, 5, "link:") == 0) {
            editLinkField(ctx, I, P, *field, meaning.substr(5), Cancel);
            return;
        }
        if (auto target = minusOneLinkTarget(ctx, *field)) {
            editLinkField(ctx, I, P, *field, *target, Cancel);
            return;
        }
    }
    ValueEditorRequest request(ctx, editPrompt(ctx, *field), P, static_cast<int>(I));
    const std::string text = EditValue(ctx, request);
    if (ctx.EditAborted)
        return;
    // The field is looked up again: nothing may hold on to the tree across a modal dialog.
    setValue(ctx, I, P, text);
    refresh(ctx, Cancel);
}

void deleteNode(AppContext& ctx, const std::string& X, bool& Cancel)
{
    if (ctx.MsgBox(msg::ReallyDelete, MsgButtons::YesNo, MsgIcon::Exclamation, msg::DeleteTitle) != MsgResult::Yes)
        return;
    try {
        auto [I, P] = positionAtPath(X);
        clsStructure& node = GetStructure(ctx, P);
        // A nested block node belongs to its element's layout (the page offers "add" for it,
        // never "delete"); removing it would write the element without the block.
        if (node.Sub(I).NotDeleteable())
            throw VbError::SubscriptOutOfRange();
        DeleteElement(ctx, ParseTreePath(ctx, P), I);
        NoteNodeChanged(ctx, P);
    } catch (const VbError&) {
    }
    refresh(ctx, Cancel);
}

void addElement(AppContext& ctx, const std::string& X, bool& Cancel)
{
    try {
        clsStructure& node = GetStructure(ctx, X);
        // Only a block node knows how to make its elements.
        if (!node.ScriptBlock())
            throw VbError::SubscriptOutOfRange();
        const TreePath block = ParseTreePath(ctx, X);
        const std::size_t before = node.SubStructs.Count();
        BuildNewEntry(ctx, node);
        ++ctx.TreeVersion;
        if (node.SubStructs.Count() > before)
            RecordAdd(ctx, block, static_cast<long long>(node.SubStructs.Count()));
        NoteNodeChanged(ctx, X);
    } catch (const VbError&) {
    }
    refresh(ctx, Cancel);
}

// "more" + P: the table at id path P, cut at the view's row limit, is shown whole.
void showWhole(AppContext& ctx, const std::string& X, bool& Cancel)
{
    Workbench& work = WorkbenchOf(ctx);
    work.ShownWhole.insert(X);
    work.ShownWholeFile = ctx.ShownFileIndex;
    work.ShownWholeElement = ctx.List1.ListIndex + 1;
    refresh(ctx, Cancel);
}

bool startsWith(const std::string& text, std::string_view prefix) { return text.compare(0, prefix.size(), prefix) == 0; }

// The id text of a target: the URL without its kind word and without the last four
// characters; nothing when the URL is too short to hold them.
std::optional<std::string> idText(const std::string& URL, std::size_t kindLength)
{
    if (URL.size() < kindLength + kTargetEnd)
        return std::nullopt;
    return URL.substr(kindLength, URL.size() - kindLength - kTargetEnd);
}

// The program's own temp.html, as a path or a file URL.
bool isOwnPage(AppContext& ctx, const std::string& URL)
{
    const std::string own = ctx.StateFile(msg::TempHtml);
    if (URL == own)
        return true;
    static constexpr std::string_view kFile = "file://";
    return URL.size() == kFile.size() + own.size() && startsWith(URL, kFile) && URL.compare(kFile.size(), own.size(), own) == 0;
}

} // namespace

void BeforeNavigate2(AppContext& ctx, const std::string& URL, bool& Cancel)
{
    if (URL == "about:blank")
        return;
    if (isOwnPage(ctx, URL))
        return;
    if (URL.find("res://") != std::string::npos) {
        Cancel = true;
        ctx.UI.Navigate2(ctx.StateFile(msg::TempHtml));
        return;
    }
    // A page built from the tree of an earlier load names positions that now belong to
    // other elements: its links are refused, and the page is built anew from this tree.
    if (ctx.PageGeneration != 0 && ctx.PageGeneration != ctx.LoadGeneration) {
        refresh(ctx, Cancel);
        return;
    }

    struct Kind {
        std::string_view Word;
        void (*Handle)(AppContext&, const std::string&, bool&);
    };
    static constexpr Kind kinds[] = {
        {"link", showLink}, {"edit", editField}, {"del", deleteNode}, {"add", addElement}, {"more", showWhole}};
    for (const Kind& kind : kinds) {
        if (!startsWith(URL, kind.Word))
            continue;
        if (auto X = idText(URL, kind.Word.size()))
            kind.Handle(ctx, *X, Cancel);
        else
            refresh(ctx, Cancel);
        return;
    }
    // Nothing but the program's own page may be shown: a style sheet's refresh or a link
    // to any other place would show (or act on) a file the program did not write.
    Cancel = true;
}

} // namespace quelmar
