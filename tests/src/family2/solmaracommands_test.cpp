/*
 * Checks the second family's commands from two sides: the calls that reach the simulated library,
 * taken from its log, and the reply events that come back. The first test queues requests on a
 * running thread and waits for the replies; the later ones execute commands directly or step the
 * queue with ProcessNextCommand(), which keeps the order under the test's control. Replies of
 * directly executed commands are counted after Deliver(). The log must be empty before the step
 * under test, because connecting makes library calls of its own.
 */
#include "src/family2/solmaracommands.h"

#include "src/comm/commresults.h"
#include "src/comm/dravoncomthread.h"
#include "src/family2/solmarareplyevents.h"
#include "tests/src/family2/solmarathread_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using soltest::SolmaraThreadTest;
using Lines = std::vector<std::string>;

// The result and, for value replies, the id an answer carries.
struct Answer {
    wxEventType type;
    int32_t result;
    // Holds more than ids: for a value list it is the number of values, for a scope reply the
    // kind, and for replies that carry only a result it stays 0.
    uint32_t id = 0;
};

// Tries the reply classes one after another with dynamic_cast and flattens the match into plain
// fields, so one table can hold expectations for replies of different classes. An event of no
// listed class gives -1, which no row of the request table expects, so it shows up as a failure.
Answer AnswerOf(const wxEvent& event)
{
    const wxEventType type = event.GetEventType();
    if (const auto* value = dynamic_cast<const SolmaraValueWxEvent*>(&event))
        return {type, value->GetResult(), value->GetValueRecord().GetId()};
    if (const auto* set = dynamic_cast<const SolmaraParameterSetWxEvent*>(&event))
        return {type, set->GetResult(), set->GetValueRecord().GetId()};
    if (const auto* list = dynamic_cast<const SolmaraValueListWxEvent*>(&event))
        return {type, list->GetResult(), static_cast<uint32_t>(list->GetValues().size())};
    if (const auto* connect = dynamic_cast<const SolmaraConnectInfoWxEvent*>(&event))
        return {type, connect->GetResult()};
    if (const auto* scope = dynamic_cast<const SolmaraOscilloscopeWxEvent*>(&event))
        return {type, scope->GetResult(), static_cast<uint32_t>(scope->GetKind())};
// For replies that carry nothing but a result. The macro contains a return, so the first class
// that matches ends the function.
#define RESULT_REPLY(Event)                                                                                           \
    if (const auto* reply = dynamic_cast<const Event*>(&event))                                                       \
        return {type, reply->GetResult()};
    RESULT_REPLY(SolmaraDisconnectInfoWxEvent)
    RESULT_REPLY(SolmaraSendSetpointReplyWxEvent)
    RESULT_REPLY(SolmaraSendRemoteOnOffReplyWxEvent)
    RESULT_REPLY(SolmaraRestoreDefaultParamSetReplyWxEvent)
    RESULT_REPLY(SolmaraResetDriveReplyWxEvent)
#undef RESULT_REPLY
    return {type, -1};
}

class SolmaraCommandsTest : public SolmaraThreadTest {};

// Every command and value request, queued on a running thread: the library
// calls it made, and its one reply.
TEST_F(SolmaraCommandsTest, EachRequestMakesItsLibraryCallsAndAnswersOnce)
{
    using Queue = std::function<bool(InverterComThread*, wxEvtHandler*)>;
    // The address selects the simulated drive: 1 is a standard drive and 2 an E drive. The calls
    // are the complete log between the connect and the reply, so an empty list states that the
    // library was not called.
    struct Case {
        const char* name;
        int address;
        Queue queue;
        Lines calls;
        Answer answer;
    };
    // As an unsigned 16-bit word, -600 is 65536 - 600 = 64936, the last number in the expected
    // write call.
    const int16_t negative = -600;
    // Written to 0x20065 on the E drive, which is logged as 2,1,1,2: the address, two coordinates
    // and this value. The standard drive's write to 0x20014 is logged as 1,20,0 and then the
    // value.
    const int16_t eValue = 2;
    const wxEventType value = SolmaraValueWxEvent::EventType;
    // The group is the upper half of the id in hexadecimal, so 0x170003 belongs to group 0x17,
    // which is 23. Groups 5, 7 and 23 are read as whole records, and the reply carries the
    // record's id instead of the one asked for: 0x70001 is answered as 0x70058, 0x50003 as 0x50000
    // and 0x170003 as 0x170000. The other groups in the table answer with the id that was asked.
    const Case cases[] = {
        {"group 7 reads the status", 1,
         [](InverterComThread* t, wxEvtHandler*) { return SolmaraRequestValues(t, {0x70001}); },
         {"ReadDriveStatus(1,2)"}, {value, 0, 0x70058}},
        {"group 5 reads the drive info", 1,
         [](InverterComThread* t, wxEvtHandler*) { return SolmaraRequestValues(t, {0x50003}); },
         {"ReadDriveInfo(1,2)"}, {value, 0, 0x50000}},
        {"group 23 reads the variables", 2,
         [](InverterComThread* t, wxEvtHandler*) { return SolmaraRequestValues(t, {0x170003}); },
         {"ReadDriveVariables(2,1)"}, {value, 0, 0x170000}},
        {"the drive id", 1, [](InverterComThread* t, wxEvtHandler*) { return SolmaraRequestValues(t, {0x10002}); },
         {"ReadDriveID(1)"}, {value, 0, 0x10002}},
        {"another group-1 id reads nothing", 1,
         [](InverterComThread* t, wxEvtHandler*) { return SolmaraRequestValues(t, {0x10001}); }, {},
         {value, 0, 0x10001}},
        {"a group the drive has not", 1,
         [](InverterComThread* t, wxEvtHandler*) { return SolmaraRequestValues(t, {0x30005}); }, {},
         {value, 8, 0x30005}},
        {"a standard drive's parameter", 1,
         [](InverterComThread* t, wxEvtHandler*) { return SolmaraRequestParameterValue(t, 0x20001); },
         {"ReadSingleParameterFromDrive(1,1,0,0)"}, {value, 0, 0x20001}},
        {"a standard drive's actual value", 1,
         [](InverterComThread* t, wxEvtHandler*) { return SolmaraRequestParameterValueHigh(t, 0x6000D); },
         {"ReadSingleParameterFromDrive(1,0,13,0)"}, {value, 0, 0x6000D}},
        {"an E drive's parameter of menu 1", 2,
         [](InverterComThread* t, wxEvtHandler*) { return SolmaraRequestParameterValue(t, 0x20065); },
         {"ReadSingleParameterFromDrive(2,1,1,0)"}, {value, 0, 0x20065}},
        {"an E drive's actual value", 2,
         [](InverterComThread* t, wxEvtHandler*) { return SolmaraRequestParameterValue(t, 0x60011); },
         {"ReadSingleParameterFromDrive(2,0,17,0)"}, {value, 0, 0x60011}},
        {"a negative word goes as two's complement", 1,
         [&](InverterComThread* t, wxEvtHandler* h) { return SolmaraSendSetParameter(t, 0x20014, &negative, h); },
         {"WriteSingleParameterToDrive(1,20,0,64936)"}, {SolmaraParameterSetWxEvent::EventType, 0, 0x20014}},
        {"an E drive's parameter write leaves out the element", 2,
         [&](InverterComThread* t, wxEvtHandler* h) { return SolmaraSendSetParameter(t, 0x20065, &eValue, h); },
         {"WriteSingleParameterToDrive(2,1,1,2)"}, {SolmaraParameterSetWxEvent::EventType, 0, 0x20065}},
        {"a setpoint is truncated toward zero", 1,
         [](InverterComThread* t, wxEvtHandler* h) { return SolmaraSendSetpoint(t, h, -12.7); },
         {"SetDriveSpeedRef(1,2,-12)"}, {SolmaraSendSetpointReplyWxEvent::EventType, 0}},
        {"a positive setpoint too", 1,
         [](InverterComThread* t, wxEvtHandler* h) { return SolmaraSendSetpoint(t, h, 99.99); },
         {"SetDriveSpeedRef(1,2,99)"}, {SolmaraSendSetpointReplyWxEvent::EventType, 0}},
        {"a setpoint that is no number is not sent", 1,
         [](InverterComThread* t, wxEvtHandler* h) {
             // NaN has no integer value, so nothing reaches the library, but the window still gets
             // its reply, with result 1.
             return SolmaraSendSetpoint(t, h, std::numeric_limits<double>::quiet_NaN());
         },
         {}, {SolmaraSendSetpointReplyWxEvent::EventType, 1}},
        {"a setpoint beyond 32 bits is not sent", 1,
         [](InverterComThread* t, wxEvtHandler* h) { return SolmaraSendSetpoint(t, h, 3e9); }, {},
         {SolmaraSendSetpointReplyWxEvent::EventType, 1}},
        {"a setpoint below 32 bits is not sent", 1,
         [](InverterComThread* t, wxEvtHandler* h) { return SolmaraSendSetpoint(t, h, -3e9); }, {},
         {SolmaraSendSetpointReplyWxEvent::EventType, 1}},
        {"run", 1, [](InverterComThread* t, wxEvtHandler* h) { return SolmaraSendRemoteOnOff(t, true, h); },
         {"RunDrive(1,2)"}, {SolmaraSendRemoteOnOffReplyWxEvent::EventType, 0}},
        {"stop", 2, [](InverterComThread* t, wxEvtHandler* h) { return SolmaraSendRemoteOnOff(t, false, h); },
         {"StopDrive(2,1)"}, {SolmaraSendRemoteOnOffReplyWxEvent::EventType, 0}},
        {"restoring the defaults resets the drive", 1,
         [](InverterComThread* t, wxEvtHandler* h) { return SolmaraSendRestoreDefaultParamSet(t, h); },
         {"RestoreDefaultParamSet(1,1)", "ResetDrive(1,2)"},
         {SolmaraRestoreDefaultParamSetReplyWxEvent::EventType, 0}},
        {"reset", 1, [](InverterComThread* t, wxEvtHandler* h) { return SolmaraSendResetDrive(t, h); },
         {"ResetDrive(1,2)"}, {SolmaraResetDriveReplyWxEvent::EventType, 0}},
        {"the parameter list", 1,
         [](InverterComThread* t, wxEvtHandler* h) { return SolmaraSendReadParameterList(t, h); },
         {"ReadParameterListFromDrive(1,2)"}, {SolmaraValueListWxEvent::EventType, 0, 60}},
        {"scope stop", 1, [](InverterComThread* t, wxEvtHandler*) { return SolmaraSendScopeStop(t); }, {},
         {SolmaraOscilloscopeWxEvent::EventType, 0, SolmaraOscilloscopeWxEvent::kStopped}},
        {"disconnect", 1, [](InverterComThread* t, wxEvtHandler* h) { return SolmaraSendDisconnect(t, h); },
         {"DisableCommunication()"}, {SolmaraDisconnectInfoWxEvent::EventType, 0}},
    };
    // One running thread serves all the rows, which is why each row first connects to its own
    // address.
    ASSERT_EQ(m_thread->Start(), wxTHREAD_NO_ERROR);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The document keeps the replies of all rows, so this count marks where the replies of the
        // current row begin.
        const size_t before = m_document.Count();
        ASSERT_TRUE(SolmaraSendConnect(m_thread.get(), soltest::PortText(c.address).ToStdWstring()));
        ASSERT_TRUE(WaitForReplies(m_document, before + 1));
        ASSERT_EQ(AnswerOf(m_document.At(before)).result, 0);
        // Cleared only after the connect-info reply has arrived; any earlier, and the library
        // calls of the connect could appear among those of the request.
        ClearCallLog();
        zsptest::ReplyRecorder dialog;

        ASSERT_TRUE(c.queue(m_thread.get(), &dialog));
        // Replies of the commands that name a window go there, the others to the document.
        const bool toDocument = c.answer.type == value || c.answer.type == SolmaraOscilloscopeWxEvent::EventType;
        zsptest::ReplyRecorder& receiver = toDocument ? m_document : dialog;
        // The connect-info already took one place in the document, so a reply that goes there is
        // the second one of this row. The dialog is new in each row and needs just one.
        ASSERT_TRUE(WaitForReplies(receiver, toDocument ? before + 2 : 1));
        const Answer answer = AnswerOf(receiver.At(receiver.Count() - 1));
        EXPECT_EQ(answer.type, c.answer.type);
        EXPECT_EQ(answer.result, c.answer.result);
        EXPECT_EQ(answer.id, c.answer.id);
        EXPECT_EQ(CallLog(), c.calls);
        EXPECT_EQ(dialog.Count() + m_document.Count(), before + 2) << "one connect-info, one reply";
    }
}

// The drive id decides how a parameter id is split into the library's coordinates. With an id that
// fits neither variant no split can be chosen, so the commands answer 4251 without calling the
// library.
TEST_F(SolmaraCommandsTest, ADriveIdOfNeitherVariantReadsAndWritesNoParameter)
{
    ASSERT_EQ(COPY(AxSim_SetDriveId)(1, 0x2002), 0);
    Connect(1);
    SolmaraReadValueCommand read(0x20001);
    EXPECT_EQ(read.ExecuteOn(m_thread.get()), SolmaraCommandProcessor::kResultUnknownDriveId);
    // ExecuteOn() returns the result, while after Execute() it is fetched with
    // GetInverterResult(). The null window sends the reply to the document, where it is counted
    // with those of the two reads.
    SolmaraSetParameterCommand write(5, 0x20001, nullptr);
    write.Execute(m_thread.get());
    EXPECT_EQ(write.GetInverterResult(), 4251);
    SolmaraReadValueCommand actual(0x6000D);
    EXPECT_EQ(actual.ExecuteOn(m_thread.get()), 4251);
    EXPECT_TRUE(CallLog().empty());

    m_document.Deliver();
    // A refusal is answered like any other outcome: three commands give three replies, in the
    // order in which they ran.
    ASSERT_EQ(m_document.Count(), 3u);
    EXPECT_EQ(m_document.As<SolmaraValueWxEvent>(0).GetResult(), 4251);
    EXPECT_EQ(m_document.As<SolmaraParameterSetWxEvent>(1).GetValueRecord().GetId(), 0x20001u);
    EXPECT_EQ(m_document.As<SolmaraParameterSetWxEvent>(1).GetResult(), 4251);
}

TEST_F(SolmaraCommandsTest, ARecordReadReachesTheReplyByteForByte)
{
    Connect(1);
    uint8_t bytes[44];
    // Fills in 1 to 44, all different and none of them zero, so a byte that was shifted, swapped
    // or left unset shows up in the comparison.
    for (uint8_t i = 0; i < 44; ++i)
        bytes[i] = static_cast<uint8_t>(i + 1);
    ASSERT_EQ(COPY(AxSim_SetNextRecord)(bytes, 44), 0);
    // The reply is posted by the time this returns, so Deliver() can follow without waiting.
    m_thread->ReadValueNow(0x70058);
    m_document.Deliver();
    ASSERT_EQ(m_document.Count(), 1u);
    const Solmara::ValueRecord& record = m_document.As<SolmaraValueWxEvent>(0).GetValueRecord();
    EXPECT_EQ(record.GetResult(), 0);
    EXPECT_EQ(record.GetId(), 0x70058u);
    // This form of std::equal compares as many bytes as the record's data holds, so the array must
    // be at least that long.
    EXPECT_TRUE(std::equal(record.Data().begin(), record.Data().end(), bytes));
}

TEST_F(SolmaraCommandsTest, FailuresKeepTheLibrarysResult)
{
    Connect(1);
    // Restoring the defaults that failed does not reset the drive.
    ASSERT_EQ(COPY(AxSim_ForceResult)("RestoreDefaultParamSet", 8, 1), 0);
    SolmaraRestoreDefaultParamSetCommand restore(nullptr);
    restore.Execute(m_thread.get());
    // The forced library result 8 is reported as 5: callers see mapped results, not the library's
    // own numbers.
    EXPECT_EQ(restore.GetInverterResult(), 5);
    EXPECT_EQ(CallLog(), Lines{"RestoreDefaultParamSet(1,1)"});

    // A reset that fails after a successful restore does not change its answer.
    ClearCallLog();
    ASSERT_EQ(COPY(AxSim_ForceResult)("ResetDrive", 8, 1), 0);
    // The same command object runs a second time. The 5 of the first run must not survive, and the
    // forced failure of the restore no longer applies.
    restore.Execute(m_thread.get());
    EXPECT_EQ(restore.GetInverterResult(), 0);
    EXPECT_EQ(CallLog(), (Lines{"RestoreDefaultParamSet(1,1)", "ResetDrive(1,2)"}));

    // A failed read answers with the library's mapped result and no data.
    ASSERT_EQ(COPY(AxSim_ForceResult)("ReadDriveInfo", 8, 1), 0);
    SolmaraReadValueCommand info(0x50001);
    EXPECT_EQ(info.ExecuteOn(m_thread.get()), 5);

    m_document.Deliver();
    ASSERT_EQ(m_document.Count(), 3u);
    EXPECT_EQ(m_document.As<SolmaraRestoreDefaultParamSetReplyWxEvent>(0).GetResult(), 5);
    EXPECT_EQ(m_document.As<SolmaraRestoreDefaultParamSetReplyWxEvent>(1).GetResult(), 0);
    // The read asked for 0x50001, but even a failed one answers with the id of the record,
    // 0x50000.
    EXPECT_EQ(m_document.As<SolmaraValueWxEvent>(2).GetValueRecord().GetId(), 0x50000u);
    EXPECT_EQ(m_document.As<SolmaraValueWxEvent>(2).GetResult(), 5);
    // A value-initialized record is all zeros, so this shows that a failed read hands on no
    // leftover bytes.
    EXPECT_EQ(m_document.As<SolmaraValueWxEvent>(2).GetValueRecord().Data(), Solmara::RecordData{});
}

TEST_F(SolmaraCommandsTest, DisconnectingAClosedConnectionAnswersZero)
{
    // With no open link there is nothing to shut down, so DisableCommunication() is not called,
    // unlike in the disconnect row of the request table. The reply is posted all the same, so
    // whoever waits for it gets an answer.
    SolmaraDisconnectCommand disconnect;
    disconnect.Execute(m_thread.get());
    EXPECT_EQ(disconnect.GetInverterResult(), 0);
    EXPECT_TRUE(CallLog().empty());
    m_document.Deliver();
    ASSERT_EQ(m_document.Count(), 1u);
    EXPECT_EQ(m_document.As<SolmaraDisconnectInfoWxEvent>(0).GetResult(), 0);
}

TEST_F(SolmaraCommandsTest, CommandsRunOnlyOnASecondFamilyThread)
{
    DravonComThread other;
    // The document is set both as the other thread's reply handler and as the command's window, so
    // a reply posted by either way would be counted at the end.
    other.SetReplyHandler(&m_document);
    SolmaraResetDriveCommand reset(&m_document);
    reset.Execute(&other);
    EXPECT_EQ(reset.GetInverterResult(), 1);
    reset.Execute(nullptr);
    EXPECT_EQ(reset.GetInverterResult(), 1);
    SolmaraReadValueCommand read(0x70058);
    // Without a thread, the two commands run through ExecuteOn() answer 4205, while the reset
    // above reports 1.
    EXPECT_EQ(read.ExecuteOn(nullptr), 4205);
    SolmaraReadParameterListCommand list(nullptr);
    EXPECT_EQ(list.ExecuteOn(nullptr), 4205);
    m_document.Deliver();
    EXPECT_EQ(m_document.Count(), 0u) << "nothing is posted";
    EXPECT_TRUE(CallLog().empty());
}

// ---- Queueing

TEST_F(SolmaraCommandsTest, SingleValueRequestsQueueTheRequestIdTheListsTheIdsAsTheyAre)
{
    // A single request is mapped before it is queued: 0x70102 waits as 0x170000, and 0x30005 as
    // 0x70058 in the high queue. The list in the third call is not mapped, so 0x70102 also waits
    // under its own id.
    ASSERT_TRUE(SolmaraRequestParameterValue(m_thread.get(), 0x70102));
    ASSERT_TRUE(SolmaraRequestParameterValueHigh(m_thread.get(), 0x30005));
    ASSERT_TRUE(SolmaraRequestValues(m_thread.get(), {0x70102, 0x50003}));
    EXPECT_TRUE(m_thread->NormalRequests().Contains(0x170000, 50));
    EXPECT_TRUE(m_thread->HighRequests().Contains(0x70058, 50));
    EXPECT_TRUE(m_thread->NormalRequests().Contains(0x70102, 50));
    EXPECT_TRUE(m_thread->NormalRequests().Contains(0x50003, 50));
    // The three are 0x170000, 0x70102 and 0x50003; the high request is in a queue of its own and
    // does not count here.
    EXPECT_EQ(m_thread->NormalRequests().Count(50), 3u);

    m_thread->NormalRequests().Clear();
    ASSERT_TRUE(SolmaraRequestParameterList(m_thread.get()));
    std::vector<uint32_t> queued;
    // Pop() writes the next key and returns false once the queue is empty, which ends the loop.
    for (uint32_t key = 0; m_thread->NormalRequests().Pop(key);)
        queued.push_back(key);
    // The ids run from 0x20000 to 0x201E0 with both ends included: 0x1E0 is 480, and one more
    // makes 481.
    ASSERT_EQ(queued.size(), 481u);
    EXPECT_EQ(queued.front(), 0x20000u);
    EXPECT_EQ(queued.back(), 0x201E0u);
    EXPECT_TRUE(std::is_sorted(queued.begin(), queued.end()));
}

TEST_F(SolmaraCommandsTest, ASetpointWaitingInTheQueueIsReplacedByTheNextOne)
{
    Connect(1);
    ASSERT_TRUE(SolmaraSendResetDrive(m_thread.get(), nullptr));
    ASSERT_TRUE(SolmaraSendSetpoint(m_thread.get(), nullptr, 10.0));
    ASSERT_TRUE(SolmaraSendSetpoint(m_thread.get(), nullptr, 20.0));
    // Three commands were sent but two are left, because the second setpoint took the place of the
    // first. The reset ahead of them is untouched.
    EXPECT_EQ(m_thread->Commands().Count(50), 2u);
    // Runs the waiting commands on the test's own thread until none is left, so the log is
    // complete when it is compared.
    while (m_thread->ProcessNextCommand()) {
    }
    EXPECT_EQ(CallLog(), (Lines{"ResetDrive(1,2)", "SetDriveSpeedRef(1,2,20)"}));
}

// A start (the run command, a speed reference other than 0) goes only over
// the link it was asked on: one whose link was lost before its turn is
// answered as over a link that is down, and is never sent over a link made
// after it, nor does it make one. A stop and a speed reference of 0 go over
// whatever link there is, made anew where needed.
TEST_F(SolmaraCommandsTest, AStartGoesOnlyOverTheLinkItWasAskedOn)
{
    // LostAtItsTurn closes the link between queueing and running. MadeAnew also connects again, so
    // a link is up when the command's turn comes, but not the one it was queued on; a check for an
    // open link alone could not tell this case from Kept.
    enum class Link { Kept, LostAtItsTurn, MadeAnew };
    using Queue = std::function<bool(InverterComThread*, wxEvtHandler*)>;
    const Queue run = [](InverterComThread* t, wxEvtHandler* h) { return SolmaraSendRemoteOnOff(t, true, h); };
    const Queue stop = [](InverterComThread* t, wxEvtHandler* h) { return SolmaraSendRemoteOnOff(t, false, h); };
    const Queue speed = [](InverterComThread* t, wxEvtHandler* h) { return SolmaraSendSetpoint(t, h, 10.0); };
    const Queue zero = [](InverterComThread* t, wxEvtHandler* h) { return SolmaraSendSetpoint(t, h, 0.0); };
    struct Case {
        const char* name;
        // Refers to one of the four functions above instead of copying it, so those must outlive
        // the table.
        const Queue& queue;
        Link link;
        Lines drive; // the calls that made a link or reached the drive
        int result;
    };
    const int offline = CommResult::kPortNotOpen;
    const Case cases[] = {
        {"run over its own link", run, Link::Kept, {"RunDrive(1,2)"}, 0},
        {"run with its link lost", run, Link::LostAtItsTurn, {}, offline},
        {"run with its link made anew", run, Link::MadeAnew, {}, offline},
        {"a speed over its own link", speed, Link::Kept, {"SetDriveSpeedRef(1,2,10)"}, 0},
        {"a speed with its link lost", speed, Link::LostAtItsTurn, {}, offline},
        {"a speed with its link made anew", speed, Link::MadeAnew, {}, offline},
        {"a stop with its link lost", stop, Link::LostAtItsTurn, {"EnableCommunication()", "StopDrive(1,2)"}, 0},
        {"a stop with its link made anew", stop, Link::MadeAnew, {"StopDrive(1,2)"}, 0},
        {"a speed of 0 with its link lost", zero, Link::LostAtItsTurn,
         {"EnableCommunication()", "SetDriveSpeedRef(1,2,0)"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Connect(1);
        zsptest::ReplyRecorder dialog;
        ASSERT_TRUE(c.queue(m_thread.get(), &dialog));
        // The link changes after the command was queued and before it runs; closing it any earlier
        // would test a command asked for without a link.
        if (c.link != Link::Kept)
            m_thread->GetConnection().Close();
        if (c.link == Link::MadeAnew)
            Connect(1);
        // Cleared after the links are set up, so an EnableCommunication() found below was caused
        // by the command itself.
        ClearCallLog();
        while (m_thread->ProcessNextCommand()) {
        }
        Lines drive;
        // Keeps only the calls that the table lists, because making a link can log others. rfind()
        // with position 0 can match only at the start, so it serves as a test for the prefix.
        for (const std::string& call : CallLog())
            if (call.rfind("RunDrive", 0) == 0 || call.rfind("StopDrive", 0) == 0 ||
                call.rfind("SetDriveSpeedRef", 0) == 0 || call.rfind("EnableCommunication", 0) == 0)
                drive.push_back(call);
        EXPECT_EQ(drive, c.drive);
        // A start that was refused must still be answered, with the offline result, so one reply
        // is awaited in every row.
        ASSERT_TRUE(WaitForReplies(dialog, 1));
        EXPECT_EQ(AnswerOf(dialog.At(0)).result, c.result);
        // Leaves no link behind, so the next row makes its own.
        m_thread->GetConnection().Close();
    }
}

TEST(SolmaraSetpoint, ConvertsThroughSinglePrecisionAndRefusesWhatHasNo32BitValue)
{
    struct Case {
        double setpoint;
        bool sent;
        int32_t value;
    };
    // The value is narrowed to single precision and then truncated, so -0.9 becomes 0. Just below
    // 2^31 single-precision numbers are 128 apart, which makes 2147483520 the largest that still
    // fits into 32 bits. The lower limit, -2^31, is exact in single precision and is accepted.
    const Case cases[] = {
        {-12.7, true, -12}, {99.99, true, 99}, {0.0, true, 0}, {-0.9, true, 0},
        {2147483520.0, true, 2147483520}, {-2147483648.0, true, std::numeric_limits<int32_t>::min()},
        // 2147483647 becomes 2^31 in single precision.
        {2147483647.0, false, 0}, {1e10, false, 0}, {-1e10, false, 0},
        {std::numeric_limits<double>::infinity(), false, 0}, {std::numeric_limits<double>::quiet_NaN(), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setpoint);
        int32_t value = 0;
        EXPECT_EQ(SolmaraSetpointToDrive(c.setpoint, value), c.sent);
        // After a refusal the output is not looked at, so callers should rely on it only when the
        // function returned true.
        if (c.sent) {
            EXPECT_EQ(value, c.value);
        }
    }
}

} // namespace
