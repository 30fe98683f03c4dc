// Test main for windows: a real wx application on the X server named by DISPLAY
// (the test runner starts Xvfb). Listing the tests needs no display.
#include "tests/support/tempdir.h"
#include "tests/support/unexpectedmessages.h"

#include <wx/app.h>
#include <wx/image.h>

#include <gtest/gtest.h>

#include <cstdlib>

// GTK, fontconfig and D-Bus keep allocations until exit; leaks are checked by the headless tests.
extern "C" const char* __asan_default_options()
{
    return "detect_leaks=0";
}

namespace {
class TestApp : public wxApp {
public:
    bool OnInit() override
    {
        SetAppName(wxT("dravonpc-tests"));
        SetAppDisplayName(wxT("DRAVONpc"));
        wxInitAllImageHandlers();
        return true;
    }
};
} // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    lmtest::IsolateHome();
    setenv("GDK_BACKEND", "x11", 0);
    setenv("NO_AT_BRIDGE", "1", 0);
    wxApp::SetInstance(new TestApp);
    int wxArgc = 1;
    char* wxArgv[] = {argv[0], nullptr};
    if (!wxEntryStart(wxArgc, wxArgv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "cannot start the wx application (is DISPLAY set?)\n");
        return 2;
    }
    lmtest::FailOnUnexpectedMessages();
    const int result = RUN_ALL_TESTS();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}
