// A file with thousands of elements, whose save text is written by several threads at once,
// each a range of the elements: the text, the notes of the check and the messages of a
// refusal must be those of one writer going through the file from the top.
#include <gtest/gtest.h>

#include <filesystem>

#include "data/new_entry.h"
#include "load_helpers.h"
#include "messages.h"
#include "saving/read_back.h"
#include "saving/writer.h"

using namespace quelmar;
using quelmar::test::CrLf;
using quelmar::test::kSep;
using quelmar::test::LoadedSet;

namespace {

constexpr int kElements = 6000;

// Every form a writer thread meets: a kept var line, a comment-less field, a nested block
// with markers, a field written after the lists.
const std::string kDef = CrLf({"h t.dat end=E", "int id is_id", "var x=1", "str n is_name",
                               "str d special=no_comment", "begin_struct l start=s end=f", "int v", "end_struct",
                               "int late special=write_after_lists", "end_struct"},
                              false);
constexpr int kLinesPerElement = 9;

// Element i in the game's format, or (`odd`) with other indentation and comments on some
// lines, which keeping the layout must give back.
std::string element(int i, bool odd)
{
    const std::string id = std::to_string(i);
    const bool mangled = odd && i % 3 == 0;
    std::string e;
    e += mangled ? "\t" + id + ";// the id\r\n" : "  " + id + ";//id\r\n";
    e += "  kept line " + id + "\r\n";
    e += "  name" + id + ";//n\r\n";
    e += mangled ? "      desc of " + id + ";note\r\n" : "  desc of " + id + "\r\n";
    e += "  s\r\n";
    e += "    " + std::to_string(i % 7) + ";//v\r\n";
    e += "    " + std::to_string(i % 5) + ";//v\r\n";
    e += "  f\r\n";
    e += "  " + std::to_string(i * 3) + ";//late\r\n";
    return e;
}

std::string bigFile(bool odd)
{
    std::string data;
    for (int i = 1; i <= kElements; ++i)
        data += element(i, odd);
    data += "E\r\nnotes behind the end marker\r\n";
    return data;
}

// The data line of element i's field at 0-based line `k` of the element.
int dataLine(int i, int k) { return (i - 1) * kLinesPerElement + k + 1; }

std::string refusal(const LoadedSet& s, const std::string& difference)
{
    return msg::CouldntSave + s.Set.DataDir + kSep + "t.dat: " + msg::WouldNotReadBack + difference + "." + msg::CrLf +
           msg::NothingWritten;
}

// The 1-based number of the line of `text` that begins at `at`.
std::size_t lineNumberAt(const std::string& text, std::size_t at)
{
    return static_cast<std::size_t>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n')) + 1;
}

TEST(SaveBigFile, TheTextIsTheFileLineForLineInBothForms)
{
    for (const bool odd : {false, true}) {
        SCOPED_TRACE(odd ? "other indentation and comments" : "the game's format");
        LoadedSet s;
        const std::string data = bigFile(odd);
        ASSERT_FALSE(s.Load("t", kDef, data));
        ASSERT_EQ(s.File(1).SubStructs.Count(), static_cast<std::size_t>(kElements));

        WriteCheck check;
        check.FileName = "t.dat";
        const std::string text = BuildSaveText(s.Ctx, s.File(1), nullptr, &check);
        EXPECT_EQ(text, bigFile(false));
        EXPECT_EQ(check.Problem, "");
        EXPECT_FALSE(check.NeedsFullReadBack);
        EXPECT_FALSE(check.Incomplete);
        bool whole = true;
        EXPECT_EQ(SaveTextDifference(s.Ctx, s.File(1), text, check, &whole), "");
        EXPECT_FALSE(whole);
        EXPECT_EQ(ReadBackDifference(s.Ctx, s.File(1), text), "");

        const SaveLayout layout = LayoutOf(s.Ctx, s.File(1));
        EXPECT_EQ(BuildSaveText(s.Ctx, s.File(1), &layout), data);
        EXPECT_EQ(s.Ctx.WriteLevel, 0);
    }
}

TEST(SaveBigFile, TheSaveWritesTheTextAndKeepsTheFormerFileAsBackup)
{
    LoadedSet s;
    const std::string data = bigFile(true);
    ASSERT_FALSE(s.Load("t", kDef, data));
    s.File(1).Sub(kElements - 1).Entries.Item(2).Value = "renamed";
    const std::string meant = BuildSaveText(s.Ctx, s.File(1));
    s.Ctx.ShownFileIndex = 1;
    ASSERT_TRUE(menFileSave(s.Ctx)) << s.UI.Messages.back().Text;
    EXPECT_EQ(s.Set.ReadData("t.dat"), meant);
    EXPECT_EQ(s.Set.ReadData("t.dat.bak"), data);
    EXPECT_NE(meant.find("  renamed;//n\r\n"), std::string::npos);
}

// A fault anywhere in the file is named as one writer from the top names it: the first
// one, with the line of the data file, or the line of the text for a line the file does
// not hold yet.
TEST(SaveBigFile, ARefusalNamesTheFirstFaultWhereverItLies)
{
    struct Case {
        const char* what;
        void (*edit)(AppContext& ctx, clsStructure& file);
        // The message's difference, from the text the save would write.
        std::string (*difference)(const std::string& text);
    };
    const Case cases[] = {
        {"near the end",
         [](AppContext&, clsStructure& f) { f.Sub(kElements - 10).Entries.Item(3).Value = "x;y"; },
         [](const std::string&) {
             return "t.dat:" + std::to_string(dataLine(kElements - 10, 3)) +
                    ": field d (definition line \"str d special=no_comment\"): the value \"x;y\" would read back as "
                    "\"x\"";
         }},
        {"two faults: the first is named",
         [](AppContext&, clsStructure& f) {
             f.Sub(kElements - 10).Entries.Item(3).Value = "x;y";
             f.Sub(kElements / 2).Entries.Item(3).Value = "p;q";
         },
         [](const std::string&) {
             return "t.dat:" + std::to_string(dataLine(kElements / 2, 3)) +
                    ": field d (definition line \"str d special=no_comment\"): the value \"p;q\" would read back as "
                    "\"p\"";
         }},
        {"in an element added at the end",
         [](AppContext& ctx, clsStructure& f) {
             BuildNewEntry(ctx, f);
             f.Sub(kElements + 1).Entries.Item(3).Value = "new;one";
         },
         [](const std::string& text) {
             return "t.dat:" + std::to_string(lineNumberAt(text, text.find("  new;one\r\n"))) +
                    " (new): field d (definition line \"str d special=no_comment\"): the value \"new;one\" would "
                    "read back as \"new\"";
         }},
        {"a first line that would end the list",
         [](AppContext&, clsStructure& f) { f.Sub(kElements - 2).Entries.Item(1).Value = "E"; },
         [](const std::string&) {
             return "t.dat:" + std::to_string(dataLine(kElements - 2, 0)) +
                    ": the line \"E;//id\" would end the list t.dat at its marker E";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoadedSet s;
        const std::string data = bigFile(false);
        ASSERT_FALSE(s.Load("t", kDef, data));
        c.edit(s.Ctx, s.File(1));
        const std::string text = BuildSaveText(s.Ctx, s.File(1));
        s.Ctx.ShownFileIndex = 1;
        s.UI.Messages.clear();
        EXPECT_FALSE(menFileSave(s.Ctx));
        ASSERT_EQ(s.UI.Messages.size(), 1u);
        EXPECT_EQ(s.UI.Messages[0].Text, refusal(s, c.difference(text)));
        EXPECT_EQ(s.Set.ReadData("t.dat"), data);
        EXPECT_FALSE(std::filesystem::exists(s.Set.DataDir + kSep + "t.dat.bak"));
    }
}

// What one range finds out about the whole file holds for the whole save: a nested list
// the reader did not read to its end, an element that writes no line of its own.
TEST(SaveBigFile, WhatARangeNotesHoldsForTheWholeFile)
{
    {
        LoadedSet s;
        const std::string data = bigFile(false);
        ASSERT_FALSE(s.Load("t", kDef, data));
        s.File(1).Sub(kElements - 100).Sub(1).Block().StoppedAtLimit = true;
        s.Ctx.ShownFileIndex = 1;
        EXPECT_FALSE(menFileSave(s.Ctx));
        ASSERT_EQ(s.UI.Messages.size(), 1u);
        EXPECT_EQ(s.UI.Messages[0].Text,
                  msg::CouldntSave + s.Set.DataDir + kSep + "t.dat: " + msg::NotReadCompletely);
        EXPECT_EQ(s.Set.ReadData("t.dat"), data);
    }
    {
        LoadedSet s;
        ASSERT_FALSE(s.Load("t", kDef, bigFile(false)));
        clsStructure& empty = s.File(1).Sub(kElements - 100);
        empty.Entries.Clear();
        empty.SubStructs.Clear();
        empty.Block().Kept.reset();
        WriteCheck check;
        check.FileName = "t.dat";
        const std::string text = BuildSaveText(s.Ctx, s.File(1), nullptr, &check);
        EXPECT_TRUE(check.NeedsFullReadBack);
        bool whole = false;
        EXPECT_EQ(SaveTextDifference(s.Ctx, s.File(1), text, check, &whole), ReadBackDifference(s.Ctx, s.File(1), text));
        EXPECT_TRUE(whole);
    }
}

} // namespace
