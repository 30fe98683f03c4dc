// Test main for code that does not use wx.
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    lmtest::IsolateHome();
    return RUN_ALL_TESTS();
}
