// The page and the link check walk many fields at once and take each definition line's
// meanings and each file's ids once per walk. What they show must stay what the field by
// field functions (FormatValue, BrokenLinkText) give for every field, and the tokenizer must
// be left where those leave it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "load_helpers.h"
#include "messages.h"
#include "text/append_number.h"
#include "tools/link_check.h"
#include "view/entry_table.h"
#include "view/page.h"
#include "view/value_display.h"

using namespace quelmar;
using quelmar::test::CrLf;
using quelmar::test::LoadedSet;

namespace {

std::string lines(const std::vector<std::string>& all)
{
    std::string out;
    for (const auto& line : all)
        out += line + "\r\n";
    return out;
}

// Targets whose ids and names try every way a lookup by id may go wrong: an id twice (the
// first wins), ids that read alike as numbers ("07", "7"), numbers too big for the array,
// "0", "-1" and no id at all, "ERR" in an id, in the last name field or only in an earlier
// one, and names the page escapes.
struct Target {
    const char* Id;
    const char* A;  // the first name field
    const char* B;  // the last name field, which the link shows
};
const std::vector<Target> kTargets = {
    {"1", "x", "ok"},          {"5", "y", "ERRor"},     {"5", "fine", "fine"},      {"07", "z", "zz"},
    {"ERR9", "q", "q"},        {"-1", "m", "<E>RR"},    {"4000000000", "b", "b&ERR"}, {"0", "zero", "z"},
    {"", "noid", "n"},         {"12", "ERR", "ok"},     {"x\"y", "quote", "E\"RR"},  {"8", "a", "ER<R"},
};
// What the links hold: the targets' ids, ids no target has, texts no number reads as.
const std::vector<std::string> kValues = {"1",  "5",  "07", "7",  "ERR9", "-1", "4000000000", "0",  "",
                                          "12", "99", "-2", "x\"y", "8",  "E",  "01",         "00", "4000000001"};

struct WalkSet : LoadedSet {
    WalkSet()
    {
        Set.Program("files.cfg", CrLf({"t", "src", "end_of_file;"}));
        Set.Program("t.cfg", CrLf({"begin_struct t.dat end=END", "str id is_id", "str a is_name", "str b is_name",
                                   "end_struct"},
                                  false));
        std::vector<std::string> t;
        for (const auto& k : kTargets) {
            t.push_back(std::string(k.Id) + ";");
            t.push_back(std::string(k.A) + ";");
            t.push_back(std::string(k.B) + ";");
        }
        t.push_back("END");
        Set.Data("t.dat", lines(t));
        // Links through a variable, in another letter case, through a "par" sibling, to a
        // file that is not loaded, and in nested elements; fields of other kinds between.
        Set.Program("src.cfg", CrLf({"begin_struct src.dat end=END", "int id is_id", "var home=t",
                                   "mch l1 -1=none else=link:%home%", "mch l2 else=link:T",
                                   "par l3 for=l2 5=link:t 07=link:nope 1=plain else=link:t", "mch kind 0=a 1=b else=c",
                                   "str note", "begin_struct sub start=S end=X", "mch deep else=link:t", "int n",
                                   "end_struct", "end_struct"},
                                  false));
        std::vector<std::string> s;
        const std::size_t n = kValues.size();
        for (std::size_t i = 0; i < n; ++i) {
            s.push_back(std::to_string(i + 1) + ";");
            s.push_back("v;");  // the line the var line uses up
            s.push_back(kValues[i] + ";");
            s.push_back(kValues[(i + 3) % n] + ";");
            s.push_back(kValues[(i + 5) % n] + ";");
            s.push_back(std::to_string(i % 4) + ";");
            s.push_back("n<o>te;");
            s.push_back("S");
            s.push_back(kValues[(i + 7) % n] + ";");
            s.push_back("1;");
            s.push_back(kValues[(i + 11) % n] + ";");
            s.push_back("2;");
            s.push_back("X");
        }
        // Last, an element whose links all hold: nothing but the end of the walk brings the
        // tokenizer onto its last line.
        for (const char* line : {"99;", "v;", "1;", "1;", "1;", "0;", "-;", "S", "1;", "3;", "X"})
            s.push_back(line);
        s.push_back("END");
        Set.Data("src.dat", lines(s));
        Loaded = !Load() && UI.Messages.empty() && Ctx.Files.Count() == 2;
        UI.Messages.clear();
    }
    bool Loaded = false;
};

// The link check field by field, as it was first written.
void referenceWalk(AppContext& ctx, const clsStructure& N, const std::string& F, int level, std::string& id,
                   std::vector<std::string>& out)
{
    if (level == 2)
        id = N.id();
    for (std::size_t i = 0; i < N.Entries.Count(); ++i)
        if (const auto R = BrokenLinkText(ctx, N, static_cast<int>(i + 1)))
            out.push_back(F + "\r\n" + id + "\r\n" + N.Entries[i].Name().str() + "\r\n" + *R);
    for (const auto& sub : N.SubStructs)
        referenceWalk(ctx, *sub, F, level + 1, id, out);
}

// A node's table made of FormatValue's cells.
std::string referenceTable(AppContext& ctx, const clsStructure& St, const std::string& id, int level)
{
    std::string out = "<table border=1 class=\"table" + std::to_string(level) + "\">\r\n";
    for (std::size_t i = 0; i < St.Entries.Count(); ++i)
        out += "<tr><td><b>" + HtmlEscape(St.Entries[i].Name().str()) + "</b></td><td>" +
               FormatValue(ctx, St, static_cast<int>(i + 1)) + "</td><td><a href=\"edit" + std::to_string(i + 1) +
               "at" + id + "://\">[edit]</a></td> </tr>\r\n";
    for (std::size_t k = 0; k < St.SubStructs.Count(); ++k) {
        const clsStructure& sub = *St.SubStructs[k];
        const std::string i = std::to_string(k + 1);
        out += "\r\n\r\n<tr><td><b>" + HtmlEscape(sub.Name.str()) + "</b><br>";
        if (!sub.NotDeleteable())
            out += "<a class=\"delete\" href=\"del" + i + "at" + id + "://\">delete " + i + "at" + id + "</a>";
        else
            out += "<a class=\"add\" href=\"add" + id + "-" + i + "://\">add to " + id + "-" + i + "</a>";
        out += "</td><td>" + referenceTable(ctx, sub, id + "-" + i, level + 1) + "</td></tr>";
    }
    return out + "\r\n</table>";
}

TEST(LinkWalk, ReportsWhatBrokenLinkTextSaysForEveryFieldAndLeavesTheTokenizerAsItDoes)
{
    WalkSet s;
    ASSERT_TRUE(s.Loaded);
    s.Ctx.Parser.ParseLine("str before");
    std::vector<std::string> expected;
    for (const auto& file : s.Ctx.Files) {
        std::string id;
        referenceWalk(s.Ctx, *file, file->Name.str(), 1, id, expected);
    }
    expected.push_back(msg::LinkCheckComplete);
    const std::string lineAfter = s.Ctx.Parser.LineText();
    // The set reaches every kind of answer: holding links, broken ones, valid links that
    // read like errors.
    ASSERT_GT(expected.size(), 20u);
    ASSERT_LT(expected.size(), 2 * kValues.size() * 4);

    s.Ctx.Parser.ParseLine("str before");
    EXPECT_EQ(menCheckLinks(s.Ctx), static_cast<int>(expected.size() - 1));
    EXPECT_EQ(s.UI.Texts(), expected);
    EXPECT_EQ(s.Ctx.Parser.LineText(), lineAfter);

    // Again on the same tree, and after an id changed and the version moved on.
    s.UI.Messages.clear();
    menCheckLinks(s.Ctx);
    EXPECT_EQ(s.UI.Texts(), expected);
    clsStructure& second = s.Ctx.Files.Item(1)->Sub(2);
    second.SetId("77");
    second.Entries.Item(1).Value = "77";
    ++s.Ctx.TreeVersion;
    expected.clear();
    for (const auto& file : s.Ctx.Files) {
        std::string id;
        referenceWalk(s.Ctx, *file, file->Name.str(), 1, id, expected);
    }
    expected.push_back(msg::LinkCheckComplete);
    s.UI.Messages.clear();
    menCheckLinks(s.Ctx);
    EXPECT_EQ(s.UI.Texts(), expected);
}

TEST(LinkWalk, ANodeCheckedAloneReportsAsInTheWholeCheck)
{
    WalkSet s;
    ASSERT_TRUE(s.Loaded);
    const clsStructure& file = *s.Ctx.Files.Item(2);
    std::vector<std::string> expected;
    std::string id = "outer";
    // CheckLinksIn on an element: its reports carry the id the check last showed.
    s.Ctx.LinkCheckCurrentId = "outer";
    referenceWalk(s.Ctx, file.Sub(3), file.Name.str(), 3, id, expected);
    int reported = 0;
    CheckLinksIn(s.Ctx, file.Sub(3), file.Name.str(), reported);
    EXPECT_EQ(reported, static_cast<int>(expected.size()));
    EXPECT_EQ(s.UI.Texts(), expected);
}

TEST(PageWalk, EveryCellIsWhatFormatValueGivesAndTheTokenizerEndsWhereItWould)
{
    WalkSet s;
    ASSERT_TRUE(s.Loaded);
    // Each element's table, and a file's table, in which the same definition lines come
    // back element after element.
    for (long long f = 1; f <= 2; ++f) {
        const clsStructure& file = *s.Ctx.Files.Item(f);
        for (std::size_t e = 0; e <= file.SubStructs.Count(); ++e) {
            const clsStructure& node = e < file.SubStructs.Count() ? *file.SubStructs[e] : file;
            const std::string id = std::to_string(f) + (e < file.SubStructs.Count() ? "-" + std::to_string(e + 1) : "");
            s.Ctx.Parser.ParseLine("str before");
            const std::string expected = referenceTable(s.Ctx, node, id, 1);
            const std::string lineAfter = s.Ctx.Parser.LineText();
            s.Ctx.Parser.ParseLine("str before");
            EXPECT_EQ(GetTable(s.Ctx, node, id), expected) << id;
            EXPECT_EQ(s.Ctx.Parser.LineText(), lineAfter) << id;
        }
    }
}

TEST(PageWalk, APageOfManyMegabytesIsTheSameBytes)
{
    // Far more than the page's first guess of its size can be wrong about, with rows of
    // every width: the room asked for must always cover what a row writes.
    LoadedSet s;
    std::vector<std::string> data = {"1;", "W&rld;", "begin_tiles"};
    std::string wide(700, '<');
    for (int i = 0; i < 30000; ++i) {
        data.push_back(std::to_string(i % 7) + ";");
        data.push_back(i % 1000 == 0 ? wide + ";" : std::to_string(i) + ";");
        data.push_back(i % 5 == 0 ? "\"&\";" : "x;");
    }
    data.push_back("end_tiles");
    data.push_back("END");
    ASSERT_FALSE(s.Load("m",
                        CrLf({"begin_struct m.dat end=END", "int id is_id", "str name is_name",
                              "begin_struct tiles start=begin_tiles end=end_tiles",
                              "mch terrain 0=gr&ss 1=<water> 2=rock else=v\"oid", "str note", "str tag", "end_struct",
                              "end_struct"},
                             false),
                        lines(data)));
    const clsStructure& world = s.File(1).Sub(1);
    ASSERT_EQ(world.Sub(1).SubStructs.Count(), 30000u);
    const std::string page = GetTable(s.Ctx, world, "1-1");
    EXPECT_GT(page.size(), 4u << 20);
    EXPECT_EQ(page, referenceTable(s.Ctx, world, "1-1", 1));
}

} // namespace
