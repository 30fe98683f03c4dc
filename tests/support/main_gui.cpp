// Test main for windows: a real wx application on the X server named by DISPLAY
// (the test runner starts Xvfb). Listing the tests needs no display.
#include "tests/support/tempdir.h"
#include "tests/support/unexpectedmessages.h"

#include <wx/app.h>
#include <wx/config.h>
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

// Each test starts without the window settings that tests before it stored
// (placements, panes switched off, side-bar items): a test that hides My
// Controls must not take it from the next test's frame. Other stored settings
// (access level, recent files) are the tests' own to set.
class ForgetStoredWindowSettings : public testing::EmptyTestEventListener {
public:
    void OnTestStart(const testing::TestInfo&) override
    {
        wxConfigBase* config = wxConfigBase::Get();
        if (config == nullptr || !config->HasGroup(kWindowSettings))
            return;
        const wxString previousPath = config->GetPath();
        config->SetPath(kWindowSettings);
        wxArrayString windows;
        wxString group;
        long cookie = 0;
        for (bool more = config->GetFirstGroup(group, cookie); more; more = config->GetNextGroup(group, cookie)) {
            if (group.StartsWith(wxT("Wnd")))
                windows.push_back(group);
        }
        for (const wxString& window : windows)
            config->DeleteGroup(window);
        config->SetPath(previousPath);
    }

private:
    static constexpr const wxChar* kWindowSettings = wxT("/LastRun");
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
    testing::UnitTest::GetInstance()->listeners().Append(new ForgetStoredWindowSettings);
    const int result = RUN_ALL_TESTS();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}
