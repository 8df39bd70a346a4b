// A check of every link that finds the broken links first, on threads of their own, must
// tell what the walk that asks of every field in turn tells: the same messages in the same
// order, the same problems of a full check, and the tokenizer, the element id and the splash
// window left as that walk leaves them.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "load_helpers.h"
#include "tools/full_check.h"
#include "tools/link_check.h"

using namespace quelmar;
using quelmar::test::CrLf;
using quelmar::test::LoadedSet;

namespace {

struct Case {
    const char* label;
    // NAME.cfg and NAME.dat of each file, in the list's order.
    std::vector<std::tuple<std::string, std::string, std::string>> files;
};

void put(LoadedSet& s, const Case& c)
{
    std::string list;
    for (const auto& [name, definition, data] : c.files) {
        s.Set.Program(name + ".cfg", definition);
        s.Set.Data(name + ".dat", data);
        list += name + "\r\n";
    }
    s.Set.Program("files.cfg", list + "end_of_file;\r\n");
}

std::string state(const LoadedSet& s)
{
    std::ostringstream out;
    out << "parser " << s.Ctx.Parser.LineText() << "\nid " << s.Ctx.LinkCheckCurrentId << "\nlevel "
        << s.Ctx.LinkCheckLevel << "\nsplash " << s.Ctx.Splash.lblAktFile << " " << s.Ctx.Splash.lblCounter << "\n";
    for (std::size_t v = 0; v < s.Ctx.Parser.VarNames().size(); ++v)
        out << "var " << s.Ctx.Parser.VarNames()[v] << "=" << s.Ctx.Parser.VarValues()[v] << "\n";
    return out.str();
}

std::string checkLinks(const Case& c, bool ahead)
{
    LoadedSet s;
    put(s, c);
    s.Ctx.ReadAheadFrom = 0;
    EXPECT_FALSE(s.Load());
    s.Ctx.FindLinksAhead = ahead;
    std::ostringstream out;
    out << "reported " << menCheckLinks(s.Ctx) << "\n";
    for (const auto& m : s.UI.Messages)
        out << "box " << m.Title << ": " << m.Text << "\n";
    return out.str() + state(s);
}

std::string fullCheck(const Case& c, bool ahead)
{
    LoadedSet s;
    put(s, c);
    s.Ctx.FindLinksAhead = ahead;
    std::ostringstream out;
    RunFullCheck(s.Ctx, FullCheckOptions{}, [&](const Problem& p) {
        out << static_cast<int>(p.Kind) << " " << p.File << ":" << p.Line << " " << p.Element << " " << p.Field << " "
            << p.FileNode << " " << p.Message << "\n";
    });
    return out.str() + state(s);
}

const std::string kWeapons = CrLf({"begin_struct weapons.dat end=end_of_weapons", "int id is_id", "str name is_name",
                                   "mch kind 0=melee else=other", "mch better -1=none else=link:weapons", "end_struct"},
                                  false);
std::string weapons(int n, int brokenEvery)
{
    std::string data;
    for (int i = 1; i <= n; ++i) {
        const int better = brokenEvery && i % brokenEvery == 0 ? n + i : (i % 3 == 0 ? -1 : i % n + 1);
        data += "  " + std::to_string(i) + ";//id\r\n  Blade " + std::to_string(i) + ";//name\r\n  " +
                std::to_string(i % 2) + ";//kind\r\n  " + std::to_string(better) + ";//better\r\n";
    }
    return data + "end_of_weapons\r\n";
}

const std::string kKinds = CrLf({"begin_struct kinds.dat end=end_of_kinds", "int id is_id", "var home=weapons",
                                 "str note", "end_struct"},
                                false);
const std::string kKindsData = CrLf({"  1;//id", "  0;//reserved", "  first;//note", "end_of_kinds"});

// Drops link to the file a variable names; the last field of an element links too, or not.
std::string creaturesDef(bool lastLinks)
{
    return CrLf({"begin_struct creatures.dat end=end_of_creatures", "int id is_id", "str name is_name",
                 "begin_struct drops start=begin_drops end=end_drops", "mch item else=link:%home%", "end_struct",
                 lastLinks ? "mch rival -1=none else=link:creatures" : "int level", "end_struct"},
                false);
}
std::string creatures(int n, int brokenEvery, int weaponCount)
{
    std::string data;
    for (int i = 1; i <= n; ++i) {
        const std::string id = std::to_string(i);
        data += "  " + id + ";//id\r\n  Beast " + id + ";//name\r\n  begin_drops\r\n";
        for (int d = 0; d < i % 3; ++d) {
            const int item = brokenEvery && (i + d) % brokenEvery == 0 ? weaponCount + 100 : (i + d) % weaponCount + 1;
            data += "    " + std::to_string(item) + ";//item\r\n";
        }
        const int rival = brokenEvery && i % (2 * brokenEvery) == 0 ? 10 * n : (i % 4 == 0 ? -1 : n - i + 1);
        data += "  end_drops\r\n  " + std::to_string(rival) + ";//last\r\n";
    }
    return data + "end_of_creatures\r\n";
}

class LinksAhead : public testing::TestWithParam<Case> {};

TEST_P(LinksAhead, CheckTellsWhatTheWalkOfEveryFieldTells)
{
    const std::string each = checkLinks(GetParam(), false);
    EXPECT_EQ(checkLinks(GetParam(), true), each);
    EXPECT_NE(each.find("reported "), std::string::npos);
}

TEST_P(LinksAhead, FullCheckTellsWhatTheWalkOfEveryFieldTells)
{
    EXPECT_EQ(fullCheck(GetParam(), true), fullCheck(GetParam(), false));
}

INSTANTIATE_TEST_SUITE_P(
    Sets, LinksAhead,
    testing::Values(
        Case{"BrokenLinksInEveryFile",
             {{"kinds", kKinds, kKindsData},
              {"weapons", kWeapons, weapons(700, 97)},
              {"creatures", creaturesDef(true), creatures(900, 113, 700)}}},
        // The last field asked about is not broken: the tokenizer ends on its line.
        Case{"LastLinkHolds",
             {{"kinds", kKinds, kKindsData},
              {"creatures", creaturesDef(false), creatures(900, 50, 700)},
              {"weapons", kWeapons, weapons(700, 0)}}},
        Case{"NoBrokenLink",
             {{"kinds", kKinds, kKindsData},
              {"weapons", kWeapons, weapons(300, 0)},
              {"creatures", creaturesDef(true), creatures(400, 0, 300)}}},
        // The link target is a file the list does not hold: every such link is broken.
        Case{"ATargetNotLoaded",
             {{"creatures", creaturesDef(true), creatures(600, 0, 50)}, {"kinds", kKinds, kKindsData}}}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.label); });

} // namespace
