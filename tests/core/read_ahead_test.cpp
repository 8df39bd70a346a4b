// A load that reads data files on threads of their own must give what a load on one thread
// gives, in every detail: the tree, the load's log, the messages in their order, the records
// of the files and the tokenizer's state after it. Each case loads the same set both ways.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <set>
#include <sstream>
#include <tuple>
#include <vector>

#include "data/problem_sink.h"
#include "load_helpers.h"
#include "messages.h"
#include "saving/disk_record.h"
#include "saving/file_system.h"
#include "text/vb_error.h"

using namespace quelmar;
using quelmar::test::CrLf;
using quelmar::test::LoadedSet;

namespace {

void dumpNode(std::ostringstream& out, const clsStructure& n, const std::string& at)
{
    out << at << " name=" << n.Name << " id=" << n.id() << " end=" << n.BlockEndStr() << " start=" << n.BlockStartStr()
        << " cmd=" << n.BlockCommand() << " specials=" << n.Specials() << " lines=" << n.StartLine() << "-"
        << n.EndLine() << " flags=" << n.NotDeleteable() << n.StoppedAtLimit() << n.EndNotRead();
    if (n.ScriptBlock())
        out << " script=" << n.ScriptBlock()->LineCount() << "@" << n.ScriptBlock()->AktLine();
    if (const KeptLines* k = n.Kept()) {
        out << " order=" << k->Order << " skipped=" << k->HasSkipped << k->Skipped << "@" << k->SkippedLine
            << " trailing=" << k->Trailing;
        for (std::size_t i = 0; i < k->Lines.size(); ++i)
            out << " kept" << k->LineNumbers[i] << "=" << k->Lines[i];
    }
    out << "\n";
    for (const auto& F : n.Entries)
        out << at << "  " << F.Name() << "|" << F.Typ() << "|" << F.ParFor() << "|" << F.EntryCommand() << "|"
            << F.Specials() << "|" << F.IsName() << F.IsId() << "|" << F.SourceLine << "=" << std::string_view(F.Value)
            << "\n";
    for (std::size_t i = 0; i < n.SubStructs.Count(); ++i)
        dumpNode(out, *n.SubStructs[i], at + "." + std::to_string(i + 1));
}

// Records what a full check would be told, in order.
class RecordingSink : public ProblemSink {
public:
    std::ostringstream Out;
    void SyntaxFault(AppContext& ctx, const std::string& line, long long n, const std::string& info) override
    {
        Out << "fault " << ctx.CurrentFileName << ":" << n << " " << line << " " << info << "\n";
    }
    void LoadMessage(AppContext&, const std::string& text) override { Out << "message " << text << "\n"; }
    void MissingFile(AppContext&, const std::string& name) override { Out << "missing " << name << "\n"; }
    void FileRead(AppContext&, const std::string& name, long long lines) override
    {
        Out << "read " << name << " " << lines << "\n";
    }
};

struct Case {
    const char* label;
    // NAME.cfg and NAME.dat of each file, in the list's order.
    std::vector<std::tuple<std::string, std::string, std::string>> files;
    std::vector<std::string> list;  // files.cfg's names; the files' names when empty
    bool check = false;             // a syntax check (checkall)
    bool sink = false;              // a full check collecting every problem
    bool keepLayout = false;
    int readAhead = 0;  // files the threads' readings are kept of
    // Read in parts: 1 when some part of a list is kept, 0 when none is, -1 either.
    int partsKept = 1;
};

// How a load reads: every file on its own thread, files on threads of their own, or those
// and their long lists in parts on threads of their own too.
enum class Reading { OneThread, Ahead, InParts };

// Everything a load leaves behind, as text.
std::string loadAndDescribe(const Case& c, Reading how, int* readAhead = nullptr, int* partsKept = nullptr)
{
    LoadedSet s;
    std::vector<std::string> list = c.list;
    for (const auto& [name, definition, data] : c.files) {
        if (!definition.empty())  // else a data file without its definition
            s.Set.Program(name + ".cfg", definition);
        s.Set.Data(name + ".dat", data);
        if (c.list.empty())
            list.push_back(name);
    }
    std::string listText;
    for (const auto& name : list)
        listText += name + "\r\n";
    s.Set.Program("files.cfg", listText + "end_of_file;\r\n");
    s.Ctx.ReadAheadFrom = how == Reading::OneThread ? std::numeric_limits<std::uint64_t>::max() : 0;
    // A part from a few hundred bytes on: the lists here are a few kilobytes long.
    s.Ctx.ReadInPartsFrom = how == Reading::InParts ? 300 : 0;
    s.Ctx.KeepLayout = c.keepLayout;
    if (c.check)
        s.Ctx.CommandLine = "checkall";
    RecordingSink sink;
    if (c.sink)
        s.Ctx.Problems = &sink;

    std::ostringstream out;
    try {
        out << "missing=" << LoadAllFiles(s.Ctx) << "\n";
    } catch (const QuitProgram& q) {
        out << "quit " << q.Code << "\n";
    }
    for (const auto& m : s.UI.Messages)
        out << "box " << m.Title << ": " << m.Text << "\n";
    out << sink.Out.str();
    out << "tree " << s.Ctx.TreeVersion << " failures " << s.Ctx.ReadFailures << " file " << s.Ctx.CurrentFileName
        << " block " << s.Ctx.CurrentBlockName << " empty " << s.Ctx.EmptyElements << " splash "
        << s.Ctx.Splash.lblCounter << "/" << s.UI.SplashUnloads << "\n";
    for (const auto& p : s.Ctx.LoadProblems)
        out << "problem " << p.Path << " " << p.Reason << "\n";
    for (const auto& src : s.Ctx.LoadedSources) {
        out << "source " << src.Name << " " << src.Size << " " << src.Hash << " nodes " << src.Nodes.size()
            << " bytes " << (src.Bytes ? src.Bytes->size() : 0) << " def " << src.Definition.size();
        for (std::size_t v = 0; v < src.VarNames.size(); ++v)
            out << " " << src.VarNames[v] << "=" << src.VarValues[v];
        out << "\n";
    }
    for (const auto& [path, record] : s.Ctx.DiskRecords)
        out << "record " << path << " " << record.Size << " " << record.Hash << "\n";
    for (std::size_t v = 0; v < s.Ctx.Parser.VarNames().size(); ++v)
        out << "var " << s.Ctx.Parser.VarNames()[v] << "=" << s.Ctx.Parser.VarValues()[v] << "\n";
    out << "parser " << s.Ctx.Parser.LineText() << "\n";
    for (std::size_t f = 0; f < s.Ctx.Files.Count(); ++f)
        dumpNode(out, *s.Ctx.Files[f], std::to_string(f + 1));
    out << "log\n" << s.Set.ReadProgram("log.txt");
    if (readAhead)
        *readAhead = s.Ctx.FilesReadAhead;
    if (partsKept)
        *partsKept = s.Ctx.ListPartsKept;
    // Each load has a folder of its own.
    std::string text = out.str();
    for (std::size_t at; (at = text.find(s.Set.Root)) != std::string::npos;)
        text.replace(at, s.Set.Root.size(), "<root>");
    return text;
}

// A list of `n` elements with a nested list each, so that the file is worth reading away.
std::string creatures(int n, const std::string& faultAt = "")
{
    std::string data;
    for (int i = 1; i <= n; ++i) {
        const std::string id = std::to_string(i);
        data += "  " + (id == faultAt ? id + "x" : id) + ";//id\r\n  Name " + id + ";//name\r\n  begin_drops\r\n";
        data += "    " + std::to_string(i % 7) + ";//item\r\n  end_drops\r\n";
    }
    return data + "end_of_creatures\r\nnotes behind the list\r\n";
}

// Every name line of the list split in two by a CR alone.
std::string withLoneCrs(std::string data)
{
    for (std::size_t at = 0; (at = data.find("  Name ", at)) != std::string::npos; at += 7)
        data[at + 6] = '\r';
    return data;
}

std::string creaturesDef(const std::string& name)
{
    return CrLf({"begin_struct " + name + ".dat end=end_of_creatures", "int id is_id", "str name is_name",
                 "begin_struct drops start=begin_drops end=end_drops", "mch item else=link:%home%", "end_struct",
                 "end_struct"},
                false);
}
const std::string kCreatures = creaturesDef("creatures");

std::string kinds(const std::string& home)
{
    return CrLf({"begin_struct kinds.dat end=end_of_kinds", "int id is_id", "var home=" + home, "str note",
                 "end_struct"},
                false);
}
const std::string kKindsData = CrLf({"  1;//id", "  0;//reserved", "  first;//note", "end_of_kinds"});

const std::string kQuests =
    CrLf({"begin_struct quests.dat start=begin_quests end=end_of_quests special=skip_line", "int id is_id",
          "str title is_name", "begin_struct steps start=begin_steps end=end_steps", "str step_text", "end_struct",
          "end_struct"},
         false);
std::string quests(int n)
{
    std::string data = "begin_quests\r\n";
    for (int i = 1; i <= n; ++i)
        data += "  " + std::to_string(i) + ";//id\r\n\tQuest " + std::to_string(i) +
                ";//title (a hand note)\r\n  begin_steps\r\n    go;//step_text\r\n  end_steps\r\n";
    return data + "end_of_quests\r\n";
}

class ReadAhead : public testing::TestWithParam<Case> {};

// The first line that differs, not two whole trees.
void expectSame(const std::string& one, const std::string& other, const char* how)
{
    std::istringstream a(one), b(other);
    std::string lineA, lineB;
    for (int n = 1; static_cast<bool>(std::getline(a, lineA)) | static_cast<bool>(std::getline(b, lineB)); ++n) {
        if (lineA != lineB) {
            ADD_FAILURE() << "line " << n << ":\n  one thread: " << lineA << "\n  " << how << ": " << lineB;
            break;
        }
        lineA.clear();
        lineB.clear();
    }
}

TEST_P(ReadAhead, GivesWhatALoadOnOneThreadGives)
{
    const std::string one = loadAndDescribe(GetParam(), Reading::OneThread);
    int readAhead = -1;
    const std::string ahead = loadAndDescribe(GetParam(), Reading::Ahead, &readAhead);
    expectSame(one, ahead, "read ahead");
    // Files whose reading wanted the user were read again on the load's thread.
    EXPECT_EQ(readAhead, GetParam().readAhead);
    EXPECT_NE(one.find("\n1 name="), std::string::npos) << one.substr(0, 2000);
}

TEST_P(ReadAhead, InPartsGivesWhatALoadOnOneThreadGives)
{
    const std::string one = loadAndDescribe(GetParam(), Reading::OneThread);
    int readAhead = -1, partsKept = -1;
    const std::string parts = loadAndDescribe(GetParam(), Reading::InParts, &readAhead, &partsKept);
    expectSame(one, parts, "in parts");
    EXPECT_EQ(readAhead, GetParam().readAhead);
    // Parts that met what the list's own reading must answer, or lines it would not have
    // read so, were not kept; the others were.
    if (GetParam().partsKept >= 0) {
        EXPECT_EQ(partsKept > 0, GetParam().partsKept == 1) << partsKept;
    }
}

// Sees every data file change once it has been looked at before: as if another program
// wrote it while the load read it.
class ChangingFileSystem : public FileSystem {
public:
    Stamp StatFile(const std::string& path) override
    {
        Stamp stamp = FileSystem::StatFile(path);
        if (seen_.insert(path).second)
            return stamp;
        stamp.ModifiedNs += 1000;
        return stamp;
    }

private:
    std::set<std::string> seen_;
};

// The hash of a file read in parts is of the file as one more reading found it; a file that
// changed while it was read must not be recorded as that file.
TEST(ReadInParts, AFileThatChangedWhileItWasReadIsRecordedAsNoneOfItsVersions)
{
    for (const bool changes : {false, true}) {
        SCOPED_TRACE(changes ? "changed meanwhile" : "unchanged");
        quelmar::test::TempDataSet set;
        quelmar::test::ScriptedUI ui;
        ChangingFileSystem changing;
        FileSystem plain;
        AppContext ctx(ui, changes ? static_cast<FileSystem&>(changing) : plain);
        ctx.ProgramDir = set.ProgramDir;
        ctx.DataPath = set.DataDir;
        ctx.ReadInPartsFrom = 300;
        const std::string data = creatures(300);
        set.Program("creatures.cfg", kCreatures);
        set.Data("creatures.dat", data);
        set.Program("files.cfg", "creatures\r\nend_of_file;\r\n");
        EXPECT_FALSE(LoadAllFiles(ctx));
        // Four parts, started together: the list's reading keeps the three read away.
        ASSERT_EQ(ctx.ListPartsKept, 3);
        ASSERT_EQ(ctx.DiskRecords.size(), 1u);
        const DiskRecord& record = ctx.DiskRecords.begin()->second;
        EXPECT_EQ(record.Size, data.size());
        EXPECT_EQ(record.Hash == HashBytes(data.data(), data.size()), !changes);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sets, ReadAhead,
    testing::Values(
        Case{"PlainFiles",
             {{"creatures", kCreatures, creatures(300)},
              {"quests", kQuests, quests(200)},
              {"small", CrLf({"h small.dat end=e", "str v is_name", "end_struct"}, false), CrLf({"x;", "e"})}},
             {}, false, false, false, 3},
        // The var line of kinds names the file the creatures link to: what follows it is read
        // with that variable, whatever was read ahead. quests2 alone is not worth a thread.
        Case{"AVariableSetOnTheWay",
             {{"quests", kQuests, quests(50)},
              {"kinds", kinds("factions"), kKindsData},
              {"creatures", kCreatures, creatures(300)},
              {"more", kinds("weapons"), kKindsData},
              {"quests2", kQuests, quests(80)}},
             {}, false, false, false, 4},
        Case{"ASyntaxCheckStopsAtTheFirstFault",
             {{"creatures", kCreatures, creatures(300)},
              {"quests", kQuests, quests(100)},
              {"faulty", creaturesDef("faulty"), creatures(200, "150")},
              {"last", kQuests, quests(10)}},
             {}, true, false, false, 2},
        Case{"AFullCheckHearsEveryFaultInItsOrder",
             {{"faulty", creaturesDef("faulty"), creatures(200, "7")},
              {"quests", kQuests, quests(100)},
              {"faulty2", creaturesDef("faulty2"), creatures(200, "199")}},
             {"faulty", "gone", "quests", "faulty2"}, true, true, false, 1},
        Case{"AMissingFileEndsTheLoadInItsPlace",
             {{"creatures", kCreatures, creatures(100)}, {"quests", kQuests, quests(100)}},
             {"creatures", "#skipped", "quests", "gone", "creatures"}, false, false, false, 2},
        Case{"ADefinitionThatCannotBeRead",
             {{"creatures", kCreatures, creatures(100)},
              {"nodef", "", creatures(10)},
              {"quests", kQuests, quests(100)}},
             {}, false, false, false, 2},
        Case{"KeepingTheLayout",
             {{"creatures", kCreatures, creatures(100)}, {"quests", kQuests, quests(100)}},
             {}, false, false, true, 2, 0},
        Case{"ADataFileEndingTooEarly",
             {{"creatures", kCreatures, "  1;//id\r\n"},
              {"quests", kQuests, quests(100)},
              {"creatures2", creaturesDef("creatures2"), creatures(50)}},
             {}, false, false, false, 2},
        // The list stops at its limit of elements, with data left behind it: no part read
        // on to the end marker may be kept.
        Case{"AListPastItsLimit", {{"creatures", kCreatures, creatures(32010)}}, {}, false, false, false, 0, 0},
        // A CR alone ends a line as much as CR LF does: the guess of where an element begins,
        // which counts lines by their LF, is wrong, and the reading finds it out.
        Case{"LinesEndedByACrAlone",
             {{"creatures", kCreatures, withLoneCrs(creatures(300))}, {"quests", kQuests, quests(100)}},
             {}, false, false, false, 2, -1}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.label); });

} // namespace
