// Device > Read on a drive whose link gives up on every request in turn (a
// drive left in its boot loader hears none of them): each reply comes back
// lost after the link's own tries, and the user answers each question about
// an entry with Ignore. Lost replies are no answer: the drive's silence adds
// up across them and across the entries the user ignores (a question holds
// it while the user reads), and the transfer ends by itself saying that the
// drive does not answer, instead of asking about one entry after another.
// The reply limit is shortened through the dialog's own test hook as it
// opens, so that the wait stays short.
#include "common.wx/lmxmessagedialog.h"
#include "common.wx/lmxmessagehook.h"
#include "src/documents/dravondevicedocument.h"
#include "src/kit/accessparametersdialog.h"
#include "src/shell/mainframe/mainframe.h"
#include "src/shell/mainframe/menurules.h"
#include "tests/src/shell/drivesession_support.h"
#include "tests/src/shell/transferdialogwatch_support.h"
#include "tests/support/closedocuments.h"
#include "tests/support/screenshot.h"
#include "tools/fakedrive/drivetables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int kComPort = 23;
// Three of them outlast the link's own tries of one request (about two
// seconds each on this drive) several times over, so that each lost reply
// comes well inside the limit: only their sum reaches it.
constexpr int kReplyLimitMs = 4000;
// A dialog still open this long after it opened is ended by force.
constexpr int kForcedEndMs = 60000;

// Answers every question about an entry (the boxes that offer Retry) with
// Ignore, the first one pictured with the transfer dialog below it; other
// boxes go on to the recorder.
class IgnoreEveryEntry {
public:
    IgnoreEveryEntry()
    {
        m_previous = lmx::SetMessageBoxHandler([this](const lmx::MessageBoxRequest& request) {
            if (!(request.style & lmx::MD_RETRY))
                return m_previous(request);
            if (m_questions++ == 0 && request.parent != nullptr)
                lmtest::SaveScreenshot(wxGetTopLevelParent(request.parent), wxT("transfer_every_reply_lost_question"));
            return static_cast<int>(wxID_IGNORE);
        });
    }
    ~IgnoreEveryEntry() { lmx::SetMessageBoxHandler(m_previous); }
    IgnoreEveryEntry(const IgnoreEveryEntry&) = delete;
    IgnoreEveryEntry& operator=(const IgnoreEveryEntry&) = delete;

    int Questions() const { return m_questions; }

private:
    lmx::MessageBoxHandler m_previous;
    int m_questions = 0;
};

class LostRepliesTransferTest : public lmtest::DriveSessionTest {
protected:
    ~LostRepliesTransferTest() override { CloseSession(); }
};

TEST_F(LostRepliesTransferTest, WhenEveryReplyIsLostTheReadEndsSayingTheDriveDoesNotAnswer)
{
    // A whole parameter set, so that the read has many entries to ask about.
    MainFrame* main = OpenWholeDriveFrame(kComPort);
    ASSERT_NE(main, nullptr) << m_messages.LastMessage();

    m_drive.SetFault({fakedrive::Fault::NoReply});
    lmtest::TransferDialogWatch hook(kReplyLimitMs, kForcedEndMs, lmtest::TransferDialogWatch::FirstOnly);
    m_messages.SetAnswer(wxID_YES);
    m_messages.Clear();
    const IgnoreEveryEntry user;
    wxCommandEvent read(wxEVT_MENU, cmd::Read);
    read.SetEventObject(main);
    main->GetEventHandler()->ProcessEvent(read);

    ASSERT_TRUE(hook.Opened()) << m_messages.LastMessage();
    EXPECT_TRUE(hook.EndedByItself()) << "the dialog asked on about entry after entry (" << user.Questions()
                                      << " questions)";
    // The user was asked about the first entry, and ignored it: the drive's
    // silence ran on over the next.
    EXPECT_GE(user.Questions(), 1);
    EXPECT_LE(user.Questions(), 5);
    const wxString said = m_messages.LastMessage();
    EXPECT_TRUE(said.StartsWith(wxT("The drive does not answer."))) << said;
    m_drive.SetFault({});
    lmtest::CloseAllDocuments(*m_manager);
}

} // namespace
