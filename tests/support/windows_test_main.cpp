// The tests' main on Windows: the test list and results go out with plain LF line ends,
// as CTest reads them on the machine that runs the tests.
#include <cstdio>

#include <gtest/gtest.h>

#include "platform/platform.h"

int main(int argc, char** argv)
{
    quelmar::platform::SetBinaryMode(stdout);
    quelmar::platform::SetBinaryMode(stderr);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
