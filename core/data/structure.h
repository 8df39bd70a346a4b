#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "text/file_emu.h"
#include "text/shared_text.h"

namespace quelmar {

// A field of an element. The texts that come from the field's definition line are shared
// by every element read through that line; Value is the element's own.
struct clsStructureEntry {
    SharedText Name;
    SharedText Typ;
    std::string Value;
    SharedText ParFor;
    SharedText EntryCommand;
    bool IsName = false;
    bool IsId = false;
    SharedText Specials;
};

struct clsStructure;

// An ordered collection whose positions count from 1, as everywhere in the data model.
template <typename T>
class Collection {
public:
    using value_type = T;
    std::size_t Count() const { return items_.size(); }
    bool Empty() const { return items_.empty(); }
    // Positions from 1; VbError 9 outside.
    T& Item(long long position);
    const T& Item(long long position) const;
    void Add(T item) { items_.push_back(std::move(item)); }
    void Remove(long long position);
    void Clear() { items_.clear(); }
    void Reserve(std::size_t n) { items_.reserve(n); }

    auto begin() { return items_.begin(); }
    auto end() { return items_.end(); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }
    T& operator[](std::size_t zeroBased) { return items_[zeroBased]; }
    const T& operator[](std::size_t zeroBased) const { return items_[zeroBased]; }

private:
    std::vector<T> items_;
};

using NodePtr = std::unique_ptr<clsStructure>;

// A structure node: a block node (a list of elements) or an element (fields and nested
// block nodes). A plain record; every rule about its contents lies with the code that
// fills it.
struct clsStructure {
    std::string Name;
    SharedText BlockStartStr;
    SharedText BlockEndStr;
    std::string id;
    Collection<NodePtr> SubStructs;
    Collection<clsStructureEntry> Entries;
    std::unique_ptr<clsFileEmu> ScriptBlock;  // block nodes only; null on elements
    bool NotDeleteable = false;
    SharedText BlockCommand;
    SharedText Specials;

    // The block's list stopped at the reader's limit of elements with data still unread
    // behind it; saving it would drop that data.
    bool StoppedAtLimit = false;

    // The node at a 1-based position of SubStructs; VbError 9 outside.
    clsStructure& Sub(long long position) { return *SubStructs.Item(position); }
    const clsStructure& Sub(long long position) const { return *SubStructs.Item(position); }
};

// The catalogue of top-level block nodes, in load order.
using FileCatalogue = Collection<NodePtr>;

} // namespace quelmar

#include "data/structure_impl.h"
