
/*
 * Turns field values into HTML appended to a page under construction. Plain values are only
 * escaped; a "mch" or "par" value first gets its meaning from ResolveParameter, and a meaning that
 * begins with the link prefix sends the value on as an id to be looked up through the LinkIndex.
 * The string-returning functions wrap the appending ones.
 */
#include "app/context.h"
#include "text/append_number.h"
#include "messages.h"
#include "view/link_index.h"
#include "view/page.h"
#include "view/value_display.h"

namespace quelmar {

namespace {

constexpr std::string_view kLinkPrefix = "link:";
} // namespace

void AppendResolveLink(AppContext& ctx, std::string& out, std::string_view FileName, std::string_view WantedId)
{
    LinkIndex& index = LinkIndex::Of(ctx);
    std::string datName;
    datName.reserve(FileName.size() + 4);
    datName.append(FileName).append(".dat");
    const int f = index.FindFile(ctx, datName);
    if (f == 0) {
        out += msg::LinkToUnknownFile;
        AppendHtmlEscaped(out, datName);
        out += " (";
        AppendHtmlEscaped(out, WantedId);
        out += ')';
        return;
    }
    const int e = index.FindElement(ctx, f, WantedId);
    if (e == 0) {
        // Tested only after the lookup failed, so an element whose id really is -1 still gets its
        // link.
        if (WantedId == std::string_view("-1")) {
            out += msg::MinusOneNothingHtml;
            return;
        }
        out += msg::LinkToMissingEntry;
        AppendHtmlEscaped(out, datName);
        out += " (";
        AppendHtmlEscaped(out, WantedId);
        out += ')';
        return;
    }
    const clsStructure& element = ctx.Files.Item(f)->Sub(e);
    // The link shows the value of the element's last name field, not its Name.
    const ValueText* name = nullptr;
    // No break: a later name field replaces an earlier one. Without any, the link shows the id
    // alone.
    for (const auto& field : element.Entries)
        if (field.IsName())
            name = &field.Value;
    out += "<a href=\"link";
    AppendNumber(out, f);
    out += '-';
    AppendNumber(out, e);
    out += "://\">";
    AppendHtmlEscaped(out, element.id());
    out += ' ';
    if (name)
        AppendHtmlEscaped(out, *name);
    out += "</a>";
}

std::string ResolveLink(AppContext& ctx, const std::string& FileName, const std::string& WantedId)
{
    std::string out;
    AppendResolveLink(ctx, out, FileName, WantedId);
    return out;
}

void AppendFormatValue(AppContext& ctx, std::string& out, const clsStructure& St, int I)
{
    const clsStructureEntry& field = St.Entries.Item(I);
    const std::string& typ = field.Typ();
    if (typ == "int" || typ == "dec" || typ == "str") {
        AppendHtmlEscaped(out, field.Value);
        return;
    }
    // Any other type adds nothing to the page.
    if (typ != "mch" && typ != "par")
        return;
    const std::string meaning = ResolveParameter(ctx, St, I);
    // With meaning "link:items" and value 7, the id "7" is sought in "items.dat". A meaning
    // shorter than the prefix, even an empty one, simply compares unequal.
    if (meaning.compare(0, kLinkPrefix.size(), kLinkPrefix) == 0) {
        AppendResolveLink(ctx, out, std::string_view(meaning).substr(kLinkPrefix.size()), field.Value.str());
        return;
    }
    AppendHtmlEscaped(out, field.Value);
    out += " <i>";
    AppendHtmlEscaped(out, meaning);
    out += "</i>";
}

std::string FormatValue(AppContext& ctx, const clsStructure& St, int I)
{
    std::string out;
    AppendFormatValue(ctx, out, St, I);
    return out;
}

} // namespace quelmar
