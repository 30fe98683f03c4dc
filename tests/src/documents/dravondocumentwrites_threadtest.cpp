// Writes, manual control and commands of a first-family document, checked on
// the wire: the document's thread runs against the fake drive on a
// pseudo-terminal, and the drive's log shows what reached it.
#include "src/documents/dravondocument.h"

#include "common.wx/lmxscopedata.h"
#include "common.wx/lmxthread.h"
#include "src/base/appservices.h"
#include "src/comm/dravoncommands.h"
#include "src/comm/dravoncomthread.h"
#include "src/comm/dravonreplyevents.h"
#include "src/comm/dravonsimulator.h"
#include "src/comm/zspdatatypes.h"
#include "src/documents/inverterdocument.h"
#include "src/documents/stopdelivery.h"
#include "src/params/dravonparameterobjectvector.h"
#include "tests/src/comm/dravonthreadtest_support.h"
#include "tests/src/comm/zspdrive_support.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/testfamilydocument.h"
#include "tools/fakedrive/faults.h"

#include <gtest/gtest.h>

#include <wx/docview.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace {

using lmx::ParameterId;
using zsptest::Bytes;
using zsptest::LE32;

constexpr ParameterId kManualControl = 0xD005B;
constexpr ParameterId kManualReset = 0xD005C;
constexpr ParameterId kSetpoint = 0xD005D;
constexpr ParameterId kRemoteOnOff = 0xD005E;
constexpr int kReplyId = 77;
const wxString kOverride = wxT("manual override");
const wxString kStarted = wxT("spc is started");

// The document as its family and the manual-control warning shape it.
class WritingDocument : public DravonDocument {
public:
    using InverterDocument::SetConnectionState;
    using InverterDocument::SetManualControlConfirmed;

    DravonParameterObjectVector& Vector() { return Parameters(); }

    void Set(ParameterId id, const wxString& key, const lm::Variant& value)
    {
        GetParameterVector()->CreateAndSetProperty(id, key, value, lmx::PropertyMap::SetMode::AssignOrCreate,
                                                   nullptr);
    }
};

// Reaches the command queue's lock, which the queue keeps to itself.
struct QueueLockAccess : lmx::CommandQueue {
    static std::mutex& Of(lmx::CommandQueue& queue) { return queue.*(&QueueLockAccess::m_lock); }
};

// A thread whose command-queue lock a test can hold, and that keeps the lock
// time-out of every queueing call.
class HoldableThread : public DravonComThread {
public:
    using DravonComThread::DravonComThread;

    std::mutex& CommandLock() { return QueueLockAccess::Of(Commands()); }
    bool AddCommand(lmx::ThreadCommandProcessor* command, unsigned timeoutMs) override
    {
        timeouts.push_back(timeoutMs);
        return DravonComThread::AddCommand(command, timeoutMs);
    }
    bool RequestValue(uint32_t key, int queue, unsigned timeoutMs) override
    {
        timeouts.push_back(timeoutMs);
        return DravonComThread::RequestValue(key, queue, timeoutMs);
    }

    std::vector<unsigned> timeouts;
};

// Runs after everything queued before it.
class MarkerCommand : public lmx::ThreadCommandProcessor {
public:
    explicit MarkerCommand(std::shared_ptr<std::atomic<bool>> reached) : m_reached(std::move(reached)) {}
    void Execute(lmx::DeviceComThread* /*thread*/) override { m_reached->store(true); }

private:
    std::shared_ptr<std::atomic<bool>> m_reached;
};

// Keeps the thread busy until released, so that what is queued behind it waits.
class BusyCommand : public lmx::ThreadCommandProcessor {
public:
    BusyCommand(std::shared_ptr<std::atomic<bool>> started, std::shared_ptr<std::atomic<bool>> released)
        : m_started(std::move(started)), m_released(std::move(released))
    {
    }
    void Execute(lmx::DeviceComThread* /*thread*/) override
    {
        m_started->store(true);
        while (!m_released->load())
            lmx::Thread::Sleep(5);
    }

private:
    std::shared_ptr<std::atomic<bool>> m_started;
    std::shared_ptr<std::atomic<bool>> m_released;
};

class DravonDocumentWrites : public testing::Test, public zsptest::DriveHarness {
protected:
    void SetUp() override
    {
        StartDrive(1, 0x0390);
        auto connection = std::make_unique<zsptest::TestConnection>();
        m_connection = connection.get();
        Connect(*m_connection);
        m_thread = new HoldableThread(std::move(connection));
        ASSERT_EQ(m_thread->Start(), wxTHREAD_NO_ERROR);
        ASSERT_TRUE(m_thread->WaitUntilRunning(100, 10));
        m_document = std::make_unique<WritingDocument>();
        m_document->SetDevicePort(DevicePort(wxString::Format(wxT("serial.zsp:COM%d"), kComPort)));
        m_document->SetConnectionState(InverterDocument::StateReady);
        m_document->AttachComThread(m_thread);
        m_drive.ClearLog();
    }

    void TearDown() override
    {
        m_document.reset();
        SetAccessLevel(2);
        DravonSimulator::GetInstance().SetManualOverride(false);
        DravonSimulator::GetInstance().SetRunning(false);
    }

    // Waits until every command queued so far has run, then delivers the replies.
    void Drain()
    {
        auto reached = std::make_shared<std::atomic<bool>>(false);
        ASSERT_TRUE(QueueCommand(m_thread, std::make_unique<MarkerCommand>(reached)));
        for (int i = 0; i < 500 && !reached->load(); ++i)
            lmx::Thread::Sleep(10);
        ASSERT_TRUE(reached->load());
        // Commands go ahead of value requests: a read queued before the
        // marker may still be waiting when the marker has run.
        for (int i = 0; i < 500 && !m_thread->IsIdle(); ++i)
            lmx::Thread::Sleep(10);
        lmtest::DeliverPostedEvents();
    }

    std::vector<std::string> Wire()
    {
        Drain();
        std::vector<std::string> names = ExchangeNames();
        m_drive.ClearLog();
        return names;
    }

    // The payload of the last write of a table.
    Bytes LastWrite(uint32_t table) const
    {
        Bytes payload;
        for (const zsptest::Exchange& exchange : Exchanges())
            if (exchange.op == 'w' && exchange.where == table)
                payload = exchange.payload;
        return payload;
    }

    void AddControlValues()
    {
        m_document->AddControlValue(0, kManualControl, lm::Variant(0.0));
        m_document->Set(kManualControl, wxT("limit_hi"), lm::Variant(100.0));
        m_document->Set(kManualControl, kStarted, lm::Variant(false));
        m_document->AddControlValue(0, kSetpoint, lm::Variant(0.0));
        m_document->Set(kSetpoint, wxT("limit_hi"), lm::Variant(50.0));
        m_document->AddControlValue(0, kRemoteOnOff, lm::Variant(false));
        m_document->AddControlValue(0, kManualReset, lm::Variant(false));
        m_document->AddControlValue(0, 0xD000B, lm::Variant(false));
    }

    int Edit(ParameterId id, const wxString& key, const lm::Variant& value)
    {
        return m_document->SetParameterProperty(id, key, value, true, &m_window, kReplyId);
    }

    bool Modified(ParameterId id) const { return m_document->IsPropertyModified(id, wxT("value")); }

    lmtest::MessageRecorder m_messages;
    zsptest::TestConnection* m_connection = nullptr;
    HoldableThread* m_thread = nullptr;
    std::unique_ptr<WritingDocument> m_document;
    lmtest::NotificationRecorder m_window;
};

Bytes SetpointBytes(float percent)
{
    return LE32(ZSP::FloatToBits(percent));
}

// ---- Writing an edited property

TEST_F(DravonDocumentWrites, EditedPropertiesReachTheDriveByKind)
{
    SetAccessLevel(4);
    m_drive.SetTable(9, zsptest::RecordBytes(zsptest::MakeParameter(0x45, "Drive", 5.0f)));
    DravonParameterObjectVector* vector = &m_document->Vector();
    ASSERT_TRUE(vector->ImportParameter(zsptest::MakeParameter(0x45, "Drive", 5.0f), nullptr));
    ASSERT_TRUE(vector->ImportParameter(zsptest::MakeParameter(0xBD, "User", 0.0f), nullptr));
    m_document->Set(0x160001, wxT("value"), lm::Variant(L"station"));
    AddControlValues();
    m_drive.ClearLog();

    struct Case {
        const char* name;
        ParameterId id;
        wxString key;
        lm::Variant value;
        std::vector<std::string> wire;
        bool registers;
    };
    const Case cases[] = {
        {"a parameter value: read, then written in mode 0", 0x20045, wxT("value"), lm::Variant(42.0),
         {"r9", "w9"}, true},
        {"the user name of 0x200BD is written as given", 0x200BD, wxT("usr_name"), lm::Variant(L"Mine"), {"w9"},
         true},
        {"another property of a parameter is not written", 0x20045, wxT("limit_hi"), lm::Variant(100.0), {}, false},
        {"a setpoint without manual control is not sent", kSetpoint, wxT("value"), lm::Variant(10.0), {}, false},
        {"manual override sends the setpoint", kSetpoint, kOverride, lm::Variant(true), {"w108"}, true},
        {"and then every setpoint change", kSetpoint, wxT("value"), lm::Variant(25.0), {"w108"}, true},
        {"the reset value resets without being sent", kManualReset, wxT("value"), lm::Variant(true),
         {"w108", "w186", "w154", "w155", "w153"}, false},
        {"a group-22 text is the PROFINET name", 0x160001, wxT("value"), lm::Variant(L"drive-1"), {}, true},
    };
    m_document->SetManualControlConfirmed();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_window.received.clear();
        const size_t before = m_document->GetWriteReplyListeners().size();
        EXPECT_EQ(Edit(c.id, c.key, c.value), 0);
        const bool registered = m_document->GetWriteReplyListeners().size() > before;
        std::vector<std::string> wire = Wire();
        // The reset's two set-points (0 both) may meet in the queue, where the later replaces the earlier.
        if (c.id == kManualReset)
            wire.erase(std::unique(wire.begin(), wire.end()), wire.end());
        if (c.id == 0x160001) {
            EXPECT_FALSE(wire.empty()) << "the name is written";
        } else {
            EXPECT_EQ(wire, c.wire);
        }
        EXPECT_EQ(registered, c.registers);
        if (c.registers) {
            // The confirmation answers the one-shot registration.
            ASSERT_FALSE(m_window.received.empty());
            EXPECT_EQ(m_window.received.back().eventId, kReplyId);
            EXPECT_EQ(m_window.received.back().id, static_cast<int>(c.id));
            if (c.id != 0x160001) {
                EXPECT_EQ(m_window.received.back().extra, 0);
                EXPECT_FALSE(m_document->IsPropertyModified(c.id, c.key));
            }
        }
    }
    // The set-parameter command carries the application's access level.
    const Bytes parameterWrite = m_drive.Table(9);
    ASSERT_FALSE(parameterWrite.empty());
    EXPECT_EQ(parameterWrite.back(), 4);
    EXPECT_EQ(m_messages.Count(), 0u);
}

TEST_F(DravonDocumentWrites, WithoutAutoWriteOrThreadNothingIsSent)
{
    DravonParameterObjectVector* vector = &m_document->Vector();
    ASSERT_TRUE(vector->ImportParameter(zsptest::MakeParameter(0x45, "Drive", 5.0f), nullptr));
    m_document->SetAutoWrite(false);
    EXPECT_EQ(m_document->WriteParameterValue(0x20045, wxT("value"), &m_window, kReplyId), 0);
    EXPECT_TRUE(Wire().empty());
    EXPECT_TRUE(m_document->GetWriteReplyListeners().empty());

    m_document->SetAutoWrite(true);
    AddControlValues();
    m_document->ReleaseComThread(50, 50);
    for (ParameterId id : {0x20045u, 0x200BDu, kSetpoint, 0x160001u}) {
        const wxString key = id == 0x200BDu ? wxT("usr_name") : wxT("value");
        EXPECT_EQ(m_document->WriteParameterValue(id, key, &m_window, kReplyId), 4) << std::hex << id;
    }
    EXPECT_TRUE(m_document->GetWriteReplyListeners().empty());
}

// ---- Manual control

TEST_F(DravonDocumentWrites, ThePercentageFollowsValueAndUpperLimit)
{
    AddControlValues();
    m_document->Set(kManualControl, kOverride, lm::Variant(true));
    m_document->Set(kManualControl, kStarted, lm::Variant(true));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double value;
        double limit;
        int result;
        Bytes sent; // empty: nothing sent
    };
    const Case cases[] = {
        {150, 100, 0, SetpointBytes(100)}, {-150, 100, 0, SetpointBytes(-100)}, {25, 50, 0, SetpointBytes(50)},
        {nan, 100, 4, {}},                 {10, nan, 4, {}},
        // Without an upper limit only 0 has a percentage: another value is refused, not sent as 0 %.
        {50, 0, 1, {}},                    {0, 0, 0, SetpointBytes(0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " / " << c.limit);
        m_document->Set(kManualControl, wxT("value"), lm::Variant(c.value));
        m_document->Set(kManualControl, wxT("limit_hi"), lm::Variant(c.limit));
        m_document->GetParameterVector()->MarkAllUnmodified(nullptr);
        EXPECT_EQ(m_document->SendManualControl(nullptr), c.result);
        Drain();
        EXPECT_EQ(LastWrite(108), c.sent);
        // A value that was not sent still has to go.
        EXPECT_EQ(Modified(kManualControl), c.result != 0);
        m_drive.ClearLog();
    }
    // Without override or start the drive gets 0 %.
    m_document->Set(kManualControl, wxT("value"), lm::Variant(80.0));
    m_document->Set(kManualControl, kStarted, lm::Variant(false));
    EXPECT_EQ(m_document->SendManualControl(nullptr), 0);
    Drain();
    EXPECT_EQ(LastWrite(108), SetpointBytes(0));
    // A drive without the value is offline for it.
    WritingDocument bare;
    for (const auto& send : {&DravonDocument::SendManualControl, &DravonDocument::SendSetpoint,
                             &DravonDocument::SendRemoteOnOff})
        EXPECT_EQ((bare.*send)(nullptr), 3);
}

// A set-point typed while its upper limit is unknown has no percentage: the
// edit is refused, nothing goes on the wire, and taking control or 0 still go.
TEST_F(DravonDocumentWrites, ASetpointWithoutUpperLimitIsRefusedNotSentAsZero)
{
    AddControlValues();
    m_document->Set(kSetpoint, wxT("limit_hi"), lm::Variant(0.0));
    m_document->SetManualControlConfirmed();
    m_drive.ClearLog();
    EXPECT_EQ(Edit(kSetpoint, kOverride, lm::Variant(true)), 0);
    EXPECT_EQ(Wire(), std::vector<std::string>{"w108"});
    EXPECT_EQ(Edit(kSetpoint, wxT("value"), lm::Variant(25.0)), InverterDocument::ErrorInvalidValue);
    EXPECT_TRUE(Wire().empty());
    EXPECT_TRUE(Modified(kSetpoint));
    EXPECT_EQ(Edit(kSetpoint, wxT("value"), lm::Variant(0.0)), 0);
    EXPECT_EQ(Wire(), std::vector<std::string>{"w108"});
}

// Taking control drops a run request stored before it: the first command the
// drive and the simulator get is stop.
TEST_F(DravonDocumentWrites, TakingControlNeverStartsTheMotor)
{
    DravonSimulator& simulator = DravonSimulator::GetInstance();
    AddControlValues();
    m_document->SetManualControlConfirmed();
    m_document->Set(kManualControl, wxT("value"), lm::Variant(50.0));
    // Asked while the program had no control: stored, not sent.
    EXPECT_EQ(Edit(kRemoteOnOff, wxT("value"), lm::Variant(true)), 0);
    EXPECT_EQ(Edit(kManualControl, kStarted, lm::Variant(true)), 0);
    EXPECT_TRUE(Wire().empty());

    m_document->SetDevicePort(DevicePort(wxT("simulator.zsp:")));
    EXPECT_EQ(Edit(kRemoteOnOff, kOverride, lm::Variant(true)), 0);
    EXPECT_EQ(Wire(), std::vector<std::string>{"w186"});
    EXPECT_EQ(m_drive.Table(186), LE32(ZSP::kRemoteControlCode));
    EXPECT_FALSE(m_document->GetPropertyBool(kRemoteOnOff, wxT("value"), true));
    EXPECT_TRUE(simulator.IsManualOverride());
    EXPECT_FALSE(simulator.IsRunFlagSet());

    EXPECT_EQ(Edit(kManualControl, kOverride, lm::Variant(true)), 0);
    EXPECT_EQ(Wire(), std::vector<std::string>{"w108"});
    EXPECT_EQ(m_drive.Table(108), SetpointBytes(0));
    EXPECT_FALSE(m_document->GetPropertyBool(kManualControl, kStarted, true));
    EXPECT_FALSE(simulator.IsRunFlagSet());

    // Started in the same action as it is asked: now it runs.
    EXPECT_EQ(Edit(kRemoteOnOff, wxT("value"), lm::Variant(true)), 0);
    EXPECT_EQ(Wire(), std::vector<std::string>{"w186"});
    EXPECT_EQ(m_drive.Table(186), LE32(ZSP::kRemoteControlCode + 1));
    EXPECT_TRUE(simulator.IsRunFlagSet());

    // Switched off by the user: the stop while in control, then the release.
    EXPECT_EQ(Edit(kRemoteOnOff, kOverride, lm::Variant(false)), 0);
    EXPECT_EQ(Wire(), (std::vector<std::string>{"w186", "w186"}));
    EXPECT_EQ(m_drive.Table(186), LE32(0));
    EXPECT_FALSE(simulator.IsManualOverride());
    EXPECT_FALSE(simulator.IsRunFlagSet());
}

// Releases end control the program took: an override the document holds
// without ever having sent it (the warning accepted or not) is cleared without
// a word to the drive; control the user took is given back whole.
TEST_F(DravonDocumentWrites, ResetSendsOnlyWhatEndsControlTheProgramTook)
{
    AddControlValues();
    m_document->Set(kSetpoint, kOverride, lm::Variant(true));
    m_document->GetParameterVector()->MarkAllUnmodified(nullptr);
    m_document->SetManualControlConfirmed();
    m_document->ResetManualControl(&m_window, kReplyId);
    EXPECT_TRUE(Wire().empty());
    EXPECT_FALSE(m_document->GetPropertyBool(kSetpoint, kOverride, true));
    // The released drive stands at 0 with nothing waiting to be sent.
    EXPECT_FALSE(Modified(kSetpoint));
    EXPECT_DOUBLE_EQ(m_document->GetPropertyDouble(kSetpoint, wxT("value"), -1), 0);
    EXPECT_FALSE(Modified(kRemoteOnOff));

    // A newer drive: the setpoint without start flag, taken over by the user.
    m_document->GetParameterVector()->Remove(kManualControl);
    EXPECT_EQ(Edit(kSetpoint, kOverride, lm::Variant(true)), 0);
    EXPECT_EQ(Wire(), std::vector<std::string>{"w108"});
    m_window.received.clear();
    m_document->ResetManualControl(&m_window, kReplyId);
    EXPECT_EQ(Wire(), (std::vector<std::string>{"w108", "w186", "w154", "w155", "w153"}));
    EXPECT_EQ(m_drive.Table(186), LE32(0));
    // One answer for each value sent, the stimulation under 0xD0001.
    std::vector<int> answered;
    for (const auto& n : m_window.received)
        if (n.eventId == kReplyId)
            answered.push_back(n.id);
    EXPECT_EQ(answered, (std::vector<int>{int(kSetpoint), int(kRemoteOnOff), 0xD0001}));
}

TEST_F(DravonDocumentWrites, AStimulationConfirmationCleansEveryStimulationValue)
{
    AddControlValues();
    const std::vector<ParameterId> stimulation{0xD0001, 0xD0002, 0xD000B, 0xD000C, 0xD000D, 0xD000E,
                                               0xD0015, 0xD001F, 0xD0020, 0xD0029, 0xD002A};
    for (ParameterId id : stimulation) {
        m_document->Set(id, wxT("value"), lm::Variant(1.0));
        m_document->RegisterListener(&m_window, 1, id);
        m_document->RegisterWriteReplyListener(&m_window, kReplyId, id);
    }
    for (const int result : {33, 0}) {
        SCOPED_TRACE(result);
        for (ParameterId id : stimulation)
            m_document->GetParameterVector()->MarkPropertyModified(id, wxT("value"));
        m_window.received.clear();
        DravonParameterSetWxEvent reply;
        reply.GetValueBlock().SetId(0xD0000);
        reply.GetValueBlock().SetResult(result);
        m_document->OnParameterSet(reply);
        lmtest::DeliverPostedEvents();
        std::vector<int> changed;
        std::vector<int> answered;
        for (const auto& n : m_window.received)
            (n.eventId == kReplyId ? answered : changed).push_back(n.id);
        for (ParameterId id : stimulation)
            EXPECT_EQ(Modified(id), result != 0) << std::hex << id;
        EXPECT_EQ(changed.size(), result == 0 ? stimulation.size() : 0u);
        // The one-shot registrations got their answer on the first confirmation.
        EXPECT_EQ(answered.size(), result != 0 ? stimulation.size() : 0u);
    }
}

TEST_F(DravonDocumentWrites, SetpointAndOnOffConfirmations)
{
    AddControlValues();
    for (const int result : {0, 7}) {
        for (ParameterId id : {kSetpoint, kRemoteOnOff}) {
            m_document->GetParameterVector()->MarkPropertyModified(id, wxT("value"));
            m_document->RegisterWriteReplyListener(&m_window, kReplyId, id);
        }
        m_window.received.clear();
        DravonSendSetpointReplyWxEvent setpoint(result);
        setpoint.SetExtraLong(kSetpoint);
        m_document->OnSendSetpointReply(setpoint);
        DravonSendRemoteOnOffReplyWxEvent onOff(result);
        m_document->OnSendRemoteOnOffReply(onOff);
        lmtest::DeliverPostedEvents();
        EXPECT_EQ(Modified(kSetpoint), result != 0);
        EXPECT_EQ(Modified(kRemoteOnOff), result != 0);
        ASSERT_EQ(m_window.received.size(), 2u);
        EXPECT_EQ(m_window.received[0].id, int(kSetpoint));
        EXPECT_EQ(m_window.received[1].id, int(kRemoteOnOff));
        EXPECT_EQ(m_window.received[0].extra != 0, result != 0);
    }
    // Without 0xD005D the setpoint is the older manual-control value.
    m_document->GetParameterVector()->Remove(kSetpoint);
    EXPECT_EQ(m_document->GetSetpointId(), kManualControl);
}

// A setpoint the drive confirmed is marked written under the value it came
// from, also when the drive has both the manual-control value and the setpoint.
TEST_F(DravonDocumentWrites, ASetpointReplyConfirmsTheValueThatWasSent)
{
    AddControlValues();
    for (ParameterId id : {kManualControl, kSetpoint}) {
        SCOPED_TRACE(testing::Message() << std::hex << id);
        m_document->Set(id, kOverride, lm::Variant(true));
        m_document->Set(kManualControl, kStarted, lm::Variant(true));
        m_document->GetParameterVector()->MarkAllUnmodified(nullptr);
        m_window.received.clear();
        EXPECT_EQ(Edit(id, wxT("value"), lm::Variant(20.0)), 0);
        Drain();
        EXPECT_FALSE(LastWrite(108).empty());
        EXPECT_FALSE(Modified(id));
        ASSERT_EQ(m_window.received.size(), 1u);
        EXPECT_EQ(m_window.received[0].id, int(id));
        EXPECT_EQ(m_window.received[0].extra, 0);
        m_drive.ClearLog();
    }
}

// ---- Queueing

// With the queue's lock held elsewhere, every send gives up after one timed
// try: the operations answer 4 or false, and a value not sent stays modified.
TEST_F(DravonDocumentWrites, AQueueThatStaysLockedFailsEverySend)
{
    AddControlValues();
    DravonParameterObjectVector* vector = &m_document->Vector();
    ASSERT_TRUE(vector->ImportParameter(zsptest::MakeParameter(0x45, "Drive", 5.0f), nullptr));
    m_document->Set(0x160001, wxT("value"), lm::Variant(L"station"));
    for (ParameterId id : {kManualControl, kSetpoint, kRemoteOnOff, 0xD000Bu})
        m_document->Set(id, kOverride, lm::Variant(true));
    m_document->GetParameterVector()->MarkAllUnmodified(nullptr);
    WritingDocument& d = *m_document;
    struct Case {
        const char* name;
        std::function<int()> call;
        int failed;
    };
    const auto asInt = [](bool queued) { return queued ? 0 : 1; };
    const Case cases[] = {
        {"parameter", [&] { return d.WriteParameterValue(0x20045, wxT("value"), nullptr, 0); }, 4},
        {"user name", [&] { return d.WriteParameterValue(0x200BD, wxT("usr_name"), nullptr, 0); }, 4},
        {"PROFINET name", [&] { return d.WriteParameterValue(0x160001, wxT("value"), nullptr, 0); }, 4},
        {"manual control", [&] { return d.SendManualControl(nullptr); }, 4},
        {"setpoint", [&] { return d.SendSetpoint(nullptr); }, 4},
        {"on/off", [&] { return d.SendRemoteOnOff(nullptr); }, 4},
        {"stimulation", [&] { return d.WriteIOStimulation(nullptr); }, 4},
        {"scope start", [&] { return d.SendScopeCommand(InverterDocument::ScopeStart, 1, 1, 0, 0, 0); }, 4},
        {"scope stop", [&] { return d.SendScopeCommand(InverterDocument::ScopeStop, 0, 0, 0, 0, 0); }, 4},
        {"timed scope", [&] { return d.SendScopeCommandTimed(InverterDocument::ScopeStart, 1, 2, 3.0, 4); }, 4},
        {"internal scope", [&] { return d.StartInternalScope(0x1000, 1, 2); }, 4},
        {"lookup table", [&] { return asInt(d.SendLUT(InverterDocument::LookupTable{})); }, 1},
        {"error acknowledge", [&] { return asInt(d.AcknowledgeError(nullptr)); }, 1},
        {"error history", [&] { return asInt(d.DeleteErrorHistory(nullptr)); }, 1},
        {"reboot", [&] { return asInt(d.Reboot(0, nullptr)); }, 1},
        {"self-commissioning", [&] { return asInt(d.StartSelfCommissioning(nullptr)); }, 1},
    };
    {
        std::lock_guard<std::mutex> held(m_thread->CommandLock());
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            m_thread->timeouts.clear();
            EXPECT_EQ(c.call(), c.failed);
            EXPECT_EQ(m_thread->timeouts, std::vector<unsigned>{lmx::kQueueWaitMs});
        }
    }
    for (ParameterId id : {kManualControl, kSetpoint, kRemoteOnOff})
        EXPECT_TRUE(Modified(id)) << std::hex << id;
    EXPECT_TRUE(Wire().empty());
}

TEST_F(DravonDocumentWrites, CommandsReachTheDrive)
{
    struct Case {
        const char* name;
        std::function<bool()> call;
        std::string first;
    };
    WritingDocument& d = *m_document;
    const Case cases[] = {
        {"error acknowledge", [&] { return d.AcknowledgeError(nullptr); }, "w133"},
        {"error history", [&] { return d.DeleteErrorHistory(nullptr); }, "w196"},
        {"self-commissioning", [&] { return d.StartSelfCommissioning(nullptr); }, "w121"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(c.call());
        const std::vector<std::string> wire = Wire();
        ASSERT_FALSE(wire.empty());
        EXPECT_EQ(wire.front(), c.first);
    }
    // The lookup table goes as one image of its header (the record's last 32 bytes) and the table.
    InverterDocument::LookupTable table{};
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = static_cast<uint8_t>(i * 7);
    EXPECT_TRUE(d.SendLUT(table));
    Drain();
    Bytes image;
    for (const zsptest::Exchange& exchange : Exchanges())
        if (exchange.op == 'W')
            image.insert(image.end(), exchange.payload.begin(), exchange.payload.end());
    const size_t dataSize = table.size() - ZSP::kLookupTableHeaderSize;
    Bytes expected(table.begin() + static_cast<long>(dataSize), table.end());
    expected.insert(expected.end(), table.begin(), table.begin() + static_cast<long>(dataSize));
    EXPECT_EQ(image, expected);
}

// ---- Oscilloscope commands

TEST_F(DravonDocumentWrites, ScopeCommandsByValue)
{
    m_drive.SetTable(197, Bytes(48, 0));
    m_document->CreateScopeData(100, 2);
    struct Case {
        int32_t command;
        bool plainQueues; // SendScopeCommand queues a command
        int plainState;   // -1: unchanged
        std::vector<std::string> timed; // SendScopeCommandTimed
        int timedState;
        uint32_t startWord;
        bool plainError;
    };
    const Case cases[] = {
        {0, false, -1, {}, -1, 0, false},
        {1, true, 2, {"w197"}, -1, 1, false},
        {2, true, -1, {"w197"}, -1, 0, false},
        {3, false, 1, {}, 1, 0, false},
        {4, false, -1, {"w197"}, -1, 1, true},
        {5, false, -1, {}, -1, 0, true},
        {6, false, -1, {"w197"}, -1, 0, true},
        {7, false, -1, {"r197"}, -1, 0, true},
        {8, false, -1, {}, -1, 0, true},
    };
    const auto command = [](int32_t value) { return static_cast<InverterDocument::ScopeCommand>(value); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        m_messages.Clear();
        m_document->GetScopeData()->SetState(lmx::ScopeData::StateFinished);
        EXPECT_EQ(m_document->SendScopeCommand(command(c.command), 100, 10, 0, 0, 0), 0);
        const int state = m_document->GetScopeData()->GetState();
        // A recording the start may have begun ends before the next case.
        EXPECT_EQ(m_document->SendScopeCommand(InverterDocument::ScopeStop, 0, 0, 0, 0, 0), 0);
        const std::vector<std::string> plain = Wire();
        if (!c.plainQueues) {
            EXPECT_TRUE(plain.empty());
        }
        EXPECT_EQ(state, c.plainState < 0 ? 4 : c.plainState);
        EXPECT_EQ(m_messages.Count(), c.plainError ? 1u : 0u);
        if (c.plainError) {
            EXPECT_TRUE(m_messages.LastMessage().StartsWith(wxT("E99998")));
        }

        m_messages.Clear();
        m_document->GetScopeData()->SetState(lmx::ScopeData::StateFinished);
        m_drive.SetTable(197, Bytes(48, 0));
        EXPECT_EQ(m_document->SendScopeCommandTimed(command(c.command), 1, 2, 3.0, 4), 0);
        EXPECT_EQ(m_document->GetScopeData()->GetState(), c.timedState < 0 ? 4 : c.timedState);
        EXPECT_EQ(Wire(), c.timed);
        if (!c.timed.empty() && c.timed.front() == "w197") {
            EXPECT_EQ(ZSP::GetLE32(m_drive.Table(197).data()), c.startWord);
        }
        const bool timedError = c.command == 5 || c.command == 8;
        EXPECT_EQ(m_messages.Count(), timedError ? 1u : 0u);
    }
    // The drive's own scope information is read in mode 4.
    EXPECT_EQ(m_document->StartInternalScope(0x1000, 1, 2), 0);
    EXPECT_EQ(Wire(), std::vector<std::string>{"R2FC0"});
}

// ---- Control the drive or the configuration ends

// An analog input's type changes under its stimulation, and the drive reports
// that manual control ended: each gives back only control the program holds,
// and sends nothing when it holds none (the manual-control warning once
// accepted is no control).
class ControlEndedElsewhere : public DravonDocumentWrites {
protected:
    static constexpr ParameterId kAnalogInput1Type = 0x20019;
    static constexpr ParameterId kAnalogInput1Stimulation = 0xD0001;
    static constexpr ParameterId kErrorWord = 0x70075;
    static constexpr uint16_t kErrorWordTable = 0x75;
    static constexpr uint32_t kManualControlEnded = 0x100000;

    void SetUp() override
    {
        DravonDocumentWrites::SetUp();
        AddControlValues();
        m_document->AddControlValue(0, kAnalogInput1Stimulation, lm::Variant(0.0));
        m_document->Set(kAnalogInput1Stimulation, wxT("analog input type"), lm::Variant(int32_t(1)));
        m_document->Set(kAnalogInput1Type, wxT("value"), lm::Variant(1.0));
        m_document->Set(kErrorWord, wxT("value"), lm::Variant(uint32_t(0)));
        m_document->SetManualControlConfirmed();
        Wire();
    }

    // The type changes from voltage to current, or back.
    std::vector<std::string> ChangeTheInputType()
    {
        const double type = m_document->GetPropertyDouble(kAnalogInput1Type, wxT("value"), 1.0) == 1.0 ? 2.0 : 1.0;
        m_document->Set(kAnalogInput1Type, wxT("value"), lm::Variant(type));
        EXPECT_TRUE(m_document->UpdateAnalogInputType(kAnalogInput1Type, nullptr));
        return Wire();
    }

    // The drive's error word read with its "manual control ended" bit.
    std::vector<std::string> ReadControlEnded()
    {
        m_drive.SetTable(kErrorWordTable, LE32(kManualControlEnded));
        EXPECT_TRUE(m_document->RequestValue(kErrorWord));
        // The read's answer, then what it sent.
        Drain();
        std::vector<std::string> wire = Wire();
        // What the read itself exchanged is no answer to it.
        wire.erase(std::remove_if(wire.begin(), wire.end(), [](const std::string& name) { return name[0] == 'r'; }),
                   wire.end());
        return wire;
    }
};

TEST_F(ControlEndedElsewhere, AnAnalogInputTypeChangeReleasesOnlyAStimulationTheProgramHolds)
{
    EXPECT_TRUE(ChangeTheInputType().empty());
    EXPECT_TRUE(ChangeTheInputType().empty()) << "and again";

    EXPECT_EQ(Edit(kAnalogInput1Stimulation, kOverride, lm::Variant(true)), 0);
    Wire();
    EXPECT_EQ(ChangeTheInputType(), (std::vector<std::string>{"w154", "w155", "w153"}));
    EXPECT_FALSE(m_document->GetPropertyBool(kAnalogInput1Stimulation, kOverride, true));
    EXPECT_TRUE(ChangeTheInputType().empty()) << "given back once";
}

TEST_F(ControlEndedElsewhere, ManualControlEndedByTheDriveReleasesOnlyWhatTheProgramHolds)
{
    EXPECT_TRUE(ReadControlEnded().empty());
    EXPECT_TRUE(ReadControlEnded().empty()) << "on every read";

    EXPECT_EQ(Edit(kSetpoint, kOverride, lm::Variant(true)), 0);
    Wire();
    EXPECT_EQ(ReadControlEnded(), std::vector<std::string>{"w108"});
    EXPECT_FALSE(m_document->GetPropertyBool(kSetpoint, kOverride, true));
    EXPECT_TRUE(ReadControlEnded().empty()) << "given back once";
}

// The drive refused as busy the take of a stimulation, then ended manual
// control: it never held the stimulation, so its tables are read and no
// release, and no stimulation value, goes to the drive.
TEST_F(ControlEndedElsewhere, ManualControlEndedByTheDriveReleasesNoStimulationWhoseTakeItRefused)
{
    constexpr uint16_t kStimulationValuesTable = 154;
    // The drive's control tables hold nothing; the read after the refusal fails.
    for (uint16_t table : {186, 108, 153})
        m_drive.SetTable(table, LE32(0));
    m_drive.SetTableWriteError(kStimulationValuesTable, 0x86);
    m_drive.SetTableReadError(186, 0x05);
    EXPECT_EQ(Edit(kAnalogInput1Stimulation, kOverride, lm::Variant(true)), 0);
    Drain();
    EXPECT_EQ(Wire(), (std::vector<std::string>{"w154", "r186"})) << "the take refused, the read after it failed";
    m_drive.SetTableWriteError(kStimulationValuesTable, 0);
    m_drive.SetTableReadError(186, 0);

    EXPECT_EQ(ReadControlEnded(), std::vector<std::string>{});
    EXPECT_FALSE(m_document->GetPropertyBool(kAnalogInput1Stimulation, kOverride, true));
    EXPECT_TRUE(ReadControlEnded().empty()) << "and on the next read";
}

// Two stimulations held when the drive ends manual control: both boxes clear,
// and no release carries the other stimulation's bit, which would stimulate
// the drive again.
TEST_F(ControlEndedElsewhere, ManualControlEndedByTheDriveGivesBackEveryStimulationWithoutStimulatingAgain)
{
    constexpr ParameterId kDigitalInput1Stimulation = 0xD000B;
    constexpr uint32_t kMaskTable = 153;
    EXPECT_EQ(Edit(kAnalogInput1Stimulation, kOverride, lm::Variant(true)), 0);
    EXPECT_EQ(Edit(kDigitalInput1Stimulation, kOverride, lm::Variant(true)), 0);
    Wire();
    m_drive.SetTable(kErrorWordTable, LE32(kManualControlEnded));
    EXPECT_TRUE(m_document->RequestValue(kErrorWord));
    Drain();
    Drain();
    std::vector<Bytes> masks;
    for (const zsptest::Exchange& exchange : Exchanges())
        if (exchange.op == 'w' && exchange.where == kMaskTable)
            masks.push_back(exchange.payload);
    EXPECT_FALSE(masks.empty()) << "what the program held is given back";
    for (const Bytes& mask : masks)
        EXPECT_EQ(mask, LE32(0));
    for (ParameterId id : {kAnalogInput1Stimulation, kDigitalInput1Stimulation})
        EXPECT_FALSE(m_document->GetPropertyBool(id, kOverride, true)) << std::hex << id;
}

// ---- Closing under manual control

class DravonDocumentRelease : public DravonDocumentWrites {
protected:
    // The user took control and started the motor.
    void StartByHand()
    {
        AddControlValues();
        m_document->SetManualControlConfirmed();
        EXPECT_EQ(Edit(kRemoteOnOff, kOverride, lm::Variant(true)), 0);
        EXPECT_EQ(Edit(kRemoteOnOff, wxT("value"), lm::Variant(true)), 0);
        EXPECT_EQ(Edit(kSetpoint, kOverride, lm::Variant(true)), 0);
        EXPECT_EQ(Edit(kSetpoint, wxT("value"), lm::Variant(40.0)), 0);
        Wire();
        ASSERT_EQ(m_drive.Table(186), LE32(ZSP::kRemoteControlCode + 1));
    }

    // The drive falls silent for the next request, and the link is lost; it
    // answers again, and the thread makes the link anew on the request after.
    void LoseTheLinkAndGetItBack()
    {
        ASSERT_NO_FATAL_FAILURE(LoseTheLink());
        ASSERT_NO_FATAL_FAILURE(GetTheLinkBack());
    }

    void LoseTheLink()
    {
        const std::shared_ptr<std::atomic<bool>> held = HoldTheThread();
        ASSERT_NE(held, nullptr);
        m_connection->failure.passing = 0;
        m_connection->failure.failing = -1;
        held->store(true);
        EXPECT_TRUE(m_document->DeleteErrorHistory(&m_window));
        Drain();
        ASSERT_TRUE(m_document->GetControl().IsLinkLost());
    }

    void GetTheLinkBack()
    {
        m_connection->failure.passing = -1;
        EXPECT_TRUE(m_document->DeleteErrorHistory(&m_window));
        Drain();
        ASSERT_TRUE(m_document->IsConnected());
        // The read of the drive's control tables that follows the link's return.
        Drain();
    }

    // Holds the communication thread in a call that ends when the returned
    // flag is set; returns once the call began (null when it did not).
    std::shared_ptr<std::atomic<bool>> HoldTheThread()
    {
        auto started = std::make_shared<std::atomic<bool>>(false);
        auto released = std::make_shared<std::atomic<bool>>(false);
        if (!QueueCommand(m_thread, std::make_unique<BusyCommand>(started, released)))
            return nullptr;
        for (int i = 0; i < 500 && !started->load(); ++i)
            lmx::Thread::Sleep(10);
        return started->load() ? released : nullptr;
    }

    // What the drive got last: the stop and the release of control.
    void ExpectStoppedAndReleased()
    {
        EXPECT_EQ(m_drive.Table(186), LE32(0));
        EXPECT_EQ(m_drive.Table(108), SetpointBytes(0));
        const std::vector<std::string> names = ExchangeNames();
        EXPECT_NE(std::find(names.begin(), names.end(), "w186"), names.end());
        EXPECT_NE(std::find(names.begin(), names.end(), "w153"), names.end());
    }
};

TEST_F(DravonDocumentRelease, ClosingTheDocumentStopsAndReleasesTheDrive)
{
    StartByHand();
    m_document.reset();
    ExpectStoppedAndReleased();
}

TEST_F(DravonDocumentRelease, ADeliberateDisconnectStopsAndReleasesTheDrive)
{
    StartByHand();
    m_document->Disconnect();
    EXPECT_FALSE(m_document->HasComThread());
    ExpectStoppedAndReleased();
}

// The program ends by deleting its document manager with the documents in it.
TEST_F(DravonDocumentRelease, EndingTheProgramStopsAndReleasesTheDrive)
{
    StartByHand();
    auto* manager = new wxDocManager;
    manager->AddDocument(m_document.release());
    delete manager;
    ExpectStoppedAndReleased();
}

// The user takes control and gives it back at once, while the drive has not
// answered yet: it takes the control word and refuses the release. Each
// answer reaches the window for its own write (the take's without error, the
// release's refusal), and the take's answer, come after the release was
// queued, neither shows the value released nor settles the release: the
// value's state stays unknown, and closing gives control back. The release
// of a take not yet confirmed goes behind a read of what the drive holds.
TEST_F(DravonDocumentRelease, ATakeAnsweredAfterItsReleaseWasQueuedLeavesTheRefusedReleaseOwed)
{
    AddControlValues();
    m_document->SetManualControlConfirmed();
    fakedrive::FaultRule refuseTheRelease;
    refuseTheRelease.match.operation = fakedrive::FaultMatch::Operation::Write;
    refuseTheRelease.fault = {fakedrive::Fault::DeviceError, 0x86, 1};
    refuseTheRelease.skip = 1;
    m_drive.AddFault(refuseTheRelease);
    const std::shared_ptr<std::atomic<bool>> held = HoldTheThread();
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(Edit(kRemoteOnOff, kOverride, lm::Variant(true)), 0);
    EXPECT_EQ(Edit(kRemoteOnOff, kOverride, lm::Variant(false)), 0);
    held->store(true);
    EXPECT_EQ(Wire(), (std::vector<std::string>{"w186", "r186", "r108", "w186"}));
    ASSERT_EQ(m_drive.Table(186), LE32(ZSP::kRemoteControlCode));

    std::vector<long> answers;
    for (const lmtest::NotificationRecorder::Notification& n : m_window.received)
        if (n.eventId == kReplyId)
            answers.push_back(n.extra);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0], InverterDocument::ErrorNone);
    EXPECT_NE(answers[1], InverterDocument::ErrorNone);
    EXPECT_TRUE(m_document->GetWriteReplyListeners().empty());
    EXPECT_FALSE(m_document->GetControl().IsStateKnownOf(kRemoteOnOff));

    m_document.reset();
    EXPECT_EQ(m_drive.Table(186), LE32(0));
}

TEST_F(DravonDocumentRelease, ADocumentWithoutManualControlSendsNothingOnClosing)
{
    AddControlValues();
    m_document->SetManualControlConfirmed();
    m_document.reset();
    EXPECT_TRUE(ExchangeNames().empty());
}

// The user presses Stop while the thread is busy, and a transfer dialog
// borrows the thread at once: the stop still reaches the drive.
TEST_F(DravonDocumentRelease, AStopQueuedBeforeATransferBorrowsTheThreadReachesTheDrive)
{
    StartByHand();
    const std::shared_ptr<std::atomic<bool>> released = HoldTheThread();
    ASSERT_NE(released, nullptr);
    EXPECT_EQ(Edit(kRemoteOnOff, wxT("value"), lm::Variant(false)), 0);
    std::thread release([released] {
        lmx::Thread::Sleep(100);
        released->store(true);
    });
    InverterComThread* lent = m_document->DetachComThread();
    release.join();
    ASSERT_EQ(lent, m_thread);
    EXPECT_EQ(ExchangeNames(), std::vector<std::string>{"w186"});
    EXPECT_EQ(m_drive.Table(186), LE32(ZSP::kRemoteControlCode));
    m_document->AttachComThread(lent);
}

// The read of what the drive holds that follows the link's return waits
// behind a busy call when a transfer borrows the thread: lending clears the
// thread's queue, so that read never answers, and the transfer gives the
// thread back without a link. A release of control the drive never confirmed
// on the returned link (the stimulation an analog input's new type gives
// back) still reads first what the drive holds, on the link made anew.
TEST_F(DravonDocumentRelease, AReleaseAfterTheThreadWasLentStillReadsFirstWhatTheDriveHolds)
{
    constexpr ParameterId kAnalogInput1Type = 0x20019;
    constexpr ParameterId kAnalogInput1Stimulation = 0xD0001;
    AddControlValues();
    m_document->AddControlValue(0, kAnalogInput1Stimulation, lm::Variant(0.0));
    m_document->Set(kAnalogInput1Stimulation, wxT("analog input type"), lm::Variant(int32_t(1)));
    m_document->Set(kAnalogInput1Type, wxT("value"), lm::Variant(1.0));
    m_document->SetManualControlConfirmed();
    EXPECT_EQ(Edit(kAnalogInput1Stimulation, kOverride, lm::Variant(true)), 0);
    Wire();
    ASSERT_NO_FATAL_FAILURE(LoseTheLink());

    // The link comes back; the read that follows waits behind a busy call.
    const auto runQueued = [this] {
        auto reached = std::make_shared<std::atomic<bool>>(false);
        ASSERT_TRUE(QueueCommand(m_thread, std::make_unique<MarkerCommand>(reached)));
        for (int i = 0; i < 500 && !reached->load(); ++i)
            lmx::Thread::Sleep(10);
        ASSERT_TRUE(reached->load());
    };
    m_connection->failure.passing = -1;
    EXPECT_TRUE(m_document->DeleteErrorHistory(&m_window));
    ASSERT_NO_FATAL_FAILURE(runQueued());
    const std::shared_ptr<std::atomic<bool>> held = HoldTheThread();
    ASSERT_NE(held, nullptr);
    lmtest::DeliverPostedEvents();
    ASSERT_TRUE(m_document->IsConnected());

    // A transfer borrows the thread, and its last request finds the drive silent.
    std::thread release([held] {
        lmx::Thread::Sleep(100);
        held->store(true);
    });
    InverterComThread* lent = m_document->DetachComThread();
    release.join();
    ASSERT_EQ(lent, m_thread);
    m_connection->failure.passing = 0;
    m_connection->failure.failing = -1;
    ASSERT_TRUE(DravonSendDeleteErrorHistory(m_thread, nullptr));
    ASSERT_NO_FATAL_FAILURE(runQueued());
    m_connection->failure.passing = -1;
    m_document->AttachComThread(lent);
    m_drive.ClearLog();

    m_document->Set(kAnalogInput1Type, wxT("value"), lm::Variant(2.0));
    EXPECT_TRUE(m_document->UpdateAnalogInputType(kAnalogInput1Type, nullptr));
    const std::vector<std::string> wire = Wire();
    std::string sent;
    for (const std::string& name : wire)
        sent += name + " ";
    const auto firstWrite = std::find_if(wire.begin(), wire.end(), [](const std::string& name) {
        return name == "w153" || name == "w154" || name == "w155";
    });
    ASSERT_NE(firstWrite, wire.end()) << sent;
    EXPECT_NE(std::find(wire.begin(), firstWrite, "r186"), firstWrite) << sent;
}

// The link goes away while the motor runs on the program's command, and the
// next write finds it gone: the user is told once that the drive may still be
// running. A link lost while the PC has no control of the drive is no news.
TEST_F(DravonDocumentRelease, ALinkLostWhileThePCRunsTheDriveIsToldOnce)
{
    for (const bool underControl : {true, false}) {
        SCOPED_TRACE(underControl ? "motor run by hand" : "no control taken");
        if (underControl)
            StartByHand();
        else
            AddControlValues();
        m_messages.Clear();
        // Changed while the thread is held in a call, so that the thread sees it afterwards.
        const std::shared_ptr<std::atomic<bool>> released = HoldTheThread();
        ASSERT_NE(released, nullptr);
        m_connection->failure.passing = 0;
        m_connection->failure.failing = -1;
        released->store(true);
        Edit(kSetpoint, wxT("value"), lm::Variant(20.0));
        Edit(kRemoteOnOff, wxT("value"), lm::Variant(true));
        Drain();
        lmtest::DeliverPostedEvents();
        EXPECT_EQ(m_messages.Count(), underControl ? 1u : 0u) << m_messages.LastMessage();
        if (underControl) {
            EXPECT_TRUE(m_messages.LastMessage().Contains(wxT("may still be running"))) << m_messages.LastMessage();
        }
        // Back again: the link is made anew, and nothing more is told.
        const std::shared_ptr<std::atomic<bool>> heldAgain = HoldTheThread();
        ASSERT_NE(heldAgain, nullptr);
        m_connection->failure.passing = -1;
        heldAgain->store(true);
        Edit(kSetpoint, wxT("value"), lm::Variant(25.0));
        Drain();
        lmtest::DeliverPostedEvents();
        EXPECT_EQ(m_messages.Count(), underControl ? 1u : 0u) << m_messages.LastMessage();
        if (underControl) {
            Edit(kRemoteOnOff, wxT("value"), lm::Variant(false));
            Edit(kRemoteOnOff, kOverride, lm::Variant(false));
            Edit(kSetpoint, kOverride, lm::Variant(false));
            Drain();
        }
    }
}

// A lost link ends control: "Manual" and the started state go, the windows
// show the released drive and the link as gone, and a reset meanwhile is
// refused at once with nothing sent. The link that comes back takes nothing
// back; control is the program's again only when the user takes it and the
// drive confirms, and the run command sent before the loss is still stopped
// when the document closes.
TEST_F(DravonDocumentRelease, ALostLinkEndsControlAndTheReturningLinkTakesNothingBack)
{
    StartByHand();
    ASSERT_TRUE(m_document->HasConfirmedControl());
    const std::shared_ptr<std::atomic<bool>> held = HoldTheThread();
    ASSERT_NE(held, nullptr);
    m_connection->failure.passing = 0;
    m_connection->failure.failing = -1;
    held->store(true);
    Edit(kSetpoint, wxT("value"), lm::Variant(20.0));
    Drain();
    ASSERT_TRUE(m_document->GetControl().IsLinkLost());
    EXPECT_FALSE(m_document->IsConnected());
    EXPECT_FALSE(m_document->HasConfirmedControl());
    for (ParameterId id : {kSetpoint, kRemoteOnOff})
        EXPECT_FALSE(m_document->GetPropertyBool(id, kOverride, true)) << std::hex << id;
    EXPECT_FALSE(m_document->GetPropertyBool(kRemoteOnOff, wxT("value"), true));

    m_drive.ClearLog();
    m_messages.Clear();
    EXPECT_EQ(m_document->GiveUpControlBeforeReset(), InverterDocument::ControlGiveUp::NotReachable);
    EXPECT_TRUE(ExchangeNames().empty());
    ASSERT_EQ(m_messages.Count(), 1u);
    EXPECT_TRUE(m_messages.LastMessage().Contains(wxT("cannot be reached"))) << m_messages.LastMessage();

    // The link comes back with the next request: nothing is confirmed over it.
    m_connection->failure.passing = -1;
    EXPECT_TRUE(m_document->DeleteErrorHistory(&m_window));
    Drain();
    EXPECT_TRUE(m_document->IsConnected());
    EXPECT_FALSE(m_document->HasConfirmedControl());
    EXPECT_FALSE(m_document->GetPropertyBool(kSetpoint, kOverride, true));
    EXPECT_FALSE(m_document->IsManualControlConfirmed()) << "taking control again comes with the warning";
    m_document->SetManualControlConfirmed();
    EXPECT_EQ(Edit(kSetpoint, kOverride, lm::Variant(true)), 0);
    Drain();
    EXPECT_TRUE(m_document->HasConfirmedControl());

    m_drive.ClearLog();
    m_document.reset();
    ExpectStoppedAndReleased();
    EXPECT_EQ(ExchangeNames().front(), "w186");
    EXPECT_EQ(m_messages.Count(), 1u) << m_messages.LastMessage();
}

// A stimulation's box ticked while the link was lost: its take never reached
// the drive. Once the link is back the drive's control tables hold nothing,
// and the box shows released, known, not control the drive never took.
TEST_F(DravonDocumentRelease, ABoxTickedWhileTheLinkWasLostShowsReleasedOnceTheDriveHoldsNothing)
{
    constexpr ParameterId kStimulation = 0xD000B;
    for (uint16_t table : {186, 108, 153})
        m_drive.SetTable(table, LE32(0));
    AddControlValues();
    m_document->SetManualControlConfirmed();
    ASSERT_NO_FATAL_FAILURE(LoseTheLink());
    m_document->SetManualControlConfirmed();
    Edit(kStimulation, kOverride, lm::Variant(true));
    Drain();

    ASSERT_NO_FATAL_FAILURE(GetTheLinkBack());
    ASSERT_EQ(m_drive.Table(153), LE32(0));
    EXPECT_TRUE(m_document->IsControlStateKnown(kStimulation));
    EXPECT_FALSE(m_document->GetPropertyBool(kStimulation, kOverride, true));
}

// Enable ticked and the motor started, the link lost and back: the error
// reset stops the drive first, and that stop with manual control, like the
// control taken before the loss, is still owed its release when the program
// ends. The drive is left neither running nor under the PC's control.
TEST_F(DravonDocumentRelease, AnErrorResetAfterALostLinkStillEndsInTheReleaseAtExit)
{
    AddControlValues();
    m_document->SetManualControlConfirmed();
    EXPECT_EQ(Edit(kRemoteOnOff, kOverride, lm::Variant(true)), 0);
    EXPECT_EQ(Edit(kRemoteOnOff, wxT("value"), lm::Variant(true)), 0);
    Wire();
    ASSERT_EQ(m_drive.Table(186), LE32(ZSP::kRemoteControlCode + 1));
    ASSERT_NO_FATAL_FAILURE(LoseTheLinkAndGetItBack());

    m_drive.ClearLog();
    ASSERT_TRUE(m_document->AcknowledgeError(nullptr));
    EXPECT_EQ(Wire(), (std::vector<std::string>{"w186", "w133"}));
    EXPECT_EQ(m_drive.Table(186), LE32(ZSP::kRemoteControlCode)) << "stopped, still under the PC's control";

    auto* manager = new wxDocManager;
    manager->AddDocument(m_document.release());
    delete manager;
    EXPECT_EQ(m_drive.Table(186), LE32(0)) << "released";
    const std::vector<std::string> names = ExchangeNames();
    EXPECT_NE(std::find(names.begin(), names.end(), "w186"), names.end());
}

// What the program set on the drive is taken back when manual control ends
// (as at close, exit and reset) after a lost link and its return, though the
// drive's confirmation of control went with the link, by whichever call it
// was sent: a set-point other than 0, a stimulation, and the stop with manual
// control that an error reset sends ahead of its acknowledge.
TEST_F(DravonDocumentRelease, WhatTheProgramSetOnTheDriveIsTakenBackHoweverItWasSent)
{
    constexpr ParameterId kStimulation = 0xD0001;
    AddControlValues();
    m_document->AddControlValue(0, kStimulation, lm::Variant(5.0));
    struct Case {
        const char* what;
        ParameterId id;
        lm::Variant value;
        std::function<void()> send;
        std::function<void()> afterTheLinkCameBack;
        uint16_t table;
        Bytes released;
    };
    const Case cases[] = {
        {"a set-point", kSetpoint, lm::Variant(25.0), [this] { m_document->SendSetpoint(nullptr); }, [] {}, 108,
         SetpointBytes(0)},
        {"a stimulation", kStimulation, lm::Variant(5.0), [this] { m_document->WriteIOStimulation(nullptr); }, [] {},
         153, LE32(0)},
        {"an error reset's stop", kRemoteOnOff, lm::Variant(true), [this] { m_document->SendRemoteOnOff(nullptr); },
         [this] { EXPECT_TRUE(m_document->AcknowledgeError(nullptr)); }, 186, LE32(0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_document->Set(c.id, kOverride, lm::Variant(true));
        m_document->Set(c.id, wxT("value"), c.value);
        c.send();
        Drain();
        ASSERT_NE(m_drive.Table(c.table), c.released) << "sent";
        ASSERT_NO_FATAL_FAILURE(LoseTheLinkAndGetItBack());
        c.afterTheLinkCameBack();
        Drain();
        m_drive.ClearLog();
        m_document->ResetManualControl(nullptr, -1);
        Drain();
        EXPECT_EQ(m_drive.Table(c.table), c.released);
        EXPECT_FALSE(m_document->GetControl().OwesRelease());
    }
}

// Only the stop's own failure holds a reset back: a command queued before it
// that the drive refused is none of its business, a stop the drive refused is.
class StopBeforeAReset : public DravonDocumentRelease,
                         public testing::WithParamInterface<std::tuple<const char*, uint16_t, bool>> {};

TEST_P(StopBeforeAReset, OnlyTheStopsOwnFailureHoldsTheResetBack)
{
    const auto [what, refusedTable, resetFollows] = GetParam();
    StartByHand();
    m_drive.SetTableWriteError(refusedTable, 0x86);
    // The error history's deletion waits behind a busy call, the stop behind it.
    const std::shared_ptr<std::atomic<bool>> held = HoldTheThread();
    ASSERT_NE(held, nullptr);
    ASSERT_TRUE(m_document->DeleteErrorHistory(&m_window));
    std::thread release([held] {
        lmx::Thread::Sleep(100);
        held->store(true);
    });
    m_messages.Clear();
    const InverterDocument::ControlGiveUp result = m_document->GiveUpControlBeforeReset();
    release.join();
    EXPECT_EQ(InverterDocument::ResetMayFollow(result), resetFollows) << what;
    EXPECT_EQ(m_messages.Count(), resetFollows ? 0u : 1u) << m_messages.LastMessage();
    if (!resetFollows) {
        EXPECT_TRUE(m_messages.LastMessage().Contains(wxT("may still be running"))) << m_messages.LastMessage();
    }
    m_drive.SetTableWriteError(refusedTable, 0);
}

INSTANTIATE_TEST_SUITE_P(FirstFamily, StopBeforeAReset,
                         testing::Values(std::make_tuple("a command before the stop refused", uint16_t{196}, true),
                                         std::make_tuple("the stop refused", uint16_t{186}, false)),
                         [](const auto& info) { return std::get<2>(info.param) ? "CommandBefore" : "StopItself"; });

// The drive refused as busy the stop and the release when the user gave the
// run command's control back, and the user then gives control up. Device >
// Reset, Close, Exit and Disconnect each answer only for the stops and
// releases they send themselves: they give back what the drive still holds,
// with no word of a stop not delivered. A stop of their own that the drive
// refuses too is named, and what the program owed stays owed. The error
// list's reset, with the motor run by hand again, stops it ahead of its
// acknowledge: it too answers only for that stop. Without a new start, the
// run command the refused stop left standing is stopped all the same: the
// drive runs on it, and an acknowledge alone would leave it running.
enum class GiveUpStep { Reset, Close, Exit, Disconnect, ErrorReset, ErrorResetOnTheRunLeftStanding };

class GiveUpAfterARefusedRelease : public DravonDocumentRelease,
                                   public testing::WithParamInterface<std::tuple<GiveUpStep, bool>> {
protected:
    void GiveUpControl(GiveUpStep giveUp)
    {
        switch (giveUp) {
        case GiveUpStep::Reset:
            m_document->GiveUpControlBeforeReset();
            return;
        case GiveUpStep::Close:
            // As File > Close: the release before the views go, then the document.
            m_document->ReleaseBeforeClose();
            m_document.reset();
            return;
        case GiveUpStep::Exit: {
            auto* manager = new wxDocManager;
            manager->AddDocument(m_document.release());
            delete manager;
            return;
        }
        case GiveUpStep::Disconnect:
            m_document->Disconnect();
            return;
        case GiveUpStep::ErrorReset:
        case GiveUpStep::ErrorResetOnTheRunLeftStanding:
            m_acknowledged = m_document->AcknowledgeError(nullptr);
            Drain();
            return;
        }
    }

    // The error reset sends its stop only while the program's run command stands.
    void RunAgainBeforeAnErrorReset(GiveUpStep giveUp)
    {
        if (giveUp != GiveUpStep::ErrorReset)
            return;
        EXPECT_EQ(Edit(kRemoteOnOff, kOverride, lm::Variant(true)), 0);
        EXPECT_EQ(Edit(kRemoteOnOff, wxT("value"), lm::Variant(true)), 0);
        Drain();
        ASSERT_EQ(m_drive.Table(186), LE32(ZSP::kRemoteControlCode + 1));
    }

    bool m_acknowledged = false;
};

TEST_P(GiveUpAfterARefusedRelease, NamesOnlyItsOwnUndeliveredStop)
{
    const auto [giveUp, ownRefused] = GetParam();
    StartByHand();
    m_drive.SetTableWriteError(186, 0x86);
    EXPECT_EQ(Edit(kRemoteOnOff, kOverride, lm::Variant(false)), 0);
    Drain();
    ASSERT_EQ(m_drive.Table(186), LE32(ZSP::kRemoteControlCode + 1)) << "the drive still runs on the program's command";
    m_drive.SetTableWriteError(186, 0);
    ASSERT_NO_FATAL_FAILURE(RunAgainBeforeAnErrorReset(giveUp));
    if (ownRefused)
        m_drive.SetTableWriteError(186, 0x86);
    m_messages.Clear();
    m_drive.ClearLog();

    GiveUpControl(giveUp);
    ASSERT_EQ(m_messages.Count(), ownRefused ? 1u : 0u) << m_messages.LastMessage();
    const bool errorReset = giveUp == GiveUpStep::ErrorReset || giveUp == GiveUpStep::ErrorResetOnTheRunLeftStanding;
    if (ownRefused) {
        EXPECT_TRUE(m_messages.LastMessage().Contains(wxT("may still be running"))) << m_messages.LastMessage();
    } else if (errorReset) {
        EXPECT_EQ(m_drive.Table(186), LE32(ZSP::kRemoteControlCode)) << "stopped, control kept";
    } else {
        EXPECT_EQ(m_drive.Table(186), LE32(0)) << "stopped and given back";
    }
    if (errorReset) {
        EXPECT_EQ(m_acknowledged, !ownRefused);
        // The stop, then the acknowledge only once the drive took it.
        const std::vector<std::string> expected =
            ownRefused ? std::vector<std::string>{"w186"} : std::vector<std::string>{"w186", "w133"};
        EXPECT_EQ(ExchangeNames(), expected);
    }
    if (m_document != nullptr) {
        EXPECT_EQ(m_document->GetControl().OwesRelease(), ownRefused || errorReset);
    }
    m_drive.SetTableWriteError(186, 0);
}

std::string GiveUpRowName(const testing::TestParamInfo<std::tuple<GiveUpStep, bool>>& info)
{
    static const char* const kNames[] = {"Reset",      "Close",      "Exit",
                                         "Disconnect", "ErrorReset", "ErrorResetOnTheRunLeftStanding"};
    return std::string(kNames[static_cast<int>(std::get<0>(info.param))]) +
           (std::get<1>(info.param) ? "ItsOwnStopRefused" : "");
}

INSTANTIATE_TEST_SUITE_P(FirstFamily, GiveUpAfterARefusedRelease,
                         testing::Combine(testing::Values(GiveUpStep::Reset, GiveUpStep::Close, GiveUpStep::Exit,
                                                          GiveUpStep::Disconnect, GiveUpStep::ErrorReset,
                                                          GiveUpStep::ErrorResetOnTheRunLeftStanding),
                                          testing::Bool()),
                         GiveUpRowName);

// The drive refuses the stop that goes ahead of an error acknowledge: it may
// still run on the program's run command, so the acknowledge is not sent, and
// the user is told.
TEST_F(DravonDocumentRelease, AnErrorAcknowledgeIsNotSentWhenTheDriveRefusedTheStop)
{
    StartByHand();
    m_drive.SetTableWriteError(186, 0x86);
    m_messages.Clear();
    EXPECT_FALSE(m_document->AcknowledgeError(nullptr));
    Drain();
    EXPECT_EQ(ExchangeNames(), std::vector<std::string>{"w186"});
    ASSERT_EQ(m_messages.Count(), 1u);
    EXPECT_TRUE(m_messages.LastMessage().Contains(wxT("may still be running"))) << m_messages.LastMessage();
    m_drive.SetTableWriteError(186, 0);
}

// ---- How control ends or is taken, and what the drive receives

// One exchange in the words of the table below: the remote word as run, stop
// (manual control, run off) or release (0); set-points in percent; the
// stimulation tables with the bits and values that matter.
std::string Described(const zsptest::Exchange& exchange)
{
    if (exchange.op != 'w' || exchange.payload.size() < 4)
        return exchange.Name();
    const uint32_t word = ZSP::GetLE32(exchange.payload.data());
    const auto number = [](double value) { return wxString::FromCDouble(value).ToStdString(); };
    const auto hex = [](uint32_t value) { return wxString::Format(wxT("0x%X"), value).ToStdString(); };
    switch (exchange.where) {
    case 186:
        if (word == ZSP::kRemoteControlCode + 1)
            return "run";
        if (word == ZSP::kRemoteControlCode)
            return "stop";
        return word == 0 ? "release" : "remote " + hex(word);
    case 108:
        return "setpoint " + number(ZSP::BitsToFloat(word));
    case 153:
        return "mask " + hex(word);
    case 154: {
        std::string text = "inputs " + hex(word);
        if (exchange.payload.size() >= 12 && ZSP::GetLE32(exchange.payload.data() + 8) != 0)
            text += " ain1 " + number(ZSP::BitsToFloat(ZSP::GetLE32(exchange.payload.data() + 8)));
        return text;
    }
    case 155:
        return "relays " + hex(exchange.payload[1]);
    default:
        return exchange.Name();
    }
}

class ControlHandOver;

// A row: how control ends or is taken, what the document held before, and
// everything the drive receives from then on, in order.
struct HandOverRow {
    const char* ends;
    const char* stored;
    std::function<void(ControlHandOver&)> arrange;
    std::function<void(ControlHandOver&)> act;
    std::vector<std::string> received;
    // The boxes shown while control ends; -1: not looked at.
    int messages = -1;
};

void PrintTo(const HandOverRow& row, std::ostream* out)
{
    *out << row.ends << " / " << row.stored;
}

class ControlHandOver : public DravonDocumentRelease, public testing::WithParamInterface<HandOverRow> {
public:
    void RunByHand() { StartByHand(); }

    // Set while the program had no control of the drive: kept, nothing sent.
    void StoreWithoutControl(ParameterId id, const wxString& key, const lm::Variant& value)
    {
        EXPECT_EQ(Edit(id, key, value), 0);
        EXPECT_TRUE(Wire().empty());
    }

    // Asked while the document had no link: each edit is refused.
    void EditDisconnected(ParameterId id, const wxString& key, const lm::Variant& value)
    {
        if (m_lent == nullptr)
            m_lent = m_document->DetachComThread();
        EXPECT_EQ(Edit(id, key, value), 4);
    }
    void Reconnect()
    {
        m_document->AttachComThread(m_lent);
        m_lent = nullptr;
    }
    bool IsOverrideSet(ParameterId id) const { return m_document->GetPropertyBool(id, kOverride, false); }

    void GarbleTheNextReply() { m_drive.SetFault({fakedrive::Fault::BadChecksum, 0, 1}); }
    void RefuseTheNextStop()
    {
        fakedrive::FaultRule rule;
        rule.match.operation = fakedrive::FaultMatch::Operation::Write;
        rule.match.table = 186;
        rule.fault = {fakedrive::Fault::DeviceError, 0x86, 1};
        m_drive.AddFault(rule);
    }
    void Close() { m_document.reset(); }
    void Disconnect() { m_document->Disconnect(); }
    InverterDocument::ControlGiveUp GiveUp() { return m_document->GiveUpControlBeforeReset(); }
    bool AcknowledgeError() { return m_document->AcknowledgeError(nullptr); }

    // The drive's thread is busy in one call for heldMs of the time the close
    // waits by; that clock runs `speed` times as fast as the real one.
    void HoldTheThreadInACall(int heldMs, int speed)
    {
        stopdelivery::SetClock([speed] {
            const auto now = std::chrono::steady_clock::now().time_since_epoch();
            return std::chrono::duration_cast<std::chrono::milliseconds>(now).count() * speed;
        });
        const std::shared_ptr<std::atomic<bool>> released = HoldTheThread();
        ASSERT_NE(released, nullptr);
        m_releaser = std::thread([released, realMs = heldMs / speed] {
            lmx::Thread::Sleep(static_cast<unsigned>(realMs));
            released->store(true);
        });
    }
    // The program ends by deleting its document manager with the documents in it.
    void Exit()
    {
        auto* manager = new wxDocManager;
        manager->AddDocument(m_document.release());
        delete manager;
    }
    int Write(ParameterId id, const wxString& key, const lm::Variant& value) { return Edit(id, key, value); }
    // The drive's control tables read back as released until a write changes them.
    void DriveShowsControlReleased()
    {
        for (uint16_t table : {186, 108, 153})
            m_drive.SetTable(table, zsptest::LE32(0));
    }

    std::vector<std::string> Received()
    {
        if (m_document && m_document->HasComThread())
            Drain();
        // Two equal set-points in a row may meet in the queue, where the later replaces the earlier.
        std::vector<std::string> received;
        for (const zsptest::Exchange& exchange : Exchanges()) {
            const std::string described = Described(exchange);
            if (received.empty() || described != received.back() || described.rfind("setpoint", 0) != 0)
                received.push_back(described);
        }
        return received;
    }

protected:
    void SetUp() override
    {
        DravonDocumentRelease::SetUp();
        AddControlValues();
        m_document->AddControlValue(0, 0xD0001, lm::Variant(0.0));
        m_document->AddControlValue(0, 0xD0029, lm::Variant(false));
        m_document->SetManualControlConfirmed();
    }
    void TearDown() override
    {
        if (m_releaser.joinable())
            m_releaser.join();
        DravonDocumentRelease::TearDown();
        stopdelivery::ResetClock();
    }

    InverterComThread* m_lent = nullptr;
    std::thread m_releaser;
};

TEST_P(ControlHandOver, TheDriveIsStoppedWhileInControlThenReleasedAndNothingStoredStartsIt)
{
    const HandOverRow& row = GetParam();
    row.arrange(*this);
    m_drive.ClearLog();
    const size_t messagesBefore = m_messages.Count();
    row.act(*this);
    EXPECT_EQ(Received(), row.received);
    if (row.messages >= 0) {
        EXPECT_EQ(m_messages.Count() - messagesBefore, static_cast<size_t>(row.messages)) << m_messages.LastMessage();
        if (row.messages > 0) {
            EXPECT_TRUE(m_messages.LastMessage().Contains(wxT("may still be running"))) << m_messages.LastMessage();
        }
    }
    // The motor is not left on a run command of the program.
    EXPECT_NE(m_drive.Table(186), LE32(ZSP::kRemoteControlCode + 1));
}

const lm::Variant kOn(true);
const lm::Variant kOff(false);
const std::vector<std::string> kStopThenRelease{"stop",       "setpoint 0", "release", "inputs 0x0 ain1 2.5",
                                                "relays 0x0", "mask 0x0"};
const std::vector<std::string> kReleaseOnly{"setpoint 0", "release", "inputs 0x0 ain1 2.5", "relays 0x0", "mask 0x0"};

const auto runByHand = [](ControlHandOver& t) { t.RunByHand(); };
// The set-point controller taken over and started at 50 %.
const auto runControllerByHand = [](ControlHandOver& t) {
    EXPECT_EQ(t.Write(kManualControl, kOverride, kOn), 0);
    EXPECT_EQ(t.Write(kManualControl, wxT("value"), lm::Variant(50.0)), 0);
    EXPECT_EQ(t.Write(kManualControl, kStarted, kOn), 0);
    t.Received();
};
const auto storeValue = [](ParameterId id, lm::Variant value) {
    return [id, value](ControlHandOver& t) { t.StoreWithoutControl(id, wxT("value"), value); };
};
const auto takeControlOf = [](ParameterId id) {
    return [id](ControlHandOver& t) { EXPECT_EQ(t.Write(id, kOverride, kOn), 0); };
};
// Control ends by `end` while the drive's thread is held in one call (see HoldTheThreadInACall).
const auto whileACallTakes = [](int heldMs, int speed, void (ControlHandOver::*end)()) {
    return [heldMs, speed, end](ControlHandOver& t) {
        t.HoldTheThreadInACall(heldMs, speed);
        (t.*end)();
    };
};
// The user ticked the run command's override (the warning accepted) and unticked it again.
const auto takeAndGiveBack = [](ControlHandOver& t) {
    EXPECT_EQ(t.Write(kRemoteOnOff, kOverride, kOn), 0);
    EXPECT_EQ(t.Write(kRemoteOnOff, kOverride, kOff), 0);
    t.Received();
};
const auto nothingTaken = [](ControlHandOver&) {};
using GiveUp = InverterDocument::ControlGiveUp;
const auto giveUpBeforeAReset = [](GiveUp expected) {
    return [expected](ControlHandOver& t) { EXPECT_EQ(t.GiveUp(), expected); };
};
const auto plus = [](std::vector<std::string> first, const std::vector<std::string>& then) {
    first.insert(first.end(), then.begin(), then.end());
    return first;
};

const HandOverRow kHandOverRows[] = {
    // Control ends while the motor runs on the program's run command.
    {"closing the document", "motor run by hand", runByHand, [](ControlHandOver& t) { t.Close(); },
     kStopThenRelease},
    {"a deliberate disconnect", "motor run by hand", runByHand, [](ControlHandOver& t) { t.Disconnect(); },
     kStopThenRelease},
    {"ending the program", "motor run by hand", runByHand, [](ControlHandOver& t) { t.Exit(); }, kStopThenRelease},
    {"the control page's reset", "motor run by hand", runByHand,
     [](ControlHandOver& t) { EXPECT_EQ(t.Write(kManualReset, wxT("value"), kOn), 0); }, kStopThenRelease},
    {"giving up control before a reset", "motor run by hand", runByHand, giveUpBeforeAReset(GiveUp::Released),
     kStopThenRelease, 0},
    // An error acknowledge would restart a drive that restarts on it: the stop goes first.
    {"the error acknowledge", "motor run by hand", runByHand,
     [](ControlHandOver& t) { EXPECT_TRUE(t.AcknowledgeError()); }, {"stop", "w133"}, 0},
    {"the error acknowledge", "no run command", nothingTaken,
     [](ControlHandOver& t) { EXPECT_TRUE(t.AcknowledgeError()); }, {"w133"}, 0},
    // The drive refused the stop ahead of each give-back of the run command
    // (the user's untick, then a reset's give-up) and took each release: the
    // run command is owed still, so the error reset stops the drive ahead of
    // its acknowledge. That stop goes with manual control and takes the
    // drive's control again: the close gives it back.
    {"the error acknowledge, then closing", "stops refused, releases taken",
     [](ControlHandOver& t) {
         t.RunByHand();
         t.RefuseTheNextStop();
         EXPECT_EQ(t.Write(kRemoteOnOff, kOverride, kOff), 0);
         t.Received();
         t.RefuseTheNextStop();
         EXPECT_EQ(t.GiveUp(), GiveUp::NotDelivered);
         t.Received();
         ASSERT_EQ(t.m_drive.Table(186), LE32(0)) << "released";
     },
     [](ControlHandOver& t) {
         EXPECT_TRUE(t.AcknowledgeError());
         t.Close();
     },
     plus({"stop", "w133", "r186", "r108", "r153"}, kReleaseOnly), 0},
    // Control taken and given back again: the program holds nothing, and ending sends nothing.
    {"giving up control before a reset", "control taken and given back", takeAndGiveBack,
     giveUpBeforeAReset(GiveUp::NothingToRelease), {}, 0},
    {"closing the document", "control taken and given back", takeAndGiveBack,
     [](ControlHandOver& t) { t.Close(); }, {}, 0},
    // Control asked for and closed before the drive's answer came: the drive
    // is asked what it holds, and given back what it may hold.
    {"closing right after the tick, before the drive answered it", "control tables not readable", nothingTaken,
     [](ControlHandOver& t) {
         EXPECT_EQ(t.Write(kSetpoint, kOverride, kOn), 0);
         t.Close();
     },
     plus({"setpoint 0", "r186"}, kReleaseOnly), 0},
    {"closing right after the tick, before the drive answered it", "drive shows its control released",
     [](ControlHandOver& t) { t.DriveShowsControlReleased(); },
     [](ControlHandOver& t) {
         EXPECT_EQ(t.Write(kSetpoint, kOverride, kOn), 0);
         t.Close();
     },
     {"setpoint 0", "r186", "r108", "r153"}, 0},
    {"closing right after the run command's tick, before the drive answered it",
     "drive shows its control released", [](ControlHandOver& t) { t.DriveShowsControlReleased(); },
     [](ControlHandOver& t) {
         EXPECT_EQ(t.Write(kRemoteOnOff, kOverride, kOn), 0);
         t.Close();
     },
     plus({"stop", "r186", "r108", "r153"}, kReleaseOnly), 0},
    {"unticking the run command's override", "motor run by hand", runByHand,
     [](ControlHandOver& t) { EXPECT_EQ(t.Write(kRemoteOnOff, kOverride, kOff), 0); },
     {"stop", "release"}},
    {"unticking its override, then closing", "motor run by hand", runByHand,
     [](ControlHandOver& t) {
         EXPECT_EQ(t.Write(kRemoteOnOff, kOverride, kOff), 0);
         t.Close();
     },
     plus({"stop", "release"}, kReleaseOnly)},
    // Control is taken: nothing stored without control is carried out.
    {"ticking the run command's override", "start asked without control",
     storeValue(kRemoteOnOff, kOn), takeControlOf(kRemoteOnOff), {"stop"}},
    {"ticking the older set-point's override", "start asked without control",
     [](ControlHandOver& t) {
         t.StoreWithoutControl(kManualControl, wxT("value"), lm::Variant(50.0));
         t.StoreWithoutControl(kManualControl, kStarted, kOn);
     },
     takeControlOf(kManualControl), {"setpoint 0"}},
    {"ticking digital input 1's override", "input 1 set without control", storeValue(0xD000B, kOn),
     takeControlOf(0xD000B), {"inputs 0x0 ain1 2.5", "relays 0x0", "mask 0x1"}},
    {"ticking relay 1's override", "relay 1 set without control", storeValue(0xD0029, kOn),
     takeControlOf(0xD0029), {"inputs 0x0 ain1 2.5", "relays 0x0", "mask 0x10000"}},
    {"ticking analog input 1's override", "7 V set without control", storeValue(0xD0001, lm::Variant(7.0)),
     takeControlOf(0xD0001), {"inputs 0x0 ain1 2.5", "relays 0x0", "mask 0x20"}},
    // A tick made without a link never took control: it is cleared, and the
    // set-point after the reconnect goes nowhere.
    {"ticking the override while disconnected, then a set-point after the reconnect",
     "start asked while disconnected",
     [](ControlHandOver& t) {
         t.Write(kManualControl, wxT("value"), lm::Variant(50.0));
         t.EditDisconnected(kManualControl, kStarted, kOn);
         t.EditDisconnected(kManualControl, kOverride, kOn);
     },
     [](ControlHandOver& t) {
         t.Reconnect();
         EXPECT_FALSE(t.IsOverrideSet(kManualControl));
         EXPECT_EQ(t.Write(kManualControl, wxT("value"), lm::Variant(60.0)), 0);
     },
     {}},
    {"a set-point after the reconnect", "override ticked, then start asked while disconnected",
     [](ControlHandOver& t) {
         t.Write(kManualControl, wxT("value"), lm::Variant(50.0));
         t.EditDisconnected(kManualControl, kOverride, kOn);
         t.EditDisconnected(kManualControl, kStarted, kOn);
     },
     [](ControlHandOver& t) {
         t.Reconnect();
         EXPECT_FALSE(t.IsOverrideSet(kManualControl));
         EXPECT_EQ(t.Write(kManualControl, wxT("value"), lm::Variant(60.0)), 0);
     },
     {}},
    // Control ends while a call of the drive's thread takes longer than a close used to wait.
    {"closing while a call takes 6 s", "motor run by hand", runByHand,
     whileACallTakes(6000, 20, &ControlHandOver::Close),
     kStopThenRelease, 0},
    {"a deliberate disconnect while a call takes 6 s", "motor run by hand", runByHand,
     whileACallTakes(6000, 20, &ControlHandOver::Disconnect),
     kStopThenRelease, 0},
    {"ending the program while a call takes 6 s", "motor run by hand", runByHand,
     whileACallTakes(6000, 20, &ControlHandOver::Exit),
     kStopThenRelease, 0},
    // Control ends by unticking an override, and the document closes at once
    // while the thread is still held in a call: what the untick sent still
    // reaches the drive before the thread ends.
    {"unticking the set-point controller's override, then closing while a call takes 6 s",
     "set-point controller run by hand", runControllerByHand,
     [](ControlHandOver& t) {
         t.HoldTheThreadInACall(6000, 20);
         EXPECT_EQ(t.Write(kManualControl, kOverride, kOff), 0);
         t.Close();
     },
     {"setpoint 0"}, 0},
    {"stopping the set-point controller, unticking its override, then closing while a call takes 6 s",
     "set-point controller run by hand", runControllerByHand,
     [](ControlHandOver& t) {
         t.HoldTheThreadInACall(6000, 20);
         EXPECT_EQ(t.Write(kManualControl, kStarted, kOff), 0);
         EXPECT_EQ(t.Write(kManualControl, kOverride, kOff), 0);
         t.Close();
     },
     {"setpoint 0"}, 0},
    {"unticking analog input 1's override, then closing while a call takes 6 s", "7 V set under control",
     [](ControlHandOver& t) {
         EXPECT_EQ(t.Write(0xD0001, kOverride, kOn), 0);
         EXPECT_EQ(t.Write(0xD0001, wxT("value"), lm::Variant(7.0)), 0);
         t.Received();
     },
     [](ControlHandOver& t) {
         t.HoldTheThreadInACall(6000, 20);
         EXPECT_EQ(t.Write(0xD0001, kOverride, kOff), 0);
         t.Close();
     },
     {"inputs 0x0 ain1 0.75", "relays 0x0", "mask 0x0"}, 0},
    // The call outlasts even the close's longest wait: the user is told, and
    // the thread, asked to end meanwhile, still sends the stop before it does.
    {"closing while a call outlasts the close's wait", "motor run by hand", runByHand,
     whileACallTakes(300 * 1000, 1000, &ControlHandOver::Close),
     kStopThenRelease, 1},
    // The drive took control, but its answer came garbled: the give-up before
    // a reset reads what it holds and gives each table back, and the drive
    // takes every release. Unticking the override later sends nothing more.
    {"unticking the run command's override", "control given back by a reset's give-up",
     [](ControlHandOver& t) {
         t.GarbleTheNextReply();
         EXPECT_EQ(t.Write(kRemoteOnOff, kOverride, kOn), 0);
         t.Received();
         t.GiveUp();
         t.Received();
     },
     [](ControlHandOver& t) { EXPECT_EQ(t.Write(kRemoteOnOff, kOverride, kOff), 0); }, {}},
};

INSTANTIATE_TEST_SUITE_P(FirstFamily, ControlHandOver, testing::ValuesIn(kHandOverRows),
                         [](const testing::TestParamInfo<HandOverRow>& info) {
                             return "Row" + std::to_string(info.index);
                         });

} // namespace
