/*
 * Runs a drive connection as a chain of posted events. OpenDevice creates and starts the thread,
 * queues the connect and starts a timer; the reply or the time-out then decides how the attempt
 * ends. A good reply settles the variant, compares serial numbers and posts the read command,
 * whose value replies are decoded into the parameter vector. The end marker of that read moves the
 * document to StateReady, and only in that state do the single-value requests go out. The
 * connection state is shared by all these steps, so the order in which it changes matters.
 */
#include "src/documents/solmaradocument.h"

#include "src/documents/familydocument_impl.h"

#include "common.wx/lmxconsole.h"
#include "common.wx/lmxmessagedialog.h"
#include "common.wx/lmxparameterkeys.h"
#include "common.wx/lmxrestext.h"
#include "src/base/appservices.h"
#include "src/base/backgroundreport.h"
#include "src/base/brandtexts.h"
#include "src/comm/invertercommand.h"
#include "src/comm/zspdatatypes.h"
#include "src/documents/documentkeys.h"
#include "src/documents/errortexts.h"
#include "src/family2/solmaracommands.h"
#include "src/family2/solmaracomthread.h"
#include "src/family2/solmaraparameterobjectvector.h"
#include "src/family2/solmaraparametertemplates.h"
#include "src/family2/solmarareplyevents.h"
#include "src/params/solmaraids.h"

#include <wx/app.h>
#include <wx/docview.h>
#include <wx/log.h>

// Provides the instantiation that the header's extern template declaration refers to; without it
// the users of that header would not link.
template class FamilyDocument<SolmaraComThread>;
wxIMPLEMENT_DYNAMIC_CLASS(SolmaraDocument, InverterDocument);

namespace {

lmx::ResText g_textNoThreadMessage(wxT("Document"), wxT("NoThread.msg"), wxT("Unable to start communication thread"));
lmx::ResText g_textNoThreadTitle(wxT("Document"), wxT("NoThread.title"), wxT("Error"));

using lmx::kKeyValue;
const wxString& kKeyLabel = documentkeys::kLabel;

// The ids each variant's derived rules start from.
constexpr lmx::ParameterId kIdStandardRulesStart = 0x2000E;
constexpr lmx::ParameterId kIdERulesStart = 0x20072;
constexpr uint32_t kControlGroup = 13;
// Value replies are decoded only for ids of these groups' range.
constexpr lmx::ParameterId kFirstDecodedId = 0x10000;
// These bounds span groups 1 to 23, since 0x17FFFF >> 16 is 0x17; a new group above 23 needs a
// higher bound as well as a case in DecodeRecord.
constexpr lmx::ParameterId kLastDecodedId = 0x17FFFF;

// The group is what stands above the low 16 bits: 0x70058 gives 7 and 0xD005E gives 13, the
// control group.
uint32_t IdGroup(lmx::ParameterId id)
{
    return id >> 16;
}

wxWindow* ApplicationTopWindow()
{
    // The cast yields null when the running application is not a GUI one; the templates then get a
    // null window.
    wxApp* app = dynamic_cast<wxApp*>(wxAppConsole::GetInstance());
    return app != nullptr ? app->GetTopWindow() : nullptr;
}

// The application's template of E-variant files; null when the brand offers none.
wxDocTemplate* Product3Template(wxDocManager* manager)
{
    if (manager == nullptr)
        return nullptr;
    for (wxDocTemplate* docTemplate : manager->GetTemplatesVector()) {
        if (docTemplate->GetDocumentName() == wxT("Product3"))
            return docTemplate;
    }
    return nullptr;
}

// Errors of a batch run go to the console only: nothing may wait for a person.
void ReportDocumentError(wxWindow* parent, const wxString& text)
{
    if (IsBatchMode())
        lmx::ConsoleError(text);
    else
        ReportError(parent, text);
}

} // namespace

int ShowDocumentMessage(wxWindow* parent, const wxString& message, const wxString& caption, lmx::MessageStyle style,
                        int safeAnswer)
{
    if (IsBatchMode()) {
        lmx::ConsoleError(message);
        return safeAnswer;
    }
    return lmx::ShowMessageDialog(parent, message, caption, style);
}

SolmaraDocument::SolmaraDocument()
    : FamilyDocument(new SolmaraParameterObjectVector(), nullptr), m_connectTimer(this, kConnectTimerId)
{
    // A typed pointer to the same vector the base was given, so the cast holds only while the base
    // keeps that object. It is not deleted here.
    m_solmaraParameters = static_cast<SolmaraParameterObjectVector*>(GetParameterVector());
    // The reply events' types are made at start-up in another file: bound here, not in a static table.
    wxEvtHandler::Connect(wxID_ANY, SolmaraConnectInfoWxEvent::EventType,
                          wxCommandEventHandler(SolmaraDocument::OnConnectInfoEvent));
    wxEvtHandler::Connect(wxID_ANY, SolmaraValueWxEvent::EventType, wxCommandEventHandler(SolmaraDocument::OnValueEvent));
    wxEvtHandler::Connect(wxID_ANY, SolmaraValueListWxEvent::EventType,
                          wxCommandEventHandler(SolmaraDocument::OnValueListEvent));
    Bind(wxEVT_TIMER, &SolmaraDocument::OnConnectTimeout, this, kConnectTimerId);
    BindOperationReplies();
}

SolmaraDocument::~SolmaraDocument()
{
    // The timer goes first, so that no time-out starts a second ending of the connection while the
    // thread is being released.
    m_connectTimer.Stop();
    ReleaseComThreadWhileDestroyed(50, 50);
}

// ---- The thread ----

bool SolmaraDocument::CreateComThread()
{
    // An existing thread is never replaced: the caller gets false without a message and has to
    // release the old one first.
    if (m_comThread != nullptr)
        return false;
    m_comThread = IsSimulator() ? CreateSolmaraComThread() : CreateSolmaraComThreadIfAvailable();
    if (m_comThread == nullptr) {
        ShowDocumentMessage(nullptr, g_textNoThreadMessage.GetText(), g_textNoThreadTitle.GetText(),
                            lmx::MD_ICON_WARNING | lmx::MD_OK, wxID_OK);
        return false;
    }
    // A speed 0 an earlier thread had on its way was delivered or reported when that thread ended.
    m_speedZeroOnItsWay = false;
    return true;
}

// ---- Connecting ----

bool SolmaraDocument::OpenDevice()
{
    if (!CreateComThread())
        return false;
    if (!StartComThread()) {
        // A thread that did not start must not stay behind, because CreateComThread refuses as
        // long as m_comThread is set.
        ReleaseComThread(100, 50);
        return false;
    }
    // A recording made before a disconnect goes on into the same store on the new thread.
    if (GetScopeRawData() != nullptr && GetScopeNotifier() != nullptr)
        HandScopeToThread(m_comThread);
    return SendConnectCommand();
}

// The base release tells whether what the drive was still owed got through. Only then are the
// speed and the run command settled; after a failed release they stay on record, and the next
// document on this drive takes them over in SendConnectCommand.
bool SolmaraDocument::ReleaseComThread(int tries, int waitMs)
{
    const bool delivered = FamilyDocument::ReleaseComThread(tries, waitMs);
    if (delivered && m_speedZeroOwedAtRelease)
        NoteSpeedTakenBack();
    // Cleared after a failed release too: the flag speaks of this one release only.
    m_speedZeroOwedAtRelease = false;
    if (delivered)
        NoteReleaseDelivered();
    return delivered;
}

bool SolmaraDocument::SendConnectCommand()
{
    // A speed 0 an earlier document on this drive still owed goes before any start of this one.
    TakeOverOwedSpeed();
    // Its stop that did not go is owed too: the drive may still run on its run command.
    TakeOverOwedStop();
    if (!SolmaraSendConnect(m_comThread, GetDevicePort().ToString().ToStdWstring()))
        return false;
    // Started only once the connect is queued, so a refused command causes no later time-out
    // message. OnConnectInfo stops it.
    m_connectTimer.StartOnce(kConnectTimeoutMs);
    return true;
}

bool SolmaraDocument::OpenOnPort(const wxString& portText)
{
    DevicePort port;
    port.Assign(portText.ToStdWstring());
    SetDevicePort(port);
    SetTitle(port.GetPortAndAddress());
    SetFilename(wxString(), true);
    SetConnectionState(StateOpening);
    // Shows the opening state before the thread is created and started.
    UpdateAllViews();
    if (!OpenDevice())
        return false;
    // Setting this after the connect was queued is early enough: the reply is an event of the GUI
    // thread and cannot be handled before this method returns. OnConnectInfo needs this state to
    // start the first read.
    SetConnectionState(StateConnectingAfterOpen);
    return true;
}

void SolmaraDocument::NotifyStateChanged()
{
    NotifyConnectionState();
}

void SolmaraDocument::PostDeviceReadComplete()
{
    // The marker takes the way of a value reply instead of a direct call, so OnValue handles it in
    // turn with the replies posted before it.
    SolmaraPostValueNotice(this, kIdDeviceReadComplete);
}

// The flag, the vector's copy of it and the templates have to change together. Once templates are
// set, OnConnectInfo no longer chooses a variant, so a document read from a file keeps the one its
// file named.
void SolmaraDocument::UseVariant(bool isE)
{
    m_isE = isE;
    Parameters().SetE(isE);
    if (isE)
        SetParameterTemplates(new SolmaraEParameterTemplates(ApplicationTopWindow()));
    else
        SetParameterTemplates(new SolmaraParameterTemplates(ApplicationTopWindow()));
}

void SolmaraDocument::OnConnectInfoEvent(wxCommandEvent& event)
{
    OnConnectInfo(static_cast<SolmaraConnectInfoWxEvent&>(event));
}

void SolmaraDocument::OnConnectInfo(SolmaraConnectInfoWxEvent& event)
{
    m_connectTimer.Stop();
    // A reply posted before the thread was released or lent out belongs to nobody now.
    if (m_comThread == nullptr)
        return;
    const int32_t result = event.GetResult();
    // Told of failures as well as successes, and before any of the early returns below.
    FollowLinkState(result == 0);
    if (result == 0) {
        // Without templates this is the first connect, and the drive id decides. ChooseVariant
        // does its work inside this condition, so the order of the two tests matters.
        if (GetParameterTemplates() == nullptr && !ChooseVariant(m_comThread->GetDriveId())) {
            SetConnectionState(StateFailed);
            ReportDocumentError(GetDocumentWindow(), GetApplicationText(wxT("E414")));
            AbortConnect(StateEnded);
            return;
        }
        // On false HandOverPort has already set the state and updated the views, and the thread is
        // released; nothing below may run.
        if (!CheckIdentification())
            return;
    }
    // Replies in other states, such as one for a document that is already ready, start no new read
    // and only refresh the views and the state.
    if (GetConnectionState() == StateConnectingAfterOpen || GetConnectionState() == StateConnectingOnRequest) {
        if (result != 0) {
            SetConnectionState(StateFailed);
            wxString message;
            ZSP::GetConnectErrorText(GetDevicePort().ToString(), message, result);
            // The answer may come while a dialog runs (one the user opened meanwhile).
            ReportErrorInBackground(GetDocumentWindow(), message);
            AbortConnect(StateEnded);
            return;
        }
        SetConnectionState(StateReadingDevice);
        // Posted, so the read begins after this handler has shown the new state. Without a window
        // no read is requested here.
        if (wxWindow* window = GetDocumentWindow()) {
            wxCommandEvent readAll(wxEVT_MENU, kReadAllCommandId);
            wxPostEvent(window, readAll);
        }
    }
    UpdateAllViews();
    NotifyStateChanged();
}

bool SolmaraDocument::ChooseVariant(int32_t driveId)
{
    const uint32_t word = static_cast<uint32_t>(driveId);
    // Negative ids are refused before the word is tested, since the cast turns them into large
    // positive numbers.
    if (driveId < 0 || !(Solmara::IsStandardDriveId(word) || Solmara::IsEDriveId(word)))
        return false;
    // The standard test has precedence should an id satisfy both.
    const bool isE = !Solmara::IsStandardDriveId(word);
    if (isE) {
        // Where the brand offers no such template, the document keeps the one it has and still
        // becomes an E document.
        if (wxDocTemplate* product3 = Product3Template(GetDocumentManager()))
            SetDocumentTemplate(product3);
    }
    UseVariant(isE);
    // An E id is shown without its low byte: a word of 0x0512 would read 0x05, and as a standard
    // id 0x0512.
    const wxString idText = isE ? wxString::Format(wxT("0x%02X"), word >> 8) : wxString::Format(wxT("0x%04X"), word);
    Parameters().SetValueString(kIdDriveId, idText, nullptr);
    Parameters().SetValueString(kIdDeviceName, brand::Text(isE ? brand::kDevice3 : brand::kDevice2), nullptr);
    Parameters().CreateAndSetProperty(kIdDeviceName, kKeyLabel, lm::Variant(GetApplicationText(wxT("DriveType")).ToStdWstring()),
                                      lmx::PropertyMap::SetMode::AssignOrCreate, nullptr);
    return true;
}

// An empty stored number means that no drive was read yet, so whichever answers is accepted and
// its number kept. A simulator is not compared; its number simply replaces the stored one.
bool SolmaraDocument::CheckIdentification()
{
    const wxString known = Parameters().GetPropertyText(kIdSerialNumber, kKeyValue, wxString());
    wxString answering;
    m_comThread->GetDeviceIdentification(answering);
    if (!known.empty() && answering != known && !IsSimulator()) {
        HandOverPort();
        return false;
    }
    Parameters().SetValueString(kIdSerialNumber, answering, nullptr);
    return true;
}

// The order matters: the port text is copied before the port is cleared, and the thread is
// released before the window is asked to connect, so that the port is free for whoever opens it
// next.
void SolmaraDocument::HandOverPort()
{
    const wxString portText = GetDevicePort().ToString();
    ReleaseComThread(100, 50);
    if (wxWindow* window = GetDocumentWindow())
        PostTextCommand(window, L"deviceconnect", portText);
    // From here on OnValue and OnValueList drop replies that are still queued, because the
    // document has no port.
    SetDevicePort(DevicePort());
    NameAfterSerialNumber();
    // The document stays usable as an offline document of the drive it held.
    SetConnectionState(StateReady);
    UpdateAllViews();
}

void SolmaraDocument::OnConnectTimeout(wxTimerEvent& /*event*/)
{
    // The connect never answered: the attempt ends as the first family's does.
    if (GetConnectionState() == StateReady)
        return;
    // The failed state is visible before the message appears; the attempt is ended only after the
    // report.
    SetConnectionState(StateFailed);
    UpdateAllViews();
    // The time-out may come while a dialog runs (a download the user opened meanwhile).
    const wxString text = GetApplicationText(wxT("E100"));
    if (IsBatchMode() || IsQuiet()) {
        ReportDocumentError(GetDocumentWindow(), text);
    } else {
        lmx::ConsoleError(text);
        ReportInBackground(GetDocumentWindow(), text);
    }
    AbortConnect(StateEnded);
}

// ---- Value replies ----

void SolmaraDocument::OnValueEvent(wxCommandEvent& event)
{
    OnValue(static_cast<SolmaraValueWxEvent&>(event));
}

void SolmaraDocument::OnValue(SolmaraValueWxEvent& event)
{
    if (!HasDevicePort())
        return;
    const lmx::ParameterId id = event.GetValueRecord().GetId();
    // Tested before the decoding, because the marker's id 0x10001 lies in the decoded range and
    // would otherwise pass as a group 1 value.
    if (id == kIdDeviceReadComplete) {
        FinishDeviceRead();
        return;
    }
    // Asked before the result is looked at: the call also ends the read back, which has to happen
    // for a failed read too.
    const bool outrun = IsOutrunReadBack(id);
    if (event.GetResult() != 0) {
        HandleFailedRead();
        return;
    }
    if (id < kFirstDecodedId || id > kLastDecodedId || outrun)
        return;
    lmx::ModifiedOrCreatedCollector collector;
    DecodeRecord(id, event, collector);
    TakeChanges(collector.m_ids, true);
}

void SolmaraDocument::DecodeRecord(lmx::ParameterId id, const SolmaraValueWxEvent& event,
                                   lmx::ModifiedOrCreatedCollector& collector)
{
    const Solmara::RecordData& data = event.GetValueRecord().Data();
    switch (IdGroup(id)) {
    // Group 1 replies carry nothing that is decoded here; the id is only passed on as changed.
    case 1:
        lmx::AddUniqueId(collector.m_ids, id);
        break;
    case 2:
    case 6:
        Parameters().DecodeValue(id, Solmara::ParameterRecord::FromData(data), &collector);
        break;
    // From here on a record can fill several parameters at once, which is why the decoder gets no
    // id and the collector reports what changed.
    case 5:
        Parameters().DecodeDriveInfo(Solmara::DriveInfoRecord::FromData(data), &collector);
        break;
    case 7:
        // A fresh state word ends the time in which the old one may still show a trip that was
        // reset. Its id is added by hand, so that listeners are told even when the word is the
        // same as before.
        if (id == kIdStateWord) {
            m_stateWordBeforeReset = false;
            lmx::AddUniqueId(collector.m_ids, id);
        }
        Parameters().DecodeDriveStatus(Solmara::DriveStatusRecord::FromData(data), &collector);
        break;
    case 23:
        Parameters().DecodeDriveVariables(Solmara::DriveVariablesRecord::FromData(data), &collector);
        break;
    default:
        break;
    }
}

// Values that came from the drive are not the user's edits, so their marks are cleared first.
// Listeners are notified last and then find the dependent properties already updated.
void SolmaraDocument::TakeChanges(const lmx::ParameterIdList& ids, bool followUp)
{
    Parameters().MarkAllUnmodified(&ids);
    if (followUp) {
        for (lmx::ParameterId id : ids)
            UpdateParameterProperties(id);
    }
    NotifyParametersChanged(ids);
}

void SolmaraDocument::HandleFailedRead()
{
    if (IsConnected())
        return;
    // A ready document keeps its values and only tells its state; one still connecting has nothing
    // to fall back on, and its attempt ends.
    if (GetConnectionState() == StateReady)
        NotifyStateChanged();
    else
        AbortConnect(StateEnded);
}

void SolmaraDocument::FinishDeviceRead()
{
    // These two steps follow every completed read, also a refresh of a ready document. The rest
    // belongs to the end of a connect and runs once for it.
    NoteDriveRead();
    InitControlValues();
    if (GetConnectionState() == StateReady)
        return;
    UpdateSchematicFile();
    // Opens the way for RequestValue and RequestValueHighPriority, which refuse in any other
    // state.
    SetConnectionState(StateReady);
    if (m_isE)
        UpdateDerivedValuesE(kIdERulesStart);
    else
        UpdateDerivedValuesStandard(kIdStandardRulesStart);
    // Closing it asks: the values were read, never saved.
    SetDocumentSaved(false);
    Modify(true);
    UpdateAllViews();
    SetFeature(L"FactorySettings", lm::Variant(true));
}

void SolmaraDocument::OnValueListEvent(wxCommandEvent& event)
{
    OnValueList(static_cast<SolmaraValueListWxEvent&>(event));
}

void SolmaraDocument::OnValueList(SolmaraValueListWxEvent& event)
{
    if (!HasDevicePort())
        return;
    if (event.GetResult() != 0) {
        HandleFailedRead();
        return;
    }
    lmx::ModifiedOrCreatedCollector collector;
    Parameters().ApplyParameterList(event.GetValues(), &collector);
    // No follow-up for each id here: during a connect FinishDeviceRead runs the variant's rules
    // once the values are in.
    TakeChanges(collector.m_ids, false);
}

// ---- Requests ----

bool SolmaraDocument::RequestValue(uint32_t id)
{
    // Control group ids such as 0xD005E are refused in every state; false means that nothing was
    // queued.
    if (GetConnectionState() != StateReady || IdGroup(id) == kControlGroup)
        return false;
    return SolmaraRequestParameterValue(m_comThread, id);
}

bool SolmaraDocument::RequestValueHighPriority(lmx::ParameterId id)
{
    if (GetConnectionState() != StateReady || IdGroup(id) == kControlGroup)
        return false;
    return SolmaraRequestParameterValueHigh(m_comThread, id);
}

bool SolmaraDocument::RequestAllParameters()
{
    // Has no state test, so the list can be requested during the connect read, before the document
    // is ready.
    return SolmaraRequestParameterList(m_comThread);
}

// Appends to the caller's list: first the state ids, then group 2, then the actual values of the
// templates, if there are any.
void SolmaraDocument::CollectReadIds(lmx::ParameterIdList& ids)
{
    lmx::ParameterIdList collected;
    Solmara::AppendStateIds(collected);
    Parameters().CollectIdsOfGroup(2, collected);
    if (InverterParameterTemplates* templates = GetParameterTemplates())
        templates->GetActualValueIds(collected, 0);
    for (lmx::ParameterId id : collected) {
        // A reconnect on request reads only what the document lacks.
        if (GetConnectionState() == StateConnectingOnRequest && Parameters().Exists(id))
            continue;
        // Several parameters can share one request. Request ids A, A, B, A become A, B, A: the
        // repeated neighbour is dropped, the later A is asked again.
        const lmx::ParameterId requestId = Solmara::GetRequestId(id);
        // Only neighbours merge: the list keeps its order.
        if (ids.empty() || ids.back() != requestId)
            ids.push_back(requestId);
    }
}
