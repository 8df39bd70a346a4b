// Property: on a generated set, any mix of value edits, added and deleted elements saves to
// a file that the next load reads as the tree was, in the game's format and keeping the
// layout; and the writer's own check agrees with a second load of its text.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "app/context.h"
#include "data/loader.h"
#include "data/new_entry.h"
#include "dataset.h"
#include "fixture.h"
#include "saving/read_back.h"
#include "saving/writer.h"
#include "scripted_ui.h"

namespace {

using namespace quelmar;

// An element's name and id follow its is_name and is_id values only when it is read: the
// value editor changes the value alone. The rest must come back as it is.
void Dump(const clsStructure& node, std::string& out)
{
    out += "[" + node.BlockStartStr() + "|" + node.BlockEndStr() + "]\n";
    for (const auto& f : node.Entries)
        out += " " + f.Name() + "=" + CleanLine(f.Value) + "\n";
    if (node.Kept())
        for (const auto& k : node.Kept()->Lines)
            out += " kept " + k + "\n";
    for (const auto& sub : node.SubStructs)
        Dump(*sub, out);
    out += "]\n";
}

// Every block node of the tree below `node`, the node itself included when it is one.
void Blocks(clsStructure& node, std::vector<clsStructure*>& out)
{
    if (node.ScriptBlock())
        out.push_back(&node);
    for (auto& sub : node.SubStructs)
        Blocks(*sub, out);
}

void Fields(clsStructure& node, std::vector<clsStructureEntry*>& out)
{
    for (auto& f : node.Entries)
        out.push_back(&f);
    for (auto& sub : node.SubStructs)
        Fields(*sub, out);
}

// Values a user might type, the awkward ones among them.
std::string RandomValue(std::mt19937_64& rng)
{
    static const std::vector<std::string> plain = {"7", "  spaced  ", "tab\there", "0", "12.5", "x//;y", "Iron 3"};
    static const std::vector<std::string> awkward = {"a;b", "end", "end_of_kinds", "", "two\nlines", "semi;//colon"};
    if (rng() % 6 == 0)
        return awkward[rng() % awkward.size()];
    return plain[rng() % plain.size()];
}

struct Loaded {
    test::ScriptedUI UI;
    AppContext Ctx{UI};
    Loaded(const std::string& program, const std::string& data)
    {
        Ctx.ProgramDir = program;
        Ctx.DataPath = data;
        LoadAllFiles(Ctx);
    }
};

class SaveProperty : public ::testing::TestWithParam<std::uint64_t> {};

INSTANTIATE_TEST_SUITE_P(Seeds, SaveProperty, ::testing::Values(1, 2, 3, 4, 5, 6));

TEST_P(SaveProperty, EditedTreesSaveAndReadBackAsTheyAre)
{
    const std::uint64_t seed = GetParam();
    test::TempDataSet dirs;
    bench::GenerateDataset(3000, dirs.ProgramDir, dirs.DataDir, seed);
    std::mt19937_64 rng(seed);
    int saved = 0, cheap = 0;
    for (const bool keepLayout : {false, true}) {
        Loaded set(dirs.ProgramDir, dirs.DataDir);
        ASSERT_TRUE(set.UI.Messages.empty()) << set.UI.Messages[0].Text;
        set.Ctx.KeepLayout = keepLayout;
        for (std::size_t f = 1; f <= set.Ctx.Files.Count(); ++f) {
            clsStructure& file = *set.Ctx.Files.Item(static_cast<long long>(f));
            SCOPED_TRACE(file.Name.str() + (keepLayout ? " keeping the layout" : ""));
            std::vector<clsStructure*> blocks;
            Blocks(file, blocks);
            for (int edit = 0; edit < 8; ++edit) {
                clsStructure& block = *blocks[rng() % blocks.size()];
                const auto what = rng() % 4;
                if (what == 0) {
                    BuildNewEntry(set.Ctx, block);
                } else if (what == 1 && block.SubStructs.Count() > 1) {
                    block.SubStructs.Remove(static_cast<long long>(1 + rng() % block.SubStructs.Count()));
                } else {
                    std::vector<clsStructureEntry*> fields;
                    Fields(block, fields);
                    if (!fields.empty())
                        fields[rng() % fields.size()]->Value = RandomValue(rng);
                }
                blocks.clear();
                Blocks(file, blocks);
            }

            // The writer's notes never pass a text that a second load reads otherwise.
            SaveLayout layout = LayoutOf(set.Ctx, file);
            WriteCheck check;
            check.FileName = file.Name.str();
            const std::string text = BuildSaveText(set.Ctx, file, keepLayout ? &layout : nullptr, &check);
            const std::string difference = ReadBackDifference(set.Ctx, file, text);
            bool whole = false;
            if (SaveTextDifference(set.Ctx, file, text, check, &whole).empty() && !whole) {
                EXPECT_EQ(difference, "");
                ++cheap;
            }

            set.Ctx.ShownFileIndex = static_cast<int>(f);
            set.UI.Messages.clear();
            if (!menFileSave(set.Ctx)) {
                EXPECT_FALSE(difference.empty() && check.Problem.empty()) << set.UI.Messages[0].Text;
                continue;
            }
            ++saved;
            std::string before;
            Dump(file, before);
            Loaded again(dirs.ProgramDir, dirs.DataDir);
            std::string after;
            for (const auto& node : again.Ctx.Files)
                if (node->Name == file.Name)
                    Dump(*node, after);
            EXPECT_EQ(after, before);
        }
    }
    // Not a vacuous pass: most edited files save, most of them on the writer's notes alone.
    EXPECT_GT(saved, 3);
    EXPECT_GT(cheap, 3);
}

} // namespace
