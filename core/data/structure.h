#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <string>
#include <string_view>
#include <vector>

#include "data/field_def.h"
#include "data/name_text.h"
#include "data/small_blocks.h"
#include "data/value_text.h"
#include "text/file_emu.h"
#include "text/shared_text.h"

namespace quelmar {

// A field of an element: sixteen bytes. The texts that come from the field's definition
// line are the same for every element read through that line, so the field holds only
// their number (FieldDefs); Value is the element's own.
struct clsStructureEntry {
    std::uint32_t Def = 0;
    // The 1-based number of the data file's line the value was read from; 0 for a field
    // that no data line gave (the fields of an added element).
    std::uint32_t SourceLine = 0;
    ValueText Value;

    const FieldDef& Definition() const noexcept { return FieldDefs::At(Def); }
    const SharedText& Name() const noexcept { return Definition().Name; }
    const SharedText& Typ() const noexcept { return Definition().Typ; }
    const SharedText& ParFor() const noexcept { return Definition().ParFor; }
    const SharedText& EntryCommand() const noexcept { return Definition().EntryCommand; }
    const SharedText& Specials() const noexcept { return Definition().Specials; }
    bool IsName() const noexcept { return Definition().IsName; }
    bool IsId() const noexcept { return Definition().IsId; }

    // Each gives the field the definition that differs from its own in that one part.
    void SetName(SharedText text) { change(&FieldDef::Name, std::move(text)); }
    void SetTyp(SharedText text) { change(&FieldDef::Typ, std::move(text)); }
    void SetParFor(SharedText text) { change(&FieldDef::ParFor, std::move(text)); }
    void SetEntryCommand(SharedText text) { change(&FieldDef::EntryCommand, std::move(text)); }
    void SetSpecials(SharedText text) { change(&FieldDef::Specials, std::move(text)); }
    void SetIsName(bool on) { change(&FieldDef::IsName, on); }
    void SetIsId(bool on) { change(&FieldDef::IsId, on); }

private:
    template <typename T>
    void change(T FieldDef::*part, T value)
    {
        FieldDef def = Definition();
        def.*part = std::move(value);
        Def = FieldDefs::Intern(def);
    }
};
static_assert(sizeof(clsStructureEntry) == 16);

struct clsStructure;

// What the reader used up without making a field of it, and the order in which it met an
// element's fields and nested blocks: what a save needs to give every line back. Held only
// by the nodes that have any of it; most have none.
struct KeptLines {
    // Elements whose lines the writer's usual order (fields, nested blocks, fields written
    // after the lists) would not give back: one letter per data line or nested block, in
    // the order read. 'F' the next field of Entries, 'N' the next block of SubStructs, 'K'
    // the next of Lines.
    std::string Order;
    std::vector<std::string> Lines;          // raw, without the line end
    std::vector<std::uint32_t> LineNumbers;  // of Lines; 0 for one no data line gave
    // Block nodes: the line passed over by skip_line.
    bool HasSkipped = false;
    std::string Skipped;
    std::uint32_t SkippedLine = 0;
    // The last node a data file gave: the bytes behind the last line its blocks read.
    std::string Trailing;
};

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
    static_assert(alignof(T) <= 8, "small blocks are aligned to 8 bytes");
    static constexpr std::size_t bytesFor(std::size_t n) noexcept { return sizeof(Block) + n * sizeof(T); }

    std::size_t capacity() const noexcept { return block_ ? block_->capacity : 0; }
    T* data() noexcept { return block_ ? reinterpret_cast<T*>(block_ + 1) : nullptr; }
    const T* data() const noexcept { return block_ ? reinterpret_cast<const T*>(block_ + 1) : nullptr; }

    void grow(std::size_t n)
    {
        if (n > UINT32_MAX)
            throw std::length_error("Collection");
        auto* fresh = static_cast<Block*>(SmallBlocks::Take(bytesFor(n)));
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
        SmallBlocks::Give(block_, bytesFor(capacity()));
        block_ = nullptr;
    }

    Block* block_ = nullptr;
};

using NodePtr = std::unique_ptr<clsStructure>;

// What a node takes from the definition it was read through: the markers, the definition
// line, its flags and lines. Every block node read through one definition, and every
// element of one list, has the same, so they hold one copy between them.
struct BlockDef {
    SharedText BlockStartStr;
    SharedText BlockCommand;
    SharedText Specials;
    SharedText BlockEndStr;
    // Block nodes only; never changed once read.
    std::shared_ptr<clsFileEmu> ScriptBlock;

    bool operator==(const BlockDef& other) const noexcept
    {
        return ScriptBlock == other.ScriptBlock && same(BlockStartStr, other.BlockStartStr) &&
               same(BlockCommand, other.BlockCommand) && same(Specials, other.Specials) &&
               same(BlockEndStr, other.BlockEndStr);
    }

private:
    // Most texts compared come from the same definition line: one shared text, no bytes to
    // compare.
    static bool same(const SharedText& a, const SharedText& b) noexcept { return a.c_str() == b.c_str() || a == b; }
};

// A counted reference to one BlockDef, one pointer wide; null reads as the empty
// definition. The record is never changed while another holder shares it: Edit() makes a
// copy first. The count is atomic so that trees read on different threads may share one.
class BlockDefRef {
public:
    BlockDefRef() noexcept = default;
    BlockDefRef(const BlockDefRef& other) noexcept : rep_(other.rep_) { retain(); }
    BlockDefRef(BlockDefRef&& other) noexcept : rep_(other.rep_) { other.rep_ = nullptr; }
    BlockDefRef& operator=(const BlockDefRef& other) noexcept
    {
        if (rep_ != other.rep_) {
            release();
            rep_ = other.rep_;
            retain();
        }
        return *this;
    }
    BlockDefRef& operator=(BlockDefRef&& other) noexcept
    {
        if (this != &other) {
            release();
            rep_ = other.rep_;
            other.rep_ = nullptr;
        }
        return *this;
    }
    ~BlockDefRef() { release(); }

    const BlockDef& operator*() const noexcept { return rep_ ? rep_->def : none(); }
    const BlockDef* operator->() const noexcept { return &**this; }
    bool SameAs(const BlockDefRef& other) const noexcept { return rep_ == other.rep_; }
    // The record to change, this holder's own.
    BlockDef& Edit();

private:
    struct Rep {
        std::atomic<std::uint32_t> refs;
        BlockDef def;
    };
    static const BlockDef& none() noexcept;
    void retain() noexcept
    {
        if (rep_)
            rep_->refs.fetch_add(1, std::memory_order_relaxed);
    }
    void release() noexcept
    {
        if (rep_ && rep_->refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete rep_;
        rep_ = nullptr;
    }

    Rep* rep_ = nullptr;
};

// What only some nodes carry besides their definition: a block node's flags and line
// numbers, and, in the larger BlockPart, an id that is not its id field's value and the
// lines kept with any node. Most nodes of a data set are elements without any of it (an
// element's id is read from its fields), and most block nodes need only the lines, so it
// lives apart from the node, made on first use, in the smaller form where that serves.
struct BlockLines {
    BlockDefRef Def;
    // The data lines of a nested block's start line and of the end marker that ended the
    // block; 0 when there was none, when the block was not read from a file, or for a line
    // beyond kLastLine (no file that fits in memory has that many). They share their words
    // with the flags, which keeps the part at 16 bytes.
    static constexpr std::uint32_t kLastLine = (1u << 29) - 1;
    static std::uint32_t LineOf(std::uint32_t line) noexcept { return line <= kLastLine ? line : 0; }
    std::uint32_t StartLine : 31 = 0;
    // A nested block node: its element may not be deleted from the list, only added to.
    std::uint32_t NotDeleteable : 1 = 0;
    std::uint32_t EndLine : 29 = 0;
    // The block's list stopped at the reader's limit of elements with data still unread
    // behind it; saving it would drop that data.
    std::uint32_t StoppedAtLimit : 1 = 0;
    // The block was read and ended without meeting its end marker (its count or limit was
    // reached, or read_one): a save writes no marker the next load would not read.
    std::uint32_t EndNotRead : 1 = 0;
    // BlockPart only: the element's id is BlockPart::id, not the value of its id field.
    std::uint32_t OwnId : 1 = 0;

    static void* operator new(std::size_t size) { return SmallBlocks::Take(size); }
    static void operator delete(void* part, std::size_t size) noexcept { SmallBlocks::Give(part, size); }
};

struct BlockPart : BlockLines {
    std::unique_ptr<KeptLines> Kept;  // null when the reader kept nothing
    // An element's id where it differs from its id field's value (an element added with
    // an id of its own); empty unless OwnId.
    ValueText id;

    static void* operator new(std::size_t size) { return SmallBlocks::Take(size); }
    static void operator delete(void* part, std::size_t size) noexcept { SmallBlocks::Give(part, size); }
};

// A structure node: a block node (a list of elements) or an element (fields and nested
// block nodes). A plain record; every rule about its contents lies with the code that
// fills it. Name is a shared text: the elements of one block share their default name.
// What comes from the definition (the markers, BlockCommand, Specials, ScriptBlock), the
// id and the parts only block nodes have are read through functions of the same names; the
// definition's parts and the id are written through their setters, the rest through
// Block().
struct clsStructure {
    NameText Name;
    Collection<NodePtr> SubStructs;
    Collection<clsStructureEntry> Entries;

    clsStructure() noexcept : def_() {}
    clsStructure(clsStructure&& other) noexcept;
    clsStructure& operator=(clsStructure&& other) noexcept;
    ~clsStructure()
    {
        dropTail();
        def_.~BlockDefRef();
    }

    const SharedText& BlockStartStr() const noexcept { return def()->BlockStartStr; }
    const SharedText& BlockEndStr() const noexcept { return def()->BlockEndStr; }
    const SharedText& BlockCommand() const noexcept { return def()->BlockCommand; }
    const SharedText& Specials() const noexcept { return def()->Specials; }
    // Null on elements.
    const std::shared_ptr<clsFileEmu>& ScriptBlock() const noexcept { return def()->ScriptBlock; }
    const KeptLines* Kept() const noexcept { return hasFullPart() ? fullPtr()->Kept.get() : nullptr; }
    KeptLines* Kept() noexcept { return hasFullPart() ? fullPtr()->Kept.get() : nullptr; }
    bool NotDeleteable() const noexcept { return lines().NotDeleteable; }
    bool StoppedAtLimit() const noexcept { return lines().StoppedAtLimit; }
    bool EndNotRead() const noexcept { return lines().EndNotRead; }
    std::uint32_t StartLine() const noexcept { return lines().StartLine; }
    std::uint32_t EndLine() const noexcept { return lines().EndLine; }
    // The value of the element's last field marked as its id, unless SetId gave it another.
    const ValueText& id() const noexcept
    {
        if (const ValueText* held = HeldId())
            return *held;
        return idOfFields();
    }
    // Makes `text` the element's id: held apart only while its fields say otherwise.
    void SetId(std::string_view text);
    // The id SetId made differ from the fields'; null when id() reads the fields.
    const ValueText* HeldId() const noexcept
    {
        return hasFullPart() && fullPtr()->OwnId ? &fullPtr()->id : nullptr;
    }

    void SetBlockStartStr(SharedText text) { defRef().Edit().BlockStartStr = std::move(text); }
    void SetBlockEndStr(SharedText text) { defRef().Edit().BlockEndStr = std::move(text); }
    void SetBlockCommand(SharedText text) { defRef().Edit().BlockCommand = std::move(text); }
    void SetSpecials(SharedText text) { defRef().Edit().Specials = std::move(text); }
    void SetScriptBlock(std::shared_ptr<clsFileEmu> script) { defRef().Edit().ScriptBlock = std::move(script); }

    // The definition record, to share with nodes read through the same definition.
    const BlockDefRef& Def() const noexcept { return hasPart() ? linesPtr()->Def : def_; }
    void ShareDef(const BlockDefRef& def) { defRef() = def; }

    // Null for a node that carries none of it.
    const BlockLines* Part() const noexcept { return hasPart() ? linesPtr() : nullptr; }
    // The node's part, made or made larger where needed.
    BlockLines& Lines();
    BlockPart& Block();
    KeptLines& Keep()
    {
        BlockPart& b = Block();
        if (!b.Kept)
            b.Kept = std::make_unique<KeptLines>();
        return *b.Kept;
    }

    // Nodes come from a pool of equal slots: a data set holds hundreds of thousands of
    // them, and the general heap would add its bookkeeping to each. Slots of freed nodes
    // are reused; the pool's memory stays with the program.
    static void* operator new(std::size_t size);
    static void operator delete(void* node, std::size_t size) noexcept;

    // The node at a 1-based position of SubStructs; VbError 9 outside.
    clsStructure& Sub(long long position) { return *SubStructs.Item(position); }
    const clsStructure& Sub(long long position) const { return *SubStructs.Item(position); }

private:
    std::uintptr_t bits() const noexcept
    {
        std::uintptr_t b;
        std::memcpy(&b, &def_, sizeof b);
        return b;
    }
    bool hasPart() const noexcept { return (bits() & kHasPart) != 0; }
    bool hasFullPart() const noexcept { return (bits() & kFullPart) != 0; }
    BlockLines* linesPtr() const noexcept { return reinterpret_cast<BlockLines*>(partBits_ & ~kTags); }
    BlockPart* fullPtr() const noexcept { return static_cast<BlockPart*>(linesPtr()); }
    BlockDefRef& defRef() noexcept { return hasPart() ? linesPtr()->Def : def_; }
    const BlockDefRef& def() const noexcept { return Def(); }
    const BlockLines& lines() const noexcept { return hasPart() ? *linesPtr() : none(); }
    static const BlockLines& none() noexcept;
    const ValueText& idOfFields() const noexcept;
    // Leaves the node without a part, holding a null definition reference or none at all.
    void dropTail() noexcept;

    // One word: the definition reference of a node without a part (most elements hold
    // nothing else of their own), or the address of its own part, which then holds the
    // reference, plus kHasPart, plus kFullPart for a BlockPart. A reference is a pointer to
    // an address of a multiple of 8, or null, and so is a part.
    static constexpr std::uintptr_t kHasPart = 1;
    static constexpr std::uintptr_t kFullPart = 2;
    static constexpr std::uintptr_t kTags = kHasPart | kFullPart;
    union {
        BlockDefRef def_;
        std::uintptr_t partBits_;
    };
};
static_assert(sizeof(BlockDefRef) == sizeof(std::uintptr_t) && alignof(BlockDefRef) <= alignof(std::uintptr_t));
static_assert(sizeof(clsStructure) == 32, "a data set holds hundreds of thousands of nodes");
static_assert(sizeof(BlockLines) == 16 && sizeof(BlockPart) == 32);

// Keeps `order` (the letters of KeptLines::Order, as an element was read or built) with E
// when the writer's usual order would not give E's lines back in it.
void KeepReadOrder(clsStructure& E, std::string_view order);

// The first data line a node was read from: its start line, else its first field's line,
// else that of what lies below it; 0 for a node that no data line gave.
std::uint32_t FirstSourceLine(const clsStructure& node);

// The catalogue of top-level block nodes, in load order.
using FileCatalogue = Collection<NodePtr>;

} // namespace quelmar

#include "data/structure_impl.h"
