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

class CloseDriveTest : public lmtest::DriveSessionTest {
protected:
    ~CloseDriveTest() override { CloseSession(); }

    lmtest::ControlWarningAnswer m_warning{wxID_FORWARD};
};

TEST_F(CloseDriveTest, FileCloseUnderManualControlStopsThenReleasesTheDriveOnce)
{
    // The user takes control, confirming the warning, and starts the motor.
    DravonDeviceDocument* document = OpenDriveRunningUnderControl(kComPort);
    ASSERT_NE(document, nullptr) << m_messages.LastMessage();
    auto* main = dynamic_cast<MainFrame*>(document->GetDocumentWindow());
    ASSERT_NE(main, nullptr);

    // Changed values are discarded.
    m_messages.SetAnswer(wxID_CLOSE);
    wxCommandEvent close(wxEVT_MENU, wxID_CLOSE);
    main->GetEventHandler()->ProcessEvent(close);
    Settle();
    ASSERT_TRUE(DeliverUntil([&] { return m_manager->GetDocumentsVector().empty(); }));
    EXPECT_EQ(RemoteWords(), (std::vector<std::string>{"stop", "release"}));
}

} // namespace
