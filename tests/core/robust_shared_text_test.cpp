#include <gtest/gtest.h>

#include <string_view>

#include "text/shared_text.h"

using quelmar::SharedText;

// Comparing with a string_view once resolved to itself and recursed until the stack ran out.
TEST(RobustSharedText, ComparesWithAStringView)
{
    const SharedText ab("ab");
    EXPECT_TRUE(ab == std::string_view("ab"));
    EXPECT_FALSE(ab == std::string_view("abc"));
    EXPECT_TRUE(SharedText() == std::string_view());
    EXPECT_FALSE(SharedText() == std::string_view("x"));
}
