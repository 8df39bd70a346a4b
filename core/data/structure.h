#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <stdexcept>
#include <type_traits>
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
    // The 1-based number of the data file's line the value was read from; 0 for a field
    // that no data line gave (the fields of an added element).
    std::uint32_t SourceLine = 0;
    SharedText Specials;
};

struct clsStructure;

// An ordered collection whose positions count from 1, as everywhere in the data model.
// One pointer wide, and no storage at all while empty: a data set holds one pair of these
// per node, most of them empty (a block node has no fields, most elements no nested block).
template <typename T>
class Collection {
public:
    using value_type = T;
    using iterator = T*;
    using const_iterator = const T*;

    Collection() noexcept = default;
    Collection(Collection&& other) noexcept : block_(other.block_) { other.block_ = nullptr; }
    Collection& operator=(Collection&& other) noexcept
    {
        if (this != &other) {
            destroy();
            block_ = other.block_;
            other.block_ = nullptr;
        }
        return *this;
    }
    Collection(const Collection& other)
        requires std::is_copy_constructible_v<T>
    {
        Reserve(other.Count());
        for (const T& item : other)
            Add(item);
    }
    Collection& operator=(const Collection& other)
        requires std::is_copy_constructible_v<T>
    {
        if (this != &other) {
            Collection copy(other);
            *this = std::move(copy);
        }
        return *this;
    }
    ~Collection() { destroy(); }

    std::size_t Count() const noexcept { return block_ ? block_->size : 0; }
    bool Empty() const noexcept { return Count() == 0; }
    // Positions from 1; VbError 9 outside.
    T& Item(long long position);
    const T& Item(long long position) const;
    void Add(T item)
    {
        if (Count() == capacity())
            grow(Count() == 0 ? 1 : 2 * Count());
        ::new (static_cast<void*>(data() + block_->size)) T(std::move(item));
        ++block_->size;
    }
    void Remove(long long position);
    void Clear() noexcept { destroy(); }
    void Reserve(std::size_t n)
    {
        if (n > capacity())
            grow(n);
    }

    T* begin() noexcept { return data(); }
    T* end() noexcept { return data() + Count(); }
    const T* begin() const noexcept { return data(); }
    const T* end() const noexcept { return data() + Count(); }
    T& operator[](std::size_t zeroBased) { return data()[zeroBased]; }
    const T& operator[](std::size_t zeroBased) const { return data()[zeroBased]; }

private:
    // The items follow the header in the same allocation.
    struct alignas(T) Block {
        std::uint32_t size;
        std::uint32_t capacity;
    };
    static_assert(sizeof(Block) % alignof(T) == 0);

    std::size_t capacity() const noexcept { return block_ ? block_->capacity : 0; }
    T* data() noexcept { return block_ ? reinterpret_cast<T*>(block_ + 1) : nullptr; }
    const T* data() const noexcept { return block_ ? reinterpret_cast<const T*>(block_ + 1) : nullptr; }

    void grow(std::size_t n)
    {
        if (n > UINT32_MAX)
            throw std::length_error("Collection");
        auto* fresh = static_cast<Block*>(::operator new(sizeof(Block) + n * sizeof(T)));
        fresh->size = 0;
        fresh->capacity = static_cast<std::uint32_t>(n);
        T* to = reinterpret_cast<T*>(fresh + 1);
        for (std::size_t i = 0; i < Count(); ++i) {
            ::new (static_cast<void*>(to + i)) T(std::move(data()[i]));
            ++fresh->size;
        }
        destroy();
        block_ = fresh;
    }
    void destroy() noexcept
    {
        if (!block_)
            return;
        std::destroy(begin(), end());
        ::operator delete(block_);
        block_ = nullptr;
    }

    Block* block_ = nullptr;
};

using NodePtr = std::unique_ptr<clsStructure>;

// A structure node: a block node (a list of elements) or an element (fields and nested
// block nodes). A plain record; every rule about its contents lies with the code that
// fills it. Name and id are shared texts: the elements of one block share their default
// name, and most have no id.
struct clsStructure {
    SharedText Name;
    SharedText BlockStartStr;
    SharedText BlockEndStr;
    SharedText id;
    Collection<NodePtr> SubStructs;
    Collection<clsStructureEntry> Entries;
    std::unique_ptr<clsFileEmu> ScriptBlock;  // block nodes only; null on elements
    bool NotDeleteable = false;
    SharedText BlockCommand;
    SharedText Specials;

    // The block's list stopped at the reader's limit of elements with data still unread
    // behind it; saving it would drop that data.
    bool StoppedAtLimit = false;

    // Nodes come from a pool of equal slots: a data set holds hundreds of thousands of
    // them, and the general heap would add its bookkeeping to each. Slots of freed nodes
    // are reused; the pool's memory stays with the program.
    static void* operator new(std::size_t size);
    static void operator delete(void* node, std::size_t size) noexcept;

    // The node at a 1-based position of SubStructs; VbError 9 outside.
    clsStructure& Sub(long long position) { return *SubStructs.Item(position); }
    const clsStructure& Sub(long long position) const { return *SubStructs.Item(position); }
};

// The catalogue of top-level block nodes, in load order.
using FileCatalogue = Collection<NodePtr>;

} // namespace quelmar

#include "data/structure_impl.h"
