/*
 * Runs a firmware update as a chain of steps with one request in flight at a time: a step sets
 * m_step, queues a request on the communication thread and returns, and the handler of the reply
 * event picks what follows. Waits use a single timer in the same way. The first idle event starts
 * the chain, so the image, the steps and the delays must be set before the dialog is shown.
 * Failures met on the way are noted, Finish chooses how to leave the drive, and EndUpdate releases
 * the thread, reports the outcome and ends the modal loop.
 */
#include "src/service/firmwareupdatedialog.h"

#include "common.wx/lmxconsole.h"
#include "common.wx/lmxmessagedialog.h"
#include "common.wx/lmxstandardtexts.h"
#include "common.wx/lmxwindowpos.h"
#include "src/base/appservices.h"
#include "src/comm/commresults.h"
#include "src/comm/dravoncommands.h"
#include "src/comm/dravoncomthread.h"
#include "src/comm/dravonreplyevents.h"
#include "src/comm/zspdatatypes.h"
#include "src/documents/errortexts.h"
#include "src/documents/inverterdocument.h"
#include "src/service/serviceoutcome.h"

#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/sizer.h>
#include <wx/log.h>

#include <algorithm>

namespace {

// Must stay above the text objects below: objects at namespace scope in one source file are
// constructed in the order of their definition, and each text takes this group in its constructor.
const wxString kGroup = wxT("FirmwareUpdateDlg");

// Shared by every instance: an error box of the dialog is open, and the guard
// against a second one from inside it.
bool g_errorShown = false;
bool g_inShowError = false;

// Held inside a function so that it is constructed on first use, whatever the initialization order
// of other source files. The reference lets SetDefaultDelays assign through it.
FirmwareUpdateDialog::Delays& DefaultDelays()
{
    static FirmwareUpdateDialog::Delays delays;
    return delays;
}

FirmwareUpdateDialog::ThreadMaker& ThreadMakerInUse()
{
    static FirmwareUpdateDialog::ThreadMaker maker;
    return maker;
}

// May return null; the dialog is then still built, and StartUpdate reports the missing thread.
DravonComThread* MakeThread()
{
    const FirmwareUpdateDialog::ThreadMaker& maker = ThreadMakerInUse();
    return maker ? maker() : CreateDravonComThread();
}

int ProgressOf(unsigned linesRead, unsigned lineCount)
{
    if (lineCount == 0)
        return 0;
    return static_cast<int>(static_cast<double>(linesRead) * 100.0 / lineCount);
}

} // namespace

lmx::ResText g_textFirmwareUpdateTitle(kGroup, wxT("title"), wxT("Firmware update"));
lmx::ResText g_textFirmwareConnect(kGroup, wxT("connect"), wxT("Connect to Device"));
lmx::ResText g_textFirmwareResetting(kGroup, wxT("resetting"), wxT("Reset in progress"));
lmx::ResText g_textFirmwareStartProg(kGroup, wxT("startprog"), wxT("Starting firmware update"));
lmx::ResText g_textFirmwareProgramming(kGroup, wxT("programming"), wxT("Firmware update in progress"));
lmx::ResText g_textFirmwareNormalMode(kGroup, wxT("normalmode"), wxT("Resetting normal mode"));
lmx::ResText g_textFirmwareDisconnect(kGroup, wxT("disconnect"), wxT("Disconnecting"));
lmx::ResText g_textFirmwareAborting(kGroup, wxT("aborting"), wxT("Aborting"));
lmx::ResText g_textFirmwareNoThread(kGroup, wxT("NoThread.msg"), wxT("Unable to start communication thread"));
lmx::ResText g_textFirmwareNoThreadTitle(kGroup, wxT("NoThread.title"), wxT("Error"));
lmx::ResText g_textFirmwareErrorMsg(kGroup, wxT("errormsg"), wxT("Programming at #$1 failed."));
lmx::ResText g_textFirmwareErrorCmd(kGroup, wxT("errorcmd"), wxT("Programming failed."));
lmx::ResText g_textFirmwareErrorFileFormat(kGroup, wxT("error.fileformat"), wxT("Syntax error in file."));
lmx::ResText g_textFirmwareErrorTitle(kGroup, wxT("error.title"), wxT("Write error"));
lmx::ResText g_textFirmwareErrorNoData(kGroup, wxT("error.nodata"),
                                       wxT("The file '$1' holds no data to program. Nothing was sent to the drive."));
lmx::ResText g_textFirmwareErrorContradicts(
    kGroup, wxT("error.contradicts"),
    wxT("Records of the file '$1' give different bytes for address #$2. Nothing was sent to the drive."));
lmx::ResText g_textFirmwareErrorTooLarge(
    kGroup, wxT("error.toolarge"), wxT("The file '$1' holds more than a drive's flash. Nothing was sent to the drive."));
lmx::ResText g_textFirmwareRestartRefused(kGroup, wxT("error.restartrefused"),
                                          wxT("The drive refused to restart into its boot loader."));
lmx::ResText g_textFirmwareAborted(kGroup, wxT("aborted"), wxT("The firmware update was aborted."));

// The image matters only for Contradicts, whose conflictAddress is shown as eight hex digits,
// 0x8000 as 00008000. StartUpdate words CannotOpen itself, so from there the default case is
// reached only for the remaining refusals.
wxString FirmwareFileRefusal(SRecordCheck check, const wxString& path, const SRecordImage& image)
{
    switch (check) {
    case SRecordCheck::NoData: return g_textFirmwareErrorNoData.Format(path);
    case SRecordCheck::Contradicts:
        return g_textFirmwareErrorContradicts.Format(path, wxString::Format(wxT("%08X"), image.conflictAddress));
    case SRecordCheck::TooLarge: return g_textFirmwareErrorTooLarge.Format(path);
    default: return FindApplicationText(wxT("E121"))->Format(path);
    }
}

FirmwareUpdateDialog::FirmwareUpdateDialog(wxWindow* parent, const wxString& portText, const wxString& path,
                                           bool verify)
    : FirmwareUpdateDialog(parent, portText, path, verify, MakeThread())
{
}

// The default delays are copied here, so a later SetDefaultDelays leaves this dialog as it is;
// SetDelays changes only this one. The thread may be null, but it is not started before
// StartUpdate in either case.
FirmwareUpdateDialog::FirmwareUpdateDialog(wxWindow* parent, const wxString& portText, const wxString& path,
                                           bool verify, DravonComThread* thread)
    : wxDialog(parent, wxID_ANY, g_textFirmwareUpdateTitle.GetText(), wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX, wxT("dialog")),
      m_thread(thread), m_path(path), m_port(portText), m_verify(verify), m_timer(this, kTimerId),
      m_delays(DefaultDelays())
{
    // The boot loader has no identification to read; the connect stops after the login.
    if (m_thread != nullptr)
        m_thread->DisableIdentificationRead();
    CreateWindow();
    // The base class is named because the dialog's own Connect(Step, int) hides
    // wxEvtHandler::Connect.
    wxEvtHandler::Connect(wxID_ANY, DravonConnectInfoWxEvent::EventType,
                          wxCommandEventHandler(FirmwareUpdateDialog::OnConnectInfo));
    wxEvtHandler::Connect(wxID_ANY, DravonCommandReplyWxEvent::EventType,
                          wxCommandEventHandler(FirmwareUpdateDialog::OnCommandReply));
    wxEvtHandler::Connect(wxID_ANY, DravonWriteFlashRecordReplyWxEvent::EventType,
                          wxCommandEventHandler(FirmwareUpdateDialog::OnWriteFlashRecordReply));
    wxEvtHandler::Connect(wxID_ANY, DravonDisconnectInfoWxEvent::EventType,
                          wxCommandEventHandler(FirmwareUpdateDialog::OnDisconnectInfo));
    Bind(wxEVT_TIMER, &FirmwareUpdateDialog::OnTimer, this, kTimerId);
    Bind(wxEVT_BUTTON, &FirmwareUpdateDialog::OnAbort, this, kAbortButtonId);
    Bind(wxEVT_CLOSE_WINDOW, &FirmwareUpdateDialog::OnClose, this);
}

void FirmwareUpdateDialog::SetDefaultDelays(const Delays& delays)
{
    DefaultDelays() = delays;
}

FirmwareUpdateDialog::Delays FirmwareUpdateDialog::GetDefaultDelays()
{
    return DefaultDelays();
}

void FirmwareUpdateDialog::SetThreadMaker(ThreadMaker maker)
{
    ThreadMakerInUse() = std::move(maker);
}

// Takes effect only when set before StartUpdate runs. An image without pages counts as none, and
// the file at m_path is then read instead.
void FirmwareUpdateDialog::SetImage(SRecordImage image)
{
    m_image = std::move(image);
}

// After a normal end EndUpdate has released the thread already and this call does nothing. After
// OnClose has ended the dialog directly the thread is still held, and it is waited for here, by
// default with 100 tries of 50 ms.
FirmwareUpdateDialog::~FirmwareUpdateDialog()
{
    m_timer.Stop();
    ReleaseThread(m_delays.destroyWaitTries, m_delays.waitStepMs);
}

void FirmwareUpdateDialog::CreateWindow()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    // The status text has to be the first item of the top sizer: SetStatusText replaces whatever
    // sizer stands at index 0.
    top->Add(CreateTextSizer(g_textFirmwareConnect.GetText()), 0, wxALL | wxALIGN_CENTER, 10);
    m_statusText = g_textFirmwareConnect.GetText();
    m_gauge = new wxGauge(this, wxID_ANY, 100, wxDefaultPosition, wxSize(300, 20), wxGA_HORIZONTAL,
                          wxDefaultValidator, wxT("gauge"));
    top->Add(m_gauge, 0, wxLEFT | wxRIGHT | wxTOP, 10);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    m_abortButton = new wxButton(this, kAbortButtonId, lmx::stdtext::ButtonAbort.GetText(), wxDefaultPosition,
                                 wxDefaultSize, 0, wxDefaultValidator, wxT("button"));
    buttons->Add(m_abortButton, 0, wxALL, 10);
    top->Add(buttons, 0, wxALL | wxALIGN_CENTER, 10);
    SetSizerAndFit(top);
    // A narrow dialog is widened half way towards one and a half times its height.
    const wxSize fitted = GetSize();
    // With a fitted size of 240 x 200, wide is 300 and the new width is (240 + 300) / 2 = 270. A
    // dialog 320 wide at that height keeps its size.
    const int wide = 3 * fitted.y / 2;
    if (fitted.x < wide)
        SetSize((fitted.x + wide) / 2, fitted.y);
    CentreOnParent(wxBOTH);
    lmx::SetAppIcon(this);
}

// Builds a new text sizer for each status instead of changing a label, then fits the dialog to it,
// as the texts differ in length.
void FirmwareUpdateDialog::SetStatusText(const wxString& text)
{
    m_statusText = text;
    wxSizer* top = GetSizer();
    if (wxSizerItem* first = top->GetItem(size_t {0}); first != nullptr && first->IsSizer()) {
        // Clear(true) destroys the text windows; Remove then deletes only the sizer that held
        // them. Without the first call the old text would stay on the dialog as a child window.
        first->GetSizer()->Clear(true);
        top->Remove(0);
    }
    top->Insert(0, CreateTextSizer(text), 0, wxALL | wxALIGN_CENTER, 10);
    top->Layout();
    SetClientSize(top->GetMinSize());
    Layout();
}

void FirmwareUpdateDialog::SetProgress(int value)
{
    value = std::clamp(value, 0, 100);
    // m_lastProgress starts at 1000, outside the clamped range, so the first value reaches the
    // gauge even when it is 0. After that only a changed value does.
    if (value == m_lastProgress || m_gauge == nullptr)
        return;
    m_lastProgress = value;
    m_gauge->SetValue(value);
}

void FirmwareUpdateDialog::OnInternalIdle()
{
    wxDialog::OnInternalIdle();
    m_loopEnd.OnIdle();
    if (!m_firstIdle)
        return;
    // Cleared before the start is posted: idle events keep coming, and a second StartUpdate would
    // run a second sequence on the same thread.
    m_firstIdle = false;
    // Not inside the idle hook: the start may show a modal error box.
    CallAfter(&FirmwareUpdateDialog::StartUpdate);
}

void FirmwareUpdateDialog::StartUpdate()
{
    // The dialog can be closed between the posting of this call and its arrival.
    if (m_ended)
        return;
    // Without a thread the step stays Idle, for which ReportOutcome is silent, so the message here
    // is the only one. In batch mode it goes to the console alone, and the result stays
    // wxID_CANCEL.
    if (m_thread == nullptr) {
        lmx::ConsoleError(g_textFirmwareNoThread.GetText());
        if (!IsBatchMode())
            lmx::ShowMessageDialog(this, g_textFirmwareNoThread.GetText(), g_textFirmwareNoThreadTitle.GetText(),
                                   lmx::MD_OK | lmx::MD_ICON_WARNING);
        EndUpdate();
        return;
    }
    // The file is decoded once, here unless the caller gave its image (an
    // accepted one always holds a page): a file that cannot be written whole
    // never switches the drive to its boot loader (a refusal halfway would
    // leave it erased), and a change to the file while the update runs changes nothing.
    const SRecordCheck check = !m_image.pages.empty() ? SRecordCheck::Accepted : LoadSRecordFile(m_path, m_image);
    // The step is still Idle here, so the refusal is reported directly: one noted with
    // ReportFailure would never be shown by ReportOutcome.
    if (check != SRecordCheck::Accepted) {
        // Nothing has reached the drive: the update ends at once, also where no
        // person is there to close the dialog.
        ReportError(this, check == SRecordCheck::CannotOpen ? FindApplicationText(wxT("E1003"))->Format(m_path)
                                                            : FirmwareFileRefusal(check, m_path, m_image));
        EndUpdate();
        return;
    }
    m_nextPage = 0;
    // Set before the thread starts and the first request is queued, so that a reply finds its
    // receiver.
    m_thread->SetReplyHandler(this);
    m_thread->Start();
    Connect(ConnectSlow, kSlowBaudRate);
}

// Posts the same event the thread would have sent, carrying the failure. The sender needs no error
// path of its own, and the handler runs later from the event loop, not inside the sender, so it
// finds m_step already set.
void FirmwareUpdateDialog::FailUnlessQueued(bool queued, const wxEvent& failure)
{
    if (!queued)
        AddPendingEvent(failure);
}

void FirmwareUpdateDialog::Connect(Step step, int baudRate)
{
    SetStatusText(g_textFirmwareConnect.GetText());
    m_step = step;
    // The baud rate goes into a copy; m_port stays as the caller gave it and serves every later
    // attempt and the error text.
    DevicePort port(m_port);
    port.SetBaudRate(baudRate);
    FailUnlessQueued(DravonSendConnect(m_thread, port.ToString().ToStdWstring(), this),
                     DravonConnectInfoWxEvent(CommResult::kNoThread));
}

// The connect tries run slow, slow again, fast, fast again, so a drive found silent at first gets
// four tries before the update gives up. An answer at the slow rate leads to the reset. An answer
// at the fast rate leads straight to the start command, also for a drive that was in its boot
// loader from the outset. After a reset the wait leads to ConnectFast, which leaves two tries.
void FirmwareUpdateDialog::OnConnectInfo(wxCommandEvent& event)
{
    if (m_ended)
        return;
    const int result = static_cast<DravonConnectInfoWxEvent&>(event).GetCode();
    const bool connecting = m_step == ConnectSlow || m_step == ConnectSlowRetry || m_step == ConnectFast ||
                            m_step == ConnectFastRetry;
    if (!connecting) {
        // The thread tells a link that a lost reply closed and a transfer made
        // again; the command that met it answers for itself.
        wxLogDebug(wxT("Firmware update: link %s in step %d."), result == 0 ? wxT("made") : wxT("lost"), m_step);
        return;
    }
    const bool atBootLoaderRate = m_step == ConnectFast || m_step == ConnectFastRetry;
    if (result == 0 && atBootLoaderRate)
        m_steps.LinkAnsweredAtBootLoaderRate();
    else if (result == 0)
        m_steps.LinkAnsweredAtFirmwareRate();
    // After the drive took its restart, an Abort waits for the boot loader:
    // the update's own connect tries at its rate reach it, and the return to
    // the firmware goes before the update ends.
    const bool retryFirst = result != 0 && m_step == ConnectFast && m_steps.MustReachTheBootLoader();
    // This is the only place where a requested Abort takes effect. If the first fast connect fails
    // while the boot loader must be reached, the switch below goes on to ConnectFastRetry; the
    // answer to that one ends the update either way. On a made link Finish can still send the
    // closing command.
    if (m_abortRequested && !retryFirst) {
        ReportFailure(g_textFirmwareAborted.GetText());
        m_step = Aborted;
        Finish(wxID_CANCEL);
        return;
    }
    if (result == 0) {
        if (atBootLoaderRate) {
            SendStart();
        } else {
            Reset();
        }
        return;
    }
    switch (m_step) {
    case ConnectSlow: Connect(ConnectSlowRetry, kSlowBaudRate); return;
    case ConnectSlowRetry: Connect(ConnectFast, kFastBaudRate); return;
    case ConnectFast: Connect(ConnectFastRetry, kFastBaudRate); return;
    default: break;
    }
    if (g_errorShown)
        return;
    wxString message;
    ZSP::GetConnectErrorText(m_port.ToString(), message, result);
    // An empty text notes nothing; ReportOutcome then falls back to the general failure text.
    if (!message.empty())
        ReportFailure(message);
    Finish(wxID_CANCEL);
}

void FirmwareUpdateDialog::Reset()
{
    // A drive that may still run on the program's command is never restarted.
    if (!m_steps.MayRestart()) {
        ReportFailure(m_steps.WhyNoRestart());
        Finish(wxID_CANCEL);
        return;
    }
    SetStatusText(g_textFirmwareResetting.GetText());
    m_step = ResetSent;
    // Recorded before the command is queued: even if no answer ever comes, m_steps knows that a
    // restart may have reached the drive, and m_restartSent makes the close box act as Abort.
    m_steps.RestartSent();
    m_restartSent = true;
    FailUnlessQueued(DravonSendCommand(m_thread, kCommandReset, ResetSent),
                     DravonCommandReplyWxEvent(CommResult::kNoThread, ResetSent, kCommandReset));
}

// The point of no return for the user: the Abort button is not enabled again, and the close box is
// refused until EndDialogWith clears m_closeRefused.
void FirmwareUpdateDialog::SendStart()
{
    SetStatusText(g_textFirmwareStartProg.GetText());
    m_abortButton->Disable();
    m_closeRefused = true;
    m_step = StartSent;
    FailUnlessQueued(DravonSendCommand(m_thread, kCommandStartUpdate, StartSent),
                     DravonCommandReplyWxEvent(CommResult::kNoThread, StartSent, kCommandStartUpdate));
}

// What a reply means follows from m_step, not from the command it names. That holds because a new
// command is sent only after the reply to the one before, or after its failure, has been handled.
void FirmwareUpdateDialog::OnCommandReply(wxCommandEvent& event)
{
    if (m_ended)
        return;
    const int result = static_cast<DravonCommandReplyWxEvent&>(event).GetResult();
    switch (m_step) {
    case NormalModeSent: OnClosingReply(result); return;
    case ResetSent: OnResetReply(result); return;
    case StartSent: OnStartReply(result); return;
    default:
        // A reply in an unexpected step is a failure even with result 0; since 0 is no error code,
        // kUndefined stands in for it.
        ShowError(g_textFirmwareErrorCmd.GetText(), result != 0 ? result : CommResult::kUndefined);
        Finish(wxID_CANCEL);
        return;
    }
}

// A drive that refused the restart runs on as it was: nothing more is sent to it.
void FirmwareUpdateDialog::OnResetReply(int result)
{
    if (!m_steps.RestartAnswered(result)) {
        ShowError(g_textFirmwareRestartRefused.GetText(), result);
        Finish(wxID_CANCEL);
        return;
    }
    // The port is connected at the fast rate only after this wait, 2000 ms by default, when
    // OnTimer finds the step ResetWait.
    StartTimer(ResetWait, m_delays.afterResetMs);
}

void FirmwareUpdateDialog::OnStartReply(int result)
{
    if (m_steps.StartAnswered(result)) {
        // The step is Programming during the wait already, though no page goes out before OnTimer
        // calls StartProgramming, after 4000 ms by default.
        StartTimer(Programming, m_delays.afterStartMs);
        return;
    }
    ShowError(g_textFirmwareErrorCmd.GetText(), result);
    Finish(wxID_CANCEL);
}

// Handles the answer to either closing command; m_closingCommand tells which one it was. Only a
// confirmed return to normal mode is recorded in m_steps, and every path but a repeat goes on to
// Disconnect.
void FirmwareUpdateDialog::OnClosingReply(int result)
{
    const bool toNormalMode = m_closingCommand == kCommandNormalMode;
    if (result == 0) {
        if (toNormalMode)
            m_steps.NormalModeConfirmed();
        Disconnect();
        return;
    }
    // Back to normal mode can be asked again: a reply lost or garbled on the
    // line leaves the drive's answer unknown, not negative.
    if (toNormalMode && CommResult::OutcomeIsUnknown(result) && m_closingAttempts < kFinalCommandAttempts) {
        // SendClosingCommand counts each send, so m_closingAttempts is 1 at the first answer.
        // Unknown outcomes at 1 and 2 send again, and the one at 3 falls through: three sends in
        // all.
        SendClosingCommand(m_closingCommand);
        return;
    }
    // The drive did not confirm its return to normal mode: the update failed.
    // After a failure this is the restart into the boot loader, which a link
    // that is gone cannot carry: the failure was told already.
    if (m_result == wxID_OK) {
        ShowError(g_textFirmwareErrorCmd.GetText(), result);
        // Takes back the success that Finish had stored, since EndUpdate returns m_result to the
        // caller.
        m_result = wxID_CANCEL;
    }
    Disconnect();
}

// The one timer serves every wait, and the step stored with it tells OnTimer what to do when it
// fires. A delay of 0 becomes 1 ms.
void FirmwareUpdateDialog::StartTimer(Step step, unsigned ms)
{
    m_step = step;
    m_timer.StartOnce(static_cast<int>(std::max(ms, 1u)));
}

void FirmwareUpdateDialog::OnTimer(wxTimerEvent&)
{
    if (m_ended)
        return;
    switch (m_step) {
    case ResetWait: Connect(ConnectFast, kFastBaudRate); break;
    case Programming: StartProgramming(); break;
    case Closing: EndUpdate(); break;
    default:
        m_step = Aborted;
        Finish(wxID_CANCEL);
        break;
    }
}

void FirmwareUpdateDialog::StartProgramming()
{
    m_steps.ProgrammingBegins();
    SetStatusText(g_textFirmwareProgramming.GetText());
    m_timer.Stop();
    ProgramNextOrFinish();
}

// ProgramNextRecord gives its outcome through m_step: EndOfFile and NotProgramming end the
// programming here. If the step is still Programming, a page is in flight and its confirmation
// calls this method again.
bool FirmwareUpdateDialog::ProgramNextOrFinish()
{
    ProgramNextRecord();
    if (m_step == EndOfFile) {
        Finish(wxID_OK);
        return true;
    }
    if (m_step == NotProgramming) {
        ReportFailure(g_textFirmwareErrorFileFormat.GetText());
        Finish(wxID_CANCEL);
        return true;
    }
    return false;
}

void FirmwareUpdateDialog::ProgramNextRecord()
{
    if (m_step != Programming) {
        m_step = NotProgramming;
        return;
    }
    // A page is sent only after the one before was confirmed, so three pages take four passes: the
    // fourth, started by the third confirmation, finds m_nextPage at 3 and ends the programming.
    if (m_nextPage == m_image.pages.size()) {
        // The last page write was confirmed: the termination line is reached.
        m_steps.AllPagesWritten();
        SetProgress(ProgressOf(m_image.lineCount, m_image.lineCount));
        m_step = EndOfFile;
        return;
    }
    // The index moves on before the page is sent; while a page is in flight it is therefore the
    // one at m_nextPage - 1, which AskThePageAgain relies on.
    const SRecordPage& page = m_image.pages[m_nextPage++];
    // Progress counts lines of the file, not pages: a page whose line is 120 of 480 sets the gauge
    // to 25.
    SetProgress(ProgressOf(page.line, m_image.lineCount));
    // The allowance of repeats belongs to a single page; without this reset, refusals spread over
    // a long file would add up to a failure.
    m_pageAskedAgain = 0;
    SendPage(page);
}

void FirmwareUpdateDialog::SendPage(const SRecordPage& page)
{
    // The request carries a signed address, so one with the top bit set turns negative here.
    // OnWriteFlashRecordReply casts it back before printing, and 0x80000000 appears as 80000000.
    const auto address = static_cast<int32_t>(page.address);
    FailUnlessQueued(DravonSendWriteFlashRecord(m_thread, address, page.data.ToTransferBuffer(), m_verify),
                     DravonWriteFlashRecordReplyWxEvent(CommResult::kNoThread, address));
}

// A refused page is sent four times at most: once by ProgramNextRecord and three times from here.
// The check for m_nextPage == 0 keeps the index m_nextPage - 1 from wrapping when no page was sent
// yet.
bool FirmwareUpdateDialog::AskThePageAgain(int result)
{
    if (!CommResult::IsDeviceRefusal(result) || m_step != Programming || m_nextPage == 0 ||
        m_pageAskedAgain >= kRefusedPageAsksAgain)
        return false;
    ++m_pageAskedAgain;
    SendPage(m_image.pages[m_nextPage - 1]);
    return true;
}

void FirmwareUpdateDialog::OnWriteFlashRecordReply(wxCommandEvent& event)
{
    if (m_ended)
        return;
    const auto& reply = static_cast<DravonWriteFlashRecordReplyWxEvent&>(event);
    if (reply.GetResult() == 0) {
        ProgramNextOrFinish();
        return;
    }
    // True means that the page is in flight again, so the handler just waits for the next reply;
    // the failure is noted only when this returns false.
    if (AskThePageAgain(reply.GetResult()))
        return;
    const wxString address = wxString::Format(wxT("%08X"), static_cast<uint32_t>(reply.GetAddress()));
    ShowError(g_textFirmwareErrorMsg.Format(address), reply.GetResult());
    Finish(wxID_CANCEL);
}

// Opens no box itself: it builds the text for the code and hands it to ReportFailure, and the user
// sees it when ReportOutcome runs. The timer is stopped, so a caller that wants to go on must
// start a new step, as Finish and StartTimer do.
void FirmwareUpdateDialog::ShowError(const wxString& text, int code)
{
    if (g_inShowError)
        return;
    g_inShowError = true;
    g_errorShown = true;
    m_timer.Stop();
    ReportFailure(InverterDocument::GetErrorText(InverterDocument::ToParameterError(code), text));
    g_inShowError = false;
    g_errorShown = false;
}

void FirmwareUpdateDialog::ReportFailure(const wxString& text)
{
    if (!m_failure.empty() || m_failureReported) {
        wxLogDebug(wxT("Firmware update, after the failure: %s"), text);
        return;
    }
    m_failure = text;
}

void FirmwareUpdateDialog::ReportOutcome()
{
    // At Idle no connect was ever begun, and StartUpdate has given its own message for the cases
    // that end there.
    if (m_failureReported || m_step == Idle)
        return;
    // Every update that does not end complete says so once, also one that
    // went wrong without a word of its own.
    if (m_failure.empty() && m_result != wxID_OK)
        m_failure = g_textFirmwareErrorCmd.GetText();
    if (m_failure.empty())
        return;
    // Set before the message is shown, so that a further call while it is open returns at once
    // instead of showing a second one.
    m_failureReported = true;
    ReportError(this, ServiceOutcomeMessage(m_failure, m_steps.DriveStateText()));
}

// Starts the way out rather than ending the dialog, except when there is no thread. The code is
// provisional: a success becomes wxID_CANCEL if the closing command or the disconnect fails later.
void FirmwareUpdateDialog::Finish(int code)
{
    m_result = code;
    if (m_thread == nullptr) {
        EndUpdate();
        return;
    }
    // Has to come before ClosingCommand is asked, because m_steps must know of the failure when it
    // chooses the command.
    if (code != wxID_OK)
        m_steps.Fail();
    // The thread is idle between a reply and the next request: its connection can be read here.
    const ZSP::Connection& connection = m_thread->GetConnection();
    // There are three ways on: a closing command if one is due and the link stands or the command
    // may go without it; otherwise a short wait if there is no link to close; otherwise the
    // disconnect.
    if (const auto closing = m_steps.ClosingCommand();
        closing && (connection.IsConnected() || closing->evenWithoutLink)) {
        m_closingAttempts = 0;
        SendClosingCommand(closing->command);
    } else if (!connection.IsConnected()) {
        StartTimer(Closing, m_delays.withoutConnectionMs);
    } else {
        Disconnect();
    }
}

void FirmwareUpdateDialog::SendClosingCommand(int command)
{
    SetStatusText(g_textFirmwareNormalMode.GetText());
    // The step is NormalModeSent for a closing restart too, so that both replies arrive in
    // OnClosingReply.
    m_step = NormalModeSent;
    m_closingCommand = command;
    ++m_closingAttempts;
    FailUnlessQueued(DravonSendCommand(m_thread, command, NormalModeSent),
                     DravonCommandReplyWxEvent(CommResult::kNoThread, NormalModeSent, command));
}

void FirmwareUpdateDialog::Disconnect()
{
    SetStatusText(g_textFirmwareDisconnect.GetText());
    m_step = Disconnecting;
    FailUnlessQueued(DravonSendDisconnect(m_thread), DravonDisconnectInfoWxEvent(CommResult::kNoThread));
}

void FirmwareUpdateDialog::OnDisconnectInfo(wxCommandEvent& event)
{
    if (m_ended)
        return;
    const int result = static_cast<DravonDisconnectInfoWxEvent&>(event).GetResult();
    // A failed disconnect also turns a completed update into wxID_CANCEL, but the end goes on as
    // usual.
    if (result != 0) {
        ShowError(g_textFirmwareErrorCmd.GetText(), result);
        m_result = wxID_CANCEL;
    }
    if (m_thread != nullptr)
        m_thread->RequestStop();
    // The thread was asked to stop just before; this wait gives it time to end, so that
    // ReleaseThread in EndUpdate seldom has to hold up the window.
    StartTimer(Closing, m_delays.afterDisconnectMs);
}

void FirmwareUpdateDialog::ReleaseThread(int count, int ms)
{
    if (m_thread == nullptr)
        return;
    // From here on no reply reaches this dialog, also none already being posted.
    m_thread->RevokeReplyHandler(this);
    m_thread->SetReplyHandler(nullptr);
    DravonComThread* thread = m_thread;
    // Cleared before the wait, so that this object no longer uses a thread that may delete itself,
    // and a second call, as from the destructor, returns at once.
    m_thread = nullptr;
    // A thread that does not stop in time is given up: it deletes itself when it ends.
    if (!lmx::Thread::DeleteWhenStopped(thread, count, ms))
        wxLogDebug(wxT("The firmware update's communication thread did not stop in time and was abandoned."));
}

// The order matters: with the timer stopped and the reply handler revoked, nothing from the thread
// can change the result or the drive state while ReportOutcome tells them. The dialog ends last
// and so can still be the parent of the message.
void FirmwareUpdateDialog::EndUpdate()
{
    m_timer.Stop();
    ReleaseThread(m_delays.endWaitTries, m_delays.waitStepMs);
    ReportOutcome();
    EndDialogWith(m_result);
}

void FirmwareUpdateDialog::EndDialogWith(int code)
{
    // From here on the event handlers that check m_ended ignore timer events and replies that are
    // still queued.
    m_ended = true;
    m_closeRefused = false;
    m_result = code;
    m_loopEnd.End(code);
}

void FirmwareUpdateDialog::OnAbort(wxCommandEvent&)
{
    RequestAbort();
}

// Only sets a flag, which OnConnectInfo reads when a connect is answered. An Abort pressed during
// the wait after the reset therefore acts once that wait is over and the following connect has its
// answer.
void FirmwareUpdateDialog::RequestAbort()
{
    SetStatusText(g_textFirmwareAborting.GetText());
    m_abortRequested = true;
}

// The effect depends on how far the update is: before the restart the dialog ends at once, between
// the restart and the start command the close acts as Abort, and from the start command on it is
// refused. A close that cannot be vetoed skips these limits and ends the dialog directly, without
// a closing command.
void FirmwareUpdateDialog::OnClose(wxCloseEvent& event)
{
    if (m_closeRefused && event.CanVeto()) {
        event.Veto();
        return;
    }
    if (m_ended)
        return;
    // Once the restart went, the drive is brought back from its boot loader
    // before the update ends: the close box acts as Abort.
    if (m_restartSent && event.CanVeto()) {
        event.Veto();
        RequestAbort();
        return;
    }
    m_timer.Stop();
    if (m_thread != nullptr)
        m_thread->RevokeReplyHandler(this);
    // Closed for good after the drive was sent to restart: the user hears
    // what it may be in. A drive nothing reached needs no word.
    m_result = wxID_CANCEL;
    // ReportFailure keeps an earlier failure if one was noted, so the text about the abort appears
    // only when nothing else had gone wrong.
    if (m_steps.GetDriveState() != DriveState::Unchanged) {
        ReportFailure(g_textFirmwareAborted.GetText());
        ReportOutcome();
    }
    EndDialogWith(wxID_CANCEL);
}

namespace {

// An empty function means that the real dialog is used.
FirmwareUpdateDialogFunction& ReplacedDialog()
{
    static FirmwareUpdateDialogFunction dialog;
    return dialog;
}

} // namespace

int RunFirmwareUpdateDialog(wxWindow* parent, const wxString& portText, const wxString& path, SRecordImage image,
                            const FirmwareSteps& steps)
{
    // A replacement gets only the line count of the image, and its result is returned as it is:
    // the steps stay unused and no document is told anything.
    if (const FirmwareUpdateDialogFunction& replaced = ReplacedDialog())
        return replaced(parent, portText, path, image.lineCount);
    FirmwareUpdateDialog dialog(parent, portText, path, GetAccessLevel() != 5);
    // Image and steps must be in place before ShowModal, whose first idle event starts the update.
    dialog.SetImage(std::move(image));
    dialog.SetSteps(steps);
    if (parent != nullptr)
        parent->Disable();
    const int result = dialog.ShowModal();
    if (parent != nullptr)
        parent->Enable();
    // Asks the dialog's own copy of the steps, which the update has moved on; the parameter still
    // holds the state from before the dialog ran.
    dialog.GetSteps().TellTheDocumentWhatTheDriveIsIn();
    return result;
}

void SetFirmwareUpdateDialog(FirmwareUpdateDialogFunction dialog)
{
    ReplacedDialog() = std::move(dialog);
}
