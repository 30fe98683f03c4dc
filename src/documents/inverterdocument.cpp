#include "src/documents/inverterdocument.h"

#include "common.wx/lmxclock.h"
#include "src/documents/documentkeys.h"

#include "common.wx/lmxencodedfile.h"
#include "common.wx/lmxmessagedialog.h"
#include "common.wx/lmxparameterkeys.h"
#include "common.wx/lmxrestext.h"
#include "common.wx/lmxstandardtexts.h"
#include "core/lmrpncalc.h"
#include "core/lmscoperawdata.h"
#include "src/comm/invertercomthread.h"
#include "src/comm/zspconnection.h"
#include "src/comm/zspvalueids.h"
#include "common.wx/lmxscopedata.h"
#include "src/base/appservices.h"
#include "src/documents/dravondevicedocument.h"
#include "src/documents/oszilliscopeeventnotifier.h"
#include "src/family2/solmaraconnection.h"

#include <wx/app.h>
#include <wx/docview.h>
#include <wx/log.h>
#include <wx/utils.h>

#include <algorithm>
#include <thread>

namespace {

const wxString& kKeyValue = documentkeys::kValue;
using documentkeys::kGroupParameters;

lmx::ResText g_textSaveTitle(wxT("SaveDlg"), wxT("Title"), wxT("$1 - $2"));
lmx::ResText g_textSaveQuestion(wxT("SaveDlg"), wxT("Question"),
                                wxT("File '$1' has changed. Do you want to save changes?"));
lmx::ResText g_textSaveQuestionNew(wxT("SaveDlg"), wxT("QuestionNew"),
                                   wxT("The Data has not been saved yet. Do you want to save the data?"));
lmx::ResText g_textSaveClose(wxT("SaveDlg"), wxT("Close"), wxT("close"));
lmx::ResText g_textSaveExit(wxT("SaveDlg"), wxT("Exit"), wxT("exit"));
lmx::ResText g_textWriteQuestion(wxT("SaveDlg"), wxT("WriteQuestion"),
                                 wxT("There are changed parameters. Write changed parameters to device?"));
lmx::ResTextButton g_buttonWriteAnd(wxT("SaveDlg"), wxT("&Write and $1"));
lmx::ResTextButton g_buttonSaveAnd(wxT("SaveDlg"), wxT("&Save and $1"));
lmx::ResTextButton g_buttonDiscardAnd(wxT("SaveDlg"), wxT("&Discard and $1"));
lmx::ResTextButton g_buttonAbortVerb(wxT("SaveDlg"), wxT("&Abort $1"));
lmx::ResText g_textNewFile(wxT("Application"), wxT("new file"), wxT("new file"));

bool g_programEnding = false;


// Style of the save question: question icon, third button marked.
constexpr lmx::MessageStyle kSaveQuestionStyle = lmx::MD_ICON_QUESTION | lmx::MD_ESCAPE_BUTTON3;

// How StopScope looks for the end of a recording.
constexpr int kStopScopeTries = 40;
constexpr unsigned kStopScopeIntervalMs = 50;

} // namespace

wxIMPLEMENT_ABSTRACT_CLASS(InverterDocument, lmx::Document);

wxBEGIN_EVENT_TABLE(InverterDocument, lmx::Document)
    EVT_COMMAND(OszilliscopeEventNotifier::kScopeStarted, EVT_SCOPE_NOTIFICATION, InverterDocument::OnScopeStarted)
    EVT_COMMAND(OszilliscopeEventNotifier::kScopeStopped, EVT_SCOPE_NOTIFICATION, InverterDocument::OnScopeStopped)
    EVT_COMMAND(OszilliscopeEventNotifier::kScopeError, EVT_SCOPE_NOTIFICATION, InverterDocument::OnScopeError)
    EVT_COMMAND(OszilliscopeEventNotifier::kScopeUpdate, EVT_SCOPE_NOTIFICATION, InverterDocument::OnScopeUpdate)
    EVT_COMMAND(OszilliscopeEventNotifier::kScopeStatusRead, EVT_SCOPE_NOTIFICATION,
                InverterDocument::OnInternalScopeSettings)
    EVT_COMMAND(OszilliscopeEventNotifier::kScopeInfoRead, EVT_SCOPE_NOTIFICATION, InverterDocument::OnInternalScopeData)
wxEND_EVENT_TABLE()

InverterDocument::InverterDocument(InverterParameterObjectVector* parameters, InverterParameterTemplates* templates)
    : m_parameters(parameters), m_templates(templates), m_control(*parameters)
{
    m_parameters->SetTemplates(m_templates.get());
}

InverterDocument::~InverterDocument()
{
    // A thread that still holds the notifier must not post to a dead document.
    if (m_scopeNotifier)
        m_scopeNotifier->Revoke();
    ClearFormulas();
    m_scopeData.reset();
    m_parameters.reset();
    m_templates.reset();
}

// ---- Toolkit document operations ----

bool InverterDocument::OnSaveDocument(const wxString& /*file*/)
{
    return false;
}

bool InverterDocument::OnOpenDocument(const wxString& /*file*/)
{
    return false;
}

bool InverterDocument::OnNewDocument()
{
    UpdateSchematicFile();
    m_connectionState = StateReady;
    UpdateAllViews();
    return true;
}

void InverterDocument::SetProgramEnding(bool ending)
{
    g_programEnding = ending;
}

int InverterDocument::AskBeforeClose(const wxString& message, const lmx::ResText& keepButton) const
{
    const wxString verb = g_programEnding ? g_textSaveExit.GetText() : g_textSaveClose.GetText();
    wxAppConsole* app = wxAppConsole::GetInstance();
    const wxString caption = g_textSaveTitle.Format(verb, app ? app->GetAppDisplayName() : wxString());
    return lmx::ShowMessageDialogThreeButtons(GetDocumentWindow(), message, caption, kSaveQuestionStyle,
                                              keepButton.Format(verb), wxID_CLOSE,
                                              g_buttonDiscardAnd.Format(verb), lmx::stdtext::ButtonAbort.GetText());
}

int InverterDocument::AskToWriteBeforeClose() const
{
    return AskBeforeClose(g_textWriteQuestion.GetText(), g_buttonWriteAnd);
}

bool InverterDocument::OnSaveModified()
{
    if (m_connectionState != StateReady || m_viewsGoing)
        return true;
    if (!IsModified()) {
        MarkSaved();
        return true;
    }
    const wxString message = GetFilename().empty()
                                 ? g_textSaveQuestionNew.GetText()
                                 : g_textSaveQuestion.Format(wxFileName(GetFilename()).GetFullName());
    switch (AskBeforeClose(message, g_buttonSaveAnd)) {
    case wxID_SAVE:
        if (!Save())
            return false;
        MarkSaved();
        return true;
    case wxID_CLOSE:
        // Only the explicit discard button throws the edits away.
        MarkSaved();
        return true;
    default:
        // Abort, Esc and the close box keep the document open with its edits.
        return false;
    }
}

bool InverterDocument::StartOwnThread(InverterComThread* thread)
{
    if (thread == nullptr || thread->IsRunning())
        return false;
    thread->SetReplyHandler(this);
    thread->Start();
    return true;
}

bool InverterDocument::StopOwnThread(InverterComThread* thread, int tries, int waitMs)
{
    if (thread == nullptr)
        return true;
    thread->RequestStop();
    const bool stopped = thread->WaitUntilStopped(tries, waitMs);
    UpdateAllViews();
    NotifyConnectionState();
    return stopped;
}

void InverterDocument::DeleteOwnThread(InverterComThread* thread, int tries, int waitMs)
{
    if (thread == nullptr)
        return;
    thread->RevokeReplyHandler(this);
    thread->SetReplyHandler(nullptr);
    if (!lmx::Thread::DeleteWhenStopped(thread, tries, waitMs))
        wxLogDebug(wxT("A communication thread did not stop in time and was abandoned."));
    UpdateAllViews();
    NotifyConnectionState();
}

InverterComThread* InverterDocument::LendOwnThread(InverterComThread* thread)
{
    if (thread != nullptr) {
        thread->SetReplyHandler(nullptr);
        // The values the user typed that still wait go out first, ahead of
        // the borrower's requests, in the order typed (a download's values
        // follow them, a read reads what they left): their answers name the
        // document. The main thread waits only for an item in work whose
        // reply would go to whoever holds the thread, not for the drive's
        // answers to the user's values, however late they come.
        ClearQueuesLeavingTheUsersValues(*thread);
    }
    UpdateAllViews();
    NotifyConnectionState();
    return thread;
}

void InverterDocument::ClearQueuesLeavingTheUsersValues(InverterComThread& thread)
{
    if (thread.ClearQueuesLeavingKept())
        thread.WaitUntilOnlyKeptWork();
    else
        thread.WaitUntilIdle();
}

void InverterDocument::TakeBackOwnThread(InverterComThread* thread)
{
    // What the borrower left is cleared; the user's values kept through the
    // lend are the document's own, and still go.
    ClearQueuesLeavingTheUsersValues(*thread);
    thread->SetReplyHandler(this);
    m_attachingThread = true;
    UpdateAllViews();
    NotifyConnectionState();
    m_attachingThread = false;
}

void InverterDocument::NotifyConnectionState()
{
    NotifyParameterChanged(0x70058);
    NotifyParameterChanged(kIdConnectionChanged);
}

void InverterDocument::NameAfterSerialNumber()
{
    constexpr lmx::ParameterId kIdSerialNumber = 0x50006;
    if (!GetFilename().empty())
        return;
    wxString name = GetPropertyText(kIdSerialNumber, documentkeys::kLabel, wxString()) + wxT(" ") +
                    GetPropertyText(kIdSerialNumber, kKeyValue, wxString());
    // Text from a drive made into a file name: no folders, no hidden or relative names.
    name.Replace(wxT("/"), wxT(""));
    name.Replace(wxT("\\"), wxT(""));
    while (name.StartsWith(wxT(".")))
        name.Remove(0, 1);
    SetFilename(name, true);
}

bool InverterDocument::SaveDeviceDocument(const wxString& path, const lmxEncodedFile& format)
{
    if (!WriteParameterFile(path, format))
        return false;
    if (!HasDevicePort())
        MarkSaved();
    Modify(false);
    return true;
}

bool InverterDocument::IsSavedSimulatorCopy() const
{
    const wxString file = GetFilename();
    return IsSimulator() && !file.empty() && !DravonDeviceDocument::IsSimulatorFileName(file) &&
           !DevicePort(file).IsDevicePort();
}

bool InverterDocument::KeepsWorkForItsFile() const
{
    return !IsSimulator() || IsSavedSimulatorCopy();
}

bool InverterDocument::SaveModifiedConnectedDrive()
{
    if (m_connectionState != StateReady)
        return true;
    // A recording still running is work like a finished one: it ends here,
    // before the question, so that the question covers it and Save keeps it.
    StopScope();
    // Nothing goes back into a simulated drive; a copy the user saved keeps
    // its edits only in its file, so it asks as every file does.
    if (IsSimulator())
        return !IsSavedSimulatorCopy() || InverterDocument::OnSaveModified();
    if (HasDevicePort() && HasModifiedParameters() && !m_viewsGoing) {
        const int answer = AskToWriteBeforeClose();
        if (answer == wxID_SAVE) {
            if (WriteParameters(GetDocumentWindow(), WriteModifiedParametersAndMMI, nullptr) != wxID_OK)
                return false;
        } else if (answer != wxID_CLOSE) {
            // Abort, Esc and the close box keep the document open.
            return false;
        }
    }
    if (!InverterDocument::OnSaveModified())
        return false;
    // Released once: a drive given back already gets nothing more.
    ReleaseBeforeClose();
    return true;
}

bool InverterDocument::DeleteAllViews()
{
    m_viewsGoing = true;
    const bool deleted = lmx::Document::DeleteAllViews();
    // A view that refused leaves the document open: later closes ask again.
    if (deleted)
        return true;
    m_viewsGoing = false;
    return false;
}

// A document without a thread of its own has nothing to wait for.
InverterDocument::ControlGiveUp InverterDocument::GiveUpControlBeforeReset()
{
    if (!IsConnected())
        return ControlGiveUp::NothingToRelease;
    const bool owed = m_control.OwesRelease();
    ResetManualControl(nullptr, -1);
    return owed ? ControlGiveUp::Released : ControlGiveUp::NothingToRelease;
}

wxString InverterDocument::GetUserReadableName() const
{
    const wxString fileName = GetFilename().empty() ? wxString() : wxFileName(GetFilename()).GetFullName();
    if (HasDevicePort()) {
        // A drive over TCP has no port name: its address names it.
        wxString name = m_devicePort.GetInterfaceType() == DevicePort::Tcp ? m_devicePort.GetIpAddress()
                                                                            : m_devicePort.GetPortAndAddress();
        // The simulator has no port text: its file names it alone.
        if (!fileName.empty())
            name << (name.empty() ? wxString() : wxString(wxT("|"))) << fileName;
        return name;
    }
    return fileName.empty() ? g_textNewFile.GetText() : fileName;
}

wxWindow* InverterDocument::GetDocumentWindow() const
{
    wxView* view = GetFirstView();
    return view ? view->GetFrame() : nullptr;
}

wxWindow* InverterDocument::GetDialogParent() const
{
    if (wxDocManager* manager = GetDocumentManager()) {
        if (wxView* view = manager->GetCurrentView()) {
            if (wxWindow* frame = view->GetFrame())
                return frame;
        }
    }
    return GetDocumentWindow();
}

// ---- Capabilities and accessors ----

int InverterDocument::GetDocumentAccessLevel() const
{
    return ::GetAccessLevel();
}

bool InverterDocument::HasDevicePort() const
{
    return m_devicePort.IsDevicePort();
}

bool InverterDocument::HasActualValues() const
{
    return m_parameters->HasIdGroup(6);
}

bool InverterDocument::HasParameters() const
{
    return m_parameters->HasIdGroup(kGroupParameters);
}

bool InverterDocument::HasDeviceInfo() const
{
    return m_parameters->HasIdGroup(5);
}

bool InverterDocument::HasControl() const
{
    return m_parameters->HasIdGroup(13);
}

bool InverterDocument::HasLookupTable() const
{
    return m_parameters->HasIdGroup(24) && m_parameters->HasIdGroup(25);
}

bool InverterDocument::HasErrorHistory() const
{
    return m_parameters->Exists(0xB0000);
}

bool InverterDocument::HasOscilloscope() const
{
    return HasDevicePort() || m_scopeData != nullptr;
}

bool InverterDocument::IsAnyFamilyAvailable()
{
    return ZSP::Connection::IsLibraryLoaded() || Solmara::Connection::IsLibraryLoaded();
}

bool InverterDocument::IsParameterReadable(lmx::ParameterId id) const
{
    return ::GetAccessLevel() >= m_parameters->GetPropertyLong(id, wxT("pwl_rd"), 0);
}

bool InverterDocument::IsParameterWritable(lmx::ParameterId id) const
{
    const int level = ::GetAccessLevel();
    if (level < GetDocumentAccessLevel())
        return false;
    return level >= m_parameters->GetPropertyLong(id, wxT("pwl_wr"), 10);
}

InverterParameterTemplates* InverterDocument::SetParameterTemplates(InverterParameterTemplates* templates)
{
    if (templates != m_templates.get())
        m_templates.reset(templates);
    m_parameters->SetTemplates(m_templates.get());
    return m_templates.get();
}

void InverterDocument::SetAutoWrite(bool autoWrite)
{
    m_autoWrite = autoWrite;
    UpdateAllViews();
}

wxString InverterDocument::GetDeviceErrorText(unsigned errorNumber) const
{
    return m_templates ? m_templates->GetDeviceErrorText(errorNumber) : wxString();
}

int InverterDocument::GetActiveDataSet() const
{
    const int32_t active = m_parameters->GetPropertyLong(0x700C2, kKeyValue, 0);
    if (active > 0)
        return active;
    const int32_t selected = m_parameters->GetPropertyLong(kIdDataSetSelector, kKeyValue, 0);
    return selected == 1 || selected == 2 ? selected : 0;
}

wxView* InverterDocument::FindView(const wxString& typeName) const
{
    for (wxView* view : GetViewsVector()) {
        if (view->GetViewName() == typeName)
            return view;
    }
    return nullptr;
}

// ---- Connection ----

void InverterDocument::ResetFilenameAndViews()
{
    SetFilename(GetFilename(), true);
    UpdateAllViews();
}

bool InverterDocument::Connect(const wxString& port)
{
    if (IsConnected())
        return false;
    if (!port.empty())
        m_devicePort.Assign(port);
    if (!HasDevicePort())
        return false;
    // Whatever the drive confirmed over an earlier link, a new one has
    // confirmed nothing yet: "Manual" waits for the drive's own reply. What
    // the program owes the drive it still owes: the new link reads what the
    // drive holds first.
    m_control.NoteNewLink();
    if (!OpenDevice()) {
        DetachDevicePort();
        return false;
    }
    ResetFilenameAndViews();
    m_connectionState = StateConnectingOnRequest;
    UpdateAllViews();
    return true;
}

void InverterDocument::DetachDevicePort()
{
    ReleaseComThread(100, 50);
    m_devicePort.Clear();
    ResetFilenameAndViews();
}

// A stop and release the drive did not take leave the program's debt owed:
// a later link reads what the drive holds, and Exit, Close, Disconnect and
// Reset give back what it shows.
bool InverterDocument::Disconnect()
{
    StopScope();
    const ControlState::Debt owed = m_control.Owed();
    const bool delivered = ReleaseComThread(100, 50);
    if (delivered)
        ShowManualControlReleased();
    else
        KeepDebtOfUndeliveredRelease(owed);
    return delivered;
}

void InverterDocument::KeepDebtOfUndeliveredRelease(const ControlState::Debt& owed)
{
    m_control.NoteReleaseNotDelivered(owed);
    DropControlRequests();
    UpdateAllViews();
}

// A delivered disconnect stops the drive and gives its control back, and a
// reconnected drive stands at 0 with no run request and nothing stimulated:
// the manual-control values say so, so that the windows show the drive as it is.
void InverterDocument::ShowManualControlReleased()
{
    m_control.NoteReleased();
    DropControlRequests();
}

// No earlier request (override, run request, set-point, nothing waiting to be
// sent) is carried out when control is taken again.
void InverterDocument::DropControlRequests()
{
    constexpr auto kConvert = lmx::PropertyMap::SetMode::ConvertExisting;
    lmx::ParameterIdList controlIds;
    m_parameters->CollectIdsOfGroup(documentkeys::kGroupControl, controlIds);
    const std::pair<const wxString, lm::Variant> released[] = {
        {documentkeys::kValue, lm::Variant(int32_t(0))},
        {wxString(lmx::kKeySpcIsStarted), lm::Variant(false)},
        {documentkeys::kManualOverride, lm::Variant(false)}};
    for (lmx::ParameterId id : controlIds) {
        for (const auto& [key, value] : released) {
            if (!m_parameters->HasProperty(id, key))
                continue;
            m_parameters->SetProperty(id, key, value, kConvert, nullptr);
            m_parameters->MarkPropertyUnmodified(id, key);
        }
    }
    NotifyParametersChanged(controlIds);
}

bool InverterDocument::AbortConnect(int state)
{
    if (m_connectionState == StateReady)
        return false;
    StopComThread(100, 50);
    m_connectionState = static_cast<ConnectionState>(state);
    Modify(false);
    UpdateAllViews();
    return true;
}

// ---- Oscilloscope ----

lmx::ScopeData* InverterDocument::CreateScopeData(int maxNoOfSamples, int noOfChannels)
{
    const uint32_t samples = static_cast<uint32_t>(std::max(maxNoOfSamples, 0));
    const uint32_t channels = static_cast<uint32_t>(std::max(noOfChannels, 0));
    if (samples != 0 && channels != 0) {
        m_scopeRecords = samples;
        m_scopeChannels = channels;
    }
    if (m_scopeData) {
        // A recording read from a file stays until the user drops it (Reset).
        if (m_scopeData->GetNoOfSamples() == 0)
            MakeScopeInput();
        return m_scopeData.get();
    }
    if (m_scopeRawData)
        m_scopeRawData->Create(samples, channels, HasDevicePort());
    else
        m_scopeRawData = std::make_shared<lm::ScopeRawData>(samples, channels, HasDevicePort());
    m_scopeRawData->SetInvalidId(0);
    m_scopeNotifier = std::make_shared<OszilliscopeEventNotifier>(this);
    if (InverterComThread* thread = GetComThread())
        HandScopeToThread(thread);
    m_scopeData = std::make_unique<lmx::ScopeData>(*m_scopeRawData);
    return m_scopeData.get();
}

bool InverterDocument::MakeScopeInput()
{
    if (!m_scopeData || !HasDevicePort() || m_scopeRawData->GetInput().GetCapacity() != 0 || m_scopeRecords == 0)
        return false;
    m_scopeData->RecreateStore(m_scopeRecords, m_scopeChannels, true);
    return true;
}

void InverterDocument::HandScopeToThread(InverterComThread* thread)
{
    if (thread != nullptr)
        thread->SetScope(m_scopeRawData, m_scopeNotifier);
}

void InverterDocument::SetSleeper(Sleeper sleeper)
{
    m_sleeper = std::move(sleeper);
}

void InverterDocument::StopScope()
{
    if (!IsOnline() || !m_scopeData || m_scopeData->GetState() != lmx::ScopeData::StateRecording)
        return;
    wxBusyCursor busy;
    SendScopeCommand(ScopeStop, 0, 0, 0, 0, 0);
    for (int tries = 0; tries < kStopScopeTries; ++tries) {
        // The thread reports the end of the recording through events posted
        // to this document; only handling them here lets the state change.
        HandleOwnPostedEvents();
        if (m_scopeData->GetState() != lmx::ScopeData::StateRecording)
            return;
        if (m_sleeper)
            m_sleeper(kStopScopeIntervalMs);
        else
            lmx::SleepMs(kStopScopeIntervalMs);
    }
    HandleOwnPostedEvents();
    if (m_scopeData->GetState() == lmx::ScopeData::StateRecording)
        SetScopeState(lmx::ScopeData::StateFinished);
}

void InverterDocument::HandleOwnPostedEvents()
{
    size_t pending = 0;
    {
        // The communication thread posts to this queue.
        wxCriticalSectionLocker lock(m_pendingEventsLock);
        pending = m_pendingEvents != nullptr ? m_pendingEvents->GetCount() : 0;
    }
    // One event per call; those posted meanwhile wait for the next look.
    for (; pending > 0; --pending)
        ProcessPendingEvents();
}

void InverterDocument::SetScopeState(int state)
{
    if (!m_scopeData)
        return;
    const bool remade =
        (state == lmx::ScopeData::StateIdle || state == lmx::ScopeData::StateStartRequested) && MakeScopeInput();
    if (m_scopeData->GetState() == state && !remade)
        return;
    m_scopeData->SetState(static_cast<lmx::ScopeData::ScopeState>(state));
    // A recording that ends is the user's work: Close and Exit ask before it goes.
    if (state == lmx::ScopeData::StateFinished && KeepsWorkForItsFile())
        Modify(true);
    UpdateAllViews();
}

void InverterDocument::OnScopeStarted(wxCommandEvent& event)
{
    const int code = event.GetInt();
    if (code != 0) {
        NotifyScopeResult(code);
        SetScopeState(lmx::ScopeData::StateIdle);
    } else {
        SetScopeState(lmx::ScopeData::StateRecording);
    }
}

void InverterDocument::OnScopeStopped(wxCommandEvent& event)
{
    if (!m_scopeData)
        return;
    m_scopeData->UpdatePoints();
    if (m_scopeData->GetNoOfSamples() != 0) {
        SetScopeState(lmx::ScopeData::StateFinished);
        return;
    }
    SetScopeState(lmx::ScopeData::StateIdle);
    NotifyScopeResult(event.GetInt());
}

void InverterDocument::OnScopeError(wxCommandEvent& event)
{
    NotifyScopeResult(event.GetInt());
}

void InverterDocument::OnScopeUpdate(wxCommandEvent& /*event*/)
{
    UpdateAllViews();
}

void InverterDocument::OnInternalScopeSettings(wxCommandEvent& /*event*/)
{
    NotifyParameterChanged(kIdInternalScopeSettings);
}

void InverterDocument::OnInternalScopeData(wxCommandEvent& /*event*/)
{
    NotifyParameterChanged(kIdInternalScopeData);
}

// ---- Features ----

bool InverterDocument::HasFeature(const std::wstring& name)
{
    return m_features.GetBool(wxString(name), false);
}

void InverterDocument::SetFeature(const std::wstring& name, const lm::Variant& value)
{
    m_features.Set(wxString(name), value, lmx::PropertyMap::SetMode::AssignOrCreate);
}

// ---- Cockpit screen ----

wxFileName InverterDocument::GetFileBesideProgram(const wxFileName& relative)
{
    return lmx::CombineFileName(wxFileName(lmx::GetProgramDataDir() + wxFileName::GetPathSeparator()), relative);
}

void InverterDocument::UpdateSchematicFile()
{
    if (HasDevicePort()) {
        if (IsDravon())
            m_schematicFile = wxFileName(wxT("schematics/cockpit.xml"));
        if (IsSolmaraStandard())
            m_schematicFile = wxFileName(wxT("schematics/cockpit2.xml"));
        if (IsSolmaraE())
            m_schematicFile = wxFileName(wxT("schematics/cockpit3.xml"));
    }
    if (m_schematicFile.GetFullName().empty() || !GetFileBesideProgram(m_schematicFile).FileExists())
        m_schematicFile = wxFileName(wxT("schematics/standard.xml"));
    if (!GetFileBesideProgram(m_schematicFile).FileExists())
        m_schematicFile.Clear();
}
