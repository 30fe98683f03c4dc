// The on/off and set-point controller items of the control page on a
// first-family drive, whose answers come late: control is the drive's word,
// not the tick of a box. A start pressed before the drive confirmed the
// control taken is refused and sends nothing; a start under confirmed control
// shows started only once the drive took it, and until then only stop can be
// pressed; a stop shows stopped only once the drive took it, and until then
// neither button shows pressed.
#include "src/cockpit/controlitemonoff.h"
#include "src/cockpit/controlitemsetpointcontroller.h"
#include "src/cockpit/controlmainpanel.h"
#include "src/comm/dravoncomthread.h"
#include "src/comm/zspdatatypes.h"
#include "tests/src/cockpit/setpoint_support.h"
#include "tests/src/cockpit/valuerow_support.h"
#include "tests/support/eventpump.h"
#include "tests/support/screenshot.h"

#include "common.wx/lmxcheckbox.h"

#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/slider.h>
#include <wx/sizer.h>
#include <wx/tglbtn.h>

#include <gtest/gtest.h>

#include <string>

namespace {

using lmx::ParameterId;

constexpr ParameterId kManualControl = 852059;
constexpr ParameterId kSetpoint = 852061;
constexpr ParameterId kRemoteOnOff = 0xD005E;
constexpr uint16_t kStimulationMaskTable = 153;
// Long enough to look at the item between a click and the drive's answer.
constexpr int kLateReplyMs = 400;

// A run item under test: the on/off item (its run word on the remote table)
// or the set-point controller (a set-point other than 0).
struct RunItem {
    const char* name;
    bool controller;
};

void PrintTo(const RunItem& kind, std::ostream* out)
{
    *out << kind.name;
}

class RunItemOnADrive : public testing::TestWithParam<RunItem>,
                        public setpointtest::ManualControlDocument<DravonComThread> {
protected:
    void SetUp() override
    {
        OpenDocument(kManualControl, kSetpoint);
        ASSERT_FALSE(HasFatalFailure());
        document->AddControlValue(0, kRemoteOnOff, lm::Variant(false));
        frame = new wxFrame(nullptr, wxID_ANY, wxT("run items on a drive"), wxPoint(20, 20), wxSize(900, 700));
        frame->SetSizer(new wxBoxSizer(wxVERTICAL));
        page = setpointtest::ShowControlPage(document.get(), frame);
        if (GetParam().controller) {
            auto* controller = ItemOf<ControlItemSetpointController>(kManualControl);
            ASSERT_NE(controller, nullptr);
            item = controller;
            start = controller->GetStartButton();
            stop = controller->GetStopButton();
            // The set-point the controller runs at, set before control is taken: nothing is sent.
            setpointtest::Drag(controller->GetSlider(), 10000);
            lmtest::Settle();
        } else {
            auto* onOff = ItemOf<ControlItemPCOnOff>(kRemoteOnOff);
            ASSERT_NE(onOff, nullptr);
            item = onOff;
            start = onOff->GetStartButton();
            stop = onOff->GetStopButton();
        }
    }
    void TearDown() override
    {
        m_drive.SetFault({});
        CloseDocument();
    }

    // The writes that run the motor: the remote word with the run bit, or a set-point other than 0.
    size_t RunWrites() const
    {
        size_t runs = 0;
        for (const zsptest::Exchange& exchange : Exchanges()) {
            if (exchange.op != 'w' || exchange.payload.size() < 4)
                continue;
            const uint32_t word = ZSP::GetLE32(exchange.payload.data());
            if ((exchange.where == setpointtest::kRemoteTable && word == ZSP::kRemoteControlCode + 1) ||
                (exchange.where == setpointtest::kSetpointTable && ZSP::BitsToFloat(word) != 0.0f))
                ++runs;
        }
        return runs;
    }

    std::string Shot(const char* what) const { return std::string("runitem_drive_") + what + "_" + GetParam().name; }

    ManualControlItem* item = nullptr;
    wxToggleButton* start = nullptr;
    wxToggleButton* stop = nullptr;
};

TEST_P(RunItemOnADrive, StartAndStopShowOnlyWhatTheDriveConfirmed)
{
    m_drive.SetFault({fakedrive::Fault::LateReply, kLateReplyMs, -1});

    // Control asked for; the drive has not answered yet.
    setpointtest::Tick(item->GetOverrideBox());
    ASSERT_TRUE(item->GetOverrideBox()->GetValue()) << messages.LastMessage();
    ASSERT_FALSE(document->GetControl().IsConfirmed());
    const size_t before = messages.Count();
    setpointtest::Click(start);
    ASSERT_EQ(messages.Count(), before + 1) << "the start is refused";
    EXPECT_TRUE(messages.LastMessage().Contains(wxT("not confirmed"))) << messages.LastMessage();
    EXPECT_FALSE(start->GetValue());
    EXPECT_TRUE(stop->GetValue());

    // The drive confirms the control taken; the refused start sent nothing.
    ASSERT_TRUE(lmtest::DeliverUntil([&] { return document->GetControl().IsConfirmed(); }));
    EXPECT_EQ(RunWrites(), 0u);

    // A start now goes to the drive; until it answers, it is not shown started.
    setpointtest::Click(start);
    EXPECT_FALSE(start->GetValue()) << "started only once the drive took it";
    EXPECT_FALSE(start->IsEnabled());
    EXPECT_TRUE(stop->IsEnabled());
    EXPECT_FALSE(stop->GetValue());
    lmtest::SaveScreenshot(frame, Shot("start_on_its_way"));
    ASSERT_TRUE(lmtest::DeliverUntil([&] { return start->GetValue(); }));
    EXPECT_TRUE(DriveRuns());
    EXPECT_EQ(RunWrites(), 1u);
    EXPECT_FALSE(start->IsEnabled());
    EXPECT_TRUE(stop->IsEnabled());
    lmtest::SaveScreenshot(frame, Shot("started"));

    // A stop on its way is not yet a stopped drive: neither shows pressed.
    setpointtest::Click(stop);
    EXPECT_FALSE(stop->GetValue()) << "stopped only once the drive took it";
    EXPECT_FALSE(start->GetValue());
    EXPECT_FALSE(start->IsEnabled());
    lmtest::SaveScreenshot(frame, Shot("stop_on_its_way"));
    ASSERT_TRUE(lmtest::DeliverUntil([&] { return stop->GetValue(); }));
    EXPECT_FALSE(DriveRuns());
    EXPECT_TRUE(start->IsEnabled());
    EXPECT_EQ(messages.Count(), before + 1) << messages.LastMessage();
}

// The drive refuses the write that takes control as busy: the box never
// shows control the drive did not take. It shows released, as the drive's
// control tables then read say, and a tick once the drive is free takes control.
TEST_P(RunItemOnADrive, ControlTheDriveRefusedIsNotShownTaken)
{
    fakedrive::FaultRule busy;
    busy.match.operation = fakedrive::FaultMatch::Operation::Write;
    busy.fault = {fakedrive::Fault::DeviceError, 0x86, 1};
    m_drive.AddFault(busy);
    // The drive's control tables, read once it refused: nothing held.
    m_drive.SetTable(setpointtest::kRemoteTable, zsptest::LE32(0));
    m_drive.SetTable(setpointtest::kSetpointTable, zsptest::LE32(0));
    m_drive.SetTable(kStimulationMaskTable, zsptest::LE32(0));
    const size_t before = messages.Count();
    wxCheckBox* box = item->GetOverrideBox()->GetInnerCheckBox();
    ASSERT_NE(box, nullptr);

    setpointtest::Tick(item->GetOverrideBox());
    ASSERT_TRUE(lmtest::DeliverUntil(
        [&] { return messages.Count() > before && messages.LastMessage().Contains(wxT("busy")); }))
        << messages.LastMessage();
    ASSERT_TRUE(lmtest::DeliverUntil([&] { return box->Get3StateValue() == wxCHK_UNCHECKED; }))
        << "shows " << box->Get3StateValue();
    EXPECT_FALSE(document->GetControl().IsConfirmed());
    EXPECT_FALSE(start->GetValue());
    EXPECT_FALSE(DriveRuns());
    lmtest::SaveScreenshot(frame, Shot("control_refused"));

    setpointtest::Tick(item->GetOverrideBox());
    ASSERT_TRUE(lmtest::DeliverUntil([&] { return document->GetControl().IsConfirmed(); }));
    EXPECT_EQ(box->Get3StateValue(), wxCHK_CHECKED);
}

// The item runs under confirmed control, and the drive refuses the user's
// next write as busy (the controller's new set point, the on/off item's stop):
// the drive runs on as it was, and the item never shows it stopped. It shows
// the run state unknown, or running once the drive's tables were read.
TEST_P(RunItemOnADrive, ARefusedWriteToARunningItemNeverShowsItStopped)
{
    // A drive whose controller writes its own set point: the drive's answer names the controller.
    document->GetParameterVector()->Remove(kSetpoint);
    setpointtest::Tick(item->GetOverrideBox());
    ASSERT_TRUE(lmtest::DeliverUntil([&] { return document->GetControl().IsConfirmed(); }));
    setpointtest::Click(start);
    ASSERT_TRUE(lmtest::DeliverUntil([&] { return start->GetValue(); }));
    ASSERT_TRUE(DriveRuns());
    fakedrive::FaultRule busy;
    busy.match.operation = fakedrive::FaultMatch::Operation::Write;
    busy.fault = {fakedrive::Fault::DeviceError, 0x86, 1};
    m_drive.AddFault(busy);
    const size_t before = messages.Count();

    if (GetParam().controller)
        valuerowtest::TypeAndEnter(static_cast<ControlItemSetpointController*>(item)->GetValueText(), wxT("6"));
    else
        setpointtest::Click(stop);
    ASSERT_TRUE(lmtest::DeliverUntil(
        [&] { return messages.Count() > before && messages.LastMessage().Contains(wxT("busy")); }))
        << messages.LastMessage();
    // The read of what the drive holds that may follow the refusal.
    lmtest::YieldUntil([] { return false; }, 500);
    // The page shows the document anew, as it does when the user works it again.
    item->UpdateFromDocument();
    EXPECT_TRUE(DriveRuns());
    const bool unknown = !start->GetValue() && !start->IsEnabled() && !stop->IsEnabled() && !stop->GetValue();
    EXPECT_TRUE(start->GetValue() || unknown) << "shown stopped: start " << start->GetValue() << " enabled "
                                              << start->IsEnabled() << ", stop " << stop->GetValue() << " enabled "
                                              << stop->IsEnabled();
    lmtest::SaveScreenshot(frame, Shot("running_write_refused"));
}

// The user ticks the item's box and unticks it at once, while the drive's
// answer to the take is still on its way: the drive takes control and refuses
// the release as busy. The refusal is named, and the box never shows control
// given back while the drive holds it: the take's answer, come after the
// release was queued, is no answer to the release.
TEST_P(RunItemOnADrive, ControlGivenBackAtOnceAndRefusedIsNotShownReleased)
{
    if (GetParam().controller)
        GTEST_SKIP() << "the controller's box alone sends a set point of 0, which holds nothing of the drive";
    fakedrive::FaultRule late;
    late.match.operation = fakedrive::FaultMatch::Operation::Write;
    late.fault = {fakedrive::Fault::LateReply, kLateReplyMs, 1};
    m_drive.AddFault(late);
    fakedrive::FaultRule busy = late;
    busy.fault = {fakedrive::Fault::DeviceError, 0x86, 1};
    busy.skip = 1;
    m_drive.AddFault(busy);
    const size_t before = messages.Count();
    wxCheckBox* box = item->GetOverrideBox()->GetInnerCheckBox();
    ASSERT_NE(box, nullptr);

    setpointtest::Tick(item->GetOverrideBox());
    ASSERT_TRUE(item->GetOverrideBox()->GetValue()) << messages.LastMessage();
    setpointtest::Tick(item->GetOverrideBox());
    ASSERT_TRUE(lmtest::DeliverUntil(
        [&] { return messages.Count() > before && messages.LastMessage().Contains(wxT("busy")); }))
        << "the refused release is named: " << messages.LastMessage();
    // The read of what the drive holds that may follow the refusal.
    lmtest::YieldUntil([] { return false; }, 500);
    ASSERT_NE(m_drive.Table(setpointtest::kRemoteTable), zsptest::LE32(0)) << "the drive took the control asked for";
    EXPECT_NE(box->Get3StateValue(), wxCHK_UNCHECKED) << "shown released while the drive holds control";
    lmtest::SaveScreenshot(frame, Shot("release_at_once_refused"));
}

const RunItem kRunItems[] = {{"OnOff", false}, {"SetpointController", true}};

INSTANTIATE_TEST_SUITE_P(FirstFamily, RunItemOnADrive, testing::ValuesIn(kRunItems),
                         [](const testing::TestParamInfo<RunItem>& info) { return std::string(info.param.name); });

} // namespace
