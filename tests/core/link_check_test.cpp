/*
 * Tests menCheckLinks, which walks the loaded files and shows a message for each link whose text
 * reads as an error, then a closing one. LinkSet writes two small files, weapons linking to kinds,
 * loads them and clears the records of its UI, so that the tests see what the check alone did. The
 * UI records messages and splash repaints, and the tests compare both as whole lists, order
 * included.
 */
#include <gtest/gtest.h>

#include "load_helpers.h"
#include "messages.h"
#include "tools/link_check.h"

using namespace quelmar;
using quelmar::test::CrLf;
using quelmar::test::LoadedSet;

namespace {

// Records what the splash window showed at each repaint, and the message passes.
class SplashWatchingUI : public quelmar::test::ScriptedUI {
public:
    // Keeps the three labels as one string at the moment of the repaint, because the same window
    // is repainted later with other texts.
    void SplashRepaint(const frmSplash& s) override
    {
        ScriptedUI::SplashRepaint(s);
        Repaints.push_back(s.lblCaption + "|" + s.lblAktFile + "|" + s.lblCounter);
    }
    void DoEvents() override { ++MessagePasses; }
    std::vector<std::string> Repaints;
    int MessagePasses = 0;
};

// A loaded pair of files ready for the check. Ctx is built from UI, so UI must stay declared
// before it.
struct LinkSet {
    quelmar::test::TempDataSet Set;
    SplashWatchingUI UI;
    AppContext Ctx{UI};

    LinkSet(const std::string& weaponsDef, const std::string& weaponsData)
    {
        // Weapons comes before kinds, so its links point to a file loaded after it.
        Set.Program("files.cfg", CrLf({"weapons", "kinds", "end_of_file;"}));
        Set.Program("weapons.cfg", weaponsDef);
        Set.Data("weapons.dat", weaponsData);
        Set.Program("kinds.cfg",
                    CrLf({"begin_struct kinds.dat end=end_of_kinds", "int id is_id", "str name is_name", "end_struct"},
                         false));
        // The name of kind 2 holds "ERR": its valid link reads like an error.
        Set.Data("kinds.dat", CrLf({"1;", "Wood;", "2;", "ERRant;", "end_of_kinds"}));
        Ctx.ProgramDir = Set.ProgramDir;
        Ctx.DataPath = Set.DataDir;
        EXPECT_FALSE(LoadAllFiles(Ctx));
        EXPECT_TRUE(UI.Messages.empty()) << UI.Messages[0].Text;
        UI.Messages.clear();
        // Loading may use the splash window too, so its repaints and counts are dropped before the
        // check starts.
        UI.Repaints.clear();
        UI.SplashShows = UI.SplashUnloads = 0;
    }
};

// Builds the expected message: file, id of the file-level element, field and link text, one to a
// line.
std::string Report(const std::string& file, const std::string& id, const std::string& field, const std::string& r)
{
    return file + "\r\n" + id + "\r\n" + field + "\r\n" + r;
}

// The meaning of extra hangs on kind, which comes after it: with kind 0 it links to a file that is
// not loaded, with kind 1 it is plain. That is why 3 is reported in element 1 and 7 is not in
// element 2.
const std::string kWeaponsDef = CrLf({"begin_struct weapons.dat end=E", "int id is_id", "str note",
                                      "mch material else=link:kinds", "par extra for=kind 0=link:nothere 1=plain",
                                      "mch kind 0=melee 1=ranged", "mch opt 1=link:kinds",
                                      "begin_struct up start=S end=X", "mch needs else=link:kinds", "end_struct",
                                      "end_struct"},
                                     false);
// Element 1: a missing kind, a link to a file that is not loaded, a value without meaning,
// a missing kind in a nested element. Element 2: "-1", a plain meaning, a valid link, and a
// valid link whose text holds "ERR".
const std::string kWeaponsData =
    CrLf({"1;", "link:kinds;", "9;", "3;", "0;", "5;", "S", "1;", "8;", "X",  //
          "2;", "x;", "-1;", "7;", "1;", "1;", "S", "2;", "X", "E"});

TEST(LinkCheck, ReportsEachBrokenLinkInWalkOrder)
{
    LinkSet s(kWeaponsDef, kWeaponsData);
    // The count covers the reports without the closing message. A nested field is reported under
    // the id of its file-level element, so needs with value 8 stands under id 1. The fourth report
    // is a valid link, caught because its text holds "ERR".
    EXPECT_EQ(menCheckLinks(s.Ctx), 4);
    EXPECT_EQ(s.UI.Texts(),
              (std::vector<std::string>{
                  Report("weapons.dat", "1", "material", "ERR: link to missing entry in kinds.dat (9)"),
                  Report("weapons.dat", "1", "extra", "ERR: link to:unknown file nothere.dat (3)"),
                  Report("weapons.dat", "1", "needs", "ERR: link to missing entry in kinds.dat (8)"),
                  Report("weapons.dat", "2", "needs", "<a href=\"link2-2://\">2 ERRant</a>"),
                  msg::LinkCheckComplete,
              }));
    for (const auto& m : s.UI.Messages) {
        EXPECT_EQ(m.Title, msg::ProgramTitle);
        EXPECT_EQ(m.Buttons, MsgButtons::OK);
    }
    EXPECT_EQ(s.Ctx.LinkCheckLevel, 0);
    EXPECT_EQ(s.Ctx.LinkCheckCurrentId, "2");  // the last file-level element walked
}

TEST(LinkCheck, ShowsItsProgressInTheSplashWindow)
{
    LinkSet s(kWeaponsDef, kWeaponsData);
    menCheckLinks(s.Ctx);
    EXPECT_EQ(s.UI.SplashShows, 1);
    EXPECT_EQ(s.UI.MessagePasses, 1);
    EXPECT_EQ(s.UI.SplashUnloads, 1);
    EXPECT_FALSE(s.Ctx.Splash.Loaded);
    const std::string c = msg::CheckingLinks;
    // The counter is not reset when the file changes, so the first repaint for kinds.dat still
    // shows id 2 of weapons.dat. That gives six repaints for two files of two elements.
    EXPECT_EQ(s.UI.Repaints, (std::vector<std::string>{c + "|weapons.dat|0", c + "|weapons.dat|id: 1",
                                                        c + "|weapons.dat|id: 2", c + "|kinds.dat|id: 2",
                                                        c + "|kinds.dat|id: 1", c + "|kinds.dat|id: 2"}));
}

TEST(LinkCheck, WithoutBrokenLinksOnlyTheEndIsShown)
{
    // Material 1 exists, extra is plain under kind 1, opt 0 has no meaning and the nested block is
    // empty, so nothing is reported.
    LinkSet s(kWeaponsDef, CrLf({"1;", "x;", "1;", "5;", "1;", "0;", "S", "X", "E"}));
    EXPECT_EQ(menCheckLinks(s.Ctx), 0);
    EXPECT_EQ(s.UI.Texts(), std::vector<std::string>{msg::LinkCheckComplete});
    // Again with nothing loaded at all.
    quelmar::test::ScriptedUI ui;
    AppContext empty(ui);
    EXPECT_EQ(menCheckLinks(empty), 0);
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{msg::LinkCheckComplete});
}

} // namespace
