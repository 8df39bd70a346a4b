/*
 * Answers which fields link to an element without walking the whole tree for each question. Each
 * top-level element has a source slot holding its links; files_ lists the slots in element order,
 * and keySources_ leads from a target key back to the slots that link to it. Change notes replace,
 * insert or remove single slots, while a note that does not fit makes the index read a file again
 * or forget everything. A question first makes the index current, then turns slots into positions,
 * and last reads the field texts from the live tree.
 */
#include "workbench/reverse_links.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string_view>

#include "app/context.h"
#include "text/append_number.h"
#include "text/parser.h"
#include "view/link_index.h"
#include "view/meaning_cache.h"
#include "view/value_display.h"
#include "workbench/workbench.h"

namespace quelmar {

namespace {

constexpr std::string_view kLinkPrefix = "link:";

void appendLower(std::string& out, std::string_view text)
{
    for (char c : text)
        out.push_back(LowerAscii(c));
}

bool inFiles(const AppContext& ctx, int F) { return F >= 1 && static_cast<std::size_t>(F) <= ctx.Files.Count(); }

} // namespace

ReverseLinkIndex& ReverseLinksOf(AppContext& ctx) { return WorkbenchOf(ctx).Refs; }

void ReverseLinkIndex::Invalidate()
{
    built_ = false;
    files_.clear();
    sources_.clear();
    freeSources_.clear();
    keyIds_.clear();
    keySources_.clear();
}

// Gives each target a small number that also indexes keySources_, so both containers must grow
// together. Numbers stay valid until Invalidate(), even when the last link to a target goes; its
// list of slots is then just empty.
std::uint32_t ReverseLinkIndex::keyOf(const std::string& lowerFile, const std::string& id)
{
    std::string key;
    key.reserve(lowerFile.size() + 1 + id.size());
    // The NUL keeps the two parts apart: without it, "a1" with "2" and "a" with "12" would give
    // the same key.
    key.append(lowerFile).push_back('\0');
    key.append(id);
    auto [hit, added] = keyIds_.try_emplace(std::move(key), static_cast<std::uint32_t>(keySources_.size()));
    if (added)
        keySources_.emplace_back();
    return hit->second;
}

// The links of one top-level element, walked as the page shows its fields: a node's own
// fields, then its nested nodes, each whole, in order.
std::uint32_t ReverseLinkIndex::newSource(AppContext& ctx, const clsStructure& element)
{
    // A cache for this one element only; indexFile() passes one cache for a whole file to the
    // other overload instead.
    MeaningCache meanings(ctx);
    return newSource(element, meanings);
}

std::uint32_t ReverseLinkIndex::newSource(const clsStructure& element, MeaningCache& meanings)
{
    std::uint32_t slot;
    // Freed slots are used again, so a run of edits does not make sources_ grow without end.
    if (!freeSources_.empty()) {
        slot = freeSources_.back();
        freeSources_.pop_back();
        sources_[slot] = Source{};
    } else {
        slot = static_cast<std::uint32_t>(sources_.size());
        sources_.emplace_back();
    }
    std::vector<Link> links;
    std::string place, lowerFile;
    auto walk = [&](auto& self, const clsStructure& node) -> void {
        for (std::size_t i = 0; i < node.Entries.Count(); ++i) {
            const clsStructureEntry& field = node.Entries[i];
            if (field.Typ() != "mch" && field.Typ() != "par")
                continue;
            // A definition line none of whose meanings is a link is asked nothing more.
            if (!meanings.MayMean(node, i, kLinkPrefix))
                continue;
            const std::string_view meaning = meanings.Meaning(node, i);
            if (meaning.compare(0, kLinkPrefix.size(), kLinkPrefix) != 0)
                continue;
            lowerFile.clear();
            // A meaning "link:Abc" gives the file name "abc.dat". Only the file name is lowered;
            // the field's value goes into the key byte for byte.
            appendLower(lowerFile, meaning.substr(kLinkPrefix.size()));
            lowerFile += ".dat";
            links.push_back(Link{keyOf(lowerFile, field.Value.str()), static_cast<std::uint32_t>(i + 1), place});
        }
        for (std::size_t k = 0; k < node.SubStructs.Count(); ++k) {
            // The path is extended for the nested node and cut back to this length afterwards, so
            // one string serves the whole walk. Nested node 5 of nested node 2 is walked with
            // "-2-5".
            const std::size_t length = place.size();
            place += '-';
            AppendNumber(place, static_cast<long long>(k + 1));
            self(self, *node.SubStructs[k]);
            place.resize(length);
        }
    };
    walk(walk, element);
    // One entry per linking element and target.
    std::vector<std::uint32_t> keys;
    for (const Link& link : links)
        if (std::find(keys.begin(), keys.end(), link.Key) == keys.end())
            keys.push_back(link.Key);
    // An element with three links to one target is entered once here, which is what makes the
    // holder count a count of elements. All three links still stay in its Source.
    for (std::uint32_t key : keys)
        keySources_[key].push_back(slot);
    sources_[slot].Links = std::move(links);
    return slot;
}

void ReverseLinkIndex::dropSource(std::uint32_t slot)
{
    Source& source = sources_[slot];
    for (const Link& link : source.Links) {
        std::vector<std::uint32_t>& holders = keySources_[link.Key];
        auto hit = std::find(holders.begin(), holders.end(), slot);
        // Several links of this source may share a key while the slot is listed once under it, so
        // later ones find nothing to erase.
        if (hit != holders.end())
            holders.erase(hit);
    }
    source.Links.clear();
    freeSources_.push_back(slot);
}

void ReverseLinkIndex::indexFile(AppContext& ctx, std::size_t f)
{
    FileSources& file = files_[f];
    // Empty during a first build. On a second reading the old slots must be released, or their
    // numbers would stay listed under their targets.
    for (std::uint32_t slot : file.Order)
        dropSource(slot);
    file.Order.clear();
    const clsStructure& node = *ctx.Files[f];
    file.Node = &node;
    file.Order.reserve(node.SubStructs.Count());
    // The meanings of a definition line are the same for every element read through it.
    MeaningCache meanings(ctx);
    for (std::size_t e = 0; e < node.SubStructs.Count(); ++e)
        file.Order.push_back(newSource(*node.SubStructs[e], meanings));
}

void ReverseLinkIndex::build(AppContext& ctx)
{
    Invalidate();
    files_.resize(ctx.Files.Count());
    for (std::size_t f = 0; f < ctx.Files.Count(); ++f)
        indexFile(ctx, f);
    // Set only after every file is read, so an index whose build was broken off by an exception
    // does not count as built.
    built_ = true;
}

bool ReverseLinkIndex::current(const AppContext& ctx) const
{
    if (!built_ || files_.size() != ctx.Files.Count())
        return false;
    for (std::size_t f = 0; f < files_.size(); ++f)
        if (files_[f].Node != ctx.Files[f].get())
            return false;
    return true;
}

// Makes the index answer for the tree as it is: built when it was not, or when the
// catalogue's nodes are others than those it read; a file whose element count moved behind
// its back (a change nobody noted) is read again.
void ReverseLinkIndex::makeCurrent(AppContext& ctx)
{
    if (!current(ctx)) {
        build(ctx);
        return;
    }
    for (std::size_t f = 0; f < files_.size(); ++f)
        if (files_[f].Order.size() != ctx.Files[f]->SubStructs.Count())
            indexFile(ctx, f);
}

ReverseLinkIndex::FileSources* ReverseLinkIndex::noted(AppContext& ctx, int F, int E, long long countAfter)
{
    // With nothing built there is nothing to correct; the next question reads the tree as it then
    // is.
    if (!built_)
        return nullptr;
    if (!current(ctx) || !inFiles(ctx, F)) {
        // Only forgets here. The cost of a new build is left to the next question.
        Invalidate();
        return nullptr;
    }
    FileSources& file = files_[static_cast<std::size_t>(F - 1)];
    // The tree has already changed and the index has not. After an insert into 10 elements the
    // count is 11, and 10 + 1 fits; after a removal it is 9, and 10 - 1 fits. The larger of both
    // counts bounds E, because the removed element may have been the last, at position 10.
    const long long count = static_cast<long long>(ctx.Files.Item(F)->SubStructs.Count());
    // A note that does not fit the tree: the file is read again instead.
    if (E < 1 || static_cast<long long>(file.Order.size()) + countAfter != count || E > std::max<long long>(count, file.Order.size())) {
        indexFile(ctx, static_cast<std::size_t>(F - 1));
        return nullptr;
    }
    return &file;
}

void ReverseLinkIndex::ElementChanged(AppContext& ctx, int F, int E)
{
    FileSources* file = noted(ctx, F, E, 0);
    if (!file)
        return;
    // This reference into Order stays good across both calls, since they change the sources and
    // target lists but not Order. The slot freed by the first call is the one the second takes up
    // again.
    std::uint32_t& slot = file->Order[static_cast<std::size_t>(E - 1)];
    dropSource(slot);
    slot = newSource(ctx, ctx.Files.Item(F)->Sub(E));
}

void ReverseLinkIndex::ElementInserted(AppContext& ctx, int F, int E)
{
    FileSources* file = noted(ctx, F, E, 1);
    if (!file)
        return;
    const std::uint32_t slot = newSource(ctx, ctx.Files.Item(F)->Sub(E));
    file->Order.insert(file->Order.begin() + (E - 1), slot);
}

void ReverseLinkIndex::ElementRemoved(AppContext& ctx, int F, int E)
{
    FileSources* file = noted(ctx, F, E, -1);
    if (!file)
        return;
    // Works from the stored links alone, because the element itself has already left the tree.
    dropSource(file->Order[static_cast<std::size_t>(E - 1)]);
    file->Order.erase(file->Order.begin() + (E - 1));
}

// Finds the slots that link to the target and turns them into positions. Slots carry no position
// of their own, so inserts and removals need not renumber them; the price is this pass over the
// files.
std::vector<std::pair<std::uint32_t, std::uint32_t>> ReverseLinkIndex::holders(AppContext& ctx, int F, int E)
{
    std::vector<std::pair<std::uint32_t, std::uint32_t>> found;  // (file index, element index)
    if (!inFiles(ctx, F))
        return found;
    const clsStructure& file = *ctx.Files.Item(F);
    if (E < 1 || static_cast<std::size_t>(E) > file.SubStructs.Count())
        return found;
    makeCurrent(ctx);
    // A link reaches only the first file of its name and, there, the first element of its id.
    LinkIndex& links = LinkIndex::Of(ctx);
    const clsStructure& element = file.Sub(E);
    // An element hidden behind an earlier one with the same id, or in a later file of the same
    // name, gets an empty answer, since no link arrives at it.
    if (links.FindFile(ctx, file.Name) != F || links.FindElement(ctx, F, element.id()) != E)
        return found;
    std::string lowerFile;
    appendLower(lowerFile, file.Name.str());
    std::string key;
    key.append(lowerFile).push_back('\0');
    key.append(element.id().str());
    // Looks the key up without adding it, so asking about an element nobody links to leaves no
    // trace in the index.
    auto hit = keyIds_.find(key);
    if (hit == keyIds_.end() || keySources_[hit->second].empty())
        return found;
    const std::vector<std::uint32_t>& slots = keySources_[hit->second];
    lastKey_ = hit->second;
    // Slot -> position, for the files that hold the slots; one pass over each such file.
    std::vector<std::uint32_t> wanted(slots.begin(), slots.end());
    // Sorted for the binary search below. The order of the answer comes from the walk over files
    // and elements, not from this list, which follows the order of edits.
    std::sort(wanted.begin(), wanted.end());
    for (std::size_t f = 0; f < files_.size(); ++f) {
        const std::vector<std::uint32_t>& order = files_[f].Order;
        for (std::size_t e = 0; e < order.size(); ++e)
            if (std::binary_search(wanted.begin(), wanted.end(), order[e]))
                found.emplace_back(static_cast<std::uint32_t>(f), static_cast<std::uint32_t>(e));
        // Each slot stands for one element, so equal sizes mean all holders are found and later
        // files can be left out.
        if (found.size() == wanted.size())
            break;
    }
    return found;
}

int ReverseLinkIndex::LinkingElements(AppContext& ctx, int F, int E) { return static_cast<int>(holders(ctx, F, E).size()); }

std::vector<FieldRef> ReverseLinkIndex::LinksTo(AppContext& ctx, int F, int E)
{
    std::vector<FieldRef> refs;
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Drops what a broken-off first attempt had already collected, so no field is listed
        // twice.
        refs.clear();
        std::optional<std::pair<std::uint32_t, std::uint32_t>> stale;
        for (auto [f, e] : holders(ctx, F, E)) {
            // Relies on lastKey_ as holders() has just set it; no other question may come between
            // the two.
            if (!appendLinks(ctx, f, e, refs)) {
                stale.emplace(f, e);
                break;
            }
        }
        if (!stale)
            return refs;
        // A nested change nobody noted: that element is read again, and the question asked anew.
        ElementChanged(ctx, static_cast<int>(stale->first + 1), static_cast<int>(stale->second + 1));
    }
    return refs;
}

bool ReverseLinkIndex::appendLinks(AppContext& ctx, std::uint32_t f, std::uint32_t e, std::vector<FieldRef>& refs) const
{
    const clsStructure& fileNode = *ctx.Files[f];
    const clsStructure& element = *fileNode.SubStructs[e];
    std::string path;
    AppendNumber(path, static_cast<long long>(f + 1));
    path += '-';
    AppendNumber(path, static_cast<long long>(e + 1));
    // The source holds the element's links to all targets, so those with another key are passed
    // over.
    for (const Link& link : sources_[files_[f].Order[e]].Links) {
        if (link.Key != lastKey_)
            continue;
        // The holding node, from the element down the place's positions.
        const clsStructure* node = &element;
        std::string_view rest(link.Place);
        // Follows the stored positions through the live tree: "-2-5" goes to nested node 2, then
        // to its nested node 5. A position out of range means the stored links are out of date,
        // and the caller has the element read again.
        while (!rest.empty()) {
            rest.remove_prefix(1);  // the '-'
            const std::size_t end = rest.find('-');
            const std::string_view part = rest.substr(0, end);
            long long k = 0;
            std::from_chars(part.data(), part.data() + part.size(), k);
            if (k < 1 || static_cast<std::size_t>(k) > node->SubStructs.Count())
                return false;
            node = node->SubStructs[static_cast<std::size_t>(k - 1)].get();
            rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
        }
        if (link.Field < 1 || link.Field > node->Entries.Count())
            return false;
        const clsStructureEntry& field = node->Entries[link.Field - 1];
        FieldRef ref;
        ref.File = static_cast<int>(f + 1);
        ref.Element = static_cast<int>(e + 1);
        // For file index 0, element index 3 and place "-2-5" this gives "1-4-2-5".
        ref.Path = path + link.Place;
        ref.Field = static_cast<int>(link.Field);
        ref.FileName = fileNode.Name.str();
        ref.ElementId = element.id().str();
        ref.ElementName = element.Name.str();
        ref.FieldName = field.Name().str();
        ref.Value = field.Value;
        refs.push_back(std::move(ref));
    }
    return true;
}

} // namespace quelmar
