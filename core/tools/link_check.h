#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "data/structure.h"

namespace quelmar {

struct AppContext;

// "Check links": one message box per broken link, then "Link check complete.". Returns the
// number of broken links reported.
int menCheckLinks(AppContext& ctx);

// The text the page shows for field I (1-based) of node N when it is a broken link (it
// contains "ERR"); nothing when the field is no link or its link holds. Leaves the tokenizer
// on the field's definition line.
std::optional<std::string> BrokenLinkText(AppContext& ctx, const clsStructure& N, int I);

// What BrokenLinkText answers, for field after field of a tree that does not change while
// the checker lives: each definition line's meanings, each link target's file and each
// file's ids are looked up once, and no text is built for a link that holds. When the
// checker ends, the tokenizer is where BrokenLinkText, called for the same fields, would
// have left it.
class LinkChecker {
public:
    explicit LinkChecker(AppContext& ctx);
    ~LinkChecker();
    LinkChecker(const LinkChecker&) = delete;
    LinkChecker& operator=(const LinkChecker&) = delete;

    // BrokenLinkText(ctx, N, zeroBased + 1).
    std::optional<std::string> BrokenText(const clsStructure& N, std::size_t zeroBased);
    // For a walk over every file in their order: finds the broken links of all files first,
    // on threads of their own; the walk then goes through them with WalkFound, asking
    // BrokenText of those fields only. False when they were not found so: the walk then asks
    // of every field.
    bool FindAhead();
    // The walk over file node `file` (position f + 1 of Files) after FindAhead found its
    // broken links: goes through its elements in order, `level` raised as a walk of the
    // whole tree raises it, calls atElement for each element at level 2, and atLink for each
    // link found, those of the file node's own fields first. atLink asks BrokenText.
    void WalkFound(std::size_t f, const clsStructure& file, int& level,
                   const std::function<void(const clsStructure&)>& atElement,
                   const std::function<void(const clsStructure&, std::size_t)>& atLink);

private:
    // A broken link found ahead: field Field of Node, which lies in element Top of the file
    // at position File + 1 (kFileNode: the file node's own field).
    struct AheadLink {
        const clsStructure* Node;
        std::size_t Field;
        std::size_t File;
        std::size_t Top;
    };
    static constexpr std::size_t kFileNode = static_cast<std::size_t>(-1);
    class Lookups;
    struct Ahead;
    AppContext& ctx_;
    std::unique_ptr<Lookups> lookups_;
    std::unique_ptr<Ahead> ahead_;
};

// Checks node N's link fields and everything below it; F is the file's name for reports.
void CheckLinksIn(AppContext& ctx, const clsStructure& N, const std::string& F, int& reported);

} // namespace quelmar
