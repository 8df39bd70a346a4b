// Values, names, ids and meanings of random bytes ("<", ">", "&", quotes, NUL, CR, bytes
// above 127) reach the pages only escaped, and never change where a link of a page goes:
// every link target is one of the program's own forms, with positions in digits only, and
// exactly the one that the node's place in the tree gives.
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "../../fuzz/page_check.h"
#include "app/context.h"
#include "load_helpers.h"
#include "scripted_ui.h"
#include "view/page.h"

using namespace quelmar;
using quelmar::fuzz::CheckPage;
using quelmar::fuzz::LinkTargets;

namespace {

// Builds a catalogue of random texts, keeping beside it the link target every field of a
// link must lead to.
class HostileTree {
public:
    explicit HostileTree(unsigned seed) : random_(seed) {}

    // Any bytes at all, those that matter to HTML most often.
    std::string Bytes(std::size_t most = 12)
    {
        static const std::string kNasty = "<>&\"'\0\r\n=%;/ :ab\x7f\x80\xe9\xff";
        std::string text;
        const std::size_t n = std::uniform_int_distribution<std::size_t>(0, most)(random_);
        for (std::size_t k = 0; k < n; ++k) {
            if (coin(2))
                text += kNasty[std::uniform_int_distribution<std::size_t>(0, kNasty.size() - 1)(random_)];
            else
                text += static_cast<char>(std::uniform_int_distribution<int>(0, 255)(random_));
        }
        return text;
    }
    // Random bytes that stay one token of a definition line: no space, quote, "=" or "%".
    std::string Token(std::size_t most = 8)
    {
        std::string text = Bytes(most);
        for (char& c : text)
            if (c == ' ' || c == '"' || c == '=' || c == '%' || c == '\0')
                c = '<';
        return text;
    }

    void Build(AppContext& ctx)
    {
        const int files = 3;
        for (int f = 1; f <= files; ++f)
            stems_.push_back(Token() + "#" + std::to_string(f));  // distinct in any letter case
        for (int f = 1; f <= files; ++f) {
            auto file = std::make_unique<clsStructure>();
            file->Name = stems_[static_cast<std::size_t>(f - 1)] + ".dat";
            const int elements = 1 + static_cast<int>(random_() % 4);
            for (int e = 1; e <= elements; ++e) {
                auto element = std::make_unique<clsStructure>();
                element->SetId(Bytes() + "#" + std::to_string(e));  // the first with its id is itself
                element->Name = Bytes();
                file->SubStructs.Add(std::move(element));
            }
            ctx.Files.Add(std::move(file));
        }
        // Fields are made once every element exists, so that links may go anywhere.
        for (int f = 1; f <= files; ++f)
            for (auto& element : ctx.Files.Item(f)->SubStructs)
                Fill(ctx, *element, 0);
    }

    // What every link of the page of element E of file F must be, in page order.
    std::vector<std::string> ExpectedTargets(const AppContext& ctx, int F, int E) const
    {
        std::vector<std::string> targets;
        for (std::size_t f = 1; f <= ctx.Files.Count(); ++f)
            targets.push_back("link" + std::to_string(f) + "-1://");
        table(ctx.Files.Item(F)->Sub(E), std::to_string(F) + "-" + std::to_string(E), targets);
        return targets;
    }

    // Every text of the tree that a page shows as it stands (escaped).
    std::vector<std::string> Shown;

private:
    bool coin(int oneIn) { return random_() % static_cast<unsigned>(oneIn) == 0; }

    void Fill(AppContext& ctx, clsStructure& element, int depth)
    {
        const int fields = static_cast<int>(random_() % 6);
        for (int k = 0; k < fields; ++k) {
            clsStructureEntry F;
            F.SetName(Bytes());
            F.Value = Bytes();
            static const char* kTypes[] = {"int", "dec", "str", "mch", "par", "???"};
            F.SetTyp(kTypes[random_() % 6]);
            F.SetIsName(coin(4));
            F.SetParFor(coin(2) && element.Entries.Count() > 0 ? element.Entries.Item(1).Name() : SharedText(Bytes()));
            F.SetEntryCommand("mch " + Token() + " " + Token() + "=" + Token() + (coin(2) ? " else=" + Token() : ""));
            if (F.Typ() == "int" || F.Typ() == "dec" || F.Typ() == "str")
                Shown.push_back(F.Value.str());
            Shown.push_back(F.Name());
            element.Entries.Add(std::move(F));
        }
        // Links: to an element that exists, to a missing id, and to a file that is not loaded.
        for (int k = 0; k < 3; ++k) {
            clsStructureEntry F;
            F.SetName(Bytes());
            F.SetTyp("mch");
            const int kind = static_cast<int>(random_() % 3);
            const std::size_t f = random_() % ctx.Files.Count();
            const clsStructure& file = *ctx.Files[f];
            const std::size_t e = random_() % file.SubStructs.Count();
            F.SetEntryCommand("mch " + Token() + " else=link:" + (kind == 2 ? Token() + "!" : stems_[f]));
            F.Value = kind == 0 ? std::string(file.SubStructs[e]->id()) : Bytes() + "?";
            Shown.push_back(F.Value.str());
            element.Entries.Add(std::move(F));
            if (kind == 0)
                links_[{&element, element.Entries.Count()}] =
                    "link" + std::to_string(f + 1) + "-" + std::to_string(e + 1) + "://";
        }
        if (depth < 2) {
            const int blocks = static_cast<int>(random_() % 3);
            for (int b = 0; b < blocks; ++b) {
                auto block = std::make_unique<clsStructure>();
                block->Name = Bytes();
                block->Block().NotDeleteable = true;
                Shown.push_back(block->Name.str());
                const int elements = static_cast<int>(random_() % 3);
                for (int e = 0; e < elements; ++e) {
                    auto nested = std::make_unique<clsStructure>();
                    nested->Name = Bytes();
                    Shown.push_back(nested->Name.str());
                    Fill(ctx, *nested, depth + 1);
                    block->SubStructs.Add(std::move(nested));
                }
                element.SubStructs.Add(std::move(block));
            }
        }
    }

    void table(const clsStructure& node, const std::string& path, std::vector<std::string>& targets) const
    {
        for (std::size_t i = 1; i <= node.Entries.Count(); ++i) {
            const auto hit = links_.find({&node, i});
            if (hit != links_.end())
                targets.push_back(hit->second);
            targets.push_back("edit" + std::to_string(i) + "at" + path + "://");
        }
        for (std::size_t k = 1; k <= node.SubStructs.Count(); ++k) {
            const clsStructure& sub = node.Sub(static_cast<long long>(k));
            const std::string own = path + "-" + std::to_string(k);
            targets.push_back(sub.NotDeleteable() ? "add" + own + "://" : "del" + std::to_string(k) + "at" + path + "://");
            table(sub, own, targets);
        }
    }

    std::mt19937 random_;
    std::vector<std::string> stems_;
    // The target of each field that links to an element: (its node, its position) -> target.
    std::map<std::pair<const clsStructure*, std::size_t>, std::string> links_;
};

TEST(RobustHostile, RandomBytesNeverReachAPageUnescapedNorChangeALink)
{
    long pages = 0, links = 0;
    for (unsigned seed = 1; seed <= 300; ++seed) {
        quelmar::test::ScriptedUI ui;
        AppContext ctx(ui);
        HostileTree tree(seed);
        tree.Build(ctx);

        const std::string start = BuildStartPage(ctx);
        ASSERT_EQ(CheckPage(start), "") << "seed " << seed;
        for (std::size_t f = 1; f <= ctx.Files.Count(); ++f)
            EXPECT_NE(start.find(HtmlEscape(ctx.Files.Item(static_cast<long long>(f))->Name)), std::string::npos);

        std::string all;
        for (int F = 1; F <= static_cast<int>(ctx.Files.Count()); ++F) {
            ctx.ShownFileIndex = F;
            for (int E = 1; E <= static_cast<int>(ctx.Files.Item(F)->SubStructs.Count()); ++E) {
                ctx.List1.ListIndex = E - 1;
                const auto page = BuildEntryPage(ctx);
                ASSERT_TRUE(page.has_value());
                ASSERT_EQ(CheckPage(*page), "") << "seed " << seed << ", page " << F << "-" << E;
                const auto targets = LinkTargets(*page);
                for (const auto& t : targets)
                    ASSERT_TRUE(quelmar::fuzz::IsOwnLinkTarget(t)) << t;
                ASSERT_EQ(targets, tree.ExpectedTargets(ctx, F, E)) << "seed " << seed << ", page " << F << "-" << E;
                ++pages;
                links += static_cast<long>(targets.size());
                all += *page;
            }
        }
        // Each text the page shows as it stands is there, escaped: nothing was dropped or cut.
        for (const auto& text : tree.Shown)
            ASSERT_NE(all.find(HtmlEscape(text)), std::string::npos) << "seed " << seed;
    }
    std::cout << "  " << pages << " pages, " << links << " links checked\n";
}

// The same through a load: a data file of random bytes (all but the line ends) read through
// a definition whose field names and meanings are random too.
TEST(RobustHostile, LoadedRandomBytesAreEscapedToo)
{
    for (unsigned seed = 1; seed <= 40; ++seed) {
        HostileTree random(seed);
        quelmar::test::LoadedSet s;
        std::string data;
        for (int e = 0; e < 6; ++e) {
            for (int k = 0; k < 4; ++k) {
                std::string value = random.Bytes(20);
                for (char& c : value)
                    if (c == '\r' || c == '\n')
                        c = '&';
                data += value + "\r\n";
            }
        }
        data += "E\r\n";
        const std::string definition =
            quelmar::test::CrLf({"h t" + random.Token() + ".dat end=E", "str " + random.Token() + " is_id",
                                 "str " + random.Token() + " is_name", "mch " + random.Token() + " " + random.Token() +
                                     "=" + random.Token() + " else=" + random.Token(),
                                 "mch x else=link:t", "end_struct"},
                                false);
        s.Load("t", definition, data);
        ASSERT_EQ(s.Ctx.Files.Count(), 1u);
        ASSERT_EQ(CheckPage(BuildStartPage(s.Ctx)), "");
        s.Ctx.ShownFileIndex = 1;
        for (int E = 1; E <= static_cast<int>(s.File(1).SubStructs.Count()); ++E) {
            s.Ctx.List1.ListIndex = E - 1;
            const std::string page = BuildEntryPage(s.Ctx).value();
            ASSERT_EQ(CheckPage(page), "") << "seed " << seed;
            for (const auto& field : s.File(1).Sub(E).Entries) {
                if (field.Typ() == "mch")
                    continue;
                ASSERT_NE(page.find(HtmlEscape(field.Value)), std::string::npos);
            }
        }
    }
}

} // namespace
