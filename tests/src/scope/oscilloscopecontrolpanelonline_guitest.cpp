// The oscilloscope control panel of a connected drive, driven the way a user
// drives it: channel choices, option boxes, the Start / Stop / Reset button
// and the time-axis spins, with the timer ticked by the test. The commands go
// to a recording test document, and end to end through the built-in simulator.
#include "src/scope/oscilloscopecontrolpanelonline.h"

#include "common.wx/lmxchoicectrl.h"
#include "common.wx/lmxmessagedialog.h"
#include "common.wx/lmxmessagehook.h"
#include "common.wx/lmxparameterkeys.h"
#include "common.wx/lmxpopupwindow.h"
#include "common.wx/lmxscopedata.h"
#include "common.wx/lmxunittextctrl.h"
#include "src/base/appservices.h"
#include "src/documents/dravondevicedocument.h"
#include "src/scope/oscilloscopediagrampanel.h"
#include "tests/src/scope/scopewindows_support.h"
#include "tests/support/eventpump.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/screenshot.h"
#include "tests/support/testfamilydocument.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/timer.h>
#include <wx/dialog.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using OnlinePanel = OscilloscopeControlPanelOnline;
using Panel = OscilloscopeControlPanel;
// Create() makes an object without the properties these helpers need, so the set mode must create
// a missing property as well as overwrite an existing one.
constexpr auto kAssign = lmx::PropertyMap::SetMode::AssignOrCreate;

// A drive document that offers a few signals for sampling.
class DriveDocument : public lmtest::TestFamilyDocument {
public:
    // The answers select the first drive family; SecondFamilyDrive turns the dravon answer off
    // again in its own constructor, which runs after this one.
    DriveDocument()
    {
        answers.dravon = true;
        answers.comThread = true;
    }

    // Builds one parameter object with what the panel reads for a signal: label, id text, unit and
    // the raw-to-physical factors. Signals must be added before the panel is created, since the
    // tests check the choice list straight after construction.
    void AddSignal(lmx::ParameterId id, const wxString& label, const wxString& dravonId, const wxString& unit,
                   double slope = 1.0, double intercept = 0.0)
    {
        InverterParameterObjectVector& vector = *GetParameterVector();
        vector.Create(id, nullptr);
        vector.SetProperty(id, wxT("label"), lm::Variant(label.ToStdWstring()), kAssign, nullptr);
        // An empty id text is allowed: "P1.04" and "Speed" become the choice "P1.04 Speed", while
        // "Current" without one is listed as plain "Current".
        vector.SetProperty(id, wxT("dravon_id"), lm::Variant(dravonId.ToStdWstring()), kAssign, nullptr);
        vector.SetProperty(id, lmx::kKeyUnit, lm::Variant(unit.ToStdWstring()), kAssign, nullptr);
        vector.SetProperty(id, wxT("prec"), lm::Variant(int32_t{2}), kAssign, nullptr);
        // Slope and intercept end up in the recording as the raw scale and raw offset of the
        // channel that samples this signal.
        vector.SetProperty(id, wxT("phys slop"), lm::Variant(slope), kAssign, nullptr);
        vector.SetProperty(id, wxT("phys yintercept"), lm::Variant(intercept), kAssign, nullptr);
        // The order of these calls is the order of the choice list, so it also fixes the indexes
        // the tests pass to Choose().
        offered.push_back(id);
    }

    // Adds a parameter that exists in the drive but is not offered for sampling: it has a value
    // and stays out of the offered list. The tests use it for the virtual output and the device
    // type.
    void AddPlain(lmx::ParameterId id, const lm::Variant& value)
    {
        InverterParameterObjectVector& vector = *GetParameterVector();
        vector.Create(id, nullptr);
        vector.SetProperty(id, lmx::kKeyValue, value, kAssign, nullptr);
    }

    // Replaces the caller's list with the offered ids in insertion order; ids without a usable
    // name are passed on too, and leaving them out is up to the panel.
    void GetIdentificationIds(lmx::ParameterIdList& ids) override { ids = offered; }

    lmx::ParameterIdList offered;
};

// A drive of the other family. For it the panel keeps its settings under a prefix taken from the
// device type, and without saved settings it starts with every channel off instead of two chosen.
class SecondFamilyDrive : public DriveDocument {
public:
    SecondFamilyDrive() { answers.dravon = false; }
};

// Gives each test a shown frame, a four-channel recording and a document with three signals. Tests
// create panels with NewPanel() and drive them by sending the events a user's action would cause;
// the handlers run inside ProcessWindowEvent(), so results can be checked right after it.
class OnlinePanelTest : public testing::Test {
protected:
    OnlinePanelTest() : m_recording(std::make_unique<scopetest::Recording>(393216, 4))
    {
        // Id 0 means off. With the four channels cleared, an id found in the recording later was
        // put there by the panel or by the test itself.
        for (uint32_t c = 0; c < 4; ++c)
            m_recording->data.SetChannelId(c, 0);
        // wxWidgets windows are removed with Destroy(), not delete, so the frame is held as a
        // plain pointer and taken down in the destructor.
        m_frame = new wxFrame(nullptr, wxID_ANY, wxT("Oscilloscope"), wxDefaultPosition, wxSize(420, 1000));
        m_frame->SetSizer(new wxBoxSizer(wxVERTICAL));
        m_frame->Show();
        AddSignals(m_document);
    }
    ~OnlinePanelTest() override
    {
        // The destructor body runs before the members are destroyed, so the panels still have
        // their document, recording and configuration while they close. Destroy() on a frame
        // defers the deletion to the event loop, which Settle() gives a chance to run.
        m_frame->DestroyChildren();
        m_frame->Destroy();
        lmtest::Settle();
    }

    // Fixes the choice indexes used throughout: 0 is Speed, 1 is Current, 2 is Voltage, and the
    // panel appends Off as 3. Static, so that tests can fill further documents of their own.
    static void AddSignals(DriveDocument& document)
    {
        // The one signal with a slope and intercept other than 1 and 0, so a test can tell that
        // the factors are carried over and not left at their defaults.
        document.AddSignal(0x60068, wxT("Speed"), wxT("P1.04"), wxT("Hz"), 2.0, 1.0);
        document.AddSignal(0x6004B, wxT("Current"), wxString(), wxT("A"));
        document.AddSignal(0x60001, wxT("Voltage"), wxT("P0.01"), wxT("V"));
    }

    // A null argument selects the fixture's own document or recording. The frame owns the new
    // panel; a test that passes a local document has to close the panel, or detach the document
    // from it, before that document goes out of scope.
    OnlinePanel* NewPanel(InverterDocument* document = nullptr, lmx::ScopeData* data = nullptr)
    {
        auto* panel = new OnlinePanel(data ? data : &m_recording->data, document ? document : &m_document, m_frame);
        m_frame->GetSizer()->Add(panel, 1, wxEXPAND);
        panel->Show();
        m_frame->Layout();
        lmtest::Settle();
        return panel;
    }

    // The panels go before the documents of the test that they are registered with.
    void CloseAll()
    {
        m_frame->DestroyChildren();
        lmtest::Settle();
    }

    // Hands the panel a timer event directly, so the test decides when the panel compares its
    // controls with the recording's state instead of waiting for real time to pass.
    static void Tick(OnlinePanel* panel)
    {
        wxTimerEvent event(panel->GetTimer());
        panel->ProcessWindowEvent(event);
    }

    static wxButton* Button(OnlinePanel* panel) { return dynamic_cast<wxButton*>(panel->FindWindow(OnlinePanel::ID_START_STOP_RESET)); }

    // Sending the event straight to a disabled button would still reach its handler, which a
    // user's click could not do, hence the check first. The ASSERT macros return from this helper
    // only; the calling test goes on after a failure.
    static void Press(OnlinePanel* panel)
    {
        wxButton* button = Button(panel);
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->IsEnabled());
        wxCommandEvent event(wxEVT_BUTTON, OnlinePanel::ID_START_STOP_RESET);
        event.SetEventObject(button);
        button->ProcessWindowEvent(event);
    }

    static void Click(OnlinePanel* panel, int id, bool checked)
    {
        auto* box = dynamic_cast<wxCheckBox*>(panel->FindWindow(id));
        ASSERT_NE(box, nullptr) << id;
        // SetValue() changes the box without sending an event, so the event a click would cause is
        // built by hand, with the new state as its integer. The handler may set the box back, as
        // it does for roll mode over a held recording.
        box->SetValue(checked);
        wxCommandEvent event(wxEVT_CHECKBOX, id);
        event.SetEventObject(box);
        event.SetInt(checked ? 1 : 0);
        box->ProcessWindowEvent(event);
    }

    // The box must exist. A test that expects a box to be missing asks FindWindow() instead.
    static bool Checked(OnlinePanel* panel, int id) { return dynamic_cast<wxCheckBox*>(panel->FindWindow(id))->GetValue(); }

    // The user picks an entry in the channel's choice popup.
    static void Choose(OnlinePanel* panel, size_t channel, int32_t index)
    {
        // The index refers to GetSignalList(), so 3 is Off with the standard signals. The popup
        // itself is not opened: the choice control receives the confirmation that the popup would
        // send, carrying the chosen index.
        lmx::ChoiceCtrl* choice = panel->GetChannelControls()[channel].signal;
        lmx::PopupWindowOKEvent event(lm::Variant(index), lmx::PopupWindow::ConfirmedByEnter);
        choice->ProcessWindowEvent(event);
        lmtest::Settle();
    }

    // Sends one step of a spin button. For the time position, up scrolls back into the recording
    // and down scrolls forward again.
    static void Spin(OnlinePanel* panel, int id, bool up)
    {
        wxWindow* spin = panel->FindWindow(id);
        wxSpinEvent event(up ? wxEVT_SPIN_UP : wxEVT_SPIN_DOWN, id);
        event.SetEventObject(spin);
        spin->ProcessWindowEvent(event);
    }

    static lmx::DoubleWithUnitCtrl* Field(OnlinePanel* panel, int id)
    {
        return dynamic_cast<lmx::DoubleWithUnitCtrl*>(panel->FindWindow(id));
    }

    // Joins value and unit with a blank, for example "10 Hz/div". A field emptied of both reads as
    // a single blank, which is what the tests for switched-off channels compare with.
    static std::string Shown(const lmx::DoubleWithUnitCtrl* field)
    {
        return std::string((field->GetLabel() + wxT(" ") + field->GetUnit()).utf8_str());
    }

    // Members are destroyed in reverse order, so the configuration store and the message recorder
    // outlive the recording and the document declared below them.
    scopetest::ConfigStore m_store;
    lmtest::MessageRecorder m_messages;
    // Held by pointer so that a test can replace it with a fresh recording. The panel working on
    // the old one has to be gone before that, because it was given the address of its data.
    std::unique_ptr<scopetest::Recording> m_recording;
    DriveDocument m_document;
    wxFrame* m_frame;
};

TEST_F(OnlinePanelTest, TheChoicesListTheOfferedSignalsAndAFirstDriveStartsWithTwoChannels)
{
    OnlinePanel* panel = NewPanel();
    const auto& signals = panel->GetSignalList();
    // Three offered signals plus the Off entry, which stands last and has id 0.
    ASSERT_EQ(signals.size(), 4u);
    EXPECT_EQ(signals[0].name, wxT("P1.04 Speed"));
    EXPECT_EQ(signals[1].name, wxT("Current"));
    EXPECT_EQ(signals[2].name, wxT("P0.01 Voltage"));
    EXPECT_EQ(signals[3].name, wxT("Off"));
    EXPECT_EQ(signals[3].id, 0u);

    lmx::ScopeData& data = m_recording->data;
    const auto& channels = panel->GetChannelControls();
    EXPECT_EQ(data.GetChannelId(0), 0x60068u);
    EXPECT_EQ(data.GetChannelId(1), 0x6004Bu);
    EXPECT_EQ(data.GetChannelId(2), 0u);
    EXPECT_EQ(data.GetChannelId(3), 0u);
    EXPECT_EQ(Shown(channels[0].scale), "10 Hz/div");
    EXPECT_EQ(Shown(channels[1].scale), "2 A/div");
    EXPECT_EQ(Shown(channels[0].position), "0 div");
    EXPECT_FALSE(channels[2].scale->IsEnabled());
    EXPECT_EQ(channels[2].signal->GetShownText(), wxT("Off"));
    EXPECT_EQ(data.GetChannelInfo(0).GetName(), wxT("P1.04 Speed"));
    EXPECT_EQ(data.GetChannelInfo(0).GetPerDiv(), wxT("10 Hz/div"));
    // The drive's raw values become physical ones with its slope and intercept.
    EXPECT_EQ(data.GetChannelScaleRaw(0), 2.0);
    EXPECT_EQ(data.GetChannelOffsetRaw(0), 1.0);

    EXPECT_EQ(Shown(Field(panel, Panel::ID_DURATION)), "60 s");
    EXPECT_TRUE(Checked(panel, OnlinePanel::ID_ROLL_MODE));
    EXPECT_TRUE(Checked(panel, OnlinePanel::ID_STOP_ON_ERROR));
    EXPECT_TRUE(Checked(panel, OnlinePanel::ID_AUTO_SCALE));
    EXPECT_TRUE(data.IsRollMode() && data.IsStopOnError() && data.IsAutoScale());
    EXPECT_FALSE(data.IsStopOnVirtualOutput());
    // Without the virtual-output parameter there is no box for it.
    EXPECT_EQ(panel->FindWindow(OnlinePanel::ID_STOP_ON_VIRTUAL_OUTPUT), nullptr);
    lmtest::SaveScreenshot(m_frame, wxT("scope_online_idle"));
    // The recording's flag goes with the start all the same.
    Tick(panel);
    // With no box to click, the flag is set on the recording itself. The start command must take
    // it from there: argument 5 is stop on virtual output, after command, duration, interval, roll
    // mode and stop on error.
    data.SetStopOnVirtualOutput(true);
    Press(panel);
    const auto calls = m_document.CallsNamed("SendScopeCommand");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].args[5], 1.0);
}

// Objects without a name (reserved ids) are not offered: a channel, its
// legend and its column title would have none.
TEST_F(OnlinePanelTest, ObjectsWithoutANameAreNotOffered)
{
    // One label is empty and the other consists of blanks; both count as no name, so the list
    // stays at the three standard signals and Off.
    m_document.AddSignal(0x6006B, wxString(), wxString(), wxT("V"));
    m_document.AddSignal(0x6006C, wxT("  "), wxString(), wxT("A"));
    OnlinePanel* panel = NewPanel();
    std::vector<wxString> names;
    for (const OnlinePanel::SignalInfo& signal : panel->GetSignalList())
        names.push_back(signal.name);
    EXPECT_EQ(names, (std::vector<wxString>{wxT("P1.04 Speed"), wxT("Current"), wxT("P0.01 Voltage"), wxT("Off")}));
}

TEST_F(OnlinePanelTest, PickingASignalKeepsAScaleAlreadySetAndOffEmptiesTheChannel)
{
    OnlinePanel* panel = NewPanel();
    Tick(panel);
    const auto& channels = panel->GetChannelControls();
    // Channel 0 to "Voltage": its scale of 10 stays, the unit follows the signal.
    Choose(panel, 0, 2);
    EXPECT_EQ(m_recording->data.GetChannelId(0), 0x60001u);
    EXPECT_EQ(Shown(channels[0].scale), "10 V/div");
    // Channel 2 from off to "Current": scale 1 and position 0 are filled in.
    Choose(panel, 2, 1);
    EXPECT_EQ(Shown(channels[2].scale), "1 A/div");
    EXPECT_EQ(Shown(channels[2].position), "0 div");
    EXPECT_TRUE(channels[2].show->IsEnabled() && channels[2].show->GetValue());

    // Index 3 is Off. Channel 3 has been off since the start, so emptying these three leaves no
    // valid channel at all.
    for (size_t c : {0, 1, 2})
        Choose(panel, c, 3);
    EXPECT_EQ(Shown(channels[0].scale), " ");
    EXPECT_FALSE(channels[0].position->IsEnabled());
    EXPECT_EQ(m_recording->data.GetNoOfValidChannels(), 0u);
    // Nothing to record: Start stays disabled, and its tip says why.
    EXPECT_FALSE(Button(panel)->IsEnabled());
    EXPECT_EQ(Button(panel)->GetToolTipText(),
              wxT("Every channel is Off: choose a signal for a channel to start a recording"));
    lmtest::SaveScreenshot(panel, wxT("oscilloscope_start_every_channel_off"));
    // One channel with a signal is enough to enable Start again, and it need not be the first one.
    Choose(panel, 3, 0);
    EXPECT_TRUE(Button(panel)->IsEnabled());
    EXPECT_EQ(Button(panel)->GetToolTipText(), wxT("Start sampling channels with current settings"));
}

// A channel switched off and on again starts at the position its field shows:
// the curve stands there too, not where it stood before.
TEST_F(OnlinePanelTest, AChannelSwitchedOnAgainStandsWhereItsPositionFieldSays)
{
    OnlinePanel* panel = NewPanel();
    Tick(panel);
    const auto& channels = panel->GetChannelControls();
    Choose(panel, 0, 0);
    // The size of a spin step is not fixed here; it is enough that the curve has left position 0,
    // as otherwise the final check would prove nothing.
    for (int i = 0; i < 2; ++i)
        Spin(panel, channels[0].positionSpinId, true);
    const double moved = m_recording->data.GetChannelPosition(0);
    ASSERT_NE(moved, 0.0);

    Choose(panel, 0, 3);
    Choose(panel, 0, 0);
    // Field and recording are checked separately, because the field could show 0 while the
    // recording still held the moved position.
    EXPECT_EQ(Shown(channels[0].position), "0 div");
    EXPECT_EQ(m_recording->data.GetChannelPosition(0), 0.0);
}

TEST_F(OnlinePanelTest, StartSendsRoundedMillisecondsAndTheFlagsOfTheRecording)
{
    // Has to come before NewPanel(): the box for the virtual output is made only when the drive
    // has this parameter.
    m_document.AddPlain(OnlinePanel::kIdVirtualOutput, lm::Variant(int32_t{0}));
    OnlinePanel* panel = NewPanel();
    ASSERT_NE(panel->FindWindow(OnlinePanel::ID_STOP_ON_VIRTUAL_OUTPUT), nullptr);
    Tick(panel);
    EXPECT_EQ(panel->GetNextCommand(), InverterDocument::ScopeStart);
    Click(panel, OnlinePanel::ID_STOP_ON_VIRTUAL_OUTPUT, true);
    Click(panel, OnlinePanel::ID_STOP_ON_ERROR, false);

    const struct {
        double duration;
        const wxChar* unit;
        double interval;
        double durationMs;
        double intervalMs;
    } cases[] = {{2, wxT("min"), 0.1, 120000, 100}, {10, wxT("s"), 2.01, 10000, 2010}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.interval);
        Field(panel, Panel::ID_DURATION)->SetValue(c.duration);
        Field(panel, Panel::ID_DURATION)->SetUnit(c.unit);
        Field(panel, Panel::ID_SAMPLE_INTERVAL)->SetValue(c.interval);
        // Drops the calls of the previous case, so that exactly one call belongs to this press.
        m_document.ClearCalls();
        Press(panel);
        const auto calls = m_document.CallsNamed("SendScopeCommand");
        ASSERT_EQ(calls.size(), 1u);
        // The last three values are roll mode, left on by default, stop on error, clicked off
        // above, and stop on virtual output, clicked on.
        EXPECT_EQ(calls[0].args, (std::vector<double>{InverterDocument::ScopeStart, c.durationMs, c.intervalMs, 1, 0, 1}));
        // The recording keeps the interval in seconds as entered; the conversion to whole
        // milliseconds concerns the command only.
        EXPECT_DOUBLE_EQ(m_recording->data.GetSampleInterval(), c.interval);
    }
    EXPECT_EQ(m_messages.Count(), 0u);
}

// Pressed as soon as the panel shows, before its timer's first tick, the
// button sends what it says: Start over no recording, Stop over a running
// one, Reset over a finished one.
TEST_F(OnlinePanelTest, TheButtonSendsWhatItSaysFromTheMomentThePanelShows)
{
    const struct {
        const char* held;
        const wxChar* label;
        int command;
    } rows[] = {
        {"none", wxT("&Start"), InverterDocument::ScopeStart},
        {"running", wxT("&Stop"), InverterDocument::ScopeStop},
        {"finished", wxT("&Reset"), InverterDocument::ScopeReset},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.held);
        // The first row leaves the recording empty and idle. A running one is made by setting the
        // state, a finished one by AddSines(), which leaves its samples in a finished recording.
        if (row.command == InverterDocument::ScopeStop)
            m_recording->data.SetState(lmx::ScopeData::StateRecording);
        else if (row.command == InverterDocument::ScopeReset)
            m_recording->AddSines(50);
        // The panel is created after the state is set and gets no Tick() here, so label and
        // command have to come from what it finds when it is built.
        OnlinePanel* panel = NewPanel();
        EXPECT_EQ(Button(panel)->GetLabel(), row.label);
        m_document.ClearCalls();
        Press(panel);
        const auto calls = m_document.CallsNamed("SendScopeCommand");
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].args[0], row.command);
        // The next row needs a panel built over its own state, so this one is closed before the
        // recording is changed again.
        CloseAll();
    }
}

TEST_F(OnlinePanelTest, TheControlsFollowTheRecordingState)
{
    OnlinePanel* panel = NewPanel();
    // Without roll mode the finished recording keeps every sample.
    panel->SetRollMode(false);
    lmx::ScopeData& data = m_recording->data;
    wxButton* button = Button(panel);
    wxWindow* count = panel->FindWindow(Panel::ID_SAMPLE_COUNT);
    wxWindow* internal = panel->FindWindow(Panel::ID_INTERNAL_SCOPE_ACTIVE);
    wxWindow* duration = panel->FindWindow(Panel::ID_DURATION);
    wxWindow* timeScale = panel->FindWindow(Panel::ID_TIME_SCALE);
    // The rows follow the life of a recording, and each one builds on the state left by the row
    // before. The idle flag stands for a whole group: the settings of a recording can be changed
    // while idle, the time scale while there is a recording to look at. The last column is the
    // command the button would send: 1 start, 2 stop, 3 reset.
    const struct {
        lmx::ScopeData::ScopeState state;
        const wxChar* label;
        const wxChar* tip;
        bool idle;
        int next;
    } rows[] = {
        {lmx::ScopeData::StateIdle, wxT("&Start"), wxT("Start sampling channels with current settings"), true, 1},
        {lmx::ScopeData::StateStartRequested, wxT("&Stop"), wxT("Stop sampling\nKeep acquired samples in memory"), false, 2},
        {lmx::ScopeData::StateRecording, wxT("&Stop"), wxT("Stop sampling\nKeep acquired samples in memory"), false, 2},
        {lmx::ScopeData::StateFinished, wxT("&Reset"), wxT("Clear acquisition memory and allow for new start"), false, 3},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.state);
        // AddSines() brings the recording to the finished state by itself and supplies the 50
        // samples that the count shows below.
        if (row.state == lmx::ScopeData::StateFinished)
            m_recording->AddSines(50);
        else
            data.SetState(row.state);
        // The state was changed behind the panel's back; the tick is what makes it notice and
        // update label, tip and enabled controls.
        Tick(panel);
        EXPECT_EQ(panel->GetShownState(), row.state);
        EXPECT_EQ(button->GetLabel(), row.label);
        EXPECT_EQ(button->GetToolTipText(), row.tip);
        EXPECT_TRUE(button->IsEnabled());
        EXPECT_EQ(panel->GetNextCommand(), row.next);
        for (int id : {OnlinePanel::ID_ROLL_MODE, OnlinePanel::ID_STOP_ON_ERROR})
            EXPECT_EQ(panel->FindWindow(id)->IsEnabled(), row.idle);
        EXPECT_EQ(internal->IsEnabled(), row.idle);
        EXPECT_EQ(duration->IsEnabled(), row.idle);
        EXPECT_EQ(timeScale->IsEnabled(), !row.idle);
        EXPECT_EQ(count->GetToolTipText(), row.idle ? wxT("Number of samples calculated from\nsampling duration and sampling interval")
                                                    : wxT("Number of samples actually sampled"));
    }
    // The number is padded to five places, so 50 has three blanks before it and 3001 has one.
    EXPECT_EQ(count->GetLabel(), wxT("   50 Samples"));
    // A held recording keeps its roll mode whatever the box is clicked to.
    Click(panel, OnlinePanel::ID_ROLL_MODE, true);
    EXPECT_FALSE(Checked(panel, OnlinePanel::ID_ROLL_MODE));
    EXPECT_FALSE(m_recording->data.IsRollMode());
    lmtest::SaveScreenshot(m_frame, wxT("scope_online_finished"));

    // Reset clears the recording; the document returns the state to idle.
    m_document.onCall = [&](const lmtest::TestFamilyDocument::Call& call) {
        // The recording test document does not change the state on its own. This takes over the
        // drive's part, and it does so during the press, before the samples are checked.
        if (call.name == "SendScopeCommand" && call.args[0] == InverterDocument::ScopeReset)
            data.SetState(lmx::ScopeData::StateIdle);
    };
    Press(panel);
    // The samples are gone as soon as the button is pressed, while the label waits for the next
    // tick.
    EXPECT_EQ(data.GetNoOfSamples(), 0u);
    Tick(panel);
    EXPECT_EQ(button->GetLabel(), wxT("&Start"));
    // Back in idle the count is again the one calculated from duration and interval, no longer the
    // number of samples held.
    EXPECT_EQ(count->GetLabel(), wxT(" 3001 Samples"));
}

// While a recording runs the count says how many samples arrived, tick by
// tick, with no diagram beside the panel painting them: the count follows
// the samples, not the diagram's drawing.
TEST_F(OnlinePanelTest, TheSampleCountFollowsTheSamplesOfARunningRecording)
{
    OnlinePanel* panel = NewPanel();
    panel->SetRollMode(false);
    wxWindow* count = panel->FindWindow(Panel::ID_SAMPLE_COUNT);
    ASSERT_NE(count, nullptr);
    m_recording->data.SetState(lmx::ScopeData::StateRecording);
    Tick(panel);
    ASSERT_EQ(Button(panel)->GetLabel(), wxT("&Stop"));
    // A running recording without samples shows 0, not the calculated number shown while idle.
    EXPECT_EQ(count->GetLabel(), wxT("    0 Samples"));
    double seconds = 0.0;
    // The first number is how many samples arrive in this round, the text is the running total: 7,
    // then 7 + 5 = 12.
    for (const auto& [arrived, shown] : {std::pair{7, wxT("    7 Samples")}, std::pair{5, wxT("   12 Samples")}}) {
        // The time runs on across both rounds, 0.00 to 0.06 s and then 0.07 to 0.11 s, so the
        // second batch continues the recording instead of starting over at zero.
        for (int i = 0; i < arrived; ++i, seconds += 0.01)
            m_recording->Add(seconds, {1.0, 2.0, 3.0, 4.0});
        Tick(panel);
        EXPECT_EQ(count->GetLabel(), shown);
    }
}

TEST_F(OnlinePanelTest, ScrollingBackStopsFollowingAndForwardResumesItInRollModeOnly)
{
    OnlinePanel* panel = NewPanel();
    lmx::ScopeData& data = m_recording->data;
    data.SetDuration(60.0);
    for (bool roll : {true, false}) {
        SCOPED_TRACE(roll);
        // Takes the panel through idle again before the second pass. Roll mode is set while idle,
        // and the tick after the change to recording then shows it a new start, from which it
        // follows the samples.
        data.ClearData();
        data.SetState(lmx::ScopeData::StateIdle);
        Tick(panel);
        panel->SetRollMode(roll);
        data.SetState(lmx::ScopeData::StateRecording);
        Tick(panel);
        EXPECT_TRUE(panel->IsFollowing());
        // Up scrolls back, which ends following in both modes. The step forward after it brings
        // following back with roll mode on; with it off the view stays where the user put it.
        Spin(panel, Panel::ID_TIME_POSITION_SPIN, true);
        EXPECT_FALSE(panel->IsFollowing());
        Spin(panel, Panel::ID_TIME_POSITION_SPIN, false);
        EXPECT_EQ(panel->IsFollowing(), roll);
    }
}

TEST_F(OnlinePanelTest, AResultIsShownOnceUntilTheNextCommand)
{
    OnlinePanel* panel = NewPanel();
    Tick(panel);
    const InverterDocument::ParameterError error = InverterDocument::ErrorComThread;
    // The same result is reported twice, but the second report is dropped because it equals the
    // one last shown.
    m_document.NotifyScopeListeners(error);
    m_document.NotifyScopeListeners(error);
    lmtest::Settle();
    ASSERT_EQ(m_messages.Count(), 1u);
    EXPECT_EQ(m_messages.Messages()[0].message, InverterDocument::GetErrorText(error, wxT("Oscilloscope:")));
    EXPECT_TRUE(m_messages.Messages()[0].style & lmx::MD_OK);

    // While recording the box offers Abort, which stops the recording.
    m_recording->data.SetState(lmx::ScopeData::StateRecording);
    // The panel has to know that a recording is running before the report arrives, since that
    // decides whether the box offers OK or Abort and Ignore.
    Tick(panel);
    // Prepares the recorder's answer for the next box, as if the user had chosen Abort.
    m_messages.SetAnswer(wxID_ABORT);
    m_document.ClearCalls();
    Press(panel); // the stop clears the code last shown
    m_document.NotifyScopeListeners(error);
    lmtest::Settle();
    ASSERT_EQ(m_messages.Count(), 2u);
    EXPECT_TRUE(m_messages.Messages()[1].style & lmx::MD_ABORT);
    EXPECT_TRUE(m_messages.Messages()[1].style & lmx::MD_IGNORE);
    const auto calls = m_document.CallsNamed("SendScopeCommand");
    // The first call is the stop from the button, the second the stop caused by Abort. Only a
    // start carries settings, so the values after the command are zero.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].args, (std::vector<double>{InverterDocument::ScopeStop, 0, 0, 0, 0, 0}));
}

// While a dialog runs modally over the window (a service's above all), a
// failure the drive's scope reports is said once in the window's status
// line: a box would stand over that dialog and outlive its loop.
TEST_F(OnlinePanelTest, AResultWhileADialogRunsIsSaidOnceInTheStatusLine)
{
    m_frame->CreateStatusBar();
    OnlinePanel* panel = NewPanel();
    Tick(panel);
    const InverterDocument::ParameterError error = InverterDocument::ErrorComThread;
    wxStatusBar* statusBar = m_frame->GetStatusBar();
    wxString said;
    wxString saidAgain;
    {
        wxDialog dialog(m_frame, wxID_ANY, wxT("Another dialog"), wxDefaultPosition, wxSize(240, 120));
        wxTimer ticks;
        int tick = 0;
        int ticksAfterSecond = 0;
        // Reported before the modal loop starts; the timer below then looks for the text from
        // inside that loop.
        m_document.NotifyScopeListeners(error);
        ticks.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            ++tick;
            // Waits until the status line has a text. The limit of 100 keeps a missing text from
            // hanging the test: from tick 100 on the code below counts to ten, so the dialog
            // closes at tick 109, after about 2.2 s.
            if (said.empty() && tick < 100) {
                said = statusBar->GetStatusText();
                if (said.empty())
                    return;
                lmtest::SaveScreenshot(m_frame, wxT("scope_result_in_status_line"));
                // Emptied so that a second announcement could be seen; with the old text still
                // standing, a repeat would look the same as none.
                statusBar->SetStatusText(wxString());
                m_document.NotifyScopeListeners(error);
                return;
            }
            // Gives the repeated report nine further ticks to appear and reads the line on the
            // tenth, about 200 ms later at 20 ms a tick.
            if (++ticksAfterSecond < 10)
                return;
            saidAgain = statusBar->GetStatusText();
            ticks.Stop();
            dialog.EndModal(wxID_OK);
        });
        ticks.Start(20);
        dialog.ShowModal();
    }
    EXPECT_EQ(m_messages.Count(), 0u) << m_messages.LastMessage();
    EXPECT_EQ(said, InverterDocument::GetErrorText(error, wxT("Oscilloscope:")));
    EXPECT_TRUE(saidAgain.empty()) << saidAgain;
    // With no dialog open, the same result is not shown again either.
    m_document.NotifyScopeListeners(error);
    lmtest::Settle();
    EXPECT_EQ(m_messages.Count(), 0u) << m_messages.LastMessage();
}

TEST_F(OnlinePanelTest, TwoPanelsReportingAtOnceShowOneMessage)
{
    OnlinePanel* first = NewPanel();
    // This document is local to the test, so the panels must be closed by CloseAll() at the end,
    // before it goes out of scope.
    DriveDocument other;
    AddSignals(other);
    OnlinePanel* second = NewPanel(&other);
    int shown = 0;
    // The handler runs while the first panel's box counts as open, and the second panel reports
    // from inside it. The codes 4 and 5 differ, so the second box is not held back merely as a
    // repeat. If it did open, the handler would run again and the count would exceed 1.
    const lmx::MessageBoxHandler previous = lmx::SetMessageBoxHandler([&](const lmx::MessageBoxRequest&) {
        ++shown;
        second->ReportResult(5);
        return wxID_OK;
    });
    first->ReportResult(4);
    // The handler refers to local variables of this test, so the previous one is put back before
    // they end.
    lmx::SetMessageBoxHandler(previous);
    EXPECT_EQ(shown, 1);
    CloseAll();
}

TEST_F(OnlinePanelTest, WithoutADocumentThePanelStopsAndSendsNothing)
{
    OnlinePanel* panel = NewPanel();
    Tick(panel);
    EXPECT_TRUE(panel->GetTimer().IsRunning());
    EXPECT_EQ(m_document.GetScopeListeners().size(), 1u);
    // Detaching stops the timer and removes the panel from both listener lists of the document, so
    // neither keeps a pointer to it.
    panel->SetDocument(nullptr);
    EXPECT_FALSE(panel->GetTimer().IsRunning());
    EXPECT_TRUE(m_document.GetScopeListeners().empty());
    EXPECT_TRUE(m_document.GetListeners().empty());
    m_document.ClearCalls();
    // The button stays enabled without a document, which Press() checks; pressing it must simply
    // have no effect.
    Press(panel);
    panel->ReportResult(InverterDocument::ErrorComThread);
    EXPECT_EQ(m_document.CallsNamed("SendScopeCommand").size(), 0u);
    EXPECT_EQ(m_messages.Count(), 0u);
}

TEST_F(OnlinePanelTest, SettingsComeBackInTheNextPanel)
{
    m_document.AddPlain(OnlinePanel::kIdVirtualOutput, lm::Variant(int32_t{0}));
    {
        OnlinePanel* panel = NewPanel();
        Choose(panel, 2, 2);
        Field(panel, Panel::ID_DURATION)->SetValue(5);
        Field(panel, Panel::ID_DURATION)->SetUnit(wxT("min"));
        Field(panel, Panel::ID_SAMPLE_INTERVAL)->SetValue(0.5);
        Click(panel, OnlinePanel::ID_ROLL_MODE, false);
        Click(panel, OnlinePanel::ID_STOP_ON_VIRTUAL_OUTPUT, true);
        Click(panel, OnlinePanel::ID_AUTO_SCALE, false);
        // The settings are checked once this panel is gone, so they must have been written by the
        // end of its life. Settle() lets the destruction finish first.
        panel->Destroy();
        lmtest::Settle();
    }
    wxConfigBase& config = m_store.Config();
    config.SetPath(wxT("/LastRun/WndOscilloscopeControlPanelOnline"));
    EXPECT_EQ(config.ReadLong(wxT("NumberOfChannels"), -1), 4);
    EXPECT_EQ(config.ReadLong(wxT("ParameterId2"), -1), 0x60001);
    EXPECT_EQ(config.ReadLong(wxT("ParameterId3"), -1), 0);
    for (const wxChar* key : {wxT("Scale0"), wxT("Position0"), wxT("TimeValue"), wxT("TimeUnit"), wxT("PositionX"),
                              wxT("DurationValue"), wxT("DurationUnit"), wxT("SampleRate"), wxT("RollMode"),
                              wxT("StopOnError"), wxT("StopOnVirtualOutput"), wxT("AutoScale")})
        EXPECT_TRUE(config.HasEntry(key)) << key;
    // Goes back to the root, so that relative keys used after this are not looked up below the
    // panel's own path.
    config.SetPath(wxT("/"));

    // With a new recording, the values found below can only have come through the stored
    // configuration, not from data the first panel left behind.
    m_recording = std::make_unique<scopetest::Recording>(393216, 4);
    OnlinePanel* panel = NewPanel();
    const auto& channels = panel->GetChannelControls();
    EXPECT_EQ(m_recording->data.GetChannelId(2), 0x60001u);
    // Channel 2 was off when Voltage was chosen, so it had been given the scale 1, and that is the
    // value stored and read back.
    EXPECT_EQ(Shown(channels[2].scale), "1 V/div");
    EXPECT_EQ(Shown(Field(panel, Panel::ID_DURATION)), "5 min");
    EXPECT_EQ(Shown(Field(panel, Panel::ID_SAMPLE_INTERVAL)), "0.5 s");
    EXPECT_FALSE(Checked(panel, OnlinePanel::ID_ROLL_MODE));
    EXPECT_TRUE(Checked(panel, OnlinePanel::ID_STOP_ON_VIRTUAL_OUTPUT));
    EXPECT_FALSE(Checked(panel, OnlinePanel::ID_AUTO_SCALE));
    EXPECT_FALSE(m_recording->data.IsRollMode());
}

TEST_F(OnlinePanelTest, StoredValuesTheDriveCannotTakeFallBack)
{
    wxConfigBase& config = m_store.Config();
    config.SetPath(wxT("/LastRun/WndOscilloscopeControlPanelOnline"));
    // More channels than the recording's four, followed by an id the drive does not offer and a
    // scale that is no number. The position of channel 1 is valid and has to survive next to its
    // bad scale.
    config.Write(wxT("NumberOfChannels"), 9);
    config.Write(wxT("ParameterId0"), 0x12345);
    config.Write(wxT("Scale0"), wxT("4"));
    config.Write(wxT("ParameterId1"), 0x6004B);
    config.Write(wxT("Scale1"), wxT("abc"));
    config.Write(wxT("Position1"), wxT("2"));
    config.SetPath(wxT("/"));
    OnlinePanel* panel = NewPanel();
    const auto& channels = panel->GetChannelControls();
    // An id the drive no longer offers leaves the channel off with empty fields.
    EXPECT_EQ(m_recording->data.GetChannelId(0), 0u);
    EXPECT_EQ(Shown(channels[0].scale), " ");
    EXPECT_EQ(Shown(channels[0].position), " ");
    // The unreadable "abc" falls back to a scale of 1, for this field alone: the channel keeps its
    // signal and its stored position of 2.
    EXPECT_EQ(Shown(channels[1].scale), "1 A/div");
    EXPECT_EQ(Shown(channels[1].position), "2 div");
}

TEST_F(OnlinePanelTest, APanelOverAHeldRecordingKeepsItsChannelsAndOptions)
{
    lmx::ScopeData& data = m_recording->data;
    // Set before the panel exists, and different from the defaults: a first-family drive without
    // settings would otherwise start with signals on channels 0 and 1 and with stop on error
    // ticked.
    data.SetChannelId(1, 0x60001);
    data.SetStopOnError(false);
    // The samples make this a held recording, which is why the panel takes over its channels and
    // options instead of applying its own.
    m_recording->AddSines(20);
    data.SetRollMode(false);
    OnlinePanel* panel = NewPanel();
    EXPECT_EQ(data.GetChannelId(0), 0u);
    EXPECT_EQ(panel->GetChannelControls()[1].signal->GetShownText(), wxT("P0.01 Voltage"));
    EXPECT_FALSE(Checked(panel, OnlinePanel::ID_STOP_ON_ERROR));
}

TEST_F(OnlinePanelTest, ASecondFamilyDriveKeepsOneSetPerDeviceType)
{
    SecondFamilyDrive first;
    AddSignals(first);
    // The device type contains a slash, which separates groups in wxConfig keys. The expected
    // prefix is "Type.A", so the leading "../" must not reach the key.
    first.AddPlain(OnlinePanel::kIdDeviceType, lm::Variant(L"../Type.A"));
    {
        OnlinePanel* panel = NewPanel(&first);
        // Without saved settings every channel is off.
        EXPECT_EQ(m_recording->data.GetNoOfValidChannels(), 0u);
        EXPECT_EQ(panel->GetSettingsPrefix(), wxT("Type.A"));
        Choose(panel, 0, 1);
        // A panel whose document went away still saves into its drive type's set.
        panel->SetDocument(nullptr);
        panel->Destroy();
        lmtest::Settle();
    }
    wxConfigBase& config = m_store.Config();
    // The prefix stands directly before the key name, giving "Type.AParameterId0". The plain key
    // checked next must be missing, as it belongs to the set without a prefix.
    EXPECT_EQ(config.ReadLong(wxT("/LastRun/WndOscilloscopeControlPanelOnline/Type.AParameterId0"), -1), 0x6004B);
    EXPECT_FALSE(config.HasEntry(wxT("/LastRun/WndOscilloscopeControlPanelOnline/ParameterId0")));

    SecondFamilyDrive second;
    AddSignals(second);
    // Nothing has been saved for this type, so the signal chosen for the first type must not show
    // up here.
    second.AddPlain(OnlinePanel::kIdDeviceType, lm::Variant(L"TypeB"));
    m_recording = std::make_unique<scopetest::Recording>(393216, 4);
    // Clears the new recording as the fixture's constructor does, so the number of valid channels
    // below reflects what the panel sets.
    for (uint32_t c = 0; c < 4; ++c)
        m_recording->data.SetChannelId(c, 0);
    NewPanel(&second);
    EXPECT_EQ(m_recording->data.GetNoOfValidChannels(), 0u);
    CloseAll();
}

// The simulated drive through the program's own first-family document and thread.
class SimulatedDrive : public DravonDeviceDocument {
public:
    using InverterDocument::SetConnectionState;
};

TEST_F(OnlinePanelTest, TheSimulatedDriveRecordsFromStartToReset)
{
    SimulatedDrive document;
    ASSERT_TRUE(document.OnOpenDocument(lmx::GetProgramDataDir() + wxT("/files/@SIMULATOR@.drv")));
    // The connection is not there when OnOpenDocument() returns, so events are delivered until the
    // document reports it.
    ASSERT_TRUE(lmtest::DeliverUntil([&] { return document.IsConnected(); }));
    // The data comes from the document and is not freed here; the windows that use it are closed
    // before the document ends.
    lmx::ScopeData* data = document.CreateScopeData(393216, 4);
    ASSERT_NE(data, nullptr);
    // The panel beside the diagram, as the oscilloscope window places them.
    auto* window = new wxFrame(nullptr, wxID_ANY, wxT("Oscilloscope"), wxDefaultPosition, wxSize(1100, 1000));
    // The windows go before the document, also when a check ends the test early.
    const std::unique_ptr<wxFrame, void (*)(wxFrame*)> closer(window, [](wxFrame* frame) {
        frame->DestroyChildren();
        frame->Destroy();
        lmtest::Settle();
    });
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    auto* panel = new OnlinePanel(data, &document, window);
    auto* diagram = new OscilloscopeDiagramPanel(data, &document, window);
    row->Add(panel, 0, wxEXPAND);
    row->Add(diagram, 1, wxEXPAND);
    window->SetSizer(row);
    panel->Show();
    diagram->Show();
    window->Show();
    window->Layout();
    lmtest::Settle();
    // Does by hand what the timers of both windows would do and then updates the points, so that
    // progress depends on the loop calling it and not on timer intervals.
    const auto tickBoth = [&] {
        Tick(panel);
        wxTimerEvent event(diagram->GetTimer());
        diagram->ProcessWindowEvent(event);
        data->UpdatePoints();
    };
    Tick(panel);
    ASSERT_GT(data->GetNoOfValidChannels(), 0u);
    Field(panel, Panel::ID_DURATION)->SetValue(10);
    Field(panel, Panel::ID_SAMPLE_INTERVAL)->SetValue(0.1);
    Press(panel);
    // The press by itself only requests the start. The change to recording arrives later, so the
    // next step has to wait for it.
    EXPECT_EQ(data->GetState(), lmx::ScopeData::StateStartRequested);
    ASSERT_TRUE(lmtest::DeliverUntil([&] {
        tickBoth();
        return data->GetState() == lmx::ScopeData::StateRecording && data->GetNoOfSamples() >= 3;
    })) << m_messages.LastMessage();
    // The diagram maps the samples it draws.
    ASSERT_TRUE(lmtest::DeliverUntil([&] {
        tickBoth();
        // Update() repaints what the tick has invalidated straight away. Painting is what maps
        // samples to points, so without it this wait could go on without any points.
        diagram->Update();
        return data->GetNoOfPoints() >= 3;
    }));
    EXPECT_EQ(Button(panel)->GetLabel(), wxT("&Stop"));
    EXPECT_TRUE(panel->IsFollowing());
    lmtest::Settle();
    lmtest::SaveScreenshot(window, wxT("scope_online_simulator_recording"));
    Press(panel);
    // Stopping is not immediate either: the panel is ticked until the finished state has come
    // through.
    ASSERT_TRUE(lmtest::DeliverUntil([&] {
        Tick(panel);
        return data->GetState() == lmx::ScopeData::StateFinished;
    })) << m_messages.LastMessage();
    EXPECT_EQ(Button(panel)->GetLabel(), wxT("&Reset"));
    Press(panel);
    // Unlike start and stop, the reset needs no waiting: after one tick the recording is idle and
    // empty and the button says Start.
    Tick(panel);
    EXPECT_EQ(data->GetState(), lmx::ScopeData::StateIdle);
    EXPECT_EQ(data->GetNoOfSamples(), 0u);
    EXPECT_EQ(Button(panel)->GetLabel(), wxT("&Start"));
    // Also checks that no step of the whole run, from connecting to reset, raised a message box.
    EXPECT_EQ(m_messages.Count(), 0u) << m_messages.LastMessage();
}

} // namespace
