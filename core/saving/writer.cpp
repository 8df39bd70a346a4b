#include "saving/writer.h"

#include <algorithm>
#include <thread>

#include "data/data_reader.h"
#include "data/loader.h"

#include "app/context.h"
#include "messages.h"
#include "saving/disk_record.h"
#include "saving/file_system.h"
#include "saving/read_back.h"
#include "saving/save_file.h"
#include "saving/text_writer.h"
#include "text/parser.h"

namespace quelmar {

using savetext::TextWriter;
using savetext::withoutLineEnd;

namespace {

bool hasFlag(const SharedText& specials, std::string_view flag)
{
    return !specials.empty() && specials.find(flag) != std::string::npos;
}

std::vector<const clsStructure*> writtenFirst(AppContext& ctx, const clsStructure& S)
{
    static constexpr std::string_view kWriteFirst = "writefirst:";
    std::vector<const clsStructure*> nodes;
    const std::string& specials = S.Specials().str();
    if (specials.compare(0, kWriteFirst.size(), kWriteFirst) != 0)
        return nodes;
    const std::string_view T = std::string_view(specials).substr(kWriteFirst.size());
    for (const auto& X : ctx.Files)
        if (EqualsNoCase(X->Name, T))
            nodes.push_back(X.get());
    return nodes;
}

} // namespace

std::string Tabs(int Count)
{
    return Count > 0 ? std::string(static_cast<std::size_t>(Count) * 2, ' ') : std::string();
}

std::string GetComment(const clsStructureEntry& e)
{
    if (hasFlag(e.Specials(), "no_comment"))
        return std::string();
    return std::string(";//") + e.Name();
}

void WriteStructure(AppContext& ctx, const clsStructure& St, std::string& out)
{
    TextWriter(ctx.WriteLevel, out, nullptr).blockLines(St, ctx.WriteLevel == 0 && !St.BlockStartStr().empty());
}

SaveLayout LayoutOf(AppContext& ctx, const clsStructure& S)
{
    SaveLayout layout;
    for (auto& source : ctx.LoadedSources)
        if (std::find(source.Nodes.begin(), source.Nodes.end(), &S) != source.Nodes.end() &&
            BytesAsLoaded(ctx, source)) {
            layout.Bytes = source.Bytes;
            layout.Starts = LineStarts(*source.Bytes);
        }
    return layout;
}

namespace {

// Blocks with fewer elements are written by one thread: the others would cost more to
// start than they save.
constexpr std::size_t kSpreadFrom = 1024;
// Nor are the texts of files bigger than this spread: each range's text is held on its own
// until it is joined, and a save's memory must stay a small multiple of the file.
constexpr std::size_t kSpreadUpTo = std::size_t(64) << 20;
constexpr unsigned kMostThreads = 6;

unsigned threadsFor(const clsStructure& S, std::size_t bytes)
{
    if (S.SubStructs.Count() < kSpreadFrom || bytes > kSpreadUpTo)
        return 1;
    return std::clamp(std::thread::hardware_concurrency(), 1u, kMostThreads);
}

// A text handed on in pieces goes out in ranges of elements of about this many bytes.
constexpr std::size_t kPieceBytes = std::size_t(1) << 19;

// Where the text goes when it is handed on piece by piece as it is made.
struct HandedOn {
    const TextPieces::Sink& Sink;
    std::size_t Pieces;
    std::vector<std::string>& Spares;
};

std::string writeSaveText(AppContext& ctx, const clsStructure& S, const SaveLayout* layout, WriteCheck* check,
                          std::size_t reserve, unsigned threads, bool& redo, const HandedOn* handedOn = nullptr)
{
    std::string out;
    // Handed on, the string holds only the lines before and after the elements.
    out.reserve(handedOn ? std::min(reserve, std::size_t(1) << 16) : reserve);
    TextWriter w(ctx.WriteLevel, out, layout, check);
    // A start marker the reader does not pass over, or a count it never reads.
    if (check && ((!S.BlockStartStr().empty() && !ContainsNoCase(S.Specials().str(), "skip_line")) ||
                  ContainsNoCase(S.Specials().str(), "lista")))
        check->NeedsFullReadBack = true;
    for (const clsStructure* X : writtenFirst(ctx, S)) {
        w.blockLines(*X, false);
        if (!X->BlockEndStr().empty() && !X->EndNotRead())
            w.line(0, X->BlockEndStr(), X->EndLine());
    }
    if (!S.BlockStartStr().empty())
        w.line(0, S.BlockStartStr(), S.Kept() ? S.Kept()->SkippedLine : 0);
    if (handedOn)
        w.handOnInPieces(handedOn->Sink, handedOn->Pieces, reserve / handedOn->Pieces, threads, handedOn->Spares);
    else
        w.spreadOver(threads);
    w.blockLines(S, !S.BlockStartStr().empty());
    if (!S.BlockEndStr().empty() && !S.EndNotRead())
        w.line(0, S.BlockEndStr(), S.EndLine());
    if (S.Kept() && !S.Kept()->Trailing.empty()) {
        const std::string_view trailing = S.Kept()->Trailing;
        if (layout) {
            w.raw(trailing);
        } else {
            // In the game's format every line ends with CR LF, these too.
            const std::vector<std::size_t> starts = LineStarts(trailing);
            for (std::size_t n = 0; n + 1 < starts.size(); ++n)
                w.line(0, withoutLineEnd(trailing.substr(starts[n], starts[n + 1] - starts[n])), 0);
        }
    }
    w.finish();
    redo = w.helperFoundProblem();
    return out;
}

} // namespace

std::string BuildSaveText(AppContext& ctx, const clsStructure& S, const SaveLayout* layout, WriteCheck* check)
{
    // The text is about as long as the file it was read from: one allocation, no regrowth.
    std::size_t bytes = 0;
    if (const LoadedSource* source = SourceOf(ctx, S))
        bytes = static_cast<std::size_t>(source->Size);
    const std::size_t reserve = bytes ? bytes + bytes / 8 + 64 : 0;
    const WriteCheck given = check ? *check : WriteCheck();
    bool redo = false;
    std::string out = writeSaveText(ctx, S, layout, check, reserve, threadsFor(S, bytes), redo);
    if (redo) {
        // The problem's message is the one a single writer gives.
        *check = given;
        out = std::string();
        out = writeSaveText(ctx, S, layout, check, reserve, 1, redo);
    }
    return out;
}

namespace {

// The threads that make a text handed on in pieces: the bound of kSpreadUpTo is for texts
// held whole.
unsigned threadsInPieces(const clsStructure& S)
{
    if (S.SubStructs.Count() < kSpreadFrom)
        return 1;
    return std::clamp(std::thread::hardware_concurrency(), 1u, kMostThreads);
}

// Ranges of about kPieceBytes each, and a few per thread, so that a thread slowed by the rest
// of the machine holds up the others by little.
std::size_t piecesFor(const clsStructure& S, std::size_t bytes)
{
    constexpr std::size_t kRangesPerThread = 4;
    return std::max<std::size_t>({1, bytes / kPieceBytes, threadsInPieces(S) * kRangesPerThread});
}

} // namespace

void SaveText::Write(const Sink& sink) const
{
    if (!pieces_) {
        if (!Text.empty())
            sink(Text);
        return;
    }
    bool redo = false;
    const HandedOn handedOn{sink, pieces_, spares_};
    writeSaveText(*ctx_, *node_, keepLayout_ ? &layout_ : nullptr, nullptr, reserve_, threadsInPieces(*node_), redo,
                  &handedOn);
}

const LoadedSource* SourceOf(AppContext& ctx, const clsStructure& S)
{
    for (const auto& s : ctx.LoadedSources)
        if (std::find(s.Nodes.begin(), s.Nodes.end(), &S) != s.Nodes.end())
            return &s;
    return nullptr;
}

namespace {

// The save writes every node its data file gave, in their order.
bool WritesWholeFile(AppContext& ctx, const clsStructure& S, const LoadedSource& source)
{
    std::vector<const clsStructure*> written = writtenFirst(ctx, S);
    written.push_back(&S);
    std::vector<const clsStructure*> file;
    for (const auto& node : ctx.Files)
        if (std::find(source.Nodes.begin(), source.Nodes.end(), node.get()) != source.Nodes.end())
            file.push_back(node.get());
    return written == file && file.size() == source.Nodes.size();
}

// A var line computed from variables can give another value each time it is read, and the
// lines that use it another meaning: the writer's notes do not follow such a definition.
bool VariablesFollowTheReading(const std::string& definition)
{
    return AnyCleanLine(definition, [](std::string_view line) {
        return line.size() > 3 && BeginsWithVar(line) && line.find('%') != std::string_view::npos;
    });
}

bool DefinitionChanged(AppContext& ctx, const LoadedSource& source)
{
    std::string now;
    return !ReadWholeFile(ctx.ProgramFile(source.Name + ".cfg"), now) || now != source.Definition;
}

} // namespace

bool SettledByTheWritersNotes(AppContext& ctx, const clsStructure& S, const WriteCheck& check)
{
    const LoadedSource* source = SourceOf(ctx, S);
    if (!source || !check.Problem.empty())
        return true;
    return !check.Incomplete && !check.NeedsFullReadBack && WritesWholeFile(ctx, S, *source) &&
           !DefinitionChanged(ctx, *source) && !VariablesFollowTheReading(source->Definition);
}

std::string SaveTextDifference(AppContext& ctx, const clsStructure& S, const std::string& text,
                               const WriteCheck& check, bool* readBackWhole)
{
    const bool settled = SettledByTheWritersNotes(ctx, S, check);
    if (readBackWhole)
        *readBackWhole = !settled;
    if (settled)
        return SourceOf(ctx, S) ? check.Problem : std::string();  // a node no load gave: nothing to compare with
    return ReadBackDifference(ctx, S, text);
}

bool menFileSave(AppContext& ctx) { return SaveFileNode(ctx, ctx.ShownFileIndex, true); }

bool CheckedSaveText(AppContext& ctx, const clsStructure& S, const std::string& path, SaveText& out)
{
    SaveLayout layout;
    if (ctx.KeepLayout)
        layout = LayoutOf(ctx, S);
    const SaveLayout* kept = ctx.KeepLayout ? &layout : nullptr;
    WriteCheck check;
    check.FileName = S.Name.str();
    const LoadedSource* source = SourceOf(ctx, S);
    const std::size_t bytes = source ? static_cast<std::size_t>(source->Size) : 0;
    // A big file's text is made here only for the writer's notes, its size and its hash, and
    // made again as it is written: it is never held whole.
    bool inPieces = bytes > 0 && bytes >= ctx.SaveInPiecesFrom;
    std::string text;
    if (inPieces) {
        StreamHash hash;
        std::uint64_t size = 0;
        const TextPieces::Sink sink = [&](std::string_view piece) {
            hash.Add(piece.data(), piece.size());
            size += piece.size();
        };
        bool redo = false;
        const HandedOn handedOn{sink, piecesFor(S, bytes), out.spares_};
        writeSaveText(ctx, S, kept, &check, bytes + bytes / 8 + 64, threadsInPieces(S), redo, &handedOn);
        out.size_ = size;
        out.hash_ = hash.Value();
    } else {
        text = BuildSaveText(ctx, S, kept, &check);
    }
    if (check.Incomplete) {
        ctx.MsgBox(msg::CouldntSave + path + ": " + msg::NotReadCompletely, MsgButtons::OK, MsgIcon::Critical);
        return false;
    }
    const bool exists = ctx.FS.FileExists(path);
    if (inPieces && exists && !(check.Problem.empty() && SettledByTheWritersNotes(ctx, S, check))) {
        // A refusal names the first line as the writer of the whole text numbers it, and a
        // form the notes do not follow is read back from the whole text (a second tree of the
        // file, which costs more than its text): both take the text held whole, as any save
        // that is not handed on in pieces.
        inPieces = false;
        std::vector<std::string>().swap(out.spares_);
        check = WriteCheck();
        check.FileName = S.Name.str();
        text = BuildSaveText(ctx, S, kept, &check);
    }
    // Definitions with lines the writer cannot reproduce would give a file whose every later
    // line is read for the wrong field; such a save is refused before anything is touched.
    // The writer's own notes settle most saves; other forms are read back whole.
    const std::string difference =
        exists && !inPieces ? SaveTextDifference(ctx, S, text, check) : std::string();
    if (!difference.empty()) {
        ctx.MsgBox(msg::CouldntSave + path + ": " + msg::WouldNotReadBack + difference + "." + msg::CrLf +
                       msg::NothingWritten,
                   MsgButtons::OK, MsgIcon::Critical);
        return false;
    }
    if (inPieces) {
        out.ctx_ = &ctx;
        out.node_ = &S;
        out.layout_ = std::move(layout);
        out.keepLayout_ = ctx.KeepLayout;
        out.reserve_ = bytes + bytes / 8 + 64;
        out.pieces_ = piecesFor(S, bytes);
    } else {
        out.Text = std::move(text);
    }
    return true;
}

} // namespace quelmar
