/*
 * Searches the field values of all loaded files for a text, ignoring the case of ASCII letters,
 * and hands the hits to the user interface. The search text is lowered once; a Finder then walks
 * each top-level element and its nested nodes, carrying the current position along so that a hit
 * can be named without searching for its place. Hits come in file order, then element order, with
 * a node's own fields before those of its nested nodes.
 */
#include "workbench/search_all.h"

#include <array>

#include "app/context.h"
#include "messages.h"
#include "text/append_number.h"
#include "workbench/workbench.h"

namespace quelmar {

namespace {

// Filled at compile time. Bytes outside A to Z map to themselves, so text beyond ASCII has to
// match exactly.
constexpr std::array<unsigned char, 256> kLower = [] {
    std::array<unsigned char, 256> table{};
    for (int c = 0; c < 256; ++c)
        table[static_cast<std::size_t>(c)] = static_cast<unsigned char>((c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c);
    return table;
}();

// The cast matters: where char is signed, a byte above 127 would otherwise become a negative
// index.
unsigned char lower(char c) { return kLower[static_cast<unsigned char>(c)]; }

// Whether `text` contains `needle` (already in lower case), ASCII letters in any case. The
// first byte is looked for in both its cases before the rest is compared.
bool containsLowered(std::string_view text, std::string_view needle)
{
    if (needle.size() > text.size())
        return false;
    if (needle.empty())
        return true;
    const char first = needle[0];
    const char firstUpper = (first >= 'a' && first <= 'z') ? static_cast<char>(first - 'a' + 'A') : first;
    const char* p = text.data();
    // The last start at which the needle still fits: a text of 10 bytes and a needle of 3 give
    // offset 7. The size check above keeps the subtraction from wrapping, and this bound keeps
    // p[k] inside the text.
    const char* const last = text.data() + (text.size() - needle.size());
    for (; p <= last; ++p) {
        if (*p != first && *p != firstUpper)
            continue;
        std::size_t k = 1;
        while (k < needle.size() && lower(p[k]) == static_cast<unsigned char>(needle[k]))
            ++k;
        if (k == needle.size())
            return true;
    }
    return false;
}

struct Finder {
    AppContext& ctx;
    std::string needle;
    std::vector<FieldRef> hits;
    // Holds at least the file and element positions whenever node() runs, which hit() depends on
    // when it reads the first two.
    std::vector<long long> place;  // positions from the file down to the node being searched
    const clsStructure* fileNode = nullptr;
    const clsStructure* element = nullptr;

    void node(const clsStructure& N)
    {
        for (std::size_t i = 0; i < N.Entries.Count(); ++i) {
            const clsStructureEntry& field = N.Entries[i];
            if (containsLowered(field.Value, needle))
                hit(field, static_cast<int>(i + 1));
        }
        for (std::size_t k = 0; k < N.SubStructs.Count(); ++k) {
            place.push_back(static_cast<long long>(k + 1));
            node(*N.SubStructs[k]);
            place.pop_back();
        }
    }

    void hit(const clsStructureEntry& field, int I)
    {
        FieldRef ref;
        ref.File = static_cast<int>(place[0]);
        ref.Element = static_cast<int>(place[1]);
        for (std::size_t k = 0; k < place.size(); ++k) {
            if (k > 0)
                ref.Path += '-';
            AppendNumber(ref.Path, place[k]);
        }
        ref.Field = I;
        ref.FileName = fileNode->Name.str();
        ref.ElementId = element->id().str();
        ref.ElementName = element->Name.str();
        ref.FieldName = field.Name().str();
        ref.Value = field.Value;
        hits.push_back(std::move(ref));
    }
};

} // namespace

// An empty text matches every field; the menu command below returns before it would ask that.
std::vector<FieldRef> FindInAllFiles(AppContext& ctx, std::string_view text)
{
    Finder finder{ctx, std::string(), {}, {}, nullptr, nullptr};
    finder.needle.reserve(text.size());
    for (char c : text)
        finder.needle.push_back(static_cast<char>(lower(c)));
    // Only saves reallocations; deeper trees still work.
    finder.place.reserve(16);
    for (std::size_t f = 0; f < ctx.Files.Count(); ++f) {
        finder.fileNode = ctx.Files[f].get();
        finder.place.assign(1, static_cast<long long>(f + 1));
        for (std::size_t e = 0; e < finder.fileNode->SubStructs.Count(); ++e) {
            finder.element = finder.fileNode->SubStructs[e].get();
            finder.place.push_back(static_cast<long long>(e + 1));
            finder.node(*finder.element);
            finder.place.pop_back();
        }
    }
    // The explicit move is needed, as a member of a local object is not moved by itself on return.
    return std::move(finder.hits);
}

void menSearchAllFiles(AppContext& ctx)
{
    Workbench& work = WorkbenchOf(ctx);
    const std::optional<std::string> answer = ctx.UI.InputBox(msg::SearchFor, msg::SearchAllTitle, work.SearchAllText);
    if (!answer)
        return;
    // Kept as the proposal for the next search, even when empty; a cancelled box leaves the old
    // text.
    work.SearchAllText = *answer;
    if (answer->empty())
        return;
    const std::vector<FieldRef> hits = FindInAllFiles(ctx, *answer);
    ctx.UI.ShowSearchResults(*answer, hits);
    if (hits.empty())
        ctx.UI.StatusMessage(msg::NothingFoundPrefix + *answer);
}

} // namespace quelmar
