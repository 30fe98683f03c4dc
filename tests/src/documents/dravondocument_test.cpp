// The first-family document against the fake drive on a pseudo-terminal COM
// alias, and its value replies, watchdog and simulator file.
#include "src/documents/dravondevicedocument.h"

#include "common.wx/lmxmessagedialog.h"
#include "common.wx/lmxrestext.h"
#include "src/base/appservices.h"
#include "src/base/brandtexts.h"
#include "src/comm/dravoncomthread.h"
#include "src/comm/dravonreplyevents.h"
#include "src/comm/dravonsimulator.h"
#include "src/comm/zspvalueids.h"
#include "src/documents/dravonfileformat.h"
#include "tests/src/shell/brandoverride_support.h"
#include "tests/src/comm/replyrecorder_support.h"
#include "tests/src/comm/zspdrive_support.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/tempdir.h"
#include "tests/support/postedevents.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/utils.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>

namespace {

using lmx::ParameterId;

// A document whose connection state a test may set, as the family does.
class TestDravonDocument : public DravonDeviceDocument {
public:
    using InverterDocument::SetConnectionState;
};

DravonValueWxEvent ValueReply(ParameterId id, int result)
{
    DravonValueWxEvent event;
    event.GetValueBlock().SetId(id);
    event.GetValueBlock().SetResult(result);
    return event;
}

const wxString kDrivePort = wxString::Format(wxT("serial.zsp:COM%d"), zsptest::DriveHarness::kComPort);

class DravonDocumentOnline : public testing::Test, public zsptest::DriveHarness {
protected:
    void TearDown() override { SetQuiet(false); }
    lmtest::MessageRecorder m_messages;
};

TEST_F(DravonDocumentOnline, ConnectsAndTakesTheIdentityFromTheConnectReply)
{
    StartDrive(2, 0x0391);
    TestDravonDocument document;
    ASSERT_TRUE(document.OpenOnline(kDrivePort.ToStdWstring()));
    EXPECT_EQ(document.GetConnectionState(), InverterDocument::StateConnectingAfterOpen);
    EXPECT_TRUE(document.GetConnectTimer().IsRunning());
    EXPECT_EQ(document.GetConnectTimer().GetInterval(), DravonDocument::kConnectTimeoutMs);
    EXPECT_EQ(document.GetTitle(), wxString::Format(wxT("COM%d"), zsptest::DriveHarness::kComPort));
    ASSERT_TRUE(lmtest::DeliverPostedUntil([&] { return document.GetConnectionState() != InverterDocument::StateConnectingAfterOpen; }));
    EXPECT_EQ(document.GetConnectionState(), InverterDocument::StateReadingDevice);
    EXPECT_FALSE(document.GetConnectTimer().IsRunning());
    EXPECT_TRUE(document.IsConnected());
    EXPECT_EQ(document.GetBoardType(), 2u);
    EXPECT_EQ(document.GetDeviceKindText(), wxT("GD"));
    EXPECT_EQ(document.GetFirmwareVersion(), 0x3005B);
    // An odd firmware has no PROFINET entry.
    EXPECT_EQ(document.GetPropertyULong(0x700C1, wxT("value"), 0), 4711u);
    EXPECT_EQ(m_messages.Count(), 0u);
}

// An edition with the second family's files names the brand's device in the
// drive-type entry once a drive answers; without them it stays out.
TEST_F(DravonDocumentOnline, TheConnectReplyNamesTheProductWhenTheEditionHasTheSecondFamily)
{
    StartDrive(2, 0x0391);
    for (const bool secondFamily : {true, false}) {
        SCOPED_TRACE(secondFamily);
        lmtest::BrandOverride brand;
        brand.Set(brand::kFiles2, secondFamily ? wxT("sol files") : wxT(""));
        brand.Set(brand::kDevice, wxT("Axle drive"));
        brand.Set(brand::kProduct, wxT("Product"));
        TestDravonDocument document;
        ASSERT_TRUE(document.OpenOnline(kDrivePort.ToStdWstring()));
        ASSERT_TRUE(lmtest::DeliverPostedUntil(
            [&] { return document.GetConnectionState() != InverterDocument::StateConnectingAfterOpen; }));
        EXPECT_EQ(document.GetConnectionState(), InverterDocument::StateReadingDevice);
        EXPECT_EQ(document.ParameterExists(0x50020), secondFamily);
        if (secondFamily) {
            EXPECT_EQ(document.GetPropertyText(0x50020, wxT("value"), wxString()), wxT("Axle drive"));
            // The label says what the value is, whatever the product is called.
            EXPECT_EQ(document.GetPropertyText(0x50020, wxT("label"), wxString()), wxT("Drive type"));
        }
    }
    EXPECT_EQ(m_messages.Count(), 0u);
}

// The signals offered start with the readable actual values in their order,
// then the identification entries the document has.
TEST(DravonIdentification, TheOfferedSignalsStartWithTheReadableActualValues)
{
    TestDravonDocument document;
    auto* vector = document.GetParameterVector();
    const auto set = [&](ParameterId id, const wchar_t* key, const lm::Variant& value) {
        vector->CreateAndSetProperty(id, key, value, lmx::PropertyMap::SetMode::ConvertOrCreate, nullptr);
    };
    set(0x60003, L"group_index", lm::Variant(int32_t(2)));
    set(0x60001, L"group_index", lm::Variant(int32_t(1)));
    set(0x60002, L"pwl_rd", lm::Variant(int32_t(5))); // not readable at this level
    set(0x70010, L"group_index", lm::Variant(int32_t(3)));
    set(0x70011, L"value", lm::Variant(1.0)); // a state value without a place in the list
    set(0x90002, L"value", lm::Variant(1.0));
    set(0x30001, L"value", lm::Variant(1.0));
    SetAccessLevel(2);
    lmx::ParameterIdList ids;
    document.GetIdentificationIds(ids);
    EXPECT_EQ(ids, (lmx::ParameterIdList{0x60001, 0x60003, 0x70010, 0x90002, 0x30001}));
}

// Another drive answers on the port: the document hands the port over and
// stays a usable offline document under a file name made from its serial number.
TEST_F(DravonDocumentOnline, ADifferentDriveMakesTheDocumentGiveUpThePort)
{
    StartDrive(1, 0x0390);
    TestDravonDocument document;
    auto* vector = document.GetParameterVector();
    vector->CreateAndSetProperty(0x50006, wxT("value"), lm::Variant(L"SN 1"), lmx::PropertyMap::SetMode::ConvertOrCreate,
                                 nullptr);
    vector->CreateAndSetProperty(0x50006, wxT("label"), lm::Variant(L"../.Serial/"),
                                 lmx::PropertyMap::SetMode::ConvertOrCreate, nullptr);
    ASSERT_TRUE(document.OpenOnline(kDrivePort.ToStdWstring()));
    ASSERT_TRUE(lmtest::DeliverPostedUntil([&] { return !document.HasDevicePort(); }));
    EXPECT_EQ(document.GetConnectionState(), InverterDocument::StateReady);
    EXPECT_FALSE(document.IsOnline());
    EXPECT_EQ(document.GetFilename(), wxT("Serial SN 1"));
    EXPECT_EQ(m_messages.Count(), 0u);
}

// The watchdog: 5 s, 10 s on Bluetooth; when it fires the connect has failed
// and a later reply changes nothing.
TEST_F(DravonDocumentOnline, WatchdogEndsAConnectThatGetsNoAnswer)
{
    struct Row {
        const wchar_t* port;
        int interval;
    };
    for (const Row& row : {Row{L"serial.zsp:COM42", 5000}, Row{L"serial.zsp:COM42#bluetooth", 10000}}) {
        m_messages.Clear();
        TestDravonDocument document;
        ASSERT_TRUE(document.OpenOnline(row.port));
        EXPECT_EQ(document.GetConnectTimer().GetInterval(), row.interval);
        document.GetConnectTimer().Stop();
        wxTimerEvent fired(document.GetConnectTimer());
        document.OnConnectTimeout(fired);
        EXPECT_EQ(document.GetConnectionState(), InverterDocument::StateEnded);
        ASSERT_EQ(m_messages.Count(), 1u);
        EXPECT_EQ(m_messages.LastMessage(), wxT("E100 Communication DLL hanging!"));
        document.Disconnect();
        DravonConnectInfoWxEvent late(0);
        document.OnConnectInfo(late);
        EXPECT_EQ(document.GetConnectionState(), InverterDocument::StateEnded);
    }
    // Quiet runs show no box.
    SetQuiet(true);
    m_messages.Clear();
    TestDravonDocument document;
    document.SetConnectionState(InverterDocument::StateConnectingAfterOpen);
    wxTimerEvent fired(document.GetConnectTimer());
    document.OnConnectTimeout(fired);
    EXPECT_EQ(document.GetConnectionState(), InverterDocument::StateEnded);
    EXPECT_EQ(m_messages.Count(), 0u);
}

TEST_F(DravonDocumentOnline, AConnectThatFailsEndsTheConnect)
{
    struct Row {
        const wchar_t* port;
        int result;
        InverterDocument::ConnectionState state;
        size_t boxes;
    };
    const Row rows[] = {
        {L"serial.auto:COM7", 7, InverterDocument::StateAutoPortFailed, 0},
        {L"serial.zsp:COM7", 7, InverterDocument::StateEnded, 1},
        {L"serial.auto:COM7", 2, InverterDocument::StateEnded, 1},
    };
    for (const Row& row : rows) {
        m_messages.Clear();
        TestDravonDocument document;
        document.SetDevicePort(DevicePort(row.port));
        document.SetConnectionState(InverterDocument::StateConnectingAfterOpen);
        DravonConnectInfoWxEvent reply(row.result);
        document.OnConnectInfo(reply);
        EXPECT_EQ(document.GetConnectionState(), row.state) << row.port << " " << row.result;
        EXPECT_EQ(m_messages.Count(), row.boxes);
    }
}

class DravonValueReplies : public testing::Test {
protected:
    void SetUp() override
    {
        m_document.SetDevicePort(DevicePort(wxT("serial.zsp:COM7")));
        m_document.SetConnectionState(InverterDocument::StateReadingDevice);
        m_document.RegisterListener(&m_window, 1, InverterDocument::kIdMMIReadEnded);
    }

    void Reply(ParameterId id, int result)
    {
        DravonValueWxEvent event = ValueReply(id, result);
        m_document.OnValue(event);
    }

    size_t MMIReadEnds()
    {
        lmtest::DeliverPosted();
        return m_window.Count();
    }

    lmtest::MessageRecorder m_messages;
    TestDravonDocument m_document;
    zsptest::ReplyRecorder m_window;
};

// The end-of-read marker makes the document ready once and starts the MMI read;
// an MMI entry to skip moves on without progress; "no such entry" ends the read.
TEST_F(DravonValueReplies, EndOfReadAndTheMMIRead)
{
    Reply(InverterDocument::kIdDeviceReadComplete, 0);
    EXPECT_EQ(m_document.GetConnectionState(), InverterDocument::StateReady);
    EXPECT_TRUE(m_document.IsModified());
    EXPECT_EQ(m_document.GetMMIReadIndex(), 0);
    EXPECT_EQ(m_document.GetProgressRange(), DravonDocument::kMMIProgressRange);
    EXPECT_EQ(m_document.GetProgressValue(), DravonDocument::kMMIProgressStart);

    struct Step {
        int result;
        int32_t index;
        uint32_t progress;
        size_t ends;
    };
    const Step steps[] = {
        {0, 1, 21, 0},
        {ZSP::kResultMMIIndexReserved, 2, 21, 0},
        {0, 3, 22, 0},
        {ZSP::kResultMMIIndexOutOfRange, -1, 22, 1},
        {ZSP::kResultMMIIndexOutOfRange, -1, 22, 1}, // after the end: nothing more
    };
    for (const Step& step : steps) {
        Reply(ZSP::MMIIndexToId(static_cast<unsigned>(std::max(m_document.GetMMIReadIndex(), 0))), step.result);
        EXPECT_EQ(m_document.GetMMIReadIndex(), step.index) << step.result;
        EXPECT_EQ(m_document.GetProgressValue(), step.progress) << step.result;
        EXPECT_EQ(MMIReadEnds(), step.ends) << step.result;
    }
    EXPECT_EQ(m_document.GetProgressRange(), 0);

    // A second marker does not make the document ready again, but reads the MMI entries again.
    m_document.Modify(false);
    Reply(InverterDocument::kIdDeviceReadComplete, 0);
    EXPECT_FALSE(m_document.IsModified());
    EXPECT_EQ(m_document.GetMMIReadIndex(), 0);
    EXPECT_EQ(m_messages.Count(), 0u);
}

// The gauge stays within its range however many entries the drive has.
TEST_F(DravonValueReplies, TheGaugeStaysWithinItsRange)
{
    Reply(InverterDocument::kIdDeviceReadComplete, 0);
    for (int i = 0; i < 1100 && m_document.GetMMIReadIndex() != -1; ++i) {
        Reply(ZSP::MMIIndexToId(static_cast<unsigned>(m_document.GetMMIReadIndex())), 0);
        EXPECT_LE(m_document.GetProgressValue(), static_cast<uint32_t>(DravonDocument::kMMIProgressRange));
    }
    EXPECT_EQ(m_document.GetMMIReadIndex(), -1); // past the last index the read ends
    EXPECT_EQ(MMIReadEnds(), 1u);
}

TEST_F(DravonValueReplies, RepliesByIdGroup)
{
    m_document.SetConnectionState(InverterDocument::StateReady);
    DravonValueWxEvent state = ValueReply(0x70058, 0);
    state.GetValueBlock().Data()[0] = 3;
    m_document.OnValue(state);
    EXPECT_EQ(m_document.GetPropertyULong(0x70058, wxT("value"), 0), 3u);

    DravonValueWxEvent actual = ValueReply(0x60049, 0);
    const double frequency = 42.5;
    std::memcpy(actual.GetValueBlock().Data(), &frequency, sizeof frequency);
    m_document.OnValue(actual);
    EXPECT_DOUBLE_EQ(m_document.GetPropertyDouble(0x60049, wxT("value"), 0), 42.5);
    EXPECT_FALSE(m_document.IsPropertyModified(0x60049, wxT("value")));

    // Groups that the document does not read change nothing.
    for (ParameterId id : {0xD005Bu, 0x110001u, 0x170001u})
        Reply(id, 0);
    for (ParameterId id : {0xD005Bu, 0x110001u, 0x170001u})
        EXPECT_FALSE(m_document.ParameterExists(id));

    // A document without a device port ignores replies.
    TestDravonDocument file;
    DravonValueWxEvent ignored = ValueReply(0x70058, 0);
    file.OnValue(ignored);
    EXPECT_FALSE(file.ParameterExists(0x70058));
}

TEST(DravonDeviceDocument, SimulatorFileNames)
{
    struct Row {
        const wchar_t* path;
        bool simulator;
    };
    const Row rows[] = {
        {L"/data/files/@SIMULATOR@.drv", true}, {L"@simulator@.DRV", true},
        {L"/x/@Simulator@ pump 3kW.drv", true}, {L"/x/simulator.drv", false},
        {L"/@SIMULATOR@/device.drv", false},    {L"/x/my @SIMULATOR@.drv", false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(DravonDeviceDocument::IsSimulatorFileName(row.path), row.simulator) << row.path;
}

// The shipped simulator file opens as a simulated drive without any box, and
// a simulator port text is no file.
TEST(DravonDeviceDocument, TheShippedSimulatorFileOpensAsASimulatedDrive)
{
    lmtest::MessageRecorder messages;
    DravonSimulator& simulator = DravonSimulator::GetInstance();
    {
        TestDravonDocument document;
        ASSERT_TRUE(document.OnOpenDocument(lmx::GetProgramDataDir() + wxT("/files/@SIMULATOR@.drv")));
        EXPECT_TRUE(document.IsSimulator());
        EXPECT_TRUE(document.IsOnline());
        EXPECT_EQ(document.GetConnectionState(), InverterDocument::StateReady);
        EXPECT_EQ(simulator.GetAttachCount(), 1);
        EXPECT_TRUE(simulator.IsTimerRunning());
        ASSERT_TRUE(lmtest::DeliverPostedUntil([&] { return document.IsConnected(); }));
        EXPECT_EQ(document.GetConnectionState(), InverterDocument::StateReady);
        document.RequestMMIData();
        EXPECT_EQ(document.GetMMIReadIndex(), -1); // the simulator has no operating panel
        EXPECT_TRUE(document.OnSaveModified());    // and never asks before it closes
    }
    EXPECT_EQ(simulator.GetAttachCount(), 0);
    EXPECT_FALSE(simulator.IsTimerRunning());
    EXPECT_EQ(messages.Count(), 0u);

    TestDravonDocument port;
    EXPECT_FALSE(port.OnOpenDocument(wxT("simulator.zsp:")));
    EXPECT_EQ(messages.LastMessage(), wxT("E10200 File 'simulator.zsp:' not found!"));
}

// A formula's parameter asks for the values the formula reads; a formula that
// reads itself, or formulas that read each other, ask for each value once.
TEST(DravonDeviceDocument, AFormulaThatReadsItselfOrACycleOfFormulasAsksForEachValueOnce)
{
    lmtest::MessageRecorder messages;
    TestDravonDocument document;
    ASSERT_TRUE(document.OnOpenDocument(lmx::GetProgramDataDir() + wxT("/files/@SIMULATOR@.drv")));
    ASSERT_TRUE(lmtest::DeliverPostedUntil([&] { return document.IsConnected(); }));
    for (ParameterId id : {0x110001u, 0x110002u, 0x110003u})
        document.GetParameterVector()->CreateAndSetProperty(id, wxT("value"), lm::Variant(1.0),
                                                            lmx::PropertyMap::SetMode::AssignOrCreate, nullptr);
    document.AddFormula(wxT("pushvar 0x110001|push 1|+"), 0x110001);
    document.AddFormula(wxT("pushvar 0x110003|push 1|+"), 0x110002);
    document.AddFormula(wxT("pushvar 0x110002|push 1|+"), 0x110003);
    for (ParameterId id : {0x110001u, 0x110002u, 0x110003u}) {
        ASSERT_TRUE(document.HasProperty(id, wxT("request_ids"))) << std::hex << id;
        EXPECT_FALSE(document.RequestValue(id)) << std::hex << id;
    }
    EXPECT_EQ(messages.Count(), 0u);
}

// A drive with changed values asks whether they are written before it closes;
// only the discard button lets it close without writing.
TEST(DravonDeviceDocument, AsksToWriteChangedValuesBeforeClosing)
{
    const struct {
        int answer;
        bool closes;
    } rows[] = {{wxID_CLOSE, true}, {wxID_ABORT, false}, {wxID_CANCEL, false}};
    for (const auto& row : rows) {
        lmtest::MessageRecorder messages(row.answer);
        TestDravonDocument document;
        document.SetDevicePort(DevicePort(wxT("serial.zsp:COM7")));
        document.SetConnectionState(InverterDocument::StateReady);
        document.GetParameterVector()->CreateAndSetProperty(0x20005, wxT("value"), lm::Variant(1.0),
                                                            lmx::PropertyMap::SetMode::AssignOrCreate, nullptr);
        document.GetParameterVector()->MarkAllUnmodified(nullptr);
        document.SetParameterProperty(0x20005, wxT("value"), lm::Variant(2.0), false, nullptr, 0);
        ASSERT_TRUE(document.HasModifiedParameters());

        EXPECT_EQ(row.closes, document.OnSaveModified()) << row.answer;

        // Discarding goes on to the document's own question about its edits.
        ASSERT_EQ(row.closes ? 2u : 1u, messages.Count());
        const lmx::MessageBoxRequest& box = messages.Messages()[0];
        EXPECT_EQ(wxString(wxT("There are changed parameters. Write changed parameters to device?")), box.message);
        EXPECT_TRUE(box.caption.StartsWith(wxT("close - ")));
        EXPECT_EQ(lmx::MD_ICON_QUESTION | lmx::MD_ESCAPE_BUTTON3, box.style);
        ASSERT_EQ(3u, box.buttons.size());
        EXPECT_EQ(wxID_SAVE, box.buttons[0].id);
        EXPECT_EQ(wxString(wxT("&Write and close")), box.buttons[0].label);
        EXPECT_EQ(wxID_CLOSE, box.buttons[1].id);
        EXPECT_EQ(wxString(wxT("&Discard and close")), box.buttons[1].label);
        EXPECT_EQ(wxID_ABORT, box.buttons[2].id);
    }
}

TEST(DravonDeviceDocument, SavesADeviceFile)
{
    lmtest::MessageRecorder messages;
    lmtest::TempDir dir;
    TestDravonDocument document;
    ASSERT_TRUE(document.OnOpenDocument(lmx::GetProgramDataDir() + wxT("/files/@SIMULATOR@.drv")));
    const wxString path = wxString::FromUTF8(dir.File("copy.drv"));
    document.Modify(true);
    ASSERT_TRUE(document.OnSaveDocument(path));
    EXPECT_FALSE(document.IsModified());
    lmxEncodedFile kind;
    EXPECT_TRUE(DetectDravonFileFormat(path, kind, nullptr));
    EXPECT_EQ(kind.GetHeaderText(), wxString(kDravonDeviceFileMarker));

    TestDravonDocument reopened;
    ASSERT_TRUE(reopened.OnOpenDocument(path));
    EXPECT_FALSE(reopened.IsSimulator());
    EXPECT_DOUBLE_EQ(reopened.GetPropertyDouble(0x20144, wxT("value"), 0), 400);
    EXPECT_EQ(messages.Count(), 0u);
}

} // namespace

namespace {

// A thread that ends only when the test lets it, whatever it is asked.
class StubbornThread : public DravonComThread {
public:
    StubbornThread() { ++Live(); }
    ~StubbornThread() override { --Live(); }
    static std::atomic<int>& Live()
    {
        static std::atomic<int> live{0};
        return live;
    }
    std::atomic<bool> release{false};

protected:
    void Entry() override
    {
        while (!release.load())
            lmx::Thread::Sleep(5);
    }
};

// A thread that does not stop in time is given up, never deleted while it runs;
// it goes away by itself once it ends, and no reply reaches the document.
TEST(DravonDocumentThreads, AThreadThatDoesNotStopIsAbandoned)
{
    lmtest::MessageRecorder messages;
    auto* thread = new StubbornThread();
    ASSERT_EQ(thread->Start(), wxTHREAD_NO_ERROR);
    ASSERT_TRUE(thread->WaitUntilRunning(100, 10));
    {
        TestDravonDocument document;
        document.AttachComThread(thread);
        EXPECT_EQ(document.GetComThread(), thread);
        EXPECT_EQ(thread->GetReplyHandler(), &document);
        document.ReleaseComThread(2, 10);
        EXPECT_EQ(document.GetComThread(), nullptr);
        EXPECT_EQ(StubbornThread::Live().load(), 1);
        EXPECT_EQ(thread->GetReplyHandler(), nullptr);
    }
    thread->release = true;
    for (int i = 0; i < 200 && StubbornThread::Live().load() != 0; ++i)
        lmx::Thread::Sleep(10);
    EXPECT_EQ(StubbornThread::Live().load(), 0);
}

} // namespace
