// A first-family drive the user runs by hand loses its link and gets it back,
// and the user resets its error: the stop goes first, and File > Exit then
// gives the drive's control back, since the program took it and never saw it
// released. The drive is left neither running nor under the PC's control.
#include "src/documents/dravondevicedocument.h"
#include "src/shell/mainframe/mainframe.h"
#include "src/shell/mainframe/menurules.h"
#include "tests/src/shell/controlleddrivesession_support.h"
#include "tests/support/eventpump.h"

#include "common.wx/lmxdocview.h"
#include "common.wx/lmxstatusbar.h"
#include "tests/support/screenshot.h"

#include <gtest/gtest.h>

#include <wx/textctrl.h>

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

// While the link is lost, the state field says so instead of the drive's
// last state greyed, and so does the status line; once the drive answers
// again, both show it as before.
TEST_F(LostLinkControlTest, ALostLinkIsToldInTheStateFieldAndTheStatusLine)
{
    ASSERT_TRUE(StartDrive(kComPort));
    DravonDeviceDocument* document = OpenDrive();
    ASSERT_NE(document, nullptr) << m_messages.LastMessage();
    auto* main = dynamic_cast<MainFrame*>(document->GetDocumentWindow());
    ASSERT_NE(main, nullptr);
    auto* statusBar = dynamic_cast<lmx::StatusBar*>(main->GetStatusBar());
    ASSERT_NE(statusBar, nullptr);
    wxTextCtrl* state = statusBar->GetTextCtrl(field::DeviceState);
    ASSERT_NE(state, nullptr);
    const wxString shownWhileLinked = state->GetValue();
    ASSERT_FALSE(shownWhileLinked.empty());

    m_drive.SetFault({fakedrive::Fault::NoReply});
    ASSERT_TRUE(document->RequestErrorHistory());
    ASSERT_TRUE(DeliverUntil([&] { return document->GetControl().IsLinkLost(); }));
    Settle();
    EXPECT_EQ(state->GetValue(), wxT("Link to the drive lost"));
    EXPECT_EQ(statusBar->GetStatusText(0), wxT("Link to the drive lost"));
    lmtest::SaveScreenshot(main, wxT("lost_link_state_and_status_line"));

    m_drive.SetFault({});
    ASSERT_TRUE(document->RequestErrorHistory());
    ASSERT_TRUE(DeliverUntil([&] { return document->IsConnected() && state->GetValue() == shownWhileLinked; }))
        << state->GetValue();
    EXPECT_EQ(statusBar->GetStatusText(0), wxString());
}

} // namespace
