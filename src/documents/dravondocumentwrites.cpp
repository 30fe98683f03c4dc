// The writing side of a connected first-family drive: edited properties go to
// the drive and its confirmations come back into the parameters; manual
// control (setpoint, remote on/off, I/O stimulation) is sent and released;
// the document's commands are queued on the drive's thread.
//
// Everything here runs on the GUI thread.
#include "src/documents/dravondocument.h"

#include "common.wx/lmxinternalerror.h"
#include "src/base/appservices.h"
#include "src/comm/commresults.h"
#include "src/comm/dravoncommands.h"
#include "src/comm/dravoncomthread.h"
#include "src/comm/dravonreplyevents.h"
#include "src/comm/dravonsimulator.h"
#include "src/comm/zspvalueids.h"
#include "src/documents/documentkeys.h"
#include "src/documents/lookuptableblock.h"
#include "src/params/dravonparameterobjectvector.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>

namespace {

const wxString& kKeyValue = documentkeys::kValue;
const wxString& kKeyValue2 = documentkeys::kValue2;
const wxString& kKeyManualOverride = documentkeys::kManualOverride;
const wxString& kKeyLabel = documentkeys::kLabel;
const wxString kKeyStarted = wxT("spc is started");
const wxString kKeyLimitHi = wxT("limit_hi");
const wxString kKeyUserName = wxT("usr_name");
const wxString kKeyDefaultName = wxT("def_name");
const wxString kKeyNoDataSet = wxT("no_data_set");

constexpr lmx::ParameterId kIdIOStimulation = 0xD0000;
constexpr lmx::ParameterId kIdFirstIOStimulation = 0xD0001;
constexpr lmx::ParameterId kIdManualControl = 0xD005B;
constexpr lmx::ParameterId kIdManualReset = 0xD005C;
constexpr lmx::ParameterId kIdSetpoint = 0xD005D;
constexpr lmx::ParameterId kIdRemoteOnOff = 0xD005E;
constexpr lmx::ParameterId kIdUserName = 0x200BD;
constexpr lmx::ParameterId kIdProfinetName = 0x160001;
constexpr uint32_t kGroupControl = 13;
constexpr int32_t kGroupNameGroup = 31;

// The write modes of the set-parameter command.
constexpr int32_t kWriteValues = 0;
constexpr int32_t kWriteAsGiven = 2;

// What the write and command operations answer.
constexpr int kQueued = CommResult::kOk;
constexpr int kOffline = CommResult::kPortNotOpen;
constexpr int kSendFailed = CommResult::kSendFailed;

uint32_t IdGroup(lmx::ParameterId id)
{
    return InverterParameterObjectVector::IdGroup(id);
}

bool IsValueKey(const wxString& key)
{
    return key == kKeyValue || key == kKeyValue2;
}

ZSP::IdList IOStimulationIds()
{
    ZSP::IdList ids;
    ZSP::GetIOStimulationIds(ids);
    return ids;
}

} // namespace

// ---- Reply events ----

void DravonDocument::BindWriteReplies()
{
    // The reply events' types are made at start-up in another file: bound here, not in a static table.
    wxEvtHandler::Connect(wxID_ANY, DravonParameterSetWxEvent::EventType,
                          wxCommandEventHandler(DravonDocument::OnParameterSetEvent));
    wxEvtHandler::Connect(wxID_ANY, DravonSendSetpointReplyWxEvent::EventType,
                          wxCommandEventHandler(DravonDocument::OnSendSetpointReplyEvent));
    wxEvtHandler::Connect(wxID_ANY, DravonSendRemoteOnOffReplyWxEvent::EventType,
                          wxCommandEventHandler(DravonDocument::OnSendRemoteOnOffReplyEvent));
    wxEvtHandler::Connect(wxID_ANY, DravonHeldControlReplyWxEvent::EventType,
                          wxCommandEventHandler(DravonDocument::OnHeldControlReplyEvent));
}

void DravonDocument::OnParameterSetEvent(wxCommandEvent& event)
{
    OnParameterSet(static_cast<DravonParameterSetWxEvent&>(event));
}

void DravonDocument::OnSendSetpointReplyEvent(wxCommandEvent& event)
{
    OnSendSetpointReply(static_cast<DravonSendSetpointReplyWxEvent&>(event));
}

void DravonDocument::OnSendRemoteOnOffReplyEvent(wxCommandEvent& event)
{
    OnSendRemoteOnOffReply(static_cast<DravonSendRemoteOnOffReplyWxEvent&>(event));
}

void DravonDocument::OnHeldControlReplyEvent(wxCommandEvent& event)
{
    OnHeldControlReply(static_cast<DravonHeldControlReplyWxEvent&>(event));
}

// A link that comes back, or a new one while the program owes the drive its
// release, is asked what the drive holds: what is owed is settled by the
// answer, and a drive that holds nothing shows released, so the user can
// take control again.
void DravonDocument::ReadHeldControlAfterLinkRegained()
{
    if (GetControl().IsLinkLost() || (!GetControl().OwesRelease() && GetControl().IsStateKnown()))
        return;
    m_heldControlReadsRefused = 0;
    AskWhatTheDriveHolds();
}

void DravonDocument::AttachComThread(InverterComThread* thread)
{
    FamilyDocument<DravonComThread>::AttachComThread(thread);
    // The thread comes back with its queues cleared: a read of what the drive
    // holds queued before it was lent never answers, and the next release
    // reads again rather than wait for it.
    if (thread != nullptr && m_comThread == thread)
        m_heldControlReadPending = false;
    if (IsConnected())
        ReadHeldControlAfterLinkRegained();
}

// A read that could not be queued (no thread: a report of the link coming
// back, handled after a disconnect let the thread go) answers nothing, so the
// marks stay those of a read still on its way: its answer, given before the
// disconnect's release, never stands for the drive after it.
void DravonDocument::AskWhatTheDriveHolds()
{
    m_heldControlReadPending = DravonReadHeldControl(m_comThread, this);
    if (!m_heldControlReadPending)
        return;
    m_heldControlReadAskedAt = GetControl().WritesNoted();
    m_heldControlReadAskedAtTakes = GetControl().TakesNoted();
}

// A read that failed, or one that a control write queued after it may have
// outdated, settles nothing: what is owed stays owed. Otherwise the windows
// show what the drive holds: the remote word held (with its run state) or
// released, the set point and the stimulations released where their tables
// are; a set point or stimulation the drive holds stays as it was shown.
void DravonDocument::OnHeldControlReply(DravonHeldControlReplyWxEvent& event)
{
    m_heldControlReadPending = false;
    if (event.GetResult() != 0) {
        // A drive busy with another service (as one that just restarted may
        // be) is asked again, as a transfer asks a refused entry, so that the
        // page does not stay undetermined for good.
        if (event.GetResult() == CommResult::kServiceBusy && IsConnected() && !GetControl().IsLinkLost() &&
            ++m_heldControlReadsRefused <= kHeldControlReadRetries)
            AskWhatTheDriveHolds();
        return;
    }
    const long flags = event.GetExtraLong();
    // A drive that holds nothing settles every debt; its values then show
    // released below, also a box ticked for a take that never reached it.
    if (flags == 0)
        Control().NoteDriveHoldsNothing(m_heldControlReadAskedAt);
    std::set<lmx::ParameterId> held;
    std::set<lmx::ParameterId> released;
    (flags & heldcontrol::kRemote ? held : released).insert(kIdRemoteOnOff);
    if ((flags & heldcontrol::kSetpoint) == 0)
        released.insert({kIdManualControl, kIdSetpoint});
    if ((flags & heldcontrol::kStimulation) == 0)
        for (lmx::ParameterId id : IOStimulationIds())
            released.insert(id);
    if (!Control().NoteDriveHolds(held, released, m_heldControlReadAskedAt))
        return;
    Control().NoteRunCommand((flags & heldcontrol::kRemoteRuns) != 0);
    for (lmx::ParameterId id : released)
        ShowControlOf(id, false, false);
    if (held.count(kIdRemoteOnOff) != 0)
        ShowControlOf(kIdRemoteOnOff, true, (flags & heldcontrol::kRemoteRuns) != 0);
    NotifyControlValuesChanged();
    UpdateAllViews();
}

// The value's override and run request as the drive's tables showed them
// (a released value stands at 0, not started); nothing goes to the drive.
void DravonDocument::ShowControlOf(lmx::ParameterId id, bool held, bool runs)
{
    const std::pair<const wxString*, lm::Variant> shown[] = {
        {&kKeyManualOverride, lm::Variant(held)},
        {&kKeyStarted, lm::Variant(false)},
        {&kKeyValue, id == kIdRemoteOnOff ? lm::Variant(runs) : lm::Variant(int32_t(0))}};
    for (const auto& [key, value] : shown) {
        if (!Parameters().HasProperty(id, *key))
            continue;
        Parameters().SetProperty(id, *key, value, lmx::PropertyMap::SetMode::ConvertExisting, nullptr);
        Parameters().MarkPropertyUnmodified(id, *key);
    }
}

void DravonDocument::OnParameterSet(DravonParameterSetWxEvent& event)
{
    const ZSP::ValueBlock& block = event.GetValueBlock();
    const lmx::ParameterId id = block.GetId();
    const int result = block.GetResult();
    if (result == 0)
        ImportWrittenRecord(id, event);
    const ZSP::IdList affected = id == kIdIOStimulation ? IOStimulationIds() : ZSP::IdList{id};
    for (lmx::ParameterId each : affected)
        ConfirmWrite(each, result, event.GetRequest());
}

void DravonDocument::ImportWrittenRecord(lmx::ParameterId id, const DravonParameterSetWxEvent& event)
{
    const uint8_t* written = event.GetValueBlock().Data();
    if (IdGroup(id) == documentkeys::kGroupMMI) {
        ZSP::MMIRecord record;
        std::memcpy(record.Bytes(), written, ZSP::RecordBase::kSize);
        Parameters().ImportMMIData(record, nullptr);
        return;
    }
    if (IdGroup(id) != documentkeys::kGroupParameters)
        return;
    ZSP::ParameterRecord record;
    std::memcpy(record.Bytes(), written, ZSP::RecordBase::kSize);
    Parameters().ImportParameter(record, nullptr);
    if (id == kIdDeviceName && Parameters().IsPropertyModified(id, kKeyDefaultName)) {
        NotifyAllParametersChanged();
        NotifyParameterChanged(kIdGroupsChanged);
        Modify(true);
    }
    // A renamed parameter group changes the document.
    if (Parameters().GetPropertyLong(id, wxT("group"), -1) == kGroupNameGroup &&
        Parameters().IsPropertyModified(id, kKeyLabel))
        Modify(true);
    FollowGroupNameLabel(id);
    Parameters().MarkPropertyUnmodified(id, wxT("*"));
    UpdateParameterProperties(id);
}

lmx::ParameterId DravonDocument::WrittenAs(lmx::ParameterId id)
{
    static const ZSP::IdList stimulation = IOStimulationIds();
    return std::find(stimulation.begin(), stimulation.end(), id) != stimulation.end() ? kIdIOStimulation : id;
}

uint64_t DravonDocument::LatestWriteOf(lmx::ParameterId id) const
{
    const auto latest = m_latestWrite.find(WrittenAs(id));
    return latest != m_latestWrite.end() ? latest->second : 0;
}

void DravonDocument::ConfirmWrite(lmx::ParameterId id, int result, uint64_t request)
{
    if (result == 0) {
        const lmx::ParameterIdList ids{id};
        Parameters().MarkAllUnmodified(&ids);
        NotifyParameterChanged(id);
    }
    // The answer to a write that a later write of the value followed (a take
    // of control and its release at once, two values typed in a row) tells
    // what the drive did with that write only: the control, the refusal and
    // the state of the value are the later write's answer to tell.
    if (request != 0 && request != LatestWriteOf(id)) {
        NoteEarlierControlReply(id, result);
        ReportWriteResult(id, result, request);
        return;
    }
    const bool ofHeldControl = IdGroup(id) == kGroupControl && !GetControl().IsLinkLost() &&
                               Parameters().GetPropertyBool(id, kKeyManualOverride, false);
    // A refusal carried nothing out: control the drive had not confirmed
    // before this write was not taken by it either, and a value it had
    // confirmed it still holds as it was, not as the program asked.
    const bool refused = CommResult::IsDeviceRefusal(result) && ofHeldControl;
    // A garbled answer on a link still there says nothing of what the drive
    // did: it may hold the value asked or the one before.
    const bool garbled = CommResult::OutcomeIsUnknown(result) && !CommResult::LinkIsGone(result) && ofHeldControl;
    const bool confirmedBefore = GetControl().IsConfirmedOf(id);
    NoteControlReply(id, result);
    if (refused && !confirmedBefore)
        FollowRefusedTakeOfControl(id);
    else if (refused)
        FollowRefusedChangeOfHeldValue(id);
    else if (garbled)
        FollowGarbledWriteOfControl(id);
    ReportWriteResult(id, result, request);
}

void DravonDocument::FollowRefusedTakeOfControl(lmx::ParameterId id)
{
    Control().NoteControlRefused(id);
    // Only the override: a value typed for the run to come stays the user's.
    Parameters().SetProperty(id, kKeyManualOverride, lm::Variant(false), lmx::PropertyMap::SetMode::ConvertExisting,
                             nullptr);
    Parameters().MarkPropertyUnmodified(id, kKeyManualOverride);
    NotifyParameterChanged(id);
    ShowAndAskWhatTheDriveHolds();
}

void DravonDocument::FollowRefusedChangeOfHeldValue(lmx::ParameterId id)
{
    Control().NoteControlRefused(id);
    ShowAndAskWhatTheDriveHolds();
}

void DravonDocument::FollowGarbledWriteOfControl(lmx::ParameterId id)
{
    Control().NoteOutcomeUnknown(id);
    NotifyParameterChanged(id);
    ShowAndAskWhatTheDriveHolds();
}

void DravonDocument::ShowAndAskWhatTheDriveHolds()
{
    UpdateAllViews();
    if (IsConnected())
        AskWhatTheDriveHolds();
}

void DravonDocument::OnSendSetpointReply(DravonSendSetpointReplyWxEvent& event)
{
    // The drive may hold both setpoint values: the reply names the one sent.
    ConfirmWrite(static_cast<lmx::ParameterId>(event.GetExtraLong()), event.GetResult(), event.GetRequest());
}

void DravonDocument::OnSendRemoteOnOffReply(DravonSendRemoteOnOffReplyWxEvent& event)
{
    ConfirmWrite(kIdRemoteOnOff, event.GetResult(), event.GetRequest());
}

lmx::ParameterId DravonDocument::GetSetpointId() const
{
    return Parameters().Exists(kIdSetpoint) ? kIdSetpoint : kIdManualControl;
}

// ---- Writing an edited property ----

int DravonDocument::WriteParameterValue(lmx::ParameterId id, const wxString& key, wxEvtHandler* replyHandler,
                                        int replyId)
{
    const uint32_t group = IdGroup(id);
    if (group == documentkeys::kGroupParameters && IsValueKey(key)) {
        if (!IsAutoWrite())
            return kQueued;
        return WriteParameterRecord(id, kWriteValues, replyHandler, replyId);
    }
    if (group == kGroupControl) {
        if (const wxString* requestKey = StoredRequestKey(id))
            DropRequestNotCarriedOut(id, key, *requestKey, id == kIdRemoteOnOff || id == kIdManualControl);
    }
    if (m_comThread == nullptr)
        return kSendFailed;
    if (id == kIdUserName && key == kKeyUserName)
        return WriteParameterRecord(id, kWriteAsGiven, replyHandler, replyId);
    if (id == kIdManualReset) {
        ResetManualControl(nullptr, -1);
        return kQueued;
    }
    if (group == kGroupControl)
        return WriteManualControlValue(id, key, replyHandler, replyId);
    if (group == documentkeys::kGroupTexts && IsValueKey(key)) {
        const wxString name = Parameters().GetPropertyText(id, key, wxString());
        uint64_t request = 0;
        if (!DravonSendSetName(m_comThread, kIdProfinetName, name.ToStdWstring(), &request))
            return kSendFailed;
        NoteWriteQueued(kIdProfinetName, request);
        RegisterWriteReplyListener(replyHandler, replyId, id, id == kIdProfinetName ? request : 0);
        return kQueued;
    }
    return kQueued;
}

int DravonDocument::WriteParameterRecord(lmx::ParameterId id, int32_t writeMode, wxEvtHandler* replyHandler,
                                         int replyId)
{
    if (m_comThread == nullptr)
        return kSendFailed;
    // The record carries both data sets' values, whichever one the edit
    // changed: each passes the check a typed value passes, so a value the
    // document holds unchecked never travels along with another one's write.
    for (const wxString* key : {&kKeyValue, &kKeyValue2}) {
        if (key == &kKeyValue2 && Parameters().GetPropertyBool(id, kKeyNoDataSet, false))
            continue;
        if (Parameters().HasProperty(id, *key) &&
            !DriveTakesValue(id, *key, Parameters().GetPropertyValue(id, *key, lm::Variant())))
            return ErrorInvalidValue;
    }
    ZSP::ParameterRecord record;
    record.Clear();
    if (!Parameters().ExportParameter(id, record))
        return kSendFailed;
    uint64_t request = 0;
    // The answer is the document's own even while a transfer borrows the
    // thread, and the write is not cleared from the queue by the lend: it
    // goes ahead of the transfer's requests, in the order typed.
    if (!DravonSendOwnersSetParameter(m_comThread, record, ::GetAccessLevel(), writeMode, this, &request))
        return kSendFailed;
    NoteWriteQueued(id, request);
    RegisterWriteReplyListener(replyHandler, replyId, id, request);
    return kQueued;
}

int DravonDocument::WriteManualControlValue(lmx::ParameterId id, const wxString& key, wxEvtHandler* replyHandler,
                                            int replyId)
{
    const bool overrideKey = key == kKeyManualOverride;
    const bool manual = Parameters().GetPropertyBool(id, kKeyManualOverride, false);
    if (!overrideKey && !manual)
        return kQueued;
    // A release goes only to end control the program holds: giving back what
    // it never took would send the drive words it did not ask for.
    const bool releases = overrideKey && !manual;
    if (releases && !GetControl().HoldsControlOf(id)) {
        UpdateAllViews();
        return kQueued;
    }
    // Control of the run command ends: the motor stops before the drive is released.
    if (releases && id == kIdRemoteOnOff)
        StopProgramRun();
    const auto send = [&] {
        if (id == kIdManualControl)
            return SendManualControl(nullptr);
        if (id == kIdSetpoint)
            return SendSetpoint(nullptr);
        if (id == kIdRemoteOnOff)
            return SendRemoteOnOff(nullptr);
        return WriteIOStimulation(nullptr);
    };
    // A release of control, and the set-point controller's stop, are owed to
    // the drive like the run command's stop: a close right after waits for them.
    const bool stopsController =
        id == kIdManualControl && key == kKeyStarted && !Parameters().GetPropertyBool(id, kKeyStarted, false);
    const int result = releases ? QueueGiveBack(id, send) : stopsController ? QueueOwed(send) : send();
    if (result == kQueued)
        RegisterWriteReplyListener(replyHandler, replyId, id, LatestWriteOf(id));
    if (result == kQueued && !overrideKey && EndsWhatTheDriveHolds(id, key))
        NoteStopSent(id);
    if (overrideKey)
        UpdateAllViews();
    return result;
}

void DravonDocument::ReadFirstWhatUnconfirmedControlHolds()
{
    if (GetControl().OwesRelease() && !GetControl().IsConfirmed())
        AskWhatTheDriveHolds();
}

int DravonDocument::QueueGiveBack(lmx::ParameterId id, const std::function<int()>& send)
{
    const bool readAhead =
        m_heldControlReadPending && GetControl().TakesNoted() == m_heldControlReadAskedAtTakes;
    if (!GetControl().IsConfirmedOf(id) && !readAhead)
        ReadFirstWhatUnconfirmedControlHolds();
    return QueueOwed(send);
}

// Each release goes through QueueGiveBack: control the drive never confirmed
// (a stimulation whose take it refused) is read first.
void DravonDocument::GiveBackWhatTheDriveEnded()
{
    for (lmx::ParameterId control : {kIdManualControl, kIdSetpoint, kIdRemoteOnOff})
        GiveBackControlOf(control);
    // Every stimulation's box is cleared before any release goes: a release
    // sent while another box was still ticked would stimulate the drive again.
    ZSP::IdList stimulated;
    for (lmx::ParameterId id : IOStimulationIds()) {
        if (!Parameters().GetPropertyBool(id, kKeyManualOverride, false) && !GetControl().HoldsControlOf(id))
            continue;
        stimulated.push_back(id);
        SetParameterProperty(id, kKeyManualOverride, lm::Variant(false), false, nullptr, -1);
    }
    for (lmx::ParameterId id : stimulated)
        GiveBackControlOf(id);
}

// A run flag or a stimulation switched off, a set-point of 0.
bool DravonDocument::EndsWhatTheDriveHolds(lmx::ParameterId id, const wxString& key) const
{
    return !Parameters().GetPropertyBool(id, key, false) && Parameters().GetPropertyDouble(id, key, 0) == 0;
}

const wxString* DravonDocument::StoredRequestKey(lmx::ParameterId id) const
{
    if (id == kIdRemoteOnOff)
        return &kKeyValue;
    if (id == kIdManualControl)
        return &kKeyStarted;
    static const ZSP::IdList stimulation = IOStimulationIds();
    return std::find(stimulation.begin(), stimulation.end(), id) != stimulation.end() ? &kKeyValue : nullptr;
}

// ---- Manual control ----

int DravonDocument::SendSetpointOf(lmx::ParameterId id, bool computePercentage, wxEvtHandler* replyHandler)
{
    double percent = 0;
    if (computePercentage) {
        const double value = Parameters().GetPropertyDouble(id, kKeyValue, 0);
        const double limit = Parameters().GetPropertyDouble(id, kKeyLimitHi, 0);
        // The drive's word holds no NaN: nothing is sent, and the value still has to go.
        if (std::isnan(value) || std::isnan(limit)) {
            Parameters().MarkPropertyModified(id, kKeyValue);
            return kSendFailed;
        }
        // Without an upper limit a value has no percentage: it is refused, never sent as 0 %.
        if (limit == 0 && value != 0) {
            Parameters().MarkPropertyModified(id, kKeyValue);
            return ErrorInvalidValue;
        }
        percent = value == 0 ? 0 : std::clamp(value * 100 / limit, -100.0, 100.0);
    }
    uint64_t request = 0;
    if (!DravonSendSetpoint(m_comThread, ControlReplyHandler(replyHandler), percent, id, &request)) {
        Parameters().MarkPropertyModified(id, kKeyValue);
        return kSendFailed;
    }
    NoteWriteQueued(id, request);
    Control().NoteValueSent(id, percent != 0);
    return kQueued;
}

int DravonDocument::SendManualControl(wxEvtHandler* replyHandler)
{
    if (!Parameters().Exists(kIdManualControl))
        return kOffline;
    const bool manual = Parameters().GetPropertyBool(kIdManualControl, kKeyManualOverride, false);
    const bool started = Parameters().GetPropertyBool(kIdManualControl, kKeyStarted, false);
    if (IsSimulator()) {
        DravonSimulator& simulator = DravonSimulator::GetInstance();
        simulator.SetManualOverride(manual);
        simulator.SetRunning(started);
    }
    return SendSetpointOf(kIdManualControl, manual && started, replyHandler);
}

int DravonDocument::SendSetpoint(wxEvtHandler* replyHandler)
{
    if (!Parameters().Exists(kIdSetpoint))
        return kOffline;
    const bool manual = Parameters().GetPropertyBool(kIdSetpoint, kKeyManualOverride, false);
    return SendSetpointOf(kIdSetpoint, manual, replyHandler);
}

int DravonDocument::SendRemoteOnOff(wxEvtHandler* replyHandler)
{
    if (!Parameters().Exists(kIdRemoteOnOff))
        return kOffline;
    const bool on = Parameters().GetPropertyBool(kIdRemoteOnOff, kKeyValue, false);
    const bool manual = Parameters().GetPropertyBool(kIdRemoteOnOff, kKeyManualOverride, false);
    if (!QueueRemoteWord(on, manual, replyHandler)) {
        Parameters().MarkPropertyModified(kIdRemoteOnOff, kKeyValue);
        return kSendFailed;
    }
    return kQueued;
}

bool DravonDocument::QueueRemoteWord(bool on, bool manualControl, wxEvtHandler* replyHandler,
                                     bool onlyWhereControlMayBeHeld)
{
    if (IsSimulator()) {
        DravonSimulator& simulator = DravonSimulator::GetInstance();
        simulator.SetManualOverride(manualControl);
        simulator.SetRunning(on);
    }
    const auto send = [&] {
        uint64_t request = 0;
        if (!DravonSendRemoteOnOff(m_comThread, on, manualControl, ControlReplyHandler(replyHandler), &request,
                                   onlyWhereControlMayBeHeld))
            return kSendFailed;
        NoteWriteQueued(kIdRemoteOnOff, request);
        return kQueued;
    };
    const bool runs = on && manualControl;
    // A stop with manual control takes the drive's control itself: only the
    // release reads first.
    const int result = runs ? send() : manualControl ? QueueOwed(send) : QueueGiveBack(kIdRemoteOnOff, send);
    if (result != kQueued)
        return false;
    NoteRunCommandSent(runs);
    // The word with manual control takes the drive's control, a stop included:
    // it is owed its release like control the user asked for.
    Control().NoteOverrideSent(kIdRemoteOnOff, manualControl);
    return true;
}

// A released drive follows its own terminals and may keep the motor running
// or restart it: the run command is switched off while the program still has
// control, and only then is control given back. A give-up decides before the
// answer to a read of the drive's control tables may have come (an Exit right
// after a new link): its stop goes behind that read, and not to a drive that
// showed there that it holds nothing, such as one that restarted meanwhile,
// since the stop would take control there that the program does not hold.
void DravonDocument::StopRunCommand(bool givingBack)
{
    if (!IsRunCommandSent() || !Parameters().Exists(kIdRemoteOnOff))
        return;
    if (Parameters().GetPropertyBool(kIdRemoteOnOff, kKeyValue, false)) {
        Parameters().SetProperty(kIdRemoteOnOff, kKeyValue, lm::Variant(false),
                                 lmx::PropertyMap::SetMode::ConvertExisting, nullptr);
        NotifyParameterChanged(kIdRemoteOnOff);
    }
    if (QueueRemoteWord(false, true, nullptr, givingBack))
        NoteStopSent(kIdRemoteOnOff);
}

int DravonDocument::WriteIOStimulation(wxEvtHandler* replyHandler)
{
    uint32_t overrideMask = 0;
    ZSP::IoStimulationValues inputs;
    ZSP::IoStimulationWord outputs;
    Parameters().BuildIOStimulation(overrideMask, inputs, outputs);
    uint64_t request = 0;
    if (!DravonSendIOStimulation(m_comThread, overrideMask, inputs, outputs, ControlReplyHandler(replyHandler),
                                 &request))
        return kSendFailed;
    NoteWriteQueued(kIdIOStimulation, request);
    Control().NoteValueSent(kIdIOStimulation, overrideMask != 0);
    return kQueued;
}

bool DravonDocument::IsUnderManualControl() const
{
    for (size_t i = 0; i < Parameters().GetCount(); ++i) {
        const lmx::ParameterId id = Parameters().GetIdAt(i);
        if (IdGroup(id) == kGroupControl && Parameters().GetPropertyBool(id, kKeyManualOverride, false))
            return true;
    }
    return false;
}

// Control the program neither asked for nor confirmed, without a run command
// of its own, is not the program's to give back: nothing is sent then.
void DravonDocument::ResetManualControl(wxEvtHandler* panel, int replyId)
{
    const bool owed = GetControl().OwesRelease();
    ReadFirstWhatUnconfirmedControlHolds();
    StopRunCommand(true);
    // The released drive follows its own program: the windows show it stopped
    // at set-point 0 with nothing waiting, as after a disconnect, and what is
    // sent below gives control back with exactly these values.
    ShowManualControlReleased();
    if (owed) {
        const auto release = [&](lmx::ParameterId id, const std::function<int()>& send) {
            if (QueueGiveBack(id, send) == kQueued)
                RegisterWriteReplyListener(panel, replyId, id, LatestWriteOf(id));
        };
        if (Parameters().Exists(kIdManualControl))
            release(kIdManualControl, [this] { return SendManualControl(nullptr); });
        if (Parameters().Exists(kIdSetpoint))
            release(kIdSetpoint, [this] { return SendSetpoint(nullptr); });
        if (Parameters().Exists(kIdRemoteOnOff))
            release(kIdRemoteOnOff, [this] { return SendRemoteOnOff(nullptr); });
        release(kIdFirstIOStimulation, [this] { return WriteIOStimulation(nullptr); });
    }
    UpdateAllViews();
}

// ---- Commands ----

bool DravonDocument::SendLUT(LookupTable table)
{
    return lookuptable::QueueOnThread(m_comThread, table);
}

bool DravonDocument::SendErrorAcknowledge(wxEvtHandler* replyHandler)
{
    return DravonSendErrorAck(m_comThread, replyHandler);
}

bool DravonDocument::DeleteErrorHistory(wxEvtHandler* replyHandler)
{
    return DravonSendDeleteErrorHistory(m_comThread, replyHandler);
}

bool DravonDocument::Reboot(int mode, wxEvtHandler* replyHandler)
{
    return DravonSendReboot(m_comThread, mode, replyHandler);
}

bool DravonDocument::StartSelfCommissioning(wxEvtHandler* replyHandler)
{
    return DravonSendStartSelfCom(m_comThread, replyHandler);
}

// ---- Oscilloscope commands ----

int DravonDocument::SendScopeCommand(ScopeCommand command, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5)
{
    switch (command) {
    case ScopeNothing:
        return kQueued;
    case ScopeStart:
        if (!DravonSendScopeStart(m_comThread, static_cast<uint32_t>(a1), static_cast<uint32_t>(a2), a3 != 0,
                                  a4 != 0, a5 != 0))
            return kSendFailed;
        SetScopeState(2);
        return kQueued;
    case ScopeStop:
        return DravonSendScopeStop(m_comThread) ? kQueued : kSendFailed;
    case ScopeReset:
        SetScopeState(1);
        return kQueued;
    default:
        lmx::ReportDefaultCase(command, __FILE__, __LINE__);
        return kQueued;
    }
}

int DravonDocument::SendScopeCommandTimed(ScopeCommand command, int32_t panel, int32_t a, double x, int32_t b)
{
    switch (static_cast<int32_t>(command)) {
    case ScopeNothing:
        return kQueued;
    case ScopeStart:
    case 4:
        return QueueInternalScopeCommand(DravonInternalScopeCommand::kWriteAndStart, panel, a, x, b);
    case ScopeStop:
        return QueueInternalScopeCommand(DravonInternalScopeCommand::kWriteWithoutStart, panel, a, x, b);
    case ScopeReset:
        SetScopeState(1);
        return kQueued;
    case 6:
        return QueueInternalScopeCommand(DravonInternalScopeCommand::kWriteSettingsOnly, panel, a, x, b);
    case 7:
        return QueueInternalScopeCommand(DravonInternalScopeCommand::kReadStatus, panel, a, x, b);
    default:
        lmx::ReportDefaultCase(command, __FILE__, __LINE__);
        return kQueued;
    }
}

int DravonDocument::QueueInternalScopeCommand(int32_t mode, int32_t panel, int32_t a, double x, int32_t b)
{
    return QueueCommand(m_comThread, std::make_unique<DravonInternalScopeCommand>(mode, panel, a, x, b)) ? kQueued
                                                                                                       : kSendFailed;
}

int DravonDocument::StartInternalScope(int32_t a, int32_t b, int32_t c)
{
    return DravonSendReadScopeInfo(m_comThread, a, static_cast<uint8_t>(b), static_cast<uint8_t>(c)) ? kQueued
                                                                                                      : kSendFailed;
}
