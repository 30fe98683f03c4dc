// A second-family drive worked the way a user works it, against the stand-in
// drive-support library beside the test program: the state field of the
// status bar, the manual control of the control page (override boxes, the
// setpoint slider, the run buttons) running the simulated motor, a trip and
// its acknowledgement, and a parameter written and confirmed.
#include "src/documents/solmaradevicedocument.h"

#include "common.wx/lmxcheckbox.h"
#include "common.wx/lmxparameterkeys.h"
#include "src/cockpit/controlitemonoff.h"
#include "src/cockpit/controlitemsetpoint.h"
#include "src/cockpit/controlmainpanel.h"
#include "common.wx/lmxscopedata.h"
#include "core/lmscoperawdata.h"
#include "src/base/appservices.h"
#include "src/base/brandtexts.h"
#include "src/kit/inverterview.h"
#include "src/scope/oscilloscopeframe.h"
#include "src/scope/oscilloscopemenu.h"
#include "src/scope/scopeprompts.h"
#include "src/shell/appsession.h"
#include "src/shell/mainframe/mainframe.h"
#include "src/shell/mainframe/menurules.h"
#include "tests/src/scope/scopesession_support.h"
#include "tests/src/scope/scopewindows_support.h"
#include "tests/src/cockpit/setpoint_support.h"
#include "tests/src/shell/brandoverride_support.h"
#include "tests/support/closedocuments.h"
#include "tests/support/controlwarninganswer.h"
#include "tests/support/eventpump.h"
#include "tests/support/loadedlibrary.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/screenshot.h"
#include "tests/support/testfamilydocument.h"
#include "tools/axlebridge/axsim.h"

#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using lmtest::DeliverUntil;
using lmtest::Settle;
using lmx::ParameterId;

constexpr auto kAssign = lmx::PropertyMap::SetMode::AssignOrCreate;
constexpr ParameterId kStateWord = 0x70058;
constexpr ParameterId kSpeed = 0x70101;
constexpr ParameterId kSetpoint = 0xD005D;
constexpr ParameterId kRunCommand = 0xD005E;
// The motor's rated voltage, 0 to 500 V on the stand-in's standard drive.
constexpr ParameterId kParameter = 0x20007;
// The actual value whose display range follows it.
constexpr ParameterId kShownVoltage = 0x60007;
const wxString kValue = wxT("value");

class OnScreenDocument : public SolmaraDeviceDocument {
public:
    using InverterDocument::SetConnectionState;
};

class SolmaraDriveOnScreen : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_library.IsLoaded()) << m_library.Error();
        ASSERT_EQ(Sim<decltype(AxSim_Reset)>("AxSim_Reset")(), 0);
        // The motor ramps only when the test moves the drive's clock on.
        ASSERT_EQ(Sim<decltype(AxSim_UseManualClock)>("AxSim_UseManualClock")(1), 0);
        m_brand.Set(wxT("Device2"), wxT("Drive S"));
        SetAccessLevel(4);
        document = std::make_unique<OnScreenDocument>();
        ASSERT_TRUE(document->OnOpenDocument(wxT("serial.axleassist:COM1[1]")));
        ASSERT_TRUE(DeliverUntil([&] { return document->IsConnected(); }));
        document->SetConnectionState(InverterDocument::StateReady);
        document->RegisterListener(&stateReplies, 1, kStateWord);
        auto& vector = *document->GetParameterVector();
        setpointtest::AddSetpointValue(*document, kSetpoint);
        vector.SetProperty(kSetpoint, wxT("unit"), lm::Variant(L"Hz"), kAssign, nullptr);
        vector.SetProperty(kSetpoint, wxT("label"), lm::Variant(L"PC set-point"), kAssign, nullptr);
        document->AddControlValue(0, kRunCommand, lm::Variant(false));
        vector.SetProperty(kRunCommand, wxT("label"), lm::Variant(L"Run"), kAssign, nullptr);

        frame = new wxFrame(nullptr, wxID_ANY, wxT("control"), wxPoint(20, 20), wxSize(900, 640));
        frame->SetSizer(new wxBoxSizer(wxVERTICAL));
        stateField = new wxTextCtrl(frame, wxID_ANY, wxString(), wxDefaultPosition, wxSize(300, -1), wxTE_READONLY);
        frame->GetSizer()->Add(stateField, 0, wxALL, 5);
        page = setpointtest::ShowControlPage(document.get(), frame);
    }
    void TearDown() override
    {
        if (frame)
            frame->Destroy();
        Settle();
        if (document)
            document->UnregisterListener(&stateReplies);
        document.reset();
        Sim<decltype(AxSim_UseManualClock)>("AxSim_UseManualClock")(0);
        SetAccessLevel(2);
    }

    template <typename F>
    F* Sim(const char* name)
    {
        F* function = m_library.Bind<F>(name);
        EXPECT_NE(function, nullptr) << name;
        return function;
    }

    template <typename Kind>
    Kind* ItemOf(ParameterId id) const
    {
        for (ControlItem* item : page->GetItems())
            if (item->GetValueId() == id)
                return dynamic_cast<Kind*>(item);
        return nullptr;
    }

    // Moves the drive's clock on and reads its state until the condition holds.
    bool PollUntil(const std::function<bool()>& condition)
    {
        for (int i = 0; i < 100 && !condition(); ++i) {
            Sim<decltype(AxSim_AdvanceClock)>("AxSim_AdvanceClock")(100);
            const size_t before = stateReplies.received.size();
            document->RequestValue(kStateWord);
            DeliverUntil([&] { return stateReplies.received.size() > before; });
            document->ShowActualState(stateField);
        }
        return condition();
    }

    wxColour Background() const { return stateField->GetBackgroundColour(); }

    lmtest::LoadedLibrary m_library{lmtest::BesideTestProgram("libAxlebridge.so")};
    lmtest::BrandOverride m_brand;
    // Answers the manual-control warning with Continue.
    lmtest::MessageRecorder messages{wxID_FORWARD};
    lmtest::ControlWarningAnswer warning;
    lmtest::NotificationRecorder stateReplies;
    std::unique_ptr<OnScreenDocument> document;
    wxFrame* frame = nullptr;
    wxTextCtrl* stateField = nullptr;
    ControlMainPanel* page = nullptr;
};

// The state field: each state's text and colour while connected; a state word
// the drive cannot have clears it and is reported once per document.
TEST_F(SolmaraDriveOnScreen, TheStateFieldShowsEachStateInItsColour)
{
    const wxColour colours[] = {{244, 197, 66}, {0, 255, 0},     {255, 0, 0},  {152, 255, 152}, {128, 255, 255},
                                {0, 255, 255},  {128, 255, 255}, {255, 64, 0}, {255, 128, 0}};
    auto& vector = *document->GetParameterVector();
    for (uint32_t state = 0; state < 9; ++state) {
        SCOPED_TRACE(state);
        vector.CreateAndSetProperty(kStateWord, kValue, lm::Variant(double(state)), kAssign, nullptr);
        document->ShowActualState(stateField);
        EXPECT_EQ(stateField->GetValue(), document->GetIndexText(static_cast<int>(state)));
        EXPECT_EQ(Background(), colours[state]);
        EXPECT_EQ(stateField->GetForegroundColour(), *wxBLACK);
    }
    EXPECT_EQ(messages.Count(), 0u);
    vector.CreateAndSetProperty(kStateWord, kValue, lm::Variant(9.0), kAssign, nullptr);
    for (int refresh = 0; refresh < 3; ++refresh) {
        document->ShowActualState(stateField);
        EXPECT_EQ(stateField->GetValue(), wxString());
        EXPECT_EQ(Background(), *wxWHITE);
    }
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_TRUE(messages.LastMessage().StartsWith(wxT("E99998"))) << messages.LastMessage();

    // Not connected: "Device disconnected", light grey on white, whatever the state word says.
    OnScreenDocument offline;
    offline.UseVariant(false);
    offline.GetParameterVector()->CreateAndSetProperty(kStateWord, kValue, lm::Variant(2.0), kAssign, nullptr);
    for (int refresh = 0; refresh < 2; ++refresh) {
        offline.ShowActualState(stateField);
        EXPECT_EQ(stateField->GetValue(), wxT("Device disconnected"));
        EXPECT_EQ(stateField->GetForegroundColour(), *wxLIGHT_GREY);
        EXPECT_EQ(Background(), *wxWHITE);
    }
    lmtest::SaveScreenshot(frame, wxT("solmara_state_disconnected"));
    offline.GetParameterVector()->SetProperty(kStateWord, kValue, lm::Variant(12.0), kAssign, nullptr);
    offline.ShowActualState(stateField);
    EXPECT_EQ(messages.Count(), 2u) << "another document reports it once too";
}

// The cockpit runs the simulated motor: the setpoint and the run command under
// manual override; the speed shows in 0x70101 and the state field says it runs.
// A trip shows state 2 in red, the reset clears it, and a reset the drive
// refuses says so.
TEST_F(SolmaraDriveOnScreen, ManualControlRunsTheMotorAndATripIsAcknowledged)
{
    auto* setpoint = ItemOf<ControlItemPCSetpoint>(kSetpoint);
    auto* run = ItemOf<ControlItemPCOnOff>(kRunCommand);
    ASSERT_NE(setpoint, nullptr);
    ASSERT_NE(run, nullptr);
    setpointtest::Tick(setpoint->GetOverrideBox());
    setpointtest::Press(setpoint->GetSlider(), '5');
    Settle();
    EXPECT_DOUBLE_EQ(document->GetPropertyDouble(kSetpoint, kValue, 0), 50);
    setpointtest::Tick(run->GetOverrideBox());
    setpointtest::Click(run->GetStartButton());
    Settle();
    EXPECT_TRUE(document->GetPropertyBool(kRunCommand, kValue, false));
    ASSERT_TRUE(PollUntil([&] { return document->GetPropertyDouble(kSpeed, kValue, 0) > 0; }));
    EXPECT_EQ(document->GetPropertyULong(kStateWord, kValue, 99), 1u);
    EXPECT_EQ(stateField->GetValue(), document->GetIndexText(1));
    EXPECT_EQ(Background(), wxColour(0, 255, 0));
    lmtest::SaveScreenshot(frame, wxT("solmara_manual_control_running"));

    // A trip: the motor coasts, the state shows red.
    ASSERT_EQ(Sim<decltype(AxSim_SetFault)>("AxSim_SetFault")(1, 7), 0);
    ASSERT_TRUE(PollUntil([&] { return document->GetPropertyULong(kStateWord, kValue, 99) == 2; }));
    EXPECT_EQ(Background(), wxColour(255, 0, 0));
    EXPECT_EQ(document->GetPropertyDouble(kSpeed, kValue, -1), 0);
    // The trip under manual override takes the run command back at the next update.
    ASSERT_TRUE(PollUntil([&] { return !document->GetPropertyBool(kRunCommand, kValue, true); }));
    EXPECT_TRUE(run->GetStopButton()->GetValue());
    EXPECT_FALSE(run->GetStartButton()->GetValue());
    lmtest::SaveScreenshot(frame, wxT("solmara_manual_control_tripped"));

    // Acknowledging resets the drive.
    const size_t before = messages.Count();
    ASSERT_TRUE(document->AcknowledgeError(nullptr));
    ASSERT_TRUE(PollUntil([&] { return document->GetPropertyULong(kStateWord, kValue, 99) != 2; }));
    EXPECT_EQ(messages.Count(), before) << messages.LastMessage();

    // A reset the drive refuses, replying to the document.
    ASSERT_EQ(Sim<decltype(AxSim_SetFault)>("AxSim_SetFault")(1, 7), 0);
    ASSERT_EQ(Sim<decltype(AxSim_ForceResult)>("AxSim_ForceResult")("ResetDrive", 5, 1), 0);
    ASSERT_TRUE(document->AcknowledgeError(nullptr));
    ASSERT_TRUE(DeliverUntil([&] { return messages.Count() > before; }));
    EXPECT_EQ(messages.LastMessage(), wxT("E906 Control failed!"));
}

// A parameter edited with auto-write reaches the drive and comes back unmodified.
TEST_F(SolmaraDriveOnScreen, AWrittenParameterComesBackUnmodified)
{
    document->GetParameterVector()->CreateAndSetProperty(kParameter, kValue, lm::Variant(400.0), kAssign, nullptr);
    lmtest::NotificationRecorder window;
    ASSERT_EQ(document->SetParameterProperty(kParameter, kValue, lm::Variant(380.0), true, &window, 11), 0);
    EXPECT_TRUE(document->IsPropertyModified(kParameter, kValue));
    ASSERT_TRUE(DeliverUntil([&] { return !window.received.empty(); }));
    EXPECT_EQ(window.received.front().id, static_cast<int>(kParameter));
    EXPECT_EQ(window.received.front().extra, 0);
    EXPECT_FALSE(document->IsPropertyModified(kParameter, kValue));
    // Confirmed by the drive, the voltage sets the display range of its actual value.
    EXPECT_DOUBLE_EQ(document->GetPropertyDouble(kShownVoltage, lmx::kKeyScaleHi, 0), 380 * 1.2);
    EXPECT_DOUBLE_EQ(document->GetPropertyDouble(kShownVoltage, lmx::kKeyScaleLo, 0), -380 * 1.2);
    // The drive holds the value: a read gives it back.
    document->GetParameterVector()->SetProperty(kParameter, kValue, lm::Variant(0.0), kAssign, nullptr);
    ASSERT_TRUE(document->RequestValue(kParameter));
    ASSERT_TRUE(DeliverUntil([&] { return document->GetPropertyDouble(kParameter, kValue, 0) == 380; }));
    EXPECT_FALSE(document->IsPropertyModified(kParameter, kValue));
    EXPECT_EQ(messages.Count(), 0u) << messages.LastMessage();
}

// ---- The online oscilloscope ----

class SolmaraScopeRecording : public scopetest::ScopeSessionTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_library.IsLoaded()) << m_library.Error();
        ASSERT_EQ(m_library.Bind<decltype(AxSim_Reset)>("AxSim_Reset")(), 0);
        m_brand.OfferSecondFamily();
    }
    void TearDown() override
    {
        m_messages.SetAnswer(wxID_CLOSE);
        ScopeSessionTest::TearDown();
    }

    lmtest::LoadedLibrary m_library{lmtest::BesideTestProgram("libAxlebridge.so")};
    lmtest::BrandOverride m_brand;
};

// The speed (0x70101) and an actual value recorded for 1 s by the thread's own
// sampling; the recording is saved from the frame's menu and reopens.
TEST_F(SolmaraScopeRecording, TheOnlineScopeRecordsASecondThatSavesAndReopens)
{
    InverterDocument* drive = Open(wxT("serial.axleassist:COM1[1]"));
    ASSERT_NE(drive, nullptr) << m_messages.LastMessage() << " documents: " << m_manager->GetDocumentsVector().size();
    ASSERT_TRUE(DeliverUntil([&] { return drive->GetConnectionState() == InverterDocument::StateReady; }))
        << m_messages.LastMessage();
    OscilloscopeFrame* frame = ShowScopeFrame(drive);
    ASSERT_NE(dynamic_cast<OscilloscopeFrameOnline*>(frame), nullptr);
    lmx::ScopeData* data = drive->GetScopeData();
    ASSERT_NE(data, nullptr);
    data->SetChannelId(0, static_cast<int32_t>(kSpeed));
    data->SetChannelId(1, 0x6000D);
    ASSERT_EQ(drive->SendScopeCommand(InverterDocument::ScopeStart, 1000, 20, false, false, false), 0);
    ASSERT_TRUE(DeliverUntil([&] { return data->GetState() == lmx::ScopeData::StateFinished; }))
        << data->GetState() << " " << m_messages.LastMessage();
    EXPECT_GE(drive->GetScopeRawData()->GetInput().GetWritten(), 10u);
    Settle();
    lmtest::SaveScreenshot(frame, wxT("solmara_oscilloscope_online"));

    m_saveAnswer.ok = true;
    m_saveAnswer.path = wxString::FromUTF8(m_config.Dir().File("solmara")) + wxT(".") +
                        brand::Text(brand::kScopeFileExtension);
    m_saveAnswer.directory = wxFileName(m_saveAnswer.path).GetPath();
    wxCommandEvent save(wxEVT_MENU, OscilloscopeMenu::kIdSaveScopeData);
    save.SetEventObject(frame);
    frame->GetEventHandler()->ProcessEvent(save);
    Settle();
    ASSERT_TRUE(wxFileExists(m_saveAnswer.path)) << m_messages.LastMessage();

    InverterDocument* file = Open(m_saveAnswer.path);
    ASSERT_NE(file, nullptr) << m_messages.LastMessage();
    OscilloscopeFrame* offline = ShowScopeFrame(file);
    ASSERT_NE(dynamic_cast<OscilloscopeFrameOffline*>(offline), nullptr);
    scopetest::ExpectSameRecords(*drive->GetScopeRawData(), *file->GetScopeRawData());
    lmtest::SaveScreenshot(offline, wxT("solmara_oscilloscope_reopened"));
    EXPECT_EQ(m_messages.Count(), 0u) << m_messages.LastMessage();
}

} // namespace
