#include <algorithm>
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

// The page; with `forView`, as the view gets it (nested tables cut at the row limit, save
// those named in `shownWhole`). With a sink the page goes to it in pieces, and what is
// returned is the last piece, not yet handed on.
std::optional<std::string> buildPage(AppContext& ctx, bool forView, const std::set<std::string>* shownWhole,
                                     const TextPieces::Sink* sink = nullptr)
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
    bool handedOn = false;
    const TextPieces::Sink countingSink = [&](std::string_view piece) {
        handedOn = true;
        (*sink)(piece);
    };
    try {
        const long long e = static_cast<long long>(ctx.List1.ListIndex) + 1;
        const clsStructure& element = ctx.Files.Item(ctx.ShownFileIndex)->Sub(e);
        std::string idStr;
        AppendNumber(idStr, ctx.ShownFileIndex);
        idStr += '-';
        AppendNumber(idStr, e);
        if (sink) {
            AppendTableInPieces(ctx, page, element, idStr, forView, shownWhole, countingSink);
        } else if (forView) {
            AppendViewTable(ctx, page, element, idStr, shownWhole, 1);
        } else {
            AppendTable(ctx, page, element, idStr, 1);
        }
    } catch (const VbError&) {
        // What went on cannot be taken back: the caller hears of it.
        if (handedOn)
            throw;
        page.resize(beforeTable);
    }
    return page;
}

// Forgets the tables shown whole once another element is shown: they belong to the element
// they were opened on.
const std::set<std::string>& shownWholeNow(AppContext& ctx)
{
    Workbench& work = WorkbenchOf(ctx);
    const int e = ctx.List1.ListIndex + 1;
    if (work.ShownWholeFile != ctx.ShownFileIndex || work.ShownWholeElement != e) {
        work.ShownWhole.clear();
        work.ShownWholeFile = ctx.ShownFileIndex;
        work.ShownWholeElement = e;
    }
    return work.ShownWhole;
}

} // namespace

std::optional<std::string> BuildEntryPage(AppContext& ctx) { return buildPage(ctx, false, nullptr); }

std::optional<std::string> BuildViewPage(AppContext& ctx) { return buildPage(ctx, true, &shownWholeNow(ctx)); }

void PagePieces::Write(const Sink& sink) const
{
    const std::optional<std::string> last = buildPage(ctx_, forView_, shownWhole_, &sink);
    if (last && !last->empty())
        sink(*last);
}

std::optional<PagePieces> EntryPageInPieces(AppContext& ctx)
{
    if (ctx.List1.ListIndex < 0)
        return std::nullopt;
    return PagePieces(ctx, false, nullptr);
}

std::optional<PagePieces> ViewPageInPieces(AppContext& ctx)
{
    if (ctx.List1.ListIndex < 0)
        return std::nullopt;
    return PagePieces(ctx, true, &shownWholeNow(ctx));
}

bool WriteTempHtml(AppContext& ctx, const std::string& page) { return WriteTempHtml(ctx, WholeText(page)); }

bool WriteTempHtml(AppContext& ctx, const TextPieces& page)
{
    if (!ReplaceProgramFile(FileSystem::Real(), ctx.StateFile(msg::TempHtml), page))
        return false;
    ctx.PageGeneration = ctx.LoadGeneration;
    return true;
}

namespace {

// A text that is also handed to `echo`, each piece once it is written.
class Echoed final : public TextPieces {
public:
    Echoed(const TextPieces& text, const Sink& echo) : text_(text), echo_(echo) {}
    void Write(const Sink& sink) const override
    {
        text_.Write([&](std::string_view piece) {
            sink(piece);
            echo_(piece);
        });
    }

private:
    const TextPieces& text_;
    const Sink& echo_;
};
} // namespace

bool WriteTempHtmlEchoed(AppContext& ctx, const TextPieces& page, const TextPieces::Sink& echo, FileSystem& fs)
{
    std::size_t echoed = 0;
    const TextPieces::Sink counted = [&](std::string_view piece) {
        echo(piece);
        echoed += piece.size();
    };
    if (ReplaceProgramFile(fs, ctx.StateFile(msg::TempHtml), Echoed(page, counted))) {
        ctx.PageGeneration = ctx.LoadGeneration;
        return true;
    }
    // The page again, from where the echo stopped.
    std::size_t skip = echoed;
    page.Write([&](std::string_view piece) {
        const std::size_t drop = std::min(skip, piece.size());
        skip -= drop;
        if (drop < piece.size())
            echo(piece.substr(drop));
    });
    return false;
}

bool WriteTempHtmlEchoed(AppContext& ctx, const TextPieces& page, const TextPieces::Sink& echo)
{
    return WriteTempHtmlEchoed(ctx, page, echo, FileSystem::Real());
}

void ShowEntry(AppContext& ctx, bool OnlyRefresh)
{
    const std::optional<PagePieces> page = ViewPageInPieces(ctx);
    if (!page)
        return;
    // Showing a temp.html that could not be rewritten would show a stale or missing page
    // (and a missing one would send the view through its error page and back here); the
    // view keeps what it shows instead.
    bool written = false;
    try {
        written = WriteTempHtml(ctx, *page);
        // Made all the same, as a page always was: the tokenizer is left on the same line
        // whether temp.html took the page or not.
        if (!written)
            page->Write([](std::string_view) {});
    } catch (const VbError&) {
        // The table failed after its first pieces were written: the page built whole is cut
        // before the table instead.
        written = WriteTempHtml(ctx, BuildViewPage(ctx).value_or(std::string()));
    }
    if (!written)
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
