// File > Close of a first-family drive that the user runs by hand, on the fake
// drive the program opened: the drive is stopped while the program still
// controls it, then released, once.
#include "src/base/appservices.h"
#include "src/comm/zspdatatypes.h"
#include "src/comm/zsptableops.h"
#include "src/documents/dravondevicedocument.h"
#include "src/shell/mainframe/mainframe.h"
#include "tests/src/comm/zspdrive_support.h"
#include "tests/src/shell/drivesession_support.h"
#include "tests/support/controlwarninganswer.h"
#include "tests/support/eventpump.h"

#include "common.wx/lmxdocview.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using lmtest::DeliverUntil;
using lmtest::Settle;

constexpr int kComPort = 12;
constexpr lmx::ParameterId kRemoteOnOff = 0xD005E;
constexpr uint16_t kRemoteTable = 186;

class CloseDriveTest : public lmtest::DriveSessionTest {
protected:
    ~CloseDriveTest() override { CloseSession(); }

    // The remote words the drive received, as run, stop or release.
    std::vector<std::string> RemoteWords() const
    {
        std::vector<std::string> words;
        for (const zsptest::Exchange& exchange : zsptest::ExchangesOf(m_drive)) {
            if (exchange.op != 'w' || exchange.where != kRemoteTable || exchange.payload.size() < 4)
                continue;
            const uint32_t word = ZSP::GetLE32(exchange.payload.data());
            words.push_back(word == ZSP::kRemoteControlCode + 1 ? "run"
                            : word == ZSP::kRemoteControlCode   ? "stop"
                            : word == 0                         ? "release"
                                                                : std::to_string(word));
        }
        return words;
    }

    lmtest::ControlWarningAnswer m_warning{wxID_FORWARD};
};

TEST_F(CloseDriveTest, FileCloseUnderManualControlStopsThenReleasesTheDriveOnce)
{
    ASSERT_TRUE(StartDrive(kComPort));
    DravonDeviceDocument* document = OpenDrive();
    ASSERT_NE(document, nullptr) << m_messages.LastMessage();
    auto* main = dynamic_cast<MainFrame*>(document->GetDocumentWindow());
    ASSERT_NE(main, nullptr);
    if (!document->ParameterExists(kRemoteOnOff))
        document->AddControlValue(0, kRemoteOnOff, lm::Variant(false));

    // The user takes control, confirming the warning, and starts the motor.
    m_messages.SetAnswer(wxID_FORWARD);
    ASSERT_EQ(document->SetParameterProperty(kRemoteOnOff, wxT("manual override"), lm::Variant(true), true, nullptr, -1),
              0);
    ASSERT_EQ(document->SetParameterProperty(kRemoteOnOff, wxT("value"), lm::Variant(true), true, nullptr, -1), 0);
    ASSERT_TRUE(DeliverUntil([&] { return m_drive.Table(kRemoteTable) == zsptest::LE32(ZSP::kRemoteControlCode + 1); }));
    m_drive.ClearLog();

    // Changed values are discarded.
    m_messages.SetAnswer(wxID_CLOSE);
    wxCommandEvent close(wxEVT_MENU, wxID_CLOSE);
    main->GetEventHandler()->ProcessEvent(close);
    Settle();
    ASSERT_TRUE(DeliverUntil([&] { return m_manager->GetDocumentsVector().empty(); }));
    EXPECT_EQ(RemoteWords(), (std::vector<std::string>{"stop", "release"}));
}

} // namespace
