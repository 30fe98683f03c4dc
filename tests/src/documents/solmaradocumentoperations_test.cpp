// The drive operations of a second-family document against the stand-in
// drive-support library beside the test program: what each write, manual
// control step and request sends to the drive (the stand-in's call log) and
// answers, the write replies, the id lists and the oscilloscope commands.
#include "src/documents/solmaradevicedocument.h"

#include "src/comm/invertercommand.h"
#include "src/documents/stopdelivery.h"
#include "src/family2/solmaraconnection.h"

#include "common.wx/lmxscopedata.h"
#include "src/family2/solmaracommands.h"
#include "src/family2/solmarareplyevents.h"
#include "tests/src/comm/replyrecorder_support.h"
#include "tests/src/shell/brandoverride_support.h"
#include "tests/support/loadedlibrary.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/testfamilydocument.h"
#include "tests/support/postedevents.h"
#include "tools/axlebridge/axsim.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/docview.h>
#include <wx/utils.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using lmx::ParameterId;
using Lines = std::vector<std::string>;

constexpr ParameterId kParameter = 0x20005;
constexpr ParameterId kIdStateWord = 0x70058;
constexpr ParameterId kIdManualReset = 0xD005C;
constexpr ParameterId kIdSetpoint = 0xD005D;
constexpr ParameterId kIdRunCommand = 0xD005E;
constexpr ParameterId kIdOtherControl = 0xD0001;
const wxString kValue = wxT("value");
const wxString kOverride = wxT("manual override");

class OperationsDocument : public SolmaraDeviceDocument {
public:
    using InverterDocument::SetConnectionState;
    using InverterDocument::SetManualControlConfirmed;
};

void SetValue(InverterDocument& document, ParameterId id, const wxString& key, const lm::Variant& value)
{
    document.GetParameterVector()->CreateAndSetProperty(id, key, value, lmx::PropertyMap::SetMode::AssignOrCreate,
                                                        nullptr);
}

// A rated frequency of 50 Hz at this rated speed gives the speed factor 3000 / speed.
void SetSpeedFactor(InverterDocument& document, double ratedSpeed)
{
    SetValue(document, 0x20009, kValue, lm::Variant(50.0));
    SetValue(document, 0x2000A, kValue, lm::Variant(ratedSpeed));
}

// The manual-control values as the cockpit leaves them, written and clean.
void SetControl(InverterDocument& document, ParameterId id, const lm::Variant& value, bool manual)
{
    SetValue(document, id, kValue, value);
    SetValue(document, id, kOverride, lm::Variant(manual));
    const lmx::ParameterIdList ids{id};
    document.GetParameterVector()->MarkAllUnmodified(&ids);
}

class SolmaraOperations : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_library.IsLoaded()) << m_library.Error();
        ASSERT_EQ(Sim<decltype(AxSim_Reset)>("AxSim_Reset")(), 0);
        m_brand.Set(wxT("Device2"), wxT("Drive S"));
        m_brand.Set(wxT("Device3"), wxT("Drive E"));
    }

    template <typename F>
    F* Sim(const char* name)
    {
        F* function = m_library.Bind<F>(name);
        EXPECT_NE(function, nullptr) << name;
        return function;
    }

    // Connects the document to the stand-in drive at the address and takes it online.
    void Connect(OperationsDocument& document, int address = 1)
    {
        ASSERT_TRUE(document.OnOpenDocument(wxString::Format(wxT("serial.axleassist:COM1[%d]"), address)));
        ASSERT_TRUE(lmtest::DeliverPostedUntil(
            [&] { return document.GetConnectionState() != InverterDocument::StateConnectingAfterOpen; }));
        ASSERT_TRUE(document.IsConnected());
        document.SetConnectionState(InverterDocument::StateReady);
    }

    // Online, manual control confirmed, a rated speed of 1500, and the
    // set-point and run command at rest, not under manual control.
    void ConnectForHandWork(OperationsDocument& document)
    {
        Connect(document);
        document.SetManualControlConfirmed();
        SetSpeedFactor(document, 1500);
        SetControl(document, kIdSetpoint, lm::Variant(0.0), false);
        SetControl(document, kIdRunCommand, lm::Variant(false), false);
    }

    // The drive commands the operation sent, in order: a drive reset queued
    // behind it marks the end, since the thread runs commands in turn.
    Lines SentBy(InverterDocument& document, const std::function<void()>& operation)
    {
        Sim<decltype(AxSim_ClearCallLog)>("AxSim_ClearCallLog")();
        operation();
        return CommandsSoFar(document);
    }

    // The drive commands in the log once everything queued so far has run.
    Lines CommandsSoFar(InverterDocument& document)
    {
        if (document.GetComThread() == nullptr)
            return DriveCommands();
        zsptest::ReplyRecorder marker;
        EXPECT_TRUE(SolmaraSendResetDrive(document.GetComThread(), &marker));
        EXPECT_TRUE(lmtest::DeliverPostedUntil([&] { return marker.Count() > 0; }));
        Lines lines = DriveCommands();
        if (!lines.empty() && lines.back().rfind("ResetDrive(", 0) == 0)
            lines.pop_back();
        return lines;
    }

    // The commands in the call log; reads are left out.
    Lines DriveCommands()
    {
        std::string text(16384, '\0');
        Sim<decltype(AxSim_GetCallLog)>("AxSim_GetCallLog")(text.data(), static_cast<int32_t>(text.size()));
        Lines lines;
        std::istringstream in(text.c_str());
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("Read", 0) != 0 && line.rfind("GetProgress", 0) != 0)
                lines.push_back(line);
        }
        return lines;
    }

    lmtest::LoadedLibrary m_library{lmtest::BesideTestProgram("libAxlebridge.so")};
    lmtest::BrandOverride m_brand;
    lmtest::MessageRecorder m_messages;
};

// What a write of one property sends to the drive and answers.
TEST_F(SolmaraOperations, AWriteSendsWhatItsIdAndManualOverrideAsk)
{
    struct Row {
        const char* what;
        ParameterId id;
        const wxString& key;
        bool manual;
        bool autoWrite;
        bool thread;
        std::function<void(InverterDocument&)> arrange;
        int result;
        Lines sent;
    };
    const auto parameter = [](double value) {
        return [value](InverterDocument& document) {
            SetValue(document, kParameter, kValue, lm::Variant(value));
            // Limits that hold the value, in place of the template's choices:
            // a value outside them never leaves the document.
            document.GetParameterVector()->RemoveProperty(kParameter, wxT("value_table"));
            SetValue(document, kParameter, wxT("limit_lo"), lm::Variant(-10.0));
            SetValue(document, kParameter, wxT("limit_hi"), lm::Variant(10.0));
        };
    };
    const auto setpoint = [](double value, double ratedSpeed) {
        return [=](InverterDocument& document) {
            SetSpeedFactor(document, ratedSpeed);
            SetControl(document, kIdSetpoint, lm::Variant(value), true);
        };
    };
    const auto run = [](bool on, bool manual) {
        return [=](InverterDocument& document) {
            SetSpeedFactor(document, 3000);
            SetControl(document, kIdSetpoint, lm::Variant(30.0), manual);
            SetControl(document, kIdRunCommand, lm::Variant(on), manual);
        };
    };
    const auto nothing = [](InverterDocument&) {};
    const Row rows[] = {
        {"a parameter with auto-write off", kParameter, kValue, false, false, true, parameter(7), 0, {}},
        {"a parameter without a thread", kParameter, kValue, false, true, false, parameter(7), 4, {}},
        {"a parameter", kParameter, kValue, false, true, true, parameter(7),
         0, {"WriteSingleParameterToDrive(1,5,0,7)"}},
        {"a negative parameter as two's complement", kParameter, kValue, false, true, true, parameter(-2),
         0, {"WriteSingleParameterToDrive(1,5,0,65534)"}},
        {"a setpoint, factor 0.1", kIdSetpoint, kValue, true, true, true, setpoint(-12.3, 300),
         0, {"SetDriveSpeedRef(1,2,-123)"}},
        {"a setpoint, factor 0.5, half goes up", kIdSetpoint, kValue, true, true, true, setpoint(12.25, 1500),
         0, {"SetDriveSpeedRef(1,2,25)"}},
        {"a setpoint without manual override", kIdSetpoint, kValue, false, true, true,
         [](InverterDocument& document) { SetControl(document, kIdSetpoint, lm::Variant(5.0), false); }, 0, {}},
        {"a setpoint without a thread", kIdSetpoint, kValue, true, true, false, setpoint(5, 1500), 4, {}},
        {"taking control of the setpoint", kIdSetpoint, kOverride, true, true, true, setpoint(5, 1500),
         0, {"SetDriveSpeedRef(1,2,10)"}},
        {"no setpoint value", kIdSetpoint, kOverride, true, true, true, nothing, 3, {}},
        {"run on: the setpoint, then run behind it", kIdRunCommand, kValue, true, true, true, run(true, true),
         0, {"SetDriveSpeedRef(1,2,30)", "RunDrive(1,2)"}},
        {"run off: only the stop", kIdRunCommand, kValue, true, true, true, run(false, true), 0, {"StopDrive(1,2)"}},
        {"run without manual override", kIdRunCommand, kValue, false, true, true, run(true, false), 0, {}},
        {"taking control of a run command already on stops", kIdRunCommand, kOverride, true, true, true,
         run(true, true), 0, {"StopDrive(1,2)"}},
        {"no run command", kIdRunCommand, kOverride, true, true, true, nothing, 3, {}},
        {"another control value", kIdOtherControl, kValue, true, true, true,
         [](InverterDocument& document) { SetControl(document, kIdOtherControl, lm::Variant(1.0), true); }, 1, {}},
        {"a value of no drive group", kIdStateWord, kValue, false, true, true, nothing, 0, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        OperationsDocument document;
        if (row.thread)
            Connect(document);
        document.SetAutoWrite(row.autoWrite);
        row.arrange(document);
        int result = -1;
        const Lines sent = SentBy(document, [&] { result = document.WriteParameterValue(row.id, row.key, nullptr, 0); });
        EXPECT_EQ(result, row.result);
        EXPECT_EQ(sent, row.sent);
    }
    EXPECT_EQ(m_messages.Count(), 0u) << m_messages.LastMessage();
}

// A value the drive's word cannot hold is not written: the waiting window
// hears "Invalid value", a caller without one gets the code itself.
TEST_F(SolmaraOperations, AValueTheWordCannotHoldIsNotWritten)
{
    for (const double value : {70000.0, -40000.0, std::numeric_limits<double>::quiet_NaN()}) {
        SCOPED_TRACE(value);
        OperationsDocument document;
        Connect(document);
        SetValue(document, kParameter, kValue, lm::Variant(value));
        lmtest::NotificationRecorder window;
        int result = -1;
        EXPECT_EQ(SentBy(document, [&] { result = document.WriteParameterValue(kParameter, kValue, &window, 42); }),
                  Lines{});
        EXPECT_EQ(result, 0);
        lmtest::DeliverPostedEvents();
        ASSERT_EQ(window.received.size(), 1u);
        EXPECT_EQ(window.received[0].eventId, 42);
        EXPECT_EQ(window.received[0].id, static_cast<int>(kParameter));
        const wxString text = document.GetParameterErrorText(static_cast<int>(window.received[0].extra), kParameter);
        EXPECT_TRUE(text.StartsWith(wxT("E201")) && text.EndsWith(wxT("Invalid value!"))) << text;
        EXPECT_TRUE(document.GetWriteReplyListeners().empty());
        EXPECT_EQ(document.WriteParameterValue(kParameter, kValue, nullptr, 0), InverterDocument::ErrorInvalidValue);
    }
}

// An edit the drive's word cannot hold is refused on the document's write path:
// nothing is sent, the stored value stays the drive's and is not marked as an
// edit waiting to be written; a value the word holds is sent.
TEST_F(SolmaraOperations, AnEditTheWordCannotHoldIsNeitherStoredNorSent)
{
    struct Row {
        const char* what;
        double value;
        int result;
        Lines sent;
    };
    const Row rows[] = {
        {"a fraction of a whole-number word", 2.5, InverterDocument::ErrorInvalidValue, {}},
        {"beyond the limits, no entry of its table", 12.0, InverterDocument::ErrorInvalidValue, {}},
        {"beyond the word", 70000.0, InverterDocument::ErrorInvalidValue, {}},
        {"a value the word holds", 2.0, 0, {"WriteSingleParameterToDrive(1,5,0,2)"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        OperationsDocument document;
        Connect(document);
        document.SetAutoWrite(true);
        SetValue(document, kParameter, kValue, lm::Variant(3.0));
        document.GetParameterVector()->MarkPropertyUnmodified(kParameter, kValue);
        int result = -1;
        const Lines sent = SentBy(document, [&] {
            result = document.SetParameterProperty(kParameter, kValue, lm::Variant(row.value), true, nullptr, 0);
        });
        EXPECT_EQ(result, row.result);
        EXPECT_EQ(sent, row.sent);
        if (row.result != 0) {
            EXPECT_DOUBLE_EQ(document.GetPropertyDouble(kParameter, kValue, -1), 3.0);
            EXPECT_FALSE(document.IsPropertyModified(kParameter, kValue));
        }
    }
}

// A command that is not queued (no thread) leaves its value marked as not written.
TEST_F(SolmaraOperations, ACommandNotQueuedMarksItsValueModified)
{
    struct Row {
        const char* what;
        ParameterId id;
        std::function<int(SolmaraDocument&)> operation;
    };
    const Row rows[] = {
        {"setpoint", kIdSetpoint, [](SolmaraDocument& d) { return d.SendSetpoint(nullptr); }},
        {"run on/off", kIdRunCommand, [](SolmaraDocument& d) { return d.SendRemoteOnOff(nullptr); }},
        {"stop", kIdRunCommand, [](SolmaraDocument& d) { return d.SendRemoteStop(nullptr); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        OperationsDocument document;
        SetControl(document, row.id, lm::Variant(1.0), true);
        EXPECT_EQ(row.operation(document), 4);
        EXPECT_TRUE(document.IsPropertyModified(row.id, kValue));
        SetControl(document, row.id, lm::Variant(1.0), false);
        EXPECT_EQ(row.operation(document), 0);
        EXPECT_FALSE(document.IsPropertyModified(row.id, kValue));
    }
}

// Two setpoints in quick succession: the newer one replaces the one still waiting.
TEST_F(SolmaraOperations, ANewerSetpointReplacesTheWaitingOne)
{
    OperationsDocument document;
    Connect(document);
    SetSpeedFactor(document, 1500);
    SetControl(document, kIdSetpoint, lm::Variant(5.0), true);
    // The drive's call waits in the library while the next ones queue.
    ASSERT_EQ(Sim<decltype(AxSim_Hold)>("AxSim_Hold")("StopDrive", 1), 0);
    SetControl(document, kIdRunCommand, lm::Variant(false), true);
    const Lines sent = SentBy(document, [&] {
        ASSERT_EQ(document.SendRemoteStop(nullptr), 0);
        ASSERT_EQ(Sim<decltype(AxSim_WaitForHeldCall)>("AxSim_WaitForHeldCall")("StopDrive", 2000), 1);
        ASSERT_EQ(document.SendSetpoint(nullptr), 0);
        SetValue(document, kIdSetpoint, kValue, lm::Variant(6.0));
        ASSERT_EQ(document.SendSetpoint(nullptr), 0);
        Sim<decltype(AxSim_Hold)>("AxSim_Hold")("StopDrive", 0);
    });
    EXPECT_EQ(sent, (Lines{"StopDrive(1,2)", "SetDriveSpeedRef(1,2,12)"}));
}

// Ending manual control stops the motor only when the user took control in
// this document; every manual override is released either way.
// Control the user took is ended by the stop; overrides the document holds
// without having sent them (the warning accepted or not) end with no word to
// the drive.
TEST_F(SolmaraOperations, ResettingManualControlReleasesEveryOverride)
{
    struct Row {
        const char* what;
        bool taken;        // the overrides were ticked and sent, else only set in the document
        bool throughWrite; // a write to 0xD005C
        Lines sent;
        bool stopReported; // to the panel that asked
    };
    const Row rows[] = {
        {"control taken", true, false, {"StopDrive(1,2)", "SetDriveSpeedRef(1,2,0)"}, true},
        {"overrides only in the document", false, false, {}, false},
        {"through the reset value", true, true, {"StopDrive(1,2)", "SetDriveSpeedRef(1,2,0)"}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        OperationsDocument document;
        Connect(document);
        document.SetManualControlConfirmed();
        for (ParameterId id : {kIdSetpoint, kIdRunCommand, kIdOtherControl}) {
            SetControl(document, id, lm::Variant(1.0), !row.taken);
            if (row.taken)
                document.SetParameterProperty(id, kOverride, lm::Variant(true), true, nullptr, -1);
        }
        CommandsSoFar(document);
        SetControl(document, kIdManualReset, lm::Variant(false), false);
        lmtest::NotificationRecorder panel;
        const Lines sent = SentBy(document, [&] {
            if (row.throughWrite) {
                EXPECT_EQ(document.WriteParameterValue(kIdManualReset, kValue, &panel, 9), 0);
            } else {
                document.ResetManualControl(&panel, 9);
            }
        });
        EXPECT_EQ(sent, row.sent);
        lmtest::DeliverPostedEvents();
        const lmtest::NotificationRecorder::Notification stopped{9, static_cast<int>(kIdRunCommand), 0};
        EXPECT_EQ(std::count(panel.received.begin(), panel.received.end(), stopped), row.stopReported ? 1 : 0);
        for (ParameterId id : {kIdSetpoint, kIdRunCommand, kIdOtherControl})
            EXPECT_FALSE(document.GetPropertyBool(id, kOverride, true)) << std::hex << id;
        // The released drive stands: every value at 0 (off), nothing waiting to be sent.
        for (ParameterId id : {kIdSetpoint, kIdRunCommand, kIdOtherControl}) {
            EXPECT_FALSE(document.IsPropertyModified(id, kValue)) << std::hex << id;
            EXPECT_DOUBLE_EQ(document.GetPropertyDouble(id, kValue, -1), 0) << std::hex << id;
        }
        EXPECT_FALSE(document.IsManualOverrideActive());
    }
}

// Closing a document whose motor runs by hand: the stop reaches the drive
// before the thread ends, although the queue is still busy when it closes.
TEST_F(SolmaraOperations, ClosingUnderManualControlStopsTheMotorFirst)
{
    auto document = std::make_unique<OperationsDocument>();
    Connect(*document);
    document->SetManualControlConfirmed();
    SetSpeedFactor(*document, 1500);
    SetControl(*document, kIdSetpoint, lm::Variant(5.0), true);
    SetControl(*document, kIdRunCommand, lm::Variant(true), true);
    auto* hold = Sim<decltype(AxSim_Hold)>("AxSim_Hold");
    auto* calls = Sim<decltype(AxSim_GetCallCount)>("AxSim_GetCallCount");
    ASSERT_EQ(hold("SetDriveSpeedRef", 1), 0);
    ASSERT_EQ(document->SendRemoteOnOff(nullptr), 0);
    ASSERT_EQ(Sim<decltype(AxSim_WaitForHeldCall)>("AxSim_WaitForHeldCall")("SetDriveSpeedRef", 2000), 1);
    const int32_t stopsBefore = calls("StopDrive");
    std::thread release([hold] {
        wxMilliSleep(100);
        hold("SetDriveSpeedRef", 0);
    });
    document.reset();
    release.join();
    EXPECT_EQ(calls("StopDrive"), stopsBefore + 1);
}

// A second-family drive worked by hand through the document's edits.
struct HandWorkedDrive {
    std::unique_ptr<OperationsDocument> document = std::make_unique<OperationsDocument>();
    InverterComThread* lent = nullptr;

    int Edit(ParameterId id, const wxString& key, const lm::Variant& value)
    {
        return document->SetParameterProperty(id, key, value, true, nullptr, -1);
    }
    void RunByHand()
    {
        EXPECT_EQ(Edit(kIdSetpoint, kOverride, lm::Variant(true)), 0);
        EXPECT_EQ(Edit(kIdSetpoint, kValue, lm::Variant(30.0)), 0);
        EXPECT_EQ(Edit(kIdRunCommand, kOverride, lm::Variant(true)), 0);
        EXPECT_EQ(Edit(kIdRunCommand, kValue, lm::Variant(true)), 0);
    }
    // Asked while the document had no link: each edit is refused.
    void EditDisconnected(ParameterId id, const wxString& key, const lm::Variant& value)
    {
        if (lent == nullptr)
            lent = document->DetachComThread();
        EXPECT_EQ(Edit(id, key, value), 4);
    }
    void Reconnect()
    {
        document->AttachComThread(lent);
        lent = nullptr;
    }
    // The program ends by deleting its document manager with the documents in it.
    void Exit()
    {
        auto* manager = new wxDocManager;
        manager->AddDocument(document.release());
        delete manager;
    }
};

// How control of the drive ends or is taken, what the document held before,
// and every drive command from then on, in order: the stop goes while the
// program still has control, and nothing stored without control starts the motor.
TEST_F(SolmaraOperations, TheDriveIsStoppedWhileInControlThenReleasedAndNothingStoredStartsIt)
{
    struct Row {
        const char* ends;
        const char* stored;
        std::function<void(HandWorkedDrive&)> arrange;
        std::function<void(HandWorkedDrive&)> act;
        Lines received;
        // The boxes shown while control ends; -1: not looked at.
        int messages = -1;
    };
    auto* hold = Sim<decltype(AxSim_Hold)>("AxSim_Hold");
    auto* waitForHeld = Sim<decltype(AxSim_WaitForHeldCall)>("AxSim_WaitForHeldCall");
    std::thread releaser;
    std::unique_ptr<HandWorkedDrive> other;
    // The library holds a call for heldMs of the time the close waits by, a
    // clock that runs twenty times as fast as the real one.
    const auto holdFor = [&](const char* function, int heldMs) {
        constexpr int kSpeed = 20;
        stopdelivery::SetClock([] {
            const auto now = std::chrono::steady_clock::now().time_since_epoch();
            return std::chrono::duration_cast<std::chrono::milliseconds>(now).count() * kSpeed;
        });
        ASSERT_EQ(waitForHeld(function, 2000), 1);
        releaser = std::thread([hold, function, realMs = heldMs / kSpeed] {
            wxMilliSleep(static_cast<unsigned long>(realMs));
            hold(function, 0);
        });
    };
    // The user's new set-point is held in the library while control ends.
    const auto setpointHeld = [&](HandWorkedDrive& d) {
        ASSERT_EQ(hold("SetDriveSpeedRef", 1), 0);
        EXPECT_EQ(d.Edit(kIdSetpoint, kValue, lm::Variant(40.0)), 0);
        holdFor("SetDriveSpeedRef", 6000);
    };
    // The E drive at address 2 on the same bus holds a read of its status.
    const auto otherDriveHeld = [&] {
        other = std::make_unique<HandWorkedDrive>();
        Connect(*other->document, 2);
        ASSERT_EQ(hold("ReadDriveStatus", 1), 0);
        ASSERT_TRUE(QueueValueRequest(other->document->GetComThread(), kIdStateWord, 0));
        holdFor("ReadDriveStatus", 6000);
    };
    // The speed the program gave is taken back with a 0, after the stop.
    const Lines stop{"StopDrive(1,2)", "SetDriveSpeedRef(1,2,0)"};
    const Lines stopThenClose{"StopDrive(1,2)", "SetDriveSpeedRef(1,2,0)", "DisableCommunication()"};
    // Unticking the override ends control of the run command only: the set point stays the user's.
    const Lines stopOnly{"StopDrive(1,2)"};
    const auto runByHand = [](HandWorkedDrive& d) { d.RunByHand(); };
    const auto untick = [](HandWorkedDrive& d) { EXPECT_EQ(d.Edit(kIdRunCommand, kOverride, lm::Variant(false)), 0); };
    const auto acknowledgeError = [](HandWorkedDrive& d) { EXPECT_TRUE(d.document->AcknowledgeError(nullptr)); };
    const Row rows[] = {
        {"closing the document", "motor run by hand", runByHand, [](HandWorkedDrive& d) { d.document.reset(); },
         stopThenClose},
        // A drive that restarts when its trip is reset would start on the latched run command.
        {"the error reset", "motor run by hand", runByHand, acknowledgeError, {"StopDrive(1,2)", "ResetDrive(1,2)"}, 0},
        {"the error reset", "no run command", [](HandWorkedDrive&) {}, acknowledgeError, {"ResetDrive(1,2)"}, 0},
        {"giving up control before a reset", "motor run by hand", runByHand,
         [](HandWorkedDrive& d) {
             EXPECT_EQ(d.document->GiveUpControlBeforeReset(), InverterDocument::ControlGiveUp::Released);
         },
         stop, 0},
        {"a deliberate disconnect", "motor run by hand", runByHand,
         [](HandWorkedDrive& d) { d.document->Disconnect(); }, stopThenClose},
        {"ending the program", "motor run by hand", runByHand, [](HandWorkedDrive& d) { d.Exit(); }, stopThenClose},
        {"the control page's reset", "motor run by hand", runByHand,
         [](HandWorkedDrive& d) { EXPECT_EQ(d.Edit(kIdManualReset, kValue, lm::Variant(true)), 0); }, stop},
        {"unticking the run command's override", "motor run by hand", runByHand, untick, stopOnly},
        {"unticking its override, the Stop button, then closing", "motor run by hand", runByHand,
         [&](HandWorkedDrive& d) {
             untick(d);
             EXPECT_EQ(d.Edit(kIdRunCommand, kValue, lm::Variant(false)), 0);
             d.document.reset();
         },
         stopThenClose},
        {"ticking the run command's override", "start asked without control",
         [](HandWorkedDrive& d) { EXPECT_EQ(d.Edit(kIdRunCommand, kValue, lm::Variant(true)), 0); },
         [](HandWorkedDrive& d) { EXPECT_EQ(d.Edit(kIdRunCommand, kOverride, lm::Variant(true)), 0); }, stopOnly},
        {"a set-point after the reconnect", "start asked, then override ticked while disconnected",
         [](HandWorkedDrive& d) {
             d.EditDisconnected(kIdRunCommand, kValue, lm::Variant(true));
             d.EditDisconnected(kIdRunCommand, kOverride, lm::Variant(true));
         },
         [](HandWorkedDrive& d) {
             d.Reconnect();
             EXPECT_FALSE(d.document->GetPropertyBool(kIdRunCommand, kValue, true));
             EXPECT_EQ(d.Edit(kIdSetpoint, kOverride, lm::Variant(true)), 0);
         },
         {"SetDriveSpeedRef(1,2,0)"}},
        // Control ends while a call takes longer than a close used to wait.
        {"closing while the set-point call takes 6 s", "motor run by hand", runByHand,
         [&](HandWorkedDrive& d) {
             setpointHeld(d);
             d.document.reset();
         },
         {"SetDriveSpeedRef(1,2,80)", "StopDrive(1,2)", "SetDriveSpeedRef(1,2,0)", "DisableCommunication()"}, 0},
        {"a deliberate disconnect while the set-point call takes 6 s", "motor run by hand", runByHand,
         [&](HandWorkedDrive& d) {
             setpointHeld(d);
             d.document->Disconnect();
         },
         {"SetDriveSpeedRef(1,2,80)", "StopDrive(1,2)", "SetDriveSpeedRef(1,2,0)", "DisableCommunication()"}, 0},
        {"ending the program while the set-point call takes 6 s", "motor run by hand", runByHand,
         [&](HandWorkedDrive& d) {
             setpointHeld(d);
             d.Exit();
         },
         {"SetDriveSpeedRef(1,2,80)", "StopDrive(1,2)", "SetDriveSpeedRef(1,2,0)", "DisableCommunication()"}, 0},
        {"closing while the other drive on the bus holds a call for 6 s", "motor run by hand", runByHand,
         [&](HandWorkedDrive& d) {
             otherDriveHeld();
             d.document.reset();
         },
         stop, 0},
    };
    auto* readStatus = Sim<int32_t(int32_t, int32_t, uint8_t*)>("ReadDriveStatus");
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.ends << " / " << row.stored);
        HandWorkedDrive drive;
        ConnectForHandWork(*drive.document);
        SetControl(*drive.document, kIdManualReset, lm::Variant(false), false);
        row.arrange(drive);
        CommandsSoFar(*drive.document);
        Sim<decltype(AxSim_ClearCallLog)>("AxSim_ClearCallLog")();
        const size_t messagesBefore = m_messages.Count();
        row.act(drive);
        if (releaser.joinable())
            releaser.join();
        stopdelivery::ResetClock();
        const Lines received = drive.document ? CommandsSoFar(*drive.document) : DriveCommands();
        EXPECT_EQ(received, row.received);
        if (row.messages >= 0) {
            EXPECT_EQ(m_messages.Count() - messagesBefore, static_cast<size_t>(row.messages))
                << m_messages.LastMessage();
        }
        other.reset();
        // The stand-in's own state word, read over a link of the test's own when the document closed its link.
        uint8_t status[64] = {};
        int32_t read = readStatus(1, 2, status);
        if (read != 0) {
            Sim<int32_t()>("EnableCommunication")();
            read = readStatus(1, 2, status);
            Sim<int32_t()>("DisableCommunication")();
        }
        ASSERT_EQ(read, 0);
        EXPECT_NE(status[0], 1) << "the motor still runs";
    }
}

// A drive that stops answering is lost after a short run of unanswered calls,
// as a first-family link is: the document no longer shows it online, says so
// when the PC controlled it, and reads it again once it answers. A single
// reply lost on the bus keeps the link.
TEST_F(SolmaraOperations, ADriveThatStopsAnsweringIsShownNotOnlineAndReadAgainWhenBack)
{
    auto* forceResult = Sim<decltype(AxSim_ForceResult)>("AxSim_ForceResult");
    auto* setPresent = Sim<decltype(AxSim_SetDrivePresent)>("AxSim_SetDrivePresent");
    constexpr int32_t kNoDriveAnswers = 5;
    HandWorkedDrive drive;
    ConnectForHandWork(*drive.document);
    drive.RunByHand();
    CommandsSoFar(*drive.document);
    // One refresh of the drive's state word (or, without a link, the connect
    // it starts), its reply delivered.
    auto* calls = Sim<decltype(AxSim_GetCallCount)>("AxSim_GetCallCount");
    const auto driveCalls = [calls] { return calls("ReadDriveStatus") + calls("ReadDriveID"); };
    const auto refresh = [&] {
        const int32_t before = driveCalls();
        ASSERT_TRUE(QueueValueRequest(drive.document->GetComThread(), kIdStateWord, 0));
        ASSERT_TRUE(lmtest::DeliverPostedUntil([&] { return driveCalls() > before; }));
        wxMilliSleep(20);
        lmtest::DeliverPosted();
    };

    // Unanswered calls one short of the run that counts as a lost link.
    ASSERT_EQ(forceResult("ReadDriveStatus", kNoDriveAnswers, Solmara::Connection::kNoAnswersForLostLink - 1), 0);
    for (int i = 0; i < Solmara::Connection::kNoAnswersForLostLink; ++i)
        refresh();
    EXPECT_TRUE(drive.document->IsConnected());
    EXPECT_EQ(m_messages.Count(), 0u) << m_messages.LastMessage();

    // The drive goes away while it runs on the program's command.
    ASSERT_EQ(setPresent(1, 0), 0);
    for (int i = 0; i < Solmara::Connection::kNoAnswersForLostLink; ++i)
        refresh();
    EXPECT_TRUE(lmtest::DeliverPostedUntil([&] { return !drive.document->IsConnected(); }));
    EXPECT_EQ(drive.document->GetConnectionState(), InverterDocument::StateReady);
    ASSERT_TRUE(lmtest::DeliverPostedUntil([&] { return m_messages.Count() > 0; }));
    EXPECT_EQ(m_messages.Count(), 1u);
    EXPECT_TRUE(m_messages.LastMessage().Contains(wxT("may still be running"))) << m_messages.LastMessage();

    // Back again: the next refresh connects anew and reads it.
    ASSERT_EQ(setPresent(1, 1), 0);
    refresh();
    EXPECT_TRUE(lmtest::DeliverPostedUntil([&] { return drive.document->IsConnected(); }));
    EXPECT_EQ(m_messages.Count(), 1u) << m_messages.LastMessage();
}

// The motor runs by hand, the drive goes away and comes back, and the user
// resets its error: the stop goes first, and when the program ends the stop
// goes again, since the program took the drive's control and never saw it
// given back.
TEST_F(SolmaraOperations, AnErrorResetAfterALostLinkStillEndsInTheStopAtExit)
{
    auto* setPresent = Sim<decltype(AxSim_SetDrivePresent)>("AxSim_SetDrivePresent");
    auto* calls = Sim<decltype(AxSim_GetCallCount)>("AxSim_GetCallCount");
    HandWorkedDrive drive;
    ConnectForHandWork(*drive.document);
    drive.RunByHand();
    CommandsSoFar(*drive.document);
    const auto refresh = [&] {
        const int32_t before = calls("ReadDriveStatus") + calls("ReadDriveID");
        ASSERT_TRUE(QueueValueRequest(drive.document->GetComThread(), kIdStateWord, 0));
        ASSERT_TRUE(lmtest::DeliverPostedUntil([&] { return calls("ReadDriveStatus") + calls("ReadDriveID") > before; }));
        wxMilliSleep(20);
        lmtest::DeliverPosted();
    };
    ASSERT_EQ(setPresent(1, 0), 0);
    for (int i = 0; i < Solmara::Connection::kNoAnswersForLostLink; ++i)
        refresh();
    ASSERT_TRUE(lmtest::DeliverPostedUntil([&] { return drive.document->GetControl().IsLinkLost(); }));
    ASSERT_EQ(setPresent(1, 1), 0);
    refresh();
    ASSERT_TRUE(lmtest::DeliverPostedUntil([&] { return drive.document->IsConnected(); }));

    const Lines reset = SentBy(*drive.document, [&] { EXPECT_TRUE(drive.document->AcknowledgeError(nullptr)); });
    ASSERT_FALSE(reset.empty());
    EXPECT_EQ(reset.front(), "StopDrive(1,2)") << testing::PrintToString(reset);

    Sim<decltype(AxSim_ClearCallLog)>("AxSim_ClearCallLog")();
    drive.Exit();
    const Lines exit = DriveCommands();
    EXPECT_EQ(std::count(exit.begin(), exit.end(), "StopDrive(1,2)"), 1) << testing::PrintToString(exit);
}

// The motor run by hand, and the user's stop refused by the drive: the run
// state shows unknown, and the run command still stands, so unticking Enable,
// the error reset and Exit each send the stop first.
TEST_F(SolmaraOperations, AStopTheDriveRefusedLeavesTheRunCommandToStop)
{
    struct Row {
        const char* then;
        std::function<void(HandWorkedDrive&)> act;
        // The program ended with the document: the log holds all it sent.
        bool documentGone = false;
    };
    const Row rows[] = {
        {"unticking Enable", [](HandWorkedDrive& d) { EXPECT_EQ(d.Edit(kIdRunCommand, kOverride, lm::Variant(false)), 0); }},
        {"the error reset", [](HandWorkedDrive& d) { d.document->AcknowledgeError(nullptr); }},
        {"Exit", [](HandWorkedDrive& d) { d.Exit(); }, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.then);
        ASSERT_EQ(Sim<decltype(AxSim_Reset)>("AxSim_Reset")(), 0);
        HandWorkedDrive drive;
        ConnectForHandWork(*drive.document);
        drive.RunByHand();
        CommandsSoFar(*drive.document);
        ASSERT_EQ(Sim<decltype(AxSim_ForceResult)>("AxSim_ForceResult")("StopDrive", 92, 1), 0);
        EXPECT_EQ(SentBy(*drive.document, [&] { EXPECT_EQ(drive.Edit(kIdRunCommand, kValue, lm::Variant(false)), 0); }),
                  Lines{"StopDrive(1,2)"});
        EXPECT_FALSE(drive.document->IsControlStateKnown(kIdRunCommand));
        Sim<decltype(AxSim_ClearCallLog)>("AxSim_ClearCallLog")();
        row.act(drive);
        const Lines sent = row.documentGone ? DriveCommands() : CommandsSoFar(*drive.document);
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent.front(), "StopDrive(1,2)") << testing::PrintToString(sent);
    }
}

// Two writes of one value under way at once: the drive works on the first
// while the second is queued, takes the first and refuses the second. Each
// answer reaches the window of its own write, and the first one, come after
// the second was queued, settles nothing of it: a refused parameter value is
// read back, so the document holds what the drive kept (the first), and a
// refused control value stays marked as not written; a start answered after its stop leaves the run
// command standing, its state unknown and its stop owed at Exit; a speed
// taken ahead of a 0 typed behind it is still taken back at Exit.
TEST_F(SolmaraOperations, AnAnswerToAnEarlierWriteOfAValueSettlesNothingOfTheLaterOne)
{
    struct Row {
        const char* what;
        ParameterId id;
        std::function<void(HandWorkedDrive&)> arrange;
        lm::Variant first;
        lm::Variant second;
        // The call the drive works on while the second write is queued, and
        // the one that refuses the second write after skip of them were taken.
        const char* held;
        const char* refused;
        int skip;
        // The value's state shows unknown until the drive answers for it.
        bool shownUnknown;
        // The refused value is read back from the drive rather than kept
        // marked as not written.
        bool readBack;
        Lines exitSends;
    };
    const auto takeControl = [](ParameterId id) {
        return [id](HandWorkedDrive& drive) { EXPECT_EQ(drive.Edit(id, kOverride, lm::Variant(true)), 0); };
    };
    const auto parameter = [](HandWorkedDrive& drive) {
        drive.document->SetAutoWrite(true);
        SetValue(*drive.document, kParameter, kValue, lm::Variant(1.0));
        drive.document->GetParameterVector()->RemoveProperty(kParameter, wxT("value_table"));
        SetValue(*drive.document, kParameter, wxT("limit_lo"), lm::Variant(-10.0));
        SetValue(*drive.document, kParameter, wxT("limit_hi"), lm::Variant(10.0));
    };
    const Row rows[] = {
        {"Start, then Stop at once", kIdRunCommand, takeControl(kIdRunCommand), lm::Variant(true), lm::Variant(false),
         "RunDrive", "StopDrive", 0, true, false, {"StopDrive(1,2)", "DisableCommunication()"}},
        {"a speed, then 0 at once", kIdSetpoint, takeControl(kIdSetpoint), lm::Variant(30.0), lm::Variant(0.0),
         "SetDriveSpeedRef", "SetDriveSpeedRef", 1, false, false, {"SetDriveSpeedRef(1,2,0)", "DisableCommunication()"}},
        {"a parameter, then another value at once", kParameter, parameter, lm::Variant(2.0), lm::Variant(3.0),
         "WriteSingleParameterToDrive", "WriteSingleParameterToDrive", 1, false, true, {"DisableCommunication()"}},
    };
    constexpr int kReplyId = 7;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_EQ(Sim<decltype(AxSim_Reset)>("AxSim_Reset")(), 0);
        HandWorkedDrive drive;
        ConnectForHandWork(*drive.document);
        row.arrange(drive);
        CommandsSoFar(*drive.document);
        lmtest::NotificationRecorder window;
        const auto write = [&](const lm::Variant& value) {
            EXPECT_EQ(drive.document->SetParameterProperty(row.id, kValue, value, true, &window, kReplyId), 0);
        };
        const auto hold = Sim<decltype(AxSim_Hold)>("AxSim_Hold");
        ASSERT_EQ(hold(row.held, 1), 0);
        write(row.first);
        ASSERT_EQ(Sim<decltype(AxSim_WaitForHeldCall)>("AxSim_WaitForHeldCall")(row.held, 2000), 1);
        ASSERT_EQ(Sim<decltype(AxSim_ForceResultAfter)>("AxSim_ForceResultAfter")(row.refused, row.skip, 92, 1), 0);
        write(row.second);
        hold(row.held, 0);
        CommandsSoFar(*drive.document);
        lmtest::DeliverPostedEvents();

        std::vector<long> answers;
        for (const lmtest::NotificationRecorder::Notification& n : window.received)
            if (n.eventId == kReplyId)
                answers.push_back(n.extra);
        ASSERT_EQ(answers.size(), 2u);
        EXPECT_EQ(answers[0], InverterDocument::ErrorNone);
        EXPECT_NE(answers[1], InverterDocument::ErrorNone);
        EXPECT_TRUE(drive.document->GetWriteReplyListeners().empty());
        if (row.readBack) {
            CommandsSoFar(*drive.document);
            lmtest::DeliverPostedEvents();
            EXPECT_FALSE(drive.document->IsPropertyModified(row.id, kValue));
            EXPECT_DOUBLE_EQ(drive.document->GetPropertyValue(row.id, kValue, lm::Variant()).GetDouble(0.0),
                             row.first.GetDouble(0.0));
        } else {
            EXPECT_TRUE(drive.document->IsPropertyModified(row.id, kValue));
        }
        if (row.shownUnknown) {
            EXPECT_FALSE(drive.document->IsControlStateKnown(row.id));
        }

        Sim<decltype(AxSim_ClearCallLog)>("AxSim_ClearCallLog")();
        drive.Exit();
        EXPECT_EQ(DriveCommands(), row.exitSends);
    }
}

// The user presses Stop while the thread still sends the set-point, and a
// transfer dialog borrows the thread at once: the stop still reaches the drive.
TEST_F(SolmaraOperations, AStopQueuedBeforeATransferBorrowsTheThreadReachesTheDrive)
{
    HandWorkedDrive drive;
    ConnectForHandWork(*drive.document);
    drive.RunByHand();
    CommandsSoFar(*drive.document);
    auto* hold = Sim<decltype(AxSim_Hold)>("AxSim_Hold");
    ASSERT_EQ(hold("SetDriveSpeedRef", 1), 0);
    EXPECT_EQ(drive.Edit(kIdSetpoint, kValue, lm::Variant(40.0)), 0);
    ASSERT_EQ(Sim<decltype(AxSim_WaitForHeldCall)>("AxSim_WaitForHeldCall")("SetDriveSpeedRef", 2000), 1);
    Sim<decltype(AxSim_ClearCallLog)>("AxSim_ClearCallLog")();
    EXPECT_EQ(drive.Edit(kIdRunCommand, kValue, lm::Variant(false)), 0);
    std::thread release([hold] {
        wxMilliSleep(100);
        hold("SetDriveSpeedRef", 0);
    });
    InverterComThread* lent = drive.document->DetachComThread();
    release.join();
    ASSERT_NE(lent, nullptr);
    const Lines sent = DriveCommands();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "StopDrive(1,2)"), 1) << testing::PrintToString(sent);
    drive.document->AttachComThread(lent);
}

// Value requests: only online, never for the program's own control values.
TEST_F(SolmaraOperations, RequestsGoOnlyOnlineAndNeverForControlValues)
{
    struct Row {
        InverterDocument::ConnectionState state;
        ParameterId id;
        bool queued;
    };
    const Row rows[] = {
        {InverterDocument::StateReady, 0x20005, true},
        {InverterDocument::StateReady, kIdStateWord, true},
        {InverterDocument::StateReady, kIdSetpoint, false},
        {InverterDocument::StateReadingDevice, 0x20005, false},
    };
    OperationsDocument document;
    Connect(document);
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << std::hex << row.id << " in state " << row.state);
        document.SetConnectionState(row.state);
        EXPECT_EQ(document.RequestValue(row.id), row.queued);
        EXPECT_EQ(document.RequestValueHighPriority(row.id), row.queued);
    }
    OperationsDocument offline;
    offline.SetConnectionState(InverterDocument::StateReady);
    EXPECT_FALSE(offline.RequestValue(0x20005));
    EXPECT_FALSE(offline.RequestAllParameters());
}

// The values a self-commissioning run changes, per variant.
TEST_F(SolmaraOperations, TheListedValuesFollowTheVariant)
{
    struct Row {
        const char* what;
        int address;
        bool online;
        bool queued;
    };
    const Row rows[] = {
        {"standard", 1, true, true},
        {"E", 2, true, true},
        {"standard, not online", 1, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        OperationsDocument document;
        Connect(document, row.address);
        if (!row.online)
            document.SetConnectionState(InverterDocument::StateReadingDevice);
        EXPECT_EQ(document.RequestListedValues(), row.queued);
    }
}

// The ids read after a connect: the state ids, the held parameters by the id
// whose read delivers them (neighbours that share one merge), and on a
// reconnect on request only what the document lacks.
TEST_F(SolmaraOperations, TheReadIdsFollowTheVectorAndTheConnectionState)
{
    struct Row {
        InverterDocument::ConnectionState state;
        lmx::ParameterIdList expected;
    };
    const lmx::ParameterIdList stateIds{0x50000, 0x70058, 0x170000, 0x6000D, 0x603F5, 0x607DD, 0x60BC5, 0x60FAD};
    lmx::ParameterIdList all = stateIds;
    all.insert(all.end(), {0x20005, 0x20006, 0x20005});
    const Row rows[] = {
        {InverterDocument::StateReady, all},
        {InverterDocument::StateConnectingOnRequest, stateIds},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.state);
        OperationsDocument document;
        // 0x203ED is element 1 of 0x20005: one read delivers both.
        for (ParameterId id : {0x20005u, 0x203EDu, 0x20006u, 0x20005u + 2000})
            SetValue(document, id, kValue, lm::Variant(1.0));
        document.SetConnectionState(row.state);
        lmx::ParameterIdList ids;
        document.CollectReadIds(ids);
        EXPECT_EQ(ids, row.expected);
    }
}

// The oscilloscope's signals: numeric actual values whose index is below 1000 in magnitude.
TEST_F(SolmaraOperations, TheScopeSignalsAreNumericActualValuesOfAPlainIndex)
{
    struct Row {
        ParameterId id;
        lm::Variant value;
        bool offered;
    };
    const Row rows[] = {
        {0x60001, lm::Variant(1.5), true},
        {0x603E7, lm::Variant(1.5), true},   // index 999
        {0x603E8, lm::Variant(1.5), false},  // index 1000
        {0x6FC18, lm::Variant(1.5), false},  // index -1000
        {0x6FC19, lm::Variant(1.5), true},   // index -999
        {0x60002, lm::Variant(L"text"), false},
    };
    OperationsDocument document;
    for (const Row& row : rows)
        SetValue(document, row.id, kValue, row.value);
    lmx::ParameterIdList ids;
    document.GetIdentificationIds(ids);
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << std::hex << row.id);
        EXPECT_EQ(std::find(ids.begin(), ids.end(), row.id) != ids.end(), row.offered);
    }
}

// Every feature bit is set: nothing is hidden for this family.
TEST_F(SolmaraOperations, TheDeviceInfoBlockSetsEveryFeatureBit)
{
    OperationsDocument document;
    uint8_t block[InverterDocument::kDeviceInfoBlockSize];
    std::fill(std::begin(block), std::end(block), 0x55);
    document.GetDeviceInfoBlock(block);
    for (size_t i = 0; i < sizeof block; ++i)
        EXPECT_EQ(block[i], i % 32 < 25 ? 0xFF : 0x00) << i;
}

// The oscilloscope commands; an unknown one is reported once per document.
TEST_F(SolmaraOperations, ScopeCommands)
{
    struct Row {
        int kind;
        bool thread;
        int result;
        int state; // -1: unchanged
    };
    const Row rows[] = {
        {0, true, 0, -1}, {1, true, 0, lmx::ScopeData::StateStartRequested}, {1, false, 4, -1},
        {2, true, 0, -1}, {2, false, 4, -1}, {3, false, 0, lmx::ScopeData::StateIdle},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.kind << (row.thread ? " with thread" : " without"));
        OperationsDocument document;
        if (row.thread)
            Connect(document);
        lmx::ScopeData* data = document.CreateScopeData(100, 2);
        data->SetState(lmx::ScopeData::StateFinished);
        EXPECT_EQ(document.SendScopeCommand(static_cast<InverterDocument::ScopeCommand>(row.kind), 1000, 10, 0, 0, 0),
                  row.result);
        EXPECT_EQ(data->GetState(), row.state < 0 ? lmx::ScopeData::StateFinished : row.state);
    }
    EXPECT_EQ(m_messages.Count(), 0u);
    OperationsDocument document;
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(document.SendScopeCommand(static_cast<InverterDocument::ScopeCommand>(7), 0, 0, 0, 0, 0), 0);
    ASSERT_EQ(m_messages.Count(), 1u);
    EXPECT_TRUE(m_messages.LastMessage().StartsWith(wxT("E99998"))) << m_messages.LastMessage();
    OperationsDocument another;
    another.SendScopeCommand(static_cast<InverterDocument::ScopeCommand>(7), 0, 0, 0, 0, 0);
    EXPECT_EQ(m_messages.Count(), 2u);
}

// ---- Replies ----

// A confirmed write leaves the modified state and reaches the waiting window;
// a failed one stays modified and reports its code.
TEST_F(SolmaraOperations, WriteRepliesConfirmOrReport)
{
    struct Row {
        const char* what;
        ParameterId id;
        std::function<void(SolmaraDocument&, int)> reply;
        int result;
        bool clean;
        bool reported;
    };
    const auto parameterSet = [](ParameterId id) {
        return [id](SolmaraDocument& document, int result) {
            SolmaraParameterSetWxEvent event(SolmaraParameterSetWxEvent::EventType, 0, id, result);
            document.ProcessEvent(event);
        };
    };
    const auto setpoint = [](SolmaraDocument& document, int result) {
        SolmaraSendSetpointReplyWxEvent event(result);
        document.ProcessEvent(event);
    };
    const auto run = [](SolmaraDocument& document, int result) {
        SolmaraSendRemoteOnOffReplyWxEvent event(result);
        document.ProcessEvent(event);
    };
    const Row rows[] = {
        {"parameter written", kParameter, parameterSet(kParameter), 0, true, true},
        {"parameter refused", kParameter, parameterSet(kParameter), 4252, false, true},
        {"setpoint written", kIdSetpoint, setpoint, 0, true, true},
        {"setpoint failed", kIdSetpoint, setpoint, 5, false, true},
        {"run command written", kIdRunCommand, run, 0, true, true},
        {"I/O stimulation", 0xD0000, parameterSet(0xD0000), 0, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        OperationsDocument document;
        SetValue(document, row.id, kValue, lm::Variant(3.0));
        document.GetParameterVector()->MarkPropertyModified(row.id, kValue);
        lmtest::NotificationRecorder window;
        document.RegisterWriteReplyListener(&window, 5, row.id);
        row.reply(document, row.result);
        lmtest::DeliverPostedEvents();
        EXPECT_EQ(document.IsPropertyModified(row.id, kValue), !row.clean);
        const bool reported = std::any_of(window.received.begin(), window.received.end(), [&](const auto& n) {
            return n.eventId == 5 && n.id == static_cast<int>(row.id) && (n.extra == 0) == (row.result == 0);
        });
        EXPECT_EQ(reported, row.reported);
        EXPECT_EQ(document.GetWriteReplyListeners().empty(), row.reported);
    }
}

// A failed drive reset that replies to the document says so; a successful one says nothing.
TEST_F(SolmaraOperations, AFailedResetShowsControlFailed)
{
    OperationsDocument document;
    SolmaraResetDriveReplyWxEvent ok(0);
    document.ProcessEvent(ok);
    EXPECT_EQ(m_messages.Count(), 0u);
    SolmaraResetDriveReplyWxEvent failed(5);
    document.ProcessEvent(failed);
    ASSERT_EQ(m_messages.Count(), 1u);
    EXPECT_EQ(m_messages.LastMessage(), wxT("E906 Control failed!"));

    // Acknowledging queues the reset; its reply goes to the document.
    OperationsDocument connected;
    Connect(connected);
    ASSERT_EQ(Sim<decltype(AxSim_ForceResult)>("AxSim_ForceResult")("ResetDrive", 5, 1), 0);
    EXPECT_TRUE(connected.AcknowledgeError(nullptr));
    EXPECT_TRUE(lmtest::DeliverPostedUntil([&] { return m_messages.Count() == 2; }));
    EXPECT_EQ(m_messages.LastMessage(), wxT("E906 Control failed!"));
    OperationsDocument offline;
    EXPECT_FALSE(offline.AcknowledgeError(nullptr));
}

} // namespace
