#include "src/kit/accessparametersdialog.h"

#include "common.wx/lmxconsole.h"
#include "common.wx/lmxmessagedialog.h"
#include "common.wx/lmxrestext.h"
#include "common.wx/lmxstandardtexts.h"
#include "common.wx/lmxwindowpos.h"
#include "src/base/appservices.h"
#include "src/comm/commresults.h"
#include "src/comm/connection.h"
#include "src/comm/dravonreplyevents.h"
#include "src/comm/invertercomthread.h"
#include "src/comm/zspdatatypes.h"
#include "src/comm/zspvalueids.h"
#include "src/documents/inverterdocument.h"
#include "src/family2/comthreadfactory.h"
#include "src/family2/solmarareplyevents.h"

#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/sizer.h>

#include <algorithm>

namespace {

lmx::ResText g_textTitle(wxT("AccessParametersDlg"), wxT("title"), wxT("Data Transfer"));
lmx::ResText g_textAborting(wxT("AccessParametersDlg"), wxT("aborting"), wxT("Aborting"));
lmx::ResText g_textConnect(wxT("AccessParametersDlg"), wxT("connect"), wxT("Connect to Device"));
lmx::ResText g_textConnected(wxT("AccessParametersDlg"), wxT("connected"), wxT("$1: Connected to Device $2"));
lmx::ResText g_textConnectedUnnamed(wxT("AccessParametersDlg"), wxT("connected.unnamed"), wxT("$1: Connected"));
lmx::ResText g_textDisconnect(wxT("AccessParametersDlg"), wxT("disconnect"), wxT("Disconnecting"));
lmx::ResText g_textNoThreadMessage(wxT("AccessParametersDlg"), wxT("NoThread.msg"),
                                   wxT("Unable to start communication thread"));
lmx::ResText g_textNoReply(wxT("AccessParametersDlg"), wxT("noreply"), wxT("The drive does not answer. $1"));
lmx::ResText g_textNoThreadTitle(wxT("AccessParametersDlg"), wxT("NoThread.title"), wxT("Error"));

// The first message line reserves the dialog's width.
const wxString kWidthReserve(wxT(' '), 66);
constexpr int kStopPollMs = 50;

} // namespace

namespace transfer {

int ProgressPercent(unsigned position, size_t count)
{
    if (count == 0)
        return 100;
    return static_cast<int>(static_cast<double>(position) * 100.0 / static_cast<double>(count));
}

bool IsCurrentId(const std::vector<uint32_t>& ids, unsigned position, uint32_t id)
{
    return position < ids.size() && ids[position] == id;
}

wxString ConnectedLine(const DevicePort& port, const wxString& identification)
{
    wxString where = port.GetPortAndAddress();
    if (where.empty() && port.IsSimulator())
        where = DevicePort::kSimulatorZsp;
    // A borrowed connection has no port of the dialog's own: it was announced when it was made.
    if (where.empty())
        return wxString();
    return identification.empty() ? g_textConnectedUnnamed.Format(where) : g_textConnected.Format(where, identification);
}

} // namespace transfer

wxIMPLEMENT_ABSTRACT_CLASS(AccessParametersDialog, wxDialog);

AccessParametersDialog::AccessParametersDialog(wxWindow* parent, const std::wstring& portText)
    : wxDialog(parent, wxID_ANY, g_textTitle.GetText(), wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE,
               wxT("dialog")),
      m_closeTimer(this, kCloseTimerId), m_abortTimer(this, kAbortTimerId), m_silenceTimer(this, kSilenceTimerId),
      m_port(wxString(portText))
{
    BuildLayout();
}

AccessParametersDialog::AccessParametersDialog(wxWindow* parent, InverterComThread* thread)
    : wxDialog(parent, wxID_ANY, g_textTitle.GetText(), wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE,
               wxT("dialog")),
      m_thread(thread), m_closeTimer(this, kCloseTimerId), m_abortTimer(this, kAbortTimerId),
      m_silenceTimer(this, kSilenceTimerId)
{
    ListenToThread(true);
    BuildLayout();
}

AccessParametersDialog::~AccessParametersDialog()
{
    m_closeTimer.Stop();
    m_abortTimer.Stop();
    m_silenceTimer.Stop();
    ReleaseComThread(kDestroyStopTries);
}

void AccessParametersDialog::SetTimeLimits(int replyLimitMs, int closeDelayMs)
{
    m_replyLimitMs = replyLimitMs;
    m_closeDelayMs = closeDelayMs;
}

void AccessParametersDialog::BuildLayout()
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(CreateTextSizer(kWidthReserve), 0, wxALL | wxALIGN_CENTER, 10);
    m_gauge = new wxGauge(this, wxID_ANY, 100, wxDefaultPosition, wxSize(300, 20), wxGA_HORIZONTAL,
                          wxDefaultValidator, wxT("gauge"));
    sizer->Add(m_gauge, 0, wxLEFT | wxRIGHT | wxTOP | wxEXPAND, 10);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    m_abortButton = new wxButton(this, wxID_ABORT, lmx::stdtext::ButtonAbort.GetText(), wxDefaultPosition, wxDefaultSize, 0,
                                 wxDefaultValidator, wxT("button"));
    row->Add(m_abortButton, 0, wxALL, 10);
    sizer->Add(row, 0, wxALL | wxALIGN_CENTER, 10);

    m_abortButton->Bind(wxEVT_BUTTON, &AccessParametersDialog::OnAbort, this);
    // Esc and the close box are the cautious answer: they abort, as the button does.
    SetEscapeId(wxID_ABORT);
    Bind(wxEVT_CLOSE_WINDOW, &AccessParametersDialog::OnCloseBox, this);
    Connect(wxID_ANY, DravonConnectInfoWxEvent::EventType, wxCommandEventHandler(AccessParametersDialog::OnConnectInfo));
    Connect(wxID_ANY, DravonDisconnectInfoWxEvent::EventType,
            wxCommandEventHandler(AccessParametersDialog::OnDisconnectInfo));
    Connect(wxID_ANY, SolmaraConnectInfoWxEvent::EventType, wxCommandEventHandler(AccessParametersDialog::OnConnectInfo));
    Connect(wxID_ANY, SolmaraDisconnectInfoWxEvent::EventType,
            wxCommandEventHandler(AccessParametersDialog::OnDisconnectInfo));
    Bind(wxEVT_TIMER, &AccessParametersDialog::OnCloseTimer, this, kCloseTimerId);
    Bind(wxEVT_TIMER, &AccessParametersDialog::OnAbortTimer, this, kAbortTimerId);
    Bind(wxEVT_TIMER, &AccessParametersDialog::OnSilenceTimer, this, kSilenceTimerId);

    SetSizerAndFit(sizer);
    lmx::WidenDialog(this);
    Centre(wxBOTH);
    lmx::SetAppIcon(this);
}

wxString AccessParametersDialog::GetMessageText() const
{
    wxString text;
    wxSizer* sizer = GetSizer();
    wxSizer* line = sizer != nullptr ? sizer->GetItem(size_t(0))->GetSizer() : nullptr;
    if (line == nullptr)
        return text;
    for (wxSizerItem* item : line->GetChildren()) {
        if (item->GetWindow() == nullptr)
            continue;
        if (!text.empty())
            text += wxT('\n');
        text += item->GetWindow()->GetLabel();
    }
    return text;
}

void AccessParametersDialog::ListenToThread(bool listen)
{
    if (m_thread != nullptr)
        m_thread->SetReplyHandler(listen ? this : nullptr);
}

void AccessParametersDialog::OnInternalIdle()
{
    wxDialog::OnInternalIdle();
    m_loopEnd.OnIdle();
    if (!m_firstIdle || !IsShownOnScreen())
        return;
    m_firstIdle = false;
    Start();
}

void AccessParametersDialog::Start()
{
    // Aborted before it was on screen: nothing is sent.
    if (m_aborted || m_closed) {
        Finish(wxID_CANCEL);
        return;
    }
    if (m_ids.empty()) {
        SetProgress(100);
        Finish(wxID_OK);
        return;
    }
    m_position = 0;
    if (m_thread != nullptr) {
        ListenToThread(true);
        StartTransfer();
        return;
    }
    const std::wstring portText = m_port.ToString().ToStdWstring();
    m_thread = CreateComThreadForPort(portText);
    if (m_thread == nullptr) {
        ReportError(this, g_textNoThreadMessage.GetText());
        Finish(wxID_CANCEL);
        return;
    }
    // Whatever port it was made for, the dialog stops and deletes it.
    m_ownThread = true;
    ShowMessage(g_textConnect.GetText());
    SetProgress(0);
    ListenToThread(true);
    m_thread->Start();
    m_connecting = true;
    SendConnect(m_thread, portText);
}

void AccessParametersDialog::OnConnectInfo(wxCommandEvent& event)
{
    int code = event.GetInt();
    if (auto* first = dynamic_cast<DravonConnectInfoWxEvent*>(&event))
        code = first->GetCode();
    else if (auto* second = dynamic_cast<SolmaraConnectInfoWxEvent*>(&event))
        code = second->GetResult();
    HandleConnectResult(code != 0, code);
}

void AccessParametersDialog::HandleConnectResult(bool failed, int code)
{
    if (!m_connecting)
        return;
    if (m_aborted) {
        m_connecting = false;
        Finish(wxID_CANCEL);
        return;
    }
    if (failed) {
        m_connecting = false;
        wxString message;
        ZSP::GetConnectErrorText(m_port.ToString(), message, code);
        ReportError(this, message);
        Finish(wxID_CANCEL);
        return;
    }
    if (!PrepareTransfer()) {
        m_connecting = false;
        Finish(wxID_CANCEL);
        return;
    }
    StartTransfer();
}

void AccessParametersDialog::StartTransfer()
{
    m_connecting = false;
    ShowMessage(GetTitleText());
    wxString identification;
    if (m_thread != nullptr)
        m_thread->GetDeviceIdentification(identification);
    const wxString line = transfer::ConnectedLine(m_port, identification);
    if (!line.empty())
        lmx::ConsoleOutput(line);
    NoteRequestSent();
    if (!DoTransferStep())
        Finish(wxID_OK);
}

void AccessParametersDialog::Finish(int result)
{
    if (m_finished)
        return;
    m_finished = true;
    m_result = result;
    m_silenceTimer.Stop();
    if (m_ownThread && m_thread != nullptr) {
        ShowMessage(g_textDisconnect.GetText());
        if (m_thread->GetConnection().IsConnected() && SendDisconnect(m_thread)) {
            // The reply ends the dialog; without one it ends on the reply limit.
            m_disconnecting = true;
            m_abortTimer.StartOnce(m_replyLimitMs);
            return;
        }
        StopAndCloseLater();
        return;
    }
    CloseDialog();
}

void AccessParametersDialog::OnDisconnectInfo(wxCommandEvent&)
{
    if (!m_disconnecting)
        return;
    m_disconnecting = false;
    m_abortTimer.Stop();
    StopAndCloseLater();
}

void AccessParametersDialog::StopAndCloseLater()
{
    if (m_thread != nullptr) {
        ListenToThread(false);
        m_thread->RequestStop();
    }
    m_closeTimer.StartOnce(m_closeDelayMs);
}

void AccessParametersDialog::OnCloseTimer(wxTimerEvent&)
{
    CloseDialog();
}

void AccessParametersDialog::CloseDialog()
{
    if (m_closed)
        return;
    m_closed = true;
    // A reply that comes while the loop ends takes the transfer no further.
    m_finished = true;
    m_closeTimer.Stop();
    m_abortTimer.Stop();
    m_silenceTimer.Stop();
    ReleaseComThread(kCloseStopTries);
    m_loopEnd.End(m_result);
}

void AccessParametersDialog::ReleaseComThread(int count)
{
    if (!m_ownThread || m_thread == nullptr)
        return;
    ListenToThread(false);
    m_thread->RevokeReplyHandler(this);
    // A thread that does not stop in time is given up and deletes itself when it ends.
    lmx::Thread::DeleteWhenStopped(m_thread, count, kStopPollMs);
    m_thread = nullptr;
}

void AccessParametersDialog::OnAbort(wxCommandEvent&)
{
    ShowMessage(g_textAborting.GetText());
    m_aborted = true;
    m_abortButton->Disable();
    // The reply of the request in work is awaited for what is left of its
    // limit: after a long silence the abort ends at once.
    m_silenceTimer.Stop();
    const long left = m_replyLimitMs - m_sinceRequest.Time();
    m_abortTimer.StartOnce(static_cast<int>(std::max(1L, left)));
}

void AccessParametersDialog::OnCloseBox(wxCloseEvent& event)
{
    // The close box aborts as Esc does. Used again while the abort awaits the
    // reply in work (Abort is greyed then), it waits with it: ending the loop
    // at once would name nothing the drive may have taken unconfirmed.
    if (!event.CanVeto()) {
        event.Skip();
        return;
    }
    if (!EmulateButtonClickIfPresent(GetEscapeId()))
        event.Veto();
}

void AccessParametersDialog::NoteRequestSent()
{
    m_sinceRequest.Start();
    if (m_aborted)
        return;
    // A link that gives up on each request in turn is as silent as one that
    // never answers: its lost replies do not start the limit again.
    if (!m_lastReplyLost)
        RunSilenceClock(static_cast<long>(m_replyLimitMs) * kSilentReplyLimits);
    else if (!m_silenceTimer.IsRunning())
        RunSilenceClock(m_silenceLeftMs);
}

void AccessParametersDialog::RunSilenceClock(long limitMs)
{
    m_silenceLeftMs = limitMs;
    m_silenceRun.Start();
    m_silenceTimer.StartOnce(static_cast<int>(std::max(1L, limitMs)));
}

void AccessParametersDialog::HoldSilenceClock()
{
    if (!m_silenceTimer.IsRunning())
        return;
    m_silenceLeftMs = std::max(0L, m_silenceLeftMs - m_silenceRun.Time());
    m_silenceTimer.Stop();
}

void AccessParametersDialog::OnSilenceTimer(wxTimerEvent&)
{
    if (m_finished || m_ending || m_aborted)
        return;
    // A box open above the dialog waits for the user, not for the drive.
    if (!IsEnabled()) {
        RunSilenceClock(static_cast<long>(m_replyLimitMs) * kSilentReplyLimits);
        return;
    }
    m_outcomeUnknown = true;
    FailTransfer(CommResult::kNoReply, GetParameterName(GetCurrentId()), g_textNoReply);
}

void AccessParametersDialog::OnAbortTimer(wxTimerEvent&)
{
    // Waiting for the own disconnect reply, the transfer's own result stands.
    if (m_aborted || !m_disconnecting)
        m_result = wxID_ABORT;
    // Aborted, the reply of the request in work did not come in time.
    if (m_aborted && !m_disconnecting)
        m_outcomeUnknown = true;
    m_disconnecting = false;
    CloseDialog();
}

const ZSP::ValueBlock* AccessParametersDialog::CurrentWriteReply(wxCommandEvent& event,
                                                                 const lmx::ResText& errorText)
{
    // A reply naming another id than the one sent means the link lost a step.
    constexpr int kResultWrongReply = CommResult::kIndexMismatch;
    if (IsFinished())
        return nullptr;
    const ZSP::ValueBlock& block = static_cast<DravonParameterSetWxEvent&>(event).GetValueBlock();
    // The late answer of an entry left behind is no answer about the one in work.
    if (IsLateReply(block.GetId()))
        return nullptr;
    if (!IsCurrentId(block.GetId())) {
        FailCurrent(kResultWrongReply, errorText);
        return nullptr;
    }
    return &block;
}

bool AccessParametersDialog::AdvanceToWritableId()
{
    while (m_position < m_ids.size() && !ZSP::IsWritableValueId(m_ids[m_position]))
        ++m_position;
    UpdateProgress();
    return m_position < m_ids.size();
}

void AccessParametersDialog::UpdateProgress()
{
    SetProgress(transfer::ProgressPercent(m_position, m_ids.size()));
}

void AccessParametersDialog::SetProgress(int percent)
{
    percent = std::clamp(percent, 0, 100);
    if (percent == m_lastProgress || m_gauge == nullptr)
        return;
    m_lastProgress = percent;
    m_gauge->SetValue(percent);
}

void AccessParametersDialog::ShowConnectionProgress()
{
    if (m_thread == nullptr)
        return;
    SetProgress(m_thread->GetConnection().GetProgress());
    Update();
}

void AccessParametersDialog::PulseProgress()
{
    if (m_gauge != nullptr)
        m_gauge->Pulse();
}

void AccessParametersDialog::ShowMessage(const wxString& text)
{
    wxSizer* sizer = GetSizer();
    if (sizer == nullptr)
        return;
    const wxSize size = GetSize();
    // The line's texts are windows of the dialog: they go with their sizer.
    if (wxSizer* line = sizer->GetItem(size_t(0))->GetSizer())
        line->Clear(true);
    sizer->Remove(0);
    sizer->Insert(0, CreateTextSizer(text), 0, wxALL | wxALIGN_CENTER, 10);
    sizer->Layout();
    SetVirtualSize(sizer->GetMinSize());
    SetSize(size);
    Layout();
    Refresh();
    Update();
}

wxString AccessParametersDialog::GetParameterName(unsigned id)
{
    return InverterDocument::GetParameterName(GetParameterVector(), id);
}

int AccessParametersDialog::ShowError(const wxString& text, bool allowRetry)
{
    // A failure that ends the transfer whatever is pressed offers only OK.
    const lmx::MessageStyle buttons = allowRetry ? lmx::MD_ABORT | lmx::MD_RETRY | lmx::MD_IGNORE : lmx::MD_OK;
    return lmx::ShowMessageDialog(this, text, lmx::GetErrorCaption(), lmx::MD_ICON_WARNING | buttons);
}

void AccessParametersDialog::AcceptCurrent(const wxEvent& reply, wxEvtHandler* target)
{
    m_failures = 0;
    m_lastReplyLost = false;
    if (GetCurrentId() != 0)
        ZSP::AddUniqueId(m_doneIds, GetCurrentId());
    if (target != nullptr)
        wxPostEvent(target, reply);
    ++m_position;
    ContinueTransfer();
}

void AccessParametersDialog::SkipCurrent()
{
    m_failures = 0;
    m_lastReplyLost = false;
    ++m_position;
    ContinueTransfer();
}

bool AccessParametersDialog::IsLateReply(uint32_t id, bool answersEntryInWork)
{
    const auto owed = std::find(m_awaited.begin(), m_awaited.end(), id);
    if (owed == m_awaited.end())
        return false;
    m_awaited.erase(owed);
    return !answersEntryInWork;
}

bool AccessParametersDialog::Owes(uint32_t id) const
{
    return std::find(m_awaited.begin(), m_awaited.end(), id) != m_awaited.end();
}

void AccessParametersDialog::FailCurrent(int result, const lmx::ResText& errorText)
{
    // A refusal, a garbled reply or one naming another value is an answer:
    // the drive is there (on a thread the document shares, the other value
    // may be the document's own).
    m_lastReplyLost = CommResult::LinkIsGone(result);
    m_outcomeUnknown = m_outcomeUnknown || CommResult::OutcomeIsUnknown(result);
    if (result == CommResult::kNotSimulated) {
        EndNotSimulated(errorText);
        return;
    }
    // Any failure of the entry is asked for again a few times, the drive's
    // refusal too: a drive that was busy takes it when asked again.
    if (++m_failures <= kSilentRetries) {
        ContinueTransfer();
        return;
    }
    // A port that cannot be opened for one entry cannot be opened for the
    // next either: Retry or Ignore would only bring the same question back
    // for every value. One message, and the transfer ends; a write names
    // what it did not write.
    if (result == CommResult::kCannotOpenPort) {
        FailTransfer(result, GetParameterName(GetCurrentId()), errorText);
        return;
    }
    const wxString message = errorText.Format(
        InverterDocument::GetErrorText(InverterDocument::ToParameterError(result), GetParameterName(GetCurrentId())));
    if (IsBatchMode()) {
        lmx::ConsoleError(message);
        Finish(wxID_CANCEL);
        return;
    }
    const int answer = AskAboutCurrent(message);
    // A box closed without a choice (the window manager can close it even
    // without a close button) stops like Abort: taking it as Retry would
    // bring the box back at once.
    if (answer == wxID_ABORT || answer == wxID_CANCEL) {
        Finish(wxID_CANCEL);
        return;
    }
    if (answer == wxID_IGNORE) {
        // The next entry is asked again as often as any before the user hears of it.
        m_failures = 0;
        ++m_position;
    }
    ContinueTransfer();
}

int AccessParametersDialog::AskAboutCurrent(const wxString& message)
{
    // No reply is awaited while the user reads: the silence limit is held,
    // and runs on with the request the answer sends; Abort is the question's.
    HoldSilenceClock();
    m_questionOpen = true;
    m_abortButton->Disable();
    const int answer = ShowError(message, true);
    m_questionOpen = false;
    m_abortButton->Enable();
    return answer;
}

void AccessParametersDialog::EndNotSimulated(const lmx::ResText& errorText)
{
    // Asking again or going on to the next entry would only bring the same
    // answer back: one message, and the transfer ends.
    const InverterDocument::ParameterError error = InverterDocument::ToParameterError(CommResult::kNotSimulated);
    ReportError(this, errorText.Format(InverterDocument::GetErrorText(error, GetParameterName(GetCurrentId()))));
    Finish(wxID_CANCEL);
}

void AccessParametersDialog::ContinueTransfer()
{
    if (m_finished)
        return;
    if (m_aborted) {
        Finish(wxID_CANCEL);
        return;
    }
    NoteRequestSent();
    if (!DoTransferStep())
        Finish(wxID_OK);
}

bool AccessParametersDialog::FailStep(int result, uint32_t id, const lmx::ResText& errorText)
{
    return FailTransfer(result, GetParameterName(id), errorText);
}

bool AccessParametersDialog::FailTransfer(int result, const wxString& subject, const lmx::ResText& errorText)
{
    // The transfer ends here: a reply that comes while the user reads why
    // takes it no further.
    m_ending = true;
    ReportFailure(errorText.Format(InverterDocument::GetErrorText(InverterDocument::ToParameterError(result), subject)));
    Finish(wxID_CANCEL);
    return false;
}

bool AccessParametersDialog::Queued(bool queued, uint32_t id, uint32_t replyId, const lmx::ResText& errorText)
{
    if (queued)
        m_awaited.push_back(replyId);
    return queued || FailStep(CommResult::kNoThread, id, errorText);
}

void AccessParametersDialog::ReportFailure(const wxString& text)
{
    if (IsBatchMode())
        lmx::ConsoleError(text);
    else
        ShowError(text, false);
}
