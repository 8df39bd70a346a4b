/*
 * Resolves link names and ids to 1-based positions by hash lookup, with the live tree as the final
 * check. Of compares the tree version and the file count and rebuilds the name map when either
 * differs; a file's id table is filled by the first FindElement, or ahead by MakeIds and TakeIds.
 * The lookups do not compare the version themselves, so callers go through Of first. A position
 * found is matched against the node it points to before it is returned, and a mismatch rebuilds
 * the stale part once.
 */
#include "view/link_index.h"

#include <algorithm>
#include <memory>

#include "app/context.h"
#include "text/parser.h"
#include "view/prefetch.h"

namespace quelmar {

namespace {

void assignLower(std::string& out, std::string_view text)
{
    out.assign(text);
    for (auto& c : out)
        c = LowerAscii(c);
}
} // namespace

LinkIndex& LinkIndex::Of(AppContext& ctx)
{
    if (!ctx.Links)
        ctx.Links = std::make_shared<LinkIndex>();
    LinkIndex& index = *ctx.Links;
    if (!index.current(ctx))
        index.rebuildFiles(ctx);
    return index;
}

bool LinkIndex::current(const AppContext& ctx) const
{
    return valid_ && version_ == ctx.TreeVersion && fileCount_ == ctx.Files.Count();
}

void LinkIndex::rebuildFiles(AppContext& ctx)
{
    files_.clear();
    perFile_.clear();
    perFile_.resize(ctx.Files.Count());
    for (std::size_t f = 0; f < ctx.Files.Count(); ++f) {
        // Built stays false in the fresh entry, so the file's ids are made only when they are
        // first needed.
        perFile_[f].Node = ctx.Files[f].get();
        assignLower(key_, ctx.Files[f]->Name);
        files_.try_emplace(key_, static_cast<int>(f + 1));  // the first of a name wins
    }
    // The remembered answer is a position in the old list, and FindFile would index perFile_ with
    // it.
    lastFile_ = 0;
    version_ = ctx.TreeVersion;
    fileCount_ = ctx.Files.Count();
    valid_ = true;
}

LinkIndex::FileIds LinkIndex::MakeIds(const clsStructure& file)
{
    FileIds ids;
    const std::size_t count = file.SubStructs.Count();
    // Room for count ids up front means Add never has to grow the table in this loop.
    ids.Ids.Reserve(count);
    for (std::size_t e = 0; e < count; ++e) {
        PrefetchNodeFarAhead(file.SubStructs, e);
        ids.Ids.Add(file.SubStructs[e]->id().view(), static_cast<int>(e + 1));
    }
    ids.Node = &file;
    ids.Count = count;
    ids.Built = true;
    return ids;
}

bool LinkIndex::FileIds::Of(const clsStructure& file) const
{
    // Node is compared by address and not followed, so it may point to a node that no longer
    // exists.
    return Built && Node == &file && Count == file.SubStructs.Count();
}

bool LinkIndex::inIndex(const AppContext& ctx, int filePos) const
{
    return current(ctx) && filePos >= 1 && static_cast<std::size_t>(filePos) <= perFile_.size();
}

bool LinkIndex::HasIds(const AppContext& ctx, int filePos) const
{
    // A filePos of 0 wraps to a huge index here; it is used only after inIndex has accepted
    // filePos.
    const auto at = static_cast<std::size_t>(filePos - 1);
    return inIndex(ctx, filePos) && perFile_[at].Of(*ctx.Files[at]);
}

void LinkIndex::TakeIds(const AppContext& ctx, int filePos, FileIds ids)
{
    const auto at = static_cast<std::size_t>(filePos - 1);
    // Ids made ahead are dropped when the file's node or element count has changed since.
    if (inIndex(ctx, filePos) && !perFile_[at].Of(*ctx.Files[at]) && ids.Of(*ctx.Files[at]))
        perFile_[at] = std::move(ids);
}

void LinkIndex::IdPositions::Reserve(std::size_t ids)
{
    // The size must be a power of two for the mask in placeOf: 100 ids ask for 200 places and get
    // 256.
    std::size_t places = 16;
    while (places < 2 * ids)
        places *= 2;
    if (places > places_.size())
        grow(places);
}

// Linear probing from the hash's low bits. It needs a non-empty table, and it ends because at
// least half the places are free.
std::size_t LinkIndex::IdPositions::placeOf(std::size_t hash, std::string_view id) const
{
    const std::size_t mask = places_.size() - 1;
    for (std::size_t k = hash & mask;; k = (k + 1) & mask) {
        const Place& place = places_[k];
        if (place.Position == 0 ||
            (place.Hash == hash && place.Size == id.size() && bytes_.compare(place.At, place.Size, id) == 0))
            return k;
    }
}

void LinkIndex::IdPositions::grow(std::size_t places)
{
    std::vector<Place> old = std::move(places_);
    places_.assign(places, Place{});
    const std::size_t mask = places - 1;
    for (const Place& place : old) {
        if (place.Position == 0)
            continue;
        // The ids in the table are distinct, so the stored hash is enough to find a free place;
        // bytes_ is left alone.
        std::size_t k = place.Hash & mask;
        while (places_[k].Position != 0)
            k = (k + 1) & mask;
        places_[k] = place;
    }
}

void LinkIndex::IdPositions::Add(std::string_view id, int position)
{
    // Growing comes before placeOf because it moves the places. The first id makes 16 places; the
    // ninth would need 18, so the table doubles to 32.
    if (2 * (taken_ + 1) > places_.size())
        grow(std::max<std::size_t>(16, 2 * places_.size()));
    const std::size_t hash = TextHash{}(id);
    Place& place = places_[placeOf(hash, id)];
    if (place.Position != 0)
        return;
    place.Hash = hash;
    place.At = static_cast<std::uint32_t>(bytes_.size());
    place.Size = static_cast<std::uint32_t>(id.size());
    place.Position = position;
    bytes_.append(id);
    ++taken_;
}

int LinkIndex::IdPositions::Find(std::string_view id) const
{
    if (places_.empty())
        return 0;
    return places_[placeOf(TextHash{}(id), id)].Position;
}

int LinkIndex::FindFile(AppContext& ctx, std::string_view name)
{
    // Link fields name the same few files over and over.
    if (lastFile_ > 0 && name.compare(lastName_) == 0 && static_cast<std::size_t>(lastFile_) <= ctx.Files.Count() &&
        ctx.Files[static_cast<std::size_t>(lastFile_ - 1)].get() == perFile_[static_cast<std::size_t>(lastFile_ - 1)].Node)
        return lastFile_;
    lastFile_ = findFile(ctx, name);
    lastName_.assign(name);
    return lastFile_;
}

int LinkIndex::findFile(AppContext& ctx, std::string_view name)
{
    assignLower(key_, name);
    // One retry after a rebuild; if the fresh index still disagrees with the tree, the answer is
    // 0.
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto hit = files_.find(key_);
        if (hit == files_.end())
            return 0;
        const std::size_t f = static_cast<std::size_t>(hit->second - 1);
        // A node replaced without the version moving on makes the whole index stale.
        if (f < ctx.Files.Count() && ctx.Files[f].get() == perFile_[f].Node && EqualsNoCase(ctx.Files[f]->Name, name))
            return hit->second;
        rebuildFiles(ctx);
        // rebuildFiles used key_ for the file names, so the name asked for has to be put back.
        assignLower(key_, name);
    }
    return 0;
}

int LinkIndex::FindElement(AppContext& ctx, int filePos, std::string_view id)
{
    if (filePos < 1 || static_cast<std::size_t>(filePos) > ctx.Files.Count() ||
        static_cast<std::size_t>(filePos) > perFile_.size())
        return 0;
    const clsStructure& file = *ctx.Files[static_cast<std::size_t>(filePos - 1)];
    FileIds& ids = perFile_[static_cast<std::size_t>(filePos - 1)];
    if (!ids.Of(file))
        ids = MakeIds(file);
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int position = ids.Ids.Find(id);
        if (position == 0)
            return 0;
        const std::size_t e = static_cast<std::size_t>(position - 1);
        // An id can change while the element count stays the same, which Of does not notice; the
        // table is then made again.
        if (e < file.SubStructs.Count() && file.SubStructs[e]->id().view() == id)
            return position;
        ids = MakeIds(file);
    }
    return 0;
}

} // namespace quelmar
