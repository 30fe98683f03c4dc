// Device > Reset of a first-family drive that refuses the restart, on the
// strict fake drive the program opened: the drive runs on as it was, so the
// user is told at once that it is unchanged (unattended: on the console), the
// link stays, and nothing but the window's reads follows the refused command.
#include "src/base/appservices.h"
#include "src/comm/dravonreplyevents.h"
#include "src/documents/dravondevicedocument.h"
#include "src/shell/mainframe/mainframe.h"
#include "src/shell/mainframe/menurules.h"
#include "tests/src/shell/drivesession_support.h"
#include "tests/support/eventpump.h"
#include "tests/support/screenshot.h"

#include "common.wx/lmxconsole.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int kComPort = 14;
constexpr uint8_t kRestartRefusal = 0x86;

// Where the user reads the program's answer: a box in the window, or the console when unattended.
struct Run {
    const char* name;
    bool batch;
};

void PrintTo(const Run& run, std::ostream* out)
{
    *out << run.name;
}

class ResetRefusedTest : public lmtest::DriveSessionTest, public testing::WithParamInterface<Run> {
protected:
    ~ResetRefusedTest() override
    {
        SetBatchMode(false);
        SetBatchFailed(false);
        CloseSession();
    }

    // The wire log's commands and writes, the reads of the window's polls left out.
    std::vector<std::string> CommandsAndWrites() const
    {
        std::vector<std::string> lines;
        for (const std::string& line : m_drive.DecodedLog()) {
            if (line.rfind("read", 0) != 0)
                lines.push_back(line);
        }
        return lines;
    }
};

TEST_P(ResetRefusedTest, ARestartTheDriveRefusesSaysTheDriveIsUnchanged)
{
    const bool batch = GetParam().batch;
    ASSERT_TRUE(StartDrive(kComPort));
    DravonDeviceDocument* document = OpenDrive();
    ASSERT_NE(document, nullptr) << m_messages.LastMessage();
    auto* main = dynamic_cast<MainFrame*>(document->GetDocumentWindow());
    ASSERT_NE(main, nullptr);
    m_drive.SetStrict(true);
    m_drive.SetCommandFault(0x80, {fakedrive::Fault::DeviceError, kRestartRefusal});
    m_drive.ClearLog();
    m_messages.Clear();
    SetBatchMode(batch);
    const size_t consoleBefore = lmx::GetConsoleLines().size();

    wxCommandEvent reset(wxEVT_MENU, cmd::Reset);
    reset.SetEventObject(main);
    main->GetEventHandler()->ProcessEvent(reset);
    const auto told = [&] {
        const wxArrayString& console = lmx::GetConsoleLines();
        for (size_t i = consoleBefore; i < console.size(); ++i) {
            if (console[i].Contains(wxT("unchanged")))
                return true;
        }
        return false;
    };
    ASSERT_TRUE(lmtest::DeliverUntil(told)) << m_messages.LastMessage();
    if (batch) {
        EXPECT_EQ(m_messages.Count(), 0u) << m_messages.LastMessage();
    } else {
        ASSERT_EQ(m_messages.Count(), 1u);
        EXPECT_TRUE(m_messages.LastMessage().Contains(wxT("refused the reset"))) << m_messages.LastMessage();
        EXPECT_TRUE(m_messages.LastMessage().Contains(document->GetUserReadableName()));
        lmtest::SaveScreenshot(main, wxT("reset_refused_unchanged"));
    }
    lmtest::Settle();
    EXPECT_TRUE(document->IsConnected()) << "the drive that refused runs on, on the same link";
    EXPECT_EQ(m_drive.Restarts(), 0);
    EXPECT_EQ(m_drive.GetFirmwareState(), fakedrive::FakeDrive::FirmwareState::Running);
    EXPECT_EQ(CommandsAndWrites(), std::vector<std::string>{"command 0x80 -> refused 0x86"});
    m_drive.ClearFaults();
}

INSTANTIATE_TEST_SUITE_P(Runs, ResetRefusedTest, testing::Values(Run{"Window", false}, Run{"Batch", true}),
                         [](const testing::TestParamInfo<Run>& info) { return std::string(info.param.name); });

} // namespace
