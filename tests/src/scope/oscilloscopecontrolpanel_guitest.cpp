/*
 * Drives the oscilloscope's control panel the way a user does and checks both what its fields show
 * and what reaches the recording behind it. Each test builds a recording, puts a panel on it in a
 * real frame, and sends popup and spin events straight to the controls by their window id. Such
 * events also reach controls that are hidden or disabled, so the offline panel can serve for
 * testing the trigger and the prescaler. Many expected values follow from two rules: ten divisions
 * are in view, and a recording needs duration / interval + 1 samples.
 */
#include "src/scope/oscilloscopecontrolpanel.h"

#include "common.wx/lmxchoicectrl.h"
#include "common.wx/lmxpopupwindow.h"
#include "common.wx/lmxspinbutton.h"
#include "common.wx/lmxunittextctrl.h"
#include "src/base/appservices.h"
#include "tests/src/scope/scopewindows_support.h"
#include "tests/support/screenshot.h"
#include "tests/support/testfamilydocument.h"

#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using Panel = OscilloscopeControlPanel;

// Stands for a drive whose shortest sample interval is 1 s instead of 0.02 s.
class SecondFamilyDocument : public lmtest::TestFamilyDocument {
public:
    bool IsSolmara() const override { return true; }
};

// What the online panel does with the protected operations: acquisition open.
class AcquisitionPanel : public OscilloscopeControlPanel {
public:
    using OscilloscopeControlPanel::OscilloscopeControlPanel;
    using OscilloscopeControlPanel::EnableAcquisitionControls;
};

class ControlPanelTest : public testing::Test {
protected:
    // The access level outlives a test, so it is noted here and put back in the destructor;
    // otherwise a test that changes it would alter which controls later tests see.
    ControlPanelTest() : m_previousAccessLevel(GetAccessLevel())
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, wxT("Oscilloscope"), wxDefaultPosition, wxSize(420, 980));
        m_frame->SetSizer(new wxBoxSizer(wxVERTICAL));
        m_frame->Show();
    }
    ~ControlPanelTest() override
    {
        SetAccessLevel(m_previousAccessLevel);
        // Destroys the panels at once, because Destroy() on a top-level frame only queues it for
        // deletion. Processing the pending events then lets the frame go before the next test
        // opens its own.
        m_frame->DestroyChildren();
        m_frame->Destroy();
        wxTheApp->ProcessPendingEvents();
    }

    // A recording of four channels whose last two have no signal.
    static std::unique_ptr<scopetest::Recording> FourChannels(double duration, uint32_t capacity = 393216)
    {
        // Signal id 0 marks a channel as having no signal. The capacity is the number of samples
        // the store can hold, which limits duration and sample interval in the tests below.
        auto recording = std::make_unique<scopetest::Recording>(capacity, 4);
        recording->data.SetChannelId(2, 0);
        recording->data.SetChannelId(3, 0);
        recording->data.SetDuration(duration);
        return recording;
    }

    // Makes the offline panel unless a test names another type. The frame owns the panel as its
    // parent, but the panel is given plain pointers to the recording and the document, so both
    // must be kept while it is in use.
    template <typename PanelType = OscilloscopeControlPanelOffline>
    PanelType* NewPanel(lmx::ScopeData& data, InverterDocument* document = nullptr)
    {
        auto* panel = new PanelType(&data, document, m_frame);
        m_frame->GetSizer()->Add(panel, 1, wxEXPAND);
        panel->Show();
        m_frame->Layout();
        scopetest::Settle();
        return panel;
    }

    // A missing id or a control of another class is noted as a failure and gives null. ASSERT
    // cannot be used here, since it needs a function that returns void.
    template <typename Control>
    static Control* Find(wxWindow* panel, int id)
    {
        auto* control = dynamic_cast<Control*>(panel->FindWindow(id));
        EXPECT_NE(control, nullptr) << id;
        return control;
    }

    static lmx::DoubleWithUnitCtrl* Field(wxWindow* panel, int id) { return Find<lmx::DoubleWithUnitCtrl>(panel, id); }

    // The user confirms a text in the field's popup; the field posts its change to the panel.
    static void Type(wxWindow* panel, int id, const wxString& text)
    {
        lmx::PopupWindowOKEvent event(lm::Variant(text.ToStdWstring()), lmx::PopupWindow::ConfirmedByEnter);
        panel->FindWindow(id)->ProcessWindowEvent(event);
        wxTheApp->ProcessPendingEvents();
    }

    // As Type, but the popup's answer is the number of the chosen entry rather than a text.
    static void Choose(wxWindow* panel, int id, int32_t value)
    {
        lmx::PopupWindowOKEvent event(lm::Variant(value), lmx::PopupWindow::ConfirmedByEnter);
        panel->FindWindow(id)->ProcessWindowEvent(event);
        wxTheApp->ProcessPendingEvents();
    }

    // Sends one event for each step, so a count larger than the steps left shows whether the value
    // stops at its limit.
    static void Spin(wxWindow* panel, int id, bool up, int times = 1)
    {
        wxWindow* spin = panel->FindWindow(id);
        for (int i = 0; i < times; ++i) {
            wxSpinEvent event(up ? wxEVT_SPIN_UP : wxEVT_SPIN_DOWN, id);
            event.SetEventObject(spin);
            spin->ProcessWindowEvent(event);
        }
    }

    // Label and unit with one space between them. The space is there even when the unit is empty,
    // so such a field reads "0.2 " with a space at the end.
    static std::string Shown(wxWindow* panel, int id)
    {
        lmx::DoubleWithUnitCtrl* field = Field(panel, id);
        return std::string((field->GetLabel() + wxT(" ") + field->GetUnit()).utf8_str());
    }

    wxFrame* m_frame;
    int m_previousAccessLevel;
};

TEST_F(ControlPanelTest, ChannelsWithoutSignalGetEmptyDisabledControls)
{
    auto recording = FourChannels(20);
    recording->data.SetChannelScale(2.0, 1);
    recording->data.SetChannelPosition(-1.5, 1);
    recording->data.SetChannelVisible(1, false);
    Panel* panel = NewPanel(recording->data);

    const std::vector<Panel::ChannelControls>& channels = panel->GetChannelControls();
    ASSERT_EQ(channels.size(), 4u);
    for (size_t c = 0; c < channels.size(); ++c) {
        const Panel::ChannelControls& controls = channels[c];
        // Each channel takes six ids in a row from 6062 on, so channel 1 starts at 6068, with its
        // scale at 6069 and its position at 6071.
        const int first = 6062 + 6 * static_cast<int>(c);
        EXPECT_EQ((std::vector<int>{controls.signalId, controls.scaleId, controls.scaleSpinId, controls.positionId,
                                    controls.positionSpinId, controls.showId}),
                  (std::vector<int>{first, first + 1, first + 2, first + 3, first + 4, first + 5}));
        EXPECT_EQ(panel->FindWindow(first), controls.signal);
        EXPECT_EQ(controls.signal->GetShownText(), wxString::Format(wxT("Ch%zu"), c + 1));
        EXPECT_FALSE(controls.signal->IsEnabled()) << "a file's signals are not chosen again";
        const bool hasSignal = c < 2;
        for (wxWindow* window : std::initializer_list<wxWindow*>{controls.scale, controls.scaleSpin, controls.position,
                                                                 controls.positionSpin, controls.show})
            EXPECT_EQ(window->IsEnabled(), hasSignal) << "channel " << c;
        if (!hasSignal) {
            EXPECT_EQ(controls.scale->GetLabel(), wxString());
            EXPECT_EQ(controls.scale->GetUnit(), wxString());
            EXPECT_EQ(controls.position->GetLabel(), wxString());
            EXPECT_FALSE(controls.show->GetValue());
        }
    }
    EXPECT_EQ(Shown(panel, 6063), "1 V/div");
    EXPECT_EQ(Shown(panel, 6069), "2 V/div");
    EXPECT_EQ(Shown(panel, 6071), "-1.5 div");
    EXPECT_EQ(recording->data.GetChannelInfo(1).GetPerDiv(), wxT("2 V/div"));
    EXPECT_TRUE(channels[0].show->GetValue());
    EXPECT_FALSE(channels[1].show->GetValue());
    // The ids just below the channels' own belong to the panel's common controls. They must exist
    // even where they are hidden.
    for (int id = 6047; id <= 6061; ++id)
        EXPECT_NE(panel->FindWindow(id), nullptr) << id;
    EXPECT_EQ(Find<wxStaticText>(panel, 6055)->GetLabel(), wxT("    0 Samples"));
    lmtest::SaveScreenshot(m_frame, wxT("scope_control_panel_offline"));
}

TEST_F(ControlPanelTest, OfflinePanelKeepsTheAcquisitionLockedAndItsConfigurationHidden)
{
    auto recording = FourChannels(20);
    Panel* panel = NewPanel(recording->data);
    EXPECT_STREQ(panel->GetClassInfo()->GetClassName(), wxT("OscilloscopeControlPanelOffline"));
    EXPECT_STREQ(panel->GetClassInfo()->GetBaseClassName1(), wxT("OscilloscopeControlPanel"));
    EXPECT_EQ(panel->GetName(), wxT("OscilloscopeControlPanelOffline"));
    // Duration and sample interval, each with its spin button, are locked; time scale and time
    // position in the next loop stay usable, since they only change the view.
    for (int id : {6051, 6052, 6053, 6054})
        EXPECT_FALSE(panel->FindWindow(id)->IsEnabled()) << id;
    for (int id : {6047, 6048, 6049, 6050})
        EXPECT_TRUE(panel->FindWindow(id)->IsEnabled()) << id;
    // Prescaler, trigger source and threshold with their spin buttons.
    for (int id : {6057, 6058, 6059, 6060, 6061})
        EXPECT_FALSE(panel->FindWindow(id)->IsShown()) << id;
    auto base = std::make_unique<scopetest::Recording>(100, 1);
    Panel* basePanel = NewPanel<Panel>(base->data);
    EXPECT_EQ(basePanel->GetName(), wxT("OscilloscopeControlPanel"));
    EXPECT_FALSE(basePanel->FindWindow(6057)->IsShown());
}

TEST_F(ControlPanelTest, InternalScopeBoxNeedsLevelFourAndADriveOfKindGdOrGds)
{
    // Level 4 with either kind is enough. Level 3 fails despite the kind, and level 5 fails
    // without one.
    const struct {
        int level;
        bool gd;
        bool gds;
        bool shown;
    } cases[] = {
        {3, true, false, false}, {4, true, false, true}, {4, false, true, true}, {5, false, false, false},
    };
    for (const auto& c : cases) {
        SetAccessLevel(c.level);
        lmtest::TestFamilyDocument document;
        document.answers.kindGD = c.gd;
        document.answers.kindGDS = c.gds;
        auto recording = FourChannels(20);
        Panel* panel = NewPanel(recording->data, &document);
        EXPECT_EQ(panel->FindWindow(6056)->IsShown(), c.shown) << c.level << c.gd << c.gds;
        // Showing the box does not by itself reveal the settings that go with it.
        EXPECT_FALSE(panel->FindWindow(6057)->IsShown());
        if (c.shown)
            lmtest::SaveScreenshot(m_frame, wxT("scope_control_panel_internal"));
        // Destroys the panel before the recording and the document it points to end with this turn
        // of the loop.
        m_frame->GetSizer()->Clear(true);
    }
}

TEST_F(ControlPanelTest, RecordingDurationChoosesItsFieldAndTimeScale)
{
    const struct {
        double duration;
        const char* shown;
        const char* timeScale;
        // The time scale is the smallest step at which ten divisions hold the whole recording. For
        // 90 s that is at least 9 s a division: 0.1 min is 6 s and too little, so it becomes 0.2
        // min, or 12 s.
        double secondsPerDivision;
    } cases[] = {
        {1200, "20 min", "2 min/div", 120}, {90, "1.5 min", "0.2 min/div", 12}, {7, "7 s", "1 s/div", 1},
    };
    for (const auto& c : cases) {
        auto recording = FourChannels(c.duration);
        Panel* panel = NewPanel(recording->data);
        EXPECT_EQ(Shown(panel, 6051), c.shown);
        EXPECT_EQ(Shown(panel, 6047), c.timeScale);
        EXPECT_EQ(Shown(panel, 6049), "0 div");
        EXPECT_DOUBLE_EQ(recording->data.GetTimePerDivision(), c.secondsPerDivision);
        EXPECT_DOUBLE_EQ(panel->GetDurationSeconds(), c.duration);
        m_frame->GetSizer()->Clear(true);
    }
}

TEST_F(ControlPanelTest, TriggerSourceSetsOrLocksTheThreshold)
{
    auto recording = FourChannels(20);
    Panel* panel = NewPanel(recording->data);
    lmx::DoubleWithUnitCtrl* threshold = Field(panel, 6060);
    EXPECT_FALSE(threshold->IsEnabled());
    // Choosing a source sets the threshold to 0.2 in that source's unit and unlocks the field.
    Choose(panel, 6059, 4);
    EXPECT_EQ(recording->data.GetTriggerSource(), 4);
    EXPECT_DOUBLE_EQ(recording->data.GetTriggerThreshold(), 0.2);
    EXPECT_EQ(Shown(panel, 6060), "0.2 Hz");
    EXPECT_TRUE(threshold->IsEnabled());
    EXPECT_TRUE(panel->FindWindow(6061)->IsEnabled());

    Spin(panel, 6061, true, 2);
    EXPECT_DOUBLE_EQ(recording->data.GetTriggerThreshold(), 1.0);
    // Source 0 switches the trigger off: the field locks, but its value is left alone.
    Choose(panel, 6059, 0);
    EXPECT_EQ(recording->data.GetTriggerSource(), 0);
    EXPECT_DOUBLE_EQ(recording->data.GetTriggerThreshold(), 1.0) << "the last threshold stays";
    EXPECT_FALSE(threshold->IsEnabled());
    EXPECT_FALSE(panel->FindWindow(6061)->IsEnabled());

    // The threshold stood at 1.0, so the first entry also shows that a newly chosen source starts
    // again at 0.2. Source 5 has no unit, hence the space at its end.
    const std::pair<int32_t, const char*> units[] = {{2, "0.2 A"}, {3, "0.2 V"}, {5, "0.2 "}, {6, "0.2 A"}};
    for (const auto& unit : units) {
        Choose(panel, 6059, unit.first);
        EXPECT_EQ(Shown(panel, 6060), unit.second) << unit.first;
    }
}

TEST_F(ControlPanelTest, PrescalerStepsOnItsTableAndStoresTypedValues)
{
    auto recording = FourChannels(20);
    Panel* panel = NewPanel(recording->data);
    auto* prescaler = Find<lmx::UInt32WithUnitCtrl>(panel, 6057);
    Spin(panel, 6058, true);
    EXPECT_EQ(prescaler->GetValue(), 2u);
    EXPECT_EQ(recording->data.GetPrescaler(), 2);
    // A typed value is stored as it is; the step down after it goes to the next lower table entry,
    // 2.
    Type(panel, 6057, wxT("3"));
    EXPECT_EQ(recording->data.GetPrescaler(), 3);
    Spin(panel, 6058, false);
    EXPECT_EQ(recording->data.GetPrescaler(), 2);
    // More steps than the table has left, so the value must stop at 10000.
    Spin(panel, 6058, true, 20);
    EXPECT_EQ(recording->data.GetPrescaler(), 10000);
}

TEST_F(ControlPanelTest, ChannelScalePositionAndVisibilityGoIntoTheRecording)
{
    auto recording = FourChannels(20);
    Panel* panel = NewPanel(recording->data);
    Spin(panel, 6064, true);
    EXPECT_DOUBLE_EQ(recording->data.GetChannelScale(0), 2.0);
    EXPECT_EQ(recording->data.GetChannelInfo(0).GetPerDiv(), wxT("2 V/div"));
    // From 2 by way of 1 to 0.5.
    Spin(panel, 6064, false, 2);
    EXPECT_DOUBLE_EQ(recording->data.GetChannelScale(0), 0.5);
    // 0.3 lies between two steps, and a step up goes to the next entry above it, 0.5.
    Type(panel, 6063, wxT("0.3"));
    Spin(panel, 6064, true);
    EXPECT_DOUBLE_EQ(recording->data.GetChannelScale(0), 0.5);
    Type(panel, 6063, wxT("-2"));
    EXPECT_DOUBLE_EQ(recording->data.GetChannelScale(0), 1.0) << "a scale at or below 0 becomes 1";

    // A step up from 4.8 ends at 5, not at 5.3. Positions are limited to -5 to 5, so the -7 typed
    // next becomes -5.
    Type(panel, 6065, wxT("4.8"));
    Spin(panel, 6066, true);
    EXPECT_DOUBLE_EQ(recording->data.GetChannelPosition(0), 5.0);
    Type(panel, 6065, wxT("-7"));
    EXPECT_DOUBLE_EQ(recording->data.GetChannelPosition(0), -5.0);
    EXPECT_EQ(Shown(panel, 6065), "-5 div");
    Spin(panel, 6066, true);
    EXPECT_DOUBLE_EQ(recording->data.GetChannelPosition(0), -4.5);

    auto* show = Find<wxCheckBox>(panel, 6067);
    // SetValue sends no event in wxWidgets, so the click has to be sent separately, carrying the
    // new state 0.
    show->SetValue(false);
    wxCommandEvent click(wxEVT_CHECKBOX, 6067);
    click.SetEventObject(show);
    click.SetInt(0);
    show->ProcessWindowEvent(click);
    EXPECT_FALSE(recording->data.IsChannelVisible(0));
    EXPECT_TRUE(recording->data.IsChannelVisible(1));
}

TEST_F(ControlPanelTest, TimeScaleIsCorrectedAndKeepsTheVisibleRange)
{
    auto recording = FourChannels(7);
    Panel* panel = NewPanel(recording->data);
    EXPECT_EQ(Shown(panel, 6047), "1 s/div");

    // Typed values outside the limits are moved to the nearest one: 0.01 s at the bottom and 43200
    // s, shown as 0.5 d, at the top.
    Type(panel, 6047, wxT("0.001"));
    EXPECT_EQ(Shown(panel, 6047), "0.01 s/div");
    EXPECT_DOUBLE_EQ(recording->data.GetTimePerDivision(), 0.01);
    Type(panel, 6047, wxT("100000"));
    EXPECT_EQ(Shown(panel, 6047), "0.5 d/div");
    EXPECT_DOUBLE_EQ(recording->data.GetTimePerDivision(), 43200);
    EXPECT_EQ(Shown(panel, 6049), "0 div");
    Spin(panel, 6048, true);
    EXPECT_EQ(Shown(panel, 6047), "0.5 d/div") << "the whole recording is in view: no step up";

    // The field still shows days, so 0.2 means 0.2 * 86400 = 17280 s.
    Type(panel, 6047, wxT("0.2"));
    EXPECT_EQ(Shown(panel, 6047), "0.2 d/div") << "a typed value keeps the unit shown";
    EXPECT_DOUBLE_EQ(recording->data.GetTimePerDivision(), 17280);

    // A range at the end stays at the end.
    auto end = FourChannels(100);
    Panel* second = NewPanel(end->data);
    // The 100 s recording opens in minutes, so 0.1 is 6 s a division.
    Type(second, 6047, wxT("0.1"));
    EXPECT_EQ(Shown(second, 6047), "0.1 min/div");
    // 100 s at 6 s a division reach into the 17th division. Ten are in view, so the view can move
    // by 7 at most.
    Type(second, 6049, wxT("-10"));
    EXPECT_DOUBLE_EQ(end->data.GetTimePosition(), -7) << "no further than the last division with samples";
    // At 2 s a division 20 s are in view. Since the view stood at the end, it must now cover 80 s
    // to 100 s rather than keep its old start.
    Spin(second, 6048, false);
    EXPECT_EQ(Shown(second, 6047), "2 s/div");
    EXPECT_DOUBLE_EQ(end->data.GetVisibleEndTime() - end->data.GetVisibleStartTime(), 20);
    EXPECT_DOUBLE_EQ(end->data.GetVisibleEndTime(), 100) << "the end stays at the right edge";
    // Positions count down from 0 at the start of the recording, so a positive one becomes 0.
    Type(second, 6049, wxT("3"));
    EXPECT_EQ(Shown(second, 6049), "0 div");
}

TEST_F(ControlPanelTest, TimeScaleStaysAboveFiveSampleIntervals)
{
    auto recording = FourChannels(1200);
    recording->data.SetSampleInterval(1.0);
    Panel* panel = NewPanel(recording->data);
    EXPECT_EQ(Shown(panel, 6047), "2 min/div");
    // With samples 1 s apart the steps down end at 2 s a division, far above the 0.01 s that the 7
    // s recording accepts.
    Spin(panel, 6048, false, 20);
    EXPECT_EQ(Shown(panel, 6047), "2 s/div");
    Type(panel, 6049, wxT("0"));
    Spin(panel, 6050, false, 3);
    EXPECT_EQ(Shown(panel, 6049), "-3 div");
    // Two steps more than needed to get back from -3, so the position must stop at 0.
    Spin(panel, 6050, true, 5);
    EXPECT_EQ(Shown(panel, 6049), "0 div");
}

TEST_F(ControlPanelTest, SampleIntervalStepsBetweenItsLimits)
{
    auto recording = FourChannels(1);
    auto* panel = NewPanel<AcquisitionPanel>(recording->data);
    // The fields for duration and interval start out locked; this opens them as a panel with a
    // live drive would.
    panel->EnableAcquisitionControls(true);
    EXPECT_TRUE(panel->FindWindow(6053)->IsEnabled());
    EXPECT_EQ(Shown(panel, 6053), "0.02 s");
    // Two steps up and two down return to 0.02 s; the fifth finds the lower limit and changes
    // nothing.
    const std::pair<bool, const char*> steps[] = {
        {true, "0.05 s"}, {true, "0.1 s"}, {false, "0.05 s"}, {false, "0.02 s"}, {false, "0.02 s"},
    };
    for (const auto& step : steps) {
        Spin(panel, 6054, step.first);
        EXPECT_EQ(Shown(panel, 6053), step.second);
    }
    Type(panel, 6053, wxT("20"));
    Spin(panel, 6054, true);
    EXPECT_EQ(Shown(panel, 6053), "30 s") << "the maximum, not 50";
    Type(panel, 6053, wxT("45"));
    EXPECT_EQ(Shown(panel, 6053), "30 s");
    Type(panel, 6053, wxT("0"));
    EXPECT_EQ(Shown(panel, 6053), "0.02 s");

    // With this document the panel starts at the longer minimum, and shows it without any input.
    SecondFamilyDocument secondFamily;
    auto other = FourChannels(1);
    Panel* secondPanel = NewPanel(other->data, &secondFamily);
    EXPECT_EQ(Shown(secondPanel, 6053), "1 s");
    EXPECT_DOUBLE_EQ(secondPanel->GetMinSampleInterval(), 1.0);
}

TEST_F(ControlPanelTest, DurationStepsAndBothFieldsKeepTheRecordingWithinTheStore)
{
    auto recording = FourChannels(45, 1000);
    auto* panel = NewPanel<AcquisitionPanel>(recording->data);
    panel->EnableAcquisitionControls(true);
    EXPECT_EQ(Shown(panel, 6051), "45 s");
    Spin(panel, 6052, true);
    EXPECT_EQ(Shown(panel, 6051), "1 min");
    // 0.05 s would need 1201 samples and the store holds 1000, so the interval has to grow with
    // the duration.
    EXPECT_EQ(Shown(panel, 6053), "0.1 s") << "60 s need 601 samples at 0.1 s";
    EXPECT_LE(panel->GetRequiredNoOfSamples(), 1000u);

    // The field just typed in wins and the other gives way. At 0.02 s, 20 s would need 1001
    // samples, one too many, so the duration falls to 10 s with 501.
    Type(panel, 6053, wxT("0.02"));
    EXPECT_EQ(Shown(panel, 6051), "10 s") << "the duration steps down until it fits";
    EXPECT_EQ(panel->GetRequiredNoOfSamples(), 501u);

    // Stepping down also steps the interval down, which the duration then fits.
    Type(panel, 6051, wxT("45"));
    // 45 s need 2251 samples at 0.02 s but only 901 at 0.05 s.
    EXPECT_EQ(Shown(panel, 6053), "0.05 s");
    // The interval goes back to 0.02 s, where 20 s miss the store by one sample, so the duration
    // skips to 10 s.
    Spin(panel, 6052, false);
    EXPECT_EQ(Shown(panel, 6051), "10 s");
    EXPECT_EQ(Shown(panel, 6053), "0.02 s");
}

TEST_F(ControlPanelTest, DurationStaysOnItsTableBetweenOneSecondAndFourDays)
{
    auto recording = FourChannels(45);
    auto* panel = NewPanel<AcquisitionPanel>(recording->data);
    panel->EnableAcquisitionControls(true);
    // 45 s is not a step of the table; going down leads to the next lower one, 20 s.
    Spin(panel, 6052, false);
    EXPECT_EQ(Shown(panel, 6051), "20 s");
    Type(panel, 6051, wxT("0.5"));
    EXPECT_EQ(Shown(panel, 6051), "1 s");
    Spin(panel, 6052, false);
    EXPECT_EQ(Shown(panel, 6051), "1 s");
    // 1000000 s are more than eleven days and are cut to four. These need 345601 samples at 1 s,
    // within the 393216 of the default store.
    Type(panel, 6051, wxT("1000000"));
    EXPECT_EQ(Shown(panel, 6051), "4 d");
    EXPECT_EQ(Shown(panel, 6053), "1 s") << "four days fit the store at one sample a second";
    Spin(panel, 6052, true);
    EXPECT_EQ(Shown(panel, 6051), "4 d");
}

// A file's store holds only its own records: no step of the fields fits more,
// and every fit ends.
TEST_F(ControlPanelTest, FitsEndWhenTheStoreCanHoldNothing)
{
    // With a capacity of 0 not even one sample fits, so a search for a fitting duration or
    // interval can only end at the limits of the fields.
    auto recording = FourChannels(20, 0);
    auto* panel = NewPanel<AcquisitionPanel>(recording->data);
    Spin(panel, 6052, true, 3);
    // A need of one sample means that the duration has become shorter than a single interval.
    EXPECT_EQ(panel->GetRequiredNoOfSamples(), 1u);
    Type(panel, 6053, wxT("0.02"));
    // The duration stops at its lower limit of 1 s, although the 51 samples this takes do not fit
    // either.
    EXPECT_EQ(Shown(panel, 6051), "1 s");
}

} // namespace
