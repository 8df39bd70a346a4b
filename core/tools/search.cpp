/*
 * Asks for a text and selects the next row of the element list that holds it, going round the end
 * of the list.
 */
#include "tools/search.h"

#include "app/context.h"
#include "messages.h"
#include "text/parser.h"
#include "view/page.h"

namespace quelmar {

void menSearch(AppContext& ctx)
{
    const std::optional<std::string> answer = ctx.UI.InputBox(msg::SearchFor, msg::ProgramTitle, ctx.SearchText);
    // Stored before the cancel test, so cancelling also empties the text offered next time.
    ctx.SearchText = answer.value_or(std::string());
    if (!answer)
        return;

    const std::vector<std::string>& rows = ctx.List1.Rows;
    const int count = ctx.List1.ListCount();
    // With no selection S is 0, so row 0 is tried last.
    const int S = ctx.List1.ListIndex >= 0 ? ctx.List1.ListIndex : 0;
    // After the selected row to the end, then from the top up to the selected row itself.
    for (int r = S + 1; r < count; ++r) {
        if (ContainsNoCase(rows[static_cast<std::size_t>(r)], ctx.SearchText)) {
            SelectListRow(ctx, r);
            return;
        }
    }
    // With five rows and row 2 selected, the order is 3, 4, 0, 1, 2. The test against `count`
    // keeps an empty list from being read.
    for (int r = 0; r <= S && r < count; ++r) {
        if (ContainsNoCase(rows[static_cast<std::size_t>(r)], ctx.SearchText)) {
            SelectListRow(ctx, r);
            return;
        }
    }
    ctx.UI.StatusMessage(msg::NothingFoundPrefix + ctx.SearchText);
}

} // namespace quelmar
