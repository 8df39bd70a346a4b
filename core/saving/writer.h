#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data/structure.h"
#include "saving/text_pieces.h"

namespace quelmar {

struct AppContext;
struct LoadedSource;
struct WriteCheck;

// "Save Changes to shown file". True after a save that fully succeeded ("Done." shown);
// false after a refusal or a failure, whose message has been shown and which left the data
// file as it was.
bool menFileSave(AppContext& ctx);

// What a save that keeps the layout writes lines from: the bytes of the data file as the
// load read them, and where each of its lines starts (DataFileReader's LineStarts).
struct SaveLayout {
    std::shared_ptr<const std::string> Bytes;
    std::vector<std::size_t> Starts;
};

// The text a save writes: held whole, or for a data file of AppContext::SaveInPiecesFrom bytes
// or more (whose save the writer's notes settle) made anew piece by piece each time it is
// written or compared, a few pieces held at a time. The tree must not change while it is used.
class SaveText final : public TextPieces {
public:
    void Write(const Sink& sink) const override;
    const std::string* Whole() const override { return pieces_ ? nullptr : &Text; }
    std::uint64_t Size() const { return pieces_ ? size_ : Text.size(); }
    // HashBytes of a text made in pieces, worked out while the writer's notes were taken.
    std::uint64_t PiecesHash() const { return hash_; }

    std::string Text;  // the whole text, when held

private:
    friend bool CheckedSaveText(AppContext& ctx, const clsStructure& S, const std::string& path, SaveText& out);
    AppContext* ctx_ = nullptr;
    const clsStructure* node_ = nullptr;
    SaveLayout layout_;
    bool keepLayout_ = false;
    std::size_t pieces_ = 0;  // ranges of the top block's elements; 0 while the text is held
    std::size_t reserve_ = 0;
    std::uint64_t size_ = 0;
    std::uint64_t hash_ = 0;
    mutable std::vector<std::string> spares_;  // the ranges' strings, kept from one making to the next
};

// The text a save of top-level node S to `path` writes, into `out`, once the tree passed the
// checks that need no file: every list read completely, and the text reads back as the tree
// is. False after a refusal, which has been shown; nothing is written then.
bool CheckedSaveText(AppContext& ctx, const clsStructure& S, const std::string& path, SaveText& out);

// The layout of the file top-level node S was loaded from; empty when S was not loaded.
SaveLayout LayoutOf(AppContext& ctx, const clsStructure& S);

// The text the save writes for top-level node S (with the nodes its "writefirst:" names):
// in the game's format, or with `layout` keeping every line as it was read where it can.
// With `check`, the writer notes whether the next load would read the text as the tree is.
// The elements of a big top block are written by several threads at once; the text and the
// notes are those of one writer going through the file from the top. The tree must not
// change meanwhile.
std::string BuildSaveText(AppContext& ctx, const clsStructure& S, const SaveLayout* layout = nullptr,
                          WriteCheck* check = nullptr);

// Whether the next load would read `text`, written for S with `check` (as BuildSaveText
// filled it), as the tree is now:
// "" when it would, else the first difference. The writer's notes settle it where they can;
// otherwise (and for a definition changed since the load, or a file whose other blocks the
// save leaves out) the text is read back whole, and *readBackWhole says so.
std::string SaveTextDifference(AppContext& ctx, const clsStructure& S, const std::string& text,
                               const WriteCheck& check, bool* readBackWhole = nullptr);
// Whether the writer's notes alone settle the save of S (no second load of the text).
bool SettledByTheWritersNotes(AppContext& ctx, const clsStructure& S, const WriteCheck& check);

// The data file top-level node S was loaded from; null for a node no load gave.
const LoadedSource* SourceOf(AppContext& ctx, const clsStructure& S);

// Appends the lines of St's elements and everything below them to `out`.
void WriteStructure(AppContext& ctx, const clsStructure& St, std::string& out);
std::string GetComment(const clsStructureEntry& e);
std::string Tabs(int Count);

} // namespace quelmar
