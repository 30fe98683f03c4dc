// Device > Write values at once after Device > Reset on the fake drive: the
// transfer dialog opens while the drive restarts and gets no answer. The user
// ends it with Esc or its close box as with Abort: the dialog ends, and
// nothing is written to the drive afterwards, also once it answers again. Left
// alone, the dialog ends when the link's time-out gives up on the silent drive,
// naming the entry it could not write.
#include "src/documents/dravondevicedocument.h"
#include "src/kit/accessparametersdialog.h"
#include "src/shell/mainframe/mainframe.h"
#include "src/shell/mainframe/menurules.h"
#include "tests/src/shell/drivesession_support.h"
#include "tests/support/closedocuments.h"
#include "tests/support/eventpump.h"
#include "tools/fakedrive/drivetables.h"

#include <wx/modalhook.h>
#include <wx/stopwatch.h>
#include <wx/timer.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kComPort = 19;
// How long the dialog is left waiting before the user ends it.
constexpr int kWaitBeforeEndingMs = 1000;
// Past the dialog's own limit of a silent drive, with room for a slow machine.
constexpr int kForcedEndMs = 3 * AccessParametersDialog::kReplyLimitMs * 2;

// Ends the first transfer dialog that opens, by end (when given), once it
// waited a while; notes how long the drive's log was then. A dialog still open
// long after is ended by force and counted as not ended.
class EndTransferDialog : public wxModalDialogHook {
public:
    EndTransferDialog(const fakedrive::FakeDrive& drive, std::function<void(wxDialog&)> end)
        : m_drive(drive), m_end(std::move(end))
    {
        Register();
        m_timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Look(); });
    }
    ~EndTransferDialog() override { Unregister(); }

    bool Opened() const { return m_opened; }
    // Runs when the dialog opens.
    std::function<void()> onOpen;

    bool Ended() const { return m_opened && !m_forced; }
    bool EndWasSent() const { return m_endSent; }
    size_t LogLengthAtTheEnd() const { return m_logLengthAtTheEnd; }

protected:
    int Enter(wxDialog* dialog) override
    {
        if (dynamic_cast<AccessParametersDialog*>(dialog) == nullptr)
            return wxID_NONE;
        m_dialog = dialog;
        m_opened = true;
        if (onOpen)
            onOpen();
        m_ticks = 0;
        m_timer.Start(100);
        return wxID_NONE;
    }
    void Exit(wxDialog* dialog) override
    {
        if (dialog != m_dialog)
            return;
        m_timer.Stop();
        m_dialog = nullptr;
    }

private:
    void Look()
    {
        if (m_dialog == nullptr)
            return;
        ++m_ticks;
        if (m_ticks == kWaitBeforeEndingMs / 100 && m_end) {
            m_logLengthAtTheEnd = m_drive.DecodedLog().size();
            m_endSent = true;
            m_end(*m_dialog);
        } else if (m_ticks >= kForcedEndMs / 100) {
            m_forced = true;
            m_dialog->EndModal(-1);
        }
    }

    const fakedrive::FakeDrive& m_drive;
    std::function<void(wxDialog&)> m_end;
    wxDialog* m_dialog = nullptr;
    wxTimer m_timer;
    int m_ticks = 0;
    bool m_opened = false;
    bool m_forced = false;
    bool m_endSent = false;
    size_t m_logLengthAtTheEnd = 0;
};

class WriteValuesAfterResetTest : public lmtest::DriveSessionTest {
protected:
    ~WriteValuesAfterResetTest() override { CloseSession(); }

    static void Command(MainFrame& frame, int id)
    {
        wxCommandEvent command(wxEVT_MENU, id);
        command.SetEventObject(&frame);
        frame.GetEventHandler()->ProcessEvent(command);
    }

    // The drive opened, then Device > Reset; the drive restarts and stays
    // silent until the test lets it answer again.
    MainFrame* OpenAndResetDrive()
    {
        DravonDeviceDocument* document = OpenDrive();
        auto* main = document != nullptr ? dynamic_cast<MainFrame*>(document->GetDocumentWindow()) : nullptr;
        if (main == nullptr)
            return nullptr;
        Command(*main, cmd::Reset);
        m_drive.SetFault({fakedrive::Fault::NoReply});
        return main;
    }

    // The writes the drive got from its log line from on, one a line.
    std::string WritesFrom(size_t from) const
    {
        const std::vector<std::string> log = m_drive.DecodedLog();
        std::string writes;
        for (size_t i = from; i < log.size(); ++i)
            if (log[i].rfind("write", 0) == 0)
                writes += log[i] + "\n";
        return writes;
    }
};

TEST_F(WriteValuesAfterResetTest, EscOrTheCloseBoxEndsTheWaitingDialogAndNothingIsWrittenAfter)
{
    struct Case {
        const char* name;
        std::function<void(wxDialog&)> end;
    };
    const Case cases[] = {
        {"Esc",
         [](wxDialog& dialog) {
             wxKeyEvent escape(wxEVT_CHAR_HOOK);
             escape.m_keyCode = WXK_ESCAPE;
             escape.SetEventObject(&dialog);
             dialog.ProcessWindowEvent(escape);
         }},
        {"close box", [](wxDialog& dialog) { dialog.Close(); }},
    };
    // A drive with a whole parameter set, so that Write values has values to write.
    ASSERT_TRUE(StartDrive(kComPort));
    fakedrive::SetCompleteDrive(m_drive);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MainFrame* main = OpenAndResetDrive();
        ASSERT_NE(main, nullptr) << m_messages.LastMessage();

        EndTransferDialog ender(m_drive, c.end);
        m_messages.Clear();
        m_messages.SetAnswer(wxID_YES);
        Command(*main, cmd::WriteValues);
        ASSERT_TRUE(ender.Opened()) << m_messages.LastMessage();
        EXPECT_TRUE(ender.EndWasSent());
        EXPECT_TRUE(ender.Ended()) << "the dialog did not end";
        // The user ended it, not the drive's silence: on a slow machine the
        // silence limit can come before the test would force the end.
        EXPECT_TRUE(m_messages.FirstContaining(wxT("does not answer")).empty())
            << "the dialog ran on until the drive's silence ended it";
        // The drive answers again: nothing the dialog asked for goes now.
        m_drive.SetFault({});
        const wxStopWatch watch;
        lmtest::YieldUntil([&] { return watch.Time() >= 1000; });
        EXPECT_EQ(WritesFrom(ender.LogLengthAtTheEnd()), "");
        lmtest::CloseAllDocuments(*m_manager);
    }
}

TEST_F(WriteValuesAfterResetTest, ADialogLeftWaitingForASilentDriveEndsWhenTheLinkGivesUpNamingTheEntry)
{
    ASSERT_TRUE(StartDrive(kComPort));
    fakedrive::SetCompleteDrive(m_drive);
    MainFrame* main = OpenAndResetDrive();
    ASSERT_NE(main, nullptr) << m_messages.LastMessage();

    EndTransferDialog ender(m_drive, nullptr);
    // Yes to writing every value, then Abort in the box that names the failure.
    m_messages.SetAnswer(wxID_YES);
    ender.onOpen = [&] { m_messages.SetAnswer(wxID_ABORT); };
    const size_t logBefore = m_drive.DecodedLog().size();
    Command(*main, cmd::WriteValues);
    ASSERT_TRUE(ender.Opened()) << m_messages.LastMessage();
    EXPECT_TRUE(ender.Ended()) << "the dialog did not end";
    EXPECT_FALSE(m_messages.FirstContaining(wxT("No answer from device")).empty()) << m_messages.LastMessage();
    m_drive.SetFault({});
    EXPECT_EQ(WritesFrom(logBefore), "");
    lmtest::CloseAllDocuments(*m_manager);
}

} // namespace
