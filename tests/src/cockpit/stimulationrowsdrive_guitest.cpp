// The stimulation rows of the main frame's Control page on the fake drive,
// whose inputs and outputs the program reads. While the link is lost a row
// cannot say what the drive holds: its override box is undetermined, an analog
// value empty and a digital input marked "?", never unticked, 0 or off. A
// drive that ends manual control itself drops its stimulations, and the rows
// show them given back; a link a transfer made again is read like one the
// document made, so the rows show what the drive holds and a click asks first.
#include "src/cockpit/controlitemedit.h"
#include "src/cockpit/controlitemled.h"
#include "src/cockpit/controlmainpanel.h"
#include "src/comm/invertercommand.h"
#include "src/documents/dravondevicedocument.h"
#include "src/shell/mainframe/mainframe.h"
#include "src/shell/mainframe/menurules.h"
#include "tests/src/cockpit/valuerow_support.h"
#include "tests/src/comm/zspdrive_support.h"
#include "tests/src/shell/drivesession_support.h"
#include "tests/src/shell/explorer_support.h"
#include "tests/support/controlwarninganswer.h"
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

    // The drive's main frame, showing the task bar's Control group.
    ControlMainPanel* ShowTheControlPage(DravonDeviceDocument& doc)
    {
        auto* frame = dynamic_cast<MainFrame*>(doc.GetDocumentWindow());
        if (frame == nullptr)
            return nullptr;
        frame->Show();
        wxPostEvent(frame, lmxCommandEvent(MakeTextCommandNoArgument(TextCommand::kControlPanel)));
        DeliverUntil([&] { return dynamic_cast<ControlMainPanel*>(frame->GetCurrentPage()) != nullptr; });
        return dynamic_cast<ControlMainPanel*>(frame->GetCurrentPage());
    }

    // The drive opened, its Control page shown and analog input 1's row on
    // it, the line quiet; null where one of them is missing.
    ControlItemWithEdit* OpenTheAnalogInputRow(ControlMainPanel*& page)
    {
        DravonDeviceDocument* doc = OpenDrive();
        page = doc != nullptr ? ShowTheControlPage(*doc) : nullptr;
        auto* analog = page != nullptr ? ItemShowing<ControlItemWithEdit>(*page, kAnalogInput1) : nullptr;
        Settle();
        return analog;
    }

    static void Command(wxWindow& frame, int id)
    {
        wxCommandEvent command(wxEVT_MENU, id);
        command.SetEventObject(&frame);
        frame.GetEventHandler()->ProcessEvent(command);
    }
};

wxCheckBoxState BoxOf(ControlItemWithEdit& row)
{
    return row.GetManualOverrideBox()->GetInnerCheckBox()->Get3StateValue();
}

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

// The user stimulates analog input 1; then the drive trips, ends manual
// control itself and drops the stimulation, saying so in its error word. The
// row shows the stimulation given back, not the tick of what the drive no
// longer holds.
TEST_F(StimulationRowsOnADrive, ShowTheirStimulationGivenBackWhenTheDriveEndsManualControl)
{
    constexpr uint16_t kStateWordTable = 0x58;
    constexpr uint16_t kErrorWordTable = 0x75;
    constexpr uint16_t kStimulationMaskTable = 153;
    constexpr uint32_t kStateFault = 5;
    constexpr uint32_t kStateReady = 2;
    constexpr uint32_t kManualControlEnded = 0x100000;
    ASSERT_TRUE(StartDrive(kComPort));
    fakedrive::SetInputOutputTables(m_drive);
    ControlMainPanel* page = nullptr;
    auto* analog = OpenTheAnalogInputRow(page);
    ASSERT_NE(analog, nullptr) << m_messages.LastMessage();

    // The manual-control warning comes, and the user goes on.
    const lmtest::ControlWarningAnswer warning{wxID_FORWARD};
    const size_t before = m_messages.Count();
    m_messages.SetAnswer(wxID_FORWARD);
    valuerowtest::Tick(analog->GetManualOverrideBox(), true);
    m_messages.SetAnswer(0);
    ASSERT_EQ(m_messages.Count(), before + 1) << "the warning";
    valuerowtest::TypeAndEnter(analog->GetField(), wxT("1"));
    ASSERT_TRUE(DeliverUntil([&] { return m_drive.Table(kStimulationMaskTable) == zsptest::LE32(0x20); }));
    ASSERT_TRUE(DeliverUntil([&] { return BoxOf(*analog) == wxCHK_CHECKED; })) << "the drive holds it";

    for (uint16_t table : {uint16_t{186}, uint16_t{108}, kStimulationMaskTable})
        m_drive.SetTable(table, zsptest::LE32(0));
    m_drive.SetTable(kErrorWordTable, zsptest::LE32(kManualControlEnded));
    m_drive.SetTable(kStateWordTable, zsptest::LE32(kStateFault));
    // The frame's poll of the state word finds the fault, and the error word is read.
    EXPECT_TRUE(lmtest::YieldUntil([&] { return BoxOf(*analog) == wxCHK_UNCHECKED; }, 10000))
        << "the box shows " << BoxOf(*analog) << " while the drive holds no stimulation";
    EXPECT_EQ(m_drive.Table(kStimulationMaskTable), zsptest::LE32(0)) << "nothing stimulates the drive again";
    lmtest::SaveScreenshot(wxGetTopLevelParent(page), wxT("fakedrive_stimulation_given_back_by_the_drive"));
    m_drive.SetTable(kStateWordTable, zsptest::LE32(kStateReady));
    m_drive.SetTable(kErrorWordTable, zsptest::LE32(0));
}

// Device > Reset, and Device > Write values at once: the transfer dialog makes
// the link to the restarted drive again and gives it back. The rows show what
// the drive holds, not a state unknown for good, and the user's click on a
// row's box is asked about before it takes control.
TEST_F(StimulationRowsOnADrive, ShowWhatTheDriveHoldsOnceATransferMadeTheLinkAgain)
{
    ASSERT_TRUE(StartDrive(kComPort));
    fakedrive::SetCompleteDrive(m_drive);
    fakedrive::SetInputOutputTables(m_drive);
    ControlMainPanel* page = nullptr;
    auto* analog = OpenTheAnalogInputRow(page);
    ASSERT_NE(analog, nullptr) << m_messages.LastMessage();
    wxWindow* frame = wxGetTopLevelParent(page);

    Command(*frame, cmd::Reset);
    // The user goes on once the line is quiet.
    explorer::DeliverUntilQuiet([&] { return m_drive.ExchangeCount(); }, [&] { return m_drive.Idle(); });
    m_messages.SetAnswer(wxID_YES);
    Command(*frame, cmd::WriteValues);
    m_messages.SetAnswer(0);
    EXPECT_TRUE(lmtest::YieldUntil([&] { return BoxOf(*analog) == wxCHK_UNCHECKED; }, 10000))
        << "the box shows " << BoxOf(*analog) << " while the drive holds no stimulation";

    const lmtest::ControlWarningAnswer warning{wxID_CANCEL};
    const size_t before = m_messages.Count();
    m_messages.SetAnswer(wxID_CANCEL);
    valuerowtest::Tick(analog->GetManualOverrideBox(), true);
    m_messages.SetAnswer(0);
    EXPECT_EQ(m_messages.Count(), before + 1) << "the manual-control warning";
    EXPECT_EQ(BoxOf(*analog), wxCHK_UNCHECKED) << "declined";
    EXPECT_EQ(m_drive.Table(153), zsptest::LE32(0));
    lmtest::SaveScreenshot(frame, wxT("fakedrive_stimulation_rows_after_a_transfer"));
}

} // namespace
