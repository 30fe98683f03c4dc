// The stimulation rows of the main frame's Control page on the fake drive,
// whose inputs and outputs the program reads. While the link is lost a row
// cannot say what the drive holds: its override box is undetermined, an analog
// value empty and a digital input marked "?", never unticked, 0 or off.
#include "src/cockpit/controlitemedit.h"
#include "src/cockpit/controlitemled.h"
#include "src/cockpit/controlmainpanel.h"
#include "src/comm/invertercommand.h"
#include "src/documents/dravondevicedocument.h"
#include "src/shell/mainframe/mainframe.h"
#include "tests/src/shell/drivesession_support.h"
#include "tests/support/eventpump.h"
#include "tests/support/screenshot.h"
#include "tools/fakedrive/drivetables.h"

#include "common.wx/lmxcheckbox.h"
#include "common.wx/lmxcommandevent.h"
#include "common.wx/lmxunittextctrl.h"

#include <wx/checkbox.h>
#include <wx/stattext.h>

#include <gtest/gtest.h>

namespace {

using lmtest::DeliverUntil;
using lmtest::Settle;

constexpr int kComPort = 21;
constexpr lmx::ParameterId kAnalogInput1 = 0xD0001;
constexpr lmx::ParameterId kDigitalInput1 = 0xD000B;

// The page's item of the kind that shows the id; null when there is none.
template <class Item> Item* ItemShowing(const ControlMainPanel& page, lmx::ParameterId id)
{
    for (ControlItem* item : page.GetItems()) {
        if (item->GetParameterId() == id)
            return dynamic_cast<Item*>(item);
    }
    return nullptr;
}

class StimulationRowsOnADrive : public lmtest::DriveSessionTest {
protected:
    ~StimulationRowsOnADrive() override { CloseSession(); }
};

TEST_F(StimulationRowsOnADrive, ShowTheirStateUnknownWhileTheLinkIsLost)
{
    ASSERT_TRUE(StartDrive(kComPort));
    fakedrive::SetInputOutputTables(m_drive);
    DravonDeviceDocument* doc = OpenDrive();
    ASSERT_NE(doc, nullptr) << m_messages.LastMessage();
    auto* frame = dynamic_cast<MainFrame*>(doc->GetDocumentWindow());
    ASSERT_NE(frame, nullptr);
    frame->Show();
    // The task bar's Control group.
    wxPostEvent(frame, lmxCommandEvent(MakeTextCommandNoArgument(TextCommand::kControlPanel)));
    ASSERT_TRUE(DeliverUntil([&] { return dynamic_cast<ControlMainPanel*>(frame->GetCurrentPage()) != nullptr; }));
    const auto& page = *static_cast<ControlMainPanel*>(frame->GetCurrentPage());
    auto* analog = ItemShowing<ControlItemWithEdit>(page, kAnalogInput1);
    auto* digital = ItemShowing<ControlItemWithLed>(page, kDigitalInput1);
    ASSERT_NE(analog, nullptr) << "the drive's analog input has its row";
    ASSERT_NE(digital, nullptr) << "the drive's digital input has its row";
    Settle();
    // Linked: what the drive holds, no stimulation.
    EXPECT_EQ(analog->GetManualOverrideBox()->GetInnerCheckBox()->Get3StateValue(), wxCHK_UNCHECKED);
    EXPECT_NE(analog->GetField()->GetLabel(), wxString());
    EXPECT_EQ(digital->GetManualOverrideBox()->GetInnerCheckBox()->Get3StateValue(), wxCHK_UNCHECKED);
    EXPECT_NE(digital->GetStateText()->GetLabel(), wxT("?"));

    // The drive falls silent, and the next request finds the link lost.
    m_drive.SetFault({fakedrive::Fault::NoReply});
    ASSERT_TRUE(doc->RequestErrorHistory());
    ASSERT_TRUE(DeliverUntil([&] { return doc->GetControl().IsLinkLost(); }));
    Settle();
    EXPECT_FALSE(doc->IsControlStateKnown());
    EXPECT_EQ(analog->GetManualOverrideBox()->GetInnerCheckBox()->Get3StateValue(), wxCHK_UNDETERMINED);
    EXPECT_EQ(analog->GetField()->GetLabel(), wxString());
    EXPECT_EQ(digital->GetManualOverrideBox()->GetInnerCheckBox()->Get3StateValue(), wxCHK_UNDETERMINED);
    EXPECT_EQ(digital->GetStateText()->GetLabel(), wxT("?"));
    lmtest::SaveScreenshot(frame, wxT("fakedrive_stimulation_rows_link_lost"));
    m_drive.SetFault({});
}

} // namespace
