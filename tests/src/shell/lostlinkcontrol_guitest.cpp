// A first-family drive the user runs by hand loses its link and gets it back,
// and the user resets its error: the stop goes first, and File > Exit then
// gives the drive's control back, since the program took it and never saw it
// released. The drive is left neither running nor under the PC's control.
#include "src/documents/dravondevicedocument.h"
#include "src/shell/mainframe/mainframe.h"
#include "tests/src/shell/controlleddrivesession_support.h"
#include "tests/support/eventpump.h"

#include "common.wx/lmxdocview.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using lmtest::DeliverUntil;
using lmtest::Settle;

constexpr int kComPort = 17;
// The drive's table of the error acknowledge.
constexpr uint16_t kErrorAcknowledgeTable = 133;

class LostLinkControlTest : public lmtest::ControlledDriveSessionTest {
protected:
    bool ErrorAcknowledged() const
    {
        for (const std::string& line : m_drive.DecodedLog()) {
            if (line.rfind("write table " + std::to_string(kErrorAcknowledgeTable) + " ", 0) == 0)
                return true;
        }
        return false;
    }
};

TEST_F(LostLinkControlTest, AnErrorResetAfterALostLinkThenExitLeavesTheDriveReleased)
{
    DravonDeviceDocument* document = OpenDriveRunningUnderControl(kComPort);
    ASSERT_NE(document, nullptr) << m_messages.LastMessage();
    auto* main = dynamic_cast<MainFrame*>(document->GetDocumentWindow());
    ASSERT_NE(main, nullptr);

    // The drive falls silent for the next request, then answers again, and
    // the thread makes the link anew by itself.
    m_drive.SetFault({fakedrive::Fault::NoReply});
    ASSERT_TRUE(document->RequestErrorHistory());
    ASSERT_TRUE(DeliverUntil([&] { return document->GetControl().IsLinkLost(); }));
    m_drive.SetFault({});
    ASSERT_TRUE(document->RequestErrorHistory());
    ASSERT_TRUE(DeliverUntil([&] { return document->IsConnected(); }));
    EXPECT_FALSE(document->IsControlStateKnown()) << "the windows cannot show what the drive holds";

    m_drive.ClearLog();
    m_messages.Clear();
    ASSERT_TRUE(document->AcknowledgeError(nullptr));
    ASSERT_TRUE(DeliverUntil([&] { return ErrorAcknowledged(); }));
    EXPECT_EQ(RemoteWords(), std::vector<std::string>{"stop"});

    m_messages.SetAnswer(wxID_CLOSE);
    wxCommandEvent exit(wxEVT_MENU, wxID_EXIT);
    exit.SetEventObject(main);
    main->GetEventHandler()->ProcessEvent(exit);
    Settle();
    ASSERT_TRUE(DeliverUntil([&] { return m_manager->GetDocumentsVector().empty(); })) << m_messages.LastMessage();
    EXPECT_EQ(RemoteWords(), (std::vector<std::string>{"stop", "release"}));
}

} // namespace
