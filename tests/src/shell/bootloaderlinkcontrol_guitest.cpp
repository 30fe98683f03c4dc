// A firmware update that ended while the drive waits in its boot loader: the
// drive answers nothing at the program's rate, so no link comes back, not
// even after its power went off and on. The Control page cannot know what the
// drive holds and shows control unknown, never released, while the status
// line says the link is lost. The update run again brings the drive back: the
// page reads what it holds, and the user takes control again with the warning.
#include "src/cockpit/controlitemonoff.h"
#include "src/documents/dravondevicedocument.h"
#include "src/shell/mainframe/mainframe.h"
#include "src/shell/mainframe/menurules.h"
#include "tests/src/comm/zspdrive_support.h"
#include "tests/src/service/quickfirmwareupdates.h"
#include "tests/src/service/srecord_support.h"
#include "tests/src/shell/controlleddrivesession_support.h"
#include "tests/src/shell/explorer_support.h"
#include "tests/src/shell/filedialogentry_support.h"
#include "tests/support/eventpump.h"
#include "tests/support/screenshot.h"
#include "tests/support/tempdir.h"
#include "tests/support/xevents.h"

#include "common.wx/lmxcheckbox.h"

#include <wx/checkbox.h>
#include <wx/statusbr.h>
#include <wx/uiaction.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using lmtest::DeliverUntil;
using DriveFirmware = fakedrive::FakeDrive::FirmwareState;

constexpr int kComPort = 19;
// The command that starts the update in the boot loader.
constexpr uint8_t kStartUpdateCommand = 4;
// With the remote word, the tables that tell whether the drive holds
// anything of the program's: the set point and the stimulation flags; the
// drive holds none of them.
constexpr uint16_t kSetpointTable = 108;
constexpr uint16_t kStimulationFlagsTable = 153;

class ControlPageWhileTheDriveWaitsInItsBootLoader : public lmtest::ControlledDriveSessionTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(StartDrive(kComPort));
        for (uint16_t table : {kRemoteTable, kSetpointTable, kStimulationFlagsTable})
            m_drive.SetTable(table, zsptest::LE32(0));
        m_drive.SetBootLoader(true);
        m_document = OpenDrive();
        ASSERT_NE(m_document, nullptr) << m_messages.LastMessage();
        m_frame = dynamic_cast<MainFrame*>(m_document->GetDocumentWindow());
        ASSERT_NE(m_frame, nullptr);
        // The drive's template set names no run command: it is added as the
        // drive's own control value.
        if (!m_document->ParameterExists(kRemoteOnOff))
            m_document->AddControlValue(0, kRemoteOnOff, lm::Variant(false));
        auto* item = explorer::ControlPageItemAs<ControlItemPCOnOff>(m_frame, m_document, kRemoteOnOff);
        ASSERT_NE(item, nullptr);
        m_enable = item->GetOverrideBox()->GetInnerCheckBox();
        ASSERT_NE(m_enable, nullptr);
    }

    // Device > Firmware Update with a small image, its questions answered Yes.
    void UpdateFirmware()
    {
        const std::string path = m_files.File("fw.rec");
        ASSERT_TRUE(lmtest::WriteFileBytes(path, srectest::Image(0x30000, 32, 16)));
        const lmtest::QuickFirmwareUpdates quick;
        const lmtest::ChosenFiles chosen({wxString::FromUTF8(path)});
        m_messages.SetAnswer(wxID_YES);
        wxCommandEvent update(wxEVT_MENU, cmd::FirmwareUpdate);
        update.SetEventObject(m_frame);
        m_frame->GetEventHandler()->ProcessEvent(update);
        lmtest::Settle();
    }

    // The document asks the drive something; a drive in its boot loader does
    // not answer, and the link counts as lost.
    void AskTheDrive() { ASSERT_TRUE(m_document->RequestErrorHistory()); }

    // A user's click on Enable, as the toolkit takes it.
    void ClickEnable()
    {
        wxUIActionSimulator mouse;
        const wxRect rect = m_enable->GetScreenRect();
        mouse.MouseMove(rect.GetLeft() + rect.GetHeight() / 2, rect.GetTop() + rect.GetHeight() / 2);
        lmtest::DispatchXEvents();
        mouse.MouseClick();
        lmtest::DispatchXEvents();
        lmtest::Settle();
    }

    std::string WireLog() const
    {
        std::string text;
        for (const std::string& line : m_drive.DecodedLog())
            text += line + "\n";
        return text;
    }

    lmtest::TempDir m_files;
    DravonDeviceDocument* m_document = nullptr;
    MainFrame* m_frame = nullptr;
    wxCheckBox* m_enable = nullptr;
};

TEST_F(ControlPageWhileTheDriveWaitsInItsBootLoader, ShowsControlUnknownUntilAnUpdateBringsTheDriveBack)
{
    ASSERT_TRUE(DeliverUntil([&] { return m_enable->Get3StateValue() == wxCHK_UNCHECKED; }))
        << "the page shows what the drive holds: " << m_enable->Get3StateValue();

    // The reply to the update's start is lost: the drive took the start and
    // waits in its boot loader for an update that does not come.
    m_drive.SetCommandFault(kStartUpdateCommand, {fakedrive::Fault::NoReply, 0, 1});
    ASSERT_NO_FATAL_FAILURE(UpdateFirmware());
    ASSERT_EQ(m_drive.GetFirmwareState(), DriveFirmware::AwaitingUpdate) << WireLog();
    ASSERT_NO_FATAL_FAILURE(AskTheDrive());
    ASSERT_TRUE(DeliverUntil([&] { return m_document->GetControl().IsLinkLost(); })) << WireLog();
    lmtest::Settle();
    EXPECT_EQ(m_enable->Get3StateValue(), wxCHK_UNDETERMINED) << "nothing of the drive can be read";
    EXPECT_EQ(m_frame->GetStatusBar()->GetStatusText(0), wxT("Link to the drive lost"));
    lmtest::SaveScreenshot(m_frame, wxT("control_page_drive_in_boot_loader"));

    // Its power goes off and on: it comes up in its boot loader again.
    m_drive.PowerCycle();
    ASSERT_NO_FATAL_FAILURE(AskTheDrive());
    lmtest::YieldUntil([] { return false; }, 1000);
    EXPECT_FALSE(m_document->IsConnected());
    EXPECT_EQ(m_enable->Get3StateValue(), wxCHK_UNDETERMINED) << "nothing of the drive can be read";

    // The update run again reaches the boot loader and brings the drive back.
    m_messages.Clear();
    ASSERT_NO_FATAL_FAILURE(UpdateFirmware());
    ASSERT_EQ(m_drive.GetFirmwareState(), DriveFirmware::Running) << m_messages.LastMessage() << "\n" << WireLog();
    ASSERT_TRUE(DeliverUntil([&] { return m_document->IsConnected(); })) << "the document's link came back";
    ASSERT_TRUE(DeliverUntil([&] { return m_enable->Get3StateValue() == wxCHK_UNCHECKED; }))
        << "the page shows what the drive holds: " << m_enable->Get3StateValue() << "\n" << WireLog();
    EXPECT_TRUE(m_enable->IsEnabled());
    lmtest::SaveScreenshot(m_frame, wxT("control_page_drive_back_from_boot_loader"));

    // The user takes control again, after the warning.
    const int warningsBefore = m_warning.Count();
    m_drive.ClearLog();
    m_messages.SetAnswer(wxID_FORWARD);
    ClickEnable();
    EXPECT_EQ(m_warning.Count(), warningsBefore + 1) << "taking control again asks first";
    ASSERT_TRUE(DeliverUntil([&] { return m_document->HasConfirmedControl(); })) << m_messages.LastMessage();
    EXPECT_EQ(RemoteWords(), std::vector<std::string>{"stop"}) << "control taken with the run off";
    EXPECT_EQ(m_enable->Get3StateValue(), wxCHK_CHECKED);
}

} // namespace
