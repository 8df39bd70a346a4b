#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "text/text_hash.h"

namespace quelmar {

struct AppContext;
struct clsStructure;

// Where link values point: the first file node of a name (any letter case) and, per file,
// the first element of an id (exact). Answers what a scan of Files in order would answer,
// without scanning. Built lazily and thrown away when ctx.TreeVersion moves on; a file whose
// node or element count changed behind the version's back is indexed again.
class LinkIndex {
public:
    // 1-based position in Files of the first node whose Name equals `name` in any letter
    // case; 0 for none.
    int FindFile(AppContext& ctx, std::string_view name);
    // 1-based position of the first element of file `filePos` whose id equals `id`; 0 for none.
    int FindElement(AppContext& ctx, int filePos, std::string_view id);

    // The context's index, made current.
    static LinkIndex& Of(AppContext& ctx);

    // Ids and the position of the first element of each: one array of places and one text
    // of the ids' bytes, so that a file of many elements costs no allocation per id.
    class IdPositions {
    public:
        void Reserve(std::size_t ids);
        // Adds `id` at `position` (1-based) unless it is there already: the first of an id wins.
        void Add(std::string_view id, int position);
        // The position of `id`; 0 for none.
        int Find(std::string_view id) const;

    private:
        struct Place {
            std::size_t Hash = 0;
            std::uint32_t At = 0, Size = 0;  // of the id in bytes_
            int Position = 0;                // 0: a free place
        };
        // Where `id` is, or the free place it would take.
        std::size_t placeOf(std::size_t hash, std::string_view id) const;
        void grow(std::size_t places);

        std::vector<Place> places_;  // a power of two of them, at most half taken
        std::string bytes_;
        std::size_t taken_ = 0;
    };

    // The ids of one file, as FindElement makes them on first use.
    struct FileIds {
        const clsStructure* Node = nullptr;
        std::size_t Count = 0;
        bool Built = false;
        IdPositions Ids;
        // Whether these are the ids of `file` as it is now (as far as its element count tells).
        bool Of(const clsStructure& file) const;
    };
    // Whether FindElement has the ids of file `filePos` at hand.
    bool HasIds(const AppContext& ctx, int filePos) const;
    // The ids of `file`, made ahead: this reads the tree and nothing else of the index, so
    // threads may make those of different files at once. TakeIds then gives them to the
    // index (one caller at a time, as for every other call), unless it has them already.
    static FileIds MakeIds(const clsStructure& file);
    void TakeIds(const AppContext& ctx, int filePos, FileIds ids);

private:
    int findFile(AppContext& ctx, std::string_view name);
    void rebuildFiles(AppContext& ctx);
    bool current(const AppContext& ctx) const;
    // Whether the index is current and holds a place for file `filePos`.
    bool inIndex(const AppContext& ctx, int filePos) const;

    bool valid_ = false;
    unsigned long version_ = 0;
    std::size_t fileCount_ = 0;
    std::unordered_map<std::string, int> files_;  // lower-case name -> first position
    std::vector<FileIds> perFile_;                // by position - 1
    std::string key_;                             // reused for the lower-case lookups
    std::string lastName_;                        // the last name asked for, as given
    int lastFile_ = 0;                            // its answer; 0 when it has none
};

} // namespace quelmar
