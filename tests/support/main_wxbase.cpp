// Test main for headless code that uses wx's base classes (strings, files, config).
#include "tests/support/tempdir.h"
#include "tests/support/unexpectedmessages.h"

#include <wx/init.h>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    lmtest::IsolateHome();
    wxInitializer wx;
    if (!wx.IsOk())
        return 2;
    lmtest::FailOnUnexpectedMessages();
    return RUN_ALL_TESTS();
}
