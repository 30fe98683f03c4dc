// A second-family drive opened by its port text the way the program opens one:
// the second-family template makes the document, the main view gives it the
// main frame, the stand-in drive-support library beside the test program
// answers, and the frame's read command reads the parameter list and the values
// through the read dialogs and ends the read.
#include "src/documents/solmaradevicedocument.h"

#include "common.wx/lmxchoicectrl.h"
#include "common.wx/lmxcommandevent.h"
#include "common.wx/lmxrestext.h"
#include "common.wx/lmxscopedata.h"
#include "core/lmscoperawdata.h"
#include "src/comm/invertercomthread.h"
#include "src/family2/solmaracommands.h"
#include "src/family2/solmarareplyevents.h"
#include "src/kit/inverterview.h"
#include "src/service/selfcommissioning.h"
#include "src/cockpit/controlitemchoice.h"
#include "src/cockpit/controlitemtext.h"
#include "src/cockpit/mainpanelwithcontrolitems.h"
#include "src/cockpit/controlitemvaluerow.h"
#include "src/cockpit/schematicmainpanel.h"
#include "src/base/appservices.h"
#include "src/paramviews/parametergrid.h"
#include "src/paramviews/parametermainpanel.h"
#include "src/shell/panes/sidebarpanel.h"
#include "src/shell/appsession.h"
#include "src/shell/mainframe/inverterviewmain.h"
#include "src/shell/mainframe/mainframe.h"
#include "src/shell/mainframe/menurules.h"
#include "tests/src/shell/brandoverride_support.h"
#include "tests/support/closedocuments.h"
#include "tests/support/eventpump.h"
#include "tests/support/loadedlibrary.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/modaldriver.h"
#include "tests/support/screenshot.h"
#include "tests/support/testfamilydocument.h"
#include "tools/axlebridge/axsim.h"

#include <wx/app.h>
#include <wx/utils.h>
#include <wx/stattext.h>
#include <wx/timer.h>

#include <wx/dialog.h>
#include <wx/statusbr.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace {

using lmtest::Settle;
using lmtest::DeliverUntil;

// The program's second-family document, noting each connection state its views are shown.
class RecordingSolmaraDocument : public SolmaraDeviceDocument {
public:
    void UpdateAllViews(wxView* sender = nullptr, wxObject* hint = nullptr) override
    {
        const int state = GetConnectionState();
        if (states.empty() || states.back() != state)
            states.push_back(state);
        Trail() = states;
        SolmaraDeviceDocument::UpdateAllViews(sender, hint);
    }

    std::vector<int> states;
    // The states of the latest document, kept after the frame closed it.
    static std::vector<int>& Trail()
    {
        static std::vector<int> trail;
        return trail;
    }

private:
    wxDECLARE_DYNAMIC_CLASS(RecordingSolmaraDocument);
};

wxIMPLEMENT_DYNAMIC_CLASS(RecordingSolmaraDocument, SolmaraDeviceDocument);

class SolmaraDriveOpenedByPort : public testing::Test {
protected:
    SolmaraDriveOpenedByPort() : m_manager(std::make_unique<lmx::DocManager>())
    {
        m_brand.OfferSecondFamily();
        // Ahead of the program's own second-family templates: it makes the
        // document that notes its states.
        new SolmaraDocTemplate(m_manager.get(), wxT("recording"), wxT("*.sol"), wxEmptyString, wxT("sol"),
                               wxT("Recording"), wxT("Inverter View"), CLASSINFO(RecordingSolmaraDocument),
                               CLASSINFO(InverterViewMain));
        m_session = std::make_unique<AppSession>(m_manager.get());
    }
    ~SolmaraDriveOpenedByPort() override
    {
        lmtest::CloseAllDocuments(*m_manager);
        m_session.reset();
        m_manager.reset();
    }

    void SetUp() override
    {
        ASSERT_TRUE(m_library.IsLoaded()) << m_library.Error();
        ASSERT_EQ(m_library.Bind<decltype(AxSim_Reset)>("AxSim_Reset")(), 0);
    }

    RecordingSolmaraDocument* Open(const wxString& argument)
    {
        m_session->OpenFileArguments(wxArrayString(1, argument));
        const wxDocVector documents = m_manager->GetDocumentsVector();
        if (documents.empty())
            return nullptr;
        auto* document = dynamic_cast<RecordingSolmaraDocument*>(documents.back());
        m_frame = document ? dynamic_cast<MainFrame*>(document->GetDocumentWindow()) : nullptr;
        if (!m_frame)
            return nullptr;
        m_frame->Unbind(wxEVT_MENU, &SolmaraDriveOpenedByPort::OnRead, this, SolmaraDocument::kReadAllCommandId);
        m_frame->Bind(wxEVT_MENU, &SolmaraDriveOpenedByPort::OnRead, this, SolmaraDocument::kReadAllCommandId);
        const wxEventTypeTag<wxCommandEvent> textCommand(lmxEVT_COMMAND_TEXT);
        m_frame->Unbind(textCommand, &SolmaraDriveOpenedByPort::OnTextCommand, this);
        m_frame->Bind(textCommand, &SolmaraDriveOpenedByPort::OnTextCommand, this);
        return document;
    }

    // The drive opened on the port and read until it is ready; null when it
    // did not get there (the recorded message tells why).
    RecordingSolmaraDocument* OpenReady(const wxString& argument)
    {
        RecordingSolmaraDocument* document = Open(argument);
        if (document && DeliverUntil([&] { return document->GetConnectionState() == InverterDocument::StateReady; }))
            return document;
        return nullptr;
    }

    // Counts the frame's read commands; the frame itself reads the drive
    // through its read dialogs.
    void OnRead(wxCommandEvent& event)
    {
        ++m_readCommands;
        event.Skip();
    }

    void OnTextCommand(wxCommandEvent& event) { m_textCommands.push_back(event.GetString()); }

    // Closes the row's documents, discarding their changes, so that the next
    // row starts on a program without documents and without messages.
    void CloseRowsDocuments()
    {
        m_messages.SetAnswer(wxID_CLOSE);
        m_manager->CloseDocuments(true);
        Settle();
        m_messages.SetAnswer(0);
        m_messages.Clear();
    }

    lmtest::LoadedLibrary m_library{lmtest::BesideTestProgram("libAxlebridge.so")};
    lmtest::BrandOverride m_brand;
    lmtest::MessageRecorder m_messages;
    std::unique_ptr<lmx::DocManager> m_manager;
    std::unique_ptr<AppSession> m_session;
    MainFrame* m_frame = nullptr;
    int m_readCommands = 0;
    std::vector<wxString> m_textCommands;
};

TEST_F(SolmaraDriveOpenedByPort, EachVariantGoesOnlineThroughTheFramesReadDialogs)
{
    struct Row {
        const wchar_t* port;
        const wchar_t* driveIdText;
        const wchar_t* deviceName;
        bool isE;
        const char* screenshot;
    };
    const Row rows[] = {
        {L"serial.axleassist:COM1[1]", L"0x0002", L"Drive S", false, "solmaradocument_standard"},
        {L"serial.axleassist:COM1[2]", L"0x12", L"Drive E", true, "solmaradocument_e"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.port);
        m_readCommands = 0;
        RecordingSolmaraDocument* document = OpenReady(row.port);
        ASSERT_NE(document, nullptr) << m_messages.LastMessage();
        EXPECT_EQ(document->states,
                  (std::vector<int>{InverterDocument::StateOpening, InverterDocument::StateConnectingAfterOpen,
                                    InverterDocument::StateReadingDevice, InverterDocument::StateReady}));
        EXPECT_EQ(m_readCommands, 1);
        EXPECT_EQ(document->IsSolmaraE(), row.isE);
        EXPECT_EQ(document->GetPropertyText(0x50032, wxT("value"), wxString()), row.driveIdText);
        EXPECT_EQ(document->GetPropertyText(0x50020, wxT("value"), wxString()), row.deviceName);
        EXPECT_EQ(document->GetPropertyText(0x50020, wxT("label"), wxString()), wxT("Drive type"));
        // An E drive's document belongs to the E files' template from its first connect.
        EXPECT_EQ(document->GetDocumentTemplate() == m_session->GetTemplates().GetProduct3(), row.isE);
        EXPECT_TRUE(document->IsConnected());
        // The list read gave the parameters their access levels; the value read their values.
        EXPECT_NE(document->GetPropertyText(0x50006, wxT("value"), wxString()), wxString());
        EXPECT_EQ(m_messages.Count(), 0u) << m_messages.LastMessage();
        lmtest::SaveScreenshot(m_frame, wxString::FromUTF8(row.screenshot));
        // A drive that was only read holds no edits: the limits its rules derived
        // are none, so closing asks only about the file, never to write the drive.
        EXPECT_FALSE(document->HasModifiedParameters());
        m_messages.SetAnswer(wxID_CLOSE);
        m_manager->CloseDocuments(true);
        Settle();
        ASSERT_EQ(m_messages.Count(), 1u) << m_messages.LastMessage();
        EXPECT_FALSE(m_messages.LastMessage().StartsWith(wxT("There are changed parameters")))
            << m_messages.LastMessage();
        m_messages.SetAnswer(0);
        m_messages.Clear();
    }
}

bool Shows(const std::vector<wxString>& texts, const wxString& text)
{
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// Each variant opens on its own cockpit screen: the drive's speed and motor
// current and the motor's ratings, each named and with its value; My Controls
// starts with the drive's speed.
TEST_F(SolmaraDriveOpenedByPort, TheCockpitAndMyControlsShowTheDrivesOwnValuesWithTheirNames)
{
    struct Row {
        const wchar_t* port;
        const wchar_t* screen;
        const char* screenshot;
    };
    const Row rows[] = {
        {L"serial.axleassist:COM1[1]", L"cockpit2.xml", "solmara_cockpit_standard"},
        {L"serial.axleassist:COM1[2]", L"cockpit3.xml", "solmara_cockpit_e"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.port);
        RecordingSolmaraDocument* document = OpenReady(row.port);
        ASSERT_NE(document, nullptr) << m_messages.LastMessage();
        Settle();
        EXPECT_EQ(document->GetSchematicFile().GetFullName(), row.screen);
        m_frame->ShowDocumentSchematicPage();
        Settle();
        auto* page = dynamic_cast<SchematicMainPanel*>(m_frame->GetCurrentPage());
        ASSERT_NE(page, nullptr);
        std::vector<wxString> names;
        size_t values = 0;
        for (ControlItem* item : page->GetItems()) {
            auto* text = dynamic_cast<ControlItemText*>(item);
            if (text == nullptr || !text->IsShown())
                continue;
            EXPECT_FALSE(text->GetShownText().empty());
            names.push_back(text->GetShownText());
            values += text->GetShownText().find_first_of(wxT("0123456789")) != wxString::npos ? 1 : 0;
        }
        for (const wxChar* name : {wxT("Speed"), wxT("Motor current"), wxT("Motor rated voltage"),
                                   wxT("Motor rated current"), wxT("Motor rated speed")})
            EXPECT_TRUE(Shows(names, name)) << name;
        EXPECT_FALSE(Shows(names, wxT("Rated voltage")));
        EXPECT_EQ(values, 5u);
        // Whole numbers name their units as fractions do.
        EXPECT_TRUE(Shows(names, wxT("400 V")));
        EXPECT_TRUE(std::any_of(names.begin(), names.end(), [](const wxString& text) {
            return text.EndsWith(wxT(" 1/min"));
        }));

        auto* sideBar = dynamic_cast<SideBarPanel*>(m_frame->GetSideBar());
        ASSERT_NE(sideBar, nullptr);
        const auto& items = sideBar->GetItems();
        const auto speed = std::find_if(items.begin(), items.end(),
                                        [](ControlItem* item) { return item->GetValueId() == 0x70101; });
        ASSERT_NE(speed, items.end());
        auto* speedRow = dynamic_cast<ValueRowItem*>(*speed);
        ASSERT_NE(speedRow, nullptr);
        ASSERT_NE(speedRow->GetLabelText(), nullptr);
        EXPECT_EQ(speedRow->GetLabelText()->GetLabel(), wxT("Speed"));
        lmtest::SaveScreenshot(m_frame, wxString::FromUTF8(row.screenshot));

        CloseRowsDocuments();
    }
}

// The self-commissioning on each variant: its start parameter set to 1, the
// drive measures (state 5), returns to 0, the wizard finishes and the values the
// measurement set are read anew.
TEST_F(SolmaraDriveOpenedByPort, TheSelfCommissioningWizardFollowsTheDrivesMeasurementToTheEnd)
{
    enum class Start { Measured, Ignored, Late };
    const struct {
        const wchar_t* port;
        std::vector<lmx::ParameterId> measured;
        const char* screenshot;
        // Ignored: the drive answers the start and never measures; late: it
        // measures only after the wizard gave up.
        Start start;
    } rows[] = {
        {L"serial.axleassist:COM1[1]", {0x20037, 0x20038, 0x20039}, "selfcommissioning_solmara_active",
         Start::Measured},
        {L"serial.axleassist:COM1[2]", {0x60011}, "selfcommissioning_solmara_e_active", Start::Measured},
        {L"serial.axleassist:COM1[1]", {}, "selfcommissioning_solmara_ignored", Start::Ignored},
        {L"serial.axleassist:COM1[1]", {}, "selfcommissioning_solmara_late", Start::Late},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.port);
        RecordingSolmaraDocument* document = OpenReady(row.port);
        ASSERT_NE(document, nullptr) << m_messages.LastMessage();
        // The measurement lasts until the test moves the drive's clock on.
        ASSERT_EQ(m_library.Bind<decltype(AxSim_UseManualClock)>("AxSim_UseManualClock")(1), 0);
        const auto stateWord = [&] { return document->GetPropertyULong(selfcom::kStateWordId, wxT("value"), 99); };
        bool sawMeasuring = false;
        const bool startIgnored = row.start != Start::Measured;
        // The wizard's time moves only when the test moves it.
        auto now = std::chrono::steady_clock::now();
        lmtest::ModalDriver driver({[&](wxDialog* dialog) {
            auto* wizard = dynamic_cast<SelfCommissioning*>(dialog);
            ASSERT_NE(wizard, nullptr);
            wizard->SetClock([&now] { return now; });
            // The wizard's own ticks, one in ten passes, while the replies are delivered.
            const auto tickUntil = [wizard](const std::function<bool()>& condition) {
                int pass = 0;
                return DeliverUntil([&] {
                    if (pass++ % 10 == 0)
                        wizard->OnTick();
                    return condition();
                });
            };
            const auto on = [wizard](SelfCommissioning::Page page) {
                return wizard->GetCurrentPage() == wizard->GetPage(page);
            };
            const auto next = [wizard] {
                lmtest::PressButton(wizard, wxID_FORWARD);
                Settle();
            };
            const auto nextEnabled = [wizard] { return wizard->FindWindow(wxID_FORWARD)->IsEnabled(); };
            next();
            ASSERT_TRUE(tickUntil([&] { return on(SelfCommissioning::Release) && nextEnabled(); })) << stateWord();
            next();
            ASSERT_TRUE(tickUntil([&] { return on(SelfCommissioning::Standstill) && nextEnabled(); })) << stateWord();
            next();
            ASSERT_TRUE(on(SelfCommissioning::Start));
            if (startIgnored) {
                ASSERT_EQ(m_library.Bind<decltype(AxSim_ForceResult)>("AxSim_ForceResult")(
                              "WriteSingleParameterToDrive", 0, 1),
                          0);
            }
            next();
            if (startIgnored) {
                // However many states the drive reports within the start time, the wizard waits.
                ASSERT_TRUE(tickUntil([&] { return on(SelfCommissioning::ProcessActive); }));
                lmtest::NotificationRecorder reports;
                document->RegisterListener(&reports, 1, selfcom::kStateWordId);
                EXPECT_TRUE(tickUntil([&] { return reports.received.size() >= 8; }));
                document->UnregisterListener(&reports);
                ASSERT_TRUE(on(SelfCommissioning::ProcessActive)) << wizard->GetErrorText();
                // The run is not reported finished: after the start time without a measurement it has failed.
                now += SelfCommissioning::kTimeToStartMeasuring;
                ASSERT_TRUE(tickUntil([&] { return on(SelfCommissioning::Error); })) << stateWord();
                EXPECT_EQ(wizard->GetErrorText(), wxT("ERROR:\nThe Inverter Self Commissioning cannot be activated.\n"
                                                      "The drive took the start command but shows no measurement."));
                if (row.start == Start::Ignored) {
                    lmtest::SaveScreenshot(wizard, wxString::FromUTF8(row.screenshot));
                    lmtest::PressButton(wizard, wxID_CANCEL);
                    return;
                }
                // The drive measures after all: the wizard shows it and follows it.
                ASSERT_EQ(m_library.Bind<decltype(AxSim_SetState)>("AxSim_SetState")(1, 5), 0);
            }
            ASSERT_TRUE(tickUntil([&] { return on(SelfCommissioning::ProcessActive) && stateWord() == 5; }))
                << stateWord() << " " << wizard->GetErrorText();
            sawMeasuring = true;
            lmtest::SaveScreenshot(wizard, wxString::FromUTF8(row.screenshot));
            ASSERT_EQ(m_library.Bind<decltype(AxSim_AdvanceClock)>("AxSim_AdvanceClock")(4000), 0);
            if (row.start == Start::Late) {
                ASSERT_EQ(m_library.Bind<decltype(AxSim_SetState)>("AxSim_SetState")(1, -1), 0);
            }
            ASSERT_TRUE(tickUntil([&] { return on(SelfCommissioning::Done); })) << stateWord();
            next();
        }});
        // The values the measurement sets, read anew when the run has ended.
        const std::vector<lmx::ParameterId>& measured = row.measured;
        std::vector<double> before;
        for (lmx::ParameterId id : measured)
            before.push_back(document->GetPropertyDouble(id, wxT("value"), -1.0));
        const bool finished = RunSelfCommissioning(document, m_frame);
        m_library.Bind<decltype(AxSim_UseManualClock)>("AxSim_UseManualClock")(0);
        EXPECT_EQ(sawMeasuring, row.start != Start::Ignored);
        EXPECT_EQ(finished, row.start != Start::Ignored);
        for (size_t i = 0; i < measured.size(); ++i) {
            const auto changed = [&] { return document->GetPropertyDouble(measured[i], wxT("value"), -1.0) != before[i]; };
            EXPECT_TRUE(DeliverUntil(changed))
                << std::hex << measured[i] << " still " << before[i];
        }
        EXPECT_EQ(m_messages.Count(), 0u) << m_messages.LastMessage();
        // Closing the online drive without changed parameters asks only about the file.
        CloseRowsDocuments();
    }
}

// The frame lets a document whose connect ended go; its states and message remain.
TEST_F(SolmaraDriveOpenedByPort, ADriveOfNeitherFamilyEndsTheConnect)
{
    m_library.Bind<decltype(AxSim_SetDriveId)>("AxSim_SetDriveId")(1, 0x0100);
    RecordingSolmaraDocument::Trail().clear();
    ASSERT_NE(Open(wxT("serial.axleassist:COM1[1]")), nullptr);
    lmtest::SaveScreenshot(m_frame, wxT("solmaradocument_connecting"));
    const auto ended = [] {
        const std::vector<int>& trail = RecordingSolmaraDocument::Trail();
        return !trail.empty() && trail.back() == InverterDocument::StateEnded;
    };
    ASSERT_TRUE(DeliverUntil(ended));
    EXPECT_EQ(RecordingSolmaraDocument::Trail(),
              (std::vector<int>{InverterDocument::StateOpening, InverterDocument::StateConnectingAfterOpen,
                                InverterDocument::StateFailed, InverterDocument::StateEnded}));
    // The document's reason comes first; the frame then reports the failed load.
    ASSERT_GE(m_messages.Count(), 1u);
    EXPECT_EQ(m_messages.Messages().front().message, wxT("E414 Invalid device!"));
    EXPECT_EQ(m_readCommands, 0);
}

// A connect that never answers ends by its time-out, which may come while a
// dialog the user opened meanwhile runs: a box then would stand over that
// dialog, so the time-out is said in the frame's status line, not in a box.
TEST_F(SolmaraDriveOpenedByPort, AConnectTimingOutWhileADialogRunsSaysSoInTheStatusLine)
{
    const auto hold = m_library.Bind<decltype(AxSim_Hold)>("AxSim_Hold");
    ASSERT_EQ(hold("ReadDriveID", 1), 0);
    RecordingSolmaraDocument::Trail().clear();
    ASSERT_NE(Open(wxT("serial.axleassist:COM1[1]")), nullptr);
    ASSERT_EQ(m_library.Bind<decltype(AxSim_WaitForHeldCall)>("AxSim_WaitForHeldCall")("ReadDriveID", 5000), 1);
    const auto ended = [] {
        const std::vector<int>& trail = RecordingSolmaraDocument::Trail();
        return !trail.empty() && trail.back() == InverterDocument::StateEnded;
    };
    std::vector<wxString> boxesOverTheDialog;
    {
        wxDialog opened(m_frame, wxID_ANY, wxT("Download"));
        lmtest::ModalDriver driver({[&](wxDialog* running) {
            EXPECT_TRUE(lmtest::YieldUntil(ended, SolmaraDocument::kConnectTimeoutMs + 10000));
            lmtest::YieldUntil([] { return false; }, 500); // what the end posted arrives
            for (const auto& box : m_messages.Messages())
                boxesOverTheDialog.push_back(box.message);
            running->EndModal(wxID_OK);
        }});
        EXPECT_EQ(opened.ShowModal(), wxID_OK);
    }
    ASSERT_EQ(hold("ReadDriveID", 0), 0);
    // Neither the time-out nor the failed load that follows it: the status
    // line says the last of them.
    for (const wxString& box : boxesOverTheDialog)
        EXPECT_TRUE(!box.Contains(wxT("E100")) && !box.Contains(wxT("E122"))) << box;
    ASSERT_NE(m_frame->GetStatusBar(), nullptr);
    EXPECT_EQ(m_frame->GetStatusBar()->GetStatusText(), wxT("E122 Cannot load data from Device!"));
    CloseRowsDocuments();
}

// A read that fails right after the connect ends the connect: the parameter
// list, or a value the drive keeps refusing (the box is answered with Abort).
TEST_F(SolmaraDriveOpenedByPort, AFailedReadAfterTheConnectEndsIt)
{
    struct Row {
        const char* function;
        const wchar_t* messageStart;
    };
    const Row rows[] = {
        {"ReadParameterListFromDrive", L"Reading parameter list failed!\n"},
        {"ReadSingleParameterFromDrive", L"Reading parameter failed!\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.function);
        m_readCommands = 0;
        m_messages.Clear();
        ASSERT_EQ(m_library.Bind<decltype(AxSim_Reset)>("AxSim_Reset")(), 0);
        ASSERT_EQ(m_library.Bind<decltype(AxSim_ForceResult)>("AxSim_ForceResult")(row.function, 5, -1), 0);
        m_messages.SetAnswer(wxID_ABORT);
        RecordingSolmaraDocument::Trail().clear();
        ASSERT_NE(Open(wxT("serial.axleassist:COM1[1]")), nullptr);
        const auto ended = [] {
            const std::vector<int>& trail = RecordingSolmaraDocument::Trail();
            return !trail.empty() && trail.back() == InverterDocument::StateEnded;
        };
        ASSERT_TRUE(DeliverUntil(ended)) << m_messages.LastMessage();
        EXPECT_EQ(m_readCommands, 1);
        ASSERT_GE(m_messages.Count(), 1u);
        EXPECT_TRUE(m_messages.Messages().front().message.StartsWith(row.messageStart))
            << m_messages.Messages().front().message;
        m_messages.SetAnswer(0);
        m_manager->CloseDocuments(true);
        Settle();
    }
}

// Another drive answers at the reconnect: the port goes to a new document.
TEST_F(SolmaraDriveOpenedByPort, ADifferentSerialNumberAsksTheFrameToOpenThePortAnew)
{
    RecordingSolmaraDocument* document = Open(wxT("serial.axleassist:COM1[1]"));
    ASSERT_NE(document, nullptr);
    ASSERT_TRUE(DeliverUntil([&] { return document->GetConnectionState() == InverterDocument::StateReady; }));
    const wxString serial = document->GetPropertyText(0x50006, wxT("value"), wxString());
    document->Disconnect();
    ASSERT_EQ(m_library.Bind<decltype(AxSim_SetSerialNumber)>("AxSim_SetSerialNumber")(1, L"OTHER-1"), 0);
    ASSERT_TRUE(document->Connect(wxT("serial.axleassist:COM1[1]")));
    ASSERT_TRUE(DeliverUntil([&] { return !document->HasDevicePort(); }));
    EXPECT_EQ(m_textCommands, (std::vector<wxString>{wxT("deviceconnect(serial.axleassist:COM1[1])")}));
    EXPECT_EQ(document->GetPropertyText(0x50006, wxT("value"), wxString()), serial);
    EXPECT_EQ(m_messages.Count(), 0u) << m_messages.LastMessage();
    lmtest::SaveScreenshot(m_frame, wxT("solmaradocument_otherdrive"));
}

// The recording lives in the document: a thread made by a reconnect records
// into the same store, so Start records again after Disconnect and Connect.
TEST_F(SolmaraDriveOpenedByPort, ADriveRecordsAgainAfterADisconnectAndReconnect)
{
    RecordingSolmaraDocument* document = Open(wxT("serial.axleassist:COM1[1]"));
    ASSERT_NE(document, nullptr);
    ASSERT_TRUE(DeliverUntil([&] { return document->GetConnectionState() == InverterDocument::StateReady; }));
    lmx::ScopeData* data = document->CreateScopeData(10000, 4);
    ASSERT_NE(data, nullptr);
    data->SetChannelId(0, 0x70101);
    const auto recordAndStop = [&] {
        EXPECT_EQ(document->SendScopeCommand(InverterDocument::ScopeStart, 60000, 20, false, false, false), 0);
        const bool recorded = DeliverUntil([&] {
            return data->GetState() == lmx::ScopeData::StateRecording &&
                   document->GetScopeRawData()->GetInput().GetWritten() >= 5;
        });
        EXPECT_EQ(document->SendScopeCommand(InverterDocument::ScopeStop, 0, 0, false, false, false), 0);
        return recorded &&
               DeliverUntil([&] { return data->GetState() == lmx::ScopeData::StateFinished; });
    };
    ASSERT_TRUE(recordAndStop()) << "state " << data->GetState();

    document->Disconnect();
    ASSERT_TRUE(document->Connect(wxT("serial.axleassist:COM1[1]")));
    ASSERT_TRUE(DeliverUntil([&] { return document->IsConnected(); }));
    EXPECT_TRUE(recordAndStop()) << "state " << data->GetState();
    EXPECT_EQ(m_messages.Count(), 0u) << m_messages.LastMessage();
}

// The drive's state on the Actual Values page is named and reads by the name
// the status bar gives it, on each variant, for the drive's own state and a trip.
TEST_F(SolmaraDriveOpenedByPort, TheActualValuesPageNamesTheDrivesState)
{
    constexpr lmx::ParameterId kStateWord = 0x70058;
    struct Row {
        const wchar_t* port;
        int32_t address;
        const char* screenshot;
    };
    const Row rows[] = {
        {L"serial.axleassist:COM1[1]", 1, "solmara_actualvalues_state_standard"},
        {L"serial.axleassist:COM1[2]", 2, "solmara_actualvalues_state_e"},
    };
    const auto setState = m_library.Bind<decltype(AxSim_SetState)>("AxSim_SetState");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.port);
        RecordingSolmaraDocument* document = OpenReady(row.port);
        ASSERT_NE(document, nullptr) << m_messages.LastMessage();
        const auto named = [document](uint32_t number) {
            return wxString::Format(wxT("%u: "), number) + document->GetParameterTemplates()->GetIndexText(number);
        };
        m_frame->ShowActualValuesPage();
        Settle();
        auto* page = dynamic_cast<MainPanelWithControlItems*>(m_frame->GetCurrentPage());
        ASSERT_NE(page, nullptr);
        ControlItemWithChoice* stateRow = nullptr;
        for (ControlItem* item : page->GetItems())
            if (auto* choice = dynamic_cast<ControlItemWithChoice*>(item); choice && item->GetValueId() == kStateWord)
                stateRow = choice;
        ASSERT_NE(stateRow, nullptr) << "the drive's state is shown without the names of its states";
        EXPECT_EQ(stateRow->GetLabelText()->GetLabel(), wxT("Drive state"));
        lmx::ChoiceCtrl* state = stateRow->GetChoice();
        const uint32_t first = document->GetPropertyULong(kStateWord, wxT("value"), 99);
        EXPECT_EQ(state->GetShownText(), named(first));

        // The drive trips; the frame's one-second timer reads its state, without waiting a second.
        ASSERT_EQ(setState(row.address, 2), 0);
        wxTimer timer(m_frame, cmd::Timer);
        wxTimerEvent tick(timer);
        m_frame->GetEventHandler()->ProcessEvent(tick);
        ASSERT_TRUE(DeliverUntil([&] { return state->GetShownText() == wxT("2: Tripped"); }))
            << state->GetShownText();
        EXPECT_EQ(named(2), wxT("2: Tripped"));
        lmtest::SaveScreenshot(m_frame, wxString::FromUTF8(row.screenshot));

        ASSERT_EQ(setState(row.address, -1), 0);
        CloseRowsDocuments();
    }
}

// The skip band shows in the grid in the unit of the speeds beside it, on each variant.
TEST_F(SolmaraDriveOpenedByPort, TheGridShowsTheSkipBandInTheSpeedUnit)
{
    struct Row {
        const wchar_t* port;
        int group;
        std::vector<lmx::ParameterId> skipBand;
        lmx::ParameterId maximumSpeed;
        const char* screenshot;
    };
    const Row rows[] = {
        {L"serial.axleassist:COM1[1]", 1, {0x2001A, 0x2001B}, 0x20001, "solmara_grid_skip_band_standard"},
        {L"serial.axleassist:COM1[2]", 2, {0x200D8, 0x200D9, 0x200DB, 0x200DC}, 0x20065, "solmara_grid_skip_band_e"},
    };
    // The standard drive's skip band is for the extended level; the start level is back however the test ends.
    struct ExtendedLevel {
        ExtendedLevel() { SetAccessLevel(3); }
        ~ExtendedLevel() { SetAccessLevel(2); }
    } extended;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.port);
        RecordingSolmaraDocument* document = OpenReady(row.port);
        ASSERT_NE(document, nullptr) << m_messages.LastMessage();
        m_frame->ShowParameterPage(row.group);
        Settle();
        auto* page = dynamic_cast<ParameterMainPanel*>(m_frame->GetCurrentPage());
        ASSERT_NE(page, nullptr);
        ParameterGrid* grid = page->GetGrid();
        const int value = grid->FindColumn(wxT("value"));
        ASSERT_GE(value, 0);
        const wxString unit = document->GetPropertyText(row.maximumSpeed, wxT("unit"), wxString());
        EXPECT_EQ(unit, wxT("Hz"));
        for (lmx::ParameterId id : row.skipBand) {
            SCOPED_TRACE(wxString::Format(wxT("0x%X"), id).utf8_string());
            const int at = grid->FindRow(id);
            ASSERT_GE(at, 0);
            EXPECT_TRUE(grid->GetCellValue(at, value).EndsWith(wxT(" ") + unit)) << grid->GetCellValue(at, value);
        }
        lmtest::SaveScreenshot(m_frame, wxString::FromUTF8(row.screenshot));

        CloseRowsDocuments();
    }
}

} // namespace
