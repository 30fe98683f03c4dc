// A first-family drive opened by its port the way the program opens one: a
// port argument becomes a device-port text, the device template makes the
// document and the main view gives it the main frame. The fake drive answers on
// a pseudo-terminal COM alias, or over TCP on the drive's fixed port in a
// network of the test's own.
#include "src/documents/dravondevicedocument.h"

#include "common.wx/lmxrestext.h"
#include "src/shell/appsession.h"
#include "src/kit/inverterview.h"
#include "src/shell/mainframe/inverterviewmain.h"
#include "src/shell/mainframe/mainframe.h"
#include "src/kit/mainpanel.h"
#include "src/shell/mainframe/menurules.h"
#include "common.wx/lmxstatusbar.h"
#include "src/comm/dravonsimulator.h"
#include "tests/src/comm/dravonthreadtest_support.h"
#include "tests/support/closedocuments.h"
#include "tests/support/eventpump.h"
#include "tests/src/comm/zspdrive_support.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/privatenetwork.h"

#include <wx/app.h>
#include <wx/stopwatch.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {

using lmtest::Settle;
using lmtest::DeliverUntil;

// The program's device document, noting each connection state its views are shown.
class RecordingDeviceDocument : public DravonDeviceDocument {
public:
    void UpdateAllViews(wxView* sender = nullptr, wxObject* hint = nullptr) override
    {
        const int state = GetConnectionState();
        if (states.empty() || states.back() != state)
            states.push_back(state);
        DravonDeviceDocument::UpdateAllViews(sender, hint);
    }

    std::vector<int> states;

private:
    wxDECLARE_DYNAMIC_CLASS(RecordingDeviceDocument);
};

wxIMPLEMENT_DYNAMIC_CLASS(RecordingDeviceDocument, DravonDeviceDocument);

constexpr int kComPort = 7;
// A board with one controller: the connect keeps to one bus address (a board
// of type 2 selects a second one, which reopens the link).
constexpr uint8_t kBoardType = 3;
constexpr uint16_t kFirmwareWord = 0x0391;
constexpr int32_t kFirmwareVersion = 0x3005B;

// A drive that answers the connect, with a few feature bits set in each table.
void ServeConnect(fakedrive::FakeDrive& drive)
{
    zsptest::PrepareForConnect(drive, kBoardType, kFirmwareWord);
    fakedrive::Bytes features01(50, 0), features23(50, 0);
    features01[0] = 0x05;  // set 0, bits 0 and 2
    features01[25] = 0x80; // set 1, bit 7
    features23[24] = 0x01; // set 2, bit 192
    drive.SetTable(199, features01);
    drive.SetTable(200, features23);
}

class DriveOpenedByPort : public testing::Test {
protected:
    DriveOpenedByPort() : m_manager(std::make_unique<lmx::DocManager>())
    {
        // Ahead of the program's own device template, and of its kind: it makes
        // the device document that notes its states.
        new DravonDocTemplate(m_manager.get(), wxT("recording"), wxT("*.drv"), wxEmptyString, wxT("drv"),
                              wxT("Recording"), wxT("Inverter View"), CLASSINFO(RecordingDeviceDocument),
                              CLASSINFO(InverterViewMain));
        m_session = std::make_unique<AppSession>(m_manager.get());
    }
    ~DriveOpenedByPort() override
    {
        lmtest::CloseAllDocuments(*m_manager);
        m_session.reset();
        m_manager.reset();
    }

    // Opens the argument as the program opens its command line; the frame's
    // page right after the open and the read-all commands the frame receives
    // are noted.
    RecordingDeviceDocument* Open(const wxString& argument)
    {
        m_session->OpenFileArguments(wxArrayString(1, argument));
        const wxDocVector documents = m_manager->GetDocumentsVector();
        if (documents.size() != 1)
            return nullptr;
        auto* document = dynamic_cast<RecordingDeviceDocument*>(documents.front());
        m_frame = document ? dynamic_cast<MainFrame*>(document->GetDocumentWindow()) : nullptr;
        if (!m_frame)
            return nullptr;
        m_pageWhileConnecting = m_frame->GetCurrentPageName();
        // A frame that is used again for the next document counts once.
        m_frame->Unbind(wxEVT_MENU, &DriveOpenedByPort::OnReadAll, this, DravonDocument::kReadAllCommandId);
        m_frame->Bind(wxEVT_MENU, &DriveOpenedByPort::OnReadAll, this, DravonDocument::kReadAllCommandId);
        return document;
    }

    void OnReadAll(wxCommandEvent& event)
    {
        ++m_readAllCommands;
        // The frame's read runs only where a test asks for it.
        if (m_frameReads)
            event.Skip();
    }

    // The drive answered: the document went 4 -> 5 -> 7, the frame showed the
    // connection page and then the empty cockpit, and received one read-all
    // command; identity and features come from the connect reply, and no box opened.
    void ExpectConnectedAndReading(RecordingDeviceDocument* document)
    {
        ASSERT_NE(document, nullptr);
        ASSERT_TRUE(DeliverUntil([&] { return m_readAllCommands > 0; })) << m_messages.LastMessage();
        EXPECT_EQ(document->states,
                  (std::vector<int>{InverterDocument::StateOpening, InverterDocument::StateConnectingAfterOpen,
                                    InverterDocument::StateReadingDevice}));
        EXPECT_EQ(m_pageWhileConnecting, wxT("Connect"));
        EXPECT_EQ(m_frame->GetCurrentPageName(), wxT("Schematic"));
        ASSERT_NE(m_frame->GetCurrentPage(), nullptr);
        EXPECT_EQ(m_frame->GetCurrentPage()->GetDocument(), nullptr);
        EXPECT_EQ(m_readAllCommands, 1);
        EXPECT_FALSE(document->GetConnectTimer().IsRunning());
        EXPECT_TRUE(document->IsConnected());
        EXPECT_EQ(document->GetBoardType(), kBoardType);
        EXPECT_EQ(document->GetFirmwareVersion(), kFirmwareVersion);
        uint8_t block[InverterDocument::kDeviceInfoBlockSize] = {};
        document->GetDeviceInfoBlock(block);
        EXPECT_EQ(block[0], 0x05);
        EXPECT_EQ(block[32], 0x80);
        EXPECT_EQ(block[64 + 24], 0x01);
        EXPECT_EQ(m_messages.Count(), 0u) << m_messages.LastMessage();
    }

    lmtest::MessageRecorder m_messages;
    std::unique_ptr<lmx::DocManager> m_manager;
    std::unique_ptr<AppSession> m_session;
    MainFrame* m_frame = nullptr;
    wxString m_pageWhileConnecting;
    int m_readAllCommands = 0;
    bool m_frameReads = false;
};

TEST_F(DriveOpenedByPort, ASerialPortTextOrAComNameConnectsOnTheComAlias)
{
    for (const wxChar* argument : {wxT("serial.zsp:COM7"), wxT("COM7")}) {
        SCOPED_TRACE(argument);
        fakedrive::FakeDrive drive;
        ASSERT_TRUE(drive.StartPty(kComPort));
        ServeConnect(drive);
        RecordingDeviceDocument* document = Open(argument);
        ASSERT_NE(document, nullptr);
        EXPECT_EQ(document->GetTitle(), wxT("COM7"));
        ExpectConnectedAndReading(document);
        if (HasFatalFailure())
            return;
        m_manager->CloseDocuments(true);
        m_readAllCommands = 0;
        m_messages.Clear();
    }
}

TEST_F(DriveOpenedByPort, ATcpPortTextConnectsToTheDrivesPortInAPrivateNetwork)
{
    fakedrive::FakeDrive drive;
    RecordingDeviceDocument* document = nullptr;
    {
        // The drive listens, and the document's thread connects, inside the
        // private network; the test thread leaves it again at the end of the block.
        lmtest::PrivateNetwork network;
        ASSERT_TRUE(network.IsActive()) << network.Error();
        ASSERT_TRUE(drive.StartTcp(ZSP::Connection::kTcpPort));
        ServeConnect(drive);
        document = Open(wxT("tcp.zsp:?127.0.0.1"));
    }
    ExpectConnectedAndReading(document);
    EXPECT_GT(drive.RepliesSent(), 0);
}

// The connect's read-all command reads the document's read list over the
// document's own thread, the firmware version first; the end of the read makes
// the document ready with the drive's values, without a box.
TEST_F(DriveOpenedByPort, ReadEverythingAfterTheConnectMakesTheDriveReadyWithItsValues)
{
    m_frameReads = true;
    fakedrive::FakeDrive drive;
    ASSERT_TRUE(drive.StartPty(kComPort));
    ServeConnect(drive);
    drive.SetTable(9, zsptest::RecordBytes(zsptest::MakeParameter(20, "Speed", 1.5f)));
    RecordingDeviceDocument* document = Open(wxT("COM7"));
    ASSERT_NE(document, nullptr);
    ASSERT_TRUE(DeliverUntil([&] { return document->GetConnectionState() == InverterDocument::StateReady; }))
        << m_messages.LastMessage();
    EXPECT_EQ(document->states,
              (std::vector<int>{InverterDocument::StateOpening, InverterDocument::StateConnectingAfterOpen,
                                InverterDocument::StateReadingDevice, InverterDocument::StateReady}));
    EXPECT_EQ(m_readAllCommands, 1);
    EXPECT_TRUE(document->IsConnected());
    EXPECT_DOUBLE_EQ(document->GetParameterVector()->GetPropertyDouble(0x20014, wxT("value"), -1.0), 1.5);
    EXPECT_EQ(m_frame->GetCurrentPage()->GetDocument(), document);
    EXPECT_EQ(m_messages.Count(), 0u) << m_messages.LastMessage();
}

// The simulator is a file that connects: it becomes ready through the file
// reader, and its simulated connect only refreshes the views. It is never in a
// connecting or reading state and never asks the frame to read the drive.
TEST_F(DriveOpenedByPort, TheSimulatorFileIsReadyWithoutAReadOfTheDrive)
{
    RecordingDeviceDocument* document = Open(lmx::GetProgramDataDir() + wxT("/files/@SIMULATOR@.drv"));
    ASSERT_NE(document, nullptr);
    ASSERT_TRUE(DeliverUntil([&] { return document->IsConnected(); }));
    Settle();
    ASSERT_FALSE(document->states.empty());
    EXPECT_EQ(document->states.back(), InverterDocument::StateReady);
    for (int state : {InverterDocument::StateConnectingAfterOpen, InverterDocument::StateReadingDevice})
        EXPECT_EQ(std::count(document->states.begin(), document->states.end(), state), 0) << state;
    EXPECT_EQ(m_readAllCommands, 0);
    EXPECT_EQ(m_frame->GetCurrentPageName(), wxT("Schematic"));
    ASSERT_NE(m_frame->GetCurrentPage(), nullptr);
    EXPECT_EQ(m_frame->GetCurrentPage()->GetDocument(), document);
    EXPECT_EQ(m_messages.Count(), 0u) << m_messages.LastMessage();
}

// Once the simulator is ready, the frame's one-second timer keeps the status
// bar's state field filled from the simulated drive's state word.
TEST_F(DriveOpenedByPort, TheSimulatorsStateFieldFollowsItsStateEverySecond)
{
    RecordingDeviceDocument* document = Open(lmx::GetProgramDataDir() + wxT("/files/@SIMULATOR@.drv"));
    ASSERT_NE(document, nullptr);
    ASSERT_TRUE(DeliverUntil([&] { return document->GetConnectionState() == InverterDocument::StateReady; }));
    auto* bar = dynamic_cast<lmx::StatusBar*>(m_frame->GetStatusBar());
    ASSERT_NE(bar, nullptr);
    wxTextCtrl* field = bar->GetTextCtrl(field::DeviceState);
    ASSERT_NE(field, nullptr);
    // A tick as the frame's one-second timer sends it, without waiting a second.
    const auto tick = [this] {
        wxTimer timer(m_frame, cmd::Timer);
        wxTimerEvent event(timer);
        m_frame->GetEventHandler()->ProcessEvent(event);
    };
    const wxString stateText =
        document->GetParameterTemplates()->GetIndexText(static_cast<uint32_t>(DravonSimulator::GetInstance().GetState()));
    ASSERT_FALSE(stateText.empty());
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        field->ChangeValue(wxString());
        tick();
        ASSERT_TRUE(DeliverUntil([field] { return !field->GetValue().empty(); }));
        EXPECT_EQ(field->GetValue(), stateText);
        EXPECT_EQ(document->GetParameterVector()->GetPropertyLong(0x70058, wxT("value"), -1),
                  DravonSimulator::GetInstance().GetState());
    }
    EXPECT_EQ(m_messages.Count(), 0u) << m_messages.LastMessage();
}

} // namespace
