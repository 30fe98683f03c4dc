/*
 * Turns the signals of a connected document into selectable channels, sends start, stop and reset
 * commands for a recording, and keeps the controls in step with it. The lmx::ScopeData object is
 * the shared state: handlers write channels and options into it, and a periodic timer reads its
 * state back and adapts buttons, fields and the visible time range. The signal list is shared too,
 * since a choice control's row number is an index into it, so the list and the choices have to be
 * refilled together. Result codes arrive as return values or notifications and end in one
 * reporting method. When the internal oscilloscope is active, ticks and device notifications go to
 * its own methods instead.
 */
#include "src/scope/oscilloscopecontrolpanelonline.h"

#include "common.wx/lmxchoicectrl.h"
#include "common.wx/lmxmessagedialog.h"
#include "common.wx/lmxrestext.h"
#include "common.wx/lmxscopedata.h"
#include "common.wx/lmxspinbutton.h"
#include "common.wx/lmxunittextctrl.h"
#include "src/base/backgroundreport.h"
#include "src/documents/inverterdocument.h"
#include "src/kit/inverterdocviewframe.h"
#include "src/kit/sharedlook.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cmath>
#include <limits>

wxIMPLEMENT_CLASS(OscilloscopeControlPanelOnline, OscilloscopeControlPanel);

using OnlinePanel = OscilloscopeControlPanelOnline;

// wxWidgets searches this table before the base class's one, and a handler that does not call Skip
// ends the search. The three spin handlers therefore call the base method themselves before adding
// their own follow logic.
wxBEGIN_EVENT_TABLE(OscilloscopeControlPanelOnline, OscilloscopeControlPanel)
    EVT_CHECKBOX(OnlinePanel::ID_ROLL_MODE, OnlinePanel::OnRollModeClicked)
    EVT_CHECKBOX(OnlinePanel::ID_STOP_ON_ERROR, OnlinePanel::OnStopOnErrorClicked)
    EVT_CHECKBOX(OnlinePanel::ID_STOP_ON_VIRTUAL_OUTPUT, OnlinePanel::OnStopOnVirtualOutputClicked)
    EVT_CHECKBOX(OnlinePanel::ID_AUTO_SCALE, OnlinePanel::OnAutoScaleClicked)
    EVT_BUTTON(OnlinePanel::ID_START_STOP_RESET, OnlinePanel::OnStartStopReset)
    EVT_SPIN_UP(OscilloscopeControlPanel::ID_TIME_POSITION_SPIN, OnlinePanel::OnTimePositionUp)
    EVT_SPIN_DOWN(OscilloscopeControlPanel::ID_TIME_POSITION_SPIN, OnlinePanel::OnTimePositionDown)
    EVT_SPIN_DOWN(OscilloscopeControlPanel::ID_TIME_SCALE_SPIN, OnlinePanel::OnTimeScaleDown)
    EVT_TIMER(OnlinePanel::ID_TIMER, OnlinePanel::OnTimer)
    EVT_TEXT_ENTER(OnlinePanel::ID_SCOPE_NOTIFICATION, OnlinePanel::OnScopeNotification)
    EVT_TEXT_ENTER(OnlinePanel::ID_DEVICE_NOTIFICATION, OnlinePanel::OnDeviceNotification)
    EVT_BUTTON(OnlinePanel::ID_INTERNAL_START_STOP, OnlinePanel::OnInternalStartStop)
    EVT_BUTTON(OnlinePanel::ID_INTERNAL_CONFIGURE, OnlinePanel::OnInternalConfigure)
    EVT_BUTTON(OnlinePanel::ID_INTERNAL_PAUSE_PLAY, OnlinePanel::OnInternalPausePlay)
    EVT_BUTTON(OnlinePanel::ID_INTERNAL_GET_DATA, OnlinePanel::OnInternalGetData)
    EVT_BUTTON(OnlinePanel::ID_INTERNAL_STOP_GET_DATA, OnlinePanel::OnInternalStopGetData)
wxEND_EVENT_TABLE()

namespace {

const wxChar* const kGroup = wxT("Oscilloscope");

lmx::ResText g_textRollMode(kGroup, wxT("rollmode"), wxT("Roll mode"));
lmx::ResText g_helpRollMode(kGroup, wxT("help.roll mode"), wxT("Roll continuously, don't stop sampling"));
lmx::ResText g_textStopOnError(kGroup, wxT("stopOnError"), wxT("Stop on error"));
lmx::ResText g_helpStopOnError(kGroup, wxT("help.stopOnError"), wxT("Stop sampling on error"));
lmx::ResText g_textStopOnVirtualOutput(kGroup, wxT("stopOnVirtualOutput"), wxT("Stop on v.output"));
lmx::ResText g_helpStopOnVirtualOutput(kGroup, wxT("help.stopOnVirtualOutput"),
                                       wxT("Stop sampling on virtual output true"));
lmx::ResText g_textAutoScale(kGroup, wxT("autoScale"), wxT("Auto scaling"));
lmx::ResText g_helpAutoScale(kGroup, wxT("help.auto scale"),
                             wxT("Automatically adjust scaling\nto show all channels completely"));
lmx::ResTextButton g_buttonStart(kGroup, wxT("&Start"));
lmx::ResTextButton g_buttonStop(kGroup, wxT("&Stop"));
lmx::ResTextButton g_buttonReset(kGroup, wxT("&Reset"));
lmx::ResText g_helpStart(kGroup, wxT("help.button start"), wxT("Start sampling channels with current settings"));
lmx::ResText g_helpStartNoChannel(kGroup, wxT("help.button start no channel"),
                                  wxT("Every channel is Off: choose a signal for a channel to start a recording"));
lmx::ResText g_helpStop(kGroup, wxT("help.button stop"), wxT("Stop sampling\nKeep acquired samples in memory"));
lmx::ResText g_helpReset(kGroup, wxT("help.button new"), wxT("Clear acquisition memory and allow for new start"));
lmx::ResText g_helpSamplesNew(kGroup, wxT("help.samples new"),
                              wxT("Number of samples calculated from\nsampling duration and sampling interval"));
lmx::ResText g_helpSamples(kGroup, wxT("help.samples"), wxT("Number of samples actually sampled"));
lmx::ResText g_textChannelOff(kGroup, wxT("channelOff"), wxT("Off"));
lmx::ResText g_textScopeName(wxT("OscilloscopeFrame"), wxT("Name"), wxT("Oscilloscope"));

// The option boxes stand a little apart from their label column.
const wxString kOptionIndent = wxT("    ");
constexpr int kBorder = 10;
constexpr int kGap = 5;
// The visible range counts as reaching the newest sample within this slack, in seconds.
constexpr double kFollowSlack = 0.05;
// The first family's signals whose properties the drive's configuration sets.
constexpr lmx::ParameterId kConfigurableSignals[] = {0x90005, 0x90006, 0x90001, 0x90002};

// One result message at a time for every online panel of the process.
bool g_resultMessageOpen = false;

wxString Text(const wxString& key)
{
    return lmx::GetResourceText(wxT("Text"), kGroup, key);
}

wxString DivText()
{
    return Text(wxT("div"));
}

// A field counts as empty when it has no text or when its value is NaN. The NaN test is needed
// because such a value would pass unnoticed through ordinary comparisons.
bool IsEmptyField(const lmx::DoubleWithUnitCtrl* field)
{
    return field->GetLabel().IsEmpty() || std::isnan(field->GetValue());
}

} // namespace

// ---- Plain rules ----

namespace scope {

// Rounds to the nearest millisecond and limits the result to the range of uint32_t: 0.0004 s gives
// 0, 0.0006 s gives 1.
uint32_t ToWholeMilliseconds(double seconds)
{
    const double ms = std::round(seconds * 1000.0);
    // The negated form also catches NaN, for which each ordered comparison is false. Zero,
    // negative and NaN input all give 0.
    if (!(ms > 0.0))
        return 0;
    // Converting a double that does not fit the integer type is undefined in C++, so large values
    // and infinity are cut off before the cast.
    if (ms >= static_cast<double>(std::numeric_limits<uint32_t>::max()))
        return std::numeric_limits<uint32_t>::max();
    return static_cast<uint32_t>(ms);
}

// Removes slashes and backslashes wherever they stand, then the dots at the start: "../A/B"
// becomes "..AB" and then "AB". Dots further inside stay, and a type made up of these characters
// alone gives an empty prefix.
wxString SettingsKeyPrefix(const wxString& deviceType)
{
    wxString prefix;
    for (wxUniChar c : deviceType)
        if (c != wxT('/') && c != wxT('\\'))
            prefix += c;
    // The dots are counted after the slashes are gone. The other way round, "/.x" would keep its
    // dot, because the slash would hide it from the count.
    size_t dots = 0;
    while (dots < prefix.length() && prefix[dots] == wxT('.'))
        ++dots;
    return prefix.Mid(dots);
}

// The table is built on the first call and lives until the program ends, so callers may keep
// references to it. BuildSignalList combines each index with the internal group to make the
// signal's parameter id, so an index has to stay with its signal.
const std::vector<InternalSignal>& InternalSignals()
{
    // Entries 25 to 27 are further taps of the signals 5, 6 and 11.
    static const std::vector<InternalSignal> signals = {
        {1, wxT("U_alpha"), wxT("V")},
        {2, wxT("U_beta"), wxT("V")},
        {3, wxT("I_alpha"), wxT("A")},
        {4, wxT("I_beta"), wxT("A")},
        {5, wxT("U_direct"), wxT("V")},
        {6, wxT("U_quadrature"), wxT("V")},
        {7, wxT("actual_direct_current"), wxT("A")},
        {8, wxT("actual_quadrature_current"), wxT("A")},
        {9, wxT("dc_voltage"), wxT("V")},
        {10, wxT("motor_current"), wxT("A")},
        {11, wxT("set_direct_current"), wxT("A")},
        {12, wxT("set_quadrature_current"), wxT("A")},
        {13, wxT("phase_current U"), wxT("A")},
        {14, wxT("phase_current V"), wxT("A")},
        {15, wxT("phase_current W"), wxT("A")},
        {16, wxT("B_Winkel"), wxT("rad")},
        {17, wxT("Encoder_Winkel"), wxT("rad")},
        {18, wxT("Theta_Anisotropie"), wxT("rad")},
        {19, wxT("set_torque"), wxT("Nm")},
        {20, wxT("d-current_field_weakening"), wxT("V")},
        {21, wxT("q-current_field_weakening"), wxT("V")},
        {22, wxT("compare_value_phase u"), wxT("")},
        {23, wxT("compare_value_phase v"), wxT("")},
        {24, wxT("compare_value_phase w"), wxT("")},
        {25, wxT("U_direct"), wxT("V")},
        {26, wxT("U_quadrature"), wxT("V")},
        {27, wxT("set_direct_current"), wxT("A")},
        {28, wxT("voltage_vector_length"), wxT("")},
        {29, wxT("Soll-Winkelgeschwindigkeit"), wxT("rad/s")},
        {30, wxT("Ist-Winkelgeschwindigkeit"), wxT("rad/s")},
        {31, wxT("Testvariable1"), wxT("XYZ")},
        {32, wxT("supply_voltage_filtered"), wxT("V")},
        {33, wxT("set_torque_from_voltage_controller"), wxT("Nm")},
    };
    return signals;
}

wxString SignalDisplayName(const wxString& dravonId, const wxString& label)
{
    return dravonId.IsEmpty() ? label : dravonId + wxT(" ") + label;
}

namespace {

// Moves by one division; false when the position stayed.
bool StepPosition(const lmx::ScopeData& data, const std::function<void(double)>& setTimePosition, double step)
{
    // The position is read back after the call instead of trusting the step, because the setter
    // may hold it at a limit. The loops below end on false; without that they would spin forever
    // at such a limit.
    const double before = data.GetTimePosition();
    setTimePosition(before + step);
    return data.GetTimePosition() != before;
}

} // namespace

// Moves the visible range in whole divisions until the newest sample lies near its end. Say
// divisions are 1 s and the range ends at 10 s: a newest sample at 8.5 s lies before the last
// division's start at 9 s, so one step moves the end to 9 s and the sample is in the last
// division. A newest sample at 12 s takes two steps the other way.
void FollowNewestSample(const lmx::ScopeData& data, const std::function<void(double)>& setTimePosition)
{
    const double newest = data.GetRecordedDuration();
    if (newest < data.GetVisibleEndTime() && newest < data.GetLastDivisionStartTime()) {
        while (newest < data.GetVisibleEndTime() && newest < data.GetLastDivisionStartTime())
            if (!StepPosition(data, setTimePosition, 1.0))
                break;
        return;
    }
    // The slack keeps tiny differences from costing a whole division: with the range ending at
    // 12.00 s, a sample at 12.04 s causes no step, while one at 12.06 s does.
    while (newest > data.GetVisibleEndTime() + kFollowSlack)
        if (!StepPosition(data, setTimePosition, -1.0))
            break;
}

// FollowNewestSample returns once it has pulled the range back. Here the pull back comes first and
// the full rule runs after it, so a range that ends up short of the newest sample is moved forward
// again within the same call.
void FollowNewestSampleAfterZoom(const lmx::ScopeData& data, const std::function<void(double)>& setTimePosition)
{
    const double newest = data.GetRecordedDuration();
    while (newest < data.GetVisibleEndTime() && newest < data.GetLastDivisionStartTime())
        if (!StepPosition(data, setTimePosition, 1.0))
            break;
    FollowNewestSample(data, setTimePosition);
}

} // namespace scope

// ---- Construction ----

OscilloscopeControlPanelOnline::OscilloscopeControlPanelOnline(lmx::ScopeData* scopeData, InverterDocument* document,
                                                               wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                                               const wxSize& size, long style, const wxString& name)
    : OscilloscopeControlPanel(scopeData, document, parent, id, pos, size, style, name),
      m_onlineDocument(document),
      m_settingsPrefix(MakeSettingsPrefix(document)),
      m_timer(this, ID_TIMER)
{
    // Without scope data the constructor stops here: it makes no signal list and no online
    // controls, registers no listener and starts no timer.
    if (!GetScopeData())
        return;
    if (!GetChannelControls().empty())
        GetChannelControls().front().signal->Enable();
    // The order matters. FillChannelChoices copies the names that BuildSignalList collects, and
    // the option setters write to check boxes that CreateOnlineControls makes, so the settings are
    // loaded after all of these.
    BuildSignalList();
    FillChannelChoices();
    CreateOnlineControls();
    CreateInternalScopeControls();
    LoadSettings();
    if (!GetChannelControls().empty()) {
        lmx::ChoiceCtrl* first = GetChannelControls().front().signal;
        if (FindFocus() != first)
            first->SetFocus();
    }
    if (m_onlineDocument) {
        m_onlineDocument->RegisterScopeListener(this);
        // All three ids are registered under one event id. OnDeviceNotification tells them apart
        // by the parameter id it finds in the event.
        for (lmx::ParameterId listened : {InverterDocument::kIdInputsRescaled, InverterDocument::kIdInternalScopeSettings,
                                          InverterDocument::kIdInternalScopeData})
            m_onlineDocument->RegisterListener(this, ID_DEVICE_NOTIFICATION, listened);
    }
    // Start, Stop or Reset does what it says from the moment the panel
    // shows, not only from the timer's first tick.
    if (!InternalScopeActive())
        UpdateControlsForState();
    m_timer.Start(kTimerMs);
}

OscilloscopeControlPanelOnline::~OscilloscopeControlPanelOnline()
{
    m_timer.Stop();
    SaveSettings();
    // The constructor handed this panel to the document as a listener, so the panel signs off
    // before it is destroyed.
    if (m_onlineDocument)
        m_onlineDocument->UnregisterListener(this);
}

void OscilloscopeControlPanelOnline::SetDocument(InverterDocument* document)
{
    if (m_onlineDocument)
        m_onlineDocument->UnregisterListener(this);
    m_onlineDocument = document;
    if (document)
        return;
    // Reached with a null document only. The ticks stop before the scope data they work on is
    // detached.
    m_timer.Stop();
    DetachScopeData();
}

// The box becomes a child of the panel, which destroys it with its other children. It is not in
// any sizer yet; the caller has to insert it.
wxCheckBox* OscilloscopeControlPanelOnline::AddOptionRow(int id, const wxString& label, const wxString& help)
{
    auto* box = new wxCheckBox(this, id, label);
    box->SetToolTip(help);
    return box;
}

void OscilloscopeControlPanelOnline::CreateOnlineControls()
{
    wxFlexGridSizer* grid = GetAcquisitionGrid();
    // The options go between the interval and the sample count (the last row).
    const size_t countRow = grid->GetItemCount() - static_cast<size_t>(grid->GetCols());
    std::vector<wxCheckBox*> options;
    m_rollMode = AddOptionRow(ID_ROLL_MODE, kOptionIndent + g_textRollMode.GetText(), g_helpRollMode.GetText());
    options.push_back(m_rollMode);
    m_stopOnError =
        AddOptionRow(ID_STOP_ON_ERROR, kOptionIndent + g_textStopOnError.GetText(), g_helpStopOnError.GetText());
    options.push_back(m_stopOnError);
    // On a device without this parameter the box is not made and its pointer stays null, so the
    // methods that touch it below test it first.
    if (m_onlineDocument && m_onlineDocument->ParameterExists(kIdVirtualOutput)) {
        m_stopOnVirtualOutput = AddOptionRow(ID_STOP_ON_VIRTUAL_OUTPUT,
                                             kOptionIndent + g_textStopOnVirtualOutput.GetText(),
                                             g_helpStopOnVirtualOutput.GetText());
        options.push_back(m_stopOnVirtualOutput);
    }
    // Beside a label column each option takes two cells, a spacer and the box; stacked, it takes
    // one. With 2 columns and 8 cells, countRow is 6: the first option fills cells 6 and 7, the
    // second 8 and 9, and the sample count row is pushed behind them.
    size_t at = countRow;
    for (wxCheckBox* box : options) {
        if (!IsStacked())
            grid->Insert(at++, kGap, kGap);
        grid->Insert(at++, box, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, kGap);
    }

    wxSizer* top = GetSizer();
    // The base layout ends with a stretching spacer; the online rows go before it.
    const size_t end = top->GetItemCount() - 1;
    m_autoScale = AddOptionRow(ID_AUTO_SCALE, g_textAutoScale.GetText(), g_helpAutoScale.GetText());
    top->Insert(end, m_autoScale, 0, wxALL, kBorder);
    auto* buttonRow = new wxBoxSizer(wxHORIZONTAL);
    m_startStopReset = new wxButton(this, ID_START_STOP_RESET, g_buttonStart.GetText());
    m_startStopReset->SetToolTip(g_helpStart.GetText());
    buttonRow->Add(m_startStopReset, 0, wxALL, kBorder);
    buttonRow->AddStretchSpacer();
    // The auto scale box now occupies position end, so the buttons go one further and still stand
    // before the spacer. With 5 items at first, end is 4, the buttons land at 5 and the spacer
    // moves to 6.
    top->Insert(end + 1, buttonRow, 0, wxEXPAND);
    UpdateStartButton();
    Layout();
}

// ---- Signal list ----

void OscilloscopeControlPanelOnline::BuildSignalList()
{
    // Fills the list from one of two sources, the fixed internal table or the document's
    // identification ids. Positions change with a rebuild, so each caller has to run
    // FillChannelChoices afterwards, or the rows would point at the wrong signals.
    m_signals.clear();
    if (GetInternalScopeCheckBox()->GetValue()) {
        for (const scope::InternalSignal& internal : scope::InternalSignals())
            m_signals.push_back(
                {MakeParameterId(scope::kInternalSignalGroup, internal.index), internal.name, internal.unit, 1});
    } else if (m_onlineDocument) {
        lmx::ParameterIdList ids;
        m_onlineDocument->GetIdentificationIds(ids);
        for (lmx::ParameterId id : ids) {
            // An object without a name (a reserved id) would make a channel,
            // legend and column title without one.
            const wxString label = m_onlineDocument->GetParameterLabel(id);
            if (label.Strip(wxString::both).empty())
                continue;
            SignalInfo signal;
            signal.id = id;
            signal.name = scope::SignalDisplayName(m_onlineDocument->GetPropertyText(id, wxT("dravon_id"), wxString()),
                                                   label);
            signal.unit = m_onlineDocument->GetDisplayUnit(id, wxT("value"));
            signal.precision = m_onlineDocument->GetParameterPrecision(id);
            m_signals.push_back(signal);
        }
    }
    // Off stands for id 0 and has to be the last entry. SetChannelSignal falls back to it for
    // unknown ids, and SelectChannelSignalsFromScopeData inserts its additions just before it.
    SignalInfo off;
    off.name = g_textChannelOff.GetText();
    m_signals.push_back(off);
}

void OscilloscopeControlPanelOnline::FillChannelChoices()
{
    wxArrayString names;
    for (const SignalInfo& signal : m_signals)
        names.Add(signal.name);
    for (const ChannelControls& controls : GetChannelControls())
        controls.signal->SetChoices(names);
}

// Returns the first position holding the id, which is also the row in the choice controls, or -1
// when the list lacks it. Id 0 finds the Off entry.
int OscilloscopeControlPanelOnline::FindSignal(lmx::ParameterId id) const
{
    for (size_t i = 0; i < m_signals.size(); ++i)
        if (m_signals[i].id == id)
            return static_cast<int>(i);
    return -1;
}

// Puts a signal on a channel in the recording and in the row's controls alike. Calling it again
// with the same id is the way to refresh a row after the signal's unit, precision or scaling
// changed. A channel beyond the existing rows is ignored.
void OscilloscopeControlPanelOnline::SetChannelSignal(size_t channel, lmx::ParameterId id)
{
    lmx::ScopeData* data = GetScopeData();
    if (!data || channel >= GetChannelControls().size())
        return;
    const int index = FindSignal(id);
    if (index < 0) {
        // An id that is not listed switches the channel off. BuildSignalList ends the list with an
        // entry for id 0, so this second call finds it and goes no deeper.
        SetChannelSignal(channel, 0);
        return;
    }
    const auto c = static_cast<uint32_t>(channel);
    const SignalInfo& signal = m_signals[static_cast<size_t>(index)];
    const ChannelControls& controls = GetChannelControls()[channel];
    data->SetChannelId(c, id);
    bool moveFocus = false;
    if (id != 0) {
        controls.scale->SetUnit(signal.unit + wxT("/") + DivText());
        controls.signal->SetValue(index);
        controls.signal->UpdateText();
        // Has to be read before the field is enabled. A disabled scale field means the channel was
        // Off until now, and then the focus moves on from the signal choice to the controls just
        // unlocked; a mere refresh leaves the focus alone.
        moveFocus = !controls.scale->IsEnabled();
        controls.scale->Enable();
        controls.scaleSpin->Enable();
        // The diagram's scale is the one the field shows, also when the field is
        // filled anew: a channel switched off keeps its last scale in the recording.
        if (IsEmptyField(controls.scale))
            SetChannelScale(channel, 1.0);
        controls.position->SetUnit(DivText());
        controls.position->Enable();
        controls.positionSpin->Enable();
        // The curve stands where the field says, also when the field is filled anew.
        SetChannelPosition(channel, controls.position->GetLabel().IsEmpty() ? 0.0 : controls.position->GetValue());
        controls.show->Enable();
        controls.show->SetValue(true);
        data->SetChannelVisible(c, true);
        if (m_onlineDocument) {
            data->SetChannelOffsetRaw(m_onlineDocument->GetPropertyDouble(id, wxT("phys yintercept"), 0.0), c);
            data->SetChannelScaleRaw(m_onlineDocument->GetPropertyDouble(id, wxT("phys slop"), 1.0), c);
        }
    } else {
        SetChannelSignalOff(channel, index);
        // Asked before the field is disabled, because a disabled control cannot keep the keyboard
        // focus and the user would lose their place in the tab order.
        moveFocus = FindFocus() == controls.scale;
        controls.scale->Disable();
        controls.scaleSpin->Disable();
        controls.position->Disable();
        controls.positionSpin->Disable();
        controls.show->Disable();
    }
    if (moveFocus) {
        // Navigate goes on from the control that has the focus, so the signal choice takes it
        // first and the next control able to accept it follows.
        controls.signal->SetFocus();
        controls.signal->Navigate(wxNavigationKeyEvent::IsForward);
    }
    // Built after the branches above because the per-division text comes from the scale field,
    // which they have filled or emptied. For Off, field and unit are both empty and only the
    // joining space is left.
    lmx::ChannelInfo info(signal.name, signal.unit, signal.precision, GetChannelColour(c));
    info.SetPerDiv(controls.scale->GetLabel() + wxT(" ") + controls.scale->GetUnit());
    data->SetChannelInfo(c, info);
    // The channel's new id can change the number of valid channels, and the button's enabling
    // depends on that number.
    UpdateStartButton();
}

// Emptying the two fields also prepares the next choice: SetChannelSignal takes an empty scale as
// 1.0 per division and an empty position as 0, so a row switched on again starts from these
// values.
void OscilloscopeControlPanelOnline::SetChannelSignalOff(size_t channel, int index)
{
    const ChannelControls& controls = GetChannelControls()[channel];
    controls.scale->SetLabelAndUnit(wxString(), wxString());
    controls.signal->SetValue(index);
    controls.signal->UpdateText();
    controls.position->SetLabelAndUnit(wxString(), wxString());
}

void OscilloscopeControlPanelOnline::UpdateStartButton()
{
    const lmx::ScopeData* data = GetScopeData();
    // The button is null until CreateOnlineControls has made it.
    if (!m_startStopReset || !data)
        return;
    const bool anyChannel = data->GetNoOfValidChannels() != 0;
    m_startStopReset->Enable(anyChannel);
    // A greyed Start says why.
    if (data->GetState() == lmx::ScopeData::StateIdle)
        m_startStopReset->SetToolTip(anyChannel ? g_helpStart.GetText() : g_helpStartNoChannel.GetText());
}

// Finds the row by the id of the control that sent the event. The event's integer is the chosen
// entry and thus the index into m_signals; a negative or too large one is ignored.
void OscilloscopeControlPanelOnline::OnChannelSignalSelected(wxCommandEvent& event)
{
    const std::vector<ChannelControls>& channels = GetChannelControls();
    for (size_t c = 0; c < channels.size(); ++c) {
        if (channels[c].signalId != event.GetId())
            continue;
        const int index = event.GetInt();
        if (index >= 0 && static_cast<size_t>(index) < m_signals.size())
            SetChannelSignal(c, m_signals[static_cast<size_t>(index)].id);
        return;
    }
}

// Reads the signal's name, unit and precision anew from the document, then runs SetChannelSignal
// on each row showing it, which carries the new values into the fields and the recording's channel
// info. Without a document nothing changes.
void OscilloscopeControlPanelOnline::RefreshSignal(lmx::ParameterId id)
{
    if (!m_onlineDocument)
        return;
    for (size_t i = 0; i < m_signals.size(); ++i) {
        SignalInfo& signal = m_signals[i];
        if (signal.id != id)
            continue;
        signal.name = m_onlineDocument->GetParameterLabel(id);
        signal.unit = m_onlineDocument->GetDisplayUnit(id, wxT("value"));
        signal.precision = m_onlineDocument->GetParameterPrecision(id);
        const std::vector<ChannelControls>& channels = GetChannelControls();
        for (size_t c = 0; c < channels.size(); ++c)
            if (channels[c].signal->GetValue() == static_cast<int32_t>(i))
                SetChannelSignal(c, id);
    }
}

void OscilloscopeControlPanelOnline::RefreshConfigurableSignals()
{
    if (m_onlineDocument && m_onlineDocument->IsDravon())
        for (lmx::ParameterId id : kConfigurableSignals)
            RefreshSignal(id);
    // Applies every row's present choice once more, whether or not it is one of the signals above,
    // so that the recording holds what the panel shows. It follows ClearData on a reset and comes
    // before the settings are sent on a start.
    const std::vector<ChannelControls>& channels = GetChannelControls();
    for (size_t c = 0; c < channels.size(); ++c) {
        const int32_t index = channels[c].signal->GetValue();
        if (index >= 0 && static_cast<size_t>(index) < m_signals.size())
            SetChannelSignal(c, m_signals[static_cast<size_t>(index)].id);
    }
}

void OscilloscopeControlPanelOnline::SelectChannelSignalsFromScopeData()
{
    lmx::ScopeData* data = GetScopeData();
    if (!data)
        return;
    const std::vector<ChannelControls>& channels = GetChannelControls();
    // The recording and the panel can differ in their number of channels, so only those that both
    // have are handled.
    const uint32_t count = std::min<uint32_t>(data->GetNoOfChannels(), static_cast<uint32_t>(channels.size()));
    // A held recording of signals the list lacks (the drive's own
    // oscilloscope) names each channel as its legend does, until a reset.
    bool listed = false;
    for (uint32_t c = 0; c < count; ++c) {
        const lmx::ParameterId id = data->GetChannelId(c);
        // Channels that are off or invalid need no entry. Searching the list as it grows also
        // keeps a signal shared by two channels from being added twice.
        if (id == 0 || !data->IsChannelValid(c) || FindSignal(id) >= 0)
            continue;
        const lmx::ChannelInfo& info = data->GetChannelInfo(c);
        // The insertion goes before the last entry so that Off keeps the end: with 10 entries and
        // Off at 9, the new signal gets 9 and Off moves to 10.
        m_signals.insert(m_signals.end() - 1, SignalInfo {id, info.GetName(), info.GetUnit(), info.GetPrecision()});
        listed = true;
    }
    if (listed) {
        // Remembered so that FollowDriveChannels drops the borrowed entries by rebuilding the
        // list, even if the number of channels has not changed.
        m_recordingSignalsListed = true;
        FillChannelChoices();
    }
    // Rows are selected after the insertions because these shift the position of Off. Only the
    // choice controls are set here; unlike SetChannelSignal, this leaves the ids, scales and info
    // of the recording untouched.
    for (uint32_t c = 0; c < count; ++c) {
        const int index = FindSignal(data->GetChannelId(c));
        if (index >= 0) {
            channels[c].signal->SetValue(index);
            channels[c].signal->UpdateText();
        }
    }
}

// Brings rows and signal list back in line with the recording's channels. It does nothing unless
// rows were made or the list still holds names taken from a recording.
void OscilloscopeControlPanelOnline::FollowDriveChannels()
{
    lmx::ScopeData* data = GetScopeData();
    if (!data)
        return;
    const bool rowsMade = FollowChannelCount();
    if (!rowsMade && !m_recordingSignalsListed)
        return;
    m_recordingSignalsListed = false;
    BuildSignalList();
    FillChannelChoices();
    // The ids come from the recording, not from the rows, whose old positions mean nothing after
    // the rebuild. An id that the new list lacks switches its channel off.
    for (size_t c = 0; c < GetChannelControls().size(); ++c)
        SetChannelSignal(c, data->GetChannelId(static_cast<uint32_t>(c)));
    // The rows take the enabling of the state shown.
    m_shownState = 0;
    UpdateControlsForState();
}

// ---- Recording options ----

void OscilloscopeControlPanelOnline::SetRollMode(bool flag)
{
    if (lmx::ScopeData* data = GetScopeData()) {
        // The box shows what the recording reports afterwards, not the requested flag, and the
        // three setters below work the same way. Setting a wxCheckBox from code sends no click
        // event, so the handlers are not entered again.
        data->SetRollMode(flag);
        m_rollMode->SetValue(data->IsRollMode());
    }
}

void OscilloscopeControlPanelOnline::SetStopOnError(bool flag)
{
    if (lmx::ScopeData* data = GetScopeData()) {
        data->SetStopOnError(flag);
        m_stopOnError->SetValue(data->IsStopOnError());
    }
}

void OscilloscopeControlPanelOnline::SetStopOnVirtualOutput(bool flag)
{
    if (lmx::ScopeData* data = GetScopeData()) {
        // The flag reaches the recording even when the panel has no box for it.
        data->SetStopOnVirtualOutput(flag);
        if (m_stopOnVirtualOutput)
            m_stopOnVirtualOutput->SetValue(data->IsStopOnVirtualOutput());
    }
}

void OscilloscopeControlPanelOnline::SetAutoScale(bool flag)
{
    if (lmx::ScopeData* data = GetScopeData()) {
        data->SetAutoScale(flag);
        m_autoScale->SetValue(data->IsAutoScale());
    }
}

void OscilloscopeControlPanelOnline::OnRollModeClicked(wxCommandEvent&)
{
    SetRollMode(m_rollMode->GetValue());
}

void OscilloscopeControlPanelOnline::OnStopOnErrorClicked(wxCommandEvent&)
{
    SetStopOnError(m_stopOnError->GetValue());
}

void OscilloscopeControlPanelOnline::OnStopOnVirtualOutputClicked(wxCommandEvent&)
{
    if (m_stopOnVirtualOutput)
        SetStopOnVirtualOutput(m_stopOnVirtualOutput->GetValue());
}

void OscilloscopeControlPanelOnline::OnAutoScaleClicked(wxCommandEvent&)
{
    SetAutoScale(m_autoScale->GetValue());
}

// ---- Commands ----

void OscilloscopeControlPanelOnline::OnStartStopReset(wxCommandEvent&)
{
    lmx::ScopeData* data = GetScopeData();
    if (!data || !m_onlineDocument)
        return;
    // UpdateControlsForState sets m_nextCommand together with the button's label, so a click
    // carries out what the button says.
    if (m_nextCommand == InverterDocument::ScopeReset) {
        data->ClearData();
        RefreshConfigurableSignals();
    } else if (m_nextCommand == InverterDocument::ScopeStart) {
        RefreshConfigurableSignals();
        // Interval and duration go into the recording before the command is sent, and the time
        // scale is fitted after the duration is set.
        data->SetSampleInterval(GetSampleInterval());
        data->SetDuration(GetDurationSeconds());
        FitTimeScaleToDuration();
    }
    // Forgets the last reported code, so that the same error is shown again when the user tries
    // once more.
    m_lastReported = 0;
    // A copy, because ReportResult may open a modal dialog. Timer ticks go on while it is open and
    // can change m_nextCommand before the reset test below.
    const int command = m_nextCommand;
    ReportResult(SendRecordingCommand(command));
    // A reset gives the drive's recorder back; it may hold other channels
    // than a recording read from a file.
    if (command == InverterDocument::ScopeReset)
        FollowDriveChannels();
}

// Returns the document's result code. Without scope data or document it returns 0, for which
// ReportResult shows nothing.
int OscilloscopeControlPanelOnline::SendRecordingCommand(int command)
{
    lmx::ScopeData* data = GetScopeData();
    if (!data || !m_onlineDocument)
        return 0;
    // Rounded, so that a typed 2.01 s goes as 2010 ms and not as 2009.
    const uint32_t durationMs = scope::ToWholeMilliseconds(GetDurationSeconds());
    const uint32_t intervalMs = scope::ToWholeMilliseconds(GetSampleInterval());
    return m_onlineDocument->SendScopeCommand(static_cast<InverterDocument::ScopeCommand>(command),
                                              static_cast<int32_t>(durationMs), static_cast<int32_t>(intervalMs),
                                              data->IsRollMode(), data->IsStopOnError(),
                                              data->IsStopOnVirtualOutput());
}

// Shows a result code once. Zero, a repeat of the code reported last, and a code arriving while
// another panel's message is open are all dropped, so a failure that keeps being notified does not
// pile up boxes.
void OscilloscopeControlPanelOnline::ReportResult(int code)
{
    lmx::ScopeData* data = GetScopeData();
    if (code == 0 || !data || code == m_lastReported || g_resultMessageOpen)
        return;
    const wxString message = InverterDocument::GetErrorText(static_cast<InverterDocument::ParameterError>(code),
                                                            g_textScopeName.GetText() + wxT(":"));
    // A box opened inside another dialog's loop (a service's above all) would
    // stand over it and outlive it: the window's status line says it instead.
    if (AnyDialogRunsModally()) {
        ShowInStatusLine(this, message);
        m_lastReported = code;
        return;
    }
    // Set before the dialog opens, because its event loop goes on delivering notifications that
    // can lead back into this method.
    g_resultMessageOpen = true;
    const int state = data->GetState();
    const bool running = state == lmx::ScopeData::StateStartRequested || state == lmx::ScopeData::StateRecording;
    const lmx::MessageStyle buttons = running ? lmx::MD_ABORT | lmx::MD_IGNORE : lmx::MD_OK;
    const int answer = lmx::ShowMessageDialog(this, message, lmx::GetErrorCaption(), buttons | lmx::MD_ICON_ERROR);
    // Ignore lets the recording run on, Abort stops it. The document is tested again because it
    // may have been taken away while the dialog was open.
    if (running && answer == wxID_ABORT && m_onlineDocument)
        m_onlineDocument->SendScopeCommand(InverterDocument::ScopeStop, 0, 0, false, false, false);
    m_lastReported = code;
    g_resultMessageOpen = false;
}

// ---- Following the recording ----

void OscilloscopeControlPanelOnline::UpdateControlsForState()
{
    lmx::ScopeData* data = GetScopeData();
    // The timer calls this on every tick, but the controls are changed only when the state differs
    // from the one shown. What the user sets in between is therefore not overwritten.
    if (!data || data->GetState() == m_shownState)
        return;
    const int state = data->GetState();
    const bool idle = state == lmx::ScopeData::StateIdle;
    EnableAcquisitionControls(idle);
    EnableTimeAxisControls(!idle);
    for (wxCheckBox* box : {m_rollMode, m_stopOnError, m_stopOnVirtualOutput})
        if (box)
            box->Enable(idle);
    wxWindow* sampleCount = FindWindow(ID_SAMPLE_COUNT);
    if (sampleCount)
        sampleCount->SetToolTip(idle ? g_helpSamplesNew.GetText() : g_helpSamples.GetText());
    GetInternalScopeCheckBox()->Enable(idle);
    // Idle offers Start, a finished recording offers Reset, and any other state offers Stop, so a
    // start that is only requested can be stopped as well.
    if (idle) {
        m_startStopReset->SetLabel(g_buttonStart.GetText());
        m_startStopReset->SetToolTip(g_helpStart.GetText());
        UpdateStartButton();
        m_nextCommand = InverterDocument::ScopeStart;
    } else if (state == lmx::ScopeData::StateFinished) {
        m_startStopReset->SetLabel(g_buttonReset.GetText());
        m_startStopReset->SetToolTip(g_helpReset.GetText());
        // UpdateStartButton may have greyed the button for want of a valid channel, but a finished
        // recording must still be possible to reset.
        m_startStopReset->Enable();
        m_nextCommand = InverterDocument::ScopeReset;
    } else {
        m_startStopReset->SetLabel(g_buttonStop.GetText());
        m_startStopReset->SetToolTip(g_helpStop.GetText());
        m_startStopReset->Enable();
        m_nextCommand = InverterDocument::ScopeStop;
    }
    // Each recording begins with the view following the newest sample. As this runs on the change
    // of state only, a user who scrolls away later is not pulled back by it.
    if (state == lmx::ScopeData::StateRecording)
        m_follow = true;
    if (state == lmx::ScopeData::StateFinished)
        FitTimeScaleToDuration();
    UpdateSampleCount();
    SyncChannelScaleFields();
    m_shownState = state;
}

void OscilloscopeControlPanelOnline::UpdateSampleCount()
{
    lmx::ScopeData* data = GetScopeData();
    if (!data)
        return;
    const int state = data->GetState();
    // Once samples are being taken the base class shows their number. Before that, including while
    // a start is only requested, the number calculated from duration and interval is shown.
    if (state == lmx::ScopeData::StateRecording || state == lmx::ScopeData::StateFinished) {
        OscilloscopeControlPanel::UpdateSampleCount();
        return;
    }
    wxString text = Text(wxT("samples"));
    // The number is padded to five places, so 200 becomes "  200" and the label's width varies
    // less.
    text.Replace(wxT("$1"), wxString::Format(wxT("%5d"), GetRequiredNoOfSamples()));
    if (wxWindow* count = FindWindow(ID_SAMPLE_COUNT))
        count->SetLabel(text);
}

// The recording's scale can change without the field, as auto scaling does. For a held scale of
// 2.0 and a field showing 1.0, the held value is taken over by SetChannelScale; equal values cause
// no call.
void OscilloscopeControlPanelOnline::SyncChannelScaleFields()
{
    lmx::ScopeData* data = GetScopeData();
    if (!data)
        return;
    const std::vector<ChannelControls>& channels = GetChannelControls();
    for (size_t c = 0; c < channels.size(); ++c) {
        const lmx::DoubleWithUnitCtrl* field = channels[c].scale;
        // Rows that are Off have a disabled, empty field, which has to stay empty:
        // SetChannelSignal recognises a fresh start by it.
        if (!field->IsEnabled())
            continue;
        const double held = data->GetChannelScale(static_cast<uint32_t>(c));
        if (field->GetLabel().IsEmpty() || field->GetValue() != held)
            SetChannelScale(c, held);
    }
}

void OscilloscopeControlPanelOnline::FollowNewestSample()
{
    if (lmx::ScopeData* data = GetScopeData())
        scope::FollowNewestSample(*data, [this](double position) { SetTimePosition(position); });
}

void OscilloscopeControlPanelOnline::OnTimer(wxTimerEvent&)
{
    lmx::ScopeData* data = GetScopeData();
    if (!data)
        return;
    // With the internal oscilloscope active a tick only polls its status. The steps below belong
    // to the ordinary recording and are skipped.
    if (InternalScopeActive()) {
        PollInternalStatus();
        return;
    }
    // Rows are adapted in the idle state only, so a running or held recording keeps the rows it is
    // shown with.
    if (data->GetState() == lmx::ScopeData::StateIdle && data->GetNoOfChannels() != GetChannelControls().size())
        FollowDriveChannels();
    // The state comes first: a change to recording sets m_follow here, and the same tick then
    // already moves the view.
    UpdateControlsForState();
    SyncChannelScaleFields();
    if (data->GetState() != lmx::ScopeData::StateRecording)
        return;
    // The count is of the samples the recording took: they are taken over
    // here, not only when the diagram next paints (a diagram that does not
    // paint, or paints only every few ticks of a long recording, would leave
    // the count behind the samples that arrived).
    data->UpdatePoints();
    UpdateSampleCount();
    if (m_follow)
        FollowNewestSample();
}

void OscilloscopeControlPanelOnline::OnTimePositionUp(wxSpinEvent& event)
{
    OscilloscopeControlPanel::OnTimePositionUp(event);
    // The user has moved away from the newest sample. Without this the next tick would move the
    // range straight back.
    m_follow = false;
}

void OscilloscopeControlPanelOnline::OnTimePositionDown(wxSpinEvent& event)
{
    OscilloscopeControlPanel::OnTimePositionDown(event);
    lmx::ScopeData* data = GetScopeData();
    // Following can resume once the user has scrolled back to the newest sample: with 12.00 s
    // recorded, a range ending at 11.96 s is near enough, one ending at 11.90 s is not. The roll
    // mode then decides whether it does.
    if (data && data->GetState() == lmx::ScopeData::StateRecording &&
        data->GetRecordedDuration() < data->GetVisibleEndTime() + kFollowSlack)
        m_follow = data->IsRollMode();
}

void OscilloscopeControlPanelOnline::OnTimeScaleDown(wxSpinEvent& event)
{
    // The base class changes the scale first, because the follow rule needs the new visible end
    // and the new start of the last division.
    OscilloscopeControlPanel::OnTimeScaleDown(event);
    lmx::ScopeData* data = GetScopeData();
    if (data && data->GetState() == lmx::ScopeData::StateRecording && m_follow)
        scope::FollowNewestSampleAfterZoom(*data, [this](double position) { SetTimePosition(position); });
}

// ---- Notifications ----

void OscilloscopeControlPanelOnline::OnScopeNotification(wxCommandEvent& event)
{
    // The event's extra long carries the result code, with 0 for success. A code that
    // TakeInternalStatusRefusal claims goes no further.
    const int code = static_cast<int>(event.GetExtraLong());
    if (TakeInternalStatusRefusal(code))
        return;
    // A block read that failed on the drive: the readout ends as a finished one.
    if (code != 0 && m_internalBlockPending && InternalScopeActive()) {
        m_internalBlockPending = false;
        m_internalReadout.Stop();
        EndInternalReadout();
    }
    // Also reached after a failed block read, so the user learns why the readout ended.
    ReportResult(code);
}

void OscilloscopeControlPanelOnline::OnDeviceNotification(wxCommandEvent& event)
{
    lmx::ScopeData* data = GetScopeData();
    if (!data)
        return;
    const auto id = static_cast<lmx::ParameterId>(event.GetInt());
    // A rescaling is applied only while idle. One that arrives during a recording is made up for
    // later, because reset and start both refresh the signals.
    if (id == InverterDocument::kIdInputsRescaled && !InternalScopeActive() &&
        data->GetState() == lmx::ScopeData::StateIdle)
        RefreshConfigurableSignals();
    else if (id == InverterDocument::kIdInternalScopeSettings && InternalScopeActive())
        OnInternalStatusRead();
    else if (id == InverterDocument::kIdInternalScopeData && InternalScopeActive())
        OnInternalBlockRead();
}

// Changes the label and tool tip only. Which command the internal button sends is not decided
// here, whereas the main button's command is set along with its label.
void OscilloscopeControlPanelOnline::SetInternalStartStopLook(bool running)
{
    m_internalStartStop->SetLabel(running ? g_buttonStop.GetText() : g_buttonStart.GetText());
    m_internalStartStop->SetToolTip(running ? g_helpStop.GetText() : g_helpStart.GetText());
}
