/*
 * Escapes text for HTML: characters for which HtmlReferenceOf gives a reference are replaced by
 * it, and the unchanged runs between them are appended whole, not character by character.
 */
#include "view/page.h"

namespace quelmar {

void AppendHtmlEscaped(std::string& out, std::string_view text)
{
    std::size_t from = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::string_view ref = HtmlReferenceOf(text[i]);
        if (ref.empty())
            continue;
        out.append(text, from, i - from);
        out += ref;
        from = i + 1;
    }
    out.append(text, from, std::string_view::npos);
}

std::string HtmlEscape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    AppendHtmlEscaped(out, text);
    return out;
}

} // namespace quelmar
