// The online oscilloscope panel with the drive's own oscilloscope, end to end:
// a "GD" drive on a pseudo-terminal (the fake drive with its scope record and
// its memory of five buffers), the program's first-family document and
// thread, and the panel beside the diagram, clicked the way a user clicks it.
// What reaches the drive is read back from the drive's log.
#include "src/scope/oscilloscopecontrolpanelonline.h"

#include "common.wx/lmxchoicectrl.h"
#include "common.wx/lmxparameterkeys.h"
#include "common.wx/lmxpopupwindow.h"
#include "common.wx/lmxscopedata.h"
#include "common.wx/lmxspinbutton.h"
#include "common.wx/lmxunittextctrl.h"
#include "src/comm/zspdatatypes.h"
#include "src/scope/oscilloscopediagrampanel.h"
#include "src/scope/oscilloscopemenu.h"
#include "tests/src/comm/connecteddrive_support.h"
#include "tests/src/comm/dravonthreadtest_support.h"
#include "tests/src/scope/scopewindows_support.h"
#include "tests/support/eventpump.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/screenshot.h"
#include "tests/support/testfamilydocument.h"
#include "src/base/appservices.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/sizer.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using OnlinePanel = OscilloscopeControlPanelOnline;
using Panel = OscilloscopeControlPanel;
using zsptest::Exchange;
constexpr auto kAssign = lmx::PropertyMap::SetMode::AssignOrCreate;

constexpr uint16_t kScopeTable = 80; // the settings table of a "GD" drive
constexpr uint32_t kBase = 0x00200000;
constexpr uint32_t kOff = 0xFFFFFFFF; // a channel off, as the drive numbers signals from 0
constexpr uint32_t kOldest = 1500;
constexpr float kTimeStep = 0.125f; // time-base units between two values
constexpr uint32_t kOff1 = 1, kOff3 = 3;

float TimeBase(uint32_t i)
{
    return static_cast<float>((i + 2000 - kOldest) % 2000) * kTimeStep;
}
float UDirect(uint32_t i)
{
    return static_cast<float>(100.0 * std::sin(2 * M_PI * i / 500.0));
}
float DcVoltage(uint32_t i)
{
    return static_cast<float>(300.0 + 20.0 * std::cos(2 * M_PI * i / 400.0));
}

// Buffer 0 the time base, buffers 1 to 4 channels 0 to 3; the buffers of the
// channels that are off hold values that must never show.
std::vector<std::vector<float>> DriveMemory()
{
    std::vector<std::vector<float>> buffers(5, std::vector<float>(2000, 7777.0f));
    for (uint32_t i = 0; i < 2000; ++i) {
        buffers[0][i] = TimeBase(i);
        buffers[1][i] = UDirect(i);
        buffers[3][i] = DcVoltage(i);
    }
    return buffers;
}

uint32_t WordAt(const Exchange& exchange, size_t word)
{
    return ZSP::GetLE32(exchange.payload.data() + 4 * word);
}

// What a user does with the panel: the timer's tick, a button, the mode's check box.
class PanelUser {
protected:
    void Tick()
    {
        wxTimerEvent event(m_panel->GetTimer());
        m_panel->ProcessWindowEvent(event);
    }

    wxButton* Button(int id) const { return dynamic_cast<wxButton*>(m_panel->FindWindow(id)); }
    wxCheckBox* ModeBox() const { return dynamic_cast<wxCheckBox*>(m_panel->FindWindow(Panel::ID_INTERNAL_SCOPE_ACTIVE)); }

    void Press(int id) { scopetest::PressShownButton(m_panel, id); }

    void SetModeBox(bool checked)
    {
        wxCheckBox* box = ModeBox();
        ASSERT_TRUE(box->IsShownOnScreen());
        ASSERT_TRUE(box->IsEnabled());
        box->SetValue(checked);
        wxCommandEvent event(wxEVT_CHECKBOX, Panel::ID_INTERNAL_SCOPE_ACTIVE);
        event.SetEventObject(box);
        event.SetInt(checked ? 1 : 0);
        box->ProcessWindowEvent(event);
        lmtest::Settle();
    }

    OnlinePanel* m_panel = nullptr;
};

class InternalScopeOnADrive : public testing::Test, public zsptest::ConnectedDriveHarness, public PanelUser {
protected:
    void SetUp() override
    {
        ConnectDocument({{zsptest::MakeParameter(0x45, "Drive", 5.0f)}}, 2);
        ASSERT_FALSE(HasFatalFailure());
        InverterParameterObjectVector& vector = *m_document->GetParameterVector();
        vector.Create(0x5000C, nullptr);
        vector.SetProperty(0x5000C, lmx::kKeyValue, lm::Variant(std::wstring(L"GD")), kAssign, nullptr);
        // Signals 5 and 9 on channels 0 and 2 (one lower on the wire), trigger 1, prescaler 10.
        m_drive.SetInternalScope(kScopeTable, {0, kBase, kOldest}, {0, 0, 4, kOff, 8, kOff, 1, 0, 10});
        m_drive.SetInternalScopeMemory(kBase, DriveMemory());
        m_data = m_document->CreateScopeData(393216, 4);
        ASSERT_NE(m_data, nullptr);

        m_window = new wxFrame(nullptr, wxID_ANY, wxT("Oscilloscope"), wxDefaultPosition, wxSize(1100, 1000));
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        m_panel = new OnlinePanel(m_data, m_document.get(), m_window);
        m_diagram = new OscilloscopeDiagramPanel(m_data, m_document.get(), m_window);
        row->Add(m_panel, 0, wxEXPAND);
        row->Add(m_diagram, 1, wxEXPAND);
        m_window->SetSizer(row);
        m_panel->Show();
        m_diagram->Show();
        m_window->Show();
        m_window->Layout();
        // The test ticks the panel itself.
        m_panel->GetTimer().Stop();
        lmtest::Settle();
        m_drive.ClearLog();
    }
    void TearDown() override
    {
        if (m_window) {
            m_window->DestroyChildren();
            m_window->Destroy();
            lmtest::Settle();
        }
        DisconnectDocument();
    }

    // Lets the thread's replies arrive and be delivered for a short while.
    static void Drain()
    {
        for (int i = 0; i < 5; ++i) {
            lmtest::Settle();
            wxMilliSleep(20);
        }
        lmtest::Settle();
    }

    // One tick and the delivery of the status it asked for.
    void PollStatus()
    {
        const size_t before = StatusReads();
        Tick();
        ASSERT_TRUE(lmtest::DeliverUntil([&] { return StatusReads() > before; }));
        Drain();
    }

    size_t StatusReads() const
    {
        size_t count = 0;
        for (const Exchange& exchange : Exchanges())
            count += exchange.op == 'r' && exchange.where == kScopeTable;
        return count;
    }

    std::vector<Exchange> Writes() const
    {
        std::vector<Exchange> writes;
        for (const Exchange& exchange : Exchanges())
            if (exchange.op == 'w' && exchange.where == kScopeTable)
                writes.push_back(exchange);
        return writes;
    }

    std::vector<Exchange> BlockReads() const
    {
        std::vector<Exchange> reads;
        for (const Exchange& exchange : Exchanges())
            if (exchange.op == 'R')
                reads.push_back(exchange);
        return reads;
    }

    // Enters the mode and waits for the first status to set it up.
    void EnterMode()
    {
        SetModeBox(true);
        Tick();
        ASSERT_TRUE(lmtest::DeliverUntil([&] { return m_panel->IsInternalLayoutSet(); }));
        lmtest::Settle();
    }

    void WaitForReadoutEnd()
    {
        // Each block is asked for when the one before has arrived: the loop
        // runs as often as the replies come.
        // The status poll resumes when the last reply has been handled.
        ASSERT_TRUE(lmtest::YieldUntil(
            [&] { return !m_panel->IsReadingInternalScope() && m_panel->GetTimer().IsRunning(); }, 30000))
            << BlockReads().size() << " blocks read";
        // From here the test ticks the panel itself again.
        m_panel->GetTimer().Stop();
    }

    std::string ChannelName(uint32_t channel) const
    {
        return std::string(m_data->GetChannelInfo(channel).GetName().utf8_str());
    }

    lmtest::MessageRecorder m_messages;
    scopetest::ConfigStore m_store;
    lmx::ScopeData* m_data = nullptr;
    wxFrame* m_window = nullptr;
    OscilloscopeDiagramPanel* m_diagram = nullptr;
};

TEST_F(InternalScopeOnADrive, TickingTheBoxPollsTheStatusAndTheChannelsFollowTheFirstAnswer)
{
    const size_t normalSignals = m_panel->GetSignalList().size();
    SetModeBox(true);
    EXPECT_FALSE(Button(OnlinePanel::ID_START_STOP_RESET)->IsShown());
    EXPECT_TRUE(Exchanges().empty()) << "nothing is sent before the first tick";

    Tick();
    // Until the drive has answered, the choices stay those of normal mode,
    // and the channels show none of them.
    EXPECT_FALSE(m_panel->IsInternalLayoutSet());
    EXPECT_EQ(m_panel->GetSignalList().size(), normalSignals);
    for (const Panel::ChannelControls& controls : m_panel->GetChannelControls())
        EXPECT_TRUE(controls.signal->GetShownText().empty()) << controls.signal->GetShownText();
    ASSERT_TRUE(lmtest::DeliverUntil([&] { return m_panel->IsInternalLayoutSet(); }));
    EXPECT_EQ(StatusReads(), 1u);
    ASSERT_EQ(m_panel->GetSignalList().size(), 34u);
    EXPECT_EQ(m_panel->GetSignalList().back().id, 0u);

    const struct {
        lmx::ParameterId id;
        const char* name;
        int32_t choice;
    } channels[] = {{0x1A0005, "U_direct", 4}, {0, "Off", 33}, {0x1A0009, "dc_voltage", 8}, {0, "Off", 33}};
    for (uint32_t c = 0; c < 4; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(m_data->GetChannelId(c), channels[c].id);
        EXPECT_EQ(ChannelName(c), channels[c].name);
        EXPECT_EQ(m_panel->GetChannelControls()[c].signal->GetValue(), channels[c].choice);
    }
    // Every tick asks once more.
    for (size_t n = 2; n <= 4; ++n) {
        Tick();
        ASSERT_TRUE(lmtest::DeliverUntil([&] { return StatusReads() == n; }));
    }
    lmtest::Settle();
    EXPECT_TRUE(Button(OnlinePanel::ID_INTERNAL_GET_DATA)->IsShownOnScreen());
    EXPECT_FALSE(m_panel->FindWindow(Panel::ID_DURATION)->IsShownOnScreen());
    EXPECT_TRUE(m_panel->FindWindow(Panel::ID_PRESCALER)->IsShownOnScreen());
    lmtest::SaveScreenshot(m_window, wxT("scope_internal_mode"));
    EXPECT_EQ(m_messages.Count(), 0u) << m_messages.LastMessage();
}

// A drive that lacks the two signals a first-family panel starts with
// (fresh settings): those channels are Off with their scale fields empty, and
// each channel the drive's own oscilloscope then switches on starts at one
// unit per division, not at a scale left from a signal it never showed.
// Every status read refused: the panel shows nothing of the drive's
// oscilloscope it was not told (no channel's signal, no scale) and nothing
// that acts on it can be pressed; the refusal is said once. Once the drive
// answers, the channels show its signals and Start sends what they show.
TEST_F(InternalScopeOnADrive, ARefusedStatusShowsUnknownIsSaidOnceAndStartSendsWhatIsShown)
{
    fakedrive::FaultRule refused;
    refused.match.operation = fakedrive::FaultMatch::Operation::Read;
    refused.match.table = kScopeTable;
    refused.fault = {fakedrive::Fault::DeviceError, 0x01, -1};
    m_drive.AddFault(refused);
    SetModeBox(true);
    for (size_t n = 1; n <= 3; ++n) {
        Tick();
        ASSERT_TRUE(lmtest::DeliverUntil([&] { return StatusReads() == n; }));
        Drain();
    }
    EXPECT_FALSE(m_panel->IsInternalLayoutSet());
    for (const Panel::ChannelControls& controls : m_panel->GetChannelControls()) {
        EXPECT_TRUE(controls.signal->GetShownText().empty()) << controls.signal->GetShownText();
        EXPECT_FALSE(controls.signal->IsEnabled());
        EXPECT_TRUE(controls.scale->GetLabel().empty()) << controls.scale->GetLabel();
    }
    for (int id : {OnlinePanel::ID_INTERNAL_CONFIGURE, OnlinePanel::ID_INTERNAL_START_STOP,
                   OnlinePanel::ID_INTERNAL_PAUSE_PLAY, OnlinePanel::ID_INTERNAL_GET_DATA}) {
        EXPECT_TRUE(Button(id)->IsShownOnScreen()) << id;
        EXPECT_FALSE(Button(id)->IsEnabled()) << id;
    }
    ASSERT_EQ(m_messages.Count(), 1u);
    EXPECT_NE(m_messages.LastMessage().Find(wxT("Oscilloscope")), wxNOT_FOUND) << m_messages.LastMessage();
    EXPECT_TRUE(Writes().empty());
    lmtest::SaveScreenshot(m_window, wxT("scope_internal_status_refused"));

    m_drive.ClearFaults();
    PollStatus();
    ASSERT_TRUE(m_panel->IsInternalLayoutSet());
    const wxString shown[] = {wxT("U_direct"), wxT("Off"), wxT("dc_voltage"), wxT("Off")};
    for (uint32_t c = 0; c < 4; ++c)
        EXPECT_EQ(m_panel->GetChannelControls()[c].signal->GetShownText(), shown[c]) << c;
    Press(OnlinePanel::ID_INTERNAL_START_STOP);
    ASSERT_TRUE(lmtest::DeliverUntil([&] { return Writes().size() == 1; }));
    const Exchange written = Writes().back();
    ASSERT_EQ(written.payload.size(), 36u);
    EXPECT_EQ(WordAt(written, 0), 1u);
    EXPECT_EQ(WordAt(written, 2), 4u);
    EXPECT_EQ(WordAt(written, 3), kOff);
    EXPECT_EQ(WordAt(written, 4), 8u);
    EXPECT_EQ(WordAt(written, 5), kOff);
    EXPECT_EQ(m_messages.Count(), 1u) << m_messages.LastMessage();
}

TEST_F(InternalScopeOnADrive, ChannelsTheDriveLacksStartOffWithoutAScale)
{
    const auto& controls = m_panel->GetChannelControls();
    ASSERT_EQ(controls.size(), 4u);
    for (uint32_t c = 0; c < 4; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(m_data->GetChannelId(c), 0u);
        EXPECT_EQ(controls[c].signal->GetShownText(), wxT("Off"));
        EXPECT_TRUE(controls[c].scale->GetLabel().empty()) << controls[c].scale->GetLabel();
        EXPECT_FALSE(controls[c].scale->IsEnabled());
    }
    lmtest::SaveScreenshot(m_window, wxT("scope_fresh_settings_signals_lacking"));

    EnterMode();
    for (uint32_t c : {0u, 2u}) {
        SCOPED_TRACE(c);
        EXPECT_EQ(controls[c].scale->GetLabel(), wxT("1"));
        EXPECT_EQ(controls[c].scale->GetUnit(), wxT("V/div"));
        EXPECT_DOUBLE_EQ(m_data->GetChannelScale(c), 1.0);
    }
    for (uint32_t c : {1u, 3u})
        EXPECT_TRUE(controls[c].scale->GetLabel().empty()) << c;
    lmtest::SaveScreenshot(m_window, wxT("scope_fresh_settings_internal_mode"));
    EXPECT_EQ(m_messages.Count(), 0u) << m_messages.LastMessage();
}

TEST_F(InternalScopeOnADrive, TheButtonsFollowTheRunAndPauseFlagsAndTheDrivesState)
{
    EnterMode();
    const struct {
        uint32_t run, pause, state;
        const char* startStop;
        bool pauseEnabled;
        const char* pauseLabel;
        bool getData, modeBox;
    } steps[] = {
        {0, 0, 0, "&Start", false, "Pause", true, true},
        {1, 0, 1, "&Stop", true, "Pause", false, false},
        {1, 1, 2, "&Stop", true, "Play", false, false},
        {1, 1, 0, "&Stop", true, "Pause", true, true},
        {0, 0, 4, "&Start", false, "Pause", true, false},
        {0, 1, 5, "&Start", false, "Play", true, true},
        {0, 0, 3, "&Start", false, "Pause", false, false},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(testing::Message() << "run " << s.run << " pause " << s.pause << " state " << s.state);
        m_drive.SetInternalScope(kScopeTable, {s.state, kBase, 0}, {s.run, s.pause, 4, kOff, 8, kOff, 1, 0, 10});
        const size_t before = StatusReads();
        Tick();
        ASSERT_TRUE(lmtest::DeliverUntil([&] {
            return StatusReads() > before && Button(OnlinePanel::ID_INTERNAL_START_STOP)->GetLabel() ==
                                                 wxString::FromUTF8(s.startStop) &&
                   Button(OnlinePanel::ID_INTERNAL_PAUSE_PLAY)->GetLabel() == wxString::FromUTF8(s.pauseLabel) &&
                   Button(OnlinePanel::ID_INTERNAL_GET_DATA)->IsEnabled() == s.getData;
        }));
        EXPECT_EQ(Button(OnlinePanel::ID_INTERNAL_PAUSE_PLAY)->IsEnabled(), s.pauseEnabled);
        EXPECT_EQ(m_panel->GetInternalNextCommand(), s.run == 1 ? 2 : 1);
        EXPECT_EQ(m_panel->FindWindow(Panel::ID_TIME_SCALE)->IsEnabled(), s.getData);
        EXPECT_EQ(ModeBox()->IsEnabled(), s.modeBox);
        EXPECT_TRUE(Button(OnlinePanel::ID_INTERNAL_START_STOP)->IsEnabled());
    }
    // No channel with a signal: nothing to start.
    m_drive.SetInternalScope(kScopeTable, {0, kBase, 0}, {0, 0, kOff, kOff, kOff, kOff, 1, 0, 10});
    Tick();
    ASSERT_TRUE(lmtest::DeliverUntil([&] { return !Button(OnlinePanel::ID_INTERNAL_START_STOP)->IsEnabled(); }));
}

TEST_F(InternalScopeOnADrive, ConfigureStartPauseAndStopSendTheScopeDataSettings)
{
    EnterMode();
    // The user sets trigger source, threshold and prescaler in the configuration box.
    lmx::ChoiceCtrl* trigger = dynamic_cast<lmx::ChoiceCtrl*>(m_panel->FindWindow(Panel::ID_TRIGGER_SOURCE));
    ASSERT_NE(trigger, nullptr);
    lmx::PopupWindowOKEvent pick(lm::Variant(int32_t {2}), lmx::PopupWindow::ConfirmedByEnter);
    trigger->ProcessWindowEvent(pick);
    lmtest::Settle();
    for (int id : {Panel::ID_PRESCALER_SPIN, Panel::ID_PRESCALER_SPIN, Panel::ID_THRESHOLD_SPIN}) {
        wxWindow* spin = m_panel->FindWindow(id);
        wxSpinEvent up(wxEVT_SPIN_UP, id);
        up.SetEventObject(spin);
        spin->ProcessWindowEvent(up);
    }
    const int source = m_data->GetTriggerSource();
    const double threshold = m_data->GetTriggerThreshold();
    const int prescaler = m_data->GetPrescaler();
    EXPECT_EQ(source, 2);
    EXPECT_EQ(prescaler, 5);

    m_drive.ClearLog();
    // The drive keeps what it was sent; the poll before each press brings the
    // run and pause flags that the buttons go by.
    const struct {
        int button;
        int command;
        uint32_t run, pause; // as written
    } presses[] = {
        {OnlinePanel::ID_INTERNAL_CONFIGURE, 6, 0, 0},
        {OnlinePanel::ID_INTERNAL_START_STOP, 1, 1, 0},
        {OnlinePanel::ID_INTERNAL_PAUSE_PLAY, 4, 1, 1},
        {OnlinePanel::ID_INTERNAL_PAUSE_PLAY, 4, 1, 0},
        {OnlinePanel::ID_INTERNAL_START_STOP, 2, 0, 0},
    };
    size_t writes = 0;
    for (const auto& p : presses) {
        SCOPED_TRACE(p.command);
        PollStatus();
        Press(p.button);
        ASSERT_TRUE(lmtest::DeliverUntil([&] { return Writes().size() == writes + 1; }));
        const Exchange written = Writes().back();
        ++writes;
        ASSERT_EQ(written.payload.size(), 36u);
        EXPECT_EQ(WordAt(written, 0), p.run);
        EXPECT_EQ(WordAt(written, 1), p.pause);
        EXPECT_EQ(WordAt(written, 2), 4u);
        EXPECT_EQ(WordAt(written, 3), kOff);
        EXPECT_EQ(WordAt(written, 4), 8u);
        EXPECT_EQ(WordAt(written, 5), kOff);
        EXPECT_EQ(WordAt(written, 6), static_cast<uint32_t>(source));
        EXPECT_EQ(WordAt(written, 7), ZSP::FloatToBits(static_cast<float>(threshold)));
        EXPECT_EQ(WordAt(written, 8), static_cast<uint32_t>(prescaler));
    }
    EXPECT_EQ(m_messages.Count(), 0u) << m_messages.LastMessage();
}

TEST_F(InternalScopeOnADrive, GetDataReadsTheMemoryBlockByBlockIntoTheDiagram)
{
    EnterMode();
    m_drive.ClearLog();
    Press(OnlinePanel::ID_INTERNAL_GET_DATA);
    EXPECT_TRUE(m_panel->IsReadingInternalScope());
    EXPECT_FALSE(m_panel->GetTimer().IsRunning()) << "no status poll during the readout";
    WaitForReadoutEnd();

    // Buffers 0, 1 and 3 whole; buffer 2 (channel 1 off) once, buffer 4 (channel 3 off) once, which ends it.
    const std::vector<Exchange> reads = BlockReads();
    ASSERT_EQ(reads.size(), 125u * 3 + 2);
    std::vector<uint32_t> expected;
    for (uint32_t buffer = 0; buffer < 5; ++buffer) {
        const uint32_t blocks = buffer == 2 || buffer == 4 ? 1 : 125;
        for (uint32_t block = 0; block < blocks; ++block)
            expected.push_back(kBase + buffer * 8000 + block * 64);
    }
    std::vector<uint32_t> addresses;
    for (const Exchange& read : reads) {
        addresses.push_back(read.where);
        EXPECT_EQ(read.kind, 64);
        EXPECT_EQ(read.count, 64u);
    }
    EXPECT_EQ(addresses, expected);
    EXPECT_EQ(StatusReads(), 0u);
    EXPECT_EQ(m_panel->GetInternalNextCommand(), 2);

    // A completed readout is a finished recording: it can be saved and exported.
    EXPECT_EQ(m_data->GetState(), lmx::ScopeData::StateFinished);
    {
        OscilloscopeMenu menu(m_window, m_document.get());
        wxUpdateUIEvent save(OscilloscopeMenu::kIdSaveScopeData);
        menu.OnUpdateSaveScopeData(save);
        EXPECT_TRUE(save.GetEnabled());
        wxUpdateUIEvent exportData(OscilloscopeMenu::kIdExportData);
        menu.OnUpdateExportData(exportData);
        EXPECT_TRUE(exportData.GetEnabled());
    }
    // Ring order from the oldest value on, only the channels that are on.
    m_data->UpdatePoints();
    ASSERT_EQ(m_data->GetNoOfSamples(), 2000u);
    const lm::ScopeRawData& raw = m_data->GetRawData();
    const auto first = raw.GetFirstSampleIndex();
    const std::pair<uint32_t, uint32_t> positions[] = {{0, 1500}, {499, 1999}, {500, 0}, {1999, 1499}};
    for (const auto& [n, i] : positions) {
        SCOPED_TRACE(n);
        EXPECT_DOUBLE_EQ(m_data->GetSampleValue(0, first + n), UDirect(i));
        EXPECT_DOUBLE_EQ(m_data->GetSampleValue(2, first + n), DcVoltage(i));
        EXPECT_NEAR(m_data->GetSampleTime(first + n), n * kTimeStep * 0.1, 1e-9);
    }
    for (uint32_t c : {kOff1, kOff3})
        EXPECT_EQ(m_data->GetSampleValue(c, first), 0.0);

    // The diagram shows them.
    wxTimerEvent tick(m_diagram->GetTimer());
    m_diagram->ProcessWindowEvent(tick);
    m_diagram->Refresh();
    m_diagram->Update();
    ASSERT_TRUE(lmtest::DeliverUntil([&] { return m_data->GetNoOfPoints() > 0; }));
    lmtest::Settle();
    lmtest::SaveScreenshot(m_window, wxT("scope_internal_readout"));

    // The status poll resumes.
    Tick();
    ASSERT_TRUE(lmtest::DeliverUntil([&] { return StatusReads() == 1; }));
    EXPECT_EQ(m_messages.Count(), 0u) << m_messages.LastMessage();
}

// Channel choices changed without Configure do not rename the drive's values:
// the readout names and fills the channels as the drive holds them.
TEST_F(InternalScopeOnADrive, TheReadoutNamesItsChannelsByTheDrivesConfiguration)
{
    EnterMode();
    for (const auto& [channel, choice] : {std::pair<size_t, int32_t>{0, 1}, std::pair<size_t, int32_t>{1, 2}}) {
        lmx::ChoiceCtrl* signal = m_panel->GetChannelControls()[channel].signal;
        lmx::PopupWindowOKEvent event(lm::Variant(choice), lmx::PopupWindow::ConfirmedByEnter);
        signal->ProcessWindowEvent(event);
    }
    lmtest::Settle();
    ASSERT_NE(ChannelName(0), "U_direct");
    ASSERT_NE(ChannelName(1), "Off");

    Press(OnlinePanel::ID_INTERNAL_GET_DATA);
    WaitForReadoutEnd();
    const struct {
        lmx::ParameterId id;
        const char* name;
    } channels[] = {{0x1A0005, "U_direct"}, {0, "Off"}, {0x1A0009, "dc_voltage"}, {0, "Off"}};
    for (uint32_t c = 0; c < 4; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(m_data->GetChannelId(c), channels[c].id);
        EXPECT_EQ(ChannelName(c), channels[c].name);
    }
    const auto first = m_data->GetRawData().GetFirstSampleIndex();
    EXPECT_DOUBLE_EQ(m_data->GetSampleValue(0, first), UDirect(kOldest));
    EXPECT_DOUBLE_EQ(m_data->GetSampleValue(2, first), DcVoltage(kOldest));
    EXPECT_EQ(m_messages.Count(), 0u) << m_messages.LastMessage();
}

// Signal numbers the program's table lacks and a 16-bit drive's "off" among
// known ones: each channel's values stay under its own name, an unknown
// number keeps its channel under a name of its own. A held readout cannot be
// relabelled: its channel choices stay disabled until the next Get Data or
// the mode's reset.
TEST_F(InternalScopeOnADrive, EveryChannelOfAReadoutKeepsItsOwnNameAndItsChoiceIsDisabled)
{
    // Each buffer's values tell where they came from.
    std::vector<std::vector<float>> memory(5, std::vector<float>(2000));
    for (uint32_t i = 0; i < 2000; ++i) {
        memory[0][i] = TimeBase(i);
        for (uint32_t buffer = 1; buffer < 5; ++buffer)
            memory[buffer][i] = static_cast<float>(buffer * 1000 + i % 100);
    }
    m_drive.SetInternalScopeMemory(kBase, memory);
    // Signal numbers on the wire are one lower than the program's.
    const struct {
        uint32_t wire[4];
        const char* names[4];
    } cases[] = {
        {{39, 0xFFFF, 8, 4}, {"signal 40", "Off", "dc_voltage", "U_direct"}},
        {{4, kOff, 99, 8}, {"U_direct", "Off", "signal 100", "dc_voltage"}},
        {{0xFFFF, 0xFFFE, kOff, 39}, {"Off", "signal 65535", "Off", "signal 40"}},
    };
    EnterMode();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.names[0] + std::string(", ") + c.names[1] + ", " + c.names[2] + ", " + c.names[3]);
        m_drive.SetInternalScope(kScopeTable, {0, kBase, kOldest},
                                 {0, 0, c.wire[0], c.wire[1], c.wire[2], c.wire[3], 1, 0, 10});
        PollStatus();
        Press(OnlinePanel::ID_INTERNAL_GET_DATA);
        for (const Panel::ChannelControls& controls : m_panel->GetChannelControls())
            EXPECT_TRUE(controls.signal->IsEnabled()) << "Get Data drops the readout held before";
        WaitForReadoutEnd();
        ASSERT_EQ(m_data->GetState(), lmx::ScopeData::StateFinished);
        const auto first = m_data->GetRawData().GetFirstSampleIndex();
        for (uint32_t channel = 0; channel < 4; ++channel) {
            SCOPED_TRACE(channel);
            EXPECT_EQ(ChannelName(channel), c.names[channel]);
            EXPECT_EQ(m_panel->GetChannelControls()[channel].signal->GetShownText().utf8_string(), c.names[channel]);
            const bool on = std::string(c.names[channel]) != "Off";
            EXPECT_EQ(m_data->IsChannelValid(channel), on);
            if (on) {
                EXPECT_DOUBLE_EQ(m_data->GetSampleValue(channel, first), memory[channel + 1][kOldest]);
            }
            EXPECT_FALSE(m_panel->GetChannelControls()[channel].signal->IsEnabled());
        }
    }
    lmtest::SaveScreenshot(m_window, wxT("scope_internal_unknown_signals"));

    // Leaving the mode resets: the choices are the user's again.
    SetModeBox(false);
    Tick();
    for (const Panel::ChannelControls& controls : m_panel->GetChannelControls())
        EXPECT_TRUE(controls.signal->IsEnabled());
    EXPECT_EQ(m_messages.Count(), 0u) << m_messages.LastMessage();
}

// A channel switched off and on again shows a fresh scale of one per
// division: the diagram's values at its edges follow that scale at once, not
// the scale the channel had before it was switched off.
TEST_F(InternalScopeOnADrive, AChannelSwitchedOffAndOnAgainDrawsAtTheScaleItsFieldShows)
{
    EnterMode();
    const std::vector<Panel::ChannelControls>& channels = m_panel->GetChannelControls();
    const auto pick = [&](size_t channel, int32_t choice) {
        lmx::PopupWindowOKEvent event(lm::Variant(choice), lmx::PopupWindow::ConfirmedByEnter);
        channels[channel].signal->ProcessWindowEvent(event);
        lmtest::Settle();
    };
    const auto spinUpTo = [&](size_t channel, double scale) {
        wxWindow* spin = channels[channel].scaleSpin;
        for (int n = 0; n < 10 && channels[channel].scale->GetValue() < scale; ++n) {
            wxSpinEvent up(wxEVT_SPIN_UP, spin->GetId());
            up.SetEventObject(spin);
            spin->ProcessWindowEvent(up);
        }
        ASSERT_EQ(channels[channel].scale->GetValue(), scale);
    };
    // Channels 0 and 2 hold the drive's signals; the user widens their scales.
    spinUpTo(0, 10.0);
    spinUpTo(2, 2.0);
    ASSERT_EQ(m_data->GetChannelScale(0), 10.0);
    const std::vector<OnlinePanel::SignalInfo>& signals = m_panel->GetSignalList();
    const auto off = static_cast<int32_t>(signals.size() - 1);
    int32_t uAlpha = -1;
    for (size_t i = 0; i < signals.size(); ++i)
        if (signals[i].name == wxT("U_alpha"))
            uAlpha = static_cast<int32_t>(i);
    ASSERT_GE(uAlpha, 0);
    pick(0, off);
    pick(2, off);
    for (size_t channel = 0; channel < 4; ++channel)
        pick(channel, uAlpha);

    m_diagram->Refresh();
    m_diagram->Update();
    wxBitmap picture;
    m_diagram->RenderToBitmap(picture);
    ASSERT_EQ(m_diagram->GetLegendCount(), 4);
    for (uint32_t c = 0; c < 4; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(channels[c].scale->GetValue(), 1.0);
        EXPECT_EQ(m_data->GetChannelScale(c), 1.0);
        EXPECT_EQ(m_data->GetChannelTop(c), 5.0);
        EXPECT_EQ(m_diagram->GetLegendEntry(static_cast<int>(c)).topText,
                  m_diagram->GetLegendEntry(3).topText);
        EXPECT_EQ(m_diagram->GetLegendEntry(static_cast<int>(c)).bottomText,
                  m_diagram->GetLegendEntry(3).bottomText);
    }
    EXPECT_TRUE(m_diagram->GetLegendEntry(0).topText.StartsWith(wxT("5")))
        << m_diagram->GetLegendEntry(0).topText;
    lmtest::SaveScreenshot(m_window, wxT("scope_internal_scales_follow_fields"));
    EXPECT_EQ(m_messages.Count(), 0u) << m_messages.LastMessage();
}

TEST_F(InternalScopeOnADrive, StopGetDataHandlesThePendingReplyAndAsksForNothingMore)
{
    EnterMode();
    m_drive.ClearLog();
    Press(OnlinePanel::ID_INTERNAL_GET_DATA);
    Press(OnlinePanel::ID_INTERNAL_STOP_GET_DATA);
    WaitForReadoutEnd();
    Drain();
    EXPECT_EQ(BlockReads().size(), 1u);
    EXPECT_EQ(m_data->GetNoOfSamples(), 0u);
    Tick();
    ASSERT_TRUE(lmtest::DeliverUntil([&] { return StatusReads() == 1; }));
    EXPECT_EQ(m_messages.Count(), 0u) << m_messages.LastMessage();
}

TEST_F(InternalScopeOnADrive, AFailedBlockReadEndsTheReadoutAndIsReportedOnce)
{
    EnterMode();
    m_drive.ClearLog();
    // The drive refuses the first block.
    m_drive.SetFault({fakedrive::Fault::DeviceError, 0x0B, 1});
    Press(OnlinePanel::ID_INTERNAL_GET_DATA);
    WaitForReadoutEnd();
    Drain();
    EXPECT_EQ(m_messages.Count(), 1u);
    EXPECT_EQ(BlockReads().size(), 1u);
    EXPECT_EQ(m_data->GetNoOfSamples(), 0u);
    EXPECT_EQ(m_panel->GetInternalNextCommand(), 2);

    // The panel goes on: the status poll runs and a new readout reads everything.
    Tick();
    ASSERT_TRUE(lmtest::DeliverUntil([&] { return StatusReads() >= 1; }));
    Drain();
    m_drive.ClearLog();
    Press(OnlinePanel::ID_INTERNAL_GET_DATA);
    WaitForReadoutEnd();
    EXPECT_EQ(BlockReads().size(), 125u * 3 + 2);
    m_data->UpdatePoints();
    EXPECT_EQ(m_data->GetNoOfSamples(), 2000u);
    EXPECT_EQ(m_messages.Count(), 1u) << "the same code is not shown again";
}

TEST_F(InternalScopeOnADrive, LeavingTheModeResetsAndReturnsToTheDocumentsSignals)
{
    EnterMode();
    SetModeBox(false);
    EXPECT_FALSE(m_panel->IsInternalLayoutSet());
    EXPECT_EQ(m_panel->GetSignalList().back().id, 0u);
    for (const OnlinePanel::SignalInfo& signal : m_panel->GetSignalList())
        EXPECT_NE(signal.id >> 16, 26u) << "no internal signal in normal mode";
    for (uint32_t c = 0; c < 4; ++c)
        EXPECT_EQ(m_data->GetChannelId(c), 0u) << c;
    EXPECT_TRUE(Button(OnlinePanel::ID_START_STOP_RESET)->IsShownOnScreen());
    EXPECT_FALSE(Button(OnlinePanel::ID_INTERNAL_GET_DATA)->IsShownOnScreen());
    EXPECT_TRUE(m_panel->FindWindow(Panel::ID_DURATION)->IsShownOnScreen());
    EXPECT_FALSE(m_panel->FindWindow(Panel::ID_PRESCALER)->IsShownOnScreen());
    m_drive.ClearLog();
    Tick();
    Drain();
    EXPECT_EQ(StatusReads(), 0u) << "no status poll in normal mode";
}

// The same panel over a recording test document, for what the drive cannot
// be made to do: a block request the document refuses to queue.
class InternalScopeOnATestDocument : public testing::Test, public PanelUser {
protected:
    void SetUp() override
    {
        SetAccessLevel(4);
        m_document.answers.dravon = true;
        m_document.answers.comThread = true;
        m_document.answers.kindGD = true;
        for (uint32_t c = 0; c < 4; ++c)
            m_recording.data.SetChannelId(c, 0);
        m_frame = new wxFrame(nullptr, wxID_ANY, wxT("Oscilloscope"), wxDefaultPosition, wxSize(420, 1000));
        m_frame->SetSizer(new wxBoxSizer(wxVERTICAL));
        m_panel = new OnlinePanel(&m_recording.data, &m_document, m_frame);
        m_frame->GetSizer()->Add(m_panel, 1, wxEXPAND);
        m_panel->Show();
        m_frame->Show();
        m_frame->Layout();
        m_panel->GetTimer().Stop();
        lmtest::Settle();
    }
    void TearDown() override
    {
        m_frame->DestroyChildren();
        m_frame->Destroy();
        lmtest::Settle();
        SetAccessLevel(2);
    }

    // What the document does after a status read: the records into the recording, then the notification.
    void StatusArrives(const uint32_t (&settings)[9], const uint32_t (&status)[3])
    {
        m_recording.data.SetScopeSettings(settings);
        m_recording.data.SetScopeStatus(status);
        m_document.NotifyParameterChanged(InverterDocument::kIdInternalScopeSettings);
        lmtest::Settle();
    }

    lmtest::MessageRecorder m_messages;
    scopetest::ConfigStore m_store;
    scopetest::Recording m_recording {393216, 4};
    lmtest::TestFamilyDocument m_document;
    wxFrame* m_frame = nullptr;
};

TEST_F(InternalScopeOnATestDocument, ARefusedBlockRequestEndsTheReadoutAndIsReportedOnce)
{
    SetModeBox(true);

    m_recording.data.SetTriggerSource(1);
    m_recording.data.SetTriggerThreshold(0.5);
    m_recording.data.SetPrescaler(20);
    Tick();
    const auto polls = m_document.CallsNamed("SendScopeCommandTimed");
    ASSERT_EQ(polls.size(), 1u);
    EXPECT_EQ(polls[0].args, (std::vector<double> {7, 0, 1, 0.5, 20}));
    // Settings record with the pause flag set: the next poll carries it.
    StatusArrives({0, 1, 5, 0, 0, 0, 1, 0, 20}, {0, 0x4000, 0});
    ASSERT_TRUE(m_panel->IsInternalLayoutSet());
    Tick();
    EXPECT_EQ(m_document.CallsNamed("SendScopeCommandTimed").back().args[1], 1.0);

    // A block read that nobody asked for is not taken.
    m_document.NotifyParameterChanged(InverterDocument::kIdInternalScopeData);
    lmtest::Settle();
    EXPECT_EQ(m_document.CountCalls("StartInternalScope"), 0u);

    m_document.answers.scopeResult = 4;
    Press(OnlinePanel::ID_INTERNAL_GET_DATA);
    const auto requests = m_document.CallsNamed("StartInternalScope");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].args, (std::vector<double> {0x4000, 0, 0}));
    EXPECT_FALSE(m_panel->IsReadingInternalScope());
    EXPECT_TRUE(m_panel->GetTimer().IsRunning()) << "the status poll resumes";
    EXPECT_EQ(m_panel->GetInternalNextCommand(), 2);
    EXPECT_EQ(m_messages.Count(), 1u);
    // The polls that fail with the same code do not show it again.
    m_panel->GetTimer().Stop();
    Tick();
    Tick();
    EXPECT_EQ(m_messages.Count(), 1u);
    EXPECT_EQ(m_document.CountCalls("StartInternalScope"), 1u);
}

// The status is asked only over the document's own link: while a service
// has borrowed it (or the document let go of its port for one) the poll
// pauses, and it goes on once the document has its link again.
TEST_F(InternalScopeOnATestDocument, ThePollPausesWhileTheDocumentHasNoLinkOfItsOwn)
{
    SetModeBox(true);
    m_document.answers.comThread = false;
    Tick();
    Tick();
    EXPECT_EQ(m_document.CountCalls("SendScopeCommandTimed"), 0u);
    EXPECT_EQ(m_messages.Count(), 0u) << m_messages.LastMessage();
    m_document.answers.comThread = true;
    Tick();
    EXPECT_EQ(m_document.CountCalls("SendScopeCommandTimed"), 1u);
}

} // namespace
