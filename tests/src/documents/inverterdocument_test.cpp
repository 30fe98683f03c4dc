/*
 * Exercises InverterDocument without a drive or a window, through TestFamilyDocument, whose
 * answers decide what its hooks return and which records the hooks that were called. The tests
 * follow a document from its name and closing question through connecting to recording with the
 * oscilloscope. Message boxes go to a MessageRecorder, which replies with a preset button.
 * Notifications are posted, so a NotificationRecorder has them only after DeliverPostedEvents has
 * run. The connection state ties the parts together, as it decides whether closing asks and
 * whether a connection can be aborted.
 */
#include "common.wx/lmxmessagedialog.h"
#include "core/lmscoperawdata.h"
#include "common.wx/lmxscopedata.h"
#include "src/base/appservices.h"
#include "src/documents/oszilliscopeeventnotifier.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/testfamilydocument.h"

#include <wx/app.h>

#include <gtest/gtest.h>

namespace {

using lmtest::DeliverPostedEvents;
using lmtest::NotificationRecorder;
using lmtest::TestFamilyDocument;
using Notifications = std::vector<NotificationRecorder::Notification>;

constexpr auto kAssign = lmx::PropertyMap::SetMode::AssignOrCreate;

// A document isn't ready when constructed: OnNewDocument moves it from StateNew to StateReady.
// Tests that need the closing question have to make that step first.
TEST(InverterDocument, NewDocumentStartsWithoutPortAndWritesAutomatically)
{
    TestFamilyDocument doc;
    EXPECT_EQ(InverterDocument::StateNew, doc.GetConnectionState());
    EXPECT_FALSE(doc.HasDevicePort());
    EXPECT_TRUE(doc.IsAutoWrite());
    EXPECT_FALSE(doc.HasOscilloscope());
    EXPECT_EQ(nullptr, doc.GetDocumentWindow());
    EXPECT_EQ(nullptr, doc.GetDialogParent());
    EXPECT_TRUE(doc.OnNewDocument());
    EXPECT_EQ(InverterDocument::StateReady, doc.GetConnectionState());
}

// The name is the port text, a "|" and the file name without its folder. A part that is empty is
// left out together with the "|", and with neither part the name is "new file".
TEST(InverterDocument, ReadableNameShowsPortAndFile)
{
    TestFamilyDocument doc;
    EXPECT_EQ(wxString(wxT("new file")), doc.GetUserReadableName());
    doc.SetFilename(wxT("/tmp/folder/drive.dvp"));
    EXPECT_EQ(wxString(wxT("drive.dvp")), doc.GetUserReadableName());
    const DevicePort port(wxT("serial.zsp:COM3[2]"));
    doc.SetDevicePort(port);
    EXPECT_EQ(port.GetPortAndAddress() + wxT("|drive.dvp"), doc.GetUserReadableName());
    doc.SetFilename(wxString());
    EXPECT_EQ(port.GetPortAndAddress(), doc.GetUserReadableName());
}

// A drive over TCP has no port name: its address names it.
TEST(InverterDocument, ReadableNameOfADriveOverTcpIsItsAddress)
{
    TestFamilyDocument doc;
    // Nothing stands between the colon and the question mark, so the port part is empty and the
    // name begins with what follows the question mark.
    doc.SetDevicePort(DevicePort(wxT("tcp.zsp:?192.168.0.10")));
    EXPECT_EQ(doc.GetUserReadableName(), wxT("192.168.0.10"));
    doc.SetFilename(wxT("/tmp/folder/drive.drv"));
    EXPECT_EQ(doc.GetUserReadableName(), wxT("192.168.0.10|drive.drv"));
}

// The simulator's port has no port text: the title starts with its file, never with "|".
TEST(InverterDocument, ReadableNameOfThePortlessSimulatorIsItsFile)
{
    TestFamilyDocument doc;
    doc.SetDevicePort(DevicePort(wxT("simulator.zsp:")));
    // Having a port and having a port text are two things. Deciding by HasDevicePort alone would
    // give "|@SIMULATOR@.drv", so both conditions are made sure of before the name is checked.
    ASSERT_TRUE(doc.HasDevicePort());
    ASSERT_TRUE(doc.GetDevicePort().GetPortAndAddress().empty());
    doc.SetFilename(wxT("/tmp/files/@SIMULATOR@.drv"));
    EXPECT_EQ(wxString(wxT("@SIMULATOR@.drv")), doc.GetUserReadableName());
}

// ---- The question before closing ----

struct CloseCase {
    const char* name;
    // The id of the button that the MessageRecorder reports as pressed.
    int answer;
    // What the OnSaveDocument hook returns. It matters only when the answer is wxID_SAVE, as the
    // hook isn't called otherwise.
    bool saved;
    bool closes;
    bool editsKept;
    // Names of the hooks called while closing, separated by blanks; empty when nothing may be
    // saved.
    const char* calls;
};

class CloseQuestion : public testing::TestWithParam<CloseCase> {};

TEST_P(CloseQuestion, ClosesOnlyAsAnswered)
{
    const CloseCase& c = GetParam();
    lmtest::MessageRecorder messages(c.answer);
    TestFamilyDocument doc;
    doc.SetFilename(wxT("/tmp/drive.dvp"));
    // With a file name and the saved mark the question names the file.
    // NewDataAsksTheNewDataQuestion covers the text used without them.
    doc.SetDocumentSaved(true);
    // Brings the document to StateReady; before that OnSaveModified asks nothing.
    doc.OnNewDocument();
    doc.GetParameterVector()->CreateAndSetProperty(0x20005, wxT("value"), lm::Variant(1.0), kAssign, nullptr);
    // The starting value 1.0 must not count as an edit, so the marks are cleared before the change
    // to 2.0 makes the only one.
    doc.GetParameterVector()->MarkAllUnmodified(nullptr);
    doc.SetParameterProperty(0x20005, wxT("value"), lm::Variant(2.0), false, nullptr, 0);
    // Drops what the preparation recorded, so that the list compared at the end holds only the
    // calls made by closing.
    doc.ClearCalls();
    doc.answers.saved = c.saved;

    EXPECT_EQ(c.closes, doc.OnSaveModified());

    ASSERT_EQ(1u, messages.Count());
    const lmx::MessageBoxRequest& box = messages.Messages()[0];
    EXPECT_EQ(wxString(wxT("File 'drive.dvp' has changed. Do you want to save changes?")), box.message);
    EXPECT_TRUE(box.caption.StartsWith(wxT("close - ")));
    EXPECT_EQ(lmx::MD_ICON_QUESTION | lmx::MD_ESCAPE_BUTTON3, box.style);
    ASSERT_EQ(3u, box.buttons.size());
    EXPECT_EQ(wxID_SAVE, box.buttons[0].id);
    EXPECT_EQ(wxString(wxT("&Save and close")), box.buttons[0].label);
    EXPECT_EQ(wxID_CLOSE, box.buttons[1].id);
    EXPECT_EQ(wxString(wxT("&Discard and close")), box.buttons[1].label);
    EXPECT_EQ(wxID_ABORT, box.buttons[2].id);
    EXPECT_EQ(c.editsKept, doc.HasModifiedParameters());
    // The value stays 2.0 for each answer. Discarding takes away the modified mark but doesn't
    // bring back the 1.0.
    EXPECT_EQ(2.0, doc.GetPropertyDouble(0x20005, wxT("value"), 0.0));
    EXPECT_EQ(c.calls, doc.CallNames());
}

// The document closes after a successful save or a discard. In the second row the save is tried
// but fails, so OnSaveModified returns false and the edits keep their marks, just as if the user
// had not agreed to close.
const CloseCase kCloseCases[] = {
    {"SaveWritesTheFile", wxID_SAVE, true, true, false, "OnSaveDocument"},
    {"FailedSaveKeepsTheDocumentOpen", wxID_SAVE, false, false, true, "OnSaveDocument"},
    {"DiscardClosesWithoutSaving", wxID_CLOSE, true, true, false, ""},
    {"AbortKeepsTheDocumentOpen", wxID_ABORT, true, false, true, ""},
    // Esc and the close box answer Cancel: nothing is thrown away.
    {"EscapeKeepsTheDocumentOpenWithItsEdits", wxID_CANCEL, true, false, true, ""},
};

// The case name becomes part of the test name, so it may hold only letters, digits and underscores
// and must not occur twice.
INSTANTIATE_TEST_SUITE_P(InverterDocument, CloseQuestion, testing::ValuesIn(kCloseCases),
                         [](const testing::TestParamInfo<CloseCase>& info) { return info.param.name; });

TEST(InverterDocument, CloseAsksNothingBeforeReadyOrWithoutEdits)
{
    // Abort is the preset answer, so a question shown by mistake would also make OnSaveModified
    // return false.
    lmtest::MessageRecorder messages(wxID_ABORT);
    TestFamilyDocument doc;
    doc.SetState(InverterDocument::StateOpening);
    // The flag is set, yet closing goes ahead: in StateOpening there is nothing that the user
    // could want to save.
    doc.Modify(true);
    EXPECT_TRUE(doc.OnSaveModified());

    doc.SetState(InverterDocument::StateReady);
    // The document itself is unmodified now. Creating "pwl_wr", an access level and not a value,
    // must not lead to a question either.
    doc.Modify(false);
    doc.GetParameterVector()->CreateAndSetProperty(0x20005, wxT("pwl_wr"), lm::Variant(int32_t(1)), kAssign, nullptr);
    NotificationRecorder window;
    doc.RegisterListener(&window, 3, 0x20005);
    EXPECT_TRUE(doc.OnSaveModified());
    // Closing without a question still leaves no parameter marked as modified, and the window
    // hears of it once. The notification is posted, so it has to be delivered before it is
    // counted.
    DeliverPostedEvents();
    EXPECT_EQ(0u, messages.Count());
    EXPECT_EQ(1u, window.received.size());
    EXPECT_FALSE(doc.HasModifiedParameters());
}

TEST(InverterDocument, NewDataAsksTheNewDataQuestion)
{
    lmtest::MessageRecorder messages(wxID_ABORT);
    TestFamilyDocument doc;
    doc.OnNewDocument();
    // The flag alone is enough for the question; no parameter has been edited here.
    doc.Modify(true);
    EXPECT_FALSE(doc.OnSaveModified());
    EXPECT_EQ(wxString(wxT("The Data has not been saved yet. Do you want to save the data?")), messages.LastMessage());
}

// ---- Connection ----

TEST(InverterDocument, ConnectNeedsAPortAndAnOpenedDevice)
{
    TestFamilyDocument doc;
    // Without a port Connect gives up before it calls a hook.
    EXPECT_FALSE(doc.Connect(wxString()));
    EXPECT_EQ("", doc.CallNames());

    doc.answers.openDevice = false;
    EXPECT_FALSE(doc.Connect(wxT("serial.zsp:COM1")));
    // After a failed OpenDevice the thread is released again and the port isn't kept, so the
    // document is as unconnected as before.
    EXPECT_EQ("OpenDevice ReleaseComThread", doc.CallNames());
    EXPECT_FALSE(doc.HasDevicePort());

    doc.ClearCalls();
    doc.answers.openDevice = true;
    EXPECT_TRUE(doc.Connect(wxT("serial.zsp:COM1")));
    // True means that connecting has begun, not that the drive has answered: the state is still a
    // connecting one.
    EXPECT_EQ(InverterDocument::StateConnectingOnRequest, doc.GetConnectionState());
    EXPECT_TRUE(doc.HasDevicePort());

    // From here on the document counts as connected. Connect then returns false without touching
    // the device or its thread.
    doc.answers.connected = true;
    doc.ClearCalls();
    EXPECT_FALSE(doc.Connect(wxString()));
    EXPECT_EQ("", doc.CallNames());

    doc.Disconnect();
    EXPECT_EQ("ReleaseComThread", doc.CallNames());
    // Disconnect gives up the thread but not the port, so the document still knows which drive it
    // belongs to.
    EXPECT_TRUE(doc.HasDevicePort());
}

TEST(InverterDocument, AbortConnectLeavesAReadyDocumentAlone)
{
    TestFamilyDocument doc;
    doc.SetState(InverterDocument::StateReady);
    EXPECT_FALSE(doc.AbortConnect(1));
    EXPECT_EQ("", doc.CallNames());

    // While connecting, the abort takes effect: it stops the thread, moves to StateAutoPortFailed
    // and clears the modified flag, so closing afterwards has no reason to ask.
    doc.SetState(InverterDocument::StateConnectingAfterOpen);
    doc.Modify(true);
    EXPECT_TRUE(doc.AbortConnect(2));
    EXPECT_EQ(InverterDocument::StateAutoPortFailed, doc.GetConnectionState());
    EXPECT_FALSE(doc.IsModified());
    ASSERT_EQ(1u, doc.CountCalls("StopComThread"));
    // Hook arguments are recorded as doubles, whatever their type in the call.
    EXPECT_EQ((std::vector<double>{100, 50}), doc.CallsNamed("StopComThread")[0].args);
}

TEST(InverterDocument, NothingIsWritableBelowTheDocumentsOwnLevel)
{
    TestFamilyDocument doc;
    // A write level of 0 shuts nobody out, so what denies writing further down can only be the
    // document's level. The test sets no application level itself and needs it to be below 3.
    doc.GetParameterVector()->CreateAndSetProperty(0x20005, wxT("pwl_wr"), lm::Variant(int32_t(0)), kAssign, nullptr);
    doc.GetParameterVector()->CreateAndSetProperty(0x20005, wxT("pwl_rd"), lm::Variant(int32_t(2)), kAssign, nullptr);
    EXPECT_TRUE(doc.IsParameterWritable(0x20005));
    doc.answers.documentAccessLevel = 3;
    EXPECT_FALSE(doc.IsParameterWritable(0x20005));
    // The document's level holds back writing only; reading still goes by "pwl_rd".
    EXPECT_TRUE(doc.IsParameterReadable(0x20005));
    // Without "pwl_wr" a parameter needs level 10.
    doc.answers.documentAccessLevel = -1;
    EXPECT_FALSE(doc.IsParameterWritable(0x20007));
}

TEST(InverterDocument, ActiveDataSetPrefersTheDrivesState)
{
    TestFamilyDocument doc;
    InverterParameterObjectVector& vector = *doc.GetParameterVector();
    // With neither parameter present the answer is data set 0.
    EXPECT_EQ(0, doc.GetActiveDataSet());
    // A value of 3 isn't accepted as a data set and gives 0, while the 2 set next is returned as
    // it is.
    vector.CreateAndSetProperty(0x2008A, wxT("value"), lm::Variant(int32_t(3)), kAssign, nullptr);
    EXPECT_EQ(0, doc.GetActiveDataSet());
    vector.SetProperty(0x2008A, wxT("value"), lm::Variant(int32_t(2)), kAssign, nullptr);
    EXPECT_EQ(2, doc.GetActiveDataSet());
    // Once 0x700C2 has a value it wins: the result is its 1, although 0x2008A still says 2.
    vector.CreateAndSetProperty(0x700C2, wxT("value"), lm::Variant(int32_t(1)), kAssign, nullptr);
    EXPECT_EQ(1, doc.GetActiveDataSet());
}

// ---- Oscilloscope ----

TEST(InverterDocument, ScopeModelIsBuiltOnce)
{
    TestFamilyDocument doc;
    lmx::ScopeData* first = doc.CreateScopeData(500, 2);
    ASSERT_NE(nullptr, first);
    // The second request returns the same object and its 1000 samples and 4 channels have no
    // effect, because the document has no port. Pages that hold the first pointer can go on using
    // it.
    EXPECT_EQ(first, doc.CreateScopeData(1000, 4));
    EXPECT_EQ(500u, doc.GetScopeRawData()->GetMaxNoOfSamples());
    EXPECT_EQ(2u, doc.GetScopeRawData()->GetNoOfChannels());
    EXPECT_EQ(0, doc.GetScopeRawData()->GetInvalidId());
    EXPECT_EQ(lmx::ScopeData::StateIdle, first->GetState());
    EXPECT_TRUE(doc.HasOscilloscope());
}

// A store made before the document had a port (a file's recording, a page
// shown offline) gets an input ring once the document has one: at once when
// it is empty, else when the recording is dropped. The channels stay.
TEST(InverterDocument, AStoreMadeWithoutAPortGetsAnInputRingOnceThereIsOne)
{
    for (const bool holdsRecording : {false, true}) {
        SCOPED_TRACE(holdsRecording ? "with a recording" : "empty");
        TestFamilyDocument doc;
        lmx::ScopeData* data = doc.CreateScopeData(500, 2);
        // Id and scale of channel 0 are set before the store is rebuilt, so the checks at the end
        // show whether they survive it.
        data->SetChannelId(0, 0x20001);
        data->SetChannelScaleRaw(2.5, 0);
        if (holdsRecording) {
            const double sample[] = {1.0, 2.0};
            // Written straight into the store, since AddSample refuses samples while there is no
            // input ring. The sample has one value for each of the two channels.
            ASSERT_TRUE(data->GetRawData().GetStore().AppendAt(sample, 2, 130000000000000000));
            data->SetState(lmx::ScopeData::StateFinished);
        }
        EXPECT_EQ(doc.GetScopeRawData()->GetInput().GetCapacity(), 0u);
        std::vector<double> values{1.0};
        EXPECT_FALSE(doc.GetScopeRawData()->AddSample(values)) << "nothing records without a ring";

        // Setting the port doesn't rebuild anything that these checks rely on; the next
        // CreateScopeData is the call that asks for 1000 samples and 4 channels.
        doc.SetDevicePort(DevicePort(wxT("serial.zsp:COM1")));
        EXPECT_EQ(doc.CreateScopeData(1000, 4), data) << "the pages keep their model";
        if (holdsRecording) {
            EXPECT_EQ(doc.GetScopeRawData()->GetInput().GetCapacity(), 0u) << "the recording stays until dropped";
            EXPECT_EQ(data->GetNoOfSamples(), 1u);
            // Both steps belong to dropping a recording: the data is emptied and the state goes
            // back to idle. No further CreateScopeData follows, yet the ring has to exist
            // afterwards.
            data->ClearData();
            doc.SetScopeState(lmx::ScopeData::StateIdle);
        }
        EXPECT_EQ(doc.GetScopeRawData()->GetInput().GetCapacity(), 1000u);
        // The sizes are those of the second request in both rounds. With a recording in the store,
        // the document has to remember them until it is dropped.
        EXPECT_EQ(data->GetMaxNoOfSamples(), 1000u);
        EXPECT_EQ(data->GetNoOfChannels(), 4u);
        EXPECT_EQ(data->GetState(), lmx::ScopeData::StateIdle);
        EXPECT_EQ(data->GetChannelId(0), 0x20001u);
        EXPECT_DOUBLE_EQ(data->GetChannelScaleRaw(0), 2.5);
        // Channel 1 was never given an id, and growing from 2 to 4 channels must not make it
        // valid.
        EXPECT_FALSE(data->IsChannelValid(1));
        EXPECT_TRUE(doc.GetScopeRawData()->AddSample(values));
    }
}

// Prepares a document that has a port and a running thread and is recording, which is what
// StopScope needs to send its command. The sleeper replaces the real wait between two looks at the
// state, so the tests run without delay and can count the looks or act in the middle of them.
class StopScope : public testing::Test {
protected:
    void SetUp() override
    {
        doc.answers.comThread = true;
        doc.SetDevicePort(DevicePort(wxT("serial.zsp:COM1")));
        doc.CreateScopeData(100, 1);
        doc.SetScopeState(lmx::ScopeData::StateRecording);
        doc.SetSleeper([this](unsigned ms) {
            ++sleeps;
            // The wait asked for is 50 ms, so the forty looks of the next but one test stand for
            // 40 * 50 = 2000 ms.
            EXPECT_EQ(50u, ms);
        });
    }

    TestFamilyDocument doc;
    int sleeps = 0;
};

TEST_F(StopScope, EndsAsSoonAsTheThreadReportsTheStop)
{
    // The thread runs the stop command after two looks and reports it.
    doc.onCall = [](const TestFamilyDocument::Call& call) {
        // Other hooks may run as well, so only this one has its argument checked.
        if (call.name == "SendScopeCommand") {
            EXPECT_EQ(InverterDocument::ScopeStop, call.args.at(0));
        }
    };
    int looks = 0;
    // Takes the place of the fixture's sleeper, so sleeps isn't counted in this test.
    doc.SetSleeper([&](unsigned) {
        if (++looks == 2)
            doc.GetScopeNotifier()->OnScopeStopped(0);
    });
    doc.StopScope();
    EXPECT_EQ(2, looks);
    // The report carries success but no sample was recorded, so the state is idle and not
    // finished. No events are delivered by the test: StopScope has to notice the stop by itself.
    EXPECT_EQ(lmx::ScopeData::StateIdle, doc.GetScopeData()->GetState());
    EXPECT_EQ(1u, doc.CountCalls("SendScopeCommand"));
}

TEST_F(StopScope, GivesUpAfterFortyLooksAndMarksTheRecordingFinished)
{
    // Nobody reports the stop here. The loop has to end on its own, or the caller would hang with
    // a thread that no longer answers.
    doc.StopScope();
    EXPECT_EQ(40, sleeps);
    // Giving up leaves StateFinished even with no sample recorded, so the document doesn't stay in
    // StateRecording.
    EXPECT_EQ(lmx::ScopeData::StateFinished, doc.GetScopeData()->GetState());
}

TEST_F(StopScope, DoesNothingWhenNotRecordingOrOffline)
{
    // Each condition is tried alone: first a thread but no recording, then a recording but no
    // thread. Either one is enough to send nothing and not wait.
    doc.SetScopeState(lmx::ScopeData::StateFinished);
    doc.StopScope();
    doc.SetScopeState(lmx::ScopeData::StateRecording);
    doc.answers.comThread = false;
    doc.StopScope();
    EXPECT_EQ(0u, doc.CountCalls("SendScopeCommand"));
    EXPECT_EQ(0, sleeps);
}

TEST(InverterDocument, ScopeEventsMoveTheRecordingAndReachTheListeners)
{
    TestFamilyDocument doc;
    // The port comes before CreateScopeData so that the store gets its input ring; without it the
    // AddSample below would be refused.
    doc.SetDevicePort(DevicePort(wxT("serial.zsp:COM1")));
    lmx::ScopeData* scope = doc.CreateScopeData(100, 1);
    OszilliscopeEventNotifier* notifier = doc.GetScopeNotifier();
    NotificationRecorder panel;
    // One recorder is registered in two ways: as scope listener it gets results under
    // kScopeResultEventId, and under event id 5 it hears of changed settings and data.
    doc.RegisterScopeListener(&panel);
    doc.RegisterListener(&panel, 5, InverterDocument::kIdInternalScopeSettings);
    doc.RegisterListener(&panel, 5, InverterDocument::kIdInternalScopeData);

    notifier->OnScopeStarted(0);
    DeliverPostedEvents();
    EXPECT_EQ(lmx::ScopeData::StateRecording, scope->GetState());
    // An error during recording is reported but doesn't end it; only a stop or a failed start
    // changes the state.
    notifier->OnScopeError(3);
    DeliverPostedEvents();
    EXPECT_EQ(lmx::ScopeData::StateRecording, scope->GetState());
    std::vector<double> sample{1.0};
    // This one sample decides the state after the stop: with data it is StateFinished, without any
    // it is StateIdle.
    doc.GetScopeRawData()->AddSample(sample);
    notifier->OnScopeStopped(7);
    DeliverPostedEvents();
    EXPECT_EQ(lmx::ScopeData::StateFinished, scope->GetState());
    // A start that fails takes the finished recording back to idle. The two reports that follow
    // are delivered together with it.
    notifier->OnScopeStarted(4205);
    notifier->OnScopeStatusRead();
    notifier->OnScopeInfoRead();
    DeliverPostedEvents();
    EXPECT_EQ(lmx::ScopeData::StateIdle, scope->GetState());

    // Compared as a whole, so order and number count. No entry has the result 0 under
    // kScopeResultEventId: the successful start at the beginning wasn't reported.
    EXPECT_EQ((Notifications{{InverterDocument::kScopeResultEventId, 0, InverterDocument::ErrorOffline},
                             {InverterDocument::kScopeResultEventId, 0, InverterDocument::ErrorComThread},
                             {5, int(InverterDocument::kIdInternalScopeSettings), 0},
                             {5, int(InverterDocument::kIdInternalScopeData), 0}}),
              panel.received);
}

TEST(InverterDocument, StopWithoutSamplesReportsTheResultEvenOnSuccess)
{
    TestFamilyDocument doc;
    // There is no port and thus no input ring, so the store is sure to be empty when the stop
    // arrives.
    doc.CreateScopeData(100, 1);
    doc.SetScopeState(lmx::ScopeData::StateRecording);
    NotificationRecorder panel;
    doc.RegisterScopeListener(&panel);
    doc.GetScopeNotifier()->OnScopeStopped(0);
    DeliverPostedEvents();
    EXPECT_EQ(lmx::ScopeData::StateIdle, doc.GetScopeData()->GetState());
    // The result 0 is sent although nothing failed. With no samples there is no finished recording
    // to show, so this tells the listener that the recording has ended.
    EXPECT_EQ((Notifications{{InverterDocument::kScopeResultEventId, 0, 0}}), panel.received);
}

} // namespace
