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
            row = static_cast<long long>(node->Entries.Count()) + next;
        }
        if (row > kViewRowLimit)
            work.ShownWhole.insert(path);
        if (next < 1 || next > static_cast<long long>(node->SubStructs.Count()))
            break;
        node = &node->Sub(next);
        path += '-';
        AppendNumber(path, next);
    }
    return true;
}

void ShowFieldRef(AppContext& ctx, const FieldRef& ref)
{
    if (!OpenTablesTo(ctx, ref))
        return;
    ShowFile(ctx, ctx.Files.Item(ref.File)->Name);
    SelectListRow(ctx, ref.Element - 1);
    ctx.UI.MarkFieldRow(ref.EditTarget());
}

} // namespace quelmar
