// What the Control page of a second-family drive (the stand-in library's
// standard drive) shows once the drive answered the user's Start: a start
// the drive refused (a forced refusal, a tripped drive) did not start the
// motor, so the page shows it stopped with Start to press again and the
// refusal named; a start whose answer was lost may have started it, so the
// run state shows unknown with Stop offered, and a Stop the drive took makes
// the page whole again.
#include "src/cockpit/controlitemonoff.h"
#include "src/shell/mainframe/menurules.h"
#include "tests/src/cockpit/setpoint_support.h"
#include "tests/src/shell/explorer_support.h"
#include "tests/src/shell/secondfamilysession_support.h"
#include "tests/support/controlwarninganswer.h"
#include "tests/support/eventpump.h"
#include "tests/support/screenshot.h"
#include "tools/axlebridge/axsim.h"

#include <wx/checkbox.h>
#include <wx/tglbtn.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

constexpr int32_t kDriveAddress = 1;
// The drive refuses a call it cannot carry out in its present state.
constexpr int32_t kRefused = 92;
// A fault code that trips the drive.
constexpr int32_t kTripFault = 7;
// How long the library waits for a reply that does not come.
constexpr int32_t kReplyTimeoutMs = 300;

class SecondFamilyStartAnswer : public lmtest::SecondFamilySession {
protected:
    void Quiet() override
    {
        explorer::DeliverUntilQuiet([this] {
            size_t calls = 0;
            for (const char* function : {"ReadDriveStatus", "ReadDriveVariables", "RunDrive", "StopDrive"})
                calls += static_cast<size_t>(Sim<decltype(AxSim_GetCallCount)>("AxSim_GetCallCount")(function));
            return calls;
        });
    }

    void ClearActionLog() { Sim<decltype(AxSim_ClearActionLog)>("AxSim_ClearActionLog")(); }

    ControlItemPCOnOff* RunItem()
    {
        return explorer::ControlPageItemAs<ControlItemPCOnOff>(Frame(), m_document, explorer::kRunCommandItem);
    }

    // Start or Stop clicked as the user clicks it: only while it is offered.
    void Click(bool start)
    {
        ControlItemPCOnOff* item = RunItem();
        ASSERT_NE(item, nullptr);
        wxToggleButton* button = start ? item->GetStartButton() : item->GetStopButton();
        ASSERT_TRUE(button->IsEnabled()) << (start ? "Start" : "Stop") << " is greyed";
        setpointtest::Click(button);
        Quiet();
    }

    // Start unpressed and offered, Stop pressed, Enable ticked: stopped under the user's control.
    void ExpectShownStoppedUnderControl()
    {
        ControlItemPCOnOff* item = RunItem();
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->GetOverrideBox()->GetInnerCheckBox()->Get3StateValue(), wxCHK_CHECKED);
        EXPECT_FALSE(item->GetStartButton()->GetValue());
        EXPECT_TRUE(item->GetStartButton()->IsEnabled());
        EXPECT_TRUE(item->GetStopButton()->GetValue());
    }

    explorer::Boxes m_boxes;
    lmtest::ControlWarningAnswer m_warning{wxID_FORWARD};
};

// The drive refused the start: it stands, the page shows it stopped, the
// refusal is named, and Start pressed again (the drive now willing) starts it.
TEST_F(SecondFamilyStartAnswer, AStartTheDriveRefusedShowsTheDriveStoppedWithStartToPressAgain)
{
    struct Case {
        const char* name;
        std::function<void()> refuse; // makes the drive refuse the next start
        const char* refusal;                                   // the call the stand-in logs
        const char* said;                                      // in the box that names the refusal
        std::function<void()> allow;   // makes the drive take a start again
    };
    const Case cases[] = {
        {"refused once",
         [this] {
             Sim<decltype(AxSim_ForceResult)>("AxSim_ForceResult")("RunDrive", kRefused, 1);
         },
         "RunDrive(1,2) -> 92 forced\n", "out of range", [] {}},
        {"tripped",
         [this] {
             Sim<decltype(AxSim_SetFault)>("AxSim_SetFault")(kDriveAddress, kTripFault);
         },
         "RunDrive(1,2) -> 80\n", "tripped",
         [this] { Sim<decltype(AxSim_SetFault)>("AxSim_SetFault")(kDriveAddress, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        explorer::TickEnable(m_boxes, Frame(), m_document, true);
        Quiet();
        ExpectShownStoppedUnderControl();
        c.refuse();
        ClearActionLog();
        const size_t boxesBefore = m_boxes.Count();
        ASSERT_NO_FATAL_FAILURE(Click(true));
        EXPECT_EQ(ActionLog(), c.refusal);
        EXPECT_TRUE(m_boxes.SaidSince(boxesBefore, c.said)) << m_boxes.Text();
        ExpectShownStoppedUnderControl();

        c.allow();
        ClearActionLog();
        ASSERT_NO_FATAL_FAILURE(Click(true));
        EXPECT_EQ(ActionLog(), "RunDrive(1,2) -> 0\n");
        EXPECT_TRUE(RunItem()->GetStartButton()->GetValue());
        ASSERT_NO_FATAL_FAILURE(Click(false));
        explorer::TickEnable(m_boxes, Frame(), m_document, false);
        Quiet();
    }
}

// While the drive still works on the start, the motor may not turn yet:
// Start does not show pressed until the drive took it, and then it does.
TEST_F(SecondFamilyStartAnswer, AStartTheDriveStillWorksOnIsNotShownPressed)
{
    explorer::TickEnable(m_boxes, Frame(), m_document, true);
    Quiet();
    const auto hold = Sim<decltype(AxSim_Hold)>("AxSim_Hold");
    hold("RunDrive", 1);
    ClearActionLog();
    ControlItemPCOnOff* item = RunItem();
    ASSERT_NE(item, nullptr);
    setpointtest::Click(item->GetStartButton());
    ASSERT_EQ(Sim<decltype(AxSim_WaitForHeldCall)>("AxSim_WaitForHeldCall")("RunDrive", 2000), 1);
    lmtest::Settle();
    item = RunItem();
    ASSERT_NE(item, nullptr);
    EXPECT_FALSE(item->GetStartButton()->GetValue()) << "Start shows pressed before the drive took it";
    lmtest::SaveScreenshot(Frame(), wxT("secondfamily_start_on_its_way"));

    hold("RunDrive", 0);
    Quiet();
    EXPECT_EQ(ActionLog(), "RunDrive(1,2) -> 0\n");
    EXPECT_TRUE(RunItem()->GetStartButton()->GetValue()) << "the drive took the start";
    ASSERT_NO_FATAL_FAILURE(Click(false));
}

// The drive answers the start only after Device > Read borrowed the
// document's thread: the answer is the start's own, so once the read has
// ended the page shows the drive running, as it does, and Stop stops it.
TEST_F(SecondFamilyStartAnswer, AStartAnsweredWhileAReadBorrowsTheThreadShowsStarted)
{
    explorer::TickEnable(m_boxes, Frame(), m_document, true);
    Quiet();
    Sim<decltype(AxSim_HoldFor)>("AxSim_HoldFor")("RunDrive", 1500);
    ClearActionLog();
    ControlItemPCOnOff* item = RunItem();
    ASSERT_NE(item, nullptr);
    setpointtest::Click(item->GetStartButton());
    explorer::SendMenuCommand(Frame(), cmd::Read);
    explorer::WaitOnClock([] { return false; }, 2000);
    Quiet();
    EXPECT_EQ(ActionLog(), "RunDrive(1,2) -> 0\n");
    item = RunItem();
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->GetStartButton()->GetValue()) << "the drive runs and Start shows it not started";
    ASSERT_NO_FATAL_FAILURE(Click(false));
    ExpectShownStoppedUnderControl();
}

// The drive's answer to the start was lost, whether it started the motor or
// refused as a tripped drive: the motor may turn, so the page never shows it
// stopped, nor a start still on its way. The run state shows unknown
// (Enable's box undetermined, Start greyed), the missing answer is named,
// and Stop stays offered; the stop the drive takes shows it stopped under
// the user's control with Start to press again.
TEST_F(SecondFamilyStartAnswer, AStartWhoseAnswerWasLostShowsTheRunStateUnknownWithStopOffered)
{
    struct Case {
        const char* name;
        int32_t fault; // the drive's fault while it gets the start (0: none)
        const char* start; // the call the stand-in logs
    };
    const Case cases[] = {{"started", 0, "RunDrive(1,2) -> 0 reply lost\n"},
                          {"refused as tripped", kTripFault, "RunDrive(1,2) -> 80 reply lost\n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        explorer::TickEnable(m_boxes, Frame(), m_document, true);
        Quiet();
        Sim<decltype(AxSim_SetFault)>("AxSim_SetFault")(kDriveAddress, c.fault);
        Sim<decltype(AxSim_LoseNextReplies)>("AxSim_LoseNextReplies")("RunDrive", 1, kReplyTimeoutMs);
        ClearActionLog();
        const size_t boxesBefore = m_boxes.Count();
        ASSERT_NO_FATAL_FAILURE(Click(true));
        EXPECT_EQ(ActionLog(), c.start);
        EXPECT_TRUE(m_boxes.SaidSince(boxesBefore, "No answer")) << m_boxes.Text();
        ControlItemPCOnOff* item = RunItem();
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->GetOverrideBox()->GetInnerCheckBox()->Get3StateValue(), wxCHK_UNDETERMINED);
        EXPECT_FALSE(item->GetStartButton()->GetValue());
        EXPECT_FALSE(item->GetStartButton()->IsEnabled());
        EXPECT_FALSE(item->GetStopButton()->GetValue());
        lmtest::SaveScreenshot(Frame(), wxT("secondfamily_start_answer_lost"));

        ClearActionLog();
        ASSERT_NO_FATAL_FAILURE(Click(false));
        EXPECT_EQ(ActionLog(), "StopDrive(1,2) -> 0\n");
        ExpectShownStoppedUnderControl();
        Sim<decltype(AxSim_SetFault)>("AxSim_SetFault")(kDriveAddress, 0);
        explorer::TickEnable(m_boxes, Frame(), m_document, false);
        Quiet();
    }
}

} // namespace
