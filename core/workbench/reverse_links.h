#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "workbench/field_ref.h"

namespace quelmar {

struct AppContext;
struct clsStructure;
class MeaningCache;

// Who links here: for every top-level element, the link fields it holds (at any depth),
// and from every link target (file name, id) back to the elements holding such links.
// Built on first use; afterwards kept current by the change notes below (tree_events.h),
// so that a question costs only its answer. Which element a link reaches is decided when
// asked (the first file of the name, the first element of the id), exactly as the page's
// link would go.
class ReverseLinkIndex {
public:
    // Every field that links to element E of file F: in file-list order, then element order,
    // then the order the page shows the fields. Empty for positions outside the data set.
    std::vector<FieldRef> LinksTo(AppContext& ctx, int F, int E);
    // How many elements hold at least one such field.
    int LinkingElements(AppContext& ctx, int F, int E);

    // Change notes. Each re-reads only what it names; positions are those after the change.
    // Something changed inside top-level element E of file F (a value, a nested add or delete).
    void ElementChanged(AppContext& ctx, int F, int E);
    // A top-level element was inserted at position E of file F (later ones moved down).
    void ElementInserted(AppContext& ctx, int F, int E);
    // The top-level element at position E of file F was removed (later ones moved up).
    void ElementRemoved(AppContext& ctx, int F, int E);
    // Forget everything; the next question builds the index anew (after a load).
    void Invalidate();
    bool Built() const { return built_; }

private:
    struct Link {
        std::uint32_t Key;  // the target, an index into keys_
        std::uint32_t Field;
        std::string Place;  // the holding node's path below the element: "" or "-2-5"
    };
    struct Source {
        std::vector<Link> Links;  // in page order
    };
    struct FileSources {
        const clsStructure* Node = nullptr;
        std::vector<std::uint32_t> Order;  // source slots in element order
    };

    bool current(const AppContext& ctx) const;
    // The sources of file F for a change note at E after which the file holds countAfter
    // elements more than the index knows; null when the note is done with (nothing built,
    // or the file or the whole index read again because the note did not fit).
    FileSources* noted(AppContext& ctx, int F, int E, long long countAfter);
    void makeCurrent(AppContext& ctx);
    void build(AppContext& ctx);
    // The (file, element) indexes, in order, of the elements holding links to F, E; leaves
    // the target's key in lastKey_.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> holders(AppContext& ctx, int F, int E);
    // Appends the links of element index e of file index f to lastKey_; false when the tree
    // below the element no longer holds a field they name.
    bool appendLinks(AppContext& ctx, std::uint32_t f, std::uint32_t e, std::vector<FieldRef>& refs) const;
    void indexFile(AppContext& ctx, std::size_t f);
    std::uint32_t newSource(AppContext& ctx, const clsStructure& element);
    std::uint32_t newSource(const clsStructure& element, MeaningCache& meanings);
    void dropSource(std::uint32_t slot);
    std::uint32_t keyOf(const std::string& lowerFile, const std::string& id);

    bool built_ = false;
    std::vector<FileSources> files_;
    std::vector<Source> sources_;
    std::vector<std::uint32_t> freeSources_;
    std::unordered_map<std::string, std::uint32_t> keyIds_;  // lower-case file name "\0" id
    std::vector<std::vector<std::uint32_t>> keySources_;      // source slots, one per linking element
    std::uint32_t lastKey_ = 0;
};

// The context's index (made on first use).
ReverseLinkIndex& ReverseLinksOf(AppContext& ctx);

} // namespace quelmar
