/*
 * Carries out the requests that windows make of a Dravon drive, as commands that wait in the
 * communication thread's queue. The functions in the second half build a command and queue it; its
 * DoExecute later does the transfer on the thread's connection and, except for the drive's
 * internal scope, posts an event with the result. Commands that can start the drive note the link
 * they were asked on before they are queued. Where a function gives out a request number, the
 * reply carries the same number, so the sender can tell its own answer from others.
 */
#include "src/comm/dravoncommands.h"

#include "common.wx/lmxclock.h"

#include "src/comm/commresults.h"
#include "src/comm/dravoncomthread.h"
#include "src/comm/dravonreplyevents.h"
#include "src/comm/zspprofinetname.h"
#include "src/comm/zspvalueids.h"

#include <cstring>
#include <memory>
#include <vector>

namespace {

// Packs what was read into bits that fit the reply's extra long. The tests are independent and
// several bits can be set together: a remote value of kRemoteControlCode + 1 passes the first test
// as well as the second.
long HeldControlFlags(const ZSP::HeldControl& held)
{
    long flags = 0;
    if (held.remote != 0)
        flags |= heldcontrol::kRemote;
    if (held.remote == ZSP::kRemoteControlCode + 1)
        flags |= heldcontrol::kRemoteRuns;
    if (held.setpoint != 0)
        flags |= heldcontrol::kSetpoint;
    if (held.stimulationFlags != 0)
        flags |= heldcontrol::kStimulation;
    return flags;
}

constexpr uint8_t kRebootCommandByte = DravonCommandReplyWxEvent::kRebootCommandByte;
constexpr uint32_t kIoStimulationId = 0xD0000;
constexpr uint32_t kMMIIdBase = 0xE0000;
constexpr uint32_t kLookupTableId = 0x180001;
constexpr int32_t kLookupTableReplyKind = 1;
constexpr int32_t kNameReplyKind = 3;
// Includes the terminating zero, so a name has at most 255 characters.
constexpr size_t kNameFieldSize = 256;
constexpr int kNormalQueue = 0;
constexpr uint32_t kErrorHistoryFirstId = 0xB0000;
constexpr uint32_t kErrorHistoryCount = 20;
constexpr uint32_t kParameterFirstId = 0x20000;
// This id is still part of the list: 0x20000 to 0x201E0 makes 481 parameters.
constexpr uint32_t kParameterLastId = 0x201E0;

// Both ends are included, and a first id above the last gives an empty list. The last id must stay
// below the largest uint32_t, because the loop ends only once id has passed it.
std::vector<uint32_t> IdRange(uint32_t first, uint32_t last)
{
    std::vector<uint32_t> ids;
    for (uint32_t id = first; id <= last; ++id)
        ids.push_back(id);
    return ids;
}

bool RequestIds(DravonComThread* thread, const std::vector<uint32_t>& ids)
{
    return QueueValueRequests(thread, ids, kNormalQueue);
}

// A command queued now notes the link it is asked on.
template <typename Command>
std::unique_ptr<Command> AskedOnPresentLink(DravonComThread* thread, std::unique_ptr<Command> command)
{
    // Noted while the command is being built, before it waits in the queue. Taken in DoExecute
    // instead, it would be the link of that later moment, which may no longer be the one the user
    // was looking at. A null thread has no link to note and is passed on as it is.
    if (thread != nullptr)
        command->NoteAskedOnLink(thread->GetConnection().PresentLink());
    return command;
}

// Copies the record's raw bytes to the start of the block, which must have room for at least
// Record::kSize of them.
template <typename Record>
void PlaceRecord(ZSP::ValueBlock& block, const Record& record)
{
    std::memcpy(block.Data(), record.Bytes(), Record::kSize);
}

// The commands that write one thing and answer with its result (and the
// reply's extra long, where the reply names what was written).
template <typename Reply, typename Write>
int WriteAndReply(DravonCommandProcessor& command, DravonComThread* thread, Write write, long extra = 0)
{
    // Without a thread there is nothing to post through, so the caller learns of it from the
    // return value alone.
    if (thread == nullptr)
        return DravonCommandProcessor::kResultNoThread;
    // The internal scope command selects target 1 and does not switch back itself, so the main
    // controller is chosen anew before each such write.
    thread->SelectTarget(0);
    const int result = write(thread->GetConnection());
    Reply reply(result);
    reply.SetExtraLong(extra);
    // The number lets the sender match this answer with the one it got when queueing.
    reply.SetRequest(command.GetRequest());
    command.PostReply(thread, reply);
    return result;
}

} // namespace

// ---- Connection

DravonConnectCommand::DravonConnectCommand(const std::wstring& portText, wxEvtHandler* replyHandler)
    : DravonCommandProcessor(replyHandler), m_portText(portText)
{
}

int DravonConnectCommand::DoExecute(DravonComThread* thread)
{
    if (thread == nullptr)
        return kResultNoThread;
    // The reply goes out for a failed connect too, as it is how the window learns the result.
    const int result = thread->OpenConnection(wxString(m_portText));
    DravonConnectInfoWxEvent reply(result);
    PostReply(thread, reply);
    return result;
}

DravonDisconnectCommand::DravonDisconnectCommand() : DravonCommandProcessor(nullptr) {}

int DravonDisconnectCommand::DoExecute(DravonComThread* thread)
{
    if (thread == nullptr)
        return kResultNoThread;
    // No target is selected first: closing concerns the connection as a whole, not one controller.
    const int result = thread->CloseConnection();
    DravonDisconnectInfoWxEvent reply(result);
    PostReply(thread, reply);
    return result;
}

// ---- I/O stimulation

DravonWriteIOStimulationCommand::DravonWriteIOStimulationCommand(const ZSP::IoStimulationValues& first,
                                                                 const ZSP::IoStimulationWord& second,
                                                                 uint32_t word, wxEvtHandler* replyHandler)
    : DravonCommandProcessor(replyHandler), m_word(word)
{
    // Copied into the command, because it runs after the caller has returned and must not point
    // into the caller's arrays.
    std::memcpy(m_first, first, sizeof m_first);
    std::memcpy(m_second, second, sizeof m_second);
}

int DravonWriteIOStimulationCommand::DoExecute(DravonComThread* thread)
{
    if (thread == nullptr)
        return kResultNoThread;
    thread->SelectTarget(0);
    // The first argument says whether this write can start something: a word of 0 is passed as
    // false, so taking the stimulation back is not treated as a start.
    const int result = WriteUnlessStartWithheld(m_word != 0, thread->GetConnection(), [this](ZSP::Connection& c) {
        return ZSP::WriteIoStimulation(c, m_word, m_first, m_second);
    });
    DravonParameterSetWxEvent reply;
    // Stimulation shares its event class with parameter writes; this fixed id is what tells the
    // two apart.
    reply.GetValueBlock().SetId(kIoStimulationId);
    reply.GetValueBlock().SetResult(result);
    reply.SetRequest(GetRequest());
    PostReply(thread, reply);
    return result;
}

// ---- Set parameter

DravonSetParameterCommand::DravonSetParameterCommand(const ZSP::ParameterRecord& record, int32_t writeKind,
                                                     int32_t accessByte, wxEvtHandler* replyHandler)
    : DravonCommandProcessor(replyHandler), m_record(record), m_writeKind(writeKind), m_accessByte(accessByte)
{
}

int DravonSetParameterCommand::DoExecute(DravonComThread* thread)
{
    if (thread == nullptr)
        return kResultNoThread;
    thread->SelectTarget(0);
    DravonParameterSetWxEvent reply;
    ZSP::ValueBlock& block = reply.GetValueBlock();
    ZSP::ParameterRecord written;
    // The write fills written, and that record goes back in the reply so the window can show it in
    // place of what it sent.
    const int result = ZSP::WriteParameterRecord(thread->GetConnection(), m_record,
                                                 static_cast<uint8_t>(m_accessByte), m_writeKind, written);
    PlaceRecord(block, written);
    // The id comes from the record that was asked for, not from the one filled by the write, so
    // the reply names the right parameter even when the write failed.
    block.SetId(ZSP::ParameterIndexToId(m_record.GetIndex()));
    block.SetResult(result);
    // The receiver gets the write kind back unchanged and can tell from it what sort of write was
    // answered.
    reply.SetKind(m_writeKind);
    reply.SetRequest(GetRequest());
    PostReply(thread, reply);
    return result;
}

// ---- Operating-panel record

DravonSetMMIDataCommand::DravonSetMMIDataCommand(const ZSP::MMIRecord& record, int32_t writeKind)
    : DravonCommandProcessor(nullptr), m_record(record), m_writeKind(writeKind)
{
}

int DravonSetMMIDataCommand::DoExecute(DravonComThread* thread)
{
    if (thread == nullptr)
        return kResultNoThread;
    thread->SelectTarget(0);
    DravonParameterSetWxEvent reply;
    ZSP::ValueBlock& block = reply.GetValueBlock();
    ZSP::MMIRecord written;
    // Works as for a parameter: the record the write filled goes back in the reply, while the id
    // is built from the requested one.
    const int result = ZSP::WriteMMIRecord(thread->GetConnection(), m_record, m_writeKind, written);
    PlaceRecord(block, written);
    // An index of 5 gives the id 0xE0005.
    block.SetId(kMMIIdBase + m_record.GetIndex());
    block.SetResult(result);
    reply.SetKind(m_writeKind);
    reply.SetRequest(GetRequest());
    PostReply(thread, reply);
    return result;
}

// ---- Lookup table

DravonSetSendLUTCommand::DravonSetSendLUTCommand(const ZSP::LookupTableData& data,
                                                 const ZSP::LookupTableHeader& header)
    : DravonCommandProcessor(nullptr)
{
    // Table and header are copied for the same reason as the stimulation values: the command
    // outlives the call that made it.
    std::memcpy(m_data, data, sizeof m_data);
    std::memcpy(m_header, header, sizeof m_header);
}

int DravonSetSendLUTCommand::DoExecute(DravonComThread* thread)
{
    if (thread == nullptr)
        return kResultNoThread;
    thread->SelectTarget(0);
    const int result = ZSP::WriteLookupTable(thread->GetConnection(), m_header, m_data);
    DravonParameterSetWxEvent reply;
    // Kind and id together mark the answer as the lookup table's, since parameters, panel records
    // and names use the same event class. The table itself is not sent back.
    reply.SetKind(kLookupTableReplyKind);
    reply.GetValueBlock().SetId(kLookupTableId);
    reply.GetValueBlock().SetResult(result);
    PostReply(thread, reply);
    return result;
}

// ---- Single writes

DravonErrorAckCommand::DravonErrorAckCommand(wxEvtHandler* replyHandler) : DravonCommandProcessor(replyHandler) {}

int DravonErrorAckCommand::DoExecute(DravonComThread* thread)
{
    // The library function is handed over as the write itself; WriteAndReply calls it with the
    // connection and leaves the extra long at 0.
    return WriteAndReply<DravonErrorAckReplyWxEvent>(*this, thread, ZSP::AcknowledgeErrors);
}

DravonDeleteErrorHistoryCommand::DravonDeleteErrorHistoryCommand(wxEvtHandler* replyHandler)
    : DravonCommandProcessor(replyHandler)
{
}

int DravonDeleteErrorHistoryCommand::DoExecute(DravonComThread* thread)
{
    return WriteAndReply<DravonDeleteErrorHistoryReplyWxEvent>(*this, thread, ZSP::DeleteErrorHistory);
}

DravonStartSelfComCommand::DravonStartSelfComCommand(wxEvtHandler* replyHandler)
    : DravonCommandProcessor(replyHandler)
{
}

int DravonStartSelfComCommand::DoExecute(DravonComThread* thread)
{
    return WriteAndReply<DravonStartSelfComReplyWxEvent>(*this, thread, ZSP::StartSelfCommissioning);
}

DravonSendSetpointCommand::DravonSendSetpointCommand(double setpoint, uint32_t valueId,
                                                     wxEvtHandler* replyHandler)
    : DravonCommandProcessor(replyHandler), m_setpoint(setpoint), m_valueId(valueId)
{
}

// Tells the queue whether this command may take the place of a waiting one. Only a set-point for
// the same value id qualifies; commands of other classes fail the cast, and a set-point for
// another value keeps its own place.
bool DravonSendSetpointCommand::Replaces(const lmx::ThreadCommandProcessor& queued) const
{
    const auto* other = dynamic_cast<const DravonSendSetpointCommand*>(&queued);
    return other != nullptr && other->m_valueId == m_valueId;
}

int DravonSendSetpointCommand::DoExecute(DravonComThread* thread)
{
    // The value id travels as the reply's extra long, so a window can tell which set-point was
    // answered.
    return WriteAndReply<DravonSendSetpointReplyWxEvent>(
        *this, thread,
        [this](ZSP::Connection& c) {
            // A set-point of 0 is passed as no start, so bringing the drive to 0 is not held back
            // as one. The drive gets the value as a float, with fewer digits than the double kept
            // here.
            return WriteUnlessStartWithheld(m_setpoint != 0, c, [this](ZSP::Connection& connection) {
                return ZSP::WriteSetpoint(connection, static_cast<float>(m_setpoint));
            });
        },
        m_valueId);
}

int DravonReadHeldControlCommand::DoExecute(DravonComThread* thread)
{
    if (thread == nullptr)
        return kResultNoThread;
    thread->SelectTarget(0);
    ZSP::HeldControl held;
    const int result = ZSP::ReadHeldControl(thread->GetConnection(), held);
    DravonHeldControlReplyWxEvent reply(result);
    // The flags are filled in whatever the result was, so a receiver has to look at the result
    // before it relies on them.
    reply.SetExtraLong(HeldControlFlags(held));
    PostReply(thread, reply);
    return result;
}

DravonSendRemoteOnOffCommand::DravonSendRemoteOnOffCommand(bool on, bool manualControl, wxEvtHandler* replyHandler,
                                                           bool onlyWhereControlMayBeHeld)
    : DravonCommandProcessor(replyHandler), m_on(on), m_manualControl(manualControl),
      m_onlyWhereControlMayBeHeld(onlyWhereControlMayBeHeld)
{
}

int DravonSendRemoteOnOffCommand::DoExecute(DravonComThread* thread)
{
    return WriteAndReply<DravonSendRemoteOnOffReplyWxEvent>(*this, thread, [this](ZSP::Connection& c) {
        // Counts as a start only when switching on under manual control. Switching off, or
        // switching on without manual control, is passed as false.
        return WriteUnlessStartWithheld(m_on && m_manualControl, c, [this](ZSP::Connection& connection) {
            return ZSP::WriteRemoteOnOff(connection, m_on ? 1 : 0, m_manualControl, m_onlyWhereControlMayBeHeld);
        });
    });
}

// ---- Command byte, flash record, reboot

DravonSendCommandCommand::DravonSendCommandCommand(int32_t commandByte, int32_t argument)
    : DravonCommandProcessor(nullptr), m_commandByte(commandByte), m_argument(argument)
{
}

int DravonSendCommandCommand::DoExecute(DravonComThread* thread)
{
    if (thread == nullptr)
        return kResultNoThread;
    thread->SelectTarget(0);
    // Only the low byte reaches the drive: of 0x141 it gets 0x41. The reply below carries the
    // number as it was given.
    const int result = thread->GetConnection().SendCommandByte(static_cast<uint8_t>(m_commandByte));
    DravonCommandReplyWxEvent reply(result, m_argument, m_commandByte);
    PostReply(thread, reply);
    return result;
}

DravonWriteFlashRecordCommand::DravonWriteFlashRecordCommand(int32_t address, bool verify,
                                                             const ZSP::TransferBuffer& record)
    : DravonCommandProcessor(nullptr), m_address(address), m_verify(verify), m_record(record)
{
}

int DravonWriteFlashRecordCommand::DoExecute(DravonComThread* thread)
{
    if (thread == nullptr)
        return kResultNoThread;
    thread->SelectTarget(0);
    // The write works on a copy, so the command's own record stays as it was queued.
    ZSP::TransferBuffer record = m_record;
    const int result = thread->GetConnection().WriteFlashRecord(static_cast<uint32_t>(m_address), record, m_verify);
    // The address in the reply tells the sender which of its records was answered.
    DravonWriteFlashRecordReplyWxEvent reply(result, m_address);
    PostReply(thread, reply);
    return result;
}

// The waiting goes through a function object, which here sleeps for the given milliseconds.
DravonRebootCommand::DravonRebootCommand(int32_t argument, wxEvtHandler* replyHandler)
    : DravonCommandProcessor(replyHandler), m_argument(argument), m_sleep([](unsigned ms) { lmx::SleepMs(ms); })
{
}

// Sends the restart, reports the link as gone, waits for the drive to come back and only then
// replies. The thread is busy for the whole wait, so commands queued meanwhile run after it.
int DravonRebootCommand::DoExecute(DravonComThread* thread)
{
    if (thread == nullptr)
        return kResultNoThread;
    thread->SelectTarget(0);
    ZSP::Connection& connection = thread->GetConnection();
    const int result = connection.SendCommandByte(kRebootCommandByte);
    // Taking the changes empties the connection's list, so from here on this command has to report
    // them itself. They must go out before its own news of the loss, or the window would see them
    // in the wrong order.
    std::vector<bool> changes = connection.TakeStateChanges();
    // A drive that refused the restart runs on, on the same link: it is not
    // gone, and its answer is told at once.
    if (CommResult::IsDeviceRefusal(result)) {
        // Oldest first, so that a link lost and regained while sending ends as connected in the
        // window.
        for (const bool connected : changes)
            DravonPostConnectInfo(thread, connected);
        DravonCommandReplyWxEvent reply(result, m_argument, kRebootCommandByte);
        PostReply(thread, reply);
        return result;
    }
    // The reboot tells the window that the drive is gone; a link the command
    // byte already found gone is that same end and is not told twice.
    if (!changes.empty() && !changes.back())
        changes.pop_back();
    // With only a loss in the list nothing is left to post here, and the line after the loop
    // reports it once. A loss followed by a regain is posted in full, and the reboot's own loss
    // then follows as a third message.
    for (const bool connected : changes)
        DravonPostConnectInfo(thread, connected);
    // Reached after a success and also after a lost or garbled reply, where the drive may well
    // have restarted.
    DravonPostConnectInfo(thread, false);
    // The drive takes about 12 s to come back; a stop request must not wait that long.
    for (int step = 0; step < kWaitSteps; ++step) {
        // Sleeping in short steps bounds the delay of a stop request to about one step.
        m_sleep(kWaitStepMs);
        if (thread->IsStopRequested())
            return kResultNoThread;
    }
    // The result is that of sending the command byte; whether the drive is back after the wait is
    // not checked here.
    DravonCommandReplyWxEvent reply(result, m_argument, kRebootCommandByte);
    PostReply(thread, reply);
    return result;
}

// ---- Names

DravonSetNameCommand::DravonSetNameCommand(uint32_t id, const std::wstring& name)
    : DravonCommandProcessor(nullptr), m_id(id), m_name(name)
{
}

int DravonSetNameCommand::DoExecute(DravonComThread* thread)
{
    if (thread == nullptr)
        return kResultNoThread;
    thread->SelectTarget(0);
    DravonParameterSetWxEvent reply;
    ZSP::ValueBlock& block = reply.GetValueBlock();
    // Write fills the block only where the name belongs to a record. Id and result are set
    // afterwards in each case, so an unknown type is answered as well.
    const int result = Write(thread->GetConnection(), block);
    block.SetId(m_id);
    block.SetResult(result);
    reply.SetKind(kNameReplyKind);
    reply.SetRequest(GetRequest());
    PostReply(thread, reply);
    return result;
}

int DravonSetNameCommand::Write(ZSP::Connection& connection, ZSP::ValueBlock& block) const
{
    char name[kNameFieldSize];
    ZSP::StringToChars(wxString(m_name), name, sizeof name);
    // Ends the text whatever the conversion left in the last byte, since the functions below take
    // a plain character array.
    name[kNameFieldSize - 1] = '\0';
    // The id holds the type above bit 16 and the index in the low ten bits: 0x201E0 splits into
    // type 2 and index 480.
    const unsigned index = m_id & 0x3FF;
    switch (m_id >> 16) {
    case kParameterType: {
        // The drive's name is part of a whole record, so the write gives that record back for the
        // reply.
        ZSP::ParameterRecord written;
        const int result = ZSP::WriteParameterName(connection, index, name, written);
        PlaceRecord(block, written);
        return result;
    }
    case kMMIType: {
        ZSP::MMIRecord written;
        const int result = ZSP::WriteMMIName(connection, index, name, written);
        PlaceRecord(block, written);
        return result;
    }
    // This name belongs to no record: the index is not used and the block gets no data.
    case kProfinetNameType:
        return ZSP::WriteProfinetName(connection, name);
    default:
        // Nothing is sent to the drive for a type without a name.
        return kResultUnknownType;
    }
}

// ---- Oscilloscope

DravonOscilloscopeCommand::DravonOscilloscopeCommand(int32_t mode, uint32_t durationMs, uint32_t intervalMs,
                                                     bool endless, bool triggerOnState, bool triggerOnStatusBit)
    : DravonCommandProcessor(nullptr),
      m_mode(mode),
      m_durationMs(durationMs),
      m_intervalMs(intervalMs),
      m_endless(endless),
      m_triggerOnState(triggerOnState),
      m_triggerOnStatusBit(triggerOnStatusBit)
{
}

int DravonOscilloscopeCommand::DoExecute(DravonComThread* thread)
{
    if (thread == nullptr)
        return kResultNoThread;
    thread->SelectTarget(0);
    // A mode that is neither start nor stop keeps these values: nothing is done, and the reply
    // still goes out as kNeither with result 0.
    int32_t kind = DravonOscilloscopeWxEvent::kNeither;
    int result = 0;
    if (m_mode == kStart) {
        kind = DravonOscilloscopeWxEvent::kStarted;
        // The thread runs this scope, so the command only passes the settings on and reports how
        // the start went.
        result = thread->StartInternalScope(m_durationMs, m_intervalMs, m_endless, m_triggerOnState,
                                            m_triggerOnStatusBit);
    } else if (m_mode == kStop) {
        kind = DravonOscilloscopeWxEvent::kStopped;
        result = thread->StopInternalScope();
    }
    DravonOscilloscopeWxEvent reply(kind, result);
    PostReply(thread, reply);
    return result;
}

DravonInternalScopeCommand::DravonInternalScopeCommand(int32_t mode, int32_t setting1, int32_t setting6,
                                                       double floatSetting, int32_t setting8, int32_t infoAddress,
                                                       uint8_t infoBlock, uint8_t infoIndex)
    : DravonCommandProcessor(nullptr),
      m_mode(mode),
      m_setting1(setting1),
      m_setting6(setting6),
      m_floatSetting(floatSetting),
      m_setting8(setting8),
      m_infoAddress(infoAddress),
      m_infoBlock(infoBlock),
      m_infoIndex(infoIndex)
{
}

int DravonInternalScopeCommand::DoExecute(DravonComThread* thread)
{
    if (thread == nullptr)
        return kResultNoThread;
    // The drive's own scope lives on its second controller.
    thread->SelectTarget(1);
    // No event is posted in this command; the result goes back as the return value alone.
    switch (m_mode) {
    case kWriteAndStart:
    case kWriteWithoutStart:
    case kWriteSettingsOnly:
        // Only kWriteAndStart passes 1 as the first argument. The other two modes pass 0 and so do
        // the same here.
        return thread->WriteScopeSettings(m_mode == kWriteAndStart ? 1 : 0, m_setting1, m_setting6, m_floatSetting,
                                          m_setting8);
    case kReadStatus:
        // The settings held by the command play no part in reading the status.
        return thread->ReadScopeStatus();
    case kReadInfo:
        return thread->ReadScopeInfo(m_infoAddress, m_infoBlock, m_infoIndex);
    default:
        // An unknown mode does nothing and counts as success.
        return 0;
    }
}

// ---- Queueing

namespace {

// Queues the command (or puts it in the place of a waiting one it replaces)
// and gives its number once it is queued.
bool QueueNumbered(InverterComThread* thread, std::unique_ptr<DravonCommandProcessor> command, uint64_t* request,
                   bool replaces = false)
{
    // Read before the command is moved away: after that the pointer is empty and the queue may
    // already have run and deleted the command.
    const uint64_t number = command->GetRequest();
    const bool queued = replaces ? QueueOrReplaceCommand(thread, std::move(command))
                                 : QueueCommand(thread, std::move(command));
    // The caller's number is written only for a command that was queued, so on false it keeps its
    // old value. Callers that do not match replies pass null.
    if (queued && request != nullptr)
        *request = number;
    return queued;
}

} // namespace

bool DravonSendConnect(DravonComThread* thread, const std::wstring& portText, wxEvtHandler* replyHandler)
{
    return QueueCommand(thread, std::make_unique<DravonConnectCommand>(portText, replyHandler));
}

bool DravonSendDisconnect(DravonComThread* thread)
{
    return QueueCommand(thread, std::make_unique<DravonDisconnectCommand>());
}

bool DravonSendIOStimulation(DravonComThread* thread, uint32_t word, const ZSP::IoStimulationValues& first,
                             const ZSP::IoStimulationWord& second, wxEvtHandler* replyHandler, uint64_t* request)
{
    // Stimulation, set-point and remote on/off are the three requests that note their link, and
    // the same three whose writes go through WriteUnlessStartWithheld. A new command that can
    // start the drive needs both.
    return QueueNumbered(thread,
                         AskedOnPresentLink(thread, std::make_unique<DravonWriteIOStimulationCommand>(
                                                        first, second, word, replyHandler)),
                         request);
}

bool DravonSendSetParameter(DravonComThread* thread, const ZSP::ParameterRecord& record, int32_t accessByte,
                            int32_t writeKind, uint64_t* request)
{
    // No reply handler is named here; DravonSendOwnersSetParameter is the variant that names one.
    return QueueNumbered(thread, std::make_unique<DravonSetParameterCommand>(record, writeKind, accessByte), request);
}

bool DravonSendOwnersSetParameter(DravonComThread* thread, const ZSP::ParameterRecord& record, int32_t accessByte,
                                  int32_t writeKind, wxEvtHandler* owner, uint64_t* request)
{
    auto command = std::make_unique<DravonSetParameterCommand>(record, writeKind, accessByte, owner);
    // Has to come before the move in the next line, which leaves command empty.
    command->KeepWhenLent();
    return QueueNumbered(thread, std::move(command), request);
}

bool DravonSendSetMMIData(DravonComThread* thread, const ZSP::MMIRecord& record, int32_t writeKind)
{
    return QueueCommand(thread, std::make_unique<DravonSetMMIDataCommand>(record, writeKind));
}

bool DravonSendLookupTable(DravonComThread* thread, const ZSP::LookupTableData& data,
                           const ZSP::LookupTableHeader& header)
{
    return QueueCommand(thread, std::make_unique<DravonSetSendLUTCommand>(data, header));
}

bool DravonSendErrorAck(DravonComThread* thread, wxEvtHandler* replyHandler)
{
    return QueueCommand(thread, std::make_unique<DravonErrorAckCommand>(replyHandler));
}

bool DravonSendDeleteErrorHistory(DravonComThread* thread, wxEvtHandler* replyHandler)
{
    return QueueCommand(thread, std::make_unique<DravonDeleteErrorHistoryCommand>(replyHandler));
}

bool DravonSendCommand(DravonComThread* thread, int32_t commandByte, int32_t argument)
{
    return QueueCommand(thread, std::make_unique<DravonSendCommandCommand>(commandByte, argument));
}

bool DravonSendWriteFlashRecord(DravonComThread* thread, int32_t address, const ZSP::TransferBuffer& record,
                                bool verify)
{
    return QueueCommand(thread, std::make_unique<DravonWriteFlashRecordCommand>(address, verify, record));
}

bool DravonSendStartSelfCom(DravonComThread* thread, wxEvtHandler* replyHandler)
{
    return QueueCommand(thread, std::make_unique<DravonStartSelfComCommand>(replyHandler));
}

bool DravonSendReboot(DravonComThread* thread, int32_t argument, wxEvtHandler* replyHandler)
{
    // The reply to this comes only after the wait for the drive, unless the drive refuses the
    // restart, which is answered at once.
    return QueueCommand(thread, std::make_unique<DravonRebootCommand>(argument, replyHandler));
}

bool DravonSendSetpoint(DravonComThread* thread, wxEvtHandler* replyHandler, double setpoint, uint32_t valueId,
                        uint64_t* request)
{
    // At most one set-point waits: after a fast drag the drive gets the last one, not a backlog.
    return QueueNumbered(
        thread, AskedOnPresentLink(thread, std::make_unique<DravonSendSetpointCommand>(setpoint, valueId, replyHandler)),
        request, true);
}

bool DravonSendRemoteOnOff(DravonComThread* thread, bool on, bool manualControl, wxEvtHandler* replyHandler,
                           uint64_t* request, bool onlyWhereControlMayBeHeld)
{
    // Not queued as a replacement, unlike the set-point: an on and a following off both reach the
    // queue, in that order.
    return QueueNumbered(thread,
                         AskedOnPresentLink(thread, std::make_unique<DravonSendRemoteOnOffCommand>(
                                                        on, manualControl, replyHandler, onlyWhereControlMayBeHeld)),
                         request);
}

bool DravonReadHeldControl(DravonComThread* thread, wxEvtHandler* replyHandler)
{
    return QueueCommand(thread, std::make_unique<DravonReadHeldControlCommand>(replyHandler));
}

bool DravonSendSetName(DravonComThread* thread, uint32_t id, const std::wstring& name, uint64_t* request)
{
    return QueueNumbered(thread, std::make_unique<DravonSetNameCommand>(id, name), request);
}

bool DravonSendScopeStart(DravonComThread* thread, uint32_t durationMs, uint32_t intervalMs, bool endless,
                          bool triggerOnState, bool triggerOnStatusBit)
{
    return QueueCommand(thread, std::make_unique<DravonOscilloscopeCommand>(DravonOscilloscopeCommand::kStart, durationMs,
                                                                     intervalMs, endless, triggerOnState,
                                                                     triggerOnStatusBit));
}

bool DravonSendScopeStop(DravonComThread* thread)
{
    // Stopping uses none of the settings, so they are filled with zeros and false.
    return QueueCommand(thread,
                 std::make_unique<DravonOscilloscopeCommand>(DravonOscilloscopeCommand::kStop, 0, 0, false, false, false));
}

bool DravonSendScopeSettings(DravonComThread* thread, int32_t setting1, int32_t setting6, double floatSetting,
                             int32_t setting8, int32_t start)
{
    // Only exactly 1 starts the scope; other values, such as 2, write the settings without a
    // start.
    const int32_t mode =
        start == 1 ? DravonInternalScopeCommand::kWriteAndStart : DravonInternalScopeCommand::kWriteWithoutStart;
    return QueueCommand(thread,
                 std::make_unique<DravonInternalScopeCommand>(mode, setting1, setting6, floatSetting, setting8));
}

bool DravonSendScopeSettingsOnly(DravonComThread* thread, int32_t setting1, int32_t setting6, double floatSetting,
                                 int32_t setting8)
{
    return QueueCommand(thread, std::make_unique<DravonInternalScopeCommand>(DravonInternalScopeCommand::kWriteSettingsOnly,
                                                                      setting1, setting6, floatSetting, setting8));
}

bool DravonSendReadScopeStatus(DravonComThread* thread, int32_t setting1, int32_t setting6, double floatSetting,
                               int32_t setting8)
{
    // The settings are stored in the command, but its kReadStatus branch does not read them.
    return QueueCommand(thread, std::make_unique<DravonInternalScopeCommand>(DravonInternalScopeCommand::kReadStatus,
                                                                      setting1, setting6, floatSetting, setting8));
}

bool DravonSendReadScopeInfo(DravonComThread* thread, int32_t address, uint8_t block, uint8_t index)
{
    // The zeros stand in for settings that the kReadInfo branch does not use; only address, block
    // and index matter.
    return QueueCommand(thread, std::make_unique<DravonInternalScopeCommand>(DravonInternalScopeCommand::kReadInfo, 0, 0, 0.0,
                                                                      0, address, block, index));
}

// ---- Value requests

bool DravonRequestParameterValue(DravonComThread* thread, uint32_t id)
{
    return QueueValueRequest(thread, id, kNormalQueue);
}

bool DravonRequestParameterValueHigh(DravonComThread* thread, uint32_t id)
{
    // Takes the same path as the normal request, but through the high-priority queue.
    return QueueValueRequest(thread, id, lmx::DeviceComThread::kHighPriority);
}

bool DravonRequestValueList(DravonComThread* thread)
{
    // The range includes its last id, hence the minus one: 20 entries from 0xB0000 end at 0xB0013.
    return RequestIds(thread, IdRange(kErrorHistoryFirstId, kErrorHistoryFirstId + kErrorHistoryCount - 1));
}

bool DravonRequestParameterList(DravonComThread* thread)
{
    // Queues 481 values in one call at normal priority, so a single value that is needed sooner
    // should be asked for through the high-priority function.
    return RequestIds(thread, IdRange(kParameterFirstId, kParameterLastId));
}
