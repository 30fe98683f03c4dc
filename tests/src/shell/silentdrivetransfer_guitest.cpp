// Device > Write values on a drive that has fallen silent: the thread's own
// tries of the link run long, and the transfer dialog does not wait for ever.
// When nothing at all came back for three reply limits, the dialog ends the
// transfer by itself and says that the drive does not answer, naming the
// entry in work; a user who clicks Abort meanwhile ends it after one reply
// limit. Either way the box after it names every value not confirmed. A
// reply that comes late, while the user still reads that the drive does not
// answer, takes the ended transfer no further. The reply limit is shortened
// through the dialog's own test hook as it opens, so that the wait stays short.
#include "common.wx/lmxdevicecomthread.h"
#include "common.wx/lmxmessagehook.h"
#include "src/documents/dravondevicedocument.h"
#include "src/kit/accessparametersdialog.h"
#include "src/shell/mainframe/mainframe.h"
#include "src/shell/mainframe/menurules.h"
#include "tests/src/shell/drivesession_support.h"
#include "tests/src/shell/transferdialogwatch_support.h"
#include "tests/support/closedocuments.h"
#include "tests/support/eventpump.h"
#include "tools/fakedrive/drivetables.h"

#include <wx/button.h>
#include <wx/timer.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kComPort = 22;
// Three of them are shorter than one new try of the lost link takes (about
// two seconds on this drive), so that the dialog hears nothing for three.
constexpr int kReplyLimitMs = 400;
// A dialog still open this long after it opened is ended by force.
constexpr int kForcedEndMs = 20000;

class SilentDriveTransferTest : public lmtest::DriveSessionTest {
protected:
    ~SilentDriveTransferTest() override { CloseSession(); }

    // Write values on the silent drive; once the transfer is under way (its
    // first request went as it showed its title), inside the silence limit
    // and before the thread's own try of the link ends, the hand ends it
    // while Abort can be pressed. The dialog waits what is left of the reply
    // limit, then ends by itself, naming every value as not confirmed.
    void EndWhileAReplyIsAwaited(const std::function<void(AccessParametersDialog&)>& hand)
    {
        MainFrame* main = OpenWholeDriveFrame(kComPort);
        ASSERT_NE(main, nullptr) << m_messages.LastMessage();

        m_drive.SetFault({fakedrive::Fault::NoReply});
        lmtest::TransferDialogWatch hook(kReplyLimitMs, kForcedEndMs, lmtest::TransferDialogWatch::EveryOne);
        wxTimer ending;
        bool ended = false;
        ending.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            for (wxWindow* window : wxTopLevelWindows) {
                auto* transfer = dynamic_cast<AccessParametersDialog*>(window);
                auto* abort = transfer != nullptr ? dynamic_cast<wxButton*>(transfer->FindWindow(wxID_ABORT)) : nullptr;
                if (ended || abort == nullptr || !abort->IsEnabled() ||
                    transfer->GetMessageText() != wxT("Writing parameters"))
                    continue;
                ended = true;
                hand(*transfer);
            }
        });
        m_messages.SetAnswer(wxID_YES);
        m_messages.Clear();
        hook.onOpen = [&] {
            m_messages.SetAnswer(wxID_ABORT);
            ending.Start(20);
        };
        wxCommandEvent writeValues(wxEVT_MENU, cmd::WriteValues);
        writeValues.SetEventObject(main);
        main->GetEventHandler()->ProcessEvent(writeValues);

        ending.Stop();
        ASSERT_TRUE(hook.Opened()) << m_messages.LastMessage();
        EXPECT_TRUE(ended);
        EXPECT_TRUE(hook.EndedByItself()) << "the dialog waited on";
        EXPECT_GE(hook.OpenMs(), kReplyLimitMs) << "it ended before the reply in work had its limit";
        EXPECT_TRUE(m_messages.FirstContaining(wxT("does not answer")).empty()) << "ended by the silence, not the user";
        EXPECT_TRUE(m_messages.LastMessage().Contains(wxT("4 of 4 values"))) << m_messages.LastMessage();
        m_drive.SetFault({});
        lmtest::CloseAllDocuments(*m_manager);
    }

    // The writes the drive carried out from its log line from on.
    std::vector<std::string> WritesFrom(size_t from) const
    {
        const std::vector<std::string> log = m_drive.DecodedLog();
        std::vector<std::string> writes;
        for (size_t i = from; i < log.size(); ++i)
            if (log[i].rfind("write", 0) == 0)
                writes.push_back(log[i]);
        return writes;
    }
};

TEST_F(SilentDriveTransferTest, WithNoReplyForThreeReplyLimitsTheTransferEndsSayingTheDriveDoesNotAnswer)
{
    // A whole parameter set, so that Write values has values to write.
    MainFrame* main = OpenWholeDriveFrame(kComPort);
    ASSERT_NE(main, nullptr) << m_messages.LastMessage();

    m_drive.SetFault({fakedrive::Fault::NoReply});
    const size_t logBefore = m_drive.DecodedLog().size();
    lmtest::TransferDialogWatch hook(kReplyLimitMs, kForcedEndMs, lmtest::TransferDialogWatch::EveryOne);
    // Yes to writing every value; then Abort, should the thread's own failure
    // of the entry come first and ask.
    m_messages.SetAnswer(wxID_YES);
    m_messages.Clear();
    wxCommandEvent writeValues(wxEVT_MENU, cmd::WriteValues);
    writeValues.SetEventObject(main);
    hook.onOpen = [&] { m_messages.SetAnswer(wxID_ABORT); };
    main->GetEventHandler()->ProcessEvent(writeValues);

    ASSERT_TRUE(hook.Opened()) << m_messages.LastMessage();
    EXPECT_TRUE(hook.EndedByItself()) << "the dialog waited on";
    EXPECT_GE(hook.OpenMs(), 3 * kReplyLimitMs) << "it ended before three reply limits passed";
    // The failure names the entry in work; the box after it lists what was not written.
    const wxString said = m_messages.FirstContaining(wxT("The drive does not answer."));
    EXPECT_TRUE(said.StartsWith(wxT("The drive does not answer."))) << m_messages.LastMessage();
    EXPECT_TRUE(said.Contains(wxT("Speed"))) << "the entry in work is named: " << said;
    EXPECT_TRUE(m_messages.LastMessage().Contains(wxT("4 of 4 values"))) << m_messages.LastMessage();
    m_drive.SetFault({});
    EXPECT_TRUE(WritesFrom(logBefore).empty());
    lmtest::CloseAllDocuments(*m_manager);
}

// The drive holds back its replies: the transfer hears nothing, and ends
// saying that the drive does not answer. While the user reads that box, the
// drive answers again: what was under way when the transfer failed goes, and
// its reply comes after all. The transfer has ended: the reply sends no
// further request, so no value but the one in work when it failed is
// written after the user was told the transfer failed.
TEST_F(SilentDriveTransferTest, AReplyThatComesWhileTheFailureIsReadWritesNothingMore)
{
    MainFrame* main = OpenWholeDriveFrame(kComPort);
    ASSERT_NE(main, nullptr) << m_messages.LastMessage();

    m_drive.SetFault({fakedrive::Fault::Held});
    const size_t logBefore = m_drive.DecodedLog().size();
    lmtest::TransferDialogWatch hook(kReplyLimitMs, kForcedEndMs, lmtest::TransferDialogWatch::EveryOne);
    m_messages.SetAnswer(wxID_YES);
    m_messages.Clear();
    hook.onOpen = [&] { m_messages.SetAnswer(wxID_ABORT); };
    // The user reads the failure until the late replies were delivered and
    // the program and the drive have nothing under way, three looks in a row.
    size_t heldAtFailure = 0;
    std::vector<std::string> writesWhileRead;
    lmx::MessageBoxHandler recorder;
    recorder = lmx::SetMessageBoxHandler([&](const lmx::MessageBoxRequest& request) {
        if (request.message.StartsWith(wxT("The drive does not answer.")) && heldAtFailure == 0) {
            heldAtFailure = m_drive.HeldReplies();
            m_drive.SetFault({});
            m_drive.ReleaseHeldReplies();
            int quietLooks = 0;
            lmtest::YieldUntil([&] {
                const bool quiet = m_drive.Idle() && lmx::DeviceComThread::AllIdle() && !wxTheApp->HasPendingEvents();
                quietLooks = quiet ? quietLooks + 1 : 0;
                return quietLooks >= 3;
            });
            writesWhileRead = WritesFrom(logBefore);
        }
        return recorder(request);
    });
    wxCommandEvent writeValues(wxEVT_MENU, cmd::WriteValues);
    writeValues.SetEventObject(main);
    main->GetEventHandler()->ProcessEvent(writeValues);
    lmx::SetMessageBoxHandler(recorder);

    ASSERT_TRUE(hook.Opened()) << m_messages.LastMessage();
    EXPECT_TRUE(hook.EndedByItself()) << "the dialog waited on";
    const wxString said = m_messages.FirstContaining(wxT("The drive does not answer."));
    ASSERT_FALSE(said.empty()) << m_messages.LastMessage();
    EXPECT_GT(heldAtFailure, 0u) << "no reply was held back when the failure came";
    // The first value's write, queued before the failure, is the most that goes.
    EXPECT_TRUE(said.Contains(wxT("Speed"))) << said;
    EXPECT_LE(writesWhileRead.size(), 1u) << "the ended transfer went on writing: " << writesWhileRead.back();
    EXPECT_EQ(WritesFrom(logBefore), writesWhileRead);
    // The drive may have carried out what was in work: nothing is confirmed.
    EXPECT_TRUE(m_messages.LastMessage().Contains(wxT("4 of 4 values"))) << m_messages.LastMessage();
    lmtest::CloseAllDocuments(*m_manager);
}

// The user clicks the transfer's Abort while its first write is awaited from
// the silent drive: the dialog waits what is left of the reply limit, then
// ends. The drive may have carried the write out without saying so, so the
// box after it names every value as not written or not confirmed.
TEST_F(SilentDriveTransferTest, AbortWhileAReplyIsAwaitedNamesEveryValueNotConfirmed)
{
    EndWhileAReplyIsAwaited([](AccessParametersDialog& transfer) {
        auto* abort = dynamic_cast<wxButton*>(transfer.FindWindow(wxID_ABORT));
        wxCommandEvent click(wxEVT_BUTTON, wxID_ABORT);
        click.SetEventObject(abort);
        abort->GetEventHandler()->ProcessEvent(click);
    });
}

// The close box used twice in a row while the first write is awaited: the
// first use aborts, the second (Abort greyed meanwhile) waits with that
// abort, instead of ending the dialog at once with nothing named and the
// transfer's thread and timers left running.
TEST_F(SilentDriveTransferTest, TheCloseBoxUsedAgainWhileTheTransferAbortsWaitsForTheAbort)
{
    EndWhileAReplyIsAwaited([](AccessParametersDialog& transfer) {
        const wxWeakRef<AccessParametersDialog> shown(&transfer);
        transfer.Close();
        if (shown)
            shown->Close();
    });
}

} // namespace
