// The generated data sets the benchmark measures: they must be what the program reads
// without a fault, or the figures measure the failure paths.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/context.h"
#include "data/loader.h"
#include "dataset.h"
#include "fixture.h"
#include "run_cli.h"
#include "saving/writer.h"
#include "scripted_ui.h"
#include "tools/link_check.h"
#include "view/page.h"

namespace {

using namespace quelmar;
using quelmar::bench::GenerateDataset;
using quelmar::bench::GeneratedSet;

struct Generated {
    test::TempDataSet Dirs;
    GeneratedSet Set;
    explicit Generated(long long lines, std::uint64_t seed = 1)
        : Set(GenerateDataset(lines, Dirs.ProgramDir, Dirs.DataDir, seed))
    {
    }
};

struct Size {
    long long Lines;
    std::uint64_t Seed;
};

class GeneratedSetAt : public ::testing::TestWithParam<Size> {};

INSTANTIATE_TEST_SUITE_P(Sizes, GeneratedSetAt,
                         ::testing::Values(Size{1000, 1}, Size{1000, 7}, Size{30000, 3}, Size{120000, 1}));

TEST_P(GeneratedSetAt, PassesTheSyntaxCheck)
{
    Generated g(GetParam().Lines, GetParam().Seed);
    const auto run = test::RunCli({"--program-dir", g.Dirs.ProgramDir, "--data-path", g.Dirs.DataDir, "check"});
    EXPECT_EQ(run.ExitStatus, 0) << run.Out << run.Err;
    EXPECT_NE(run.Out.find("Syntax check: no errors found"), std::string::npos) << run.Out;
}

TEST_P(GeneratedSetAt, LoadsAsGeneratedAndItsBrokenLinksAreFound)
{
    Generated g(GetParam().Lines, GetParam().Seed);
    EXPECT_NEAR(static_cast<double>(g.Set.Lines), static_cast<double>(std::max<long long>(GetParam().Lines, 1000)),
                GetParam().Lines * 0.05 + 200);

    test::ScriptedUI ui;
    AppContext ctx(ui);
    ctx.ProgramDir = g.Dirs.ProgramDir;
    ctx.DataPath = g.Dirs.DataDir;
    ASSERT_FALSE(LoadAllFiles(ctx));
    EXPECT_TRUE(ui.Messages.empty()) << ui.Messages.front().Text;
    ASSERT_EQ(ctx.Files.Count(), g.Set.Files.size());
    long long bytes = 0;
    for (std::size_t f = 0; f < g.Set.Files.size(); ++f) {
        const auto& file = g.Set.Files[f];
        SCOPED_TRACE(file.Name);
        EXPECT_EQ(ctx.Files[f]->Name, file.Name + ".dat");
        EXPECT_EQ(static_cast<long long>(ctx.Files[f]->SubStructs.Count()), file.Elements);
        EXPECT_FALSE(ctx.Files[f]->StoppedAtLimit());
        bytes += static_cast<long long>(std::filesystem::file_size(g.Dirs.DataDir + "/" + file.Name + ".dat"));
    }
    EXPECT_EQ(bytes, g.Set.Bytes);

    // The world map is the first map; its layers hold all its tiles.
    const clsStructure* maps = nullptr;
    for (const auto& f : ctx.Files)
        if (f->Name == "maps.dat")
            maps = f.get();
    ASSERT_NE(maps, nullptr);
    const clsStructure& world = maps->Sub(1);
    EXPECT_EQ(world.Name, g.Set.WorldMapName);
    long long tiles = 0;
    for (const auto& layer : world.Sub(1).SubStructs)
        tiles += static_cast<long long>(layer->Sub(1).SubStructs.Count());
    EXPECT_EQ(tiles, g.Set.WorldTiles);

    ui.Messages.clear();
    EXPECT_EQ(menCheckLinks(ctx), g.Set.BrokenLinks);
    EXPECT_EQ(static_cast<long long>(ui.Messages.size()), g.Set.BrokenLinks + 1);
}

// The data is written as the program's own save writes it, so that a save of an unchanged
// file rewrites the same bytes; kinds.dat is the exception: its "var" line takes a data line
// that the save drops.
TEST(GeneratedSet, SavingAnUnchangedFileGivesBackItsBytes)
{
    Generated g(20000);
    test::ScriptedUI ui;
    AppContext ctx(ui);
    ctx.ProgramDir = g.Dirs.ProgramDir;
    ctx.DataPath = g.Dirs.DataDir;
    ASSERT_FALSE(LoadAllFiles(ctx));
    for (const auto& file : ctx.Files) {
        SCOPED_TRACE(file->Name.str());
        const std::string bytes = test::ReadFile(g.Dirs.DataDir + "/" + file->Name.str());
        EXPECT_EQ(BuildSaveText(ctx, *file), bytes);
    }

    // The benchmark saves the biggest file, creatures.dat: the save goes through.
    ShowFile(ctx, "creatures.dat");
    const std::string path = g.Dirs.DataDir + "/creatures.dat";
    const std::string before = test::ReadFile(path);
    ui.Messages.clear();
    EXPECT_TRUE(menFileSave(ctx));
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{"Done."});
    EXPECT_EQ(test::ReadFile(path), before);
    EXPECT_EQ(test::ReadFile(path + ".bak"), before);
}

TEST(GeneratedSet, TheSameSeedGivesTheSameBytesAndAnotherSeedOthers)
{
    Generated a(5000, 11), b(5000, 11), c(5000, 12);
    for (const auto& file : a.Set.Files) {
        SCOPED_TRACE(file.Name);
        const std::string name = "/" + file.Name + ".dat";
        EXPECT_EQ(test::ReadFile(a.Dirs.DataDir + name), test::ReadFile(b.Dirs.DataDir + name));
    }
    EXPECT_NE(test::ReadFile(a.Dirs.DataDir + "/creatures.dat"), test::ReadFile(c.Dirs.DataDir + "/creatures.dat"));
}

// The reader stops a list at 32000 elements; a category too big for one file goes on in
// another, listed in files.cfg with a definition of its own.
TEST(GeneratedSet, ABigCategoryGoesOnInAFurtherFile)
{
    Generated g(1700000);
    bool split = false;
    for (const auto& file : g.Set.Files) {
        SCOPED_TRACE(file.Name);
        EXPECT_LE(file.Elements, 28000);
        if (file.Name == "creatures_2") {
            split = true;
            EXPECT_TRUE(std::filesystem::exists(g.Dirs.ProgramDir + "/creatures_2.cfg"));
            EXPECT_EQ(test::ReadFile(g.Dirs.ProgramDir + "/creatures_2.cfg").rfind("begin_struct creatures_2.dat ", 0),
                      0u);
        }
    }
    EXPECT_TRUE(split);
    EXPECT_NE(test::ReadFile(g.Dirs.ProgramDir + "/files.cfg").find("\r\ncreatures_2\r\n"), std::string::npos);
}

} // namespace
