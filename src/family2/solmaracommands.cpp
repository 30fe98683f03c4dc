/*
 * Turns requests into command objects, runs them on the drive's thread and posts what came back. A
 * send function builds a command and moves it into the queue; the thread later calls Execute,
 * which checks the thread's class, runs DoExecute, then keeps and counts the result. Each
 * DoExecute posts its reply on failure as well as on success, so a requester can rely on an answer
 * once the command runs. Starts also carry the link they were asked on, noted before queueing and
 * compared at run time. Plain value requests skip the command objects and are queued as bare ids.
 */
#include "src/family2/solmaracommands.h"

#include "src/family2/solmaracomthread.h"
#include "src/family2/solmarareplyevents.h"
#include "src/params/solmaraids.h"

#include <cmath>
#include <limits>
#include <memory>

namespace {

constexpr int kNormalQueue = 0;
constexpr uint32_t kDriveIdId = 0x10002;
// The answer ids keep their group in the upper 16 bits, like the ids asked for: 0x50000 gives
// group 5, 0x70058 group 7 and 0x170000 group 0x17, which is 23.
constexpr uint32_t kDriveInfoAnswerId = 0x50000;
constexpr uint32_t kDriveStatusAnswerId = 0x70058;
constexpr uint32_t kDriveVariablesAnswerId = 0x170000;
constexpr uint32_t kParameterFirstId = 0x20000;
constexpr uint32_t kParameterLastId = 0x201E0;

// The values are the upper 16 bits of an id, so they must stay equal to what m_id >> 16 gives in
// the value read.
enum Group : uint32_t {
    kIdentificationGroup = 1,
    kParameterGroup = 2,
    kDriveInfoGroup = 5,
    kActualValueGroup = 6,
    kDriveStatusGroup = 7,
    kDriveVariablesGroup = 23,
};

// The library's coordinates of a parameter or actual value for the thread's
// drive; false when the drive's id names neither variant.
bool Coordinates(const SolmaraComThread& thread, uint32_t id, int32_t& a, int32_t& b, int32_t& c)
{
    // The same id splits differently for the two variants, so the thread's drive id must be known
    // before a parameter is read or written. On false the coordinates are left as the caller set
    // them.
    const auto driveId = static_cast<uint32_t>(thread.GetDriveId());
    if (Solmara::IsStandardDriveId(driveId))
        Solmara::SplitStandardId(id, a, b, c);
    else if (Solmara::IsEDriveId(driveId))
        Solmara::SplitEId(id, a, b, c);
    else
        return false;
    return true;
}

// The commands whose reply carries their result only (and a detail in its int).
template <typename Reply, typename Call>
int CallAndReply(const SolmaraCommandProcessor& command, SolmaraComThread& thread, Call call, int detail = 0)
{
    // The call runs first, because the reply is built from its result. The request number is
    // copied in before posting so that the sender can match the reply to its own command.
    const int result = call(thread.GetConnection());
    Reply reply(result);
    reply.SetInt(detail);
    reply.SetRequest(command.GetRequest());
    command.PostReply(&thread, reply);
    return result;
}

} // namespace

SolmaraCommandProcessor::SolmaraCommandProcessor(wxEvtHandler* replyHandler) : InverterCommandProcessor(replyHandler)
{
}

void SolmaraCommandProcessor::Execute(lmx::DeviceComThread* thread)
{
    // The cast gives null both for a null thread and for one of another class. Either way the
    // result is 1, and there is no second-family thread to count it on.
    auto* solmaraThread = dynamic_cast<SolmaraComThread*>(thread);
    SetInverterResult(solmaraThread == nullptr ? 1 : DoExecute(*solmaraThread));
    if (solmaraThread != nullptr)
        solmaraThread->CountCommandResult(GetInverterResult());
}

bool SolmaraCommandProcessor::MayStartOn(const Solmara::Connection& connection) const
{
    // This is the member's initial value, so a command on which no link was noted is let through.
    if (m_askedOnLink == kAskedWithoutQueue)
        return true;
    // A noted link of 0 is refused whatever the connection reports now. Otherwise the link must be
    // up and still be the same one: a start asked on link 4 is refused once the connection has
    // moved on to link 5, even though that one is connected.
    return m_askedOnLink != 0 && connection.IsConnected() && connection.PresentLink() == m_askedOnLink;
}

// ---- Connection

SolmaraConnectCommand::SolmaraConnectCommand(const std::wstring& portText)
    : SolmaraCommandProcessor(nullptr), m_portText(portText)
{
}

int SolmaraConnectCommand::DoExecute(SolmaraComThread& thread)
{
    // The outcome of the open goes into the reply unchanged, so the receiver learns of a failed
    // connect through the same event as of a successful one.
    const int result = thread.OpenConnection(wxString(m_portText));
    SolmaraConnectInfoWxEvent reply(result);
    PostReply(&thread, reply);
    return result;
}

SolmaraDisconnectCommand::SolmaraDisconnectCommand(wxEvtHandler* replyHandler)
    : SolmaraCommandProcessor(replyHandler)
{
}

int SolmaraDisconnectCommand::DoExecute(SolmaraComThread& thread)
{
    const int result = thread.CloseConnection();
    SolmaraDisconnectInfoWxEvent reply(result);
    PostReply(&thread, reply);
    return result;
}

// ---- Values

SolmaraReadValueCommand::SolmaraReadValueCommand(uint32_t id) : SolmaraCommandProcessor(nullptr), m_id(id) {}

// Goes round Execute, so the result is kept on the command but not counted on the thread. The
// reply is still posted by DoExecute.
int SolmaraReadValueCommand::ExecuteOn(SolmaraComThread* thread)
{
    if (thread == nullptr)
        return kResultNoThread;
    const int result = DoExecute(*thread);
    SetInverterResult(result);
    return result;
}

int SolmaraReadValueCommand::DoExecute(SolmaraComThread& thread)
{
    // The reply owns the record and the reads write straight into its buffer, so the event has to
    // exist before the library is called.
    SolmaraValueWxEvent reply;
    Solmara::ValueRecord& record = reply.GetValueRecord();
    Solmara::Connection& connection = thread.GetConnection();
    uint32_t answerId = m_id;
    int result = kResultInvalidParameter;
    // The upper half of the id selects the library call: 0x20064 >> 16 is 2, a parameter.
    switch (m_id >> 16) {
    case kIdentificationGroup:
        // Only the drive id is read; the document takes the answer to any
        // other id of the group as the end of its connect reads.
        result = m_id == kDriveIdId ? connection.ReadDriveId() : 0;
        break;
    case kParameterGroup:
    case kActualValueGroup: {
        int32_t a = 0;
        int32_t b = 0;
        int32_t c = 0;
        // Coordinates runs before the read, so a, b and c are filled when they are used. An
        // unknown drive id gives 4251 without a library call.
        result = Coordinates(thread, m_id, a, b, c) ? connection.ReadSingleParameter(a, b, c, record.Data())
                                                    : kResultUnknownDriveId;
        break;
    }
    case kDriveInfoGroup:
        result = connection.ReadDriveInfo(record.Data());
        // The whole group is read in one record, so the answer carries the group's fixed id: a
        // request for 0x50003 is answered as 0x50000. A receiver must not wait for the id it asked
        // for.
        answerId = kDriveInfoAnswerId;
        break;
    case kDriveStatusGroup:
        result = connection.ReadDriveStatus(record.Data());
        answerId = kDriveStatusAnswerId;
        break;
    case kDriveVariablesGroup:
        result = connection.ReadDriveVariables(record.Data());
        answerId = kDriveVariablesAnswerId;
        break;
    // An unlisted group keeps the invalid-parameter result and its own id, and is still answered.
    default:
        break;
    }
    // Id and result are set on every path, so a failed read also names what it answers.
    record.SetId(answerId);
    record.SetResult(result);
    PostReply(&thread, reply);
    return result;
}

SolmaraSetParameterCommand::SolmaraSetParameterCommand(int16_t value, uint32_t id, wxEvtHandler* replyHandler)
    : SolmaraCommandProcessor(replyHandler), m_value(value), m_id(id)
{
}

// Only a and b go to the library; c is filled by the split but a write has no use for it. A value
// of -2 goes out as 0xFFFE. The reply names the parameter and the request, so two writes to one id
// can be told apart.
int SolmaraSetParameterCommand::DoExecute(SolmaraComThread& thread)
{
    int32_t a = 0;
    int32_t b = 0;
    int32_t c = 0;
    // The library takes the word as the drive stores it: negative values as two's complement.
    const int result = Coordinates(thread, m_id, a, b, c)
                           ? thread.GetConnection().WriteSingleParameter(a, b, static_cast<uint16_t>(m_value))
                           : kResultUnknownDriveId;
    SolmaraParameterSetWxEvent reply(SolmaraParameterSetWxEvent::EventType, 0, m_id, result);
    reply.SetRequest(GetRequest());
    PostReply(&thread, reply);
    return result;
}

SolmaraReadParameterListCommand::SolmaraReadParameterListCommand(wxEvtHandler* replyHandler)
    : SolmaraCommandProcessor(replyHandler)
{
}

// Like the direct value read: the result is kept but not counted, and without a thread nothing is
// posted.
int SolmaraReadParameterListCommand::ExecuteOn(SolmaraComThread* thread)
{
    if (thread == nullptr)
        return kResultNoThread;
    const int result = DoExecute(*thread);
    SetInverterResult(result);
    return result;
}

int SolmaraReadParameterListCommand::DoExecute(SolmaraComThread& thread)
{
    SolmaraValueListWxEvent reply;
    // The connection fills the list inside the reply itself, so the result can only be set after
    // the read.
    const int result = thread.GetConnection().ReadParameterList(reply.GetValues());
    reply.SetResult(result);
    PostReply(&thread, reply);
    return result;
}

// ---- Operating the drive

bool SolmaraSetpointToDrive(double setpoint, int32_t& value)
{
    // The range is checked after rounding to single precision, which can move a value over the
    // limit: 2147483647 becomes 2147483648 and is refused, while -3.7 passes as -3. Infinities are
    // refused too. On false the caller's value is left alone.
    const float single = static_cast<float>(setpoint);
    const double truncated = std::trunc(static_cast<double>(single));
    // NaN fails both comparisons.
    if (!(truncated >= static_cast<double>(std::numeric_limits<int32_t>::min())
          && truncated <= static_cast<double>(std::numeric_limits<int32_t>::max())))
        return false;
    value = static_cast<int32_t>(truncated);
    return true;
}

SolmaraSendSetpointCommand::SolmaraSendSetpointCommand(double setpoint, wxEvtHandler* replyHandler)
    : SolmaraCommandProcessor(replyHandler), m_setpoint(setpoint)
{
}

int SolmaraSendSetpointCommand::DoExecute(SolmaraComThread& thread)
{
    return CallAndReply<SolmaraSendSetpointReplyWxEvent>(*this, thread, [this](Solmara::Connection& connection) {
        int32_t value = 0;
        if (!SolmaraSetpointToDrive(m_setpoint, value))
            return kResultInvalidValue;
        // Only a value other than 0 after truncation counts as a start. A setpoint of 0.4 becomes
        // 0 and so goes out without the link check, as a stop must not be held back by a changed
        // link.
        return StartOverItsOwnLink(value != 0, connection,
                                   [value](Solmara::Connection& link) { return link.SetSpeedReference(value); });
    });
}

SolmaraSendRemoteOnOffCommand::SolmaraSendRemoteOnOffCommand(int on, wxEvtHandler* replyHandler,
                                                             std::optional<double> startSpeed)
    : SolmaraCommandProcessor(replyHandler), m_on(on), m_startSpeed(startSpeed)
{
}

int SolmaraSendRemoteOnOffCommand::DoExecute(SolmaraComThread& thread)
{
    // Bits above the low byte are ignored: 0x100 stops the drive and 0x101 runs it. A start speed
    // given with a stop is not used.
    const bool run = (m_on & 0xFF) != 0;
    if (run && m_startSpeed) {
        // The speed goes over the start's own link, and the start only behind a speed the drive took.
        int32_t value = 0;
        // The speed is part of a start here, so true is passed even when the value is 0, unlike in
        // the setpoint command. A speed that does not convert is refused before the link is looked
        // at.
        const int speed = !SolmaraSetpointToDrive(*m_startSpeed, value)
                              ? SolmaraSendSetpointCommand::kResultInvalidValue
                              : StartOverItsOwnLink(true, thread.GetConnection(), [value](Solmara::Connection& link) {
                                    return link.SetSpeedReference(value);
                                });
        // Leaving here keeps the run command from being sent; this reply is then the only one for
        // the request.
        if (speed != 0) {
            SolmaraSendRemoteOnOffReplyWxEvent reply(speed);
            // A start refused because its link changed comes back as kPortNotOpen. Other refusals,
            // an unconvertible speed among them, are reported as not taken.
            reply.SetInt(speed == CommResult::kPortNotOpen ? kStartSpeedNotSent : kStartSpeedNotTaken);
            reply.SetRequest(GetRequest());
            PostReply(&thread, reply);
            return speed;
        }
    }
    // With a start speed asked for, this point is reached only after the drive took it. The detail
    // describes the speed alone; whether the run itself worked is in the reply's result.
    const int startSpeed = run && m_startSpeed ? kStartSpeedTaken : kNoStartSpeed;
    return CallAndReply<SolmaraSendRemoteOnOffReplyWxEvent>(
        *this, thread,
        [this, run](Solmara::Connection& connection) {
            // The link is checked again for the run itself, separately from the check made for the
            // speed. A stop passes run as false and goes out over whatever link there is.
            return StartOverItsOwnLink(run, connection, [run](Solmara::Connection& link) { return link.RunStop(run); });
        },
        startSpeed);
}

SolmaraRestoreDefaultParamSetCommand::SolmaraRestoreDefaultParamSetCommand(wxEvtHandler* replyHandler)
    : SolmaraCommandProcessor(replyHandler)
{
}

int SolmaraRestoreDefaultParamSetCommand::DoExecute(SolmaraComThread& thread)
{
    return CallAndReply<SolmaraRestoreDefaultParamSetReplyWxEvent>(
        *this, thread, [this](Solmara::Connection& connection) {
            // m_set keeps its initial value of 1, so that set is the one restored. On a failure
            // the drive is not reset.
            const int result = connection.RestoreDefaults(m_set);
            // The defaults take effect at the drive's reset; its result does not change the answer.
            if (result == 0)
                connection.ResetDrive();
            return result;
        });
}

SolmaraResetDriveCommand::SolmaraResetDriveCommand(wxEvtHandler* replyHandler) : SolmaraCommandProcessor(replyHandler)
{
}

int SolmaraResetDriveCommand::DoExecute(SolmaraComThread& thread)
{
    return CallAndReply<SolmaraResetDriveReplyWxEvent>(
        *this, thread, [](Solmara::Connection& connection) { return connection.ResetDrive(); });
}

// ---- Oscilloscope

SolmaraOscilloscopeCommand::SolmaraOscilloscopeCommand(int mode, int durationMs, int intervalMs, bool rollMode,
                                                       bool stopOnError, bool stopOnVirtualOutput)
    : SolmaraCommandProcessor(nullptr), m_mode(mode), m_durationMs(durationMs), m_intervalMs(intervalMs),
      m_rollMode(rollMode), m_stopOnError(stopOnError), m_stopOnVirtualOutput(stopOnVirtualOutput)
{
}

int SolmaraOscilloscopeCommand::DoExecute(SolmaraComThread& thread)
{
    // A mode that is neither start nor stop touches nothing on the thread and is answered with
    // kNeither and result 0, so the receiver has to look at the kind as well as the result.
    int result = 0;
    int kind = SolmaraOscilloscopeWxEvent::kNeither;
    if (m_mode == kStart) {
        result = thread.StartInternalScope(static_cast<uint32_t>(m_durationMs), static_cast<uint32_t>(m_intervalMs),
                                           m_rollMode, m_stopOnError, m_stopOnVirtualOutput);
        kind = SolmaraOscilloscopeWxEvent::kStarted;
    } else if (m_mode == kStop) {
        result = thread.StopInternalScope();
        kind = SolmaraOscilloscopeWxEvent::kStopped;
    }
    SolmaraOscilloscopeWxEvent reply(kind, result);
    PostReply(&thread, reply);
    return result;
}

// ---- Queueing

void SolmaraPostConnectInfo(InverterComThread* thread, bool connected)
{
    if (thread == nullptr)
        return;
    // The event takes one of two fixed codes and involves no connection, so this can be called
    // without a command having run.
    SolmaraConnectInfoWxEvent event(connected ? SolmaraConnectInfoWxEvent::kConnected
                                              : SolmaraConnectInfoWxEvent::kNotConnected);
    // The null target selects the thread's own reply handler.
    thread->PostReplyTo(nullptr, event);
}

bool SolmaraSendConnect(InverterComThread* thread, const std::wstring& portText)
{
    return QueueCommand(thread, std::make_unique<SolmaraConnectCommand>(portText));
}

bool SolmaraRequestParameterValue(InverterComThread* thread, uint32_t id)
{
    // Single requests are mapped to their request id first, while the functions that take or build
    // a list pass the ids as they stand. The thread must not be null because it is used directly.
    return thread != nullptr && thread->RequestValue(Solmara::GetRequestId(id), kNormalQueue, lmx::kQueueWaitMs);
}

bool SolmaraRequestParameterValueHigh(InverterComThread* thread, uint32_t id)
{
    return thread != nullptr
        && thread->RequestValue(Solmara::GetRequestId(id), lmx::DeviceComThread::kHighPriority, lmx::kQueueWaitMs);
}

bool SolmaraRequestValues(InverterComThread* thread, const std::vector<uint32_t>& ids)
{
    return QueueValueRequests(thread, ids, kNormalQueue);
}

bool SolmaraRequestParameterList(InverterComThread* thread)
{
    std::vector<uint32_t> ids;
    // The last id is included: 0x201E0 - 0x20000 is 480, which makes 481 ids. All of them have 2
    // in the upper half and so belong to the parameter group.
    for (uint32_t id = kParameterFirstId; id <= kParameterLastId; ++id)
        ids.push_back(id);
    return QueueValueRequests(thread, ids, kNormalQueue);
}

bool SolmaraSendDisconnect(InverterComThread* thread, wxEvtHandler* replyHandler)
{
    return QueueCommand(thread, std::make_unique<SolmaraDisconnectCommand>(replyHandler));
}

bool SolmaraSendReadParameterList(InverterComThread* thread, wxEvtHandler* replyHandler)
{
    return QueueCommand(thread, std::make_unique<SolmaraReadParameterListCommand>(replyHandler));
}

namespace {

// Queues the command (or puts it in the place of a waiting one it replaces)
// and gives its number once it is queued.
bool QueueNumbered(InverterComThread* thread, std::unique_ptr<SolmaraCommandProcessor> command, uint64_t* request,
                   bool replaces = false)
{
    // The number has to be read before the move, which leaves command empty.
    const uint64_t number = command->GetRequest();
    const bool queued =
        replaces ? QueueOrReplaceCommand(thread, std::move(command)) : QueueCommand(thread, std::move(command));
    // The caller's number is written only on success; after a false it still holds what it held
    // before.
    if (queued && request != nullptr)
        *request = number;
    return queued;
}

} // namespace

bool SolmaraSendSetParameter(InverterComThread* thread, uint32_t id, const int16_t* value,
                             wxEvtHandler* replyHandler, uint64_t* request)
{
    // The value is copied into the command, so the pointer need only be valid during this call.
    if (value == nullptr)
        return false;
    return QueueNumbered(thread, std::make_unique<SolmaraSetParameterCommand>(*value, id, replyHandler), request);
}

bool SolmaraSendOwnersSetParameter(InverterComThread* thread, uint32_t id, int16_t value, wxEvtHandler* owner,
                                   uint64_t* request)
{
    auto command = std::make_unique<SolmaraSetParameterCommand>(value, id, owner);
    // The mark has to be set before queueing, since the command then belongs to the queue and can
    // no longer be reached from here.
    command->KeepWhenLent();
    return QueueNumbered(thread, std::move(command), request);
}

namespace {

// A command queued now notes the link it is asked on.
template <typename Command>
std::unique_ptr<Command> AskedOnPresentLink(InverterComThread* thread, std::unique_ptr<Command> command)
{
    // The link is taken now, on the queueing side, not when the command runs; that gap is what
    // MayStartOn checks. For null or a thread of another class no link is noted, and Execute would
    // not run the command there anyway.
    if (auto* solmaraThread = dynamic_cast<SolmaraComThread*>(thread))
        command->NoteAskedOnLink(solmaraThread->GetConnection().PresentLink());
    return command;
}

} // namespace

// The replacement brings its own request number and a freshly noted link, so a caller should match
// replies against the number from its latest call.
bool SolmaraSendSetpoint(InverterComThread* thread, wxEvtHandler* replyHandler, double setpoint, uint64_t* request)
{
    // Only the latest setpoint matters: one still waiting is replaced.
    return QueueNumbered(
        thread, AskedOnPresentLink(thread, std::make_unique<SolmaraSendSetpointCommand>(setpoint, replyHandler)),
        request, true);
}

bool SolmaraSendRemoteOnOff(InverterComThread* thread, bool on, wxEvtHandler* replyHandler, uint64_t* request)
{
    // Unlike setpoints, run and stop commands do not replace one another, so a stop queued after a
    // start does not remove that start.
    auto command = std::make_unique<SolmaraSendRemoteOnOffCommand>(on ? 1 : 0, replyHandler);
    return QueueNumbered(thread, AskedOnPresentLink(thread, std::move(command)), request);
}

bool SolmaraSendStartAtSpeed(InverterComThread* thread, wxEvtHandler* replyHandler, double steps, uint64_t* request)
{
    // Speed and run travel in one command, so no other queued command can come between them. A
    // speed of 0 is still a given speed and is sent before the run.
    auto command = std::make_unique<SolmaraSendRemoteOnOffCommand>(1, replyHandler, steps);
    return QueueNumbered(thread, AskedOnPresentLink(thread, std::move(command)), request);
}

bool SolmaraSendRestoreDefaultParamSet(InverterComThread* thread, wxEvtHandler* replyHandler)
{
    // No request number is handed back for this command or for the reset below.
    return QueueCommand(thread, std::make_unique<SolmaraRestoreDefaultParamSetCommand>(replyHandler));
}

bool SolmaraSendResetDrive(InverterComThread* thread, wxEvtHandler* replyHandler)
{
    return QueueCommand(thread, std::make_unique<SolmaraResetDriveCommand>(replyHandler));
}

bool SolmaraSendScopeStart(InverterComThread* thread, int durationMs, int intervalMs, bool rollMode,
                           bool stopOnError, bool stopOnVirtualOutput)
{
    return QueueCommand(thread, std::make_unique<SolmaraOscilloscopeCommand>(SolmaraOscilloscopeCommand::kStart,
                                                                             durationMs, intervalMs, rollMode,
                                                                             stopOnError, stopOnVirtualOutput));
}

bool SolmaraSendScopeStop(InverterComThread* thread)
{
    // The times and flags keep their defaults, as DoExecute reads them only for a start.
    return QueueCommand(thread, std::make_unique<SolmaraOscilloscopeCommand>(SolmaraOscilloscopeCommand::kStop));
}
