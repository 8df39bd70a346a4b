#include <charconv>

#include "app/context.h"
#include "messages.h"
#include "text/append_number.h"
#include "text/vb_error.h"
#include "view/entry_table.h"
#include "view/page.h"
#include "view/value_display.h"

namespace quelmar {

namespace {

// One pass over the tree, appending to one text; idStr grows by "-I" for a nested table
// and is cut back afterwards, so no text is copied per row.
// The view's limit: with `view`, a nested table of more rows than kViewRowLimit (fields and
// nested nodes together) whose path is not in `*shownWhole` ends after that many rows with a
// link that shows it whole.
struct ViewLimit {
    bool view = false;
    const std::set<std::string>* shownWhole = nullptr;
};

void appendTable(AppContext& ctx, std::string& out, const clsStructure& St, std::string& idStr, int level,
                 const ViewLimit& limit)
{
    out += "<table border=1 class=\"table";
    AppendNumber(out, level);
    out += "\">\r\n";
    const int fieldCount = static_cast<int>(St.Entries.Count());
    const std::size_t rowCount = St.Entries.Count() + St.SubStructs.Count();
    std::size_t shownRows = rowCount;
    if (limit.view && level > 1 && rowCount > static_cast<std::size_t>(kViewRowLimit) &&
        !(limit.shownWhole && limit.shownWhole->count(idStr)))
        shownRows = kViewRowLimit;
    for (int i = 1; i <= fieldCount && static_cast<std::size_t>(i) <= shownRows; ++i) {
        out += "<tr><td><b>";
        AppendHtmlEscaped(out, St.Entries[static_cast<std::size_t>(i - 1)].Name());
        out += "</b></td><td>";
        AppendFormatValue(ctx, out, St, i);
        out += "</td><td><a href=\"edit";
        AppendNumber(out, i);
        out += "at";
        out += idStr;
        out += "://\">[edit]</a></td> </tr>\r\n";
    }
    const std::size_t subCount = St.SubStructs.Count();
    for (std::size_t k = 0; k < subCount && St.Entries.Count() + k < shownRows; ++k) {
        const clsStructure& sub = *St.SubStructs[k];
        const long long i = static_cast<long long>(k + 1);
        out += "\r\n\r\n<tr><td><b>";
        AppendHtmlEscaped(out, sub.Name);
        out += "</b><br>";
        if (!sub.NotDeleteable()) {
            out += "<a class=\"delete\" href=\"del";
            AppendNumber(out, i);
            out += "at";
            out += idStr;
            out += "://\">delete ";
            AppendNumber(out, i);
            out += "at";
            out += idStr;
            out += "</a>";
        } else {
            out += "<a class=\"add\" href=\"add";
            out += idStr;
            out += '-';
            AppendNumber(out, i);
            out += "://\">add to ";
            out += idStr;
            out += '-';
            AppendNumber(out, i);
            out += "</a>";
        }
        out += "</td><td>";
        const std::size_t idLength = idStr.size();
        idStr += '-';
        AppendNumber(idStr, i);
        appendTable(ctx, out, sub, idStr, level + 1, limit);
        idStr.resize(idLength);
        out += "</td></tr>";
    }
    if (shownRows < rowCount) {
        out += "\r\n\r\n<tr><td colspan=3><a class=\"more\" href=\"more";
        out += idStr;
        out += "://\">";
        AppendNumber(out, static_cast<long long>(rowCount - shownRows));
        out += msg::MoreRowsSuffix;
        out += "</a></td></tr>";
    }
    out += "\r\n</table>";
}

// A position as the targets write it: decimal digits only.
long long readPosition(std::string_view part)
{
    long long value = 0;
    if (part.empty() || part.size() > 18)
        throw VbError::TypeMismatch();
    auto res = std::from_chars(part.data(), part.data() + part.size(), value);
    if (res.ec != std::errc() || res.ptr != part.data() + part.size() || part.front() == '-' || part.front() == '+')
        throw VbError::TypeMismatch();
    return value;
}
} // namespace

void AppendTable(AppContext& ctx, std::string& out, const clsStructure& St, const std::string& idStr, int level)
{
    std::string path = idStr;
    appendTable(ctx, out, St, path, level, ViewLimit{});
}

void AppendViewTable(AppContext& ctx, std::string& out, const clsStructure& St, const std::string& idStr,
                     const std::set<std::string>* shownWhole, int level)
{
    std::string path = idStr;
    appendTable(ctx, out, St, path, level, ViewLimit{true, shownWhole});
}

std::string GetTable(AppContext& ctx, const clsStructure& St, const std::string& idStr, int level)
{
    std::string out;
    AppendTable(ctx, out, St, idStr, level);
    return out;
}

clsStructure& GetStructure(AppContext& ctx, const std::string& Path)
{
    std::string_view rest(Path);
    std::size_t dash = rest.find('-');
    clsStructure* node = ctx.Files.Item(readPosition(rest.substr(0, dash))).get();
    while (dash != std::string_view::npos) {
        rest.remove_prefix(dash + 1);
        dash = rest.find('-');
        node = &node->Sub(readPosition(rest.substr(0, dash)));
    }
    return *node;
}

} // namespace quelmar
