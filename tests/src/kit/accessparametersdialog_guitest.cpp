/*
 * Runs the parameter transfer dialog in a live event loop, with the test playing the drive.
 * ScriptedTransfer notes each entry the dialog asks for, and the test answers through Reply or
 * Refuse while RunUntil keeps timers and idle events going. Some tests lend the dialog the
 * fixture's thread, where the transfer starts without a connect; others give it a port, so that it
 * makes its own thread, connects, prepares, transfers, disconnects and lets the thread go. The end
 * of a transfer is seen by the dialog hiding itself and by its return code.
 */
#include "src/kit/accessparametersdialog.h"

#include "common.wx/lmxmessagedialog.h"
#include "common.wx/lmxmessagehook.h"
#include "common.wx/lmxrestext.h"
#include "src/comm/commresults.h"
#include "src/comm/dravonreplyevents.h"
#include "src/comm/invertercomthread.h"
#include "tests/src/comm/comthreadprobe_support.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/screenshot.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/gauge.h>
#include <wx/stattext.h>
#include <wx/stopwatch.h>
#include <wx/uiaction.h>

#include <gtest/gtest.h>

#include <functional>

namespace {

// A transfer that asks for one entry per step; the test answers in place of
// the drive through Reply, as a subclass's reply handler does.
class ScriptedTransfer : public AccessParametersDialog {
public:
    using AccessParametersDialog::AccessParametersDialog;
    using AccessParametersDialog::GetParameterName;
    using AccessParametersDialog::SetProgress;

    void Reply(uint32_t id)
    {
        // A late or unexpected answer must not move the position, or an entry would count as
        // transferred that never was.
        if (IsFinished() || !IsCurrentId(id))
            return;
        // The position moves before the progress is worked out, so the entry just answered is
        // counted: after the first of three entries the dialog shows 33.
        ++m_position;
        UpdateProgress();
        // Abort is looked at between the answer and the next request, so the request under way is
        // completed and no further one goes out.
        if (m_aborted) {
            Finish(wxID_CANCEL);
            return;
        }
        // A step that returns false has nothing left to ask for, which is the regular end of the
        // list.
        if (!DoTransferStep())
            Finish(wxID_OK);
    }

    // The drive refuses the entry it was asked for, as a reply handler
    // hands such a reply on.
    void Refuse(uint32_t id)
    {
        if (IsFinished() || !IsCurrentId(id))
            return;
        // The position stays where it is. FailCurrent first has the same entry asked for again
        // silently, kSilentRetries times, and only the refusal after that brings up the question.
        FailCurrent(CommResult::kFirstDeviceError + 6, m_errorText);
    }

    // Ids in the order they were asked for. An entry that is asked again appears again, so the
    // size counts requests and not entries.
    std::vector<uint32_t> requested;
    int prepareCalls = 0;
    // Has to be set before the dialog is connected; false makes the transfer end with wxID_CANCEL
    // before the first request.
    bool prepareResult = true;

protected:
    bool PrepareTransfer() override
    {
        ++prepareCalls;
        return prepareResult;
    }
    // This vector stays empty, so parameter names in these tests are built from the id alone.
    lmx::ParameterObjectVector* GetParameterVector() override { return &m_vector; }
    bool DoTransferStep() override
    {
        // Also covers a position that has moved past the last entry; without the check the next
        // line would read beyond the list.
        if (m_position >= m_ids.size())
            return false;
        requested.push_back(m_ids[m_position]);
        return true;
    }
    wxString GetTitleText() override { return wxT("Reading parameters"); }

private:
    lmx::ParameterObjectVector m_vector;
    lmx::ResText m_errorText{wxT("Test"), wxT("refused"), wxT("Writing failed: $1")};
};

// Each test gets a new frame as parent, a recorder for message boxes and a communication thread to
// lend out. The thread is a member and therefore outlives the dialogs a test creates, which is why
// tests take the reply handler off it again.
class TransferDialogTest : public testing::Test {
protected:
    void SetUp() override { frame = new wxFrame(nullptr, wxID_ANY, wxT("transfer")); }
    // Destroy puts off deleting a top-level window until idle time, so events still pending don't
    // meet a deleted object.
    void TearDown() override { frame->Destroy(); }

    // Lets the event loop run (idle passes included) until done or about two seconds passed.
    static bool RunUntil(const std::function<bool()>& done)
    {
        wxStopWatch watch;
        while (!done() && watch.Time() < 2000) {
            // With true, a Yield inside another one returns quietly instead of asserting.
            wxTheApp->Yield(true);
            wxTheApp->ProcessIdle();
            wxMilliSleep(5);
        }
        // Asked once more, so a condition met in the very last pass still counts; false means the
        // time ran out.
        return done();
    }
    // The dialogs are mostly opened with Show rather than ShowModal, so there is no modal result
    // to wait for and a hidden window marks the end.
    static bool Ended(const wxDialog& dialog) { return !dialog.IsShown(); }

    // Handles the click synchronously: when this returns, the handlers have run. As a command
    // event it travels up from the button to the dialog.
    static void Click(wxWindow* button)
    {
        wxCommandEvent click(wxEVT_BUTTON, button->GetId());
        click.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(click);
    }

    wxFrame* frame = nullptr;
    lmtest::MessageRecorder messages;
    zsptest::ForeignComThread thread;
};

TEST_F(TransferDialogTest, AnEmptyListEndsAtOnceWithoutAThread)
{
    {
        // With no entries the dialog finishes before it makes a thread, so it doesn't matter
        // whether this port exists.
        ScriptedTransfer own(frame, std::wstring(L"serial.zsp:COM99[1]"));
        EXPECT_EQ(own.ShowModal(), wxID_OK);
        EXPECT_EQ(own.GetComThread(), nullptr);
        // Nothing to do counts as all done, so an empty list shows 100 and not 0.
        EXPECT_EQ(own.GetLastProgress(), 100);
        EXPECT_TRUE(own.requested.empty());
    }
    ScriptedTransfer borrowed(frame, &thread);
    EXPECT_EQ(borrowed.ShowModal(), wxID_OK);
    EXPECT_EQ(borrowed.GetLastProgress(), 100);
    EXPECT_EQ(borrowed.prepareCalls, 0);
    EXPECT_EQ(messages.Count(), 0u);
}

TEST_F(TransferDialogTest, ABorrowedThreadCarriesTheWholeTransferAndStaysWithItsOwner)
{
    ScriptedTransfer dialog(frame, &thread);
    // The constructor already makes the dialog the thread's reply handler, before anything is
    // shown.
    EXPECT_EQ(thread.GetReplyHandler(), &dialog);
    dialog.GetIdList() = {0x20101, 0x20005, 0xE0003};
    dialog.Show();
    ASSERT_TRUE(RunUntil([&] { return dialog.requested.size() == 1; }));
    EXPECT_EQ(dialog.GetMessageText(), wxT("Reading parameters"));
    // No connect on a borrowed thread, so no preparation either.
    EXPECT_EQ(dialog.prepareCalls, 0);
    // A reply for an entry not awaited is not the current one.
    dialog.Reply(0x20005);
    EXPECT_EQ(dialog.requested.size(), 1u);
    dialog.Reply(0x20101);
    EXPECT_EQ(dialog.GetLastProgress(), 33);
    dialog.Reply(0x20005);
    EXPECT_EQ(dialog.GetLastProgress(), 66);
    lmtest::SaveScreenshot(&dialog, wxT("transfer_dialog"));
    dialog.Reply(0xE0003);
    EXPECT_TRUE(Ended(dialog));
    EXPECT_EQ(dialog.GetReturnCode(), wxID_OK);
    EXPECT_EQ(dialog.requested, (std::vector<uint32_t>{0x20101, 0x20005, 0xE0003}));
    // Neither disconnected nor taken away: the creator hands it back.
    EXPECT_NE(dialog.GetMessageText(), wxT("Disconnecting"));
    EXPECT_EQ(dialog.GetComThread(), &thread);
    EXPECT_EQ(thread.GetReplyHandler(), &dialog);
    // The thread lives on after the dialog, so its pointer to the dialog is cleared before the
    // dialog goes out of scope.
    thread.SetReplyHandler(nullptr);
}

TEST_F(TransferDialogTest, AConnectReplyWhileNotConnectingChangesNothing)
{
    ScriptedTransfer dialog(frame, &thread);
    dialog.GetIdList() = {0x20101, 0x20005};
    dialog.Show();
    ASSERT_TRUE(RunUntil([&] { return dialog.requested.size() == 1; }));
    // Neither a success (0) nor a failure (3) may have an effect here: the first must not start a
    // preparation or a second request, the second must not open an error box.
    for (int code : {0, 3}) {
        DravonConnectInfoWxEvent reply(code);
        dialog.GetEventHandler()->ProcessEvent(reply);
    }
    EXPECT_TRUE(dialog.IsShown());
    EXPECT_EQ(dialog.prepareCalls, 0);
    EXPECT_EQ(dialog.requested.size(), 1u);
    EXPECT_EQ(dialog.GetMessageText(), wxT("Reading parameters"));
    EXPECT_EQ(messages.Count(), 0u);
    dialog.Reply(0x20101);
    dialog.Reply(0x20005);
    EXPECT_EQ(dialog.GetReturnCode(), wxID_OK);
    thread.SetReplyHandler(nullptr);
}

TEST_F(TransferDialogTest, AbortEndsAtTheNextReplyOrOnTheTimeLimit)
{
    struct Case {
        const char* name;
        bool replies;
        int result;
    };
    const Case cases[] = {{"reply", true, wxID_CANCEL}, {"no reply", false, wxID_ABORT}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedTransfer dialog(frame, &thread);
        // The limit of 60000 ms keeps the clock out of the case with a reply, while 30 ms lets it
        // run out quickly in the case without one.
        dialog.SetTimeLimits(c.replies ? 60000 : 30, 10);
        dialog.GetIdList() = {0x20101, 0x20005};
        dialog.Show();
        ASSERT_TRUE(RunUntil([&] { return dialog.requested.size() == 1; }));
        auto* abort = wxWindow::FindWindowById(wxID_ABORT, &dialog);
        ASSERT_NE(abort, nullptr);
        EXPECT_EQ(abort->GetLabel(), wxT("&Abort"));
        Click(abort);
        EXPECT_TRUE(dialog.IsAborted());
        EXPECT_FALSE(abort->IsEnabled());
        EXPECT_EQ(dialog.GetMessageText(), wxT("Aborting"));
        // The earlier line is gone, not hidden under the new one.
        int texts = 0;
        for (wxWindow* child : dialog.GetChildren())
            texts += dynamic_cast<wxStaticText*>(child) != nullptr ? 1 : 0;
        EXPECT_EQ(texts, 1);
        if (c.replies) {
            lmtest::SaveScreenshot(&dialog, wxT("transfer_dialog_aborting"));
            dialog.Reply(0x20101);
        }
        ASSERT_TRUE(RunUntil([&] { return Ended(dialog); }));
        // The return code tells the two ends apart: wxID_CANCEL when a reply closed the request
        // under way, wxID_ABORT when the dialog gave up waiting.
        EXPECT_EQ(dialog.GetReturnCode(), c.result);
        EXPECT_EQ(dialog.requested.size(), 1u);
    }
    thread.SetReplyHandler(nullptr);
}

TEST_F(TransferDialogTest, TheGaugeIsSetOnlyWhenTheValueChanges)
{
    ScriptedTransfer dialog(frame, &thread);
    auto* gauge = dynamic_cast<wxGauge*>(wxWindow::FindWindowByName(wxT("gauge"), &dialog));
    ASSERT_NE(gauge, nullptr);
    EXPECT_EQ(gauge->GetRange(), 100);
    // 1000 lies outside the range of 0 to 100, so the first value set differs from it whatever it
    // is.
    EXPECT_EQ(dialog.GetLastProgress(), 1000);
    // The first call always sets it, also to the gauge's own start value.
    dialog.SetProgress(0);
    EXPECT_EQ(dialog.GetLastProgress(), 0);
    // The gauge is moved without the dialog knowing. If it stays at 40 after the next call, the
    // dialog compares with the value it remembers and skips the repeated 0.
    gauge->SetValue(40);
    dialog.SetProgress(0);
    EXPECT_EQ(gauge->GetValue(), 40);
    dialog.SetProgress(50);
    EXPECT_EQ(gauge->GetValue(), 50);
    thread.SetReplyHandler(nullptr);
}

TEST_F(TransferDialogTest, ItsSubjectsComeFromItsOwnVector)
{
    ScriptedTransfer dialog(frame, &thread);
    // The vector is empty, so the number comes from the low part of the id (0x20005 gives 5) and
    // question marks replace the label. Ids of an unknown kind are shown as eight hex digits.
    EXPECT_EQ(dialog.GetParameterName(0x20005), wxT("Parameter 5 ???:"));
    EXPECT_EQ(dialog.GetParameterName(0xE0002), wxT("MMI data 2:"));
    EXPECT_EQ(dialog.GetParameterName(0x1234ABCD), wxT("#1234ABCD"));
    thread.SetReplyHandler(nullptr);
}

TEST_F(TransferDialogTest, OwnPortConnectsTransfersDisconnectsAndStops)
{
    ScriptedTransfer dialog(frame, std::wstring(L"simulator.zsp:"));
    dialog.GetIdList() = {0x20101};
    dialog.Show();
    // Waiting for the end as well makes a failed connect show up at once instead of after the full
    // two seconds.
    ASSERT_TRUE(RunUntil([&] { return dialog.requested.size() == 1 || Ended(dialog); }));
    EXPECT_EQ(dialog.prepareCalls, 1);
    ASSERT_NE(dialog.GetComThread(), nullptr);
    EXPECT_EQ(dialog.GetComThread()->GetReplyHandler(), &dialog);
    dialog.Reply(0x20101);
    // With a connection of its own the dialog isn't finished at the last reply. It stays open
    // until the disconnect is answered or its time limit passes.
    EXPECT_EQ(dialog.GetMessageText(), wxT("Disconnecting"));
    ASSERT_TRUE(RunUntil([&] { return Ended(dialog); }));
    EXPECT_EQ(dialog.GetReturnCode(), wxID_OK);
    EXPECT_EQ(dialog.GetComThread(), nullptr);
    EXPECT_EQ(messages.Count(), 0u);
}

TEST_F(TransferDialogTest, AnUnansweredDisconnectEndsOnTheTimeLimitWithTheTransfersResult)
{
    ScriptedTransfer dialog(frame, std::wstring(L"simulator.zsp:"));
    dialog.SetTimeLimits(50, 10);
    dialog.GetIdList() = {0x20101};
    dialog.Show();
    ASSERT_TRUE(RunUntil([&] { return dialog.requested.size() == 1 || Ended(dialog); }));
    ASSERT_NE(dialog.GetComThread(), nullptr);
    // From here on the thread's replies are lost, the disconnect reply too.
    dialog.GetComThread()->SetReplyHandler(nullptr);
    dialog.Reply(0x20101);
    EXPECT_EQ(dialog.GetMessageText(), wxT("Disconnecting"));
    ASSERT_TRUE(RunUntil([&] { return Ended(dialog); }));
    // The transfer was complete before the disconnect went unanswered, so its result stays wxID_OK
    // rather than turning into wxID_ABORT.
    EXPECT_EQ(dialog.GetReturnCode(), wxID_OK);
    EXPECT_EQ(dialog.GetComThread(), nullptr);
}

TEST_F(TransferDialogTest, AbortWhileConnectingClosesTheConnectionAgain)
{
    ScriptedTransfer dialog(frame, std::wstring(L"simulator.zsp:"));
    dialog.GetIdList() = {0x20101};
    dialog.Show();
    // The click has to fall between the connect request and its answer, so the test waits for
    // exactly that state.
    ASSERT_TRUE(RunUntil([&] { return dialog.IsConnecting(); }));
    Click(wxWindow::FindWindowById(wxID_ABORT, &dialog));
    ASSERT_TRUE(RunUntil([&] { return Ended(dialog); }));
    // The result is that of an abort which got its answer, not the wxID_ABORT of a time limit, and
    // neither a preparation nor a request took place.
    EXPECT_EQ(dialog.GetReturnCode(), wxID_CANCEL);
    EXPECT_EQ(dialog.prepareCalls, 0);
    EXPECT_TRUE(dialog.requested.empty());
    EXPECT_EQ(dialog.GetComThread(), nullptr);
}

TEST_F(TransferDialogTest, ARefusedPreparationEndsWithCancelAfterClosingTheConnection)
{
    ScriptedTransfer dialog(frame, std::wstring(L"simulator.zsp:"));
    dialog.prepareResult = false;
    dialog.GetIdList() = {0x20101};
    dialog.Show();
    ASSERT_TRUE(RunUntil([&] { return Ended(dialog); }));
    EXPECT_EQ(dialog.prepareCalls, 1);
    EXPECT_EQ(dialog.GetReturnCode(), wxID_CANCEL);
    EXPECT_EQ(dialog.GetComThread(), nullptr);
}

// A user reads the error question about a refused entry for several times the
// silence limit, while a late reply of the entry comes in: no other box opens,
// the transfer waits (its own Abort greyed, as the question offers Abort), and
// the answer acts as labelled.
TEST_F(TransferDialogTest, AQuestionHoldsTheTransfersClocksAndItsAnswerActsAsLabelled)
{
    constexpr int kReplyLimitMs = 60;
    constexpr uint32_t kFirst = 0x20101;
    constexpr uint32_t kSecond = 0x20005;
    struct Case {
        int answer;
        uint32_t nextRequest; // 0: none, the transfer ends
    };
    // Retry asks for the same entry again, Ignore goes on to the second one, and Abort ends the
    // transfer without another request.
    const Case cases[] = {{wxID_RETRY, kFirst}, {wxID_IGNORE, kSecond}, {wxID_ABORT, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        ScriptedTransfer dialog(frame, &thread);
        dialog.SetTimeLimits(kReplyLimitMs, 10);
        dialog.GetIdList() = {kFirst, kSecond};
        dialog.Show();
        ASSERT_TRUE(RunUntil([&] { return dialog.requested.size() == 1; }));
        std::vector<wxString> boxes;
        bool endedWhileAsked = true;
        bool abortGreyed = false;
        size_t requestsWhileAsked = 0;
        const lmx::MessageBoxHandler previous =
            lmx::SetMessageBoxHandler([&](const lmx::MessageBoxRequest& request) -> int {
                boxes.push_back(request.message);
                // A second box would be a failure. It is answered at once so that the test can't
                // hang, and its text is kept for the message below.
                if (boxes.size() > 1)
                    return wxID_OK;
                const size_t asked = dialog.requested.size();
                abortGreyed = !wxWindow::FindWindowById(wxID_ABORT, &dialog)->IsEnabled();
                lmtest::SaveScreenshot(&dialog, wxT("transfer_dialog_question_waits"));
                // The request's late reply comes while the user reads.
                dialog.Reply(kFirst);
                const wxStopWatch reading;
                // Spends six times the span the dialog tolerates without a reply, though
                // RunUntil's own limit of about two seconds still applies. Its result is of no
                // interest; only the passing time is.
                RunUntil([&] { return reading.Time() > 6 * kReplyLimitMs * AccessParametersDialog::kSilentReplyLimits; });
                endedWhileAsked = Ended(dialog);
                requestsWhileAsked = dialog.requested.size() - asked;
                return c.answer;
            });
        // The first refusal and the silent asks again, then the question.
        for (unsigned ask = 0; ask <= AccessParametersDialog::kSilentRetries && boxes.empty(); ++ask)
            dialog.Refuse(kFirst);
        // The handler refers to locals of this loop pass, so it must be taken out before they go.
        lmx::SetMessageBoxHandler(previous);
        ASSERT_EQ(boxes.size(), 1u) << (boxes.size() > 1 ? boxes[1] : wxString());
        EXPECT_TRUE(boxes[0].Contains(wxT("Writing failed")));
        EXPECT_FALSE(endedWhileAsked);
        EXPECT_TRUE(abortGreyed);
        EXPECT_EQ(requestsWhileAsked, 0u);
        if (c.nextRequest == 0) {
            ASSERT_TRUE(RunUntil([&] { return Ended(dialog); }));
            EXPECT_EQ(dialog.GetReturnCode(), wxID_CANCEL);
            // One first request plus kSilentRetries repeated ones; the Abort adds none.
            EXPECT_EQ(dialog.requested.size(), AccessParametersDialog::kSilentRetries + 1);
            continue;
        }
        ASSERT_EQ(dialog.requested.size(), AccessParametersDialog::kSilentRetries + 2);
        EXPECT_EQ(dialog.requested.back(), c.nextRequest);
        EXPECT_FALSE(Ended(dialog));
        EXPECT_TRUE(wxWindow::FindWindowById(wxID_ABORT, &dialog)->IsEnabled());
        // After Retry this answers the first and then the second entry. After Ignore both ids are
        // the second entry: the first reply finishes the transfer and Reply drops the other
        // because the dialog is finished.
        for (const uint32_t id : {c.nextRequest, kSecond})
            dialog.Reply(id);
        ASSERT_TRUE(RunUntil([&] { return Ended(dialog); }));
        EXPECT_EQ(dialog.GetReturnCode(), wxID_OK);
    }
    thread.SetReplyHandler(nullptr);
}

TEST_F(TransferDialogTest, WithoutABorrowedThreadItsOwnThreadIsStoppedAndLetGo)
{
    // The cast names the constructor that borrows a thread, here with none to borrow.
    ScriptedTransfer dialog(frame, static_cast<InverterComThread*>(nullptr));
    dialog.GetIdList() = {0x20101};
    dialog.Show();
    // It makes a thread for the empty port; whatever the connect answers, the
    // answer to the awaited entry ends the transfer.
    ASSERT_TRUE(RunUntil([&] { return Ended(dialog) || dialog.requested.size() == 1; }));
    // If the dialog has already ended, Reply returns without doing anything, so both outcomes of
    // the wait above can go on from here.
    dialog.Reply(0x20101);
    ASSERT_TRUE(RunUntil([&] { return Ended(dialog); }));
    // The thread it made was its own: stopped, and no longer pointing at the dialog.
    EXPECT_EQ(dialog.GetComThread(), nullptr);
}

} // namespace
