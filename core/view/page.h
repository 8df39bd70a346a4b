#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "saving/text_pieces.h"

namespace quelmar {

struct AppContext;
class FileSystem;

// Fills the element list with the elements of every file node named FName (any letter
// case) and makes the last of them the shown file. Shows no page.
void ShowFile(AppContext& ctx, const std::string& FName);

// Builds the page of the element selected in the list, writes it to temp.html and shows it
// (refreshing the view when OnlyRefresh). Does nothing while no row is selected.
void ShowEntry(AppContext& ctx, bool OnlyRefresh);

// The page of the element selected in the list, whole, or nothing while no row is selected.
std::optional<std::string> BuildEntryPage(AppContext& ctx);

// What the view gets (ShowEntry writes it to temp.html): the whole page, except that a
// nested table of more than kViewRowLimit rows shows its first kViewRowLimit rows and then a
// row "N more rows — show all" that links to "more" + its id path + "://" (unless the
// table's path is in the workbench's ShownWhole). Pages without such a table are the same
// bytes as BuildEntryPage's.
inline constexpr int kViewRowLimit = 1000;
std::optional<std::string> BuildViewPage(AppContext& ctx);

// A page made for where it goes (temp.html, standard output), piece by piece: the same bytes
// as BuildEntryPage's or BuildViewPage's, but a page of many megabytes is never held whole.
// Each Write makes it anew from the program's state as it is then. Should the element's
// table fail after its first piece went on (the element itself is looked up before), the
// VbError goes on to the caller; a page built whole is cut before the table instead.
class PagePieces final : public TextPieces {
public:
    PagePieces(AppContext& ctx, bool forView, const std::set<std::string>* shownWhole)
        : ctx_(ctx), forView_(forView), shownWhole_(shownWhole)
    {
    }
    void Write(const Sink& sink) const override;

private:
    AppContext& ctx_;
    bool forView_;
    const std::set<std::string>* shownWhole_;
};
// The page BuildEntryPage builds, and the one BuildViewPage builds; nothing while no row is
// selected.
std::optional<PagePieces> EntryPageInPieces(AppContext& ctx);
std::optional<PagePieces> ViewPageInPieces(AppContext& ctx);

// The start page: the style sheet, the heading and a link to every file.
std::string BuildStartPage(AppContext& ctx);

// Writes a page to temp.html in the program folder, replacing it whole, bytes unchanged;
// false when it could not be written completely.
bool WriteTempHtml(AppContext& ctx, const std::string& page);
bool WriteTempHtml(AppContext& ctx, const TextPieces& page);
// The same, handing every byte of the page to `echo` as well, once and in order (the page
// goes to temp.html and to standard output as it is made). When temp.html cannot be
// written, the page is made again and `echo` gets the rest of it; false then.
bool WriteTempHtmlEchoed(AppContext& ctx, const TextPieces& page, const TextPieces::Sink& echo);
bool WriteTempHtmlEchoed(AppContext& ctx, const TextPieces& page, const TextPieces::Sink& echo, FileSystem& fs);

// Selects a row of the element list (-1 for none) as the program does; like a click on the
// row, a selection shows that element's page.
void SelectListRow(AppContext& ctx, int row);
// The user clicked row `row` of the element list.
void List1_Click(AppContext& ctx, int row);

// "&", "<", ">" and the double quote replaced by their character references. Every text
// taken from the loaded files passes here on its way into a page; other bytes, those above
// 127 included, stay as they are.
std::string HtmlEscape(std::string_view text);
void AppendHtmlEscaped(std::string& out, std::string_view text);
// The character reference a byte is written as; empty for a byte that stays as it is.
// None of the four bytes lies above '>'.
inline std::string_view HtmlReferenceOf(char c) noexcept
{
    switch (c) {
    case '&':
        return "&amp;";
    case '<':
        return "&lt;";
    case '>':
        return "&gt;";
    case '"':
        return "&quot;";
    default:
        return {};
    }
}

} // namespace quelmar
