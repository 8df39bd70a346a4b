#include <charconv>

#include "app/context.h"
#include "text/append_number.h"
#include "text/vb_error.h"
#include "view/entry_table.h"
#include "view/page.h"
#include "view/value_display.h"

namespace quelmar {

namespace {

// One pass over the tree, appending to one text; idStr grows by "-I" for a nested table
// and is cut back afterwards, so no text is copied per row.
void appendTable(AppContext& ctx, std::string& out, const clsStructure& St, std::string& idStr, int level)
{
    out += "<table border=1 class=\"table";
    AppendNumber(out, level);
    out += "\">\r\n";
    const int fieldCount = static_cast<int>(St.Entries.Count());
    for (int i = 1; i <= fieldCount; ++i) {
        out += "<tr><td><b>";
        AppendHtmlEscaped(out, St.Entries[static_cast<std::size_t>(i - 1)].Name);
        out += "</b></td><td>";
        AppendFormatValue(ctx, out, St, i);
        out += "</td><td><a href=\"edit";
        AppendNumber(out, i);
        out += "at";
        out += idStr;
        out += "://\">[edit]</a></td> </tr>\r\n";
    }
    const std::size_t subCount = St.SubStructs.Count();
    for (std::size_t k = 0; k < subCount; ++k) {
        const clsStructure& sub = *St.SubStructs[k];
        const long long i = static_cast<long long>(k + 1);
        out += "\r\n\r\n<tr><td><b>";
        AppendHtmlEscaped(out, sub.Name);
        out += "</b><br>";
        if (!sub.NotDeleteable) {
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
        appendTable(ctx, out, sub, idStr, level + 1);
        idStr.resize(idLength);
        out += "</td></tr>";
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
    appendTable(ctx, out, St, path, level);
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
