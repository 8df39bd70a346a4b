#include <filesystem>
#include <fstream>

#include "app/context.h"
#include "saving/file_system.h"
#include "saving/safe_save.h"
#include "text/append_number.h"
#include "data/loader.h"
#include "messages.h"
#include "text/vb_error.h"
#include "view/entry_table.h"
#include "view/page.h"

namespace quelmar {

namespace {

bool isFile(const std::string& path)
{
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

// The style sheet's text, or nothing when StyleFile names no readable file.
std::optional<std::string> readStyle(const AppContext& ctx)
{
    if (ctx.StyleFile.empty())
        return std::nullopt;
    const std::string path = ctx.ProgramFile(ctx.StyleFile);
    std::string text;
    if (!isFile(path) || !ReadWholeFile(path, text))
        return std::nullopt;
    return text;
}
} // namespace

std::optional<std::string> BuildEntryPage(AppContext& ctx)
{
    if (ctx.List1.ListIndex < 0)
        return std::nullopt;
    std::string page;
    // Each step either appends its whole text or, when it fails, nothing.
    if (auto style = readStyle(ctx)) {
        page += "<style>\r\n";
        page += *style;
        page += "\r\n</style>\r\n";
    }

    page += "\r\n<b>files:</b> ";
    for (std::size_t f = 0; f < ctx.Files.Count(); ++f) {
        page += "| <a href=\"link";
        AppendNumber(page, static_cast<long long>(f + 1));
        page += "-1://\">";
        AppendHtmlEscaped(page, ctx.Files[f]->Name);
        page += "</a>";
    }
    page += "<hr>\r\n";

    try {
        const clsStructure& file = *ctx.Files.Item(ctx.ShownFileIndex);
        page += "<h1 class=\"heading\">";
        AppendHtmlEscaped(page, file.Name);
        page += "</h1>\r\n";
    } catch (const VbError&) {
    }

    const std::size_t beforeTable = page.size();
    try {
        const long long e = static_cast<long long>(ctx.List1.ListIndex) + 1;
        const clsStructure& element = ctx.Files.Item(ctx.ShownFileIndex)->Sub(e);
        std::string idStr;
        AppendNumber(idStr, ctx.ShownFileIndex);
        idStr += '-';
        AppendNumber(idStr, e);
        AppendTable(ctx, page, element, idStr, 1);
    } catch (const VbError&) {
        page.resize(beforeTable);
    }
    return page;
}

bool WriteTempHtml(AppContext& ctx, const std::string& page)
{
    if (!ReplaceProgramFile(FileSystem::Real(), ctx.ProgramFile(msg::TempHtml), page))
        return false;
    ctx.PageGeneration = ctx.LoadGeneration;
    return true;
}

void ShowEntry(AppContext& ctx, bool OnlyRefresh)
{
    const std::optional<std::string> page = BuildEntryPage(ctx);
    if (!page)
        return;
    // Showing a temp.html that could not be rewritten would show a stale or missing page
    // (and a missing one would send the view through its error page and back here); the
    // view keeps what it shows instead.
    if (!WriteTempHtml(ctx, *page))
        return;
    if (OnlyRefresh)
        ctx.UI.RefreshView();
    else
        ctx.UI.Navigate2(ctx.ProgramFile(msg::TempHtml));
}

std::string BuildStartPage(AppContext& ctx)
{
    std::string page = "<style>";
    if (auto style = readStyle(ctx))
        page += *style;
    page += "</style>\r\n";
    page += msg::StartPageHeading;
    page += "<b>files:</b> ";
    for (std::size_t f = 0; f < ctx.Files.Count(); ++f) {
        page += "<br> <a href=\"link";
        AppendNumber(page, static_cast<long long>(f + 1));
        page += "-1://\">";
        AppendHtmlEscaped(page, ctx.Files[f]->Name);
        page += "</a>";
    }
    page += "\r\n";
    return page;
}

} // namespace quelmar
