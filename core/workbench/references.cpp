/*
 * Turns the answers of the reverse link index into things the user sees: lists of linking fields,
 * the delete question, and a jump to one field's row. A jump runs in a fixed order: the reference
 * is first brought up to date with the tree, then the tables on the way to the field are marked to
 * be shown whole, and only then is the page shown and the row marked. The marks pass to the page
 * through the shared Workbench.
 */
#include "workbench/references.h"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "app/context.h"
#include "messages.h"
#include "text/append_number.h"
#include "view/page.h"
#include "workbench/workbench.h"

namespace quelmar {

std::string FieldRef::EditTarget() const
{
    std::string target = "edit";
    AppendNumber(target, Field);
    target += "at";
    target += Path;
    target += "://";
    return target;
}

std::vector<FieldRef> ReferencesTo(AppContext& ctx, int F, int E) { return ReverseLinksOf(ctx).LinksTo(ctx, F, E); }

std::string DeleteQuestion(AppContext& ctx, int F, int E)
{
    std::string text = msg::ReallyDelete;
    // Counts elements, not fields: an element with three links to this one adds 1.
    const int n = ReverseLinksOf(ctx).LinkingElements(ctx, F, E);
    if (n > 0) {
        text += msg::CrLf;
        AppendNumber(text, n);
        text += msg::LinkingElementsSuffix;
    }
    return text;
}

bool OpenTablesTo(AppContext& ctx, const FieldRef& ref)
{
    if (ref.File < 1 || static_cast<std::size_t>(ref.File) > ctx.Files.Count())
        return false;
    const clsStructure& file = *ctx.Files.Item(ref.File);
    if (ref.Element < 1 || static_cast<std::size_t>(ref.Element) > file.SubStructs.Count())
        return false;
    Workbench& work = WorkbenchOf(ctx);
    // The set serves one element at a time, so paths left from an earlier jump are dropped before
    // new ones go in.
    work.ShownWhole.clear();
    work.ShownWholeFile = ref.File;
    work.ShownWholeElement = ref.Element;
    const clsStructure* node = &file.Sub(ref.Element);
    std::string path;
    AppendNumber(path, ref.File);
    path += '-';
    AppendNumber(path, ref.Element);
    std::string_view rest(ref.Path);
    if (rest.substr(0, path.size()) != std::string_view(path))
        return true;
    rest.remove_prefix(path.size());
    // Walks from the element down to the holding node, one table per round. For Path "2-5-3" and
    // Field 4, the first round looks at the row of nested node 3 in table "2-5", the second at row
    // 4 in table "2-5-3".
    for (;;) {
        long long row = 0;  // the row of the next step within this node's table
        long long next = 0;
        if (rest.empty()) {
            row = ref.Field;
        } else {
            rest.remove_prefix(1);
            const std::size_t end = rest.find('-');
            const std::string_view part = rest.substr(0, end);
            std::from_chars(part.data(), part.data() + part.size(), next);
            rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
            // Nested nodes are numbered after the node's own fields: with 10 fields, nested node 3
            // is row 13.
            row = static_cast<long long>(node->Entries.Count()) + next;
        }
        if (row > kViewRowLimit)
            work.ShownWhole.insert(path);
        // At the holding node next is still 0, which ends the walk. A position the tree does not
        // have ends it too.
        if (next < 1 || next > static_cast<long long>(node->SubStructs.Count()))
            break;
        node = &node->Sub(next);
        path += '-';
        AppendNumber(path, next);
    }
    return true;
}

namespace {

// A row of a search result or of a panel is kept while the user edits, adds and deletes;
// its element may have moved since. The row names the element by id too: it leads to the
// element that still carries that id (the nearest one to its old place), or nowhere when the
// element is gone, never to whatever element took its old position.
bool FollowMovedElement(AppContext& ctx, FieldRef& ref)
{
    if (ref.File < 1 || static_cast<std::size_t>(ref.File) > ctx.Files.Count())
        return false;
    const clsStructure& file = *ctx.Files.Item(ref.File);
    const int count = static_cast<int>(file.SubStructs.Count());
    if (ref.Element >= 1 && ref.Element <= count && file.Sub(ref.Element).id().str() == ref.ElementId)
        return true;
    int found = 0;
    // Searches outwards from the old position, trying the lower neighbour first at equal distance.
    // The bound reaches every position even when the old one now lies past the end of the file.
    for (int d = 0; !found && d < count + ref.Element; ++d) {
        for (const int e : {ref.Element - d, ref.Element + d}) {
            if (e >= 1 && e <= count && file.Sub(e).id().str() == ref.ElementId) {
                found = e;
                break;
            }
        }
    }
    if (!found)
        return false;
    std::string oldPrefix;
    AppendNumber(oldPrefix, ref.File);
    oldPrefix += '-';
    AppendNumber(oldPrefix, ref.Element);
    std::string path;
    AppendNumber(path, ref.File);
    path += '-';
    AppendNumber(path, found);
    // The old prefix must end at a '-' or at the end of the path, so "1-2" is not taken for the
    // start of "1-25". When element 4 moved to 5, "1-4-2" becomes "1-5-2".
    if (ref.Path.compare(0, oldPrefix.size(), oldPrefix) == 0 &&
        (ref.Path.size() == oldPrefix.size() || ref.Path[oldPrefix.size()] == '-'))
        path += ref.Path.substr(oldPrefix.size());
    ref.Path = path;
    ref.Element = found;
    return true;
}

} // namespace

void ShowFieldRef(AppContext& ctx, const FieldRef& shownRef)
{
    FieldRef ref = shownRef;
    if (!FollowMovedElement(ctx, ref) || !OpenTablesTo(ctx, ref))
        return;
    ShowFile(ctx, ctx.Files.Item(ref.File)->Name.str());
    SelectListRow(ctx, ref.Element - 1);
    ctx.UI.MarkFieldRow(ref.EditTarget());
}

} // namespace quelmar
