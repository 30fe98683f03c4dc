// The drive operations of a second-family document: value requests, writes of
// parameters and of the manual-control values, run/stop and setpoint by hand,
// the drive reset, the oscilloscope commands, the state display and the
// replies that confirm the writes. What this family does not offer answers
// "not available" (1, or false) and sends nothing.
//
// Everything here runs on the GUI thread.
#include "src/documents/solmaradocument.h"

#include "common.wx/lmxinternalerror.h"
#include "common.wx/lmxmessagedialog.h"
#include "common.wx/lmxrestext.h"
#include "common.wx/lmxstatusbar.h"
#include "src/base/backgroundreport.h"
#include "src/comm/commresults.h"
#include "src/documents/documentkeys.h"
#include "src/documents/errortexts.h"
#include "src/family2/solmaracommands.h"
#include "src/family2/solmaracomthread.h"
#include "src/family2/solmaraparameterobjectvector.h"
#include "src/family2/solmarareplyevents.h"
#include "src/params/solmaraids.h"

#include <wx/docview.h>
#include <wx/log.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <utility>

namespace {

const wxString& kKeyValue = documentkeys::kValue;
const wxString& kKeyManualOverride = documentkeys::kManualOverride;

lmx::ResText g_textStartWithoutSpeed(wxT("ManualControl"), wxT("start without its speed"),
                                     wxT("The drive $1 did not take the speed $2 that the start needs (error $3): "
                                         "the motor was not started, so that it does not run at a speed it held "
                                         "before."));

// The family's answers to the operations that return a code.
constexpr int kDone = 0;
constexpr int kNotAvailable = 1;
constexpr int kMissing = 3;
constexpr int kSendFailed = 4;

// The manual-control values; they exist only in the program (group 13).
constexpr lmx::ParameterId kIdIOStimulation = 0xD0000;
constexpr lmx::ParameterId kIdManualReset = 0xD005C;
constexpr lmx::ParameterId kIdSetpoint = 0xD005D;
constexpr lmx::ParameterId kIdRunCommand = 0xD005E;
constexpr uint32_t kGroupControl = 13;

// Actual values with an index of this magnitude or more are no signals of the oscilloscope.
constexpr int32_t kFirstNonSignalIndex = 1000;

// The device information block: every feature bit of the four parts set.
constexpr size_t kInfoPartSize = 32;
constexpr size_t kInfoFeatureBytes = 25;

// The state word's states 0 to 8 and their colours in the status bar.
constexpr uint32_t kHighestState = 8;
const std::array<wxColour, kHighestState + 1>& StateColours()
{
    static const std::array<wxColour, kHighestState + 1> colours{
        {{244, 197, 66}, {0, 255, 0}, {255, 0, 0}, {152, 255, 152}, {128, 255, 255}, {0, 255, 255},
         {128, 255, 255}, {255, 64, 0}, {255, 128, 0}}};
    return colours;
}

uint32_t IdGroup(lmx::ParameterId id)
{
    return id >> 16;
}

// Whether a manual-control value may go to the drive: kMissing without the
// value, kDone (nothing to send) while the program has no control of it, else kProceed.
constexpr int kProceed = -1;
int ControlGate(const SolmaraParameterObjectVector& parameters, lmx::ParameterId id)
{
    if (!parameters.Exists(id))
        return kMissing;
    return parameters.GetPropertyBool(id, kKeyManualOverride, false) ? kProceed : kDone;
}

// A command that was not queued leaves its value marked as not written.
int QueuedOrMarked(bool queued, SolmaraParameterObjectVector& parameters, lmx::ParameterId id)
{
    if (queued)
        return kDone;
    parameters.MarkPropertyModified(id, kKeyValue);
    return kSendFailed;
}

// What the program gave drives and has not seen taken back, by drive as the
// program names one (its port and bus address): the speed references, and
// the run commands whose stop no release delivered. A document that goes
// while the drive did not take its speed 0, or its stop, leaves them here,
// and the next document on that drive owes them. The record lives with the
// document manager, as long as the program's run.
class OwedSpeeds : public wxClientData {
public:
    std::map<wxString, double> steps;
    std::set<wxString> runCommands;
};

OwedSpeeds* OwedSpeedsOf(const wxDocument& document)
{
    wxDocManager* manager = document.GetDocumentManager();
    if (manager == nullptr)
        return nullptr;
    if (auto* owed = dynamic_cast<OwedSpeeds*>(manager->GetClientObject()))
        return owed;
    if (manager->GetClientObject() != nullptr)
        return nullptr;
    auto* owed = new OwedSpeeds;
    manager->SetClientObject(owed);
    return owed;
}

// Empty for a document on no drive.
wxString DriveKey(const DevicePort& port)
{
    if (!port.IsDevicePort() || port.GetPort().empty())
        return wxString();
    return wxString::Format(wxT("%s[%d]"), port.GetPort(), port.GetAddress());
}

} // namespace

void SolmaraDocument::BindOperationReplies()
{
    // The reply events' types are made at start-up in another file: bound here, not in a static table.
    wxEvtHandler::Connect(wxID_ANY, SolmaraParameterSetWxEvent::EventType,
                          wxCommandEventHandler(SolmaraDocument::OnParameterSetEvent));
    wxEvtHandler::Connect(wxID_ANY, SolmaraSendSetpointReplyWxEvent::EventType,
                          wxCommandEventHandler(SolmaraDocument::OnSendSetpointReply));
    wxEvtHandler::Connect(wxID_ANY, SolmaraSendRemoteOnOffReplyWxEvent::EventType,
                          wxCommandEventHandler(SolmaraDocument::OnSendRemoteOnOffReply));
    wxEvtHandler::Connect(wxID_ANY, SolmaraResetDriveReplyWxEvent::EventType,
                          wxCommandEventHandler(SolmaraDocument::OnResetDriveReply));
}

// ---- Requests ----

// The values a self-commissioning run changes, read again when it has ended.
bool SolmaraDocument::RequestListedValues()
{
    if (IsSolmaraStandard()) {
        for (lmx::ParameterId id : {0x20037u, 0x20038u, 0x20039u}) {
            if (!RequestValue(id))
                return false;
        }
        return true;
    }
    return IsSolmaraE() && RequestValue(0x60011);
}

bool SolmaraDocument::RequestErrorHistory()
{
    return false;
}

// The signals the online oscilloscope offers: numeric actual values of a plain index.
void SolmaraDocument::GetIdentificationIds(lmx::ParameterIdList& ids)
{
    for (lmx::ParameterId id : GetActualValueIds()) {
        if (Parameters().HasPropertyType(id, kKeyValue, lm::Variant::kString))
            continue;
        if (std::abs(Solmara::LowPart(id)) >= kFirstNonSignalIndex)
            continue;
        ids.push_back(id);
    }
}

void SolmaraDocument::GetDeviceInfoBlock(uint8_t (&block)[kDeviceInfoBlockSize])
{
    // No feature is hidden for this family.
    std::memset(block, 0, sizeof block);
    for (size_t part = 0; part < kDeviceInfoBlockSize; part += kInfoPartSize)
        std::memset(block + part, 0xFF, kInfoFeatureBytes);
}

// ---- Commands this family does not offer ----

bool SolmaraDocument::SendLUT(LookupTable /*table*/)
{
    return false;
}

bool SolmaraDocument::DeleteErrorHistory(wxEvtHandler* /*replyHandler*/)
{
    return false;
}

bool SolmaraDocument::Reboot(int /*mode*/, wxEvtHandler* /*replyHandler*/)
{
    return false;
}

int SolmaraDocument::SendManualControl(wxEvtHandler* /*replyHandler*/)
{
    return kNotAvailable;
}

int SolmaraDocument::WriteIOStimulation(wxEvtHandler* /*replyHandler*/)
{
    return kNotAvailable;
}

bool SolmaraDocument::WriteEtherCatFile(const wxString& /*path*/)
{
    return false;
}

int SolmaraDocument::SendScopeCommandTimed(ScopeCommand /*command*/, int32_t /*panel*/, int32_t /*a*/, double /*x*/,
                                           int32_t /*b*/)
{
    return kNotAvailable;
}

int SolmaraDocument::StartInternalScope(int32_t /*a*/, int32_t /*b*/, int32_t /*c*/)
{
    return kNotAvailable;
}

// ---- Commands ----

bool SolmaraDocument::SendErrorAcknowledge(wxEvtHandler* replyHandler)
{
    if (!SolmaraSendResetDrive(m_comThread, replyHandler))
        return false;
    m_stateWordBeforeReset = true;
    return true;
}

// The drive starts its motor identification when its start parameter is set to 1;
// the parameter-set reply goes to the handler.
bool SolmaraDocument::StartSelfCommissioning(wxEvtHandler* replyHandler)
{
    const uint32_t id = IsSolmaraStandard() ? Solmara::kSelfCommissioningStandardId
                        : IsSolmaraE()      ? Solmara::kSelfCommissioningEId
                                            : 0;
    if (id == 0)
        return false;
    const int16_t start = 1;
    return SolmaraSendSetParameter(m_comThread, id, &start, replyHandler);
}

// The thread samples the drive itself: start and stop go to it unchanged.
int SolmaraDocument::SendScopeCommand(ScopeCommand command, int32_t durationMs, int32_t intervalMs, int32_t rollMode,
                                      int32_t stopOnError, int32_t stopOnVirtualOutput)
{
    switch (command) {
    case ScopeNothing:
        return kDone;
    case ScopeStart:
        if (!SolmaraSendScopeStart(m_comThread, durationMs, intervalMs, rollMode != 0, stopOnError != 0,
                                   stopOnVirtualOutput != 0))
            return kSendFailed;
        SetScopeState(2);
        return kDone;
    case ScopeStop:
        return SolmaraSendScopeStop(m_comThread) ? kDone : kSendFailed;
    case ScopeReset:
        SetScopeState(1);
        return kDone;
    default:
        ReportFaultOnce("scope command", command, __LINE__);
        return kDone;
    }
}

// ---- Writing an edited property ----

int SolmaraDocument::WriteParameterValue(lmx::ParameterId id, const wxString& key, wxEvtHandler* replyHandler,
                                         int replyId)
{
    if (IdGroup(id) == documentkeys::kGroupParameters && key == kKeyValue) {
        if (!IsAutoWrite())
            return kDone;
        if (m_comThread == nullptr)
            return kSendFailed;
        uint16_t word = 0;
        // A value the drive's word cannot hold is never sent as another one (0, its low bits).
        if (!Parameters().EncodeValue(Solmara::GetRequestId(id), word)) {
            if (replyHandler == nullptr)
                return ErrorInvalidValue;
            RegisterWriteReplyListener(replyHandler, replyId, id);
            NotifyWriteResult(id, ErrorInvalidValue);
            return kDone;
        }
        const auto value = static_cast<int16_t>(word);
        uint64_t request = 0;
        // The answer is the document's own even while a dialog borrows the
        // thread, and the write is not cleared from the queue by the lend.
        if (!SolmaraSendOwnersSetParameter(m_comThread, id, value, this, &request))
            return kSendFailed;
        NoteWriteQueued(id, request);
        RegisterWriteReplyListener(replyHandler, replyId, id, request);
        return kDone;
    }
    if (id == kIdRunCommand)
        DropRequestNotCarriedOut(id, key, kKeyValue, true);
    if (m_comThread == nullptr)
        return kSendFailed;
    if (id == kIdManualReset) {
        ResetManualControl(nullptr, -1);
        return kDone;
    }
    if (IdGroup(id) == kGroupControl)
        return WriteControlValue(id, key, replyHandler, replyId);
    return kDone;
}

// A manual-control value goes to the drive while the program has control of
// it, and when control is taken or given up.
int SolmaraDocument::WriteControlValue(lmx::ParameterId id, const wxString& key, wxEvtHandler* replyHandler,
                                       int replyId)
{
    const bool overrideKey = key == kKeyManualOverride;
    const bool manual = Parameters().GetPropertyBool(id, kKeyManualOverride, false);
    if (!overrideKey && !manual)
        return kDone;
    int result = kDone;
    // Control of the run command ends while the drive runs on it: the stop goes first.
    if (overrideKey && !manual && id == kIdRunCommand && IsRunCommandSent())
        result = QueueStop(nullptr);
    else if (id == kIdSetpoint)
        result = SendSetpoint(nullptr);
    else if (id == kIdRunCommand)
        result = SendRemoteOnOff(nullptr);
    else
        result = WriteIOStimulation(nullptr);
    // Giving control back sends nothing: no reply will come.
    if (result == kDone && Parameters().GetPropertyBool(id, kKeyManualOverride, false))
        RegisterWriteReplyListener(replyHandler, replyId, id, LatestWriteOf(id));
    if (overrideKey)
        UpdateAllViews();
    return result;
}

// ---- Manual control ----

int SolmaraDocument::SendSetpoint(wxEvtHandler* replyHandler)
{
    if (const int gate = ControlGate(Parameters(), kIdSetpoint); gate != kProceed)
        return gate;
    const double steps = SetpointSteps();
    uint64_t request = 0;
    const bool queued = SolmaraSendSetpoint(m_comThread, ControlReplyHandler(replyHandler), steps, &request);
    const int result = QueuedOrMarked(queued, Parameters(), kIdSetpoint);
    if (result != kDone)
        return result;
    NoteWriteQueued(kIdSetpoint, request);
    NoteSetpointSent(steps);
    return result;
}

double SolmaraDocument::SetpointSteps()
{
    const double value = Parameters().GetPropertyDouble(kIdSetpoint, kKeyValue, 0);
    // Half a step goes up. A NaN or a result beyond the drive's word (a factor
    // of 0) is refused by the command, whose reply reports it.
    return std::floor(value / Parameters().GetSpeedScalingFactor() + 0.5);
}

void SolmaraDocument::NoteSetpointSent(double steps)
{
    // A speed the program gave stands until a 0 was taken.
    if (steps != 0)
        NoteSpeedGiven(steps);
    m_speedZeroOnItsWay = steps == 0 && m_speedStepsSent != 0;
    Control().NoteValueSent(kIdSetpoint, steps != 0);
}

// The run command goes before the setpoint: the drive gets its speed with the start.
int SolmaraDocument::SendRemoteOnOff(wxEvtHandler* replyHandler)
{
    if (const int gate = ControlGate(Parameters(), kIdRunCommand); gate != kProceed)
        return gate;
    const bool on = Parameters().GetPropertyBool(kIdRunCommand, kKeyValue, false);
    if (!on) {
        const int stopped = QueueStop(replyHandler);
        // Stopped only once the drive says so: a stop it refuses leaves the
        // motor running, so the run state shows unknown until it answers.
        if (stopped == kDone) {
            NoteStopSent(kIdRunCommand);
            m_stopAwaitsReply = true;
        }
        return stopped;
    }
    // The run command goes only once the drive took the speed the start
    // needs, so that a refused speed never leaves the motor running at one
    // the drive held before (the set point's, given before a lost link or
    // refused since, shown unknown). With control of the set point that is
    // its value. Giving back the set point sent nothing, so the drive may
    // still hold a speed the program gave it earlier: a start without
    // control of the set point runs at 0, as the window shows.
    const bool setpointHeld = Parameters().GetPropertyBool(kIdSetpoint, kKeyManualOverride, false);
    const bool atSpeed = setpointHeld || m_speedStepsSent != 0;
    const double steps = setpointHeld ? SetpointSteps() : 0;
    uint64_t request = 0;
    wxEvtHandler* const receiver = ControlReplyHandler(replyHandler);
    const bool queued = atSpeed ? SolmaraSendStartAtSpeed(m_comThread, receiver, steps, &request)
                                : SolmaraSendRemoteOnOff(m_comThread, true, receiver, &request);
    const int result = QueuedOrMarked(queued, Parameters(), kIdRunCommand);
    if (result != kDone)
        return result;
    NoteWriteQueued(kIdRunCommand, request);
    m_startRequest = request;
    // The set point's value that goes with the start is a write of the set point's.
    if (setpointHeld)
        NoteWriteQueued(kIdSetpoint, request);
    m_stopAwaitsReply = false;
    m_startSpeedAwaitsReply = setpointHeld;
    m_startSpeedSteps = steps;
    if (setpointHeld)
        NoteSetpointSent(steps);
    else
        m_speedZeroOnItsWay = m_speedZeroOnItsWay || atSpeed;
    NoteRunCommandSent(true);
    NoteRunCommandOwed();
    return result;
}

int SolmaraDocument::SendRemoteStop(wxEvtHandler* replyHandler)
{
    if (const int gate = ControlGate(Parameters(), kIdRunCommand); gate != kProceed)
        return gate;
    return QueueStop(replyHandler);
}

int SolmaraDocument::QueueStop(wxEvtHandler* replyHandler)
{
    uint64_t request = 0;
    const int result = QueueOwed([&] {
        const bool queued = SolmaraSendRemoteOnOff(m_comThread, false, ControlReplyHandler(replyHandler), &request);
        return QueuedOrMarked(queued, Parameters(), kIdRunCommand);
    });
    if (result != kDone)
        return result;
    NoteWriteQueued(kIdRunCommand, request);
    ShowRunCommandOff();
    return kDone;
}

void SolmaraDocument::ShowRunCommandOff()
{
    NoteRunCommandSent(false);
    if (Parameters().GetPropertyBool(kIdRunCommand, kKeyValue, false)) {
        Parameters().SetProperty(kIdRunCommand, kKeyValue, lm::Variant(false),
                                 lmx::PropertyMap::SetMode::ConvertExisting, nullptr);
        NotifyParameterChanged(kIdRunCommand);
    }
}

void SolmaraDocument::TakeBackSpeed()
{
    if (m_speedStepsSent == 0 || m_speedZeroOnItsWay || m_comThread == nullptr)
        return;
    uint64_t request = 0;
    const int result = QueueOwed([&] {
        return SolmaraSendSetpoint(m_comThread, ControlReplyHandler(nullptr), 0, &request) ? kDone : kSendFailed;
    });
    if (result == kDone)
        NoteWriteQueued(kIdSetpoint, request);
    m_speedZeroOnItsWay = result == kDone;
    m_speedZeroOwedAtRelease = m_speedZeroOnItsWay;
}

void SolmaraDocument::NoteSpeedZeroAnswered(bool taken)
{
    if (!std::exchange(m_speedZeroOnItsWay, false))
        return;
    m_speedZeroOwedAtRelease = false;
    if (taken)
        NoteSpeedTakenBack();
}

void SolmaraDocument::NoteSpeedGiven(double steps)
{
    m_speedStepsSent = steps;
    const wxString drive = DriveKey(GetDevicePort());
    OwedSpeeds* owed = OwedSpeedsOf(*this);
    if (owed != nullptr && !drive.empty())
        owed->steps[drive] = steps;
}

void SolmaraDocument::NoteSpeedTakenBack()
{
    m_speedStepsSent = 0;
    m_speedZeroOnItsWay = false;
    m_speedZeroOwedAtRelease = false;
    if (OwedSpeeds* owed = OwedSpeedsOf(*this))
        owed->steps.erase(DriveKey(GetDevicePort()));
}

void SolmaraDocument::TakeOverOwedSpeed()
{
    const OwedSpeeds* owed = OwedSpeedsOf(*this);
    if (owed == nullptr)
        return;
    const auto found = owed->steps.find(DriveKey(GetDevicePort()));
    if (found != owed->steps.end())
        m_speedStepsSent = found->second;
}

void SolmaraDocument::NoteRunCommandOwed()
{
    OwedSpeeds* owed = OwedSpeedsOf(*this);
    const wxString drive = DriveKey(GetDevicePort());
    if (owed == nullptr || drive.empty())
        return;
    owed->runCommands.insert(drive);
    m_owesRunCommandOfRecord = true;
}

void SolmaraDocument::NoteReleaseDelivered()
{
    if (!std::exchange(m_owesRunCommandOfRecord, false))
        return;
    if (OwedSpeeds* owed = OwedSpeedsOf(*this))
        owed->runCommands.erase(DriveKey(GetDevicePort()));
}

void SolmaraDocument::TakeOverOwedStop()
{
    const OwedSpeeds* owed = OwedSpeedsOf(*this);
    if (owed == nullptr || owed->runCommands.count(DriveKey(GetDevicePort())) == 0)
        return;
    m_owesRunCommandOfRecord = true;
    // As this document's own stop that did not go: owed, and its state unknown until the drive answers.
    ControlState::Debt debt;
    debt.asked.insert(kIdRunCommand);
    debt.runCommand = true;
    // The motor may turn at the speed an earlier document gave and could not
    // take back: the set point's state is unknown too, not released at 0,
    // until the drive answers a speed of this document's.
    if (m_speedStepsSent != 0)
        debt.holding.insert(kIdSetpoint);
    KeepDebtOfUndeliveredRelease(debt);
}

void SolmaraDocument::ReportStartWithoutSpeed(int result, uint64_t request)
{
    if (!AnswersAnEarlierWrite(kIdRunCommand, request))
        ShowRunCommandOff();
    // The Start item's own reply is settled here: the message below names what happened.
    NotifyWriteResult(kIdRunCommand, ErrorNone, request);
    ReportInBackground(GetDocumentWindow(),
                       g_textStartWithoutSpeed.Format(
                           GetUserReadableName(),
                           wxString::Format(wxT("%g"), m_startSpeedSteps * Parameters().GetSpeedScalingFactor()),
                           wxString::Format(wxT("%d"), result)));
}

// Ends manual control: the motor is stopped when the program holds control of
// the drive, or whenever it runs on the program's run command, before every
// manual override is released. Control the program does not hold gets nothing.
// Control of the run command taken before a lost link is held still, though
// the windows no longer show its override: its stop goes all the same.
void SolmaraDocument::ResetManualControl(wxEvtHandler* replyHandler, int replyId)
{
    if (Parameters().Exists(kIdRunCommand) && GetControl().OwesRelease()) {
        const bool stopOwed = IsRunCommandSent() || GetControl().HoldsControlOf(kIdRunCommand);
        const int stopped = stopOwed ? QueueStop(nullptr) : SendRemoteStop(nullptr);
        if (stopped == kDone)
            RegisterWriteReplyListener(replyHandler, replyId, kIdRunCommand, LatestWriteOf(kIdRunCommand));
    }
    // After the stop: a drive never runs on at the speed taken back.
    TakeBackSpeed();
    // The released drive follows its own program: the windows show it stopped
    // at set-point 0 with nothing waiting, as after a disconnect.
    ShowManualControlReleased();
    UpdateAllViews();
}

void SolmaraDocument::StopProgramRun()
{
    if (IsRunCommandSent())
        QueueStop(nullptr);
}

// ---- Write replies ----

void SolmaraDocument::OnParameterSetEvent(wxCommandEvent& event)
{
    OnParameterSet(static_cast<SolmaraParameterSetWxEvent&>(event));
}

uint64_t SolmaraDocument::LatestWriteOf(lmx::ParameterId id) const
{
    const auto latest = m_latestWrite.find(id);
    return latest != m_latestWrite.end() ? latest->second : 0;
}

bool SolmaraDocument::AnswersAnEarlierWrite(lmx::ParameterId id, uint64_t request) const
{
    // Numbers grow with every request: a later write of the value has a higher one.
    return request != 0 && LatestWriteOf(id) > request;
}

void SolmaraDocument::TakeEarlierAnswer(lmx::ParameterId id, int result, uint64_t request)
{
    NoteEarlierControlReply(id, result);
    ReportWriteResult(id, result, request);
}

void SolmaraDocument::OnParameterSet(SolmaraParameterSetWxEvent& event)
{
    const lmx::ParameterId id = event.GetValueRecord().GetId();
    const int result = event.GetResult();
    // The value shown is that of the later write, which the drive has not answered yet.
    if (AnswersAnEarlierWrite(id, event.GetRequest())) {
        TakeEarlierAnswer(id, result, event.GetRequest());
        return;
    }
    if (result == 0 && IdGroup(id) == documentkeys::kGroupParameters) {
        // The drive holds the value now: the rules that follow it may move.
        Parameters().MarkPropertyUnmodified(id, kKeyValue);
        Parameters().MarkUnmodified(id);
        UpdateParameterProperties(id);
    } else if (IdGroup(id) == documentkeys::kGroupParameters && IsDrivesRefusal(result)) {
        ReadBackRefusedValue(id);
    }
    if (id == kIdIOStimulation)
        return;
    ConfirmControlReply(id, result, event.GetRequest());
}

bool SolmaraDocument::IsDrivesRefusal(int result)
{
    // A lost or garbled answer, or a call the link never carried, is no
    // answer of the drive's.
    return result != 0 && !CommResult::OutcomeIsUnknown(result) && result != CommResult::kCannotOpenPort;
}

// The drive refused the latest value written of the parameter and holds what
// it held: its own word, read back, takes the refused value's place in the
// windows. A value the user typed since goes to the drive first (commands go
// ahead of reads), and the read shows what the drive then holds.
void SolmaraDocument::ReadBackRefusedValue(lmx::ParameterId id)
{
    if (RequestValueHighPriority(id))
        m_readBacks[id] = LatestWriteOf(id);
}

bool SolmaraDocument::IsOutrunReadBack(lmx::ParameterId id)
{
    const auto readBack = m_readBacks.find(id);
    if (readBack == m_readBacks.end())
        return false;
    // A value typed since still waits for the drive's answer (a read back
    // the thread never answered leaves its entry: then nothing waits).
    const bool outrun = LatestWriteOf(id) != readBack->second && Parameters().IsPropertyModified(id, kKeyValue);
    m_readBacks.erase(readBack);
    return outrun;
}

void SolmaraDocument::ConfirmControlReply(lmx::ParameterId id, int result, uint64_t request)
{
    if (result == 0) {
        const lmx::ParameterIdList ids{id};
        Parameters().MarkAllUnmodified(&ids);
        NotifyParameterChanged(id);
    }
    NoteControlReply(id, result);
    ReportWriteResult(id, result, request);
}

void SolmaraDocument::OnSendSetpointReply(wxCommandEvent& event)
{
    const auto& reply = static_cast<SolmaraSendSetpointReplyWxEvent&>(event);
    const int result = reply.GetResult();
    // A speed taken ahead of a 0 queued behind it takes nothing back.
    if (AnswersAnEarlierWrite(kIdSetpoint, reply.GetRequest())) {
        TakeEarlierAnswer(kIdSetpoint, result, reply.GetRequest());
        return;
    }
    NoteSpeedZeroAnswered(result == 0);
    ConfirmControlReply(kIdSetpoint, result, reply.GetRequest());
    // A value of the held set point the drive did not take: the motor turns
    // at a speed it held before, or at this one with the answer lost. The set
    // point shows unknown, not the value asked, until the drive takes a speed.
    if (result != 0 && Parameters().GetPropertyBool(kIdSetpoint, kKeyManualOverride, false)) {
        Control().NoteOutcomeUnknown(kIdSetpoint);
        NotifyParameterChanged(kIdSetpoint);
    }
}

void SolmaraDocument::OnSendRemoteOnOffReply(wxCommandEvent& event)
{
    const auto& reply = static_cast<SolmaraSendRemoteOnOffReplyWxEvent&>(event);
    const int result = reply.GetResult();
    const uint64_t request = reply.GetRequest();
    const int startSpeed = event.GetInt();
    if (startSpeed != SolmaraSendRemoteOnOffCommand::kNoStartSpeed) {
        const bool taken = startSpeed == SolmaraSendRemoteOnOffCommand::kStartSpeedTaken;
        if (AnswersAnEarlierWrite(kIdSetpoint, request)) {
            NoteEarlierControlReply(kIdSetpoint, taken ? 0 : result);
        } else {
            NoteSpeedZeroAnswered(taken);
            // The set point's value went with the start: its answer is the set point's too.
            if (std::exchange(m_startSpeedAwaitsReply, false))
                ConfirmControlReply(kIdSetpoint, taken ? 0 : result, 0);
        }
        if (startSpeed == SolmaraSendRemoteOnOffCommand::kStartSpeedNotTaken) {
            ReportStartWithoutSpeed(result, request);
            return;
        }
    }
    // A start answered after its stop was queued: the stop's answer tells
    // whether the run command still stands.
    if (AnswersAnEarlierWrite(kIdRunCommand, request)) {
        TakeEarlierAnswer(kIdRunCommand, result, request);
        return;
    }
    if (IsRefusedStart(result, request)) {
        FollowRefusedStart(result, request);
        return;
    }
    if (IsUnansweredStart(result, request)) {
        FollowUnansweredStart(result, request);
        return;
    }
    // The drive refused the stop, or its answer was lost: the run command may
    // still stand, and the next Close, Exit, Disconnect, disable or error
    // reset stops it again.
    if (std::exchange(m_stopAwaitsReply, false) && result != 0)
        NoteRunCommandSent(true);
    ConfirmControlReply(kIdRunCommand, result, request);
}

bool SolmaraDocument::IsRefusedStart(int result, uint64_t request) const
{
    // Without the drive's own answer the motor may turn.
    return request != 0 && request == m_startRequest && IsDrivesRefusal(result);
}

// The drive answered the start with a refusal: it did not start and stands
// as it stood, under the control it confirmed before. The page shows it
// stopped, with Start to press again, and the Start item names the refusal.
void SolmaraDocument::FollowRefusedStart(int result, uint64_t request)
{
    ShowRunCommandOff();
    const lmx::ParameterIdList ids{kIdRunCommand};
    Parameters().MarkAllUnmodified(&ids);
    NotifyParameterChanged(kIdRunCommand);
    ReportWriteResult(kIdRunCommand, result, request);
}

bool SolmaraDocument::IsUnansweredStart(int result, uint64_t request) const
{
    // A write held back for want of a link never reached the drive: the lost
    // link shows the run state unknown by itself.
    return request != 0 && request == m_startRequest && CommResult::OutcomeIsUnknown(result) &&
           result != CommResult::kPortNotOpen;
}

// The drive's answer to the start never came, or came garbled: it may run or
// stand, refused or not. The start is no longer on its way: the run state
// shows unknown until the drive answers a run or stop again, the Start item
// names the missing answer, and the run command stays owed its stop.
void SolmaraDocument::FollowUnansweredStart(int result, uint64_t request)
{
    ConfirmControlReply(kIdRunCommand, result, request);
    Control().NoteOutcomeUnknown(kIdRunCommand);
    NotifyParameterChanged(kIdRunCommand);
}

void SolmaraDocument::OnResetDriveReply(wxCommandEvent& event)
{
    if (static_cast<SolmaraResetDriveReplyWxEvent&>(event).GetResult() != 0)
        lmx::ShowErrorMessage(GetDocumentWindow(), FindApplicationText(wxT("E906"))->Format(wxString()));
}

// ---- The state display ----

void SolmaraDocument::ShowActualState(wxTextCtrl* stateField)
{
    if (stateField == nullptr)
        return;
    const uint32_t state = GetPropertyULong(kIdStateWord, kKeyValue, 0);
    if (state > kHighestState) {
        stateField->SetValue(wxString());
        stateField->SetBackgroundColour(*wxWHITE);
        stateField->SetForegroundColour(*wxBLACK);
        stateField->UnsetToolTip();
        ReportFaultOnce("state word", state, __LINE__);
        return;
    }
    if (IsConnected()) {
        stateField->SetValue(GetIndexText(static_cast<int>(state)));
        stateField->SetBackgroundColour(StateColours()[state]);
        if (stateField->GetForegroundColour() != *wxBLACK) {
            stateField->SetForegroundColour(*wxBLACK);
            stateField->UnsetToolTip();
        }
    } else {
        // Whatever the state word last said, a drive that is not connected has no state.
        stateField->SetValue(GetControl().IsLinkLost() ? GetLinkLostText() : lmx::StatusBar::GetDisconnectedText());
        if (stateField->GetForegroundColour() != *wxLIGHT_GREY) {
            stateField->SetBackgroundColour(*wxWHITE);
            stateField->SetForegroundColour(*wxLIGHT_GREY);
        }
    }
    stateField->Refresh();
    stateField->Update();
}

void SolmaraDocument::ReportFaultOnce(const char* cause, int64_t value, int line)
{
    if (m_reportedFaults.emplace(cause, value).second) {
        lmx::ReportDefaultCase(value, __FILE__, line);
        return;
    }
    wxLogDebug(wxT("%s %lld again (%s:%d)"), cause, static_cast<long long>(value), __FILE__, line);
}
