// The common base of the modal dialogs that move a list of values between the
// program and a drive under a progress bar. The base gets a communication
// thread (borrowed from a connected document, or its own for a port), opens
// and closes its own connection, starts the transfer once the window is on
// screen, and ends the modal loop with a result; a subclass supplies one
// transfer step at a time and handles the replies of its own requests.
#pragma once

#include "common.wx/lmxclock.h"
#include "common.wx/lmxparameterobjectvector.h"
#include "src/comm/deviceport.h"
#include "src/comm/invertercomthread.h"
#include "src/kit/modalloops.h"

#include <wx/dialog.h>
#include <wx/stopwatch.h>
#include <wx/timer.h>

#include <cstdint>
#include <string>
#include <vector>

class InverterComThread;
class wxGauge;
namespace lmx {
class ResText;
}
namespace ZSP {
class ValueBlock;
}
class wxButton;

namespace transfer {
// The progress of a transfer at position of count entries, in percent
// (truncated); 100 for an empty list.
int ProgressPercent(unsigned position, size_t count);
// Whether position lies inside ids and the entry there is id.
bool IsCurrentId(const std::vector<uint32_t>& ids, unsigned position, uint32_t id);
// The console line of a connection the dialog made: its port (the simulator by
// name) and the device's name where it gave one; empty without a port of its own.
wxString ConnectedLine(const DevicePort& port, const wxString& identification);
} // namespace transfer

class AccessParametersDialog : public wxDialog {
public:
    static constexpr int kCloseTimerId = 6001;
    static constexpr int kAbortTimerId = 6002;
    static constexpr int kSilenceTimerId = 6003;
    static constexpr int kCloseDelayMs = 200;
    // How long the dialog waits for a reply after Abort, and for the
    // disconnect reply of its own connection.
    static constexpr int kReplyLimitMs = 5000;
    // A transfer whose drive answers nothing for this many reply limits (a
    // link lost and not back, or one whose every reply is lost) ends by
    // itself, naming the entry in work.
    static constexpr int kSilentReplyLimits = 3;
    // A failing entry is asked for this many times more before it is reported.
    static constexpr unsigned kSilentRetries = 3;
    // Polls of 50 ms for an own thread to stop, on closing and on destruction.
    static constexpr int kCloseStopTries = 50;
    static constexpr int kDestroyStopTries = 100;

    // Own port: the port in the text form of DevicePort.
    AccessParametersDialog(wxWindow* parent, const std::wstring& portText);
    // Borrowed thread; without one the dialog makes a thread of its own on an
    // empty port and treats it as its own.
    AccessParametersDialog(wxWindow* parent, InverterComThread* thread);
    ~AccessParametersDialog() override;

    std::vector<uint32_t>& GetIdList() { return m_ids; }
    int GetResult() const { return m_result; }
    bool IsAborted() const { return m_aborted; }
    bool IsConnecting() const { return m_connecting; }
    InverterComThread* GetComThread() const { return m_thread; }
    int GetLastProgress() const { return m_lastProgress; }
    // The message line as shown.
    wxString GetMessageText() const;
    // The time limits, shortened by tests.
    void SetTimeLimits(int replyLimitMs, int closeDelayMs);

    void OnInternalIdle() override;

protected:
    virtual bool PrepareTransfer() { return true; }
    virtual lmx::ParameterObjectVector* GetParameterVector() = 0;
    virtual bool DoTransferStep() = 0;
    virtual wxString GetTitleText() = 0;

    // The entry the transfer is at; 0 past the end of the list.
    virtual uint32_t GetCurrentId() const { return m_position < m_ids.size() ? m_ids[m_position] : 0; }
    bool IsCurrentId(unsigned id) const { return transfer::IsCurrentId(m_ids, m_position, id); }
    void UpdateProgress();
    // A request went: the wait for its reply starts now. The drive's silence
    // starts again only when it answered the request before; after a lost
    // reply it runs on from where it stood.
    void NoteRequestSent();
    // A reply about id came and is no longer owed. True when it answers a
    // request the transfer sent for an entry it has since left (asked again
    // while the first ask was still under way, or skipped): a late answer
    // that says nothing about the entry in work, to be dropped without
    // counting, sending or restarting anything. The caller says whether a
    // reply about id answers the entry in work (a second-family reply names
    // a packed field's whole parameter); without it, whether id is that
    // entry's.
    bool IsLateReply(uint32_t id, bool answersEntryInWork);
    bool IsLateReply(uint32_t id) { return IsLateReply(id, IsCurrentId(id)); }
    // A request was sent whose reply will name id, and that reply has not come.
    bool Owes(uint32_t id) const;
    // Moves past ids that cannot be written and shows the progress; false when none is left.
    bool AdvanceToWritableId();
    // The block of a first-family write reply that answers the id in transfer;
    // null when the transfer has ended, or when the reply answers another id,
    // which fails the id with errorText.
    const ZSP::ValueBlock* CurrentWriteReply(wxCommandEvent& event, const lmx::ResText& errorText);
    // Shows percent, held within the gauge's 0..100.
    void SetProgress(int percent);
    void PulseProgress();
    // The drive-support library's own progress of the one command in work.
    void ShowConnectionProgress();
    void ShowMessage(const wxString& text);
    wxString GetParameterName(unsigned id);
    int ShowError(const wxString& text, bool allowRetry);
    void Finish(int result);
    // Finished, ending, or a question about the transfer waits for the user:
    // a reply that comes meanwhile is not taken, the answer decides what goes next.
    bool IsFinished() const { return m_finished || m_ending || m_questionOpen; }

    // The reply rule of the read and write dialogs. A success notes the
    // current id as transferred, posts the reply on to target (when given) and
    // moves on; a silent skip moves on; a failure of the current entry (a
    // lost or garbled reply, or the drive's refusal, which a busy drive may
    // not give again) is asked for again three times, then reported with
    // errorText ($1 = the
    // error's text about the entry): on the console in batch mode (the
    // transfer ends), else in a box whose Abort (or closing it) ends, Ignore
    // skips (the next entry is asked again as often) and Retry repeats. Each
    // then continues with the next step. What the simulator does not simulate
    // is reported once and ends the transfer.
    void AcceptCurrent(const wxEvent& reply, wxEvtHandler* target);
    void SkipCurrent();
    void FailCurrent(int result, const lmx::ResText& errorText);
    // Ends with wxID_CANCEL after Abort, with wxID_OK when no step is left.
    void ContinueTransfer();
    // A step that could not be sent about id (its record not built, its request
    // not queued) ends the transfer as failed: result's text about id is
    // reported with errorText and the dialog ends with wxID_CANCEL. False, so
    // that a step can return it.
    bool FailStep(int result, uint32_t id, const lmx::ResText& errorText);
    // The same about subject (empty for a command about no single value).
    bool FailTransfer(int result, const wxString& subject, const lmx::ResText& errorText);
    // queued (its reply, which names replyId, then owed to the transfer), or
    // FailStep about the entry id for a request the thread did not take.
    bool Queued(bool queued, uint32_t id, uint32_t replyId, const lmx::ResText& errorText);
    // ... for a request whose reply names the entry itself.
    bool Queued(bool queued, uint32_t id, const lmx::ResText& errorText) { return Queued(queued, id, id, errorText); }
    // Reports text on the console in batch mode, else in the error box.
    void ReportFailure(const wxString& text);
    // A request went whose reply never came or came garbled (or the drive
    // went silent): the drive may have done it without saying so.
    bool AnOutcomeIsUnknown() const { return m_outcomeUnknown; }

    std::vector<uint32_t> m_ids;
    std::vector<uint32_t> m_doneIds;
    unsigned m_position = 0;
    bool m_aborted = false;
    // Consecutive failures of the current entry.
    unsigned m_failures = 0;

private:
    void BuildLayout();
    // The simulator does not simulate what the current entry needs: one
    // message with errorText, and the transfer ends with wxID_CANCEL.
    void EndNotSimulated(const lmx::ResText& errorText);
    // Asks the user about the current entry's failure (Abort, Retry, Ignore)
    // with the transfer's clocks held; the user's answer.
    int AskAboutCurrent(const wxString& message);
    // The silence limit runs for limitMs from now.
    void RunSilenceClock(long limitMs);
    // Stops the silence limit and keeps what is left of it.
    void HoldSilenceClock();
    void Start();
    void StartTransfer();
    void HandleConnectResult(bool failed, int code);
    void StopAndCloseLater();
    void CloseDialog();
    void ReleaseComThread(int count);
    // Sets or clears the thread's reply handler.
    void ListenToThread(bool listen);

    void OnConnectInfo(wxCommandEvent& event);
    void OnDisconnectInfo(wxCommandEvent& event);
    void OnCloseTimer(wxTimerEvent& event);
    void OnAbortTimer(wxTimerEvent& event);
    void OnSilenceTimer(wxTimerEvent& event);
    void OnAbort(wxCommandEvent& event);
    void OnCloseBox(wxCloseEvent& event);

    InverterComThread* m_thread = nullptr;
    // The dialog made the thread and stops and deletes it.
    bool m_ownThread = false;
    lmx::ClockTimer m_closeTimer;
    lmx::ClockTimer m_abortTimer;
    lmx::ClockTimer m_silenceTimer;
    // Since the last request went.
    lmx::ClockStopWatch m_sinceRequest;
    // What is left of the silence limit, since the silence clock last ran on.
    long m_silenceLeftMs = 0;
    lmx::ClockStopWatch m_silenceRun;
    // The reply of the last request was lost: the drive answered nothing.
    bool m_lastReplyLost = false;
    // The ids of requests sent whose replies have not come, oldest first.
    std::vector<uint32_t> m_awaited;
    // Some request's outcome was left unknown during the transfer.
    bool m_outcomeUnknown = false;
    wxGauge* m_gauge = nullptr;
    wxButton* m_abortButton = nullptr;
    int m_lastProgress = 1000;
    bool m_firstIdle = true;
    DevicePort m_port;
    int m_result = wxID_CANCEL;
    bool m_connecting = false;
    bool m_disconnecting = false;
    bool m_closed = false;
    bool m_finished = false;
    // The error question about the current entry waits for the user's answer.
    bool m_questionOpen = false;
    // A failure that ends the transfer is being reported.
    bool m_ending = false;
    int m_replyLimitMs = kReplyLimitMs;
    int m_closeDelayMs = kCloseDelayMs;
    // Revoked on every thread when the window goes: replies may still be on their way.
    ReplyReceiverRevoker m_replyRevoker{this};
    // The dialog's loop ends from inside itself, also when a box opened above it.
    ModalLoopEnd m_loopEnd{this};

    wxDECLARE_ABSTRACT_CLASS(AccessParametersDialog);
};
