/*
 * Finds nodes by paths of 1-based positions and moves elements out of and into their blocks. A
 * parsed path is checked by walking it with NodeAt, and PutElement reverses TakeElement when given
 * the same position.
 */
#include "editing/tree_edits.h"

#include <algorithm>

#include "app/context.h"
#include "text/vb_error.h"
#include "view/entry_table.h"

namespace quelmar {

TreePath ParseTreePath(AppContext& ctx, const std::string& path)
{
    TreePath out;
    std::size_t from = 0;
    for (;;) {
        const std::size_t dash = path.find('-', from);
        const std::string part = path.substr(from, dash == std::string::npos ? std::string::npos : dash - from);
        // Eighteen digits always fit a long long, so stoll can't overflow; "3-" and an empty path
        // are refused because of their empty part.
        if (part.empty() || part.size() > 18 || part.find_first_not_of("0123456789") != std::string::npos)
            throw VbError::TypeMismatch();
        out.push_back(std::stoll(part));
        if (dash == std::string::npos)
            break;
        from = dash + 1;
    }
    NodeAt(ctx, out);  // VbError when it names no node
    return out;
}

clsStructure& NodeAt(AppContext& ctx, const TreePath& path)
{
    if (path.empty())
        throw VbError::SubscriptOutOfRange();
    clsStructure* node = ctx.Files.Item(path[0]).get();
    for (std::size_t k = 1; k < path.size(); ++k)
        node = &node->Sub(path[k]);
    return *node;
}

DetachedElement TakeElement(clsStructure& block, long long position)
{
    DetachedElement element = std::move(block.SubStructs.Item(position));
    block.SubStructs.Remove(position);
    return element;
}

void PutElement(clsStructure& block, long long position, DetachedElement element)
{
    auto& subs = block.SubStructs;
    if (position < 1 || static_cast<std::size_t>(position) > subs.Count() + 1)
        throw VbError::SubscriptOutOfRange();
    subs.Add(std::move(element));
    // Rotating moves the appended element into place: X put at 2 in A B C goes from A B C X to A X
    // B C.
    std::rotate(subs.begin() + (position - 1), subs.end() - 1, subs.end());
}

} // namespace quelmar
