/*
 * Runs the document's side of a drive connection: it starts the communication thread, sends
 * requests and takes the replies as events. A connect answer leads through OnConnectInfo to a
 * posted read-all command; value replies then pass through OnValue into the parameter vector until
 * a completion id makes the document ready. After that the MMI entries are read one at a time,
 * each reply asking for the next. The connection state decides what a reply or a time-out means,
 * so the order in which it is set matters throughout.
 */
#include "src/documents/dravondocument.h"

#include "src/documents/familydocument_impl.h"

#include "common.wx/lmxinternalerror.h"
#include "common.wx/lmxmessagedialog.h"
#include "common.wx/lmxnumberparse.h"
#include "common.wx/lmxparameterkeys.h"
#include "common.wx/lmxrestext.h"
#include "common.wx/lmxstatusbar.h"
#include "src/base/appservices.h"
#include "src/base/backgroundreport.h"
#include "src/base/brandtexts.h"
#include "src/comm/dravoncommands.h"
#include "src/comm/dravoncomthread.h"
#include "src/comm/dravonreplyevents.h"
#include "src/comm/invertercommand.h"
#include "src/comm/zspdatatypes.h"
#include "src/comm/zspvalueids.h"
#include "src/documents/documentkeys.h"
#include "src/documents/errortexts.h"
#include "src/params/dravonparameterobjectvector.h"
#include "src/params/dravonparametertemplates.h"

#include <wx/app.h>
#include <wx/log.h>
#include <wx/textctrl.h>
#include <wx/tokenzr.h>

#include <algorithm>
#include <cstring>

// The template's member definitions come from the _impl header, so they are instantiated once here
// for this thread type.
template class FamilyDocument<DravonComThread>;
wxIMPLEMENT_DYNAMIC_CLASS(DravonDocument, InverterDocument);

namespace {

lmx::ResText g_textNoThreadMessage(wxT("Document"), wxT("NoThread.msg"), wxT("Unable to start communication thread"));
lmx::ResText g_textNoThreadTitle(wxT("Document"), wxT("NoThread.title"), wxT("Error"));

using lmx::kKeyValue;

constexpr lmx::ParameterId kIdSerialNumber = 0x50006;
constexpr lmx::ParameterId kIdProductName = 0x50020;
constexpr lmx::ParameterId kIdDeviceKind = 0x5000C;
constexpr lmx::ParameterId kIdStateWord = 0x70058;
constexpr lmx::ParameterId kIdErrorWord = 0x70075;
constexpr lmx::ParameterId kIdProfinetMarker = 0x700C1;
constexpr lmx::ParameterId kIdActiveDataSet = 0x700C2;
constexpr lmx::ParameterId kIdUserName = 0x200BD;
constexpr lmx::ParameterId kIdEtherCatOutput = 0x20077;
// 0x700C1 holds this when the firmware has no such entry.
constexpr uint32_t kNoProfinetEntry = 4711;
constexpr uint32_t kProfinetDevice = 21;
// The state word that asks for the error word, and the error word's bit that ends manual control.
constexpr uint32_t kStateFault = 5;
constexpr uint32_t kManualControlEnded = 0x100000;
constexpr unsigned kHighestStateNumber = 6;

uint32_t IdGroup(lmx::ParameterId id)
{
    // The upper 16 bits are the group and the lower 16 the entry: 0x700C1 is group 7, entry 0xC1.
    return id >> 16;
}

wxWindow* ApplicationTopWindow()
{
    // The cast gives null in a console program, and the parameter templates are then built without
    // a parent window.
    wxApp* app = dynamic_cast<wxApp*>(wxAppConsole::GetInstance());
    return app != nullptr ? app->GetTopWindow() : nullptr;
}

// Firmware versions compare as unsigned numbers: -1 (no valid version) is newer than every threshold.
bool IsBelow(int32_t version, uint32_t threshold)
{
    return static_cast<uint32_t>(version) < threshold;
}

// With the second family's files in the edition (its templates are there),
// the product entry names the brand's device and product, as a second-family
// document's does.
void NameTheProduct(DravonParameterObjectVector& parameters)
{
    if (brand::Text(brand::kFiles2).empty())
        return;
    parameters.SetValueString(kIdProductName, brand::Text(brand::kDevice), nullptr);
    parameters.CreateAndSetProperty(kIdProductName, documentkeys::kLabel,
                                    lm::Variant(GetApplicationText(wxT("DriveType")).ToStdWstring()),
                                    lmx::PropertyMap::SetMode::AssignOrCreate, nullptr);
}

} // namespace

DravonDocument::DravonDocument()
    : FamilyDocument(new DravonParameterObjectVector(),
                       new DravonParameterTemplates(ApplicationTopWindow())),
      m_connectTimer(this, kConnectTimerId)
{
    // The cast holds because the constructor above handed the base exactly this vector type.
    m_dravonParameters = static_cast<DravonParameterObjectVector*>(GetParameterVector());
    // The reply events' types are made at start-up in another file: bound here, not in a static table.
    wxEvtHandler::Connect(wxID_ANY, DravonConnectInfoWxEvent::EventType, wxCommandEventHandler(DravonDocument::OnConnectInfoEvent));
    wxEvtHandler::Connect(wxID_ANY, DravonValueWxEvent::EventType, wxCommandEventHandler(DravonDocument::OnValueEvent));
    Bind(wxEVT_TIMER, &DravonDocument::OnConnectTimeout, this, kConnectTimerId);
    BindWriteReplies();
}

DravonDocument::~DravonDocument()
{
    // Stopped before the thread is released, so no connect time-out fires while the document is
    // being torn down.
    m_connectTimer.Stop();
    ReleaseComThreadWhileDestroyed(50, 50);
}

// ---- The thread ----

bool DravonDocument::CreateComThread()
{
    // One thread per document: while one exists a second is refused, and OpenDevice then fails
    // without touching the running one.
    if (m_comThread != nullptr)
        return false;
    m_comThread = IsSimulator() ? CreateDravonComThreadUnchecked() : CreateDravonComThread();
    if (m_comThread == nullptr) {
        lmx::ShowMessageDialog(nullptr, g_textNoThreadMessage.GetText(), g_textNoThreadTitle.GetText(),
                               lmx::MD_ICON_WARNING | lmx::MD_OK);
        return false;
    }
    // A read of what the drive holds asked on an earlier thread never
    // answers on this one.
    m_heldControlReadPending = false;
    return true;
}

// ---- Connecting ----

bool DravonDocument::OpenDevice()
{
    if (!CreateComThread())
        return false;
    if (!StartComThread()) {
        ReleaseComThread(100, 50);
        return false;
    }
    // The scope buffers are handed over before the connect command goes out, so the thread has
    // them by the time the drive answers.
    if (GetScopeRawData() != nullptr && GetScopeNotifier() != nullptr)
        HandScopeToThread(m_comThread);
    return SendConnectCommand();
}

// True means only that the command was sent. The outcome comes through OnConnectInfo, which stops
// the timer, or through OnConnectTimeout when no answer arrives in time.
bool DravonDocument::SendConnectCommand()
{
    if (!DravonSendConnect(m_comThread, GetDevicePort().ToString().ToStdWstring(), nullptr))
        return false;
    m_connectTimer.StartOnce(GetDevicePort().IsBluetooth() ? kBluetoothConnectTimeoutMs : kConnectTimeoutMs);
    return true;
}

bool DravonDocument::OpenOnline(const std::wstring& portText)
{
    DevicePort port;
    port.Assign(portText);
    SetDevicePort(port);
    SetTitle(port.GetPortAndAddress());
    SetFilename(wxString(), true);
    SetConnectionState(StateOpening);
    UpdateAllViews();
    if (!OpenDevice())
        return false;
    // OnConnectInfo reads this state to tell a first connect from a regained link; in StateOpening
    // it would neither start the device read nor report a failure.
    SetConnectionState(StateConnectingAfterOpen);
    return true;
}

void DravonDocument::NotifyConnectionChanged()
{
    NotifyConnectionState();
}

// Derives the feature switches from firmware version, device kind and marker 0x700C1. Example: a
// ready, online GA/GB drive at 0x30054 without the marker reads 0 for it, which is not 4711, so
// the name feature is on; writing (from 0x30058) and extended names (from 0x3005A) are off. Call
// it again after a change of state or version, since nothing here follows those by itself.
void DravonDocument::UpdateFeatures()
{
    const int32_t version = m_firmwareVersion;
    const bool oldGAGB56 = IsBelow(version, 0x30056) && IsKindGAGB();
    const uint32_t profinet = Parameters().GetPropertyULong(kIdProfinetMarker, kKeyValue, 0);
    const bool ready = GetConnectionState() == StateReady;
    SetFeature(L"FeatureProfiNetName", lm::Variant(ready && IsOnline() &&
                                                   (profinet == kProfinetDevice ||
                                                    (oldGAGB56 && profinet != kNoProfinetEntry))));
    SetFeature(L"FeatureWriteProfiNetName", lm::Variant(!(IsBelow(version, 0x30058) && IsKindGAGB())));
    SetFeature(L"FeatureProfiNetNameExtended", lm::Variant(!(IsBelow(version, 0x3005A) && IsKindGAGB())));
    SetFeature(L"FeatureEthercatFile",
               lm::Variant(ready && IsDeviceDocument() && Parameters().Exists(kIdEtherCatOutput)));
}

void DravonDocument::OnConnectInfoEvent(wxCommandEvent& event)
{
    OnConnectInfo(static_cast<DravonConnectInfoWxEvent&>(event));
}

// Handles the first answer to a connect as well as later link changes. A nonzero result is a
// failure; whether it ends the connection depends on the state, and a document that is already
// ready keeps its values.
void DravonDocument::OnConnectInfo(DravonConnectInfoWxEvent& event)
{
    m_connectTimer.Stop();
    const int32_t result = event.GetCode();
    if (m_comThread != nullptr)
        FollowLinkState(result == 0);
    if (result == 0)
        ReadHeldControlAfterLinkRegained();
    if (result == 0) {
        NameTheProduct(Parameters());
        const wxString known = Parameters().GetPropertyText(kIdSerialNumber, kKeyValue, wxString());
        wxString answering;
        if (m_comThread != nullptr)
            m_comThread->GetDeviceIdentification(answering);
        // A known serial number that differs from the answering one means another drive is on the
        // port. The check stands before TakeIdentity so that the other drive's firmware and board
        // type do not enter this document. On a first connect the known number is empty and the
        // check passes.
        if (m_comThread != nullptr && !known.empty() && answering != known && !IsSimulator()) {
            HandOverPort();
            return;
        }
        TakeIdentity();
    }
    switch (GetConnectionState()) {
    case StateConnectingAfterOpen:
    case StateConnectingOnRequest:
        if (result != 0) {
            // Result 7 on an automatic port ends in a state of its own and without the message
            // that other failures show.
            if (result == 7 && GetDevicePort().IsAuto()) {
                AbortConnect(StateAutoPortFailed);
            } else {
                SetConnectionState(StateFailed);
                wxString message;
                ZSP::GetConnectErrorText(GetDevicePort().ToString(), message, result);
                // The answer may come while a dialog runs (one the user opened meanwhile).
                ReportErrorInBackground(GetDocumentWindow(), message);
                AbortConnect(StateEnded);
            }
            return;
        }
        SetConnectionState(StateReadingDevice);
        if (wxWindow* window = GetDocumentWindow()) {
            wxCommandEvent readAll(wxEVT_MENU, kReadAllCommandId);
            // Posted rather than called, so the read starts after this handler has finished and
            // StateReadingDevice has been shown to the views.
            wxPostEvent(window, readAll);
        }
        break;
    case StateReady:
        // An index other than -1 means the link was lost during an MMI read. RequestMMIData starts
        // it again from entry 0 rather than at the entry where it stopped.
        if (m_mmiReadIndex != -1)
            RequestMMIData();
        break;
    default:
        break;
    }
    UpdateAllViews();
    NotifyConnectionChanged();
}

void DravonDocument::HandOverPort()
{
    // The port text is copied first because the document's own port is cleared below. Disconnect
    // comes before the post, so the port has been given up when the window handles the command.
    const wxString portText = GetDevicePort().ToString();
    Disconnect();
    if (wxWindow* window = GetDocumentWindow())
        PostTextCommand(window, L"deviceconnect", portText);
    SetDevicePort(DevicePort());
    NameAfterSerialNumber();
    // The document stays usable as an offline document of the drive it held.
    SetConnectionState(StateReady);
    UpdateAllViews();
}

void DravonDocument::TakeIdentity()
{
    if (m_comThread == nullptr)
        return;
    const ZSP::Connection& connection = m_comThread->GetConnection();
    m_firmwareVersion = m_comThread->GetFirmwareVersion();
    m_boardType = connection.GetApplBoardType();
    // The loop below only sets bits, so those of a previously connected drive would survive a
    // reconnect without this.
    std::memset(m_deviceInfoBlock, 0, sizeof m_deviceInfoBlock);
    // Four sets of 200 bits, each in four 64-bit words: bit k in word k / 64.
    for (int set = 0; set < 4; ++set) {
        for (unsigned bit = 0; bit < ZSP::FeatureSet::kBits; ++bit) {
            if (connection.GetFeatureSet(set).Test(bit))
                m_deviceInfoBlock[set * 32 + bit / 8] |= static_cast<uint8_t>(1u << (bit % 8));
        }
    }
    ZSP::ApplBoardTypeToString(connection.GetApplBoardType(), m_deviceKindText);
    // An odd version such as 0x30057 gets the no-entry marker, which CollectReadIds in turn does
    // not request. The test for -1 is needed because -1 is odd too.
    if (m_firmwareVersion != -1 && (m_firmwareVersion & 1) != 0)
        Parameters().SetValueTimestamped(kIdProfinetMarker, kNoProfinetEntry, nullptr);
}

void DravonDocument::OnConnectTimeout(wxTimerEvent& /*event*/)
{
    // A ready document keeps its state here and just gets the report. Otherwise the views are
    // shown StateFailed before the report and StateEnded after it.
    if (GetConnectionState() != StateReady) {
        SetConnectionState(StateFailed);
        UpdateAllViews();
    }
    // The time-out may come while a dialog runs (a download the user opened meanwhile).
    if (!IsQuiet())
        ReportInBackground(GetDocumentWindow(), GetApplicationText(wxT("E100")));
    if (GetConnectionState() != StateReady) {
        SetConnectionState(StateEnded);
        UpdateAllViews();
    }
}

// ---- Requests ----

bool DravonDocument::RequestValue(uint32_t id)
{
    // The set lives for one request, so the same formula can be expanded again the next time it is
    // asked for.
    std::unordered_set<uint32_t> expanded;
    return RequestValueExpanding(id, expanded);
}

// Requests a value, or for a formula the values it is made from. The result speaks for the id
// itself: a formula answers false even when its parts were requested, because no reply will come
// under its own id.
bool DravonDocument::RequestValueExpanding(uint32_t id, std::unordered_set<uint32_t>& expanded)
{
    if (GetConnectionState() != StateReady || m_comThread == nullptr)
        return false;
    if (Parameters().HasProperty(id, wxT("request_ids"))) {
        // A formula may read itself or another formula that reads it: each
        // list is expanded once, so a cycle ends.
        if (!expanded.insert(id).second)
            return false;
        const wxString list = Parameters().GetPropertyText(id, wxT("request_ids"), wxString());
        for (const wxString& piece : wxStringTokenize(list, wxT("|"), wxTOKEN_STRTOK)) {
            unsigned long number = 0;
            // Base 0 lets the list mix notations: "0x70058|458840" names the same id twice. Pieces
            // that are not numbers are skipped.
            if (piece.ToULong(&number, 0))
                RequestValueExpanding(static_cast<uint32_t>(number), expanded);
        }
        return false;
    }
    // Groups 13 and 17 are kGroupControl and kGroupDocumentTexts, which are not requested from the
    // drive.
    if (IdGroup(id) == 13 || IdGroup(id) == 17)
        return false;
    if ((id == 0x90005 || id == 0x90006) && Parameters().Exists(kIdActiveDataSet))
        DravonRequestParameterValue(m_comThread, kIdActiveDataSet);
    return DravonRequestParameterValue(m_comThread, id);
}

bool DravonDocument::RequestValueHighPriority(lmx::ParameterId id)
{
    // Unlike RequestValue this does not expand formulas, so pass the id of a value the drive
    // itself holds.
    if (GetConnectionState() != StateReady || IdGroup(id) == 13)
        return false;
    return DravonRequestParameterValueHigh(m_comThread, id);
}

bool DravonDocument::RequestAllParameters()
{
    return DravonRequestParameterList(m_comThread);
}

bool DravonDocument::RequestListedValues()
{
    lmx::ParameterIdList ids;
    GetMotorParameterIds(ids);
    for (lmx::ParameterId id : ids)
        RequestValue(id);
    return true;
}

bool DravonDocument::RequestErrorHistory()
{
    return DravonRequestValueList(m_comThread);
}

// Builds the list for a full device read from the templates and the protocol's own ids. The marker
// 0x700C1 is left out for GA/GB drives below 0x30056 and for odd versions; UpdateFeatures copes
// with its absence.
void DravonDocument::CollectReadIds(lmx::ParameterIdList& ids)
{
    lmx::ParameterIdList collected;
    GetParameterTemplates()->GetActualValueIds(collected, static_cast<uint32_t>(m_firmwareVersion));
    ZSP::GetReadIdList(collected);
    const bool oldGAGB = IsBelow(m_firmwareVersion, 0x30056) && IsKindGAGB();
    const bool oddVersion = m_firmwareVersion != -1 && (m_firmwareVersion & 1) != 0;
    if (!oldGAGB && !oddVersion)
        collected.push_back(kIdProfinetMarker);
    for (lmx::ParameterId id : collected) {
        // A reconnect on request reads only what the document lacks.
        if (GetConnectionState() == StateConnectingOnRequest && Parameters().Exists(id))
            continue;
        ids.push_back(id);
    }
}

void DravonDocument::GetIdentificationIds(lmx::ParameterIdList& ids)
{
    const std::vector<unsigned> readable = GetActualValueIds();
    ids.insert(ids.end(), readable.begin(), readable.end());
    for (lmx::ParameterId id : {0x90001u, 0x90002u, 0x90005u, 0x90006u, 0x90003u, 0x30001u, 0x30002u, 0x30003u,
                                0x30004u, 0x3000Fu, 0x30005u, 0x80001u, 0x80002u, 0x80003u, 0x80004u, 0x80005u}) {
        // Unlike the actual values above, these ids are added just where the document already has
        // an entry for them.
        if (Parameters().Exists(id))
            ids.push_back(id);
    }
}

// ---- Value replies ----

void DravonDocument::OnValueEvent(wxCommandEvent& event)
{
    OnValue(static_cast<DravonValueWxEvent&>(event));
}

void DravonDocument::OnValue(DravonValueWxEvent& event)
{
    // A reply still queued when HandOverPort cleared the port belongs to a drive this document no
    // longer holds, and is dropped.
    if (!HasDevicePort())
        return;
    const ZSP::ValueBlock& block = event.GetValueBlock();
    const lmx::ParameterId id = block.GetId();
    if (id == kIdDeviceReadComplete) {
        FinishDeviceRead();
        return;
    }
    lmx::ModifiedOrCreatedCollector collector;
    const int result = block.GetResult();
    if (result == 0) {
        ImportValue(event, collector);
    } else {
        // A failed reply on a dead link ends a connect that is still under way, while a ready
        // document stays open and just announces the changed connection.
        if (!IsConnected()) {
            if (GetConnectionState() != StateReady) {
                AbortConnect(StateEnded);
                return;
            }
            NotifyConnectionChanged();
        }
        if (IdGroup(id) == 14 && m_mmiReadIndex != -1)
            ContinueMMIRead(result);
        // Group 22 takes its text from the data block even when the result is not 0.
        if (IdGroup(id) == 22) {
            wxString text;
            ZSP::CharsToString(reinterpret_cast<const char*>(block.Data()), ZSP::ValueBlock::kDataSize, text);
            Parameters().SetValueString(id, text, nullptr);
            NotifyParameterChanged(id);
        }
    }
    // Clears the modified marks the import has set, so code that tests them, such as
    // ImportParameterReply and ImportStateOrWord, has to run before this. The collected ids are
    // announced once, after the marks are gone.
    Parameters().MarkAllUnmodified(&collector.m_ids);
    NotifyParametersChanged(collector.m_ids);
}

// Completes the vector after the last value of a read. Control values and custom parameters come
// before CompileFormulas, so that formulas can refer to them. A repeated read of a ready document
// skips the middle block and is not marked as unsaved again.
void DravonDocument::FinishDeviceRead()
{
    NoteDriveRead();
    Parameters().ApplyConversions(nullptr);
    // With the entry gone, RequestValueExpanding no longer asks for it along with 0x90005 and
    // 0x90006.
    if (!HasTwoDataSets())
        Parameters().Remove(kIdActiveDataSet);
    CreateControlValues();
    LoadCustomParameters(nullptr, wxFileName(wxT("resources/customParameter.xml")));
    LoadCustomParameters(nullptr, wxFileName(wxT("resources/customParameter.online.xml")));
    CompileFormulas();
    if (GetConnectionState() != StateReady) {
        UpdateSchematicFile();
        // Set before UpdateFeatures, which keeps two of its features off in any other state.
        SetConnectionState(StateReady);
        UpdateFeatures();
        // Closing it asks: the values were read, never saved.
        SetDocumentSaved(false);
        Modify(true);
        UpdateAllViews();
        UpdateFactorySettingsFile();
    }
    RequestMMIData();
}

void DravonDocument::ImportValue(const DravonValueWxEvent& event, lmx::ModifiedOrCreatedCollector& collector)
{
    const ZSP::ValueBlock& block = event.GetValueBlock();
    const lmx::ParameterId id = block.GetId();
    const uint32_t group = IdGroup(id);
    DravonDriveState drive;
    drive.firmwareVersion = static_cast<uint32_t>(m_firmwareVersion);
    drive.deviceKind = m_deviceKindText;
    drive.boardType = m_boardType;
    // A block that carries no format number (0) is read with layout 2.
    drive.layoutVersion = block.GetFormat() != 0 ? block.GetFormat() : 2;
    const DravonValueBlock bytes{block.Data(), ZSP::ValueBlock::kDataSize};
    switch (group) {
    // Group 1 replies are announced as changed, but no value is imported from them.
    case 1:
        lmx::AddUniqueId(collector.m_ids, id);
        break;
    case 2:
        Parameters().ImportValueBlock(id, bytes, drive, &collector);
        ImportParameterReply(id, collector);
        break;
    case 6:
        Parameters().ImportValueBlock(id, bytes, drive, &collector);
        UpdateParameterProperties(id);
        break;
    case 7:
        Parameters().ImportValueBlock(id, bytes, drive, &collector);
        ImportStateOrWord(id, collector);
        break;
    case 9: {
        Parameters().ImportValueBlock(id, bytes, drive, &collector);
        const lmx::ParameterIdList changed = collector.m_ids;
        for (lmx::ParameterId changedId : changed)
            UpdateParameterProperties(changedId);
        break;
    }
    case 14:
        Parameters().ImportValueBlock(id, bytes, drive, &collector);
        // An unchanged entry read again does not mark the document as modified, and a simulated
        // drive's entries do not mark it at all.
        if (!collector.m_ids.empty() && !IsSimulator())
            Modify(true);
        // Each successful reply asks for the next entry; without this step the read would stop
        // after one.
        if (m_mmiReadIndex != -1)
            ContinueMMIRead(0);
        break;
    case 22:
    case 24:
        Parameters().ImportValueBlock(id, bytes, drive, &collector);
        NotifyParameterChanged(id);
        break;
    case 3:
    case 4:
    case 5:
    case 8:
    case 10:
    case 11:
    case 12:
    case 19:
    case 20:
    case 21:
    case 25:
        Parameters().ImportValueBlock(id, bytes, drive, &collector);
        break;
    default:
        break;
    }
}

void DravonDocument::ImportParameterReply(lmx::ParameterId id, lmx::ModifiedOrCreatedCollector& collector)
{
    if (id == kIdUserName)
        NotifyParameterChanged(id);
    if (id == kIdDataSetSelector)
        NotifyParameterChanged(kIdDataSetsChanged);
    // The mark has to be read before the wildcard call below clears it. A new default name can
    // alter how other parameters are shown, hence the refresh of all.
    if (id == kIdDeviceName && Parameters().IsPropertyModified(id, wxT("def_name"))) {
        NotifyAllParametersChanged();
        NotifyParameterChanged(kIdGroupsChanged);
    }
    FollowGroupNameLabel(id);
    // Remembered before the marks are cleared. If the document already held 50 as a modified value
    // and the drive answers 50, the import may collect nothing; the id is then added by hand so
    // that views drop the mark, without the document counting as changed.
    const bool stillModified = Parameters().IsPropertyModified(id, kKeyValue);
    Parameters().MarkPropertyUnmodified(id, wxT("*"));
    UpdateParameterProperties(id);
    if (!collector.m_ids.empty()) {
        if (!IsSimulator())
            Modify(true);
    } else if (stillModified) {
        lmx::AddUniqueId(collector.m_ids, id);
    }
}

void DravonDocument::ImportStateOrWord(lmx::ParameterId id, lmx::ModifiedOrCreatedCollector& collector)
{
    if (id == kIdStateWord) {
        lmx::AddUniqueId(collector.m_ids, id);
        // State 5 asks for the error word, whose reply comes back into this function; there bit
        // 0x100000 makes the document give back manual control.
        if (Parameters().GetPropertyULong(id, kKeyValue, 0) == kStateFault)
            RequestValue(kIdErrorWord);
    }
    if (id == kIdActiveDataSet && Parameters().IsPropertyModified(id, kKeyValue)) {
        UpdateParameterProperties(0x20067);
        UpdateParameterProperties(0x2006A);
    }
    if (id == kIdErrorWord && (Parameters().GetPropertyULong(id, kKeyValue, 0) & kManualControlEnded) != 0)
        GiveBackWhatTheDriveEnded();
}

// ---- The MMI read ----

void DravonDocument::RequestMMIData()
{
    if (IsSimulator()) {
        m_mmiReadIndex = -1;
        return;
    }
    m_progressRange = kMMIProgressRange;
    m_progressValue = kMMIProgressStart;
    UpdateAllViews();
    m_mmiReadIndex = 0;
    DravonRequestParameterValue(m_comThread, ZSP::MMIIndexToId(0));
}

bool DravonDocument::RequestNextMMIEntry()
{
    // The index moves on even if the request then fails, and ContinueMMIRead uses it to tell a
    // failed request from the end of the table, where the id is 0.
    ++m_mmiReadIndex;
    const uint32_t id = ZSP::MMIIndexToId(static_cast<unsigned>(m_mmiReadIndex));
    return id != 0 && DravonRequestParameterValue(m_comThread, id);
}

void DravonDocument::EndMMIRead()
{
    m_mmiReadIndex = -1;
    m_progressRange = 0;
    UpdateAllViews();
    NotifyParameterChanged(kIdMMIReadEnded);
}

// Takes the result of one entry and decides how the read goes on. Out of range ends it and
// reserved entries are stepped over. Other errors leave the index as it is, so OnConnectInfo can
// restart the read once the link is back.
void DravonDocument::ContinueMMIRead(int result)
{
    if (result == ZSP::kResultMMIIndexOutOfRange)
        return EndMMIRead();
    if (result != 0 && result != ZSP::kResultMMIIndexReserved)
        return;
    // Past the last index there is nothing more to ask for.
    if (!RequestNextMMIEntry() && ZSP::MMIIndexToId(static_cast<unsigned>(m_mmiReadIndex)) == 0)
        return EndMMIRead();
    // Reserved entries carry no value, so they do not move the gauge.
    if (result == ZSP::kResultMMIIndexReserved)
        return;
    // The gauge never runs past its end, however many entries the drive has.
    if (m_progressValue < static_cast<uint32_t>(kMMIProgressRange))
        ++m_progressValue;
    if (m_progressValue % 10 == 0)
        UpdateAllViews();
}

// ---- Display ----

void DravonDocument::ShowActualState(wxTextCtrl* field)
{
    if (field == nullptr)
        return;
    const uint32_t state = Parameters().GetPropertyULong(kIdStateWord, kKeyValue, 0);
    // Also guards the colour table below, which has one entry for each state from 0 to 6. Raising
    // kHighestStateNumber needs another colour there.
    if (state > kHighestStateNumber) {
        field->SetValue(wxString());
        field->SetBackgroundColour(*wxWHITE);
        field->UnsetToolTip();
        // Shown once per document; the drive reports it again on every refresh.
        if (!m_stateWordReported) {
            m_stateWordReported = true;
            lmx::ReportDefaultCase(state, __FILE__, __LINE__);
        } else {
            wxLogDebug(wxT("Device state %u out of range"), state);
        }
        return;
    }
    const bool connected = IsConnected();
    // A lost link leaves the drive in a state nobody can see: the field says so, not the last state it told.
    const bool linkLost = !connected && GetControl().IsLinkLost();
    field->SetValue(linkLost ? GetLinkLostText() : GetParameterTemplates()->GetIndexText(state));
    if (connected) {
        static const wxColour kColours[] = {{255, 128, 0}, {255, 128, 0}, {152, 255, 152}, {0, 255, 0},
                                            {0, 255, 255}, {255, 64, 64}, {255, 128, 0}};
        field->SetBackgroundColour(kColours[state]);
        // The text colour doubles as a record of the look last set: black for connected, light
        // grey for not. The tool tip is therefore removed just once, on the change to connected.
        if (field->GetForegroundColour() != *wxBLACK) {
            field->SetForegroundColour(*wxBLACK);
            field->UnsetToolTip();
        }
    } else {
        if (field->GetForegroundColour() != *wxLIGHT_GREY) {
            field->SetBackgroundColour(*wxWHITE);
            field->SetForegroundColour(*wxLIGHT_GREY);
        }
        const wxString tip = linkLost ? GetLinkLostText() : lmx::StatusBar::GetDisconnectedText();
        // Compared first so that a refresh with the same text does not set the tip anew.
        if (field->GetToolTipText() != tip)
            field->SetToolTip(tip);
    }
    field->Refresh();
    field->Update();
}

// ---- Identity ----

bool DravonDocument::IsKindGAGB() const
{
    // A missing kind entry reads as an empty text, so the three kind tests then all answer false.
    return Parameters().GetPropertyText(kIdDeviceKind, kKeyValue, wxString()) == wxT("GA/GB");
}

bool DravonDocument::IsKindGD() const
{
    return Parameters().GetPropertyText(kIdDeviceKind, kKeyValue, wxString()) == wxT("GD");
}

bool DravonDocument::IsKindGDS() const
{
    return Parameters().GetPropertyText(kIdDeviceKind, kKeyValue, wxString()) == wxT("GDS");
}

void DravonDocument::GetDeviceInfoBlock(uint8_t (&block)[kDeviceInfoBlockSize])
{
    // The parameter is a reference to an array, so sizeof gives the full block size; with a plain
    // pointer it would give the pointer's size.
    std::memcpy(block, m_deviceInfoBlock, sizeof block);
}

// ---- Filled by the work on writes, commands, formulas and the EtherCAT export ----

