// The second-family document against the stand-in drive-support library beside
// the test program: connecting, choosing the variant, the identification
// check, the value replies, the connect timer, and device files.
#include "tests/support/testpaths.h"
#include "src/documents/solmaradevicedocument.h"

#include "common.wx/lmxencodedfile.h"
#include "common.wx/lmxparameterkeys.h"
#include "common.wx/lmxrestext.h"
#include "src/base/appservices.h"
#include "src/family2/axlebridge.h"
#include "src/family2/comthreadfactory.h"
#include "src/family2/solmaracommands.h"
#include "src/family2/solmaracomthread.h"
#include "src/family2/solmarareplyevents.h"
#include "tests/src/comm/replyrecorder_support.h"
#include "tests/src/shell/brandoverride_support.h"
#include "tests/support/loadedlibrary.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/tempdir.h"
#include "tests/support/testfamilydocument.h"
#include "tests/support/postedevents.h"
#include "tools/axlebridge/axsim.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/utils.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

namespace {

using lmx::ParameterId;

// A document whose connection state a test may set, as the family does.
class TestSolmaraDocument : public SolmaraDeviceDocument {
public:
    using InverterDocument::SetConnectionState;

    // Notes whether a thread was being taken back while the views updated.
    void UpdateAllViews(wxView* sender = nullptr, wxObject* hint = nullptr) override
    {
        attachingWhileUpdating.push_back(IsAttachingThread());
        SolmaraDeviceDocument::UpdateAllViews(sender, hint);
    }
    std::vector<bool> attachingWhileUpdating;
};

// The program's data folder for a test: the shipped resources, and the two
// cockpit screens of the second family.
class DataFolder {
public:
    DataFolder() : m_previous(lmx::GetProgramDataDir())
    {
        std::filesystem::create_directory_symlink(
            std::filesystem::path(m_previous.ToStdString()) / "resources", m_dir.File("resources"));
        for (const char* screen : {"schematics/cockpit2.xml", "schematics/cockpit3.xml"}) {
            std::filesystem::create_directories(std::filesystem::path(m_dir.File(screen)).parent_path());
            lmtest::WriteFileBytes(m_dir.File(screen), "<x/>");
        }
        lmx::SetProgramDataDir(wxString::FromUTF8(m_dir.Path()));
    }
    ~DataFolder() { lmx::SetProgramDataDir(m_previous); }

private:
    wxString m_previous;
    lmtest::TempDir m_dir;
};

// The brand texts a second-family edition names.
void SetSecondFamilyBrand(lmtest::BrandOverride& brand)
{
    brand.Set(wxT("Device2"), wxT("Drive S"));
    brand.Set(wxT("Device3"), wxT("Drive E"));
    brand.Set(wxT("Product"), wxT("Product X"));
    brand.Set(wxT("FileExtension2"), wxT("sol"));
    brand.Set(wxT("FileExtension3"), wxT("sol3"));
}

// The copy of the stand-in that the program's pool hands out first: the file
// beside the test program, so this handle steers the same simulated bus.
class SolmaraDocumentTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_library.IsLoaded()) << m_library.Error();
        ASSERT_EQ(Sim<decltype(AxSim_Reset)>("AxSim_Reset")(), 0);
        SetSecondFamilyBrand(m_brand);
    }
    void TearDown() override { SetBatchMode(false); }

    template <typename F>
    F* Sim(const char* name)
    {
        F* function = m_library.Bind<F>(name);
        EXPECT_NE(function, nullptr) << name;
        return function;
    }

    // Opens the port and delivers replies until the connect reply was handled.
    void Connect(TestSolmaraDocument& document, const wxString& port)
    {
        ASSERT_TRUE(document.OnOpenDocument(port));
        EXPECT_EQ(document.GetConnectionState(), InverterDocument::StateConnectingAfterOpen);
        ASSERT_TRUE(lmtest::DeliverPostedUntil(
            [&] { return document.GetConnectionState() != InverterDocument::StateConnectingAfterOpen; }));
    }

    // What the read dialogs do after the connect: borrow the thread, read the
    // parameter list and every id the document collects, hand the replies to
    // the document, give the thread back and end the read.
    void ReadDevice(TestSolmaraDocument& document)
    {
        lmx::ParameterIdList ids;
        document.CollectReadIds(ids);
        ASSERT_FALSE(ids.empty());
        InverterComThread* thread = document.DetachComThread();
        ASSERT_NE(thread, nullptr);
        EXPECT_EQ(document.GetComThread(), nullptr);
        zsptest::ReplyRecorder dialog;
        thread->SetReplyHandler(&dialog);
        // The link may report itself in between: the dialog counts only the reads.
        const auto reads = [&] {
            size_t count = 0;
            for (size_t i = 0; i < dialog.Count(); ++i) {
                const wxEventType type = dialog.At(i).GetEventType();
                count += type == SolmaraValueWxEvent::EventType || type == SolmaraValueListWxEvent::EventType;
            }
            return count;
        };
        ASSERT_TRUE(SolmaraSendReadParameterList(thread, &dialog));
        ASSERT_TRUE(lmtest::DeliverPostedUntil([&] { return reads() == 1; }));
        // One id at a time, each after the reply to the one before, through
        // the request the read dialog makes: an id the list holds twice is read twice.
        for (lmx::ParameterId id : ids) {
            const size_t before = reads();
            ASSERT_TRUE(RequestParameterValue(thread, id)) << std::hex << id;
            ASSERT_TRUE(lmtest::DeliverPostedUntil([&] { return reads() == before + 1; })) << std::hex << id;
        }
        for (size_t i = 0; i < dialog.Count(); ++i) {
            std::unique_ptr<wxEvent> reply(dialog.At(i).Clone());
            document.ProcessEvent(*reply);
        }
        thread->SetReplyHandler(nullptr);
        document.attachingWhileUpdating.clear();
        document.AttachComThread(thread);
        EXPECT_EQ(document.attachingWhileUpdating, std::vector<bool>{true});
        EXPECT_FALSE(document.IsAttachingThread());
        EXPECT_EQ(document.GetComThread(), thread);
        document.PostDeviceReadComplete();
        lmtest::DeliverPosted();
    }

    lmtest::LoadedLibrary m_library{lmtest::BesideTestProgram("libAxlebridge.so")};
    lmtest::BrandOverride m_brand;
    lmtest::MessageRecorder m_messages;
    DataFolder m_data;
};

TEST_F(SolmaraDocumentTest, EachVariantConnectsReadsAndGoesOnline)
{
    struct Row {
        const wchar_t* port;
        const wchar_t* driveIdText;
        const wchar_t* deviceName;
        bool isE;
        const wchar_t* cockpit;
    };
    const Row rows[] = {
        {L"serial.axleassist:COM1[1]", L"0x0002", L"Drive S", false, L"schematics/cockpit2.xml"},
        {L"serial.axleassist:COM1[2]", L"0x12", L"Drive E", true, L"schematics/cockpit3.xml"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.port);
        TestSolmaraDocument document;
        Connect(document, row.port);
        EXPECT_EQ(document.GetConnectionState(), InverterDocument::StateReadingDevice);
        EXPECT_FALSE(document.GetConnectTimer().IsRunning());
        EXPECT_TRUE(document.IsConnected());
        EXPECT_EQ(document.IsSolmaraE(), row.isE);
        EXPECT_EQ(document.IsSolmaraStandard(), !row.isE);
        EXPECT_EQ(document.GetPropertyText(0x50032, wxT("value"), wxString()), row.driveIdText);
        EXPECT_EQ(document.GetPropertyText(0x50020, wxT("value"), wxString()), row.deviceName);
        EXPECT_EQ(document.GetPropertyText(0x50020, wxT("label"), wxString()), wxT("Drive type"));
        wxString serial;
        document.GetComThread()->GetDeviceIdentification(serial);
        EXPECT_FALSE(serial.empty());
        EXPECT_EQ(document.GetPropertyText(0x50006, wxT("value"), wxString()), serial);

        ReadDevice(document);
        EXPECT_EQ(document.GetConnectionState(), InverterDocument::StateReady);
        EXPECT_TRUE(document.IsModified());
        EXPECT_TRUE(document.HasFeature(L"FactorySettings"));
        EXPECT_EQ(document.GetSchematicFile().GetFullPath(wxPATH_UNIX), wxString(row.cockpit));
        EXPECT_TRUE(document.ParameterExists(0x70058));
        EXPECT_FALSE(document.IsPropertyModified(0x70058, wxT("value")));
        // Online, the document's own requests reach the drive; a control value is never asked for.
        EXPECT_TRUE(document.RequestValue(0x70058));
        EXPECT_FALSE(document.RequestValue(0xD005D));
    }
    EXPECT_EQ(m_messages.Count(), 0u);
}

TEST_F(SolmaraDocumentTest, AConnectThatFailsReportsItAndEnds)
{
    struct Row {
        const char* what;
        std::function<void()> arrange;
        const wchar_t* message;
    };
    const Row rows[] = {
        {"a drive of neither variant", [&] { Sim<decltype(AxSim_SetDriveId)>("AxSim_SetDriveId")(1, 0x0100); },
         L"E414 Invalid device!"},
        {"a silent address", [&] { Sim<decltype(AxSim_SetDrivePresent)>("AxSim_SetDrivePresent")(1, 0); },
         L"E103 No answer received at serial port 'COM1[1]'!"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Sim<decltype(AxSim_Reset)>("AxSim_Reset")();
        row.arrange();
        m_messages.Clear();
        TestSolmaraDocument document;
        Connect(document, wxT("serial.axleassist:COM1[1]"));
        EXPECT_EQ(document.GetConnectionState(), InverterDocument::StateEnded);
        EXPECT_EQ(document.GetParameterTemplates(), nullptr);
        ASSERT_EQ(m_messages.Count(), 1u);
        EXPECT_EQ(m_messages.LastMessage(), row.message);
    }
}

// Another drive answers at a reconnect: the port goes to a new document, this
// one stays with its values under the name of the drive it held.
TEST_F(SolmaraDocumentTest, ADifferentSerialNumberGivesUpThePort)
{
    TestSolmaraDocument document;
    document.UseVariant(false);
    auto* vector = document.GetParameterVector();
    vector->SetValueString(0x50006, wxT("SN-OLD"), nullptr);
    vector->CreateAndSetProperty(0x50006, wxT("label"), lm::Variant(L"../Serial"),
                                 lmx::PropertyMap::SetMode::AssignOrCreate, nullptr);
    Connect(document, wxT("serial.axleassist:COM1[1]"));
    EXPECT_FALSE(document.HasDevicePort());
    EXPECT_EQ(document.GetComThread(), nullptr);
    EXPECT_EQ(document.GetConnectionState(), InverterDocument::StateReady);
    EXPECT_EQ(document.GetFilename(), wxT("Serial SN-OLD"));
    EXPECT_EQ(m_messages.Count(), 0u);
}

// A document with templates keeps its variant whatever the drive id says; the
// same serial number keeps the port.
TEST_F(SolmaraDocumentTest, AReconnectKeepsTheVariantAndTheSameDriveKeepsThePort)
{
    TestSolmaraDocument document;
    document.UseVariant(true);
    Connect(document, wxT("serial.axleassist:COM1[1]"));
    wxString serial;
    document.GetComThread()->GetDeviceIdentification(serial);
    EXPECT_EQ(document.GetConnectionState(), InverterDocument::StateReadingDevice);
    EXPECT_TRUE(document.IsSolmaraE());
    EXPECT_EQ(document.GetPropertyText(0x50032, wxT("value"), wxT("none")), wxT("none"));

    document.Disconnect();
    document.SetConnectionState(InverterDocument::StateConnectingOnRequest);
    ASSERT_TRUE(document.OpenDevice());
    ASSERT_TRUE(lmtest::DeliverPostedUntil(
        [&] { return document.GetConnectionState() != InverterDocument::StateConnectingOnRequest; }));
    EXPECT_EQ(document.GetConnectionState(), InverterDocument::StateReadingDevice);
    EXPECT_TRUE(document.HasDevicePort());
    EXPECT_EQ(document.GetPropertyText(0x50006, wxT("value"), wxString()), serial);
}

// The simulator's drive has no serial number to compare: it never detaches.
TEST_F(SolmaraDocumentTest, TheSimulatorPortNeverDetaches)
{
    TestSolmaraDocument document;
    document.UseVariant(false);
    document.GetParameterVector()->SetValueString(0x50006, wxT("SN-OLD"), nullptr);
    document.SetDevicePort(DevicePort(DevicePort::Simulator, wxString(), wxString(), wxString(), wxString(),
                                      wxString(), wxString()));
    ASSERT_TRUE(document.CreateComThread());
    document.SetConnectionState(InverterDocument::StateConnectingAfterOpen);
    SolmaraConnectInfoWxEvent reply(0);
    document.OnConnectInfo(reply);
    EXPECT_TRUE(document.HasDevicePort());
    EXPECT_NE(document.GetComThread(), nullptr);
    EXPECT_EQ(document.GetConnectionState(), InverterDocument::StateReadingDevice);
}

// The connect timer: 5000 ms for every port; when it fires the attempt ends,
// and a reply handled after the thread was let go changes nothing.
TEST_F(SolmaraDocumentTest, TheConnectTimerEndsAConnectThatNeverAnswers)
{
    TestSolmaraDocument document;
    ASSERT_TRUE(document.OnOpenDocument(wxT("serial.axleassist:COM1[1]#bluetooth")));
    EXPECT_TRUE(document.GetConnectTimer().IsRunning());
    EXPECT_EQ(document.GetConnectTimer().GetInterval(), SolmaraDocument::kConnectTimeoutMs);
    // The reply stays queued: the timer fires first.
    document.GetConnectTimer().Stop();
    wxTimerEvent fired(document.GetConnectTimer());
    document.OnConnectTimeout(fired);
    EXPECT_EQ(document.GetConnectionState(), InverterDocument::StateEnded);
    ASSERT_EQ(m_messages.Count(), 1u);
    EXPECT_EQ(m_messages.LastMessage(), wxT("E100 Communication DLL hanging!"));
    document.Disconnect();
    lmtest::DeliverPosted();
    SolmaraConnectInfoWxEvent late(0);
    document.OnConnectInfo(late);
    EXPECT_EQ(document.GetConnectionState(), InverterDocument::StateEnded);
    EXPECT_EQ(document.GetParameterTemplates(), nullptr);
    EXPECT_EQ(m_messages.Count(), 1u);
}

// Without a copy of the library there is no thread; a batch run only writes the message.
TEST_F(SolmaraDocumentTest, NoThreadWithoutTheLibrary)
{
    std::vector<std::unique_ptr<Solmara::Axlebridge>> held;
    while (Solmara::Axlebridge::GetAvailableLibraryCount() > 0)
        held.push_back(std::make_unique<Solmara::Axlebridge>());
    for (const bool batch : {false, true}) {
        SCOPED_TRACE(batch);
        SetBatchMode(batch);
        m_messages.Clear();
        TestSolmaraDocument document;
        EXPECT_FALSE(document.OnOpenDocument(wxT("serial.axleassist:COM1[1]")));
        EXPECT_EQ(document.GetConnectionState(), InverterDocument::StateOpening);
        EXPECT_EQ(m_messages.Count(), batch ? 0u : 1u);
        if (!batch) {
            EXPECT_EQ(m_messages.LastMessage(), wxT("Unable to start communication thread"));
            EXPECT_EQ(m_messages.Messages().back().caption, wxT("Error"));
        }
    }
}

// ---- Value replies on a document without a thread ----

class SolmaraValueReplies : public testing::Test {
protected:
    void SetUp() override
    {
        m_document.UseVariant(false);
        m_document.SetDevicePort(DevicePort(wxT("serial.axleassist:COM1[1]")));
        m_document.SetConnectionState(InverterDocument::StateReadingDevice);
    }

    void Reply(ParameterId id, int result, const std::vector<uint8_t>& bytes)
    {
        SolmaraValueWxEvent event(SolmaraValueWxEvent::EventType, 0);
        event.GetValueRecord().SetId(id);
        event.SetResult(result);
        std::copy(bytes.begin(), bytes.end(), event.GetValueRecord().Data().begin());
        m_document.OnValue(event);
    }

    lmtest::MessageRecorder m_messages;
    TestSolmaraDocument m_document;
    lmtest::NotificationRecorder m_window;
};

// Each group's record lands in its ids, unmodified, and they are notified.
TEST_F(SolmaraValueReplies, EachGroupDecodesItsRecord)
{
    struct Row {
        ParameterId id;
        std::vector<uint8_t> bytes;
        ParameterId changed;
        double value; // -1: no value is stored
    };
    const Row rows[] = {
        {0x10002, {}, 0x10002, -1},            // noted only
        {0x50000, {0x02, 0x00}, 0x50033, 2},   // drive information
        {0x70058, {0x03, 0, 0, 0}, 0x70058, 3}, // drive status
        {0x170000, {25, 0, 0, 0}, 0x170001, 25}, // drive variables
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << std::hex << row.id);
        m_window.received.clear();
        m_document.RegisterListener(&m_window, 7, row.changed);
        Reply(row.id, 0, row.bytes);
        lmtest::DeliverPostedEvents();
        if (row.value >= 0) {
            EXPECT_DOUBLE_EQ(m_document.GetPropertyDouble(row.changed, wxT("value"), -1), row.value);
            EXPECT_FALSE(m_document.IsPropertyModified(row.changed, wxT("value")));
        }
        const lmtest::NotificationRecorder::Notification expected{7, static_cast<int>(row.changed), 0};
        EXPECT_NE(std::find(m_window.received.begin(), m_window.received.end(), expected), m_window.received.end());
        m_document.UnregisterListener(&m_window);
    }
}

// Ids of other groups, and ids outside the decoded range, change nothing.
TEST_F(SolmaraValueReplies, OtherGroupsDecodeNothing)
{
    const size_t before = m_document.GetParameterVector()->GetCount();
    for (ParameterId id : {0x90001u, 0x180000u, 0x8000u}) {
        Reply(id, 0, {1, 2, 3, 4});
        EXPECT_FALSE(m_document.ParameterExists(id));
    }
    EXPECT_EQ(m_document.GetParameterVector()->GetCount(), before);
}

// A failed read without a connection: online the state is told, while
// connecting the connect ends.
TEST_F(SolmaraValueReplies, AFailedReadWithoutAConnection)
{
    m_document.RegisterListener(&m_window, 7, InverterDocument::kIdConnectionChanged);
    m_document.SetConnectionState(InverterDocument::StateReady);
    Reply(0x70058, 8, {});
    lmtest::DeliverPostedEvents();
    EXPECT_EQ(m_document.GetConnectionState(), InverterDocument::StateReady);
    EXPECT_FALSE(m_window.received.empty());

    m_document.SetConnectionState(InverterDocument::StateReadingDevice);
    Reply(0x70058, 8, {});
    EXPECT_EQ(m_document.GetConnectionState(), InverterDocument::StateEnded);
    SolmaraValueListWxEvent list(SolmaraValueListWxEvent::EventType, 0);
    list.SetResult(8);
    m_document.SetConnectionState(InverterDocument::StateReadingDevice);
    m_document.OnValueList(list);
    EXPECT_EQ(m_document.GetConnectionState(), InverterDocument::StateEnded);
}

// Without a port (a file, or a document that gave its port up) replies are ignored.
TEST_F(SolmaraValueReplies, APortlessDocumentIgnoresReplies)
{
    m_document.SetDevicePort(DevicePort());
    Reply(0x70058, 0, {3, 0, 0, 0});
    Reply(InverterDocument::kIdDeviceReadComplete, 0, {});
    EXPECT_FALSE(m_document.ParameterExists(0x70058));
    EXPECT_EQ(m_document.GetConnectionState(), InverterDocument::StateReadingDevice);
}

// The end of the connect read goes online once.
TEST_F(SolmaraValueReplies, TheEndOfTheReadGoesOnlineOnce)
{
    Reply(InverterDocument::kIdDeviceReadComplete, 0, {});
    EXPECT_EQ(m_document.GetConnectionState(), InverterDocument::StateReady);
    EXPECT_TRUE(m_document.IsModified());
    EXPECT_FALSE(m_document.GetDocumentSaved());
    m_document.Modify(false);
    Reply(InverterDocument::kIdDeviceReadComplete, 0, {});
    EXPECT_FALSE(m_document.IsModified());
}

// ---- Closing a connected drive with changed values ----

TEST_F(SolmaraValueReplies, TheCloseQuestionDiscardsOnlyOnItsButton)
{
    struct Row {
        int answer; // 0: Esc or the close box
        bool closes;
    };
    for (const Row& row : {Row{wxID_CLOSE, true}, Row{wxID_ABORT, false}, Row{0, false}}) {
        SCOPED_TRACE(row.answer);
        m_messages.Clear();
        m_messages.SetAnswer(row.answer);
        TestSolmaraDocument document;
        document.UseVariant(false);
        document.SetDevicePort(DevicePort(wxT("serial.axleassist:COM1[1]")));
        document.SetConnectionState(InverterDocument::StateReady);
        document.GetParameterVector()->CreateAndSetProperty(0x20005, wxT("value"), lm::Variant(5.0),
                                                            lmx::PropertyMap::SetMode::AssignOrCreate, nullptr);
        document.GetParameterVector()->MarkPropertyModified(0x20005, wxT("value"));
        EXPECT_EQ(document.OnSaveModified(), row.closes);
        ASSERT_GE(m_messages.Count(), 1u);
        EXPECT_EQ(m_messages.Messages().front().message,
                  wxT("There are changed parameters. Write changed parameters to device?"));
        EXPECT_EQ(document.IsPropertyModified(0x20005, wxT("value")), !row.closes);
    }
}

TEST_F(SolmaraValueReplies, ClosingAsksNothingWhenNotOnlineOrSimulated)
{
    struct Row {
        const char* what;
        InverterDocument::ConnectionState state;
        bool simulator;
    };
    for (const Row& row : {Row{"not online", InverterDocument::StateReadingDevice, false},
                           Row{"on the simulator", InverterDocument::StateReady, true}}) {
        SCOPED_TRACE(row.what);
        TestSolmaraDocument document;
        if (row.simulator)
            document.SetDevicePort(DevicePort(DevicePort::Simulator, wxString(), wxString(), wxString(), wxString(),
                                              wxString(), wxString()));
        document.SetConnectionState(row.state);
        document.Modify(true);
        EXPECT_TRUE(document.OnSaveModified());
    }
    EXPECT_EQ(m_messages.Count(), 0u);
}

// ---- Device files ----

wxString GoldenFile(const char* name)
{
    const std::filesystem::path golden = std::filesystem::path(lmtest::TestSourceDir()) / "common.wx" / "golden";
    return wxString::FromUTF8((golden / name).string());
}

wxString DecodedText(const wxString& path, const lmxEncodedFile& format)
{
    wxString text;
    EXPECT_EQ(lmxEncodedFile::Read(path, format, text).code, lmxEncodedFile::CodeOk) << path;
    return text;
}

// The second family's kind as every file in the field was written: marker,
// type and the key byte the golden file of the kind pins.
const lmxEncodedFile kFrozenKind(L"*HL*", L"Solmara", 0x47);

class SolmaraDeviceFiles : public testing::Test {
protected:
    void SetUp() override { SetSecondFamilyBrand(m_brand); }

    wxString Path(const char* name) const { return wxString::FromUTF8(m_dir.File(name)); }

    // A device file of a port-less document with one parameter.
    wxString WriteDeviceFile(const char* name, double value)
    {
        TestSolmaraDocument document;
        document.UseVariant(false);
        document.GetParameterVector()->CreateAndSetProperty(kParameter, wxT("value"), lm::Variant(value),
                                                            lmx::PropertyMap::SetMode::AssignOrCreate, nullptr);
        EXPECT_TRUE(document.OnSaveDocument(Path(name))) << m_messages.LastMessage();
        return Path(name);
    }

    static constexpr ParameterId kParameter = 0x20001;
    lmtest::BrandOverride m_brand;
    lmtest::MessageRecorder m_messages;
    lmtest::TempDir m_dir;
    DataFolder m_data;
};

// The kind's frozen key reads the golden file of the kind.
TEST_F(SolmaraDeviceFiles, TheFrozenKindReadsTheGoldenFile)
{
    EXPECT_NE(DecodedText(GoldenFile("solmara.bin"), kFrozenKind).Find(wxT("type=\"Solmara\"")), wxNOT_FOUND);
}

// The extension names the variant: the brand's third extension the E variant,
// any other the standard one.
TEST_F(SolmaraDeviceFiles, TheExtensionChoosesTheVariant)
{
    struct Row {
        const char* name;
        bool isE;
    };
    for (const Row& row : {Row{"drive.sol3", true}, Row{"drive.sol", false}, Row{"drive.bin", false},
                           Row{"drive.SOL3", false}}) {
        SCOPED_TRACE(row.name);
        const wxString path = WriteDeviceFile(row.name, 1.5);
        TestSolmaraDocument document;
        ASSERT_TRUE(document.OnOpenDocument(path)) << m_messages.LastMessage();
        EXPECT_EQ(document.IsSolmaraE(), row.isE);
        EXPECT_NE(document.GetParameterTemplates(), nullptr);
        EXPECT_EQ(document.GetConnectionState(), InverterDocument::StateReady);
        EXPECT_FALSE(document.HasDevicePort());
        EXPECT_DOUBLE_EQ(document.GetPropertyDouble(kParameter, wxT("value"), 0), 1.5);
    }
    EXPECT_EQ(m_messages.Count(), 0u);
}

// Saving writes the second family's kind with its frozen key; a file opened
// and saved again holds the same document.
TEST_F(SolmaraDeviceFiles, OpenSaveOpenKeepsTheFile)
{
    const wxString original = WriteDeviceFile("drive.sol", 1.5);
    const std::string bytes = lmtest::ReadFileBytes(original.ToStdString());
    EXPECT_EQ(bytes.substr(0, 11), "lmXDPV1*HL*");
    EXPECT_NE(DecodedText(original, kFrozenKind).Find(wxT("type=\"Solmara\"")), wxNOT_FOUND);

    TestSolmaraDocument document;
    ASSERT_TRUE(document.OnOpenDocument(original));
    ASSERT_EQ(document.SetParameterProperty(kParameter, wxT("value"), lm::Variant(2.5), false, nullptr, -1), 0);
    EXPECT_TRUE(document.IsPropertyModified(kParameter, wxT("value")));
    const wxString saved = Path("saved.sol");
    ASSERT_TRUE(document.OnSaveDocument(saved));
    EXPECT_FALSE(document.IsModified());
    EXPECT_FALSE(document.IsPropertyModified(kParameter, wxT("value")));
    const wxString text = DecodedText(saved, kFrozenKind);

    TestSolmaraDocument reopened;
    ASSERT_TRUE(reopened.OnOpenDocument(saved));
    EXPECT_DOUBLE_EQ(reopened.GetPropertyDouble(kParameter, wxT("value"), 0), 2.5);
    const wxString again = Path("again.sol");
    ASSERT_TRUE(reopened.OnSaveDocument(again));
    EXPECT_EQ(DecodedText(again, kFrozenKind), text);
    EXPECT_EQ(m_messages.Count(), 0u);
}

// A file that cannot be read leaves the document opening, and says so.
TEST_F(SolmaraDeviceFiles, AFailedReadAnswersFalse)
{
    const std::string broken = m_dir.File("broken.sol");
    lmtest::WriteFileBytes(broken, "lmXDPV1*HL*not a container");
    std::filesystem::copy_file(GoldenFile("device.bin").ToStdString(), m_dir.File("first.sol"));
    for (const wxString& path : {wxString::FromUTF8(broken), Path("missing.sol"), Path("first.sol")}) {
        SCOPED_TRACE(path);
        m_messages.Clear();
        TestSolmaraDocument document;
        EXPECT_FALSE(document.OnOpenDocument(path));
        EXPECT_EQ(document.GetConnectionState(), InverterDocument::StateOpening);
        EXPECT_GE(m_messages.Count(), 1u);
    }
}

// A port text of the first family is a file name to this document.
TEST_F(SolmaraDeviceFiles, AFirstFamilyPortTextIsReadAsAFile)
{
    TestSolmaraDocument document;
    EXPECT_FALSE(document.OnOpenDocument(wxT("serial.zsp:COM1")));
    EXPECT_FALSE(document.HasDevicePort());
    EXPECT_EQ(document.GetComThread(), nullptr);
    EXPECT_EQ(document.GetFilename(), wxT("serial.zsp:COM1"));
}

} // namespace
