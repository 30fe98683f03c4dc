// File > Close of a first-family drive that the user runs by hand, on the fake
// drive the program opened: the drive is stopped while the program still
// controls it, then released, once.
#include "src/base/appservices.h"
#include "src/comm/zspdatatypes.h"
#include "src/comm/zsptableops.h"
#include "src/documents/dravondevicedocument.h"
#include "src/shell/mainframe/mainframe.h"
#include "tests/src/comm/zspdrive_support.h"
#include "tests/src/shell/controlleddrivesession_support.h"
#include "tests/support/eventpump.h"
#include "tools/fakedrive/drivetables.h"

#include "common.wx/lmxdocview.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using lmtest::DeliverUntil;
using lmtest::Settle;

constexpr int kComPort = 12;

class CloseDriveTest : public lmtest::ControlledDriveSessionTest {};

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

// A value typed but not written keeps the document at File > Close (the
// question aborted); the window is then closed without a choice, as at the
// end of the session: the document asks once more, goes once, and the drive
// is still stopped and released.
TEST_F(CloseDriveTest, AForcedCloseAfterAnAbortedCloseAsksOnceAndReleasesTheDrive)
{
    constexpr unsigned kAnalogInput1TypeIndex = 0x19;
    ASSERT_TRUE(StartDrive(kComPort));
    m_drive.SetRecord(fakedrive::kParameterTable,
                      fakedrive::RecordBytes(fakedrive::MakeParameter(kAnalogInput1TypeIndex, "Analog input 1 type", 1.0f)));
    DravonDeviceDocument* document = OpenDrive();
    ASSERT_NE(document, nullptr) << m_messages.LastMessage();
    ASSERT_NE(RunUnderControl(document), nullptr) << m_messages.LastMessage();
    auto* main = dynamic_cast<MainFrame*>(document->GetDocumentWindow());
    ASSERT_NE(main, nullptr);
    const lmx::ParameterId typeId = 0x20000 + kAnalogInput1TypeIndex;
    ASSERT_TRUE(document->ParameterExists(typeId));
    document->SetParameterProperty(typeId, wxT("value"), lm::Variant(2.0), false, nullptr, -1);
    ASSERT_TRUE(document->HasModifiedParameters());

    m_messages.SetAnswer(wxID_ABORT);
    const size_t shownBefore = m_messages.Count();
    wxCommandEvent close(wxEVT_MENU, wxID_CLOSE);
    main->GetEventHandler()->ProcessEvent(close);
    Settle();
    ASSERT_EQ(m_manager->GetDocumentsVector().size(), 1u);
    EXPECT_EQ(m_messages.Count(), shownBefore + 1);

    main->Close(true);
    ASSERT_TRUE(DeliverUntil([&] { return m_manager->GetDocumentsVector().empty(); }));
    EXPECT_EQ(m_messages.Count(), shownBefore + 2) << m_messages.LastMessage();
    EXPECT_EQ(RemoteWords(), (std::vector<std::string>{"stop", "release"}));
}

} // namespace
