// The main frame's firmware update entry: the file is checked before anything
// else, the port comes from the port dialog, and the update dialog runs modally
// over the frame against the fake drive.
#include "src/comm/connectionsuspender.h"
#include "src/service/firmwareupdatedialog.h"
#include "src/service/srecordfile.h"
#include "tests/src/comm/zspdrive_support.h"
#include "tests/src/service/srecord_support.h"
#include "tests/src/shell/mainframefixture.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

namespace {

constexpr int kComPort = 7;
constexpr uint32_t kImageAddress = 0x20000;

class MainFrameFirmwareTest : public lmtest::MainFrameTest {
protected:
    void SetUp() override
    {
        FirmwareUpdateDialog::Delays delays;
        // The chained assignment sets all four waits to 5 ms, so a modal update does not sit
        // through the normal delays.
        delays.afterResetMs = delays.afterStartMs = delays.afterDisconnectMs = delays.withoutConnectionMs = 5;
        // Read before the next line replaces the defaults, which are static and would otherwise
        // stay short for later tests.
        m_savedDelays = FirmwareUpdateDialog::GetDefaultDelays();
        FirmwareUpdateDialog::SetDefaultDelays(delays);
        // The handler is static too and captures this fixture, so TearDown has to remove it before
        // the fixture is destroyed.
        ConnectionSuspender::SetPortDialog([this](wxWindow*, const wxString&, const wxString&, wxString& port, int,
                                                  const wxString&, int serialOnly) {
            ++m_portDialogs;
            EXPECT_NE(serialOnly, 0);
            port = wxT("serial.zsp:COM7");
            return wxID_OK;
        });
        zsptest::PrepareForConnect(m_drive, 3, 0x0391);
        m_drive.SetBootLoader(true);
        // If this fails, SetUp returns with m_frame still null; the test body is then skipped, but
        // TearDown runs and already has the saved delays.
        ASSERT_TRUE(m_drive.StartPty(kComPort));
        m_frame = MainFrame::FindOrCreate(manager.get());
        m_frame->Show();
    }

    void TearDown() override
    {
        ConnectionSuspender::SetPortDialog({});
        FirmwareUpdateDialog::SetDefaultDelays(m_savedDelays);
    }

    lmtest::MessageRecorder m_messages;
    lmtest::TempDir m_dir;
    fakedrive::FakeDrive m_drive;
    MainFrame* m_frame = nullptr;
    int m_portDialogs = 0;
    FirmwareUpdateDialog::Delays m_savedDelays;
};

TEST_F(MainFrameFirmwareTest, TheUpdateRunsModallyOnTheChosenPort)
{
    // Filled by srectest::Image with the bytes that the drive's memory is compared with after the
    // update.
    std::vector<uint8_t> image;
    const std::string path = m_dir.File("fw.rec");
    ASSERT_TRUE(lmtest::WriteFileBytes(path, srectest::Image(kImageAddress, 48, 16, &image)));
    EXPECT_EQ(m_frame->UpdateFirmware(wxString(path)), wxID_OK);
    EXPECT_EQ(m_portDialogs, 1);
    EXPECT_EQ(m_messages.Count(), 0u) << m_messages.LastMessage();
    EXPECT_EQ(m_drive.Page(0x80, kImageAddress, image.size()), image);
    // The modal dialog must leave the frame usable once the call returns.
    EXPECT_TRUE(m_frame->IsEnabled());
}

TEST_F(MainFrameFirmwareTest, AnInvalidFileIsReportedBeforeAPortIsChosen)
{
    const std::string path = m_dir.File("fw.rec");
    // A single data record with nothing after it, which the file check has to reject.
    ASSERT_TRUE(lmtest::WriteFileBytes(path, srectest::DataRecord('1', 0, {1, 2}) + "\n"));
    EXPECT_EQ(m_frame->UpdateFirmware(wxString(path)), wxID_CANCEL);
    EXPECT_EQ(m_portDialogs, 0);
    EXPECT_EQ(m_messages.LastMessage(), wxString::Format(wxT("E121 File %s is not a valid SREC file!"), path));
    // SetUp starts the drive without connecting, so any request here would come from the update.
    EXPECT_TRUE(m_drive.Requests().empty());
}

} // namespace
