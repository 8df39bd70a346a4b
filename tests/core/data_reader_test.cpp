// The data file reader reads a file in chunks: every line, line number and byte must come
// out as if the whole file had been split at once, wherever the chunks' borders fall.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "data/data_reader.h"
#include "fixture.h"
#include "load_helpers.h"
#include "saving/disk_record.h"

using namespace quelmar;
using quelmar::test::CrLf;
using quelmar::test::LoadedSet;
using quelmar::test::TempDataSet;

namespace {

constexpr std::size_t kChunk = DataFileReader::kChunkSize;

// The lines of `bytes` as the game splits them, worked out byte by byte: a line ends at
// CR LF, at LF or at CR; the last one needs no line end.
std::vector<std::string> splitByHand(const std::string& bytes)
{
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' || bytes[i] == '\n') {
            if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
            lines.push_back(line);
            line.clear();
        } else {
            line.push_back(bytes[i]);
        }
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

// `size` bytes of text whose lines end as `end` says, with the given line length.
std::string lines(std::size_t size, const std::string& end, std::size_t length)
{
    std::string out;
    while (out.size() < size) {
        out.append(std::min(length, size - out.size()), 'x');
        out += end;
    }
    out.resize(size);
    return out;
}

struct ReaderCase {
    const char* Name;
    std::function<std::string()> Bytes;
};

const ReaderCase kCases[] = {
    {"Empty", [] { return std::string(); }},
    {"OneLineWithoutEnd", [] { return std::string("abc"); }},
    {"OnlyLineEnds", [] { return std::string("\r\n\n\r\r\n\r\r\n\n"); }},
    {"LfManyChunks", [] { return lines(3 * kChunk + 17, "\n", 21); }},
    {"CrLfManyChunks", [] { return lines(3 * kChunk + 5, "\r\n", 20); }},
    {"CrOnlyManyChunks", [] { return lines(2 * kChunk + 3, "\r", 9); }},
    {"CrLfSplitByTheChunkBorder",
     [] { return std::string(kChunk - 1, 'a') + "\r\nb\r\n" + std::string(kChunk - 2, 'c') + "\r\nd"; }},
    {"LoneCrAsTheChunksLastByte", [] { return std::string(kChunk - 1, 'a') + "\rb\r" + std::string(kChunk, 'c') + "\r"; }},
    {"CrAsTheFilesLastByteAtTheBorder", [] { return std::string(kChunk - 1, 'a') + "\r"; }},
    {"LfAsTheChunksFirstByte", [] { return std::string(kChunk, 'a') + "\nb\n"; }},
    {"LineLongerThanTwoChunks", [] { return "short\r\n" + std::string(2 * kChunk + 100, 'L') + "\r\nafter"; }},
    {"LinesOfEveryLengthAroundTheBorder",
     [] {
         std::string out;
         for (std::size_t n = 0; out.size() < 2 * kChunk; ++n)
             out += std::string(n % 700, static_cast<char>('a' + n % 26)) + (n % 3 == 0 ? "\r\n" : n % 3 == 1 ? "\n" : "\r");
         return out;
     }},
    {"EightBitAndNulBytes",
     [] {
         std::string out;
         for (int i = 0; i < 3 * static_cast<int>(kChunk) / 256; ++i)
             for (int b = 0; b < 256; ++b)
                 out.push_back(static_cast<char>((b * 7 + i) % 256));
         return out;
     }},
};

void PrintTo(const ReaderCase& c, std::ostream* os) { *os << c.Name; }

class ChunkedReader : public ::testing::TestWithParam<ReaderCase> {
protected:
    void SetUp() override
    {
        Bytes = GetParam().Bytes();
        Set.Data("t.dat", Bytes);
        Path = Set.DataDir + quelmar::test::kSep + "t.dat";
    }
    TempDataSet Set;
    std::string Bytes, Path;
};

TEST_P(ChunkedReader, GivesTheLinesOfTheWholeFileWithTheirNumbersInEveryMode)
{
    const std::vector<std::string> expected = splitByHand(Bytes);
    for (const bool keepBytes : {false, true}) {
        SCOPED_TRACE(keepBytes ? "keeping the bytes" : "in chunks");
        DataFileReader reader;
        ASSERT_TRUE(reader.Open(Path, keepBytes));
        std::vector<std::string> got;
        std::string line, peeked;
        std::string_view view;
        for (std::size_t n = 0;; ++n) {
            ASSERT_EQ(reader.LineNumber(), static_cast<std::int64_t>(n + 1));
            const bool more = reader.PeekLine(peeked);
            ASSERT_EQ(more, !reader.AtEnd());
            // Every way of taking a line: a copy, a view, and passing over it.
            bool took = false;
            switch (n % 3) {
            case 0: took = reader.ReadLine(line); break;
            case 1: took = reader.ReadLineView(view); line.assign(view); break;
            case 2: took = reader.SkipLine(); line = peeked; break;
            }
            ASSERT_EQ(took, more);
            if (!took)
                break;
            EXPECT_EQ(line, peeked);
            got.push_back(line);
        }
        EXPECT_EQ(got, expected);
        EXPECT_EQ(reader.LineNumber(), static_cast<std::int64_t>(expected.size() + 1));
        EXPECT_TRUE(reader.ReadToEnd());
        EXPECT_EQ(reader.BytesRead(), Bytes.size());
        EXPECT_EQ(reader.Hash(), HashBytes(Bytes.data(), Bytes.size()));
        if (keepBytes) {
            ASSERT_TRUE(reader.Bytes());
            EXPECT_TRUE(*reader.Bytes() == Bytes);
        } else {
            EXPECT_FALSE(reader.Bytes());
        }
    }
}

// What follows the lines a reading used up, taken whole: the text behind a file's last block.
TEST_P(ChunkedReader, TakesTheRestAfterAnyLineAsItsBytes)
{
    const std::vector<std::size_t> starts = LineStarts(Bytes);
    const std::size_t count = starts.size() - 1;
    for (std::size_t taken : {std::size_t(0), count / 2, count > 0 ? count - 1 : 0, count}) {
        SCOPED_TRACE(taken);
        DataFileReader reader;
        ASSERT_TRUE(reader.Open(Path));
        for (std::size_t n = 0; n < taken; ++n)
            ASSERT_TRUE(reader.SkipLine());
        const std::string rest = reader.TakeRest();
        EXPECT_TRUE(rest == Bytes.substr(starts[taken]));
        EXPECT_EQ(reader.LineNumber(), static_cast<std::int64_t>(taken + 1));
        EXPECT_TRUE(reader.AtEnd());
        EXPECT_EQ(reader.Hash(), HashBytes(Bytes.data(), Bytes.size()));
    }
}

// A reading that stops early still hashes the whole file, as the changed-on-disk check needs.
TEST_P(ChunkedReader, HashesTheWholeFileWhereverTheReadingStopped)
{
    DataFileReader reader;
    ASSERT_TRUE(reader.Open(Path));
    std::string line;
    reader.ReadLine(line);
    EXPECT_TRUE(reader.ReadToEnd());
    EXPECT_FALSE(reader.Failed());
    EXPECT_EQ(reader.BytesRead(), Bytes.size());
    EXPECT_EQ(reader.Hash(), HashBytes(Bytes.data(), Bytes.size()));
}

// A reading of a part of the file starts at a line start with the number it was given,
// counts the lines up to another line start, and goes on from there with the file's lines.
TEST_P(ChunkedReader, APartCountsTheLinesUpToItsStartAndReadsOnFromThere)
{
    const std::vector<std::string> expected = splitByHand(Bytes);
    const std::vector<std::size_t> starts = LineStarts(Bytes);
    const std::size_t count = starts.size() - 1;
    for (const auto& [from, to] : std::vector<std::pair<std::size_t, std::size_t>>{
             {0, 0}, {0, count / 2}, {count / 3, 2 * count / 3}, {count / 2, count}, {0, count}}) {
        SCOPED_TRACE(std::to_string(from) + " to " + std::to_string(to));
        DataFileReader reader;
        ASSERT_TRUE(reader.OpenAt(Path, starts[from], static_cast<std::int64_t>(from + 1)));
        EXPECT_EQ(reader.Offset(), starts[from]);
        ASSERT_TRUE(reader.CountLinesTo(starts[to]));
        EXPECT_EQ(reader.Offset(), starts[to]);
        EXPECT_EQ(reader.LineNumber(), static_cast<std::int64_t>(to + 1));
        std::string line;
        for (std::size_t n = to; n < count; ++n) {
            ASSERT_TRUE(reader.ReadLine(line));
            EXPECT_EQ(line, expected[n]);
        }
        EXPECT_FALSE(reader.ReadLine(line));
        EXPECT_EQ(reader.Offset(), Bytes.size());
    }
}

// A reader that leaves a stretch of the file to another reading and goes on behind it still
// counts and hashes every byte, whether the hash of the stretch was worked out ahead or not.
TEST_P(ChunkedReader, JumpsOverAStretchAsIfItHadReadIt)
{
    const std::vector<std::string> expected = splitByHand(Bytes);
    const std::vector<std::size_t> starts = LineStarts(Bytes);
    const std::size_t count = starts.size() - 1;
    const std::size_t one = std::min<std::size_t>(1, count);
    for (const bool keepBytes : {false, true})
        for (const bool ahead : {false, true})
            for (const auto& [read, to] : std::vector<std::pair<std::size_t, std::size_t>>{
                     {0, count}, {one, std::max(one, count / 2)}, {count / 4, 3 * count / 4}, {count, count}}) {
                SCOPED_TRACE(std::to_string(read) + " then " + std::to_string(to) + (ahead ? " hashed ahead" : "") +
                             (keepBytes ? " keeping the bytes" : ""));
                DataFileReader reader;
                ASSERT_TRUE(reader.Open(Path, keepBytes));
                std::string line;
                for (std::size_t n = 0; n < read; ++n)
                    ASSERT_TRUE(reader.ReadLine(line));
                if (ahead)
                    reader.HashAhead();
                ASSERT_TRUE(reader.JumpTo(starts[to], static_cast<std::int64_t>(to + 1)));
                EXPECT_EQ(reader.LineNumber(), static_cast<std::int64_t>(to + 1));
                for (std::size_t n = to; n < count; ++n) {
                    ASSERT_TRUE(reader.ReadLine(line));
                    EXPECT_EQ(line, expected[n]);
                }
                EXPECT_FALSE(reader.ReadLine(line));
                EXPECT_TRUE(reader.ReadToEnd());
                EXPECT_EQ(reader.BytesRead(), Bytes.size());
                EXPECT_EQ(reader.Hash(), HashBytes(Bytes.data(), Bytes.size()));
            }
}

INSTANTIATE_TEST_SUITE_P(Files, ChunkedReader, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(ChunkedReaderOpen, AMissingFileIsNotOpened)
{
    TempDataSet set;
    DataFileReader reader;
    EXPECT_FALSE(reader.Open(set.DataDir + quelmar::test::kSep + "missing.dat"));
    EXPECT_FALSE(reader.IsOpen());
    EXPECT_TRUE(reader.AtEnd());
}

// The hash of bytes given in pieces is the hash of them given at once, however they are cut.
TEST(StreamHash, PiecesOfAnySizeHashAsTheWhole)
{
    std::mt19937 random(7);
    std::string bytes(5000, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random());
    for (int round = 0; round < 200; ++round) {
        const std::size_t size = random() % bytes.size();
        StreamHash h;
        for (std::size_t at = 0; at < size;) {
            const std::size_t piece = std::min<std::size_t>(size - at, random() % (round % 2 ? 20 : 300));
            h.Add(bytes.data() + at, piece);
            at += piece;
        }
        ASSERT_EQ(h.Value(), HashBytes(bytes.data(), size)) << size;
    }
}

// A record made from the bytes as they were read matches the file until it changes.
TEST(RecordOfRead, MatchesTheFileReadAndNotAChangedOne)
{
    TempDataSet set;
    const std::string path = set.DataDir + quelmar::test::kSep + "t.dat";
    const std::string bytes = lines(kChunk + 99, "\r\n", 30);
    set.Data("t.dat", bytes);
    FileSystem& fs = FileSystem::Real();
    const FileSystem::Stamp before = fs.StatFile(path);
    DataFileReader reader;
    ASSERT_TRUE(reader.Open(path));
    ASSERT_TRUE(reader.ReadToEnd());
    const DiskRecord record = RecordOfRead(before, reader.BytesRead(), reader.Hash());
    const DiskRecord whole = RecordOf(fs, path);
    EXPECT_TRUE(record.Exists);
    EXPECT_EQ(record.Size, whole.Size);
    EXPECT_EQ(record.ModifiedNs, whole.ModifiedNs);
    EXPECT_EQ(record.Hash, whole.Hash);
    EXPECT_FALSE(ChangedSince(record, fs, path));

    set.Data("t.dat", bytes + "Z");
    EXPECT_TRUE(ChangedSince(record, fs, path));
    EXPECT_FALSE(RecordOfRead(FileSystem::Stamp{}, 0, 0).Exists);
}

// The default load holds no copy of a data file; a save that keeps the layout gets the
// file's bytes when it needs them, as long as the file is still what the load read.
TEST(LoadedBytes, OnlyALoadThatKeepsTheLayoutHoldsThemTheOthersReadThemAgain)
{
    const std::string definition = CrLf({"h t.dat end=E", "int id", "str n", "end_struct"}, false);
    const std::string data = CrLf({"  1;//id  a comment", "    a;//n", "E", "trailing words"});
    for (const bool keepLayout : {false, true}) {
        SCOPED_TRACE(keepLayout);
        LoadedSet s;
        s.Ctx.KeepLayout = keepLayout;
        ASSERT_FALSE(s.Load("t", definition, data));
        ASSERT_EQ(s.Ctx.LoadedSources.size(), 1u);
        LoadedSource& source = s.Ctx.LoadedSources[0];
        EXPECT_EQ(source.Bytes != nullptr, keepLayout);
        EXPECT_EQ(source.Size, data.size());
        ASSERT_TRUE(s.File(1).Kept());
        EXPECT_EQ(s.File(1).Kept()->Trailing, "trailing words\r\n");
        ASSERT_TRUE(BytesAsLoaded(s.Ctx, source));
        EXPECT_TRUE(*source.Bytes == data);
    }
    LoadedSet changed;
    ASSERT_FALSE(changed.Load("t", definition, data));
    changed.Set.Data("t.dat", CrLf({"  2;//id", "    b;//n", "E"}));
    EXPECT_FALSE(BytesAsLoaded(changed.Ctx, changed.Ctx.LoadedSources[0]));
}

// A count read before a nested block that spans many chunks still counts the list after it:
// the line it came from is long gone from the reader's window by then.
TEST(LoadedBytes, ACountReadBeforeANestedBlockOfManyChunksStillCounts)
{
    LoadedSet s;
    const std::string def =
        CrLf({"h t.dat end=stop", "int n", "begin_struct big special=no_start_line end=</big>", "str v", "str w",
              "end_struct", "begin_struct counted special=lista,no_start_line", "int c", "end_struct", "end_struct"},
             false);
    std::string data = CrLf({"2;//n"});
    for (int i = 0; data.size() < 3 * kChunk; ++i)
        data += CrLf({"value number " + std::to_string(i) + ";//v", "and another;//w"});
    data += CrLf({"</big>", "7;", "8;", "stop"});
    ASSERT_FALSE(s.Load("t", def, data));
    EXPECT_TRUE(s.UI.Messages.empty()) << s.UI.Texts()[0];
    ASSERT_EQ(s.File(1).SubStructs.Count(), 1u);
    const clsStructure& element = s.File(1).Sub(1);
    ASSERT_EQ(element.SubStructs.Count(), 2u);
    const clsStructure& counted = element.Sub(2);
    ASSERT_EQ(counted.SubStructs.Count(), 2u);
    EXPECT_EQ(counted.Sub(2).Entries.Item(1).Value, "8");
}

} // namespace
