#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "data/structure.h"
#include "data/text_pool.h"

using namespace quelmar;

namespace {

// Values on both sides of the inline limit, with bytes a text type may trip on.
class ValueTextSizes : public ::testing::TestWithParam<std::string> {};

TEST_P(ValueTextSizes, KeepsItsBytesThroughCopiesMovesAndAssignments)
{
    const std::string text = GetParam();
    ValueText v(text);
    EXPECT_EQ(v.view(), text);
    EXPECT_EQ(v.size(), text.size());

    ValueText copy(v);
    ValueText moved(std::move(copy));
    EXPECT_EQ(moved.view(), text);
    EXPECT_TRUE(copy.empty());  // a moved-from value is empty, never dangling

    ValueText other("something else entirely");
    other = v;
    EXPECT_EQ(other.view(), text);
    other = std::move(moved);
    EXPECT_EQ(other.view(), text);

    // A part of its own text, as an edit that cuts a value does.
    if (!text.empty()) {
        other = other.view().substr(1);
        EXPECT_EQ(other.view(), text.substr(1));
    }
    other = v;
    other = other;  // self-assignment
    EXPECT_EQ(other.view(), text);
}

INSTANTIATE_TEST_SUITE_P(Values, ValueTextSizes,
                         ::testing::Values(std::string(), "1", "-1", "1234567", "12345678",
                                           std::string("a\0b", 3), std::string(7, '\xe4'),
                                           std::string(8, '\xff'), std::string(300, 'x'),
                                           "Qulyath the Grim & Sons"));

TEST(FieldDefs, EqualDefinitionsShareOneNumberAndASetterChangesOnlyItsPart)
{
    FieldDef a;
    a.Name = "hit_points";
    a.Typ = "int";
    FieldDef b;
    b.Name = std::string("hit_") + "points";  // the same texts from other shared texts
    b.Typ = "int";
    const std::uint32_t n = FieldDefs::Intern(a);
    EXPECT_NE(n, 0u);
    EXPECT_EQ(FieldDefs::Intern(b), n);
    EXPECT_EQ(FieldDefs::Intern(FieldDef{}), 0u);

    clsStructureEntry F;
    F.Def = n;
    F.Value = "51";
    F.SetIsId(true);
    EXPECT_NE(F.Def, n);
    EXPECT_EQ(F.Name(), "hit_points");
    EXPECT_EQ(F.Typ(), "int");
    EXPECT_TRUE(F.IsId());
    EXPECT_FALSE(F.IsName());
    EXPECT_EQ(F.Value, "51");
    // The definition a field had stays as it was for the fields that still name it.
    EXPECT_FALSE(FieldDefs::At(n).IsId);
    F.SetIsId(false);
    EXPECT_EQ(F.Def, n);
}

TEST(LongTexts, CopiesAndTheNameMadeFromAValueShareOneBlockThatOutlivesAnyOfThem)
{
    ValueText* v = new ValueText("Qulyath the Grim");
    const LongText* block = v->Long();
    ASSERT_NE(block, nullptr);
    ValueText copy(*v);
    NameText name(*v);
    ValueText assigned;
    assigned = copy;
    EXPECT_EQ(copy.Long(), block);
    EXPECT_EQ(assigned.Long(), block);
    EXPECT_EQ(name.view().data(), v->view().data());
    EXPECT_EQ(block->Holders(), 4u);
    NameText nameCopy(name);
    EXPECT_EQ(nameCopy.view().data(), v->view().data());
    EXPECT_EQ(block->Holders(), 5u);

    delete v;  // the first holder goes first
    copy = "short";
    EXPECT_EQ(copy.Long(), nullptr);
    EXPECT_EQ(block->Holders(), 3u);
    EXPECT_EQ(name.view(), "Qulyath the Grim");
    EXPECT_EQ(assigned.view(), "Qulyath the Grim");
    EXPECT_EQ(nameCopy.view(), "Qulyath the Grim");
    // A short value's name is made in the name's own record.
    NameText shortName{ValueText("1234567")};
    EXPECT_EQ(shortName.view(), "1234567");
}

TEST(LongTexts, AValueSharedByManyThreadsIsCopiedAndDroppedOnEach)
{
    const ValueText shared("a description every creature has");
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&shared] {
            for (int i = 0; i < 2000; ++i) {
                ValueText copy(shared);
                NameText name(copy);
                ASSERT_EQ(name.view(), shared.view());
            }
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(shared.Long()->Holders(), 1u);
}

// Makes `distinct` texts, each met `times` times over in rounds, with a short text after
// each that no block holds; gives the values made through one pool, which is gone.
std::vector<ValueText> pooledValues(int distinct, int times, std::vector<std::string>& texts)
{
    std::vector<ValueText> values;
    TextPool pool;
    for (int round = 0; round < times; ++round)
        for (int i = 0; i < distinct; ++i) {
            texts.push_back("description number " + std::to_string(i));
            values.push_back(pool.Value(texts.back()));
            texts.push_back(std::to_string(i % 100));
            values.push_back(pool.Value(texts.back()));
        }
    return values;
}

TEST(TextPool, ATextMetAgainTakesTheBlockOfTheOneBefore)
{
    std::vector<std::string> texts;
    const std::vector<ValueText> values = pooledValues(1000, 3, texts);
    std::set<const LongText*> blocks;
    for (std::size_t i = 0; i < values.size(); i += 2) {
        ASSERT_NE(values[i].Long(), nullptr);
        EXPECT_EQ(values[i + 1].Long(), nullptr);
        blocks.insert(values[i].Long());
    }
    // A pool may forget a text where too many fall on one place, seldom.
    EXPECT_GE(blocks.size(), 1000u);
    EXPECT_LE(blocks.size(), 1050u);
    EXPECT_NE(values[0].Long(), values[2].Long());
    for (std::size_t i = 0; i < values.size(); ++i)
        ASSERT_EQ(values[i].view(), texts[i]) << i;

    // Met right after itself, a text is always found.
    TextPool pool;
    const ValueText first = pool.Value("the same description");
    const ValueText again = pool.Value("the same description");
    EXPECT_EQ(first.Long(), again.Long());
    EXPECT_EQ(first.Long()->Holders(), 3u);  // the two values and the pool
}

TEST(TextPool, MoreTextsThanItRemembersEachKeepTheirOwnBytes)
{
    std::vector<std::string> texts;
    const std::vector<ValueText> values = pooledValues(100000, 2, texts);
    for (std::size_t i = 0; i < values.size(); ++i)
        ASSERT_EQ(values[i].view(), texts[i]) << i;
}

TEST(SmallBlocks, AFreedBlockIsUsedAgainForTheNextOfItsSize)
{
    void* a = SmallBlocks::Take(40);
    void* b = SmallBlocks::Take(40);
    EXPECT_NE(a, b);
    SmallBlocks::Give(a, 40);
    EXPECT_EQ(SmallBlocks::Take(33), a);  // 33 bytes are a block of 40
    void* big = SmallBlocks::Take(SmallBlocks::kLargest + 1);  // from the heap
    SmallBlocks::Give(big, SmallBlocks::kLargest + 1);
    SmallBlocks::Give(a, 40);
    SmallBlocks::Give(b, 40);
}

} // namespace
