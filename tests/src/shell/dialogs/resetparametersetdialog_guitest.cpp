// The reset of a second-family drive's parameter set, against the stand-in
// drive-support library beside the test program.
#include "src/shell/dialogs/resetparametersetdialog.h"

#include "common.wx/lmxconsole.h"
#include "src/base/appservices.h"
#include "tests/support/eventpump.h"
#include "tests/support/loadedlibrary.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/modaldriver.h"
#include "tests/support/screenshot.h"
#include "tests/support/testfamilydocument.h"
#include "tools/axlebridge/axsim.h"

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/timer.h>

#include <gtest/gtest.h>

#include <string>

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
        if (c.forcedResult != 0) {
            ASSERT_EQ(Sim<decltype(AxSim_ForceResult)>("AxSim_ForceResult")(kReset, c.forcedResult, 1), 0);
        }
        const size_t lines = lmx::GetConsoleLines().size();
        lmtest::ModalDriver watchdog({[](wxDialog*) {}});
        EXPECT_EQ(ShowResetParameterSetDialog(frame, &doc), c.result);
        EXPECT_EQ(Resets(), before + 1);
        EXPECT_EQ(messages.Count(), c.boxes) << messages.LastMessage();
        size_t errors = 0;
        for (size_t i = lines; i < lmx::GetConsoleLines().size(); ++i)
            errors += lmx::GetConsoleLines()[i].StartsWith(lmx::GetConsoleErrorPrefix()) ? 1 : 0;
        EXPECT_EQ(errors, c.consoleErrors);
        if (c.boxes > 0) {
            EXPECT_TRUE(messages.LastMessage().StartsWith(wxT("Reset parameter set failed!\n"))) << messages.LastMessage();
        }
        const std::string calls = doc.CallNames();
        ASSERT_NE(calls.find("OpenDevice"), std::string::npos) << calls;
        EXPECT_LT(calls.find("ReleaseComThread"), calls.find("OpenDevice")) << calls;
    }
    EXPECT_EQ(ShowResetParameterSetDialog(frame, nullptr), wxID_ABORT);
}

// The reset dialog with its progress poll at the test's hand.
class PolledReset : public ResetParameterSetDialog {
public:
    using ResetParameterSetDialog::ResetParameterSetDialog;
    void Poll()
    {
        wxTimer timer;
        wxTimerEvent tick(timer);
        OnProgressTimer(tick);
    }
};

// Holds the reset inside the library until released, and at the latest when
// the test ends.
class HeldReset {
public:
    explicit HeldReset(decltype(&AxSim_Hold) hold) : m_hold(hold) { m_hold(kReset, 1); }
    ~HeldReset() { Release(); }
    void Release() { m_hold(kReset, 0); }

private:
    decltype(&AxSim_Hold) m_hold;
};

// While the drive resets the gauge shows the library's own progress, and the
// window goes on answering. An Abort meanwhile still waits for the drive's
// answer, and then ends with Cancel although the drive reset.
TEST_F(ResetDialogTest, WhileTheDriveResetsTheGaugeFollowsTheLibrarysProgress)
{
    for (const bool abort : {false, true}) {
        SCOPED_TRACE(abort ? "aborted" : "through");
        auto* setProgress = Sim<decltype(AxSim_SetProgress)>("AxSim_SetProgress");
        auto* waitForHeld = Sim<decltype(AxSim_WaitForHeldCall)>("AxSim_WaitForHeldCall");
        ASSERT_EQ(setProgress(0), 0);
        PolledReset dialog(frame, &doc, L"serial.axleassist:COM1[1]");
        // No time limit gets in the way of the held reset.
        dialog.SetTimeLimits(60000, 10);
        dialog.GetIdList().push_back(0);
        // Released before the dialog goes, whatever happens.
        HeldReset held(Sim<decltype(AxSim_Hold)>("AxSim_Hold"));
        dialog.Show();
        ASSERT_TRUE(lmtest::YieldUntil([&] { return waitForHeld(kReset, 0) == 1; }));
        for (const int percent : {40, 70}) {
            ASSERT_EQ(setProgress(percent), 0);
            dialog.Poll();
            EXPECT_EQ(dialog.GetLastProgress(), percent);
        }
        if (abort) {
            wxWindow* button = wxWindow::FindWindowById(wxID_ABORT, &dialog);
            ASSERT_NE(button, nullptr);
            wxCommandEvent click(wxEVT_BUTTON, wxID_ABORT);
            click.SetEventObject(button);
            button->GetEventHandler()->ProcessEvent(click);
            EXPECT_TRUE(dialog.IsAborted());
            lmtest::SaveScreenshot(&dialog, wxT("reset_parameter_set_dialog_aborting"));
        } else {
            lmtest::SaveScreenshot(&dialog, wxT("reset_parameter_set_dialog"));
        }
        EXPECT_EQ(dialog.GetLastProgress(), 70) << "the timer's own polls show the same";
        EXPECT_TRUE(dialog.IsShown()) << "the dialog waits for the drive";
        held.Release();
        ASSERT_TRUE(lmtest::YieldUntil([&] { return !dialog.IsShown(); }));
        EXPECT_EQ(dialog.GetReturnCode(), abort ? wxID_CANCEL : wxID_OK);
        EXPECT_EQ(messages.Count(), 0u) << messages.LastMessage();
    }
}

} // namespace
