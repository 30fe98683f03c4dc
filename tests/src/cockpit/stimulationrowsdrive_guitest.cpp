// The stimulation rows of the main frame's Control page on the fake drive,
// whose inputs and outputs the program reads. While the link is lost a row
// cannot say what the drive holds: its override box is undetermined, an analog
// value empty and a digital input marked "?", never unticked, 0 or off. A
// drive that ends manual control itself drops its stimulations, and the rows
// show them given back; a link a transfer made again is read like one the
// document made, so the rows show what the drive holds and a click asks first.
// A stimulation the drive never took is not given back to it when its analog
// input gets a new type.
#include "src/cockpit/controlitemedit.h"
#include "src/cockpit/controlitemled.h"
#include "src/cockpit/controlmainpanel.h"
#include "src/comm/invertercommand.h"
#include "src/documents/dravondevicedocument.h"
#include "src/kit/inverterview.h"
#include "src/paramviews/parameterframe.h"
#include "src/shell/mainframe/mainframe.h"
#include "src/shell/mainframe/menurules.h"
#include "tests/src/cockpit/valuerow_support.h"
#include "tests/src/comm/zspdrive_support.h"
#include "tests/src/paramviews/parametergrid_support.h"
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

// The user ticks analog input 1's stimulation, and the drive refuses the
// take as busy: it holds nothing, and the read of what it holds that follows
// comes garbled. Then the user types a new type of the analog input into the
// parameter window, which gives the stimulation back. Control the drive
// never confirmed is read first: nothing goes to a drive that holds nothing,
// neither the stimulation's values nor a cleared mask.
TEST_F(StimulationRowsOnADrive, AStimulationTheDriveRefusedIsNotGivenBackByANewInputType)
{
    constexpr lmx::ParameterId kAnalogInput1Type = 0x20019;
    constexpr uint16_t kStimulationValues = 154;
    constexpr uint16_t kStimulationMask = 153;
    ASSERT_TRUE(StartDrive(kComPort));
    fakedrive::SetInputOutputTables(m_drive);
    // Its control tables hold nothing: the remote word, the set point and the stimulations.
    for (uint16_t table : {kRemoteTable, uint16_t{108}, kStimulationMask})
        m_drive.SetTable(table, zsptest::LE32(0));
    // The drive holds analog input 1's type, a voltage input (1) of 1 or 2.
    ZSP::ParameterRecord type = fakedrive::MakeParameter(kAnalogInput1Type & 0xFFFF, "Analog input 1 type", 1.0f);
    type.SetFloat(ZSP::RecordBase::kLimitLo, 1.0f);
    type.SetFloat(ZSP::RecordBase::kLimitHi, 2.0f);
    m_drive.SetRecord(fakedrive::kParameterTable, fakedrive::RecordBytes(type));
    DravonDeviceDocument* doc = OpenDrive();
    ASSERT_NE(doc, nullptr) << m_messages.LastMessage();
    ControlMainPanel* page = ShowTheControlPage(*doc);
    auto* analog = page != nullptr ? ItemShowing<ControlItemWithEdit>(*page, kAnalogInput1) : nullptr;
    ASSERT_NE(analog, nullptr);
    Settle();

    fakedrive::FaultRule refused;
    refused.match.operation = fakedrive::FaultMatch::Operation::Write;
    refused.match.table = kStimulationValues;
    refused.fault = {fakedrive::Fault::DeviceError, 0x86, 1};
    m_drive.AddFault(refused);
    fakedrive::FaultRule garbled;
    garbled.match.operation = fakedrive::FaultMatch::Operation::Read;
    garbled.match.table = kRemoteTable;
    garbled.fault = {fakedrive::Fault::BadChecksum, 0, 1};
    m_drive.AddFault(garbled);
    m_drive.ClearLog();
    const lmtest::ControlWarningAnswer warning{wxID_FORWARD};
    m_messages.SetAnswer(wxID_FORWARD);
    valuerowtest::Tick(analog->GetManualOverrideBox(), true);
    m_messages.SetAnswer(0);
    explorer::DeliverUntilQuiet([&] { return m_drive.ExchangeCount(); }, [&] { return m_drive.Idle(); });

    EXPECT_NE(BoxOf(*analog), wxCHK_CHECKED) << "the drive refused the take";
    // Selection > Parameter, the type typed into its row of all parameters.
    Command(*wxGetTopLevelParent(page), cmd::Parameter);
    wxView* view = doc->FindView(InverterViewParameter::GetModeName(0));
    auto* parameters = view != nullptr ? dynamic_cast<ParameterFrame*>(view->GetFrame()) : nullptr;
    ASSERT_NE(parameters, nullptr);
    ParameterGrid* grid = parameters->GetGrid();
    ASSERT_TRUE(DeliverUntil([&] { return grid->FindRow(kAnalogInput1Type) >= 0; }));
    m_messages.SetAnswer(wxID_YES);
    ASSERT_TRUE(gridtest::TypeAndEnter(grid, grid->FindRow(kAnalogInput1Type), grid->FindColumn(wxT("value")),
                                       wxT("2")));
    m_messages.SetAnswer(0);
    explorer::DeliverUntilQuiet([&] { return m_drive.ExchangeCount(); }, [&] { return m_drive.Idle(); });
    EXPECT_EQ(zsptest::WrittenValue(m_drive, kAnalogInput1Type & 0xFFFF), 2.0f) << "the new type went";
    parameters->Close();
    Settle();
    size_t valueWrites = 0;
    size_t maskWrites = 0;
    std::string wire;
    for (const zsptest::Exchange& exchange : zsptest::ExchangesOf(m_drive)) {
        valueWrites += exchange.op == 'w' && exchange.where == kStimulationValues;
        maskWrites += exchange.op == 'w' && exchange.where == kStimulationMask;
        wire += " " + exchange.Name();
    }
    EXPECT_EQ(valueWrites, 1u) << "only the refused take:" << wire;
    EXPECT_EQ(maskWrites, 0u) << "no mask reached the drive:" << wire;
    EXPECT_EQ(BoxOf(*analog), wxCHK_UNCHECKED) << "the drive holds no stimulation";
}

} // namespace
