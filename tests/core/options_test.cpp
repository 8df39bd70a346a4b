/*
 * Puts an options.txt into a test program folder, lets ReadOptions fill the context from it, and
 * checks that WriteOptions turns the context back into the expected bytes. Reading is lenient: a
 * line that does not match or holds an unusable value leaves the setting as it was. Writing builds
 * the file anew from the context, so unknown lines are lost and switches that are off get no line.
 * The LoadedSet in use supplies the folder and the context, and pointing a second one at the same
 * folder shows what survives a round trip.
 */
#include <gtest/gtest.h>

#include "app/commands.h"
#include "app/options.h"
#include "load_helpers.h"
#include "messages.h"

using namespace quelmar;
using quelmar::test::CrLf;
using quelmar::test::LoadedSet;

namespace {

TEST(Options, ReadsStyleAndStartMaximized)
{
    struct Case {
        const char* What;
        std::string Options;  // "" for no options.txt
        std::string Style;
        bool Maximized;
    };
    // The command must be the whole text before the first space: "stylex" is another command, a
    // leading space makes the command empty, and a tab does not separate it from its value.
    const Case cases[] = {
        {"no file", "", "default.css", false},
        {"as written", CrLf({"style \"other.css\""}), "other.css", false},
        {"quoted name with a space", CrLf({"style \"my style.css\""}), "my style.css", false},
        {"command in any case", CrLf({"STYLE other.css"}), "other.css", false},
        {"missing style file", CrLf({"style gone.css"}), "default.css", false},
        {"no word", CrLf({"style"}), "default.css", false},
        {"later line wins", CrLf({"style other.css", "style \"my style.css\""}), "my style.css", false},
        {"missing later style keeps the earlier", CrLf({"style other.css", "style gone.css"}), "other.css", false},
        {"maximized", CrLf({"start_maximized"}), "default.css", true},
        {"maximized in any case, LF only", "Start_Maximized\nstyle other.css", "other.css", true},
        {"other lines ignored", CrLf({"", "stylex other.css", " style other.css", "# start_maximized"}),
         "default.css", false},
        {"tab keeps the line from matching", CrLf({"style\tother.css"}), "default.css", false},
    };
    // A new set for each case keeps a style or switch read in one case from passing as the result
    // of the next.
    for (const auto& c : cases) {
        LoadedSet s;
        // A style is accepted only if its file exists, so both names must be there before
        // ReadOptions runs; "gone.css" is left out on purpose.
        s.Set.Program("other.css", "x");
        s.Set.Program("my style.css", "y");
        if (!c.Options.empty())
            s.Set.Program("options.txt", c.Options);
        ReadOptions(s.Ctx);
        EXPECT_EQ(s.Ctx.StyleFile, c.Style) << c.What;
        EXPECT_EQ(s.Ctx.StartMaximized, c.Maximized) << c.What;
    }
}

TEST(Options, WritesExactlyTheTwoSettings)
{
    LoadedSet s;
    s.Set.Program("options.txt", CrLf({"style other.css", "something else"}));
    s.Ctx.StyleFile = "default.css";
    ASSERT_TRUE(WriteOptions(s.Ctx));
    // The name is quoted even without a space in it, and "something else" is gone because nothing
    // of the old file is carried over.
    EXPECT_EQ(s.Set.ReadProgram("options.txt"), "style \"default.css\"\r\n");

    s.Ctx.StyleFile = "my style.css";
    s.Ctx.StartMaximized = true;
    ASSERT_TRUE(WriteOptions(s.Ctx));
    EXPECT_EQ(s.Set.ReadProgram("options.txt"), "style \"my style.css\"\r\nstart_maximized\r\n");

    // What was written reads back the same.
    s.Set.Program("my style.css", "y");
    // This context starts with defaults, so the values checked below can have come only from the
    // file.
    LoadedSet again;
    again.Ctx.ProgramDir = s.Set.ProgramDir;
    ReadOptions(again.Ctx);
    EXPECT_EQ(again.Ctx.StyleFile, "my style.css");
    EXPECT_TRUE(again.Ctx.StartMaximized);

    // WriteOptions does not create a folder that is absent; it reports the failure by returning
    // false.
    s.Ctx.ProgramDir = s.Set.Root + quelmar::test::kSep + "no such folder";
    EXPECT_FALSE(WriteOptions(s.Ctx));
}

// Keeping the layout on saves is off unless options.txt says so; it is written only when on.
TEST(Options, KeepLayoutIsOffUnlessItsLineIsThere)
{
    LoadedSet s;
    ReadOptions(s.Ctx);
    EXPECT_FALSE(s.Ctx.KeepLayout);
    s.Set.Program("options.txt", CrLf({"style \"default.css\"", "Keep_Layout"}));
    ReadOptions(s.Ctx);
    EXPECT_TRUE(s.Ctx.KeepLayout);
    ASSERT_TRUE(WriteOptions(s.Ctx));
    EXPECT_EQ(s.Set.ReadProgram("options.txt"), "style \"default.css\"\r\nkeep_layout\r\n");
    // The call flips the setting and returns the new state: it was on, so false comes back and the
    // next write drops the line.
    EXPECT_FALSE(menKeepLayout(s.Ctx));
    ASSERT_TRUE(WriteOptions(s.Ctx));
    EXPECT_EQ(s.Set.ReadProgram("options.txt"), "style \"default.css\"\r\n");
}

} // namespace

namespace {

TEST(Options, KeepTheListWidthOnALineOlderVersionsIgnore)
{
    struct Case {
        const char* What;
        std::string Options;
        int Width;
    };
    // A width that cannot be used reads as 0, the same as no line at all, so 3600 is kept while
    // "wide", -5 and 99999999 give 0.
    const Case cases[] = {
        {"none", CrLf({"style other.css"}), 0},
        {"as written", CrLf({"style other.css", "list_width 3600"}), 3600},
        {"no number", CrLf({"list_width wide"}), 0},
        {"negative", CrLf({"list_width -5"}), 0},
        {"too long", CrLf({"list_width 99999999"}), 0},
    };
    for (const auto& c : cases) {
        LoadedSet s;
        s.Set.Program("other.css", "x");
        s.Set.Program("options.txt", c.Options);
        ReadOptions(s.Ctx);
        EXPECT_EQ(s.Ctx.ListWidth, c.Width) << c.What;
        // The style line is read as before.
        if (c.Options.find("style") != std::string::npos) {
            // Cases without a style line are skipped, since they would leave the default style
            // rather than other.css.
            EXPECT_EQ(s.Ctx.StyleFile, "other.css") << c.What;
        }
    }
    LoadedSet s;
    s.Ctx.StyleFile = "default.css";
    s.Ctx.ListWidth = 2400;
    ASSERT_TRUE(WriteOptions(s.Ctx));
    EXPECT_EQ(s.Set.ReadProgram("options.txt"), "style \"default.css\"\r\nlist_width 2400\r\n");
}

TEST(Options, KeepAHiddenReferencesPanel)
{
    LoadedSet s;
    s.Set.Program("options.txt", CrLf({"style default.css", "References_Hidden"}));
    ReadOptions(s.Ctx);
    EXPECT_TRUE(s.Ctx.ReferencesHidden);
    s.Ctx.StartMaximized = true;
    ASSERT_TRUE(WriteOptions(s.Ctx));
    // The order of the lines is fixed by the writer, and the name goes out in lower case although
    // it was read as "References_Hidden".
    EXPECT_EQ(s.Set.ReadProgram("options.txt"), "style \"default.css\"\r\nstart_maximized\r\nreferences_hidden\r\n");
    s.Ctx.ReferencesHidden = false;
    s.Ctx.StartMaximized = false;
    ASSERT_TRUE(WriteOptions(s.Ctx));
    EXPECT_EQ(s.Set.ReadProgram("options.txt"), "style \"default.css\"\r\n");
    // Reading into a new context shows that the missing line means visible, with no leftover value
    // from the first context.
    LoadedSet fresh;
    fresh.Ctx.ProgramDir = s.Set.ProgramDir;
    ReadOptions(fresh.Ctx);
    EXPECT_FALSE(fresh.Ctx.ReferencesHidden);
}

} // namespace
