// A speed reference the program gave a second-family drive (the stand-in
// library's standard drive) stays owed past the document that gave it: when
// the drive refused the speed 0 that File > Close sent, the next document the
// user opens on that drive with Device > Connect takes the debt over. Its
// own Close takes the speed back, and its start goes behind a speed 0 the
// drive took. So does a stop: when the drive refused the stop of a motor the
// user started, the next document shows the run state unknown and its Close
// stops the motor; the speed the motor turns at shows unknown there too, as
// it does when the drive refused a new speed while the motor turned.
// Of two writes of one value under way at once (Start and Stop, a speed and
// 0), the answer to the first settles nothing of the second.
#include "src/base/appservices.h"
#include "src/cockpit/controlitemonoff.h"
#include "src/cockpit/controlitemsetpoint.h"
#include "src/documents/documentkeys.h"
#include "src/documents/inverterdocument.h"
#include "src/shell/appsession.h"
#include "src/shell/mainframe/mainframe.h"
#include "src/shell/mainframe/menurules.h"
#include "tests/src/cockpit/valuerow_support.h"
#include "tests/src/comm/scriptedportdialog_support.h"
#include "tests/src/shell/brandoverride_support.h"
#include "tests/src/shell/explorer_support.h"
#include "tests/src/shell/secondfamilysession_support.h"
#include "tests/support/closedocuments.h"
#include "tests/support/controlwarninganswer.h"
#include "tests/support/loadedlibrary.h"
#include "tests/support/screenshot.h"
#include "tools/axlebridge/axsim.h"

#include "common.wx/lmxdocview.h"
#include "common.wx/lmxunittextctrl.h"

#include <wx/checkbox.h>
#include <wx/tglbtn.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

constexpr lmx::ParameterId kSetpointItem = 0xD005D;
// The drive refuses a value it cannot take in its present state.
constexpr int32_t kRefused = 92;

class SecondFamilyOwedSpeed : public lmtest::SecondFamilySession {
protected:
    void Quiet() override
    {
        explorer::DeliverUntilQuiet([this] {
            size_t calls = 0;
            for (const char* function : {"ReadDriveStatus", "ReadDriveVariables", "SetDriveSpeedRef", "RunDrive"})
                calls += static_cast<size_t>(Sim<decltype(AxSim_GetCallCount)>("AxSim_GetCallCount")(function));
            return calls;
        });
    }

    void ClearActionLog() { Sim<decltype(AxSim_ClearActionLog)>("AxSim_ClearActionLog")(); }

    // Enable ticked and Start pressed on the Control page.
    void StartTheMotor()
    {
        explorer::TickEnable(m_boxes, Frame(), m_document, true);
        Quiet();
        explorer::PressStartOrStop(Frame(), m_document, true);
        Quiet();
        ASSERT_NE(ActionLog().find("RunDrive(1,2) -> 0"), std::string::npos) << ActionLog();
    }
    // The motor started; the drive will refuse the next stop it is sent.
    void StartTheMotorAndRefuseTheNextStop()
    {
        ASSERT_NO_FATAL_FAILURE(StartTheMotor());
        Sim<decltype(AxSim_ForceResult)>("AxSim_ForceResult")("StopDrive", kRefused, 1);
    }

    // The set point's override ticked on the Control page and 30 typed into its field.
    void GiveASpeed()
    {
        auto* item = explorer::ControlPageItemAs<ControlItemPCSetpoint>(Frame(), m_document, kSetpointItem);
        ASSERT_NE(item, nullptr);
        explorer::SetOverride(m_boxes, item->GetOverrideBox(), true);
        Quiet();
        ASSERT_NO_FATAL_FAILURE(TypeASpeed(wxT("30")));
    }
    // The speed typed into the set point's field with Enter.
    void TypeASpeed(const wxString& speed)
    {
        auto* item = explorer::ControlPageItemAs<ControlItemPCSetpoint>(Frame(), m_document, kSetpointItem);
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(item->GetValueText()->IsEnabled());
        valuerowtest::TypeAndEnter(item->GetValueText(), speed);
        Quiet();
    }

    // File > Close, the question about changes answered with Close.
    void CloseTheDocument()
    {
        InverterDocument* closing = m_document;
        explorer::EndByCommand(m_boxes, Frame(), wxID_CLOSE, wxID_CLOSE,
                               [&] { return explorer::IsOpen(m_manager.get(), closing); });
    }

    // Device > Connect with the drive's port chosen.
    bool ConnectAgain()
    {
        {
            const zsptest::ScriptedPortDialog chooser(wxID_OK, kDrivePort);
            explorer::SendMenuCommand(MainFrame::FindOrCreate(m_manager.get()), cmd::Connect);
        }
        return WaitForTheDrive();
    }

    // A speed given, then the drive refusing the speed 0 of File > Close, and
    // a new document opened on the drive.
    void LeaveASpeedOwedAndOpenANewDocument()
    {
        ASSERT_NO_FATAL_FAILURE(GiveASpeed());
        ASSERT_NO_FATAL_FAILURE(RefuseTheSpeedZeroOfCloseAndOpenANewDocument());
    }
    // The drive refuses the speed 0 of File > Close, which says it could not
    // be delivered, and a new document is opened on the drive.
    void RefuseTheSpeedZeroOfCloseAndOpenANewDocument()
    {
        ASSERT_NE(ActionLog().find("SetDriveSpeedRef(1,2,0) -> 0\nSetDriveSpeedRef(1,2,"), std::string::npos)
            << ActionLog();
        Sim<decltype(AxSim_ForceResult)>("AxSim_ForceResult")("SetDriveSpeedRef", kRefused, 1);
        const size_t boxesBefore = m_boxes.Count();
        CloseTheDocument();
        ASSERT_TRUE(m_manager->GetDocumentsVector().empty());
        ASSERT_TRUE(m_boxes.SaidSince(boxesBefore, "could not be delivered")) << m_boxes.Text();
        ASSERT_TRUE(ConnectAgain()) << m_boxes.Text();
        ClearActionLog();
    }

    // The Control page's run command item, its override box checked to show
    // the run state undetermined; null when the page has none.
    ControlItemPCOnOff* RunItemShownUnknown()
    {
        auto* item = explorer::ControlPageItemAs<ControlItemPCOnOff>(Frame(), m_document, explorer::kRunCommandItem);
        if (item != nullptr) {
            EXPECT_EQ(item->GetOverrideBox()->GetInnerCheckBox()->Get3StateValue(), wxCHK_UNDETERMINED);
        }
        return item;
    }

    // The drive refused the user's Stop (pressed after boxesBefore was
    // counted): the refusal is named, the Control page shows the run state
    // undetermined rather than stopped, and unticking Enable sends the stop again.
    void ExpectRefusedStopShownAndSentAgain(size_t boxesBefore, const wxString& shot)
    {
        EXPECT_TRUE(m_boxes.SaidSince(boxesBefore, "out of range")) << m_boxes.Text();
        ControlItemPCOnOff* item = RunItemShownUnknown();
        ASSERT_NE(item, nullptr);
        EXPECT_FALSE(item->GetStartButton()->GetValue());
        EXPECT_FALSE(item->GetStopButton()->GetValue());
        lmtest::SaveScreenshot(Frame(), shot);

        ClearActionLog();
        explorer::TickEnable(m_boxes, Frame(), m_document, false);
        Quiet();
        EXPECT_EQ(ActionLog(), "StopDrive(1,2) -> 0\n");
    }

    explorer::Boxes m_boxes;
    lmtest::ControlWarningAnswer m_warning{wxID_FORWARD};
};

TEST_F(SecondFamilyOwedSpeed, TheNextDocumentsCloseTakesBackTheSpeedAClosedOneStillOwed)
{
    ASSERT_NO_FATAL_FAILURE(LeaveASpeedOwedAndOpenANewDocument());
    const size_t boxesBefore = m_boxes.Count();
    CloseTheDocument();
    EXPECT_EQ(ActionLog(), "SetDriveSpeedRef(1,2,0) -> 0\n");
    EXPECT_FALSE(m_boxes.SaidSince(boxesBefore, "could not be delivered")) << m_boxes.Text();
}

TEST_F(SecondFamilyOwedSpeed, TheNextDocumentsStartGoesBehindASpeedZeroTheDriveTook)
{
    ASSERT_NO_FATAL_FAILURE(LeaveASpeedOwedAndOpenANewDocument());
    explorer::TickEnable(m_boxes, Frame(), m_document, true);
    Quiet();
    ClearActionLog();
    explorer::PressStartOrStop(Frame(), m_document, true);
    Quiet();
    EXPECT_EQ(ActionLog(), "SetDriveSpeedRef(1,2,0) -> 0\nRunDrive(1,2) -> 0\n");
    // Its speed taken back at the start, the Close after the stop owes none.
    ClearActionLog();
    CloseTheDocument();
    EXPECT_EQ(ActionLog(), "StopDrive(1,2) -> 0\n");
}

// Enable ticked and Start pressed, then the drive refusing the stop of File >
// Close, and a new document opened on the drive with Device > Connect: the
// motor still runs on the closed document's run command, so the new
// document's Control page shows the run state undetermined, Start and Stop
// greyed, and its Close sends the stop.
TEST_F(SecondFamilyOwedSpeed, TheNextDocumentShowsAndStopsTheRunAClosedOneCouldNotStop)
{
    ASSERT_NO_FATAL_FAILURE(StartTheMotorAndRefuseTheNextStop());
    const size_t boxesBefore = m_boxes.Count();
    CloseTheDocument();
    ASSERT_TRUE(m_manager->GetDocumentsVector().empty());
    ASSERT_TRUE(m_boxes.SaidSince(boxesBefore, "could not be delivered")) << m_boxes.Text();
    ASSERT_TRUE(ConnectAgain()) << m_boxes.Text();

    ControlItemPCOnOff* item = RunItemShownUnknown();
    ASSERT_NE(item, nullptr);
    EXPECT_FALSE(item->GetStartButton()->IsEnabled());
    EXPECT_FALSE(item->GetStopButton()->IsEnabled());
    lmtest::SaveScreenshot(Frame(), wxT("secondfamily_owed_stop_next_document"));

    ClearActionLog();
    const size_t closeBoxesBefore = m_boxes.Count();
    CloseTheDocument();
    EXPECT_EQ(ActionLog(), "StopDrive(1,2) -> 0\n");
    EXPECT_FALSE(m_boxes.SaidSince(closeBoxesBefore, "could not be delivered")) << m_boxes.Text();
}

// A speed of 30 given, Enable ticked and Start pressed, then the drive
// refusing both the stop and the speed 0 of File > Close, and a new document
// opened on the drive: the motor still turns at the closed document's speed,
// so the new document's set point shows undetermined, not released at 0, as
// its run state does; its Close sends the stop and the speed 0.
TEST_F(SecondFamilyOwedSpeed, TheNextDocumentShowsTheSpeedOfARunAClosedOneCouldNotStopUnknown)
{
    ASSERT_NO_FATAL_FAILURE(GiveASpeed());
    ASSERT_NO_FATAL_FAILURE(StartTheMotorAndRefuseTheNextStop());
    ASSERT_NO_FATAL_FAILURE(RefuseTheSpeedZeroOfCloseAndOpenANewDocument());

    ASSERT_NE(RunItemShownUnknown(), nullptr);
    auto* setpoint = explorer::ControlPageItemAs<ControlItemPCSetpoint>(Frame(), m_document, kSetpointItem);
    ASSERT_NE(setpoint, nullptr);
    const wxCheckBox* box = setpoint->GetOverrideBox()->GetInnerCheckBox();
    ASSERT_TRUE(box->Is3State());
    EXPECT_EQ(box->Get3StateValue(), wxCHK_UNDETERMINED);
    lmtest::SaveScreenshot(Frame(), wxT("secondfamily_owed_speed_of_run_next_document"));

    ClearActionLog();
    const size_t closeBoxesBefore = m_boxes.Count();
    CloseTheDocument();
    EXPECT_EQ(ActionLog(), "StopDrive(1,2) -> 0\nSetDriveSpeedRef(1,2,0) -> 0\n");
    EXPECT_FALSE(m_boxes.SaidSince(closeBoxesBefore, "could not be delivered")) << m_boxes.Text();
}

// A speed of 30 given, Enable ticked and Start pressed, then the drive
// refusing the next speed typed, 40: the refusal is named, and the set point
// shows undetermined with its field empty, not 40 while the motor turns at
// 30. The next speed the drive takes shows again.
TEST_F(SecondFamilyOwedSpeed, ASpeedTheDriveRefusedWhileTheMotorTurnsShowsTheSetPointUnknown)
{
    ASSERT_NO_FATAL_FAILURE(GiveASpeed());
    ASSERT_NO_FATAL_FAILURE(StartTheMotor());
    Sim<decltype(AxSim_ForceResult)>("AxSim_ForceResult")("SetDriveSpeedRef", kRefused, 1);
    const size_t boxesBefore = m_boxes.Count();
    ASSERT_NO_FATAL_FAILURE(TypeASpeed(wxT("40")));
    EXPECT_TRUE(m_boxes.SaidSince(boxesBefore, "out of range")) << m_boxes.Text();

    auto* setpoint = explorer::ControlPageItemAs<ControlItemPCSetpoint>(Frame(), m_document, kSetpointItem);
    ASSERT_NE(setpoint, nullptr);
    const wxCheckBox* box = setpoint->GetOverrideBox()->GetInnerCheckBox();
    EXPECT_EQ(box->Get3StateValue(), wxCHK_UNDETERMINED);
    EXPECT_EQ(setpoint->GetValueText()->GetLabel(), wxString());
    lmtest::SaveScreenshot(Frame(), wxT("secondfamily_refused_speed_while_running"));

    ClearActionLog();
    ASSERT_NO_FATAL_FAILURE(TypeASpeed(wxT("45")));
    EXPECT_EQ(ActionLog(), "SetDriveSpeedRef(1,2,2700) -> 0\n");
    EXPECT_EQ(box->Get3StateValue(), wxCHK_CHECKED);
    EXPECT_EQ(setpoint->GetValueText()->GetValue(), 45.0);
}

// Enable ticked and Start pressed, then the drive refusing the user's Stop.
TEST_F(SecondFamilyOwedSpeed, AStopTheDriveRefusedShowsTheRunStateUnknownAndDisableStopsAgain)
{
    ASSERT_NO_FATAL_FAILURE(StartTheMotorAndRefuseTheNextStop());
    const size_t boxesBefore = m_boxes.Count();
    explorer::PressStartOrStop(Frame(), m_document, false);
    Quiet();
    ExpectRefusedStopShownAndSentAgain(boxesBefore, wxT("secondfamily_refused_stop"));
}

// Enable ticked, then Start and Stop pressed at once, while the drive still
// works on the start: it takes the start and refuses the stop. The start's
// answer, come after the stop was queued, is no answer to the stop: the
// refusal is named and the run state is not shown stopped.
TEST_F(SecondFamilyOwedSpeed, AStartAnsweredAfterItsStopWasQueuedIsNoAnswerToTheRefusedStop)
{
    explorer::TickEnable(m_boxes, Frame(), m_document, true);
    Quiet();
    Sim<decltype(AxSim_ForceResult)>("AxSim_ForceResult")("StopDrive", kRefused, 1);
    const size_t boxesBefore = m_boxes.Count();
    const auto hold = Sim<decltype(AxSim_Hold)>("AxSim_Hold");
    hold("RunDrive", 1);
    explorer::PressStartOrStop(Frame(), m_document, true);
    ASSERT_EQ(Sim<decltype(AxSim_WaitForHeldCall)>("AxSim_WaitForHeldCall")("RunDrive", 2000), 1);
    explorer::PressStartOrStop(Frame(), m_document, false);
    hold("RunDrive", 0);
    Quiet();
    ASSERT_NE(ActionLog().find("RunDrive(1,2) -> 0\nStopDrive(1,2) -> 92 forced"), std::string::npos) << ActionLog();
    ExpectRefusedStopShownAndSentAgain(boxesBefore, wxT("secondfamily_refused_stop_at_once"));
}

// The set point's override ticked, then a speed of 30 typed and 0 at once,
// while the drive still works on the 30: it takes the 30 and refuses the 0.
// The 30's answer, come after the 0 was queued, takes nothing back: the
// refusal is named, and File > Close takes the speed back.
TEST_F(SecondFamilyOwedSpeed, ASpeedTakenAheadOfARefusedZeroTypedBehindItIsTakenBackAtClose)
{
    auto* item = explorer::ControlPageItemAs<ControlItemPCSetpoint>(Frame(), m_document, kSetpointItem);
    ASSERT_NE(item, nullptr);
    explorer::SetOverride(m_boxes, item->GetOverrideBox(), true);
    Quiet();
    item = explorer::ControlPageItemAs<ControlItemPCSetpoint>(Frame(), m_document, kSetpointItem);
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->GetValueText()->IsEnabled());
    ClearActionLog();
    Sim<decltype(AxSim_ForceResultAfter)>("AxSim_ForceResultAfter")("SetDriveSpeedRef", 1, kRefused, 1);
    const size_t boxesBefore = m_boxes.Count();
    const auto hold = Sim<decltype(AxSim_Hold)>("AxSim_Hold");
    hold("SetDriveSpeedRef", 1);
    valuerowtest::TypeAndEnter(item->GetValueText(), wxT("30"));
    ASSERT_EQ(Sim<decltype(AxSim_WaitForHeldCall)>("AxSim_WaitForHeldCall")("SetDriveSpeedRef", 2000), 1);
    valuerowtest::TypeAndEnter(item->GetValueText(), wxT("0"));
    hold("SetDriveSpeedRef", 0);
    Quiet();
    ASSERT_NE(ActionLog().find(" -> 0\nSetDriveSpeedRef(1,2,0) -> 92 forced"), std::string::npos) << ActionLog();
    EXPECT_TRUE(m_boxes.SaidSince(boxesBefore, "out of range")) << m_boxes.Text();

    ClearActionLog();
    CloseTheDocument();
    EXPECT_EQ(ActionLog(), "SetDriveSpeedRef(1,2,0) -> 0\n");
}

// Enable ticked and Start pressed, then a second document opened beside the
// first on the same drive with Device > Connect: the motor runs on the first
// document's run command, so the second's Control page shows the run state
// undetermined, Start and Stop greyed, never stopped. Closing the second
// leaves the first's own debt whole: the first's Close still stops the motor.
TEST_F(SecondFamilyOwedSpeed, ASecondDocumentBesideTheOneThatStartedTheMotorShowsItsRunStateUnknown)
{
    explorer::TickEnable(m_boxes, Frame(), m_document, true);
    Quiet();
    explorer::PressStartOrStop(Frame(), m_document, true);
    Quiet();
    ASSERT_NE(ActionLog().find("RunDrive(1,2) -> 0"), std::string::npos) << ActionLog();
    InverterDocument* const first = m_document;
    {
        const zsptest::ScriptedPortDialog chooser(wxID_OK, kDrivePort);
        explorer::SendMenuCommand(MainFrame::FindOrCreate(m_manager.get()), cmd::Connect);
    }
    const auto second = [&]() -> InverterDocument* {
        for (wxDocument* document : m_manager->GetDocumentsVector())
            if (document != first)
                return dynamic_cast<InverterDocument*>(document);
        return nullptr;
    };
    ASSERT_TRUE(explorer::WaitOnClock(
        [&] { return second() != nullptr && second()->GetConnectionState() == InverterDocument::StateReady; }, 30000))
        << m_boxes.Text();
    m_document = second();
    Quiet();

    ControlItemPCOnOff* item = RunItemShownUnknown();
    ASSERT_NE(item, nullptr);
    EXPECT_FALSE(item->GetStartButton()->IsEnabled());
    EXPECT_FALSE(item->GetStopButton()->IsEnabled());
    lmtest::SaveScreenshot(Frame(), wxT("secondfamily_second_document_beside_a_run"));

    CloseTheDocument();
    ASSERT_EQ(m_manager->GetDocumentsVector().size(), 1u);
    m_document = first;
    ClearActionLog();
    CloseTheDocument();
    EXPECT_EQ(ActionLog(), "StopDrive(1,2) -> 0\n");
}

} // namespace
