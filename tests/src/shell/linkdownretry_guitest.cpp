// Device > Read on a drive whose link is down and stays down (a drive left in
// its boot loader hears none of the program's connects): the read never
// reaches the line, the link's own connect goes in its place, unanswered.
// The user answers each question about the entry with Retry. Retry sends the
// entry's request again, so the link tries its connect again on the line, and
// the transfer still ends by itself saying that the drive does not answer:
// the question held the drive's silence while the user read, and it runs on
// with the request that went again. The reply limit is shortened through the
// dialog's own test hook as it opens, so that the wait stays short.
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

#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kComPort = 26;
// Three of them outlast the link's own tries of one request (about two
// seconds each on this drive), so that the user is asked before the drive's
// silence ends the transfer.
constexpr int kReplyLimitMs = 4000;
// A dialog still open this long after it opened is ended by force.
constexpr int kForcedEndMs = 60000;

// Answers every question about an entry (the boxes that offer Retry) with
// Retry, noting how long the drive's log was then; the first one pictured
// with the transfer dialog below it. Other boxes go on to the recorder.
class RetryEveryEntry {
public:
    explicit RetryEveryEntry(std::function<size_t()> logLength) : m_logLength(std::move(logLength))
    {
        m_previous = lmx::SetMessageBoxHandler([this](const lmx::MessageBoxRequest& request) {
            if (!(request.style & lmx::MD_RETRY))
                return m_previous(request);
            if (m_logAtAnswers.empty() && request.parent != nullptr)
                lmtest::SaveScreenshot(wxGetTopLevelParent(request.parent), wxT("transfer_link_down_retry_question"));
            m_logAtAnswers.push_back(m_logLength());
            return static_cast<int>(wxID_RETRY);
        });
    }
    ~RetryEveryEntry() { lmx::SetMessageBoxHandler(m_previous); }
    RetryEveryEntry(const RetryEveryEntry&) = delete;
    RetryEveryEntry& operator=(const RetryEveryEntry&) = delete;

    const std::vector<size_t>& LogAtAnswers() const { return m_logAtAnswers; }

private:
    std::function<size_t()> m_logLength;
    lmx::MessageBoxHandler m_previous;
    std::vector<size_t> m_logAtAnswers;
};

class LinkDownRetryTest : public lmtest::DriveSessionTest {
protected:
    ~LinkDownRetryTest() override { CloseSession(); }
};

TEST_F(LinkDownRetryTest, RetryOverALinkDownTriesTheLinkAgainAndTheReadEndsSayingTheDriveDoesNotAnswer)
{
    MainFrame* main = OpenWholeDriveFrame(kComPort);
    ASSERT_NE(main, nullptr) << m_messages.LastMessage();

    m_drive.SetFault({fakedrive::Fault::NoReply});
    lmtest::TransferDialogWatch hook(kReplyLimitMs, kForcedEndMs, lmtest::TransferDialogWatch::FirstOnly);
    m_messages.SetAnswer(wxID_YES);
    m_messages.Clear();
    const RetryEveryEntry user([this] { return m_drive.DecodedLog().size(); });
    wxCommandEvent read(wxEVT_MENU, cmd::Read);
    read.SetEventObject(main);
    main->GetEventHandler()->ProcessEvent(read);

    ASSERT_TRUE(hook.Opened()) << m_messages.LastMessage();
    EXPECT_TRUE(hook.EndedByItself()) << "the dialog waited on after " << user.LogAtAnswers().size() << " Retry";
    const std::vector<size_t>& answers = user.LogAtAnswers();
    ASSERT_GE(answers.size(), 1U) << "the user was never asked";
    // Each Retry sent the request again: the link tried the line again
    // before the next question came, or the transfer ended.
    const size_t logAtEnd = m_drive.DecodedLog().size();
    for (size_t i = 0; i < answers.size(); ++i) {
        const size_t next = i + 1 < answers.size() ? answers[i + 1] : logAtEnd;
        EXPECT_GT(next, answers[i]) << "Retry " << i + 1 << " sent nothing";
    }
    const wxString said = m_messages.LastMessage();
    EXPECT_TRUE(said.StartsWith(wxT("The drive does not answer."))) << said;
    m_drive.SetFault({});
    lmtest::CloseAllDocuments(*m_manager);
}

} // namespace
