// Writes a new firmware into a first-family drive from an S-record file: a
// small dialog with a status line, a gauge and an Abort button that runs the
// whole sequence on a communication thread of its own. It connects at 38400
// baud, resets the drive into its boot loader, reconnects at 115200 baud,
// starts the update, writes (and reads back) the file's records in page-sized
// pieces from the image decoded before the reset (a page the boot loader
// refuses is asked again a few times), sends the drive back to
// normal mode and ends with wxID_OK only when all of that was confirmed, else
// with wxID_CANCEL. Each step goes on only on the drive's confirmation of the
// one before (FirmwareSteps). A failure or an Abort is reported once, when the
// sequence has ended, with what the drive is in then: unchanged, back in its
// unchanged firmware, perhaps or surely waiting in its boot loader. Once the
// drive was sent to restart, Abort, the close box and a failure first bring
// it back: the update reaches the boot loader and sends the return to the firmware.
#pragma once

#include "common.wx/lmxclock.h"
#include <functional>
#include <vector>

#include "common.wx/lmxrestext.h"
#include "src/comm/deviceport.h"
#include "src/comm/invertercomthread.h"
#include "src/kit/modalloops.h"
#include "src/service/firmwaresteps.h"
#include "src/service/srecordfile.h"

#include <wx/dialog.h>
#include <wx/timer.h>

class DravonComThread;
class wxButton;
class wxGauge;

extern lmx::ResText g_textFirmwareUpdateTitle;
extern lmx::ResText g_textFirmwareConnect;
extern lmx::ResText g_textFirmwareResetting;
extern lmx::ResText g_textFirmwareStartProg;
extern lmx::ResText g_textFirmwareProgramming;
extern lmx::ResText g_textFirmwareNormalMode;
extern lmx::ResText g_textFirmwareDisconnect;
extern lmx::ResText g_textFirmwareAborting;
extern lmx::ResText g_textFirmwareNoThread;
extern lmx::ResText g_textFirmwareNoThreadTitle;
extern lmx::ResText g_textFirmwareErrorMsg;
extern lmx::ResText g_textFirmwareErrorCmd;
extern lmx::ResText g_textFirmwareErrorFileFormat;
extern lmx::ResText g_textFirmwareErrorTitle;
extern lmx::ResText g_textFirmwareErrorNoData;
extern lmx::ResText g_textFirmwareErrorContradicts;
extern lmx::ResText g_textFirmwareErrorTooLarge;
extern lmx::ResText g_textFirmwareRestartRefused;
extern lmx::ResText g_textFirmwareAborted;

// Why a firmware file is refused (check not Accepted), naming the file: E121
// for a file that cannot be opened or is no S-record file.
wxString FirmwareFileRefusal(SRecordCheck check, const wxString& path, const SRecordImage& image);

class FirmwareUpdateDialog : public wxDialog {
public:
    enum Step {
        Idle = 0,
        ConnectSlow = 1,
        ConnectSlowRetry = 2,
        ResetSent = 3,
        ConnectFast = 4,
        ConnectFastRetry = 5,
        ResetWait = 6,
        StartSent = 7,
        Programming = 8,
        NotProgramming = 9,
        Aborted = 10,
        NormalModeSent = 11,
        Disconnecting = 12,
        Closing = 13,
        EndOfFile = 14,
    };

    using DriveState = FirmwareSteps::DriveState;

    // How often the final command is sent when its reply is lost or garbled.
    static constexpr int kFinalCommandAttempts = 3;
    // How often a page write or read-back that the boot loader refused (busy
    // with another service, above all) is asked again before the update fails.
    static constexpr int kRefusedPageAsksAgain = 3;

    // The waits of the sequence; tests shorten them.
    struct Delays {
        unsigned afterResetMs = 2000;      // the drive restarts into its boot loader
        unsigned afterStartMs = 4000;      // the boot loader prepares its flash
        unsigned afterDisconnectMs = 1500; // the thread ends
        unsigned withoutConnectionMs = 100;
        // How long the thread is waited for at the end and when the dialog goes.
        int endWaitTries = 50;
        int destroyWaitTries = 100;
        int waitStepMs = 50;
    };

    static constexpr int kTimerId = 100;
    static constexpr int kAbortButtonId = 5115;
    static constexpr int kSlowBaudRate = 38400;
    static constexpr int kFastBaudRate = 115200;
    static constexpr int kCommandReset = FirmwareSteps::kCommandReset;
    static constexpr int kCommandStartUpdate = 4;
    static constexpr int kCommandNormalMode = FirmwareSteps::kCommandNormalMode;

    // verify: every record is read back after it was written.
    FirmwareUpdateDialog(wxWindow* parent, const wxString& portText, const wxString& path, bool verify);
    // The same on a given thread, which the dialog owns (null: none could be made).
    FirmwareUpdateDialog(wxWindow* parent, const wxString& portText, const wxString& path, bool verify,
                         DravonComThread* thread);
    ~FirmwareUpdateDialog() override;

    void SetDelays(const Delays& delays) { m_delays = delays; }
    // The delays of every dialog made later (tests of the callers shorten them).
    static void SetDefaultDelays(const Delays& delays);
    static Delays GetDefaultDelays();
    // How every dialog made later without a given thread gets its thread
    // (tests of the callers give one whose link gives up sooner); empty: the program's own.
    using ThreadMaker = std::function<DravonComThread*()>;
    static void SetThreadMaker(ThreadMaker maker);
    // The file as the caller decoded it: the dialog programs this image and
    // does not read the file again.
    void SetImage(SRecordImage image);
    // The steps as far as the caller took them: the drive taken over from its
    // document. Without them the port is taken as one no document holds.
    void SetSteps(const FirmwareSteps& steps) { m_steps = steps; }
    const FirmwareSteps& GetSteps() const { return m_steps; }

    int GetStep() const { return m_step; }
    int GetProgress() const { return m_lastProgress; }
    int GetResult() const { return m_result; }
    DriveState GetDriveState() const { return m_steps.GetDriveState(); }
    const wxString& GetStatusText() const { return m_statusText; }
    // Whether the sequence has ended (the dialog's result is final).
    bool HasEnded() const { return m_ended; }

    void OnInternalIdle() override;

private:
    void CreateWindow();
    void SetStatusText(const wxString& text);
    void SetProgress(int value);

    void StartUpdate();
    void Connect(Step step, int baudRate);
    void Reset();
    void SendStart();
    void StartTimer(Step step, unsigned ms);
    void StartProgramming();
    bool ProgramNextOrFinish();
    // Sends the next page write of the image; step EndOfFile after the last.
    void ProgramNextRecord();
    void SendPage(const SRecordPage& page);
    // A page the boot loader refused is asked again, as a transfer asks a
    // refused entry: a busy boot loader takes it later, and a failure would
    // leave the drive erased in its boot loader. False once the asks are used
    // up, or for any failure other than a refusal.
    bool AskThePageAgain(int result);
    void ShowError(const wxString& text, int code);
    // Notes the update's failure: the first one is reported when the update
    // ends, with what the drive is in then; later ones are only logged.
    void ReportFailure(const wxString& text);
    // The one message of an update that failed or was aborted.
    void ReportOutcome();
    void Finish(int code);
    // The closing command (FirmwareSteps::ClosingCommand).
    void SendClosingCommand(int command);
    void OnResetReply(int result);
    void OnStartReply(int result);
    void OnClosingReply(int result);
    void Disconnect();
    void EndUpdate();
    void EndDialogWith(int code);
    // A request the thread's queue did not take is answered here with the failure.
    void FailUnlessQueued(bool queued, const wxEvent& failure);
    void ReleaseThread(int count, int ms);

    void OnConnectInfo(wxCommandEvent& event);
    void OnCommandReply(wxCommandEvent& event);
    void OnWriteFlashRecordReply(wxCommandEvent& event);
    void OnDisconnectInfo(wxCommandEvent& event);
    void OnTimer(wxTimerEvent& event);
    void OnAbort(wxCommandEvent& event);
    // Abort as the button asks it: the sequence ends at its next step that may end it.
    void RequestAbort();
    void OnClose(wxCloseEvent& event);

    wxGauge* m_gauge = nullptr;
    wxButton* m_abortButton = nullptr;
    bool m_firstIdle = true;
    bool m_abortRequested = false;
    // The restart went to the drive: from then on the update brings it back before it ends.
    bool m_restartSent = false;
    int m_step = Idle;
    DravonComThread* m_thread = nullptr;
    wxString m_path;
    DevicePort m_port;
    // The file, decoded once before the drive is reset, and the next page write to send.
    SRecordImage m_image;
    size_t m_nextPage = 0;
    // How often the page in flight was asked again after a refusal.
    int m_pageAskedAgain = 0;
    bool m_verify;
    lmx::ClockTimer m_timer;
    int m_lastProgress = 1000;
    int m_result = wxID_CANCEL;
    Delays m_delays;
    wxString m_statusText;
    // From the start command until the sequence ends the drive is half
    // programmed: neither Abort nor the close box may leave it so.
    bool m_closeRefused = false;
    bool m_ended = false;
    FirmwareSteps m_steps = FirmwareSteps::OnAFreePort();
    wxString m_failure;
    bool m_failureReported = false;
    int m_closingCommand = kCommandReset;
    int m_closingAttempts = 0;
    // Revoked on every thread when the window goes: replies may still be on their way.
    ReplyReceiverRevoker m_replyRevoker{this};
    // The dialog's loop ends from inside itself, also when a box opened above it.
    ModalLoopEnd m_loopEnd{this};
};

// Runs the update of the file as the caller decoded it over the port, from
// the steps the caller took, and returns wxID_OK or wxID_CANCEL: verify unless
// the access level is 5, the parent disabled while the dialog runs modally.
int RunFirmwareUpdateDialog(wxWindow* parent, const wxString& portText, const wxString& path, SRecordImage image,
                            const FirmwareSteps& steps);

using FirmwareUpdateDialogFunction =
    std::function<int(wxWindow* parent, const wxString& portText, const wxString& path, unsigned lineCount)>;
// Replaces the dialog of every later RunFirmwareUpdateDialog (tests answer it in-process);
// empty restores the real one.
void SetFirmwareUpdateDialog(FirmwareUpdateDialogFunction dialog);
