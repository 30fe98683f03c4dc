// The reset of a second-family drive's parameter set, against the stand-in
// drive-support library beside the test program.
#include "src/shell/resetparametersetdialog.h"

#include "common.wx/lmxconsole.h"
#include "src/shell/appservices.h"
#include "tests/support/loadedlibrary.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/screenshot.h"
#include "tests/support/testfamilydocument.h"
#include "tools/axlebridge/axsim.h"

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/stopwatch.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace {

constexpr const char* kReset = "RestoreDefaultParamSet";

class ResetDialogTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(library.IsLoaded()) << library.Error();
        ASSERT_EQ(Sim<decltype(AxSim_Reset)>("AxSim_Reset")(), 0);
        frame = new wxFrame(nullptr, wxID_ANY, wxT("reset"));
        doc.answers.solmara = true;
        doc.answers.solmaraStandard = true;
        // The document is online on the standard drive's port.
        doc.SetDevicePort(DevicePort(wxT("serial.axleassist:COM1[1]")));
        doc.answers.comThread = true;
    }
    void TearDown() override
    {
        SetBatchMode(false);
        frame->Destroy();
    }

    template <typename Function>
    Function* Sim(const char* name)
    {
        return library.Bind<Function>(name);
    }
    int Resets() { return Sim<decltype(AxSim_GetCallCount)>("AxSim_GetCallCount")(kReset); }

    static bool RunUntil(const std::function<bool()>& done)
    {
        wxStopWatch watch;
        while (!done() && watch.Time() < 5000) {
            wxTheApp->Yield(true);
            wxTheApp->ProcessIdle();
            wxMilliSleep(5);
        }
        return done();
    }

    lmtest::LoadedLibrary library{lmtest::BesideTestProgram("libAxlebridge.so")};
    wxFrame* frame = nullptr;
    lmtest::MessageRecorder messages;
    lmtest::TestFamilyDocument doc;
};

// The drive resets over a connection of the dialog's own; the document is
// taken off its connection meanwhile and reconnected afterwards, also when
// the reset failed. A failure is told once, in a box or on the console.
TEST_F(ResetDialogTest, TheDriveResetsOnTheDialogsOwnConnection)
{
    struct Case {
        const char* name;
        int forcedResult; // 0: the drive resets
        bool batch;
        int result;
        size_t boxes;
        size_t consoleErrors;
    };
    const Case cases[] = {
        {"reset", 0, false, wxID_OK, 0, 0},
        {"the drive refuses", 8, false, wxID_CANCEL, 1, 0},
        {"the drive refuses in an unattended run", 8, true, wxID_CANCEL, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.Clear();
        doc.ClearCalls();
        SetBatchMode(c.batch);
        const int before = Resets();
        if (c.forcedResult != 0)
            ASSERT_EQ(Sim<decltype(AxSim_ForceResult)>("AxSim_ForceResult")(kReset, c.forcedResult, 1), 0);
        const size_t lines = lmx::GetConsoleLines().size();
        EXPECT_EQ(ShowResetParameterSetDialog(frame, &doc), c.result);
        EXPECT_EQ(Resets(), before + 1);
        EXPECT_EQ(messages.Count(), c.boxes) << messages.LastMessage();
        size_t errors = 0;
        for (size_t i = lines; i < lmx::GetConsoleLines().size(); ++i)
            errors += lmx::GetConsoleLines()[i].StartsWith(lmx::GetConsoleErrorPrefix()) ? 1 : 0;
        EXPECT_EQ(errors, c.consoleErrors);
        if (c.boxes > 0)
            EXPECT_TRUE(messages.LastMessage().StartsWith(wxT("Reset parameter set failed!\n"))) << messages.LastMessage();
        const std::string calls = doc.CallNames();
        EXPECT_LT(calls.find("ReleaseComThread"), calls.find("OpenDevice")) << calls;
    }
    EXPECT_EQ(ShowResetParameterSetDialog(frame, nullptr), wxID_ABORT);
}

// While the drive resets the gauge shows the library's own progress: the
// poll waits for the library, which answers once the reset is through.
TEST_F(ResetDialogTest, TheGaugeFollowsTheLibrarysProgress)
{
    ASSERT_EQ(Sim<decltype(AxSim_SetProgress)>("AxSim_SetProgress")(40), 0);
    ASSERT_EQ(Sim<decltype(AxSim_Hold)>("AxSim_Hold")(kReset, 1), 0);
    auto* waitForHeld = Sim<decltype(AxSim_WaitForHeldCall)>("AxSim_WaitForHeldCall");
    auto* hold = Sim<decltype(AxSim_Hold)>("AxSim_Hold");
    // Released from another thread once the poll has had time to start.
    std::thread releaser([&] {
        waitForHeld(kReset, 5000);
        std::this_thread::sleep_for(std::chrono::milliseconds(2 * ResetParameterSetDialog::kProgressIntervalMs));
        hold(kReset, 0);
    });
    ResetParameterSetDialog dialog(frame, &doc, L"serial.axleassist:COM1[1]");
    dialog.GetIdList().push_back(0);
    dialog.Show();
    const bool ended = RunUntil([&] { return !dialog.IsShown(); });
    releaser.join();
    ASSERT_TRUE(ended);
    EXPECT_EQ(dialog.GetReturnCode(), wxID_OK);
    EXPECT_EQ(dialog.GetLastProgress(), 40);
}

} // namespace
