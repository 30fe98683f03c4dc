#include "src/kit/readparametersdialog.h"

#include "common.wx/lmxrestext.h"
#include "src/comm/commresults.h"
#include "src/comm/dravoncommands.h"
#include "src/comm/dravoncomthread.h"
#include "src/comm/dravonreplyevents.h"
#include "src/comm/zspvalueids.h"
#include "src/documents/inverterdocument.h"
#include "src/family2/comthreadfactory.h"
#include "src/family2/solmaracommands.h"
#include "src/family2/solmarareplyevents.h"
#include "src/kit/connectionsuspender.h"

namespace {

lmx::ResText g_textReading(wxT("ReadParametersDlg"), wxT("reading"), wxT("Reading parameters"));
lmx::ResText g_textReadError(wxT("ReadParametersDlg"), wxT("errormsg"), wxT("Reading parameter failed!\n$1"));
lmx::ResText g_textReadingList(wxT("ReadParameterListDlg"), wxT("reading"), wxT("Reading parameter list"));
lmx::ResText g_textReadListError(wxT("ReadParameterListDlg"), wxT("errormsg"),
                                 wxT("Reading parameter list failed!\n$1"));
lmx::ResText g_textReadingMMI(wxT("ReadMMIDataDlg"), wxT("reading"), wxT("Reading MMI data"));
lmx::ResText g_textReadMMIError(wxT("ReadMMIDataDlg"), wxT("errormsg"), wxT("Reading MMI data failed.\n$1"));

// Read first from a first-family drive: it decides how the other values read.
constexpr uint32_t kIdFirmwareVersion = 0x20101;

// Result codes of value replies.
constexpr int kResultNotAvailable = 40;
constexpr int kResultUnknownId = 1;
constexpr int kResultNoSuchParameter = 30;
// A reply about another id than the one awaited: a garbled one, asked for again.
constexpr int kResultWrongReply = CommResult::kIndexMismatch;
constexpr int kResultNoMMIEntry = 4204;
constexpr int kResultEndOfMMIList = 4203;

// The operating-panel gauge: 250 entries fill it.
constexpr double kMMIProgressPerEntry = 0.4;

// Tells the document that the values of a read have all arrived, in a value
// reply of the second family or of the first.
void PostReadComplete(InverterDocument* document, bool secondFamily)
{
    if (secondFamily) {
        SolmaraPostValueNotice(document, InverterDocument::kIdDeviceReadComplete);
        return;
    }
    DravonValueWxEvent notice;
    notice.GetValueBlock().SetId(InverterDocument::kIdDeviceReadComplete);
    notice.GetValueBlock().SetResult(0);
    wxPostEvent(document, notice);
}

// Borrows the document's running thread, if it has one, for the suspender's life.
void BorrowComThread(ConnectionSuspender& suspender, InverterDocument* document)
{
    if (document->HasDevicePort())
        suspender.TakeComThread(document);
}

// Runs a read dialog over the document's running thread, if it has one.
int RunBorrowedRead(wxWindow* parent, InverterDocument* document, bool identityOnly)
{
    ConnectionSuspender suspender(nullptr);
    BorrowComThread(suspender, document);
    int result = wxID_CANCEL;
    {
        ReadParametersDialog dialog(parent, document, suspender.GetComThread());
        lmx::ParameterIdList& ids = dialog.GetIdList();
        if (identityOnly) {
            ids.push_back(kIdFirmwareVersion);
            document->AddDeviceIdentityIds(ids);
        } else {
            if (document->IsDravon())
                ids.push_back(kIdFirmwareVersion);
            document->CollectReadIds(ids);
        }
        result = dialog.ShowModal();
    }
    if (result != wxID_OK)
        return result;
    // The identity read ends as a first-family read whatever the drive.
    if (identityOnly || document->IsDravon())
        PostReadComplete(document, false);
    else if (document->IsSolmara())
        PostReadComplete(document, true);
    return result;
}

} // namespace

ReadParametersDialog::ReadParametersDialog(wxWindow* parent, InverterDocument* document, InverterComThread* thread)
    : AccessParametersDialog(parent, thread), m_document(document)
{
    Connect(wxID_ANY, DravonValueWxEvent::EventType, wxCommandEventHandler(ReadParametersDialog::OnDravonValue));
    Connect(wxID_ANY, SolmaraValueWxEvent::EventType, wxCommandEventHandler(ReadParametersDialog::OnSolmaraValue));
}

lmx::ParameterObjectVector* ReadParametersDialog::GetParameterVector()
{
    return m_document != nullptr ? m_document->GetParameterVector() : nullptr;
}

wxString ReadParametersDialog::GetTitleText()
{
    return g_textReading.GetText();
}

bool ReadParametersDialog::DoTransferStep()
{
    if (m_position >= m_ids.size())
        return false;
    UpdateProgress();
    const uint32_t id = m_ids[m_position];
    return Queued(RequestParameterValue(GetComThread(), id), id, g_textReadError);
}

void ReadParametersDialog::OnDravonValue(wxCommandEvent& event)
{
    const ZSP::ValueBlock& block = static_cast<DravonValueWxEvent&>(event).GetValueBlock();
    HandleReply(event, block.GetId(), block.GetResult(), true);
}

void ReadParametersDialog::OnSolmaraValue(wxCommandEvent& event)
{
    const Solmara::ValueRecord& record = static_cast<SolmaraValueWxEvent&>(event).GetValueRecord();
    HandleReply(event, record.GetId(), record.GetResult(), false);
}

void ReadParametersDialog::HandleReply(wxCommandEvent& event, uint32_t id, int result, bool notAvailableSkips)
{
    // The late answer of an entry left behind is no answer about the one in work.
    if (IsLateReply(id) || IsFinished())
        return;
    if (!IsCurrentId(id)) {
        FailCurrent(kResultWrongReply, g_textReadError);
        return;
    }
    if (result == 0) {
        AcceptCurrent(event, m_document);
        return;
    }
    const bool unknownHere = m_document == nullptr || !m_document->ParameterExists(id);
    if ((notAvailableSkips && result == kResultNotAvailable) ||
        (unknownHere && (result == kResultUnknownId || result == kResultNoSuchParameter))) {
        SkipCurrent();
        return;
    }
    FailCurrent(result, g_textReadError);
}

ReadParameterListDialog::ReadParameterListDialog(wxWindow* parent, InverterDocument* document,
                                                 InverterComThread* thread)
    : AccessParametersDialog(parent, thread), m_document(document), m_progressTimer(this, NewControlId())
{
    Connect(wxID_ANY, SolmaraValueListWxEvent::EventType, wxCommandEventHandler(ReadParameterListDialog::OnValueList));
    Bind(wxEVT_TIMER, &ReadParameterListDialog::OnProgressTimer, this, m_progressTimer.GetId());
    m_progressTimer.Start(kProgressIntervalMs);
}

ReadParameterListDialog::~ReadParameterListDialog()
{
    m_progressTimer.Stop();
    UnreserveControlId(m_progressTimer.GetId());
}

lmx::ParameterObjectVector* ReadParameterListDialog::GetParameterVector()
{
    return m_document != nullptr ? m_document->GetParameterVector() : nullptr;
}

wxString ReadParameterListDialog::GetTitleText()
{
    return g_textReadingList.GetText();
}

bool ReadParameterListDialog::DoTransferStep()
{
    PulseProgress();
    return SolmaraSendReadParameterList(GetComThread(), this) ||
           FailTransfer(CommResult::kNoThread, wxString(), g_textReadListError);
}

void ReadParameterListDialog::OnProgressTimer(wxTimerEvent&)
{
    // The library counts its own progress while the one command runs.
    ShowConnectionProgress();
}

void ReadParameterListDialog::OnValueList(wxCommandEvent& event)
{
    if (IsFinished())
        return;
    m_progressTimer.Stop();
    const int result = static_cast<SolmaraValueListWxEvent&>(event).GetResult();
    if (result == 0) {
        if (m_document != nullptr)
            wxPostEvent(m_document, event);
        Finish(m_aborted ? wxID_CANCEL : wxID_OK);
        return;
    }
    // One command reads the whole list: there is nothing to retry.
    FailTransfer(result, wxString(), g_textReadListError);
}

ReadMMIDataDialog::ReadMMIDataDialog(wxWindow* parent, InverterDocument* document, const std::wstring& portText)
    : AccessParametersDialog(parent, portText), m_document(document)
{
    // One entry, so that the transfer starts; the position counts indexes.
    m_ids.push_back(0xE0000);
    Connect(wxID_ANY, DravonValueWxEvent::EventType, wxCommandEventHandler(ReadMMIDataDialog::OnValue));
}

lmx::ParameterObjectVector* ReadMMIDataDialog::GetParameterVector()
{
    static lmx::ParameterObjectVector empty;
    return &empty;
}

uint32_t ReadMMIDataDialog::GetCurrentId() const
{
    return ZSP::MMIIndexToId(m_position);
}

wxString ReadMMIDataDialog::GetTitleText()
{
    return g_textReadingMMI.GetText();
}

bool ReadMMIDataDialog::DoTransferStep()
{
    // Past 250 entries the gauge stays full.
    SetProgress(static_cast<int>(m_position * kMMIProgressPerEntry));
    // Past the last index an id can name the read ends, whatever the drive answers.
    if (m_position >= ZSP::kParameterIndexLimit)
        return false;
    const uint32_t id = ZSP::MMIIndexToId(m_position);
    return Queued(DravonRequestParameterValue(dynamic_cast<DravonComThread*>(GetComThread()), id), id,
                  g_textReadMMIError);
}

void ReadMMIDataDialog::OnValue(wxCommandEvent& event)
{
    if (IsFinished())
        return;
    const int result = static_cast<DravonValueWxEvent&>(event).GetValueBlock().GetResult();
    // The reply's id is not compared: the drive answers by index.
    switch (result) {
    case 0:
        AcceptCurrent(event, m_document);
        break;
    case kResultNoMMIEntry:
        SkipCurrent();
        break;
    case kResultEndOfMMIList:
        Finish(wxID_OK);
        break;
    default:
        FailCurrent(result, g_textReadMMIError);
        break;
    }
}

int ShowReadParametersDialog(wxWindow* parent, InverterDocument* document)
{
    if (document == nullptr)
        return wxID_ABORT;
    return RunBorrowedRead(parent, document, false);
}

int ShowReadParameterListDialog(wxWindow* parent, InverterDocument* document)
{
    if (document == nullptr)
        return wxID_ABORT;
    ConnectionSuspender suspender(nullptr);
    BorrowComThread(suspender, document);
    ReadParameterListDialog dialog(parent, document, suspender.GetComThread());
    // One entry, so that the transfer starts: the command reads the whole list.
    dialog.GetIdList().push_back(0);
    return dialog.ShowModal();
}

int ShowReadDeviceDataDialog(wxWindow* parent, InverterDocument* document)
{
    if (document == nullptr)
        return wxID_ABORT;
    return RunBorrowedRead(parent, document, true);
}

int ShowReadMMIDataDialog(wxWindow* parent, InverterDocument* document)
{
    if (document == nullptr)
        return wxID_ABORT;
    const std::wstring portText = document->GetDevicePort().ToString().ToStdWstring();
    ReadMMIDataDialog dialog(parent, document, portText);
    ConnectionSuspender suspender(document);
    return dialog.ShowModal();
}
