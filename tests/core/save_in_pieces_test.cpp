// A data file too big to hold its save text whole is written to the disk piece by piece as
// the text is made, and made again to be compared with what lies there. Each test runs the
// same save twice, once with the text held whole and once in pieces (the threshold set to a
// byte), and the two must end alike: what was returned, every message and question, every
// file of the data folder byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <new>

#include "app/context.h"
#include "data/loader.h"
#include "data/new_entry.h"
#include "failing_fs.h"
#include "fixture.h"
#include "messages.h"
#include "saving/disk_record.h"
#include "saving/writer.h"
#include "scripted_ui.h"

using namespace quelmar;
using quelmar::test::CrLf;
using quelmar::test::FailingFileSystem;
using quelmar::test::kSep;
using Op = quelmar::test::FailingFileSystem::Op;

namespace {

constexpr int kElements = 6000;  // enough for the writer's threads

// A kept var line, a comment-less field, a nested block with markers, a field written after
// the lists, text behind the end marker.
const std::string kDef = CrLf({"h t.dat end=E", "int id is_id", "var x=1", "str n is_name",
                               "str d special=no_comment", "begin_struct l start=s end=f", "int v", "end_struct",
                               "int late special=write_after_lists", "end_struct"},
                              false);

// `elements` elements in the game's format, or (`odd`) with other indentation and comments
// on some lines.
std::string dataOf(int elements, bool odd)
{
    std::string data;
    for (int i = 1; i <= elements; ++i) {
        const std::string id = std::to_string(i);
        const bool mangled = odd && i % 3 == 0;
        data += mangled ? "\t" + id + ";// the id\r\n" : "  " + id + ";//id\r\n";
        data += "  kept line " + id + "\r\n";
        data += "  name" + id + ";//n\r\n";
        data += mangled ? "      desc of " + id + ";note\r\n" : "  desc of " + id + "\r\n";
        data += "  s\r\n    " + std::to_string(i % 7) + ";//v\r\n  f\r\n";
        data += "  " + std::to_string(i * 3) + ";//late\r\n";
    }
    return data + "E\r\nnotes behind the end marker\r\n";
}

// The real file operations, failing where FailingFileSystem is told to, and with `Alter`
// changing the bytes of a write of the text on their way to the disk (or throwing) when set.
// The writes of the text (not of a backup's copy, whose name holds ".bak") are counted
// from 1.
class PiecesFileSystem : public FailingFileSystem {
public:
    std::function<void(int write, std::string& bytes)> Alter;
    int Writes = 0;      // every write
    int TextWrites = 0;  // of the text

    void Write(int handle, const std::string& path, const char* data, std::size_t size) override
    {
        ++Writes;
        if (path.find(".bak") != std::string::npos) {
            FailingFileSystem::Write(handle, path, data, size);
            return;
        }
        ++TextWrites;
        if (!Alter) {
            FailingFileSystem::Write(handle, path, data, size);
            return;
        }
        std::string bytes(data, size);
        Alter(TextWrites, bytes);
        FailingFileSystem::Write(handle, path, bytes.data(), bytes.size());
    }
};

struct PiecesSet {
    quelmar::test::TempDataSet Set;
    quelmar::test::ScriptedUI UI;
    PiecesFileSystem FS;
    AppContext Ctx{UI, FS};
    std::string Data;

    PiecesSet(bool inPieces, const std::string& data, bool keepLayout = false) : Data(data)
    {
        Ctx.ProgramDir = Set.ProgramDir;
        Ctx.DataPath = Set.DataDir;
        Ctx.Parser.Clock = [] { return std::time_t(1700000000); };
        Ctx.SaveInPiecesFrom = inPieces ? 1 : std::numeric_limits<std::size_t>::max();
        Ctx.KeepLayout = keepLayout;
        Set.Single("t", kDef, data);
        EXPECT_FALSE(LoadAllFiles(Ctx));
        Ctx.ShownFileIndex = 1;
    }
    clsStructure& File() { return *Ctx.Files.Item(1); }
    std::string Path() const { return Set.DataDir + kSep + "t.dat"; }
};

// How a save ended, as the user and the data folder see it.
struct Outcome {
    bool Saved = false;
    std::vector<std::string> Messages;
    std::vector<std::string> Questions;
    std::map<std::string, std::string> Folder;  // name: bytes
    int Writes = 0;
    int TextWrites = 0;

    bool operator==(const Outcome& o) const
    {
        return Saved == o.Saved && Messages == o.Messages && Questions == o.Questions && Folder == o.Folder;
    }
};

std::ostream& operator<<(std::ostream& out, const Outcome& o)
{
    out << (o.Saved ? "saved" : "not saved") << ", " << o.TextWrites << " writes of the text;";
    for (const auto& m : o.Messages)
        out << " message \"" << m << "\";";
    for (const auto& q : o.Questions)
        out << " question \"" << q << "\";";
    for (const auto& [name, bytes] : o.Folder)
        out << " " << name << " (" << bytes.size() << " bytes)";
    return out;
}

Outcome outcomeOf(PiecesSet& s, bool saved)
{
    Outcome o;
    o.Saved = saved;
    for (const auto& m : s.UI.Messages)
        o.Messages.push_back(m.Text);
    for (const auto& q : s.UI.Questions)
        o.Questions.push_back(q.Text);
    for (const auto& e : std::filesystem::directory_iterator(s.Set.DataDir))
        o.Folder[e.path().filename().string()] = quelmar::test::ReadFile(e.path().string());
    o.Writes = s.FS.Writes;
    o.TextWrites = s.FS.TextWrites;
    return o;
}

using Arrange = std::function<void(PiecesSet&)>;

// The save of a set made by `data` and changed by `arrange`, in pieces or held whole. The
// data folder's path differs between the two sets: it is written as "DATA" in the outcome.
Outcome saveOf(bool inPieces, const Arrange& arrange, bool keepLayout = false, const std::string& data = dataOf(kElements, false))
{
    PiecesSet s(inPieces, data, keepLayout);
    arrange(s);
    s.FS.Log.clear();
    s.FS.Writes = 0;
    s.FS.TextWrites = 0;
    Outcome o = outcomeOf(s, menFileSave(s.Ctx));
    for (auto* texts : {&o.Messages, &o.Questions})
        for (std::string& text : *texts)
            for (std::size_t at; (at = text.find(s.Set.DataDir)) != std::string::npos;)
                text.replace(at, s.Set.DataDir.size(), "DATA");
    return o;
}

// ---------------------------------------------------------------------------------------
// Saves that succeed or are refused: the same in pieces as held whole.

struct SaveCase {
    const char* Name;
    Arrange Change;
    bool KeepLayout = false;
    bool Odd = false;  // other indentation and comments in the data file
    int Elements = kElements;
};

void renameOne(PiecesSet& s)
{
    s.File().Sub(static_cast<long long>(s.File().SubStructs.Count()) - 1).Entries.Item(2).Value = "renamed";
}

const SaveCase kSaveCases[] = {
    {"Unchanged", [](PiecesSet&) {}},
    {"ValueEdited", renameOne},
    {"ValueEditedKeepingTheLayout", renameOne, true, true},
    {"UnchangedKeepingTheLayout", [](PiecesSet&) {}, true, true},
    {"ElementAdded", [](PiecesSet& s) { BuildNewEntry(s.Ctx, s.File()); }},
    {"ElementDeleted", [](PiecesSet& s) { s.File().SubStructs.Remove(kElements / 2); }},
    {"FewElementsOneThread", renameOne, false, false, 10},
    {"AFaultNearTheEnd", [](PiecesSet& s) { s.File().Sub(kElements - 10).Entries.Item(3).Value = "x;y"; }},
    {"TwoFaultsTheFirstNamed",
     [](PiecesSet& s) {
         s.File().Sub(kElements - 10).Entries.Item(3).Value = "x;y";
         s.File().Sub(kElements / 2).Entries.Item(3).Value = "p;q";
     }},
    {"AFaultInAnAddedElementNamedByItsNewLine",
     [](PiecesSet& s) {
         BuildNewEntry(s.Ctx, s.File());
         s.File().Sub(kElements + 1).Entries.Item(3).Value = "new;one";
     }},
    {"AFirstLineThatWouldEndTheList", [](PiecesSet& s) { s.File().Sub(kElements - 2).Entries.Item(1).Value = "E"; }},
    {"ANestedListNotReadToItsEnd", [](PiecesSet& s) { s.File().Sub(kElements - 100).Sub(1).Block().StoppedAtLimit = true; }},
    {"AnElementWithoutALineReadBackWhole",
     [](PiecesSet& s) {
         clsStructure& empty = s.File().Sub(kElements - 100);
         empty.Entries.Clear();
         empty.SubStructs.Clear();
         empty.Block().Kept.reset();
     }},
    {"ADefinitionChangedSinceTheLoadReadBackWhole",
     [](PiecesSet& s) { s.Set.Program("t.cfg", kDef + "\r\n"); }},
    {"ChangedOnDiskAskedAndDeclined",
     [](PiecesSet& s) {
         s.Set.Data("t.dat", s.Data + "x");
         s.UI.ButtonAnswers = {1};
     }},
};

void PrintTo(const SaveCase& c, std::ostream* out) { *out << c.Name; }

class SaveInPieces : public ::testing::TestWithParam<SaveCase> {};

TEST_P(SaveInPieces, EndsAsTheSaveOfTheTextHeldWhole)
{
    const SaveCase& c = GetParam();
    const std::string data = dataOf(c.Elements, c.Odd);
    const Outcome whole = saveOf(false, c.Change, c.KeepLayout, data);
    const Outcome pieces = saveOf(true, c.Change, c.KeepLayout, data);
    EXPECT_EQ(pieces, whole) << "in pieces: " << pieces << "\nwhole: " << whole;
    EXPECT_LE(whole.TextWrites, 1);
    if (whole.Saved && c.Elements == kElements) {
        EXPECT_GT(pieces.TextWrites, 2) << "the text did not go to the disk in pieces";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SaveInPieces, ::testing::ValuesIn(kSaveCases),
                         [](const ::testing::TestParamInfo<SaveCase>& info) { return std::string(info.param.Name); });

// The text handed out in pieces is the text held whole, as often as it is asked for, in
// pieces that are each a small part of it; its size and hash are the text's. The next save
// knows the file as its own (no question that another program changed it).
TEST(SaveInPiecesText, IsTheWholeTextInSmallPiecesAndTheRecordKnowsIt)
{
    PiecesSet s(true, dataOf(kElements, false));
    renameOne(s);
    const std::string meant = BuildSaveText(s.Ctx, s.File());
    SaveText text;
    ASSERT_TRUE(CheckedSaveText(s.Ctx, s.File(), s.Path(), text));
    ASSERT_EQ(text.Whole(), nullptr);
    EXPECT_EQ(text.Size(), meant.size());
    EXPECT_EQ(text.PiecesHash(), HashBytes(meant.data(), meant.size()));
    for (int round = 0; round < 2; ++round) {
        std::string joined;
        std::size_t pieces = 0, biggest = 0;
        text.Write([&](std::string_view piece) {
            EXPECT_FALSE(piece.empty());
            joined += piece;
            ++pieces;
            biggest = std::max(biggest, piece.size());
        });
        EXPECT_EQ(joined, meant);
        EXPECT_GE(pieces, 4u);
        EXPECT_LE(biggest, meant.size() / 3);
    }

    ASSERT_TRUE(menFileSave(s.Ctx));
    EXPECT_EQ(s.Set.ReadData("t.dat"), meant);
    EXPECT_EQ(s.Ctx.DiskRecords[s.Path()].Hash, HashBytes(meant.data(), meant.size()));
    s.File().Sub(2).Entries.Item(2).Value = "again";
    s.UI.Messages.clear();
    ASSERT_TRUE(menFileSave(s.Ctx));
    EXPECT_TRUE(s.UI.Questions.empty());
    EXPECT_EQ(s.Set.ReadData("t.dat.bak"), meant);
}

// ---------------------------------------------------------------------------------------
// A failing disk at every step: the message, the data file and the folder as when the text
// is held whole. A write that fails after the first piece went to the disk ends as a failing
// first write does.

struct FailureCase {
    const char* Name;
    Op Operation;
    int Nth;       // the call that fails; in pieces, 0 for the last write of the text; -1 none
    int WholeNth;  // the same failure when the text is held whole
    bool Linked;   // the data file has a further name, and the save writes into it
};

// Writing into a linked file, the writes are counted from the text's first: the backup's
// copy is written before it.
const FailureCase kFailureCases[] = {
    {"CreatingTheNewFile", Op::CreateNew, 1, 1, false},
    {"TheFirstWrite", Op::Write, 1, 1, false},
    {"TheSecondWrite", Op::Write, 2, 1, false},
    {"TheLastWrite", Op::Write, 0, 1, false},
    {"TheFlush", Op::Flush, 1, 1, false},
    {"TheClose", Op::Close, 1, 1, false},
    {"TheBackupsLink", Op::HardLink, 1, 1, false},
    {"TheRenameOfTheNewFile", Op::Rename, 1, 1, false},
    {"TheRenameOfTheBackup", Op::Rename, 2, 2, false},
    {"TheFolderFlush", Op::FlushFolder, 1, 1, false},
    {"WritingIntoALinkedFile", Op::Write, -1, -1, true},
    {"WritingIntoALinkedFileTheFirstWrite", Op::Write, 1, 1, true},
    {"WritingIntoALinkedFileTheSecondWriteFormerBytesPutBack", Op::Write, 2, 1, true},
    {"WritingIntoALinkedFileTheLastWriteFormerBytesPutBack", Op::Write, 0, 1, true},
};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.Name; }

class SaveInPiecesFailure : public ::testing::TestWithParam<FailureCase> {};

void linkAndWriteInto(PiecesSet& s)
{
    ASSERT_EQ(quelmar::test::HardLink(s.Path(), s.Set.DataDir + kSep + "other-name"), 0);
    s.UI.ButtonAnswers = {0};  // write into it
}

TEST_P(SaveInPiecesFailure, EndsAsTheSaveOfTheTextHeldWhole)
{
    const FailureCase& c = GetParam();
    // The writes of the backup's copy before the text, and of the text in pieces, when nothing
    // fails. (Without hard links the backup of a new file is a copy made after the text.)
    int before = 0;
    if (c.Linked) {
        const Outcome linked = saveOf(false, [](PiecesSet& s) {
            renameOne(s);
            linkAndWriteInto(s);
        });
        before = linked.Writes - linked.TextWrites;
    }
    const int writes = saveOf(true, renameOne).TextWrites;
    ASSERT_GT(writes, 2);
    const auto arrange = [&c, before, writes](bool inPieces) {
        return [&c, before, writes, inPieces](PiecesSet& s) {
            renameOne(s);
            if (c.Linked)
                linkAndWriteInto(s);
            int nth = inPieces ? (c.Nth ? c.Nth : writes) : c.WholeNth;
            if (nth > 0 && c.Operation == Op::Write)
                nth += before;
            s.FS.FailAt(c.Operation, nth);
        };
    };
    const Outcome whole = saveOf(false, arrange(false));
    const Outcome pieces = saveOf(true, arrange(true));
    EXPECT_EQ(pieces, whole) << "in pieces: " << pieces << "\nwhole: " << whole;
}

INSTANTIATE_TEST_SUITE_P(Cases, SaveInPiecesFailure, ::testing::ValuesIn(kFailureCases),
                         [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.Name); });

// Bytes on the disk that are not the text, wherever they differ, fail the save before the
// file is replaced, as they do when the text is held whole.
TEST(SaveInPiecesDisk, BytesThatDifferFromTheTextFailTheSave)
{
    struct Case {
        const char* what;
        std::function<void(int write, std::string& bytes)> alter;
    };
    const Case cases[] = {
        {"a byte changed in a middle piece",
         [](int write, std::string& bytes) {
             if (write == 3 && !bytes.empty())
                 bytes[bytes.size() / 2] ^= 1;
         }},
        {"the last byte dropped", [](int, std::string&) {}},  // set below, once the count is known
        {"a byte more after the text",
         [](int, std::string&) {}},
        {"every LF written as CR LF",
         [](int, std::string& bytes) {
             std::string translated;
             for (const char c : bytes) {
                 if (c == '\n')
                     translated += '\r';
                 translated += c;
             }
             bytes = translated;
         }},
    };
    const int writes = saveOf(true, renameOne).TextWrites;
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        SCOPED_TRACE(cases[k].what);
        auto alter = cases[k].alter;
        if (k == 1)
            alter = [writes](int write, std::string& bytes) {
                if (write == writes)
                    bytes.pop_back();
            };
        if (k == 2)
            alter = [writes](int write, std::string& bytes) {
                if (write == writes)
                    bytes += "x";
            };
        const auto arrange = [&alter](PiecesSet& s) {
            renameOne(s);
            s.FS.Alter = alter;
        };
        const Outcome pieces = saveOf(true, arrange);
        ASSERT_EQ(pieces.Messages.size(), 1u) << pieces;
        EXPECT_EQ(pieces.Messages[0], std::string(msg::CouldntSave) + "DATA" + kSep + "t.dat: DATA" + kSep + "t.dat.new: " +
                                          msg::WrittenBytesDiffer);
        EXPECT_EQ(pieces.Folder, (std::map<std::string, std::string>{{"t.dat", dataOf(kElements, false)}}));
    }
}

// Memory running out while the pieces go to the disk (the other threads still making the
// text) leaves the folder as it was: the new file is removed as the failure passes on to
// whoever reports it.
TEST(SaveInPiecesDisk, AFailedAllocationMidwayWritesNothing)
{
    for (const int nth : {1, 2, 5}) {
        SCOPED_TRACE(nth);
        PiecesSet s(true, dataOf(kElements, false));
        renameOne(s);
        s.FS.Alter = [nth](int write, std::string&) {
            if (write == nth)
                throw std::bad_alloc();
        };
        EXPECT_THROW(menFileSave(s.Ctx), std::bad_alloc);
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(s.Set.DataDir))
            names.push_back(e.path().filename().string());
        EXPECT_EQ(names, std::vector<std::string>{"t.dat"});
        EXPECT_EQ(s.Set.ReadData("t.dat"), s.Data);
        // The tree and the writer are unharmed: the next save works.
        s.FS.Alter = nullptr;
        EXPECT_TRUE(menFileSave(s.Ctx));
        EXPECT_EQ(s.Set.ReadData("t.dat.bak"), s.Data);
    }
}

} // namespace
