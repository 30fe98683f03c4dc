// The set-point items on the control page of a first-family drive, end to
// end: the fake drive's log shows the set-points it received and the
// simulator's state shows what a run of the set-point controller does, while
// the user works the slider, the keys, the buttons and the override box.
#include "src/base/appservices.h"
#include "src/cockpit/controlitemsetpoint.h"
#include "src/cockpit/controlitemsetpointcontroller.h"
#include "src/cockpit/controlmainpanel.h"
#include "src/comm/dravoncomthread.h"
#include "src/comm/dravonsimulator.h"
#include "src/comm/zspdatatypes.h"
#include "src/documents/dravondocument.h"
#include "src/kit/connectionsuspender.h"
#include "tests/src/cockpit/setpoint_support.h"
#include "tests/src/comm/dravonthreadtest_support.h"
#include "tests/support/controlwarninganswer.h"
#include "tests/support/eventpump.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/screenshot.h"

#include "common.wx/lmxcheckbox.h"
#include "common.wx/lmxthread.h"
#include "common.wx/lmxunittextctrl.h"

#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/tglbtn.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using lmtest::Settle;
using setpointtest::Click;
using setpointtest::Drag;
using setpointtest::Press;
using setpointtest::Tick;
using lmx::ParameterId;

constexpr auto kAssign = lmx::PropertyMap::SetMode::AssignOrCreate;
constexpr ParameterId kManualControl = 852059;
constexpr ParameterId kSetpoint = 852061;
using setpointtest::kSetpointTable;

// The thread whose command queue the test watches.
class WatchedThread : public DravonComThread {
public:
    using DravonComThread::DravonComThread;
    uint32_t Waiting() { return Commands().Count(50); }
};

class SetpointOnADrive : public testing::Test, public setpointtest::ManualControlDocument<WatchedThread> {
protected:
    void SetUp() override
    {
        OpenDocument(kManualControl, kSetpoint);
        ASSERT_FALSE(HasFatalFailure());
        auto& vector = *document->GetParameterVector();
        for (ParameterId id : {kManualControl, kSetpoint})
            vector.SetProperty(id, wxT("unit"), lm::Variant(L"Hz"), kAssign, nullptr);
        vector.SetProperty(kManualControl, wxT("label"), lm::Variant(L"Manual control"), kAssign, nullptr);
        vector.SetProperty(kSetpoint, wxT("label"), lm::Variant(L"PC set-point"), kAssign, nullptr);

        frame = new wxFrame(nullptr, wxID_ANY, wxT("control"), wxPoint(20, 20), wxSize(900, 600));
        frame->SetSizer(new wxBoxSizer(wxVERTICAL));
        page = setpointtest::ShowControlPage(document.get(), frame);
        m_drive.ClearLog();
    }
    void TearDown() override { CloseDocument(); }

    // The set-points the drive received once n of them arrived; the log is cleared.
    std::vector<float> Setpoints(size_t n)
    {
        lmtest::DeliverUntil([&] { return Received().size() >= n; });
        lmx::Thread::Sleep(20);
        Settle();
        std::vector<float> received = Received();
        m_drive.ClearLog();
        return received;
    }
    std::vector<float> Received() const
    {
        std::vector<float> received;
        for (const zsptest::Exchange& exchange : Exchanges()) {
            if (exchange.Name() != "w" + std::to_string(kSetpointTable) || exchange.payload.size() != 4)
                continue;
            uint32_t bits = 0;
            for (size_t i = 0; i < 4; ++i)
                bits |= static_cast<uint32_t>(exchange.payload[i]) << (8 * i);
            received.push_back(ZSP::BitsToFloat(bits));
        }
        return received;
    }
};

TEST_F(SetpointOnADrive, ThePCSetpointReachesTheDriveOnlyUnderManualOverride)
{
    auto* item = ItemOf<ControlItemPCSetpoint>(kSetpoint);
    ASSERT_NE(item, nullptr);
    Drag(item->GetSlider(), 10000);
    Settle();
    EXPECT_DOUBLE_EQ(document->GetPropertyDouble(kSetpoint, wxT("value"), 0), 100);
    EXPECT_TRUE(Setpoints(0).empty());

    // Taking control sends the set-point the document holds.
    Tick(item->GetOverrideBox());
    EXPECT_EQ(warning.Count(), 1);
    EXPECT_EQ(Setpoints(1), std::vector<float>{100.0f});
    Press(item->GetSlider(), '5');
    EXPECT_EQ(Setpoints(1), std::vector<float>{50.0f});
    EXPECT_DOUBLE_EQ(item->GetValueText()->GetValue(), 50);
    lmtest::SaveScreenshot(frame, wxT("controlmainpanel_setpoint_simulator"));

    // Giving control back sends 0.
    Tick(item->GetOverrideBox());
    EXPECT_EQ(Setpoints(1), std::vector<float>{0.0f});
    EXPECT_EQ(messages.Count(), static_cast<size_t>(warning.Count())) << messages.LastMessage();
}

TEST_F(SetpointOnADrive, TheSetpointControllerNeverStartsTheDriveByTakingControl)
{
    DravonSimulator& simulator = DravonSimulator::GetInstance();
    auto* item = ItemOf<ControlItemSetpointController>(kManualControl);
    ASSERT_NE(item, nullptr);
    Drag(item->GetSlider(), 10000);
    Settle();

    // Start without control: refused with a message, nothing is kept or sent.
    Click(item->GetStartButton());
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_TRUE(messages.LastMessage().Contains(wxT("Tick the box \"Manual control\" first"))) << messages.LastMessage();
    messages.Clear();
    EXPECT_FALSE(document->GetPropertyBool(kManualControl, wxT("spc is started"), true));
    EXPECT_TRUE(Setpoints(0).empty());
    EXPECT_FALSE(simulator.IsRunFlagSet());

    // Taking control: the drive gets 0 and does not run.
    Tick(item->GetOverrideBox());
    EXPECT_EQ(Setpoints(1), std::vector<float>{0.0f});
    EXPECT_TRUE(simulator.IsManualOverride());
    EXPECT_FALSE(simulator.IsRunFlagSet());
    EXPECT_FALSE(document->GetPropertyBool(kManualControl, wxT("spc is started"), true));
    EXPECT_TRUE(item->GetStartButton()->IsEnabled()) << "the item shows the controller stopped";

    // A new set-point while stopped still sends 0.
    Press(item->GetSlider(), '5');
    EXPECT_EQ(Setpoints(1), std::vector<float>{0.0f});

    // Start under control: the drive runs at the set-point.
    Click(item->GetStartButton());
    EXPECT_EQ(Setpoints(1), std::vector<float>{50.0f});
    EXPECT_TRUE(simulator.IsRunFlagSet());
    lmtest::SaveScreenshot(frame, wxT("controlmainpanel_setpointcontroller_simulator"));

    // Unticking sends the set-point 0.
    Tick(item->GetOverrideBox());
    EXPECT_EQ(Setpoints(1), std::vector<float>{0.0f});
    EXPECT_FALSE(simulator.IsManualOverride());
    EXPECT_EQ(messages.Count(), static_cast<size_t>(warning.Count())) << messages.LastMessage();
}

TEST_F(SetpointOnADrive, AFastDragLeavesAtMostOneSetpointWaitingAndTheLastOneOnTheWire)
{
    auto* item = ItemOf<ControlItemPCSetpoint>(kSetpoint);
    ASSERT_NE(item, nullptr);
    Tick(item->GetOverrideBox());
    Setpoints(1);
    // A slow drive: every reply comes late.
    m_drive.SetFault({fakedrive::Fault::LateReply, 15, -1});

    uint32_t mostWaiting = 0;
    for (int step = 0; step < 200; ++step) {
        Drag(item->GetSlider(), 1500 + step * 40);
        mostWaiting = std::max(mostWaiting, thread->Waiting());
    }
    // Let go in the dead zone: the drive ends at 0.
    Drag(item->GetSlider(), 300, wxEVT_SCROLL_THUMBRELEASE);
    mostWaiting = std::max(mostWaiting, thread->Waiting());
    EXPECT_LE(mostWaiting, 1u);

    ASSERT_TRUE(lmtest::DeliverUntil([&] {
        const std::vector<float> received = Received();
        return !received.empty() && received.back() == 0.0f && thread->Waiting() == 0;
    }));
    const std::vector<float> received = Setpoints(0);
    EXPECT_LT(received.size(), 100u) << "no backlog of old set-points";
    ASSERT_FALSE(received.empty());
    EXPECT_EQ(received.back(), 0.0f);
    EXPECT_EQ(document->GetPropertyDouble(kSetpoint, wxT("value"), -1), 0);
}

// A transfer borrows the drive's thread while the answer to Start is still on
// its way: that answer is the start's own, so once the thread is back the
// page shows the controller started, as the drive holds it.
TEST_F(SetpointOnADrive, AStartAnsweredWhileATransferBorrowsTheThreadShowsStarted)
{
    auto* item = ItemOf<ControlItemSetpointController>(kManualControl);
    ASSERT_NE(item, nullptr);
    Tick(item->GetOverrideBox());
    EXPECT_EQ(Setpoints(1), std::vector<float>{0.0f});
    Press(item->GetSlider(), '5');
    EXPECT_EQ(Setpoints(1), std::vector<float>{0.0f});

    fakedrive::FaultRule late;
    late.match.operation = fakedrive::FaultMatch::Operation::Write;
    late.match.table = kSetpointTable;
    late.fault = {fakedrive::Fault::LateReply, 400, 1};
    m_drive.AddFault(late);
    Click(item->GetStartButton());
    // The drive took the start; its answer is not there yet.
    ASSERT_TRUE(lmtest::DeliverUntil([&] { return !Received().empty(); }));
    EXPECT_FALSE(item->GetStartButton()->GetValue());
    {
        ConnectionSuspender transfer(nullptr);
        transfer.TakeComThread(document.get());
        ASSERT_NE(transfer.GetComThread(), nullptr);
        Settle();
    }
    EXPECT_TRUE(DriveRuns());
    EXPECT_TRUE(lmtest::DeliverUntil([&] { return item->GetStartButton()->GetValue(); }))
        << "the drive runs at the set-point and the page shows the controller not started";
    EXPECT_FALSE(item->GetStopButton()->GetValue());
    EXPECT_EQ(messages.Count(), static_cast<size_t>(warning.Count())) << messages.LastMessage();
}

} // namespace
