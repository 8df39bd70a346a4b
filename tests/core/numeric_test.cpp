// ToNumber reads the common short numbers itself and hands the rest to strtod: both ways
// must give the same double, bit for bit, since the syntax check and lista counts compare
// and round what it gives.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "text/numeric.h"

using quelmar::IsNumeric;
using quelmar::ToNumber;

namespace {

::testing::AssertionResult SameAsStrtod(const std::string& text)
{
    const auto mine = ToNumber(text);
    if (!mine)
        return ::testing::AssertionFailure() << "'" << text << "' is no number";
    const double theirs = std::strtod(text.c_str(), nullptr);
    if (std::memcmp(&*mine, &theirs, sizeof theirs) != 0)
        return ::testing::AssertionFailure() << "'" << text << "' gives " << *mine << ", strtod " << theirs;
    return ::testing::AssertionSuccess();
}

TEST(ToNumber, GivesStrtodsDoubleBitForBit)
{
    for (const char* text : {"0", "-0", "+0", "-0.0", "1.", ".5", "-.5", "0.1", "0.3", "2.675", "12.34", " 7 ", "\t-3\t",
                             "00012.50000", ".000000000000001", "-999999999999999", "123456789012345",
                             "1234567890123456", "9007199254740993", "0.30000000000000004", "1e5", "1.5E-3",
                             "-2e+2"})
        EXPECT_TRUE(SameAsStrtod(text));
    // Random decimals of 1 to 17 digits, the point anywhere or nowhere.
    std::mt19937_64 random(20261222);
    for (int k = 0; k < 20000; ++k) {
        std::string text = random() % 3 == 0 ? "-" : "";
        const int digits = 1 + static_cast<int>(random() % 17);
        const int point = static_cast<int>(random() % static_cast<unsigned>(digits + 1)) - 1;
        for (int d = 0; d < digits; ++d) {
            if (d == point)
                text += '.';
            text += static_cast<char>('0' + random() % 10);
        }
        ASSERT_TRUE(SameAsStrtod(text));
    }
}

TEST(ToNumber, TheSignOfZeroIsKept)
{
    EXPECT_TRUE(std::signbit(*ToNumber("-0")));
    EXPECT_TRUE(std::signbit(*ToNumber("-0.000")));
    EXPECT_FALSE(std::signbit(*ToNumber("0.0")));
}

TEST(ToNumber, TextsThatAreNoNumber)
{
    for (const char* text : {"", " ", ".", "-", "+", "1.2.3", "--1", "1e", "1e+", "0x10", "1,5", "12;", "five", "1 2"}) {
        EXPECT_FALSE(ToNumber(text).has_value()) << "'" << text << "'";
        EXPECT_FALSE(IsNumeric(text)) << "'" << text << "'";
    }
}

} // namespace
