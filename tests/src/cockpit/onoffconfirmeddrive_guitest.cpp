// The on/off item of the control page on a first-family drive, whose answers
// come late: control is the drive's word, not the tick of a box. A start
// pressed before the drive confirmed the control taken is refused and sends
// nothing; a start under confirmed control shows started only once the drive
// took the run command, and until then only stop can be pressed.
#include "src/cockpit/controlitemonoff.h"
#include "src/cockpit/controlmainpanel.h"
#include "src/comm/dravoncomthread.h"
#include "src/comm/zspdatatypes.h"
#include "tests/src/cockpit/setpoint_support.h"
#include "tests/support/eventpump.h"
#include "tests/support/screenshot.h"

#include "common.wx/lmxcheckbox.h"

#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/tglbtn.h>

#include <gtest/gtest.h>

namespace {

using lmx::ParameterId;

constexpr ParameterId kManualControl = 852059;
constexpr ParameterId kSetpoint = 852061;
constexpr ParameterId kRemoteOnOff = 0xD005E;
// Long enough to look at the item between a click and the drive's answer.
constexpr int kLateReplyMs = 400;

class OnOffItemOnADrive : public testing::Test, public setpointtest::ManualControlDocument<DravonComThread> {
protected:
    void SetUp() override
    {
        OpenDocument(kManualControl, kSetpoint);
        ASSERT_FALSE(HasFatalFailure());
        document->AddControlValue(0, kRemoteOnOff, lm::Variant(false));
        frame = new wxFrame(nullptr, wxID_ANY, wxT("on/off on a drive"), wxPoint(20, 20), wxSize(900, 700));
        frame->SetSizer(new wxBoxSizer(wxVERTICAL));
        page = setpointtest::ShowControlPage(document.get(), frame);
        item = ItemOf<ControlItemPCOnOff>(kRemoteOnOff);
        ASSERT_NE(item, nullptr);
    }
    void TearDown() override
    {
        m_drive.SetFault({});
        CloseDocument();
    }

    // The run words (remote word with the run bit) the drive received.
    size_t RunWords() const
    {
        size_t runs = 0;
        for (const zsptest::Exchange& exchange : Exchanges()) {
            if (exchange.op == 'w' && exchange.where == setpointtest::kRemoteTable && exchange.payload.size() >= 4 &&
                ZSP::GetLE32(exchange.payload.data()) == ZSP::kRemoteControlCode + 1)
                ++runs;
        }
        return runs;
    }

    ControlItemPCOnOff* item = nullptr;
};

TEST_F(OnOffItemOnADrive, StartActsOnlyOnConfirmedControlAndShowsStartedOnlyOnceTheDriveTookIt)
{
    m_drive.SetFault({fakedrive::Fault::LateReply, kLateReplyMs, -1});
    wxToggleButton* start = item->GetStartButton();
    wxToggleButton* stop = item->GetStopButton();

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
    EXPECT_FALSE(document->GetPropertyBool(kRemoteOnOff, wxT("value"), true));

    // The drive confirms the control taken; the refused start sent nothing.
    ASSERT_TRUE(lmtest::DeliverUntil([&] { return document->GetControl().IsConfirmed(); }));
    EXPECT_EQ(RunWords(), 0u);

    // A start now goes to the drive; until it answers, it is not shown started.
    setpointtest::Click(start);
    EXPECT_FALSE(start->GetValue()) << "started only once the drive took the run command";
    EXPECT_FALSE(start->IsEnabled());
    EXPECT_TRUE(stop->IsEnabled());
    EXPECT_FALSE(stop->GetValue());
    lmtest::SaveScreenshot(frame, wxT("onoff_drive_start_on_its_way"));
    ASSERT_TRUE(lmtest::DeliverUntil([&] { return start->GetValue(); }));
    EXPECT_TRUE(DriveRuns());
    EXPECT_EQ(RunWords(), 1u);
    EXPECT_FALSE(start->IsEnabled());
    EXPECT_TRUE(stop->IsEnabled());
    lmtest::SaveScreenshot(frame, wxT("onoff_drive_started"));

    // Stop is final and shown at once.
    setpointtest::Click(stop);
    EXPECT_TRUE(stop->GetValue());
    EXPECT_FALSE(start->GetValue());
    ASSERT_TRUE(lmtest::DeliverUntil([&] { return !DriveRuns(); }));
}

} // namespace
