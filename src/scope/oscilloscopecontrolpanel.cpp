/*
 * Builds the form by which a user views and sets up an oscilloscope recording, and keeps its
 * fields and the recording in step. A handler reads its field or takes the next step, lets the
 * scope:: helpers bring the value into range, then writes it through a setter such as
 * SetChannelScale or SetTimePosition to both the field and the recording. Channel rows are made at
 * run time and found again by window id, while the other controls are created once. Duration and
 * sample interval share the recording's limited capacity, so changing one may move the other.
 * DetachScopeData ends the link to the recording, so code that uses it tests the pointer or relies
 * on its caller's test.
 */
#include "src/scope/oscilloscopecontrolpanel.h"

#include "common.wx/lmxchoicectrl.h"
#include "common.wx/lmxparameterkeys.h"
#include "common.wx/lmxpopupmenu.h"
#include "common.wx/lmxrestext.h"
#include "common.wx/lmxscopedata.h"
#include "common.wx/lmxscrollpane.h"
#include "common.wx/lmxspinbutton.h"
#include "common.wx/lmxunittextctrl.h"
#include "src/base/appservices.h"
#include "src/documents/inverterdocument.h"
#include "src/kit/sharedlook.h"
#include "src/scope/oscilloscopemenu.h"
#include "src/scope/scopetimeaxis.h"

#include <wx/checkbox.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>
#include <utility>
#include <climits>
#include <cmath>

// Only run-time type information is set up here, with no creation by class name: both classes need
// constructor arguments.
wxIMPLEMENT_CLASS(OscilloscopeControlPanel, wxPanel);
wxIMPLEMENT_CLASS(OscilloscopeControlPanelOffline, OscilloscopeControlPanel);

using Panel = OscilloscopeControlPanel;

// Only controls with a fixed id stand in this table. The channel rows vary in number, so
// BindChannelHandlers connects them at run time, and the trigger choice is bound in
// CreateControls.
wxBEGIN_EVENT_TABLE(OscilloscopeControlPanel, wxPanel)
    EVT_COMMAND(Panel::ID_TIME_SCALE, lmxEVT_TEXT_WITH_UNIT_CHANGED, Panel::OnTimeScaleChanged)
    EVT_SPIN_UP(Panel::ID_TIME_SCALE_SPIN, Panel::OnTimeScaleUp)
    EVT_SPIN_DOWN(Panel::ID_TIME_SCALE_SPIN, Panel::OnTimeScaleDown)
    EVT_COMMAND(Panel::ID_TIME_POSITION, lmxEVT_TEXT_WITH_UNIT_CHANGED, Panel::OnTimePositionChanged)
    EVT_SPIN_UP(Panel::ID_TIME_POSITION_SPIN, Panel::OnTimePositionUp)
    EVT_SPIN_DOWN(Panel::ID_TIME_POSITION_SPIN, Panel::OnTimePositionDown)
    EVT_COMMAND(Panel::ID_DURATION, lmxEVT_TEXT_WITH_UNIT_CHANGED, Panel::OnDurationChanged)
    EVT_SPIN_UP(Panel::ID_DURATION_SPIN, Panel::OnDurationUp)
    EVT_SPIN_DOWN(Panel::ID_DURATION_SPIN, Panel::OnDurationDown)
    EVT_COMMAND(Panel::ID_SAMPLE_INTERVAL, lmxEVT_TEXT_WITH_UNIT_CHANGED, Panel::OnSampleIntervalChanged)
    EVT_SPIN_UP(Panel::ID_SAMPLE_INTERVAL_SPIN, Panel::OnSampleIntervalUp)
    EVT_SPIN_DOWN(Panel::ID_SAMPLE_INTERVAL_SPIN, Panel::OnSampleIntervalDown)
    EVT_CHECKBOX(Panel::ID_INTERNAL_SCOPE_ACTIVE, Panel::OnInternalScopeActivated)
    EVT_COMMAND(Panel::ID_PRESCALER, lmxEVT_TEXT_WITH_UNIT_CHANGED, Panel::OnPrescalerChanged)
    EVT_SPIN_UP(Panel::ID_PRESCALER_SPIN, Panel::OnPrescalerUp)
    EVT_SPIN_DOWN(Panel::ID_PRESCALER_SPIN, Panel::OnPrescalerDown)
    EVT_COMMAND(Panel::ID_THRESHOLD, lmxEVT_TEXT_WITH_UNIT_CHANGED, Panel::OnThresholdChanged)
    EVT_SPIN_UP(Panel::ID_THRESHOLD_SPIN, Panel::OnThresholdUp)
    EVT_SPIN_DOWN(Panel::ID_THRESHOLD_SPIN, Panel::OnThresholdDown)
    EVT_CONTEXT_MENU(Panel::OnContextMenu)
wxEND_EVENT_TABLE()

wxBEGIN_EVENT_TABLE(OscilloscopeControlPanelOffline, OscilloscopeControlPanel)
wxEND_EVENT_TABLE()

namespace {

const wxChar* const kGroup = wxT("Oscilloscope");
const wxChar* const kInternalGroup = wxT("InternalOscilloscope");

lmx::ResText g_textDiv(kGroup, wxT("div"), wxT("div"));
lmx::ResText g_helpTimeScale(kGroup, wxT("help.time scale"), wxT("Set scale per grid for time axis"));
lmx::ResText g_helpTimePosition(kGroup, wxT("help.time position"), wxT("Set horizontal position for start time"));
lmx::ResText g_helpChannelSelect(kGroup, wxT("help.channel select"), wxT("Select signal for channel"));
lmx::ResText g_helpChannelScale(kGroup, wxT("help.channel scale"), wxT("Set scale per grid for channel"));
lmx::ResText g_helpChannelPosition(kGroup, wxT("help.channel position"), wxT("Set vertical position for channel"));
lmx::ResText g_tipShowChannel(kGroup, wxT("tooltip.show channel"), wxT("Show channel"));
// $1 takes the channel number as the user counts it, from 1: channel index 0 reads "Channel 1".
lmx::ResText g_textChannel(kGroup, wxT("channel"), wxT("Channel $1"));
lmx::ResText g_textAcquisition(kGroup, wxT("acquisition"), wxT("Acquisition"));
lmx::ResText g_textDuration(kGroup, wxT("duration"), wxT("Duration"));
lmx::ResText g_textSampleInterval(kGroup, wxT("sampleInterval"), wxT("Sample interval"));
// $1 takes the count padded to five places, so the text keeps its width while small numbers
// change.
lmx::ResText g_textSamples(kGroup, wxT("samples"), wxT("$1 Samples"));

// Registered so that the language files carry them; no window shows them.
lmx::ResText g_helpSamplingDuration(kGroup, wxT("help.sampling duration"), wxT("Set acquisition (memory) length of time"));
lmx::ResText g_helpSamplingInterval(kGroup, wxT("help.sampling interval"), wxT("Set time interval between two samples"));
lmx::ResText g_helpScaleUp(kGroup, wxT("help.button scale up"), wxT("Increase scale\n(reduce size of signal)"));
lmx::ResText g_helpScaleDown(kGroup, wxT("help.button scale down"), wxT("Decrease scale\n(increase size of signal)"));
lmx::ResText g_helpTimeScaleUp(kGroup, wxT("help.button time scale up"),
                               wxT("Increase time scale\n(reduce horizontal size of signals)"));
lmx::ResText g_helpTimeScaleDown(kGroup, wxT("help.button time scale down"),
                                 wxT("Decrease time scale\n(increase horizontal size of signals)"));
lmx::ResText g_helpPositionUp(kGroup, wxT("help.button position up"), wxT("Move signal up"));
lmx::ResText g_helpPositionDown(kGroup, wxT("help.button position down"), wxT("Move signal down"));
lmx::ResText g_helpPositionLeft(kGroup, wxT("help.button position left"), wxT("Move signals left"));
lmx::ResText g_helpPositionRight(kGroup, wxT("help.button position right"), wxT("Move signals right"));

lmx::ResText g_textInternalTitle(kInternalGroup, wxT("titel"), wxT("Internal Oscilloscope"));
lmx::ResText g_textInternalActive(kInternalGroup, wxT("active"), wxT("Internal oscilloscope active"));
lmx::ResText g_helpInternalActive(kInternalGroup, wxT("help.active"), wxT("Switch to internal oscilloscope"));
lmx::ResText g_textConfigTitle(kInternalGroup, wxT("config.titel"), wxT("Internal Oscilloscope Configuration"));
lmx::ResText g_textPrescaler(kInternalGroup, wxT("prescaler"), wxT("Prescaler"));
lmx::ResText g_textTrigger(kInternalGroup, wxT("trigger"), wxT("Trigger"));
lmx::ResText g_textThreshold(kInternalGroup, wxT("threshold"), wxT("Threshold"));

// The internal oscilloscope is offered from this access level on.
constexpr int kInternalScopeAccessLevel = 4;
// Lower bound for the acquisition and configuration fields; the measured text width replaces it
// when that is larger.
constexpr int kNarrowFieldWidth = 80;
// Lower bound for a channel's scale field, used in the same way against the measured width.
constexpr int kChannelScaleWidth = 60;
constexpr int kBoxBorder = 10;
constexpr int kGap = 5;
// A trigger on a signal starts from this threshold.
constexpr double kStartThreshold = 0.2;

// The time box's text ("Time") is the diagram's.
wxString TimeText()
{
    return lmx::GetResourceText(wxT("Text"), kGroup, wxT("time"));
}

wxString DivText()
{
    return g_textDiv.GetText();
}

wxString PerDivSuffix()
{
    // Makes "s" into "s/div" with the default text. The time scale is read back by handing this
    // same suffix to scope::SecondsPerUnit, so the unit shown and the suffix expected must keep to
    // one form.
    return wxT("/") + DivText();
}

lmx::PropertyMap HelpProperties(const lmx::ResText& help)
{
    lmx::PropertyMap properties;
    properties.Add(lmx::kKeyHelptext, help.GetText());
    return properties;
}

// The unit of the threshold for a trigger on a signal; false for "FreeRun" and "Error".
bool TriggerUnit(int source, wxString& unit)
{
    // The source is the position of a name in GetTriggerSourceNames: 2 is "MotorCurrent", 3
    // "DCVoltage", 4 "SetFrequency", 5 "LockState" and 6 "FieldWeakCurrent". Reordering that list
    // means renumbering these cases.
    switch (source) {
    case 2:
    case 6:
        unit = wxT("A");
        return true;
    case 3:
        unit = wxT("V");
        return true;
    case 4:
        unit = wxT("Hz");
        return true;
    case 5:
        // This source compares against a threshold too, but one without a unit. It returns true so
        // that the threshold field is still enabled.
        unit.clear();
        return true;
    default:
        // The caller's unit is left as it was, so it may be used only after a true result.
        return false;
    }
}

} // namespace

// The id, position, size and style handed in are not used: the panel takes any id and the default
// geometry, and its sizer places the controls. Only the name is passed on.
OscilloscopeControlPanel::OscilloscopeControlPanel(lmx::ScopeData* scopeData, InverterDocument* document,
                                                   wxWindow* parent, wxWindowID, const wxPoint&, const wxSize&,
                                                   long, const wxString& name)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, name),
      m_scopeData(scopeData),
      m_document(document),
      m_minSampleInterval(document && document->IsSolmara() ? kMinSampleIntervalSecondFamily : kMinSampleInterval),
      // In a scrolled pane (the main frame's task pane) the fields stand one
      // above the other: the pane scrolls, and the diagram beside it keeps
      // most of the window's width.
      m_stacked(dynamic_cast<wxScrollHelper*>(parent) != nullptr)
{
    // The panel is hidden before its controls are made, so it isn't seen half built; showing it is
    // left to the code that creates it.
    Hide();
    // Without a recording the panel stays bare, with neither controls nor a sizer. The control
    // pointers must then not be used, which the later tests of m_scopeData also ensure.
    if (!m_scopeData)
        return;
    CreateControls();
    // Signal choice, duration and sample interval start disabled, while the controls that only
    // change the view stay usable. This needs the controls to exist, so it follows CreateControls.
    EnableAcquisitionControls(false);
    // Calls made while this constructor runs reach this class's own versions of virtual methods,
    // so a subclass has to repeat in its own constructor whatever its overrides should add.
    InitFromScopeData();
}

OscilloscopeControlPanel::~OscilloscopeControlPanel() = default;

const wxArrayString& OscilloscopeControlPanel::GetTriggerSourceNames()
{
    // Built at the first call and shared from then on. The order is part of the contract: the
    // index is what the choice control returns, what TriggerUnit switches on and what the
    // recording stores as its trigger source.
    static const wxArrayString names = [] {
        wxArrayString list;
        for (const wxChar* name : {wxT("FreeRun"), wxT("Error"), wxT("MotorCurrent"), wxT("DCVoltage"),
                                   wxT("SetFrequency"), wxT("LockState"), wxT("FieldWeakCurrent")})
            list.Add(name);
        return list;
    }();
    return names;
}

// ---- Building ----

namespace {

// Widths in pixels: wide for fields with a value and a per-division unit, position for fields that
// count divisions.
struct FieldWidths {
    int wide;
    int position;
};

FieldWidths MeasureFieldWidths(wxWindow* window)
{
    // Sample texts with wide letters stand in for the longest usual content, measured in the
    // window's own font. The translated "div" text is part of the measurement, so a longer word in
    // another language widens the fields.
    return {window->GetTextExtent(wxT("1000.0 WWW/") + DivText()).GetWidth(),
            window->GetTextExtent(wxT("-10.0 MM") + DivText()).GetWidth()};
}

void SetMinWidth(wxWindow* field, int width)
{
    // The given width is only a lower bound, as the control's own best width wins when larger. The
    // height stored here is also what NewSpin reads, so a field has to pass through this function
    // before its spin is made.
    field->SetMinSize(wxSize(std::max(width, field->GetBestSize().GetWidth()), field->GetBestSize().GetHeight()));
}

// A vertical spin is a square as high as its field, a horizontal one half as
// wide again; never smaller than the toolkit can draw it.
lmx::SpinButton* NewSpin(wxWindow* parent, int id, wxWindow* field, bool vertical)
{
    // A window without a minimum size reports -1 here, and then only the toolkit's smallest size
    // would shape the spin.
    const int height = field->GetMinSize().GetHeight();
    const long style = vertical ? wxSP_VERTICAL | wxSP_ARROW_KEYS | wxSP_WRAP : wxSP_HORIZONTAL;
    auto* spin = new lmx::SpinButton(parent, id, wxDefaultPosition, wxDefaultSize, style);
    const wxSize smallest = spin->GetBestSize();
    // For a field 24 pixels high the vertical spin wants 24 by 24 and the horizontal one 36 by 24;
    // the next line raises either side that is below the toolkit's smallest size.
    const wxSize wanted = vertical ? wxSize(height, height) : wxSize(height * 3 / 2, height);
    const wxSize size(std::max(wanted.GetWidth(), smallest.GetWidth()), std::max(wanted.GetHeight(), smallest.GetHeight()));
    // The minimum size is what the sizer respects later on; SetSize below makes the size hold
    // before the first layout as well.
    spin->SetMinSize(size);
    spin->SetSize(size);
    // The pane holding the panel scrolls under the wheel; the spin steps only with the focus.
    lmx::PassWheelToScrolledParent(spin);
    return spin;
}

lmx::DoubleWithUnitCtrl* NewDoubleField(wxWindow* parent, int id, const wxString& unit,
                                        const lmx::PropertyMap& properties, int width)
{
    auto* field = new lmx::DoubleWithUnitCtrl(parent, id, wxString(), unit, properties);
    // Gives the field the minimum height from which its spin takes its size, so callers make the
    // field first and the spin second.
    SetMinWidth(field, width);
    return field;
}

wxSizer* FieldWithSpin(wxWindow* field, wxWindow* spin)
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    // Proportion 1 gives the field all spare width, while the spin beside it keeps its fixed size.
    row->Add(field, 1, wxALIGN_CENTER_VERTICAL);
    row->Add(spin, 0, wxALIGN_CENTER_VERTICAL);
    return row;
}

// A label beside its field, or above it in a stacked panel.
wxFlexGridSizer* NewGrid(bool stacked)
{
    const int columns = stacked ? 1 : 2;
    auto* grid = new wxFlexGridSizer(columns, kGap, kGap);
    // The last column holds the fields and takes the spare width: column 1 beside the labels, or
    // column 0 when the panel is stacked and labels and fields share it.
    grid->AddGrowableCol(columns - 1);
    return grid;
}

void AddGridLabel(wxFlexGridSizer* grid, wxWindow* parent, const wxString& text)
{
    // The column count tells the two layouts apart, so callers needn't pass the stacked flag
    // again. Above its field a label sits at the left; beside it, it is centred on the field's
    // height.
    const int align = grid->GetCols() == 1 ? wxALIGN_LEFT : wxALIGN_CENTER_VERTICAL;
    grid->Add(new wxStaticText(parent, wxID_ANY, text), 0, align);
}

} // namespace

void OscilloscopeControlPanel::CreateControls()
{
    // Makes the boxes from top to bottom: internal oscilloscope, channels, time, acquisition,
    // configuration. FollowChannelCount relies on the internal box being item 0 and the channels
    // coming straight after it, so a new box must not go between or above them. Within a box each
    // field is made before its spin, which copies the field's height.
    const FieldWidths widths = MeasureFieldWidths(this);
    auto* top = new wxBoxSizer(wxVERTICAL);

    m_internalScopeBox = new wxStaticBoxSizer(wxVERTICAL, this, g_textInternalTitle.GetText());
    m_internalScopeActive = new wxCheckBox(this, ID_INTERNAL_SCOPE_ACTIVE, g_textInternalActive.GetText());
    m_internalScopeActive->SetToolTip(g_helpInternalActive.GetText());
    m_internalScopeBox->Add(m_internalScopeActive, 0, wxALL, kBoxBorder);
    top->Add(m_internalScopeBox, 0, wxEXPAND | wxALL, kGap);
    // The document is tested before it is asked for its kind, as the panel may be made without
    // one.
    const bool internalScope = GetAccessLevel() >= kInternalScopeAccessLevel && m_document &&
                               (m_document->IsKindGD() || m_document->IsKindGDS());
    // The box is hidden rather than left out: the check box then exists in every case, and the
    // channel boxes start at item 1 whether it is shown or not.
    top->Show(m_internalScopeBox, internalScope, true);

    // Inserting at the current item count appends, so channel 0 becomes item 1, channel 1 item 2
    // and so on.
    for (uint32_t channel = 0; channel < m_scopeData->GetNoOfChannels(); ++channel)
        CreateChannelControls(top, top->GetItemCount(), channel);

    auto* timeBox = new wxStaticBoxSizer(m_stacked ? wxVERTICAL : wxHORIZONTAL, this, TimeText());
    m_timeScale = NewDoubleField(this, ID_TIME_SCALE, wxT("s") + PerDivSuffix(), HelpProperties(g_helpTimeScale),
                                 widths.wide);
    // A starting value only; InitFromScopeData fits the scale to the recording's duration once all
    // controls are there.
    m_timeScale->SetValue(0.5);
    m_timeScaleSpin = NewSpin(this, ID_TIME_SCALE_SPIN, m_timeScale, true);
    m_timePosition = NewDoubleField(this, ID_TIME_POSITION, DivText(), HelpProperties(g_helpTimePosition),
                                    widths.position);
    m_timePosition->SetValue(0.0);
    m_timePositionSpin = NewSpin(this, ID_TIME_POSITION_SPIN, m_timePosition, false);
    // Stacked rows keep their height and span the box. Side by side, the two halves share the
    // width equally through proportion 1.
    if (m_stacked) {
        timeBox->Add(FieldWithSpin(m_timeScale, m_timeScaleSpin), 0, wxEXPAND | wxBOTTOM, kGap);
        timeBox->Add(FieldWithSpin(m_timePosition, m_timePositionSpin), 0, wxEXPAND);
    } else {
        timeBox->Add(FieldWithSpin(m_timeScale, m_timeScaleSpin), 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, kGap);
        timeBox->Add(FieldWithSpin(m_timePosition, m_timePositionSpin), 1, wxALIGN_CENTER_VERTICAL);
    }
    top->Add(timeBox, 0, wxEXPAND | wxALL, kGap);

    auto* acquisitionBox = new wxStaticBoxSizer(wxVERTICAL, this, g_textAcquisition.GetText());
    m_acquisitionGrid = NewGrid(m_stacked);
    const int narrow = std::max(kNarrowFieldWidth, widths.wide);
    m_duration = NewDoubleField(this, ID_DURATION, wxT("s"), lmx::PropertyMap(), narrow);
    m_duration->SetValue(scope::kMinDuration);
    m_durationSpin = NewSpin(this, ID_DURATION_SPIN, m_duration, true);
    lmx::PropertyMap intervalProperties;
    // The limit is given to the field itself as well. It differs between drive families, which is
    // why it comes from the member set in the constructor and not from a constant.
    intervalProperties.Add(lmx::kKeyLimitLo, m_minSampleInterval);
    m_sampleInterval = NewDoubleField(this, ID_SAMPLE_INTERVAL, wxT("s"), intervalProperties, narrow);
    m_sampleInterval->SetValue(m_minSampleInterval);
    m_sampleIntervalSpin = NewSpin(this, ID_SAMPLE_INTERVAL_SPIN, m_sampleInterval, true);
    // Created empty and filled by UpdateSampleCount below, which does nothing until this label
    // exists.
    m_sampleCount = new wxStaticText(this, ID_SAMPLE_COUNT, wxString());
    AddGridLabel(m_acquisitionGrid, this, g_textDuration.GetText());
    m_acquisitionGrid->Add(FieldWithSpin(m_duration, m_durationSpin), 1, wxEXPAND);
    AddGridLabel(m_acquisitionGrid, this, g_textSampleInterval.GetText());
    m_acquisitionGrid->Add(FieldWithSpin(m_sampleInterval, m_sampleIntervalSpin), 1, wxEXPAND);
    // In two columns the spacer fills the label cell, so that the sample count stands under the
    // fields. In one column there is no such cell to fill.
    if (!m_stacked)
        m_acquisitionGrid->AddSpacer(kGap);
    m_acquisitionGrid->Add(m_sampleCount, 0, m_stacked ? wxALIGN_LEFT : wxALIGN_CENTER_VERTICAL);
    UpdateSampleCount();
    acquisitionBox->Add(m_acquisitionGrid, 0, wxEXPAND | wxALL, kGap);
    top->Add(acquisitionBox, 0, wxEXPAND | wxALL, kGap);

    m_configurationBox = new wxStaticBoxSizer(wxVERTICAL, this, g_textConfigTitle.GetText());
    m_configurationGrid = NewGrid(m_stacked);
    m_prescaler = new lmx::UInt32WithUnitCtrl(this, ID_PRESCALER, wxString(), wxString(), lmx::PropertyMap());
    SetMinWidth(m_prescaler, narrow);
    m_prescaler->SetValue(1);
    m_prescalerSpin = NewSpin(this, ID_PRESCALER_SPIN, m_prescaler, true);
    m_triggerSource = new lmx::ChoiceCtrl(GetTriggerSourceNames(), this, ID_TRIGGER_SOURCE);
    SetMinWidth(m_triggerSource, narrow);
    // Entry 0 is "FreeRun", which has no threshold; the threshold field and its spin are therefore
    // disabled below to match.
    m_triggerSource->SetValue(0);
    m_threshold = NewDoubleField(this, ID_THRESHOLD, wxString(), lmx::PropertyMap(), narrow);
    m_thresholdSpin = NewSpin(this, ID_THRESHOLD_SPIN, m_threshold, true);
    m_threshold->Disable();
    m_thresholdSpin->Disable();
    AddGridLabel(m_configurationGrid, this, g_textPrescaler.GetText());
    m_configurationGrid->Add(FieldWithSpin(m_prescaler, m_prescalerSpin), 1, wxEXPAND);
    AddGridLabel(m_configurationGrid, this, g_textTrigger.GetText());
    m_configurationGrid->Add(m_triggerSource, 1, wxEXPAND);
    AddGridLabel(m_configurationGrid, this, g_textThreshold.GetText());
    m_configurationGrid->Add(FieldWithSpin(m_threshold, m_thresholdSpin), 1, wxEXPAND);
    m_configurationBox->Add(m_configurationGrid, 0, wxEXPAND | wxALL, kGap);
    top->Add(m_configurationBox, 0, wxEXPAND | wxALL, kGap);
    // The online panel shows it.
    top->Show(m_configurationBox, false, true);
    Bind(lmxEVT_CHOICE_CTRL_CHANGED, &Panel::OnTriggerSourceSelected, this, ID_TRIGGER_SOURCE);

    // Takes up the height left over, so the boxes stay together at the top when the panel is
    // taller than its content.
    top->AddStretchSpacer();
    SetSizer(top);
    // Bound only when there are controls to place; a panel without a recording never asks for the
    // extra layout.
    Bind(wxEVT_SIZE, &Panel::OnSize, this);
}

void OscilloscopeControlPanel::CreateChannelControls(wxSizer* sizer, size_t at, uint32_t channel)
{
    const FieldWidths widths = MeasureFieldWidths(this);
    // Each row takes the ids first to first + 5, so CONTROLS_PER_CHANNEL must be at least 6 or
    // neighbouring rows would share ids and FindChannel would return the wrong one. Channel 2
    // starts two such blocks after ID_CHANNEL_CONTROLS_START. The ids depend on the channel alone,
    // so a row made anew gets the same ones.
    const int first = ID_CHANNEL_CONTROLS_START + static_cast<int>(channel) * CONTROLS_PER_CHANNEL;
    ChannelControls controls;
    controls.signalId = first;
    controls.scaleId = first + 1;
    controls.scaleSpinId = first + 2;
    controls.positionId = first + 3;
    controls.positionSpinId = first + 4;
    controls.showId = first + 5;

    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, g_textChannel.Format(wxString::Format(wxT("%d"), channel + 1)));
    controls.signal = new lmx::ChoiceCtrl(HelpProperties(g_helpChannelSelect), this, controls.signalId);
    const wxColour colour = GetChannelColour(channel);
    controls.signal->SetForegroundColour(colour);
    // The colour ties the choice to its channel and must hold while it is disabled too, as it is
    // from the constructor on until acquisition controls are enabled.
    controls.signal->SetDisabledForegroundColour(colour);
    controls.scale = NewDoubleField(this, controls.scaleId, wxString(), HelpProperties(g_helpChannelScale),
                                    std::max(kChannelScaleWidth, widths.wide));
    controls.scaleSpin = NewSpin(this, controls.scaleSpinId, controls.scale, true);
    controls.position = NewDoubleField(this, controls.positionId, wxString(), HelpProperties(g_helpChannelPosition),
                                       widths.position);
    controls.positionSpin = NewSpin(this, controls.positionSpinId, controls.position, true);
    controls.show = new wxCheckBox(this, controls.showId, wxString());
    controls.show->SetValue(true);
    controls.show->SetToolTip(g_tipShowChannel.GetText());

    box->Add(controls.signal, 0, wxEXPAND | wxBOTTOM, kGap);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    // A stacked panel is too narrow for both fields, so the scale gets a line of its own and the
    // row below keeps only the position and the check box.
    if (m_stacked)
        box->Add(FieldWithSpin(controls.scale, controls.scaleSpin), 0, wxEXPAND | wxBOTTOM, kGap);
    else
        row->Add(FieldWithSpin(controls.scale, controls.scaleSpin), 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, kGap);
    row->Add(FieldWithSpin(controls.position, controls.positionSpin), 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, kGap);
    row->Add(controls.show, 0, wxALIGN_CENTER_VERTICAL);
    box->Add(row, 0, wxEXPAND);
    // The position comes from the caller, because rows made later have to go between the internal
    // box and the time box and not at the end.
    sizer->Insert(at, box, 0, wxEXPAND | wxALL, kGap);

    BindChannelHandlers(controls);
    // A row's index in m_channels is its channel number, which FindChannel and the setters rely
    // on. Rows must therefore be made in ascending order, starting from an empty list.
    m_channels.push_back(controls);
}

void OscilloscopeControlPanel::BindChannelHandlers(const ChannelControls& controls)
{
    // The handlers are bound to the panel and not to the controls, so they outlive a destroyed
    // row. Each line here needs its partner in UnbindChannelHandlers; without it, bindings for the
    // reused ids would pile up with every rebuild of the rows.
    Bind(lmxEVT_CHOICE_CTRL_CHANGED, &Panel::OnChannelSignalSelected, this, controls.signalId);
    Bind(lmxEVT_TEXT_WITH_UNIT_CHANGED, &Panel::OnChannelScaleChanged, this, controls.scaleId);
    Bind(wxEVT_SPIN_UP, &Panel::OnChannelScaleUp, this, controls.scaleSpinId);
    Bind(wxEVT_SPIN_DOWN, &Panel::OnChannelScaleDown, this, controls.scaleSpinId);
    Bind(lmxEVT_TEXT_WITH_UNIT_CHANGED, &Panel::OnChannelPositionChanged, this, controls.positionId);
    Bind(wxEVT_SPIN_UP, &Panel::OnChannelPositionUp, this, controls.positionSpinId);
    Bind(wxEVT_SPIN_DOWN, &Panel::OnChannelPositionDown, this, controls.positionSpinId);
    Bind(wxEVT_CHECKBOX, &Panel::OnShowChannelClicked, this, controls.showId);
}

void OscilloscopeControlPanel::UnbindChannelHandlers(const ChannelControls& controls)
{
    // A binding is found again only by the same event type, method, object and id, so these lines
    // have to mirror those of BindChannelHandlers exactly.
    Unbind(lmxEVT_CHOICE_CTRL_CHANGED, &Panel::OnChannelSignalSelected, this, controls.signalId);
    Unbind(lmxEVT_TEXT_WITH_UNIT_CHANGED, &Panel::OnChannelScaleChanged, this, controls.scaleId);
    Unbind(wxEVT_SPIN_UP, &Panel::OnChannelScaleUp, this, controls.scaleSpinId);
    Unbind(wxEVT_SPIN_DOWN, &Panel::OnChannelScaleDown, this, controls.scaleSpinId);
    Unbind(lmxEVT_TEXT_WITH_UNIT_CHANGED, &Panel::OnChannelPositionChanged, this, controls.positionId);
    Unbind(wxEVT_SPIN_UP, &Panel::OnChannelPositionUp, this, controls.positionSpinId);
    Unbind(wxEVT_SPIN_DOWN, &Panel::OnChannelPositionDown, this, controls.positionSpinId);
    Unbind(wxEVT_CHECKBOX, &Panel::OnShowChannelClicked, this, controls.showId);
}

void OscilloscopeControlPanel::InitFromScopeData()
{
    if (!m_scopeData)
        return;
    // Fills the panel from the recording in an order that matters: the channels, then interval and
    // duration, and the time scale last, because its fit reads the duration back from the field.
    InitChannelsFromScopeData();
    // A recording from a file may hold an interval the acquisition could not
    // take (or none); the field keeps to its own lower limit.
    SetSampleIntervalField(std::max(scope::PositiveOrMinimum(m_scopeData->GetSampleInterval(), m_minSampleInterval),
                                    m_minSampleInterval));
    // Value and unit come as a pair, and both must be set: GetDurationSeconds multiplies the one
    // by the factor of the other.
    const scope::ShownValue duration = scope::ShowRecordingDuration(m_scopeData->GetDuration());
    m_duration->SetValue(duration.value);
    m_duration->SetUnit(duration.unit);
    UpdateSampleCount();
    FitTimeScaleToDuration();
}

void OscilloscopeControlPanel::InitChannelsFromScopeData()
{
    // Expects rows fresh from CreateChannelControls, whose choice is still empty, so that the name
    // added becomes entry 0 and can be selected as such.
    for (size_t c = 0; c < m_channels.size(); ++c) {
        const ChannelControls& controls = m_channels[c];
        const auto channel = static_cast<uint32_t>(c);
        const lmx::ChannelInfo& info = m_scopeData->GetChannelInfo(channel);
        controls.signal->AppendChoice(info.GetName());
        controls.signal->SetValue(0);
        controls.signal->UpdateText();
        // Id 0 means that no signal was recorded on this channel; its row is blanked and disabled
        // further down.
        if (m_scopeData->GetChannelId(channel) != 0) {
            // The units have to be set before SetChannelScale, which builds the recording's
            // per-division text from what the field shows, unit included.
            controls.scale->SetUnit(info.GetUnit() + PerDivSuffix());
            controls.position->SetUnit(DivText());
            SetChannelScale(c, m_scopeData->GetChannelScale(channel));
            SetChannelPosition(c, m_scopeData->GetChannelPosition(channel));
            controls.show->SetValue(m_scopeData->IsChannelVisible(channel));
            continue;
        }
        controls.scale->SetLabelAndUnit(wxString(), wxString());
        controls.position->SetLabelAndUnit(wxString(), wxString());
        // The signal choice is not in this list, as EnableAcquisitionControls decides about it
        // separately.
        for (wxWindow* window : std::initializer_list<wxWindow*>{controls.scale, controls.scaleSpin, controls.position,
                                                                 controls.positionSpin, controls.show})
            window->Disable();
        // Setting a check box from code sends no event, so the recording's own visibility flag is
        // not changed by this.
        controls.show->SetValue(false);
    }
}

// The recording's store may be made anew with another number of channels (a
// drive's recorder after a file's recording was dropped): the panel's rows
// follow it, each filled from the recording like the first ones.
bool OscilloscopeControlPanel::FollowChannelCount()
{
    // Returns true only when the rows were made anew; with an equal count the existing rows and
    // their content stay untouched.
    wxSizer* top = GetSizer();
    if (!m_scopeData || !top || m_scopeData->GetNoOfChannels() == m_channels.size())
        return false;
    // The channel boxes follow the internal-scope box at the top.
    constexpr size_t kFirstChannelItem = 1;
    for (const ChannelControls& controls : m_channels) {
        UnbindChannelHandlers(controls);
        // The index stays 1 throughout: removing a box moves the next one up into its place. With
        // four channels, item 1 is removed four times and the time box ends up there.
        wxSizerItem* item = top->GetItem(kFirstChannelItem);
        // Removing a sizer item deletes the nested sizer but not the controls it arranges, so
        // these are destroyed first. Otherwise they would stay on the panel as children without a
        // place.
        if (wxSizer* box = item ? item->GetSizer() : nullptr)
            box->Clear(true);
        top->Remove(static_cast<int>(kFirstChannelItem));
    }
    // The stored rows now point to destroyed controls. They must be gone before new ones are
    // added, also because a row's index has to equal its channel.
    m_channels.clear();
    for (uint32_t channel = 0; channel < m_scopeData->GetNoOfChannels(); ++channel)
        CreateChannelControls(top, kFirstChannelItem + channel, channel);
    InitChannelsFromScopeData();
    Layout();
    if (wxWindow* parent = GetParent()) {
        if (wxSizer* sizer = parent->GetSizer())
            sizer->Layout();
        // The pane's scroll range must follow the new height, or rows below the old end could not
        // be scrolled to.
        parent->FitInside();
        // The toolkit places the new rows only from a layout of the whole
        // window (see OnSize).
        lmx::LayOutAroundScrolledPane(parent);
    }
    return true;
}

// The panel grows and shrinks in its pane as rows come and go (the
// channels, the internal oscilloscope's boxes). The toolkit places the
// controls only from a layout of the whole window: the pane's own request
// may be dropped while the toolkit still counts the pane as waiting from an
// earlier pass, and then the controls show nothing, at every later layout
// too. Asked once the events of the change are through, outside any layout
// pass the change came from.
void OscilloscopeControlPanel::OnSize(wxSizeEvent& event)
{
    // Lets the toolkit's own size handling run as well, which lays out the panel's sizer.
    event.Skip();
    // Sets the flag and tests its old value in one step. Of three size events in a row, the first
    // posts the request and the other two return here, so the whole window is laid out once.
    if (std::exchange(m_placingAsked, true))
        return;
    CallAfter([this] {
        // Cleared before the layout, so that a size change caused by it can ask for another pass.
        m_placingAsked = false;
        if (wxWindow* pane = GetParent())
            lmx::LayOutAroundScrolledPane(pane);
    });
}

// ---- Virtual slots ----

void OscilloscopeControlPanel::OnInternalScopeActivated(wxCommandEvent&) {}

void OscilloscopeControlPanel::UpdateSampleCount()
{
    // May run before the label exists, hence the second test. The number shown is what the
    // recording holds, not what the fields ask for; GetRequiredNoOfSamples gives the latter.
    if (!m_scopeData || !m_sampleCount)
        return;
    m_sampleCount->SetLabel(g_textSamples.Format(wxString::Format(wxT("%5d"), m_scopeData->GetNoOfSamples())));
}

// Choosing a signal has no effect in this class: the choice of a recorded channel holds only the
// name added by InitChannelsFromScopeData.
void OscilloscopeControlPanel::OnChannelSignalSelected(wxCommandEvent&) {}

// ---- Operations for the subclasses ----

void OscilloscopeControlPanel::EnableAcquisitionControls(bool enable)
{
    // The test also covers a panel made without a recording, whose control pointers were never
    // set.
    if (!m_scopeData)
        return;
    for (const ChannelControls& controls : m_channels)
        controls.signal->Enable(enable);
    for (wxWindow* window :
         std::initializer_list<wxWindow*>{m_duration, m_durationSpin, m_sampleInterval, m_sampleIntervalSpin})
        window->Enable(enable);
}

void OscilloscopeControlPanel::EnableTimeAxisControls(bool enable)
{
    // Independent of EnableAcquisitionControls, so the view can be locked or released while the
    // acquisition fields keep their state.
    if (!m_scopeData)
        return;
    for (wxWindow* window :
         std::initializer_list<wxWindow*>{m_timeScale, m_timeScaleSpin, m_timePosition, m_timePositionSpin})
        window->Enable(enable);
}

void OscilloscopeControlPanel::SetChannelScale(size_t channel, double value)
{
    // An index without a row, or a detached recording, makes the call do nothing; neither the
    // field nor the recording changes.
    if (channel >= m_channels.size() || !m_scopeData)
        return;
    // Written as a negated comparison so that a value that is not a number is caught together with
    // zero and negatives. All of them become 1.0, as a scale has to be positive to be drawn.
    if (!(value > 0.0))
        value = 1.0;
    lmx::DoubleWithUnitCtrl* field = m_channels[channel].scale;
    field->SetValue(value);
    const auto index = static_cast<uint32_t>(channel);
    m_scopeData->SetChannelScale(value, index);
    // The channel's info is changed as a copy and handed back. The text is taken from the field
    // after SetValue, so it has the field's own number format: a label "0.5" with unit "A/div"
    // gives "0.5 A/div".
    lmx::ChannelInfo info = m_scopeData->GetChannelInfo(index);
    info.SetPerDiv(field->GetLabel() + wxT(" ") + field->GetUnit());
    m_scopeData->SetChannelInfo(index, info);
}

void OscilloscopeControlPanel::SetChannelPosition(size_t channel, double value)
{
    if (channel >= m_channels.size() || !m_scopeData)
        return;
    // Field and recording get the same limited value, so a position typed beyond the range jumps
    // back to its end in the field too.
    const double position = scope::ClampChannelPosition(value);
    m_channels[channel].position->SetValue(position);
    m_scopeData->SetChannelPosition(position, static_cast<uint32_t>(channel));
}

void OscilloscopeControlPanel::DetachScopeData()
{
    // The recording is not deleted here. To be called before it goes away: afterwards the tests of
    // this pointer keep the handlers off it, while the controls remain and still show their last
    // values.
    m_scopeData = nullptr;
}

// ---- Channel handlers ----

int OscilloscopeControlPanel::FindChannel(int windowId) const
{
    // Compares with the ids stored in each row. The result -1, for an id of no row, must be tested
    // before it is used as an index; the channel handlers do so.
    for (size_t c = 0; c < m_channels.size(); ++c) {
        const ChannelControls& controls = m_channels[c];
        for (int id : {controls.signalId, controls.scaleId, controls.scaleSpinId, controls.positionId,
                       controls.positionSpinId, controls.showId})
            if (id == windowId)
                return static_cast<int>(c);
    }
    return -1;
}

void OscilloscopeControlPanel::OnChannelScaleChanged(wxCommandEvent& event)
{
    // The changed value is read from the field and goes back through SetChannelScale, which
    // corrects the field if the entry was not usable.
    const int channel = FindChannel(event.GetId());
    if (channel >= 0)
        SetChannelScale(static_cast<size_t>(channel), m_channels[static_cast<size_t>(channel)].scale->GetValue());
}

void OscilloscopeControlPanel::OnChannelScaleUp(wxSpinEvent& event)
{
    // The step starts from the value shown, so a typed value between two steps moves on from
    // there.
    const int channel = FindChannel(event.GetId());
    if (channel >= 0)
        SetChannelScale(static_cast<size_t>(channel),
                        scope::NextScaleStepUp(m_channels[static_cast<size_t>(channel)].scale->GetValue()));
}

void OscilloscopeControlPanel::OnChannelScaleDown(wxSpinEvent& event)
{
    const int channel = FindChannel(event.GetId());
    if (channel >= 0)
        SetChannelScale(static_cast<size_t>(channel),
                        scope::NextScaleStepDown(m_channels[static_cast<size_t>(channel)].scale->GetValue()));
}

void OscilloscopeControlPanel::OnChannelPositionChanged(wxCommandEvent& event)
{
    const int channel = FindChannel(event.GetId());
    if (channel >= 0)
        SetChannelPosition(static_cast<size_t>(channel),
                           m_channels[static_cast<size_t>(channel)].position->GetValue());
}

void OscilloscopeControlPanel::OnChannelPositionUp(wxSpinEvent& event)
{
    // Half a division per click, from 1.0 to 1.5 for instance. SetChannelPosition limits the sum,
    // so clicks at the end of the range have no further effect.
    const int channel = FindChannel(event.GetId());
    if (channel >= 0)
        SetChannelPosition(static_cast<size_t>(channel),
                           m_channels[static_cast<size_t>(channel)].position->GetValue() + 0.5);
}

void OscilloscopeControlPanel::OnChannelPositionDown(wxSpinEvent& event)
{
    const int channel = FindChannel(event.GetId());
    if (channel >= 0)
        SetChannelPosition(static_cast<size_t>(channel),
                           m_channels[static_cast<size_t>(channel)].position->GetValue() - 0.5);
}

void OscilloscopeControlPanel::OnShowChannelClicked(wxCommandEvent& event)
{
    // Only drawing is affected; the recording keeps the channel's data. The check for a recording
    // is made here because no setter in between does it.
    const int channel = FindChannel(event.GetId());
    if (channel >= 0 && m_scopeData)
        m_scopeData->SetChannelVisible(static_cast<uint32_t>(channel),
                                       m_channels[static_cast<size_t>(channel)].show->GetValue());
}

// ---- Time axis ----

double OscilloscopeControlPanel::GetDurationSeconds() const
{
    // Value times the unit's factor in seconds: 2 with a factor of 0.001 gives 0.002 s. The
    // fallback to the shortest duration guards the divisions by this value in later calculations.
    return scope::PositiveOrMinimum(m_duration->GetValue() * scope::SecondsPerUnit(m_duration->GetUnit(), wxString()),
                                    scope::kMinDuration);
}

double OscilloscopeControlPanel::GetTimePerDivisionSeconds() const
{
    // The unit carries the per-division suffix here, so it is passed along for the lookup, unlike
    // the plain unit of the duration.
    return scope::PositiveOrMinimum(
        m_timeScale->GetValue() * scope::SecondsPerUnit(m_timeScale->GetUnit(), PerDivSuffix()),
        scope::kMinTimePerDivision);
}

double OscilloscopeControlPanel::GetSampleInterval() const
{
    // No unit factor is applied: the interval field is created with "s" and keeps that unit,
    // whatever the size of the value.
    return scope::PositiveOrMinimum(m_sampleInterval->GetValue(), m_minSampleInterval);
}

uint32_t OscilloscopeControlPanel::GetRequiredNoOfSamples() const
{
    // Worked out from the two fields alone, so it tells what the current settings would need even
    // before anything is recorded.
    return scope::RequiredNoOfSamples(GetDurationSeconds(), GetSampleInterval());
}

size_t OscilloscopeControlPanel::PrescalerStepUpIndex(double value)
{
    // Yields a position in scope::PrescalerSteps, not a prescaler; the caller looks the value up.
    // The same holds for the other step functions below with their own lists.
    return scope::StepUpIndex(scope::PrescalerSteps(), scope::PrescalerSteps().front(), value);
}

size_t OscilloscopeControlPanel::PrescalerStepDownIndex(double value)
{
    return scope::StepDownIndex(scope::PrescalerSteps(), scope::PrescalerSteps().front(), value);
}

size_t OscilloscopeControlPanel::ThresholdStepUpIndex(double value)
{
    return scope::StepUpIndex(scope::ThresholdSteps(), scope::ThresholdSteps().front(), value);
}

size_t OscilloscopeControlPanel::ThresholdStepDownIndex(double value)
{
    return scope::StepDownIndex(scope::ThresholdSteps(), scope::ThresholdSteps().front(), value);
}

size_t OscilloscopeControlPanel::DurationStepUpIndex(double seconds)
{
    return scope::DurationStepUpIndex(seconds);
}

size_t OscilloscopeControlPanel::DurationStepDownIndex(double seconds)
{
    return scope::DurationStepDownIndex(seconds);
}

size_t OscilloscopeControlPanel::TimeScaleStepUpIndex(double seconds)
{
    return scope::TimeScaleStepUpIndex(seconds);
}

size_t OscilloscopeControlPanel::TimeScaleStepDownIndex(double seconds) const
{
    // Stepping down also depends on the recording's sample interval; 0.0 is passed when no
    // recording is attached.
    return scope::TimeScaleStepDownIndex(seconds, m_scopeData ? m_scopeData->GetSampleInterval() : 0.0);
}

double OscilloscopeControlPanel::ClampTimePosition(double position) const
{
    // Without a recording there is no range to limit to, so the position falls back to the start.
    if (!m_scopeData)
        return 0.0;
    return scope::ClampTimePosition(position, m_scopeData->GetNoOfTimeDivisions(), m_scopeData->GetDuration(),
                                    GetTimePerDivisionSeconds());
}

void OscilloscopeControlPanel::SetTimePosition(double position)
{
    if (!m_scopeData)
        return;
    // Time position in divisions. Other methods change it through this one, so the field and the
    // recording always get the same value, already within the range that duration and scale allow.
    const double clamped = ClampTimePosition(position);
    m_timePosition->SetValue(clamped);
    m_scopeData->SetTimePosition(clamped);
}

void OscilloscopeControlPanel::ApplyTimeScale()
{
    if (!m_scopeData)
        return;
    // The scale goes first, because the range of positions depends on it. Setting the old position
    // again then brings it back into the new range.
    m_scopeData->SetTimePerDivision(GetTimePerDivisionSeconds());
    SetTimePosition(m_timePosition->GetValue());
}

void OscilloscopeControlPanel::KeepVisibleRange(double start, double end)
{
    if (!m_scopeData)
        return;
    // A position counts in divisions and so means another time once the scale changes; this finds
    // the position that suits the former start and end times. It reads the scale from the
    // recording, so ApplyTimeScale must have run before.
    SetTimePosition(scope::KeepVisibleRange(start, end, m_scopeData->GetDuration(),
                                            m_scopeData->GetTimePerDivision(), m_scopeData->GetNoOfTimeDivisions()));
}

void OscilloscopeControlPanel::ShowTimeScaleRow(size_t row)
{
    // The row is used without a range check, so callers pass an index from a step function, 0 or
    // the last row.
    const scope::TimeStep& step = scope::TimePerDivisionSteps()[row];
    m_timeScale->SetValue(step.shown);
    // Only the "div" text is added, without the slash of PerDivSuffix, so the slash has to come
    // with the row's unit.
    m_timeScale->SetUnit(step.unit + DivText());
}

void OscilloscopeControlPanel::FitTimeScaleToDuration()
{
    if (!m_scopeData)
        return;
    // Starts from the beginning of the recording. The row is then chosen from the duration field,
    // which must already hold the new duration, and ApplyTimeScale passes it on to the recording.
    SetTimePosition(0.0);
    ShowTimeScaleRow(scope::FitTimeScaleIndex(GetDurationSeconds()));
    ApplyTimeScale();
}

void OscilloscopeControlPanel::StepTimeScale(size_t row)
{
    // The visible times must be read before the scale changes, as they are worked out from it. The
    // recording is used without a test here, so callers make sure that there is one.
    const double start = m_scopeData->GetVisibleStartTime();
    const double end = m_scopeData->GetVisibleEndTime();
    ShowTimeScaleRow(row);
    ApplyTimeScale();
    KeepVisibleRange(start, end);
}

void OscilloscopeControlPanel::OnTimeScaleChanged(wxCommandEvent&)
{
    const double typed = m_timeScale->GetValue() * scope::SecondsPerUnit(m_timeScale->GetUnit(), PerDivSuffix());
    // The negated comparison also catches a value that is not a number. Too small an entry becomes
    // the first row, too large a one the last, and anything between stays as typed even if it is
    // no step of the list.
    if (!(typed >= scope::kMinTimePerDivision))
        ShowTimeScaleRow(0);
    else if (typed > scope::kMaxTimePerDivision)
        ShowTimeScaleRow(scope::TimePerDivisionSteps().size() - 1);
    if (!m_scopeData)
        return;
    // The field already has its new value, but the recording still holds the old scale until
    // ApplyTimeScale, so these are the times that were in view before the entry.
    const double start = m_scopeData->GetVisibleStartTime();
    const double end = m_scopeData->GetVisibleEndTime();
    ApplyTimeScale();
    KeepVisibleRange(start, end);
}

void OscilloscopeControlPanel::OnTimeScaleUp(wxSpinEvent&)
{
    if (!m_scopeData)
        return;
    // A wider scale helps only while part of the recording lies outside the view. The slack keeps
    // rounding in the two times from counting as a hidden remainder.
    const double visible = m_scopeData->GetVisibleEndTime() - m_scopeData->GetVisibleStartTime();
    // The whole recording is in view already.
    if (!(m_scopeData->GetDuration() > visible + lmx::ScopeData::kDurationSlack))
        return;
    StepTimeScale(TimeScaleStepUpIndex(GetTimePerDivisionSeconds()));
}

void OscilloscopeControlPanel::OnTimeScaleDown(wxSpinEvent&)
{
    // Zooming in has no such condition; TimeScaleStepDownIndex takes the recording's sample
    // interval into account instead.
    if (m_scopeData)
        StepTimeScale(TimeScaleStepDownIndex(GetTimePerDivisionSeconds()));
}

void OscilloscopeControlPanel::OnTimePositionChanged(wxCommandEvent&)
{
    SetTimePosition(m_timePosition->GetValue());
}

void OscilloscopeControlPanel::OnTimePositionUp(wxSpinEvent&)
{
    // One whole division per click, against half a division for the channels.
    SetTimePosition(m_timePosition->GetValue() + 1.0);
}

void OscilloscopeControlPanel::OnTimePositionDown(wxSpinEvent&)
{
    SetTimePosition(m_timePosition->GetValue() - 1.0);
}

// ---- Acquisition ----

void OscilloscopeControlPanel::ShowDurationRow(size_t row)
{
    // Changes the field only. The callers follow up with the capacity, the sample count and the
    // time position as their case requires.
    const scope::TimeStep& step = scope::DurationSteps()[row];
    m_duration->SetValue(step.shown);
    m_duration->SetUnit(step.unit);
}

void OscilloscopeControlPanel::SetSampleIntervalField(double interval)
{
    m_sampleInterval->SetValue(interval);
}

void OscilloscopeControlPanel::StepDurationDown()
{
    // Leaves the sample count and the time position to the caller, as ShowDurationRow does.
    ShowDurationRow(DurationStepDownIndex(GetDurationSeconds()));
}

void OscilloscopeControlPanel::FitSampleIntervalToCapacity()
{
    if (!m_scopeData)
        return;
    // The duration is kept and the interval gives way. For example, 10 s at 0.001 s needs about
    // 10000 samples; a store for 5000 needs about twice that interval.
    const double interval = GetSampleInterval();
    const double fitted =
        scope::FitIntervalToCapacity(GetDurationSeconds(), interval, m_scopeData->GetMaxNoOfSamples());
    // The field is rewritten only when the interval has to change, so an entry that fits stays as
    // the user typed it.
    if (fitted != interval)
        SetSampleIntervalField(fitted);
}

void OscilloscopeControlPanel::FitDurationToCapacity()
{
    if (!m_scopeData)
        return;
    // The reverse of FitSampleIntervalToCapacity: the interval is kept and the duration gives way.
    // A negative row means that the duration can stay.
    const int row =
        scope::FitDurationRowToCapacity(GetDurationSeconds(), GetSampleInterval(), m_scopeData->GetMaxNoOfSamples());
    if (row >= 0)
        ShowDurationRow(static_cast<size_t>(row));
    // Runs even when the duration stays, and brings the time position back within its range.
    SetTimePosition(m_timePosition->GetValue());
}

void OscilloscopeControlPanel::OnDurationChanged(wxCommandEvent&)
{
    // The field just edited wins: the entry is first brought into range, then the interval is
    // adapted to it. The order matters, because the capacity fit reads the duration back from the
    // field.
    const double typed = m_duration->GetValue() * scope::SecondsPerUnit(m_duration->GetUnit(), wxString());
    if (!(typed >= scope::kMinDuration))
        ShowDurationRow(0);
    else if (typed > scope::kMaxDuration)
        ShowDurationRow(scope::DurationSteps().size() - 1);
    FitSampleIntervalToCapacity();
    UpdateSampleCount();
    SetTimePosition(m_timePosition->GetValue());
}

void OscilloscopeControlPanel::OnDurationUp(wxSpinEvent&)
{
    // A longer duration needs more samples, so the interval may have to grow to fit the store.
    ShowDurationRow(DurationStepUpIndex(GetDurationSeconds()));
    FitSampleIntervalToCapacity();
    UpdateSampleCount();
    SetTimePosition(m_timePosition->GetValue());
}

void OscilloscopeControlPanel::OnDurationDown(wxSpinEvent& event)
{
    StepDurationDown();
    UpdateSampleCount();
    // A shorter duration leaves room for finer sampling, so the interval goes down a step too,
    // unless it is at its minimum already. That call may shorten the duration once more if the
    // finer interval needs more samples than the store takes.
    if (GetSampleInterval() > m_minSampleInterval)
        OnSampleIntervalDown(event);
    SetTimePosition(m_timePosition->GetValue());
}

void OscilloscopeControlPanel::OnSampleIntervalChanged(wxCommandEvent&)
{
    const double typed = m_sampleInterval->GetValue();
    // Also catches a value that is not a number. The minimum depends on the drive family, so it is
    // the member and not a constant.
    if (!(typed >= m_minSampleInterval))
        SetSampleIntervalField(m_minSampleInterval);
    else if (typed > m_maxSampleInterval)
        SetSampleIntervalField(m_maxSampleInterval);
    FitDurationToCapacity();
    UpdateSampleCount();
}

void OscilloscopeControlPanel::OnSampleIntervalUp(wxSpinEvent&)
{
    // A longer interval needs fewer samples, so the duration need not be fitted to the capacity,
    // as it must be after a step down.
    SetSampleIntervalField(std::min(m_maxSampleInterval, scope::NextScaleStepUp(GetSampleInterval())));
    UpdateSampleCount();
}

void OscilloscopeControlPanel::OnSampleIntervalDown(wxSpinEvent&)
{
    SetSampleIntervalField(std::max(m_minSampleInterval, scope::NextScaleStepDown(GetSampleInterval())));
    // More samples are needed for the same duration now; if they exceed the store, the duration is
    // reduced and the interval just chosen stays.
    FitDurationToCapacity();
    UpdateSampleCount();
}

// ---- Internal oscilloscope ----

void OscilloscopeControlPanel::SetPrescaler(unsigned value)
{
    // Typed values and spin steps both come through here. The field keeps the full unsigned value
    // even where the recording's copy is limited.
    m_prescaler->SetValue(value);
    // The recording keeps a signed number; larger values stay at its largest.
    if (m_scopeData)
        m_scopeData->SetPrescaler(static_cast<int>(std::min<unsigned>(value, INT_MAX)));
}

void OscilloscopeControlPanel::SetThreshold(double value)
{
    // The field is updated even without a recording, so the setting can still be read from the
    // panel.
    m_threshold->SetValue(value);
    if (m_scopeData)
        m_scopeData->SetTriggerThreshold(value);
}

void OscilloscopeControlPanel::OnPrescalerChanged(wxCommandEvent&)
{
    SetPrescaler(m_prescaler->GetValue());
}

void OscilloscopeControlPanel::OnPrescalerUp(wxSpinEvent&)
{
    // The steps are kept as floating-point numbers for the shared step functions and converted
    // back for the prescaler, which is a whole number.
    SetPrescaler(static_cast<unsigned>(scope::PrescalerSteps()[PrescalerStepUpIndex(m_prescaler->GetValue())]));
}

void OscilloscopeControlPanel::OnPrescalerDown(wxSpinEvent&)
{
    SetPrescaler(static_cast<unsigned>(scope::PrescalerSteps()[PrescalerStepDownIndex(m_prescaler->GetValue())]));
}

void OscilloscopeControlPanel::OnThresholdChanged(wxCommandEvent&)
{
    SetThreshold(m_threshold->GetValue());
}

void OscilloscopeControlPanel::OnThresholdUp(wxSpinEvent&)
{
    // The index is taken from the value shown, so a typed threshold between two steps moves to a
    // step of the list.
    SetThreshold(scope::ThresholdSteps()[ThresholdStepUpIndex(m_threshold->GetValue())]);
}

void OscilloscopeControlPanel::OnThresholdDown(wxSpinEvent&)
{
    SetThreshold(scope::ThresholdSteps()[ThresholdStepDownIndex(m_threshold->GetValue())]);
}

void OscilloscopeControlPanel::OnTriggerSourceSelected(wxCommandEvent&)
{
    const int source = m_triggerSource->GetValue();
    wxString unit;
    const bool onSignal = TriggerUnit(source, unit);
    // Choosing a source that has a threshold replaces an earlier one, as a number set for amperes
    // means nothing in volts or hertz. For "FreeRun" and "Error" the old value and unit stay in
    // the field, which is then disabled.
    if (onSignal) {
        SetThreshold(kStartThreshold);
        m_threshold->SetUnit(unit);
    }
    m_threshold->Enable(onSignal);
    m_thresholdSpin->Enable(onSignal);
    // The recording gets the index itself, so its meaning rests on the order of
    // GetTriggerSourceNames.
    if (m_scopeData)
        m_scopeData->SetTriggerSource(source);
}

// ---- Context menu ----

void OscilloscopeControlPanel::OnContextMenu(wxContextMenuEvent&)
{
    // The event is not skipped, so it ends here and a parent window does not open a menu of its
    // own for the same click.
    lmx::PopupMenu menu(wxGetTopLevelParent(this));
    // The entries are put together by OscilloscopeMenu from the document at each opening, so the
    // panel keeps no menu that could fall out of date.
    OscilloscopeMenu::AppendMenuItems(m_document, &menu);
    menu.Popup();
}

// ---- The offline panel ----

OscilloscopeControlPanelOffline::OscilloscopeControlPanelOffline(lmx::ScopeData* scopeData, InverterDocument* document,
                                                                 wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                                                 const wxSize& size, long style, const wxString& name)
    : OscilloscopeControlPanel(scopeData, document, parent, id, pos, size, style, name)
{
}
