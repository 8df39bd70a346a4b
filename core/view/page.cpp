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
#include "workbench/workbench.h"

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

namespace {

// The page; with `shownWhole`, as the view gets it (nested tables cut at the row limit,
// save those named there).
std::optional<std::string> buildPage(AppContext& ctx, bool forView, const std::set<std::string>* shownWhole)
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
        if (forView)
            AppendViewTable(ctx, page, element, idStr, shownWhole, 1);
        else
            AppendTable(ctx, page, element, idStr, 1);
    } catch (const VbError&) {
        page.resize(beforeTable);
    }
    return page;
}

} // namespace

std::optional<std::string> BuildEntryPage(AppContext& ctx) { return buildPage(ctx, false, nullptr); }

std::optional<std::string> BuildViewPage(AppContext& ctx)
{
    Workbench& work = WorkbenchOf(ctx);
    // Tables shown whole belong to the element they were opened on.
    const int e = ctx.List1.ListIndex + 1;
    if (work.ShownWholeFile != ctx.ShownFileIndex || work.ShownWholeElement != e) {
        work.ShownWhole.clear();
        work.ShownWholeFile = ctx.ShownFileIndex;
        work.ShownWholeElement = e;
    }
    return buildPage(ctx, true, &work.ShownWhole);
}

bool WriteTempHtml(AppContext& ctx, const std::string& page)
{
    if (!ReplaceProgramFile(FileSystem::Real(), ctx.StateFile(msg::TempHtml), page))
        return false;
    ctx.PageGeneration = ctx.LoadGeneration;
    return true;
}

void ShowEntry(AppContext& ctx, bool OnlyRefresh)
{
    const std::optional<std::string> page = BuildViewPage(ctx);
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
        ctx.UI.Navigate2(ctx.StateFile(msg::TempHtml));
    NoteElementShown(ctx, ctx.ShownFileIndex, ctx.List1.ListIndex + 1, !OnlyRefresh);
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
