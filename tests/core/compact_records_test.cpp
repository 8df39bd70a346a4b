#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>

#include "data/structure.h"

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
