#include "src/paramviews/writeparametersdialog.h"

#include "common.wx/lmxconsole.h"
#include "common.wx/lmxinternalerror.h"
#include "common.wx/lmxmessagedialog.h"
#include "common.wx/lmxrestext.h"
#include "src/base/appservices.h"
#include "src/comm/commresults.h"
#include "src/comm/dravoncommands.h"
#include "src/comm/dravoncomthread.h"
#include "src/comm/dravonreplyevents.h"
#include "src/comm/zsptableops.h"
#include "src/comm/zspvalueids.h"
#include "src/documents/devicebrand.h"
#include "src/documents/errortexts.h"
#include "src/documents/inverterdocument.h"
#include "src/documents/lookuptableblock.h"
#include "src/family2/solmaracommands.h"
#include "src/family2/solmaracomthread.h"
#include "src/family2/solmaraparameterobjectvector.h"
#include "src/family2/solmarareplyevents.h"
#include "src/kit/connectionsuspender.h"
#include "src/params/dravonparameterobjectvector.h"
#include "src/params/solmaraids.h"

#include <wx/defs.h>
#include <wx/stockitem.h>

#include <algorithm>

#include <memory>

namespace {

lmx::ResText g_textWriting(wxT("WriteParametersDlg"), wxT("writing"), wxT("Writing parameters"));
lmx::ResText g_textWriteError(wxT("WriteParametersDlg"), wxT("errormsg"), wxT("Writing parameter failed!\n$1"));
lmx::ResText g_textLeftOut(wxT("WriteParametersDlg"), wxT("leftout"),
                           wxT("Not written: the access level cannot write these entries.\n$1"));
lmx::ResText g_textUnwritten(wxT("WriteParametersDlg"), wxT("unwritten"),
                             wxT("The transfer ended before all values were written.\n"
                                 "Not written or not confirmed: $1 of $2 values, listed below."));

constexpr int kResultNotAvailable = 40;
// The drive's "address not accessible".
constexpr int kResultNotAccessible = CommResult::kFirstDeviceError;
constexpr unsigned kGroupParameter = 2;
constexpr unsigned kGroupMMI = 14;
// The lookup table's header and its values.
constexpr unsigned kGroupLookupHeader = 24;
constexpr unsigned kGroupLookupValues = 25;
// Read last in a version read: its answer tells that all values are in.
constexpr uint32_t kIdVersionReadEnd = 0x1000B;
// Written first to a second-family drive on a connection of its own.
const lmx::ParameterIdList kStandardLeadIds = {0x20009, 0x2000A};
const lmx::ParameterIdList kELeadIds = {0x2006D, 0x2006E};

unsigned IdGroup(uint32_t id)
{
    return id >> 16;
}

// The index of a parameter id, read as a signed number.
int32_t IndexOf(uint32_t id)
{
    return static_cast<int16_t>(id & 0xFFFF);
}

// A lookup-table value other than the block's own id: no entry of its own,
// it goes in the block written under that id, which stands for the table.
bool IsInLookupBlock(uint32_t id)
{
    return (IdGroup(id) == kGroupLookupHeader || IdGroup(id) == kGroupLookupValues) && id != lookuptable::kBlockId;
}

void RemoveIds(std::vector<uint32_t>& ids, const std::function<bool(int32_t)>& removed)
{
    ids.erase(std::remove_if(ids.begin(), ids.end(),
                             [&](uint32_t id) { return IdGroup(id) == kGroupParameter && removed(IndexOf(id)); }),
              ids.end());
}

struct WriteOutcome {
    int result = wxID_CANCEL;
    writeparameters::Unwritten unwritten;
};

// The dialog's run, with the link given back to the document once it ends.
WriteOutcome RunDialogOnLink(InverterDocument* document, wxWindow* parent, const WriteParametersRequest& request)
{
    ConnectionSuspender suspender(nullptr);
    std::unique_ptr<WriteParametersDialog> dialog;
    lmx::ParameterIdList ids;
    if (document != nullptr && document->IsOnline()) {
        suspender.TakeComThread(document);
        dialog = std::make_unique<WriteParametersDialog>(parent, request.parameters, document,
                                                         suspender.GetComThread(), request.accessLevel,
                                                         request.deviceAccessLevel);
    } else {
        std::wstring port = request.portText.ToStdWstring();
        if (port.empty())
            port = writeparameters::ChoosePort(suspender, parent, request.family);
        if (port.empty())
            return {};
        dialog = std::make_unique<WriteParametersDialog>(parent, request.parameters, port, request.accessLevel,
                                                         request.deviceAccessLevel);
        // A second-family drive takes these first, even when they come again later.
        if (document != nullptr && document->HasDevicePort()) {
            if (document->IsSolmaraStandard())
                ids = kStandardLeadIds;
            else if (document->IsSolmaraE())
                ids = kELeadIds;
        }
    }
    ids.insert(ids.end(), request.ids.begin(), request.ids.end());
    dialog->GetIdList().assign(ids.begin(), ids.end());
    dialog->NameAsLeftOut(request.leftOut);
    // Nothing left to write: the transfer ends at once, and what the level
    // left out is named all the same.
    if (ids.empty())
        dialog->NameLeftOut();
    WriteOutcome outcome;
    outcome.result = dialog->ShowModal();
    if (request.written != nullptr)
        request.written->assign(dialog->GetWrittenIds().begin(), dialog->GetWrittenIds().end());
    // However it ended early (an error answered with Abort, the dialog's own
    // Abort, a drive gone silent, a failure), what it left unwritten is named.
    if (outcome.result != wxID_OK)
        outcome.unwritten = dialog->GetUnwritten();
    return outcome;
}

int RunWriteParametersDialog(InverterDocument* document, wxWindow* parent, const WriteParametersRequest& request)
{
    const WriteOutcome outcome = RunDialogOnLink(document, parent, request);
    writeparameters::NameUnwritten(parent, outcome.unwritten);
    return outcome.result;
}

void ReportUnexpectedSource(int line)
{
    lmx::ReportDefaultCase(0, "src/writeparametersdialog", line);
}

} // namespace

namespace writeparameters {

bool FilterIdsByVersion(std::vector<uint32_t>& ids, const std::vector<int32_t>& versions, VersionKind kind,
                        int accessLevel)
{
    constexpr int kLevelTakingEverything = 3;
    if (accessLevel >= kLevelTakingEverything)
        return true;
    switch (kind) {
    case VersionKind::Standard: {
        if (versions.size() < 2)
            return false;
        const int32_t a = versions[0];
        const int32_t b = versions[1];
        if (a == b + 100)
            return true;
        RemoveIds(ids, [&](int32_t index) {
            const int32_t number = index % 100;
            return number > 50 || (number >= 15 && a != b);
        });
        return true;
    }
    case VersionKind::E: {
        if (versions.size() < 3)
            return false;
        const int32_t a = versions[0];
        const int32_t b = versions[1];
        if (a == versions[2])
            return true;
        RemoveIds(ids, [&](int32_t index) {
            const int32_t digit = index / 100 - (index / 1000) * 10;
            if (digit == 6 || digit == 7 || digit == 9)
                return true;
            return a != b && ((digit >= 2 && digit <= 5) || digit == 8);
        });
        return true;
    }
    case VersionKind::Neither:
        break;
    }
    return false;
}

std::wstring ChoosePort(ConnectionSuspender& suspender, wxWindow* parent, int family)
{
    const wxString prompt = GetApplicationText(wxT("ConnectDlgComPort"));
    if (IsBatchMode() && suspender.GetPortText().empty()) {
        lmx::ConsoleError(prompt + wxT(" ") + wxGetStockLabel(wxID_CANCEL, wxSTOCK_NOFLAGS));
        return std::wstring();
    }
    return suspender.SelectPort(parent, GetApplicationText(wxT("ConnectDlgTitle")), prompt, family, 0);
}

void NameUnwritten(wxWindow* parent, const Unwritten& unwritten)
{
    if (unwritten.names.empty())
        return;
    const wxString text = g_textUnwritten.Format(wxString::Format(wxT("%zu"), unwritten.names.size()),
                                                 wxString::Format(wxT("%zu"), unwritten.planned));
    if (IsBatchMode()) {
        wxString lines = text;
        for (const wxString& name : unwritten.names)
            lines += wxT("\n") + name;
        lmx::ConsoleError(lines);
        return;
    }
    // A long list scrolls under the message instead of stretching the box.
    lmx::ShowErrorMessage(parent, text, &unwritten.names, lmx::MD_ICON_WARNING | lmx::MD_OK);
}

} // namespace writeparameters

WriteParametersDialog::WriteParametersDialog(wxWindow* parent, InverterParameterObjectVector* source,
                                             const std::wstring& portText, int32_t writeFlag, int32_t recordKind)
    : AccessParametersDialog(parent, portText), m_source(source), m_ownConnection(true),
      m_simulator(DevicePort(wxString(portText)).IsSimulator()), m_writeFlag(writeFlag), m_recordKind(recordKind)
{
    BindReplies();
}

WriteParametersDialog::WriteParametersDialog(wxWindow* parent, InverterParameterObjectVector* source,
                                             InverterDocument* document, InverterComThread* thread,
                                             int32_t writeFlag, int32_t recordKind)
    : AccessParametersDialog(parent, thread), m_source(source), m_document(document),
      m_simulator(document != nullptr && document->GetDevicePort().IsSimulator()), m_writeFlag(writeFlag),
      m_recordKind(recordKind)
{
    BindReplies();
}

void WriteParametersDialog::BindReplies()
{
    Connect(wxID_ANY, DravonParameterSetWxEvent::EventType,
            wxCommandEventHandler(WriteParametersDialog::OnDravonParameterSet));
    Connect(wxID_ANY, SolmaraParameterSetWxEvent::EventType,
            wxCommandEventHandler(WriteParametersDialog::OnSolmaraParameterSet));
    Connect(wxID_ANY, SolmaraValueWxEvent::EventType,
            wxCommandEventHandler(WriteParametersDialog::OnSolmaraVersionValue));
    Connect(wxID_ANY, DravonValueWxEvent::EventType, wxCommandEventHandler(WriteParametersDialog::OnDravonDriveRecord));
}

lmx::ParameterObjectVector* WriteParametersDialog::GetParameterVector()
{
    return m_source;
}

wxString WriteParametersDialog::GetTitleText()
{
    return g_textWriting.GetText();
}

writeparameters::VersionKind WriteParametersDialog::GetVersionKind() const
{
    if (m_source != nullptr && m_source->IsSolmaraStandard())
        return writeparameters::VersionKind::Standard;
    if (m_source != nullptr && m_source->IsSolmaraE())
        return writeparameters::VersionKind::E;
    return writeparameters::VersionKind::Neither;
}

bool WriteParametersDialog::PrepareTransfer()
{
    if (m_source == nullptr || !(m_source->IsDravon() || m_source->IsSolmara())) {
        ReportUnexpectedSource(__LINE__);
        return false;
    }
    if (IsDriveSuitable())
        return true;
    ReportError(this, GetApplicationText(wxT("E414")));
    return false;
}

bool WriteParametersDialog::IsDriveSuitable() const
{
    if (m_source->IsDravon()) {
        const auto* thread = dynamic_cast<const DravonComThread*>(GetComThread());
        return IsDeviceBrandAccepted(thread != nullptr ? thread->GetDeviceBrand() : wxString());
    }
    const auto* thread = dynamic_cast<const SolmaraComThread*>(GetComThread());
    if (thread == nullptr)
        return false;
    const auto driveId = static_cast<uint32_t>(thread->GetDriveId());
    return m_source->IsSolmaraE() ? Solmara::IsEDriveId(driveId & 0xFFFF) : Solmara::IsStandardDriveId(driveId);
}

bool WriteParametersDialog::RequestVersionValues()
{
    if (m_source == nullptr || m_source->IsDravon() || (m_document != nullptr && m_document->IsConnected()))
        return true;
    lmx::ParameterIdList ids;
    switch (GetVersionKind()) {
    case writeparameters::VersionKind::Standard:
        ids = {0x2000E, 0x20025, kIdVersionReadEnd};
        break;
    case writeparameters::VersionKind::E:
        ids = {0x20072, 0x200F0, 0x20276, kIdVersionReadEnd};
        break;
    case writeparameters::VersionKind::Neither:
        ReportUnexpectedSource(__LINE__);
        Finish(wxID_CANCEL);
        return false;
    }
    m_versions.clear();
    m_awaitingVersions = true;
    if (!SolmaraRequestValues(GetComThread(), ids)) {
        m_awaitingVersions = false;
        FailStep(CommResult::kNoThread, ids.front(), g_textWriteError);
    }
    return false;
}

bool WriteParametersDialog::DoTransferStep()
{
    // The plan: built, read against the drive, checked whole, then written.
    if (m_firstStep) {
        m_firstStep = false;
        if (!RequestVersionValues())
            return true;
    }
    if (!m_planBuilt) {
        m_planBuilt = true;
        LeaveOutWhatTheLevelCannotWrite();
    }
    if (!m_driveRecordsRead && !ReadDriveRecords())
        return true;
    if (!m_valuesChecked) {
        m_valuesChecked = true;
        LeaveOutWhatTheDriveProtects();
        if (!CheckValuesBeforeWriting())
            return false;
        NameLeftOut();
    }
    while (AdvanceToWritableId()) {
        const uint32_t id = m_ids[m_position];
        switch (IdGroup(id)) {
        case kGroupParameter:
            if (m_source != nullptr && m_source->IsSolmara()) {
                if (!IsWordWritten(id))
                    return WriteSolmaraParameter(id);
                // It went with the word of an earlier field.
                lmx::AddUniqueId(m_doneIds, id);
                ++m_position;
                break;
            }
            return WriteDravonParameter(id);
        case kGroupMMI:
            return WriteMMIEntry(id);
        default:
            if (id == lookuptable::kBlockId)
                return SendLookupTable(id);
            // The table's other ids are parts of the block sent for its first id.
            ++m_position;
            break;
        }
    }
    return false;
}

bool WriteParametersDialog::ReadDriveRecords()
{
    // The simulator holds no records of its own: it takes every value.
    if (!ReadsRecordsAhead() || m_simulator || m_source == nullptr ||
        !(m_source->IsDravon() || m_source->IsSolmara())) {
        m_driveRecordsRead = true;
        return true;
    }
    if (!m_readingDriveRecords) {
        m_readingDriveRecords = true;
        m_driveRecords = std::make_unique<DravonParameterObjectVector>();
        m_solmaraDriveRecords.clear();
        m_recordIds.clear();
        m_recordPosition = 0;
        for (uint32_t id : m_ids) {
            if (!m_source->Exists(id))
                continue;
            // A second-family drive is asked for the parameter it is sent: a
            // packed field travels in its whole parameter's word.
            if (IdGroup(id) == kGroupParameter)
                lmx::AddUniqueId(m_recordIds, m_source->IsSolmara() ? Solmara::GetRequestId(id) : id);
            else if (IdGroup(id) == kGroupMMI && m_source->IsDravon())
                lmx::AddUniqueId(m_recordIds, id);
        }
    }
    return RequestNextDriveRecord();
}

void WriteParametersDialog::LeaveOutWhatTheLevelCannotWrite()
{
    if (m_source == nullptr || !m_source->IsDravon() || ZSP::TakesMMIWriteMode(m_recordKind, m_simulator))
        return;
    LeaveOut([](uint32_t id) { return IdGroup(id) == kGroupMMI; });
}

void WriteParametersDialog::NameAsLeftOut(const std::vector<uint32_t>& ids)
{
    m_leftOut.insert(m_leftOut.end(), ids.begin(), ids.end());
}

void WriteParametersDialog::LeaveOut(const std::function<bool(uint32_t)>& cannotGo)
{
    for (uint32_t id : m_ids)
        if (cannotGo(id))
            m_leftOut.push_back(id);
    m_ids.erase(std::remove_if(m_ids.begin(), m_ids.end(), cannotGo), m_ids.end());
}

bool WriteParametersDialog::IsProtectedByDrive(uint32_t id) const
{
    const InverterParameterObjectVector* drive = GetDriveRecords();
    return IdGroup(id) == kGroupMMI && drive->Exists(id) && drive->GetPropertyLong(id, wxT("pwl_wr"), 0) > m_writeFlag;
}

void WriteParametersDialog::LeaveOutWhatTheDriveProtects()
{
    // A first-family drive states in each panel entry's record the level a
    // write of it needs; the source's own values were chosen by their levels
    // already.
    const InverterParameterObjectVector* drive = GetDriveRecords();
    if (m_source == nullptr || !m_source->IsDravon() || drive == nullptr || drive == m_source)
        return;
    LeaveOut([this](uint32_t id) { return IsProtectedByDrive(id); });
}

wxArrayString WriteParametersDialog::NamesOf(const std::vector<uint32_t>& ids)
{
    wxArrayString names;
    for (uint32_t id : ids)
        names.Add(GetParameterName(id));
    return names;
}

void WriteParametersDialog::NameLeftOut()
{
    if (m_leftOut.empty())
        return;
    const wxString text = g_textLeftOut.Format(wxJoin(NamesOf(m_leftOut), wxT('\n'), wxT('\0')));
    if (IsBatchMode())
        lmx::ConsoleOutput(text);
    else
        lmx::ShowMessageDialog(this, text, GetTitleText(), lmx::MD_ICON_INFORMATION | lmx::MD_OK);
}

bool WriteParametersDialog::RequestNextDriveRecord()
{
    if (m_recordPosition >= m_recordIds.size()) {
        m_readingDriveRecords = false;
        m_driveRecordsRead = true;
        return true;
    }
    const uint32_t id = m_recordIds[m_recordPosition];
    NoteRequestSent();
    const bool queued = m_source->IsSolmara()
                            ? SolmaraRequestParameterValue(GetComThread(), id)
                            : DravonRequestParameterValue(dynamic_cast<DravonComThread*>(GetComThread()), id);
    if (!queued)
        FailStep(CommResult::kNoThread, id, g_textWriteError);
    return false;
}

void WriteParametersDialog::OnSolmaraDriveRecord(const Solmara::ValueRecord& record)
{
    if (IsFinished() || m_recordPosition >= m_recordIds.size())
        return;
    const uint32_t id = m_recordIds[m_recordPosition];
    if (record.GetResult() != 0 || record.GetId() != id) {
        RetryOrRefuseDriveRecord(record.GetResult());
        return;
    }
    m_solmaraDriveRecords[id] = Solmara::ParameterRecord::FromData(record.Data());
    ContinueAfterDriveRecord();
}

void WriteParametersDialog::RetryOrRefuseDriveRecord(int result)
{
    const uint32_t id = m_recordIds[m_recordPosition];
    // A reply that carries another record is a garbled one.
    const int cause = result != 0 ? result : CommResult::kIndexMismatch;
    // What the drive answers for a record it does not have; its other
    // refusals (a busy drive) are named as they are.
    const bool lacking = cause == CommResult::kUndefined || cause == kResultNotAccessible ||
                         cause == CommResult::kMMIIndexOutOfRange || cause == CommResult::kMMIIndexReserved;
    if (++m_recordFailures <= kSilentRetries) {
        if (m_aborted)
            Finish(wxID_CANCEL);
        else
            RequestNextDriveRecord();
        return;
    }
    const InverterDocument::ParameterError error = lacking ? InverterDocument::ErrorUnknownParameter
                                                           : InverterDocument::ToParameterError(cause);
    wxArrayString refusals;
    refusals.Add(InverterDocument::GetErrorText(error, NameOfRecord(id)));
    FailRefusedValues(refusals);
}

wxString WriteParametersDialog::NameOfRecord(uint32_t recordId)
{
    if (m_source->IsSolmara())
        for (uint32_t id : m_ids)
            if (IdGroup(id) == kGroupParameter && Solmara::GetRequestId(id) == recordId)
                return GetParameterName(id);
    return GetParameterName(recordId);
}

void WriteParametersDialog::ContinueAfterDriveRecord()
{
    ++m_recordPosition;
    m_recordFailures = 0;
    if (m_aborted) {
        Finish(wxID_CANCEL);
        return;
    }
    if (!RequestNextDriveRecord())
        return;
    NoteRequestSent();
    if (!DoTransferStep())
        Finish(wxID_OK);
}

void WriteParametersDialog::OnDravonDriveRecord(wxCommandEvent& event)
{
    if (!m_readingDriveRecords || m_source->IsSolmara() || IsFinished() || m_recordPosition >= m_recordIds.size())
        return;
    const ZSP::ValueBlock& block = static_cast<DravonValueWxEvent&>(event).GetValueBlock();
    const uint32_t id = m_recordIds[m_recordPosition];
    if (block.GetId() != id || block.GetResult() != 0) {
        RetryOrRefuseDriveRecord(block.GetResult());
        return;
    }
    // Only the record of that very entry says what the drive takes for it.
    bool taken = false;
    if (IdGroup(id) == kGroupMMI) {
        ZSP::MMIRecord record;
        std::copy(block.Data(), block.Data() + ZSP::RecordBase::kSize, record.Bytes());
        taken = record.IsValid() && ZSP::MMIIndexToId(record.GetIndex()) == id &&
                m_driveRecords->ImportMMIData(record, nullptr);
    } else {
        ZSP::ParameterRecord record;
        std::copy(block.Data(), block.Data() + ZSP::RecordBase::kSize, record.Bytes());
        taken = ZSP::ParameterIndexToId(record.GetIndex()) == id && m_driveRecords->ImportParameter(record, nullptr);
    }
    if (!taken) {
        RetryOrRefuseDriveRecord(0);
        return;
    }
    ContinueAfterDriveRecord();
}

bool WriteParametersDialog::ReadsRecordsAhead() const
{
    return m_ownConnection || (m_document != nullptr && !m_document->HasRecordsOfPresentLink());
}

bool WriteParametersDialog::DriveHas(uint32_t id) const
{
    // Records read ahead: the reads refused what the drive lacks.
    if (ReadsRecordsAhead() || m_document == nullptr ||
        (IdGroup(id) != kGroupParameter && IdGroup(id) != kGroupMMI))
        return true;
    const InverterParameterObjectVector* drive = m_document->GetParameterVector();
    return drive == nullptr || drive == m_source || drive->Exists(id);
}

const InverterParameterObjectVector* WriteParametersDialog::GetDriveRecords() const
{
    if (m_document != nullptr && !ReadsRecordsAhead())
        return m_document->GetParameterVector();
    return m_driveRecords.get();
}

bool WriteParametersDialog::CheckValuesBeforeWriting()
{
    wxArrayString refusals;
    for (uint32_t id : m_ids) {
        const wxString refusal = ZSP::IsWritableValueId(id) ? RefusalOf(id) : wxString();
        if (!refusal.empty())
            refusals.Add(refusal);
    }
    return refusals.empty() || FailRefusedValues(refusals);
}

wxString WriteParametersDialog::RefusalOf(uint32_t id)
{
    if (m_source == nullptr)
        return wxString();
    if (id == lookuptable::kBlockId) {
        lookuptable::Block block{};
        lmx::ParameterId refusedId = 0;
        if (lookuptable::BuildBlock(m_source, block, refusedId))
            return wxString();
        return InverterDocument::GetErrorText(InverterDocument::ToParameterError(lookuptable::kResultValueNotHeld),
                                              GetParameterName(refusedId));
    }
    // What the source lacks is reported when its turn comes.
    if (!m_source->Exists(id))
        return wxString();
    if (!DriveHas(id))
        return InverterDocument::GetErrorText(InverterDocument::ErrorUnknownParameter, GetParameterName(id));
    if (IsValueHeld(id))
        return wxString();
    return InverterDocument::GetErrorText(InverterDocument::ErrorInvalidValue, GetParameterName(id));
}

bool WriteParametersDialog::IsValueHeld(uint32_t id) const
{
    // A first-family record is addressed by its id: a file whose "index" names
    // another parameter is refused rather than written there.
    const auto* records = dynamic_cast<const DravonParameterObjectVector*>(m_source);
    if (records != nullptr && (IdGroup(id) == kGroupMMI || IdGroup(id) == kGroupParameter) &&
        !records->IsRecordAddressConsistent(id))
        return false;
    if (IdGroup(id) == kGroupMMI)
        return records != nullptr && records->CanWriteMMIEntry(id);
    if (IdGroup(id) != kGroupParameter)
        return true;
    // The drive's own limits, where the connected document holds them.
    const InverterParameterObjectVector* drive = GetDriveRecords();
    std::vector<const wxChar*> keys{wxT("value")};
    // A first-family record carries the second data set too, unless the parameter has only one.
    if (m_source->IsDravon() && !m_source->GetPropertyBool(id, wxT("no_data_set"), false))
        keys.push_back(wxT("value_2"));
    for (const wxChar* key : keys)
        if (!m_source->CanWriteValue(id, m_source->GetPropertyValue(id, key, lm::Variant()), drive))
            return false;
    // A second-family drive's own record gives its limits as the words it
    // takes, a packed field's those of the whole word it travels in.
    const uint32_t sent = Solmara::GetRequestId(id);
    const auto record = m_solmaraDriveRecords.find(sent);
    const auto* words = dynamic_cast<const SolmaraParameterObjectVector*>(m_source);
    return record == m_solmaraDriveRecords.end() || words == nullptr ||
           words->IsWordWithinDriveLimits(sent, record->second);
}

bool WriteParametersDialog::FailRefusedValues(const wxArrayString& refusals)
{
    wxString text;
    for (const wxString& refusal : refusals) {
        if (!text.empty())
            text += wxT("\n");
        text += refusal;
    }
    ReportFailure(g_textWriteError.Format(text));
    Finish(wxID_CANCEL);
    return false;
}

bool WriteParametersDialog::WriteDravonParameter(uint32_t id)
{
    auto* source = dynamic_cast<DravonParameterObjectVector*>(m_source);
    ZSP::ParameterRecord record;
    // A value the source lacks is not sent as a record of zeros.
    if (source == nullptr || !source->Exists(id) || !source->ExportParameter(id, record))
        return FailStep(CommResult::kUnknownType, id, g_textWriteError);
    return Queued(DravonSendSetParameter(dynamic_cast<DravonComThread*>(GetComThread()), record, m_writeFlag,
                                         m_recordKind),
                  id, g_textWriteError);
}

bool WriteParametersDialog::IsWordWritten(uint32_t id) const
{
    // Other parameters that stand twice go twice.
    return SolmaraParameterObjectVector::IsPacked(id) && m_wordsWritten.count(Solmara::GetRequestId(id)) != 0;
}

bool WriteParametersDialog::WentToTheDrive(uint32_t id) const
{
    return std::find(m_doneIds.begin(), m_doneIds.end(), id) != m_doneIds.end() || IsWordWritten(id);
}

writeparameters::Unwritten WriteParametersDialog::GetUnwritten()
{
    writeparameters::Unwritten unwritten;
    // Nothing taken and every request answered: the drive holds what it held.
    // A write whose reply was lost or garbled may have changed it unseen.
    if (m_doneIds.empty() && !AnOutcomeIsUnknown())
        return unwritten;
    std::vector<uint32_t> left;
    std::vector<uint32_t> planned;
    for (uint32_t id : m_ids) {
        if (!ZSP::IsWritableValueId(id) || IsInLookupBlock(id) ||
            std::find(planned.begin(), planned.end(), id) != planned.end())
            continue;
        planned.push_back(id);
        if (!WentToTheDrive(id))
            left.push_back(id);
    }
    unwritten.planned = planned.size();
    // Lines of a list: the names without the colon a message puts after them.
    for (const wxString& name : NamesOf(left)) {
        wxString line = name;
        name.EndsWith(wxT(":"), &line);
        unwritten.names.Add(line);
    }
    return unwritten;
}

bool WriteParametersDialog::PutWordIntoDocument(uint32_t driveId)
{
    for (size_t at = m_position; at < m_ids.size(); ++at) {
        const uint32_t field = m_ids[at];
        if (IdGroup(field) != kGroupParameter || Solmara::GetRequestId(field) != driveId || !m_source->Exists(field))
            continue;
        const lm::Variant value = m_source->GetPropertyValue(field, wxT("value"), lm::Variant());
        // A value the document refuses is not replaced by the drive's old one.
        if (m_document->SetParameterProperty(field, wxT("value"), value, false, nullptr, -1) !=
            InverterDocument::ErrorNone) {
            wxArrayString refusals;
            refusals.Add(InverterDocument::GetErrorText(InverterDocument::ErrorInvalidValue, GetParameterName(field)));
            return FailRefusedValues(refusals);
        }
    }
    return true;
}

bool WriteParametersDialog::WriteSolmaraParameter(uint32_t id)
{
    const lmx::ParameterObjectVector* from = m_source;
    const uint32_t driveId = Solmara::GetRequestId(id);
    if (m_document != nullptr) {
        // The document keeps the values in step; the drive gets the word once,
        // from the send below, whose reply this dialog judges.
        if (!PutWordIntoDocument(driveId))
            return false;
        from = m_document->GetParameterVector();
    }
    const auto* vector = dynamic_cast<const SolmaraParameterObjectVector*>(from);
    uint16_t word = 0;
    if (vector == nullptr || !vector->EncodeValue(driveId, word))
        return FailStep(CommResult::kUnknownType, id, g_textWriteError);
    const auto value = static_cast<int16_t>(word);
    // The reply names the parameter sent: a packed field's whole parameter.
    return Queued(SolmaraSendSetParameter(GetComThread(), driveId, &value, nullptr), id, driveId, g_textWriteError);
}

bool WriteParametersDialog::WriteMMIEntry(uint32_t id)
{
    auto* source = dynamic_cast<DravonParameterObjectVector*>(m_source);
    ZSP::MMIRecord record;
    if (source == nullptr || !source->Exists(id) || !source->ExportMMIData(id, record))
        return FailStep(CommResult::kUnknownType, id, g_textWriteError);
    return Queued(DravonSendSetMMIData(dynamic_cast<DravonComThread*>(GetComThread()), record, m_recordKind), id,
                  g_textWriteError);
}

bool WriteParametersDialog::SendLookupTable(uint32_t id)
{
    lookuptable::Block block{};
    lmx::ParameterId refusedId = 0;
    if (!lookuptable::BuildBlock(m_source, block, refusedId))
        return FailStep(lookuptable::kResultValueNotHeld, refusedId, g_textWriteError);
    return Queued(lookuptable::QueueOnThread(dynamic_cast<DravonComThread*>(GetComThread()), block), id,
                  g_textWriteError);
}

void WriteParametersDialog::OnDravonParameterSet(wxCommandEvent& event)
{
    const ZSP::ValueBlock* block = CurrentWriteReply(event, g_textWriteError);
    if (block == nullptr)
        return;
    if (block->GetResult() == 0)
        AcceptCurrent(event, m_document);
    else if (block->GetResult() == kResultNotAvailable)
        SkipCurrent();
    else
        FailCurrent(block->GetResult(), g_textWriteError);
}

void WriteParametersDialog::OnSolmaraParameterSet(wxCommandEvent& event)
{
    const Solmara::ValueRecord& record = static_cast<SolmaraParameterSetWxEvent&>(event).GetValueRecord();
    // The thread's reply names the parameter it was sent. One this transfer
    // does not owe answers a request of another's (a write of the document's
    // still under way when the document lent its thread) and says nothing of
    // what the drive made of this transfer's writes.
    if (!Owes(record.GetId()))
        return;
    // The drive answers for the parameter it was sent, an element's whole
    // parameter. The late answer of an entry left behind is no answer about
    // the one in work.
    const uint32_t current = GetCurrentId();
    const bool answersCurrent = current != 0 && Solmara::GetRequestId(current) == record.GetId();
    if (IsLateReply(record.GetId(), answersCurrent) || IsFinished())
        return;
    if (record.GetResult() == 0) {
        // A packed parameter's word carried all its fields.
        m_wordsWritten.insert(record.GetId());
        AcceptCurrent(event, m_document);
    } else {
        FailCurrent(record.GetResult(), g_textWriteError);
    }
}

void WriteParametersDialog::OnSolmaraVersionValue(wxCommandEvent& event)
{
    const Solmara::ValueRecord& record = static_cast<SolmaraValueWxEvent&>(event).GetValueRecord();
    if (m_readingDriveRecords) {
        OnSolmaraDriveRecord(record);
        return;
    }
    if (!m_awaitingVersions || IsFinished())
        return;
    if (record.GetResult() != 0) {
        m_awaitingVersions = false;
        FailStep(record.GetResult(), record.GetId(), g_textWriteError);
        return;
    }
    if (record.GetId() != kIdVersionReadEnd) {
        m_versions.push_back(Solmara::ParameterRecord::FromData(record.Data())[Solmara::ParameterRecord::Value]);
        if (m_aborted)
            Finish(wxID_CANCEL);
        return;
    }
    m_awaitingVersions = false;
    // An Abort pressed while the version was read ends the write before anything is written.
    if (m_aborted) {
        Finish(wxID_CANCEL);
        return;
    }
    if (!writeparameters::FilterIdsByVersion(m_ids, m_versions, GetVersionKind(), GetAccessLevel())) {
        Finish(wxID_CANCEL);
        return;
    }
    NoteRequestSent();
    if (!DoTransferStep())
        Finish(wxID_OK);
}

namespace {

// The documents and the windows write through this dialog.
const bool g_installed = [] {
    documentdialogs::InstallWriteParameters(RunWriteParametersDialog);
    return true;
}();

} // namespace

int ShowWriteParametersDialog(InverterDocument* document, wxWindow* parent, const WriteParametersRequest& request)
{
    return documentdialogs::WriteParametersDialog(document, parent, request);
}

void SetWriteParametersDialog(WriteParametersDialogFunction dialog)
{
    documentdialogs::InstallWriteParameters(dialog ? std::move(dialog)
                                                   : WriteParametersDialogFunction(RunWriteParametersDialog));
}
