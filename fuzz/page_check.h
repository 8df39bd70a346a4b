#pragma once

#include <cctype>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace quelmar::fuzz {

// Whether `target` is one of the program's own link targets, positions written in digits
// only: "link" F "-" E, "edit" I "at" P, "del" I "at" P, "add" P, "more" P (the view's "show
// all" row), each ending in "://"; P is positions joined by "-".
inline bool IsOwnLinkTarget(std::string_view target)
{
    constexpr std::string_view kEnd = "://";
    if (target.size() < kEnd.size() || target.substr(target.size() - kEnd.size()) != kEnd)
        return false;
    std::string_view rest = target.substr(0, target.size() - kEnd.size());
    auto number = [&rest]() {
        std::size_t n = 0;
        while (n < rest.size() && rest[n] >= '0' && rest[n] <= '9')
            ++n;
        rest.remove_prefix(n);
        return n > 0;
    };
    auto literal = [&rest](std::string_view what) {
        if (rest.substr(0, what.size()) != what)
            return false;
        rest.remove_prefix(what.size());
        return true;
    };
    // Positions joined by "-": at least `parts` of them.
    auto path = [&](int parts) {
        if (!number())
            return false;
        int count = 1;
        while (literal("-")) {
            if (!number())
                return false;
            ++count;
        }
        return count >= parts;
    };
    bool ok = false;
    if (literal("link"))
        ok = number() && literal("-") && number();
    else if (literal("edit") || literal("del"))
        ok = number() && literal("at") && path(2);
    else if (literal("add"))
        ok = path(3);
    else if (literal("more"))
        ok = path(3);
    return ok && rest.empty();
}

// Checks a page the program built from hostile files: every tag is one of the program's
// own fragments, every link goes to one of its own targets, every "&" opens one of the
// four references the escaping writes, and no text outside a tag holds ">" or a double
// quote. `styled` allows a <style> section, which is taken as it stands. Returns "" or
// what is wrong, with the place.
inline std::string CheckPage(std::string_view page, bool styled = false)
{
    static const std::initializer_list<std::string_view> kPlainTags = {
        "<b>", "</b>", "<hr>", "<h1 class=\"heading\">", "<h1>", "</h1>", "<i>", "</i>", "</table>",
        "<tr>", "</tr>", "<td>", "</td>", "<br>", "</a>", "<style>", "</style>", "<td colspan=3>"};
    static const std::initializer_list<std::string_view> kLinkOpeners = {
        "<a href=\"", "<a class=\"delete\" href=\"", "<a class=\"add\" href=\"", "<a class=\"more\" href=\""};
    // The four the escaping writes, and the dash of the view's own "show all" row.
    static const std::initializer_list<std::string_view> kReferences = {"&amp;", "&lt;", "&gt;", "&quot;", "&mdash;"};

    auto where = [&page](std::size_t at) {
        const std::size_t from = at < 40 ? 0 : at - 40;
        return " at " + std::to_string(at) + ": ..." + std::string(page.substr(from, 80)) + "...";
    };
    std::size_t i = 0;
    if (styled && page.substr(0, 7) == std::string_view("<style>")) {
        const std::size_t close = page.find("</style>");
        if (close == std::string_view::npos)
            return "unclosed style section";
        i = close + 8;
    }
    while (i < page.size()) {
        const char c = page[i];
        if (c == '>' || c == '"')
            return std::string("raw ") + c + " in text" + where(i);
        if (c == '&') {
            bool known = false;
            for (auto ref : kReferences)
                known = known || page.substr(i, ref.size()) == ref;
            if (!known)
                return "unescaped &" + where(i);
            ++i;
            continue;
        }
        if (c != '<') {
            ++i;
            continue;
        }
        const std::string_view rest = page.substr(i);
        bool matched = false;
        for (auto tag : kPlainTags) {
            if (rest.substr(0, tag.size()) == tag) {
                i += tag.size();
                matched = true;
                break;
            }
        }
        if (matched)
            continue;
        constexpr std::string_view kTable = "<table border=1 class=\"table";
        if (rest.substr(0, kTable.size()) == kTable) {
            std::size_t n = kTable.size();
            while (n < rest.size() && std::isdigit(static_cast<unsigned char>(rest[n])))
                ++n;
            if (n == kTable.size() || rest.substr(n, 2) != std::string_view("\">"))
                return "malformed table tag" + where(i);
            i += n + 2;
            continue;
        }
        for (auto opener : kLinkOpeners) {
            if (rest.substr(0, opener.size()) != opener)
                continue;
            const std::size_t close = rest.find("\">", opener.size());
            if (close == std::string_view::npos)
                return "unclosed link" + where(i);
            const std::string_view target = rest.substr(opener.size(), close - opener.size());
            if (!IsOwnLinkTarget(target))
                return "foreign link target '" + std::string(target) + "'" + where(i);
            i += close + 2;
            matched = true;
            break;
        }
        if (!matched)
            return "foreign tag" + where(i);
    }
    return std::string();
}

// The targets of every link of a page, in order.
inline std::vector<std::string> LinkTargets(std::string_view page)
{
    std::vector<std::string> targets;
    constexpr std::string_view kHref = "href=\"";
    for (std::size_t at = page.find(kHref); at != std::string_view::npos; at = page.find(kHref, at + 1)) {
        const std::size_t from = at + kHref.size();
        const std::size_t close = page.find('"', from);
        targets.emplace_back(page.substr(from, close == std::string_view::npos ? std::string_view::npos : close - from));
    }
    return targets;
}

} // namespace quelmar::fuzz
