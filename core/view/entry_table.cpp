#include <algorithm>
#include <charconv>
#include <cstring>

#include "app/context.h"
#include "messages.h"
#include "platform/platform.h"
#include "text/append_number.h"
#include "text/vb_error.h"
#include "view/entry_table.h"
#include "view/meaning_cache.h"
#include "view/prefetch.h"
#include "view/page.h"
#include "view/value_display.h"

namespace quelmar {

namespace {

constexpr std::string_view kLinkPrefix = "link:";
constexpr std::size_t kPageWindow = 64 * 1024;

// Writes into a page under construction through a pointer: a page of hundreds of thousands
// of rows would otherwise spend much of its time in the checks and calls of many small
// appends. Room asks for a bound of what the next few writes need; the text behind what
// was written is scratch until the writer ends. With a sink, what is written goes on to it
// in pieces of about kPagePiece bytes, and the text holds only the piece being made.
class PageWriter {
public:
    explicit PageWriter(std::string& out, const TextPieces::Sink* sink = nullptr)
        : out_(out), used_(out.size()), sink_(sink)
    {
    }
    ~PageWriter() { out_.resize(used_); }
    PageWriter(const PageWriter&) = delete;
    PageWriter& operator=(const PageWriter&) = delete;

    char* Room(std::size_t n)
    {
        // Only here, where no write is under way: what was handed out before is complete.
        if (sink_ && used_ >= kPagePiece) {
            (*sink_)(std::string_view(out_.data(), used_));
            used_ = 0;
        }
        if (out_.size() - used_ < n)
            out_.resize(used_ + std::max(n, kWindow));  // a window at a time: resize fills what it adds
        return out_.data() + used_;
    }
    void Done(char* end) { used_ = static_cast<std::size_t>(end - out_.data()); }
    // The text as written so far, for what appends to a std::string; Resume afterwards.
    std::string& Text()
    {
        out_.resize(used_);
        return out_;
    }
    void Resume() { used_ = out_.size(); }

private:
    static constexpr std::size_t kWindow = kPageWindow;
    std::string& out_;
    std::size_t used_;
    const TextPieces::Sink* sink_;
};

template <std::size_t N>
char* put(char* p, const char (&text)[N])
{
    std::memcpy(p, text, N - 1);
    return p + N - 1;
}
char* put(char* p, std::string_view text)
{
    std::memcpy(p, text.data(), text.size());
    return p + text.size();
}
// Most numbers on a page are positions and levels of one or two digits.
char* putNumber(char* p, long long n)
{
    if (n >= 0 && n < 10) {
        *p = static_cast<char>('0' + n);
        return p + 1;
    }
    if (n >= 10 && n < 100) {
        p[0] = static_cast<char>('0' + n / 10);
        p[1] = static_cast<char>('0' + n % 10);
        return p + 2;
    }
    return std::to_chars(p, p + 24, n).ptr;
}
// As AppendHtmlEscaped; at most 6 bytes per byte of `text`.
char* putEscaped(char* p, std::string_view text)
{
    for (const char c : text) {
        // One test for the bytes that stay, most of them: none of the four lies above '>'.
        if (static_cast<unsigned char>(c) > '>') {
            *p++ = c;
            continue;
        }
        const std::string_view ref = HtmlReferenceOf(c);
        if (ref.empty())
            *p++ = c;
        else
            p = put(p, ref);
    }
    return p;
}
// typ == name for a name of three letters, without a call per field.
bool isType(const std::string& typ, const char (&name)[4])
{
    return typ.size() == 3 && typ[0] == name[0] && typ[1] == name[1] && typ[2] == name[2];
}

constexpr std::size_t kNumber = 24;  // room for a number
constexpr std::size_t kLargePage = 4u << 20;

// The view's limit: with `view`, a nested table of more rows than kViewRowLimit (fields and
// nested nodes together) whose path is not in `*shownWhole` ends after that many rows with a
// link that shows it whole.
struct ViewLimit {
    bool view = false;
    const std::set<std::string>* shownWhole = nullptr;
};

std::size_t numberLength(long long n) { return DecimalText(n).view().size(); }

// About the bytes appendTable writes for St, from the counts of rows alone (a field's
// values are not looked at), so that the page is made room for once. A long list is judged
// by a few of its elements: the guess need not be exact, and a walk over every element of a
// list of a hundred thousand would cost a good part of writing them.
std::size_t estimateTable(const clsStructure& St, std::size_t idLength, int level, const ViewLimit& limit)
{
    constexpr std::size_t kSampled = 8;  // longer lists are judged by their first, middle and last element
    const std::size_t fields = St.Entries.Count();
    const std::size_t subs = St.SubStructs.Count();
    std::size_t shown = fields + subs;
    if (limit.view && level > 1 && shown > static_cast<std::size_t>(kViewRowLimit))
        shown = kViewRowLimit;
    std::size_t bytes = 48 + std::min(fields, shown) * (104 + idLength);
    const std::size_t shownSubs = shown > fields ? std::min(subs, shown - fields) : 0;
    const auto sub = [&](std::size_t k) {
        return 150 + 2 * idLength +
               estimateTable(*St.SubStructs[k], idLength + 1 + numberLength(static_cast<long long>(k + 1)), level + 1,
                             limit);
    };
    if (shownSubs <= kSampled) {
        for (std::size_t k = 0; k < shownSubs; ++k)
            bytes += sub(k);
    } else {
        const std::size_t sampled = sub(0) + sub(shownSubs / 2) + sub(shownSubs - 1);
        bytes += sampled / 3 * shownSubs;
    }
    return bytes;
}

struct TableWalk {
    AppContext& ctx;
    PageWriter out;
    MeaningCache meanings;
    ViewLimit limit;
};

// One pass over the tree, appending to one text; idStr grows by "-I" for a nested table
// and is cut back afterwards, so no text is copied per row.
void appendTable(TableWalk& w, const clsStructure& St, std::string& idStr, int level)
{
    PageWriter& out = w.out;
    char* p = out.Room(64);
    p = put(p, "<table border=1 class=\"table");
    p = putNumber(p, level);
    p = put(p, "\">\r\n");
    out.Done(p);
    const std::size_t fieldCount = St.Entries.Count();
    const std::size_t rowCount = fieldCount + St.SubStructs.Count();
    std::size_t shownRows = rowCount;
    if (w.limit.view && level > 1 && rowCount > static_cast<std::size_t>(kViewRowLimit) &&
        !(w.limit.shownWhole && w.limit.shownWhole->count(idStr)))
        shownRows = kViewRowLimit;
    const std::size_t idLength = idStr.size();
    for (std::size_t i = 0; i < fieldCount && i < shownRows; ++i) {
        const clsStructureEntry& field = St.Entries[i];
        const std::string_view name = field.Name().str();
        const std::string_view value = field.Value;
        const std::string& typ = field.Typ().str();
        // What the value cell shows: the value; the value and its meaning; a link; nothing.
        enum class Cell { Value, Meaning, Link, Nothing } cell = Cell::Nothing;
        std::string_view meaning;
        if (isType(typ, "int") || isType(typ, "dec") || isType(typ, "str")) {
            cell = Cell::Value;
        } else if (isType(typ, "mch") || isType(typ, "par")) {
            meaning = w.meanings.Meaning(St, i);
            cell = meaning.compare(0, kLinkPrefix.size(), kLinkPrefix) == 0 ? Cell::Link : Cell::Meaning;
        }
        p = out.Room(96 + kNumber + idLength + 6 * (name.size() + value.size() + meaning.size()));
        p = put(p, "<tr><td><b>");
        p = putEscaped(p, name);
        p = put(p, "</b></td><td>");
        if (cell == Cell::Link) {
            out.Done(p);
            AppendResolveLink(w.ctx, out.Text(), meaning.substr(kLinkPrefix.size()), value);
            out.Resume();
            p = out.Room(64 + kNumber + idLength);
        } else if (cell != Cell::Nothing) {
            p = putEscaped(p, value);
            if (cell == Cell::Meaning) {
                p = put(p, " <i>");
                p = putEscaped(p, meaning);
                p = put(p, "</i>");
            }
        }
        p = put(p, "</td><td><a href=\"edit");
        p = putNumber(p, static_cast<long long>(i + 1));
        p = put(p, "at");
        p = put(p, idStr);
        p = put(p, "://\">[edit]</a></td> </tr>\r\n");
        out.Done(p);
    }
    const std::size_t subCount = St.SubStructs.Count();
    for (std::size_t k = 0; k < subCount && fieldCount + k < shownRows; ++k) {
        PrefetchAhead(St.SubStructs, k);
        const clsStructure& sub = *St.SubStructs[k];
        const long long i = static_cast<long long>(k + 1);
        const std::string_view subName = sub.Name.view();
        p = out.Room(128 + 4 * kNumber + 2 * idLength + 6 * subName.size());
        p = put(p, "\r\n\r\n<tr><td><b>");
        p = putEscaped(p, subName);
        p = put(p, "</b><br>");
        if (!sub.NotDeleteable()) {
            p = put(p, "<a class=\"delete\" href=\"del");
            p = putNumber(p, i);
            p = put(p, "at");
            p = put(p, idStr);
            p = put(p, "://\">delete ");
            p = putNumber(p, i);
            p = put(p, "at");
            p = put(p, idStr);
            p = put(p, "</a>");
        } else {
            p = put(p, "<a class=\"add\" href=\"add");
            p = put(p, idStr);
            *p++ = '-';
            p = putNumber(p, i);
            p = put(p, "://\">add to ");
            p = put(p, idStr);
            *p++ = '-';
            p = putNumber(p, i);
            p = put(p, "</a>");
        }
        p = put(p, "</td><td>");
        out.Done(p);
        idStr += '-';
        AppendNumber(idStr, i);
        appendTable(w, sub, idStr, level + 1);
        idStr.resize(idLength);
        p = out.Room(16);
        p = put(p, "</td></tr>");
        out.Done(p);
    }
    const std::string_view moreSuffix = msg::MoreRowsSuffix;
    p = out.Room(96 + kNumber + idLength + moreSuffix.size());
    if (shownRows < rowCount) {
        p = put(p, "\r\n\r\n<tr><td colspan=3><a class=\"more\" href=\"more");
        p = put(p, idStr);
        p = put(p, "://\">");
        p = putNumber(p, static_cast<long long>(rowCount - shownRows));
        p = put(p, moreSuffix);
        p = put(p, "</a></td></tr>");
    }
    p = put(p, "\r\n</table>");
    out.Done(p);
}

void appendTopTable(AppContext& ctx, std::string& out, const clsStructure& St, const std::string& idStr, int level,
                    const ViewLimit& limit, const TextPieces::Sink* sink)
{
    const std::size_t estimate = estimateTable(St, idStr.size(), level, limit);
    std::size_t room = estimate + estimate / 4;
    // Handed on in pieces, the text holds a piece and the writes that complete it.
    if (sink)
        room = std::min(room, kPagePiece + kPageWindow);
    out.reserve(out.size() + room);
    // A page of many megabytes is written once, front to back.
    if (out.capacity() - out.size() >= kLargePage)
        platform::AdviseLargePages(out.data() + out.size(), out.capacity() - out.size());
    std::string path = idStr;
    TableWalk walk{ctx, PageWriter(out, sink), MeaningCache(ctx), limit};
    appendTable(walk, St, path, level);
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
    appendTopTable(ctx, out, St, idStr, level, ViewLimit{}, nullptr);
}

void AppendViewTable(AppContext& ctx, std::string& out, const clsStructure& St, const std::string& idStr,
                     const std::set<std::string>* shownWhole, int level)
{
    appendTopTable(ctx, out, St, idStr, level, ViewLimit{true, shownWhole}, nullptr);
}

void AppendTableInPieces(AppContext& ctx, std::string& out, const clsStructure& St, const std::string& idStr,
                         bool forView, const std::set<std::string>* shownWhole, const TextPieces::Sink& sink)
{
    appendTopTable(ctx, out, St, idStr, 1, ViewLimit{forView, shownWhole}, &sink);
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
