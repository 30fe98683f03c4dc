// The online panel's second mode, for the drive's own oscilloscope: its
// control group, switching the mode, the status poll and what each status
// allows, the commands, and the block-by-block readout of the drive's memory.
#include "src/scope/oscilloscopecontrolpanelonline.h"

#include "common.wx/lmxchoicectrl.h"
#include "common.wx/lmxrestext.h"
#include "common.wx/lmxscopedata.h"
#include "common.wx/lmxspinbutton.h"
#include "common.wx/lmxunittextctrl.h"
#include "core/lmparse.h"
#include "src/comm/commresults.h"
#include "src/documents/inverterdocument.h"
#include "src/kit/inverterdocviewframe.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>

#include <algorithm>

namespace {

const wxChar* const kGroup = wxT("InternalOscilloscope");

lmx::ResText g_textTitle(kGroup, wxT("controls.titel"), wxT("Internal Oscilloscope Control"));
lmx::ResText g_textConfigure(kGroup, wxT("configure"), wxT("Configure"));
lmx::ResText g_textPause(kGroup, wxT("pause"), wxT("Pause"));
lmx::ResText g_textPlay(kGroup, wxT("play"), wxT("Play"));
lmx::ResText g_textGetData(kGroup, wxT("getData"), wxT("Get Data"));
lmx::ResText g_textGetDataStop(kGroup, wxT("getDataStop"), wxT("Stop Get Data"));
// The name of a signal number that the program's table of internal signals lacks.
lmx::ResText g_textUnknownSignal(kGroup, wxT("unknownSignal"), wxT("signal $1"));

constexpr int kButtonBorder = 5;

template <size_t N>
std::array<uint32_t, N> ToArray(const uint32_t (&words)[N])
{
    std::array<uint32_t, N> out {};
    std::copy(std::begin(words), std::end(words), out.begin());
    return out;
}

} // namespace

// ---- Controls ----

void OscilloscopeControlPanelOnline::CreateInternalScopeControls()
{
    m_internalGroup = new wxStaticBoxSizer(wxVERTICAL, this, g_textTitle.GetText());
    auto* grid = new wxFlexGridSizer(2);
    grid->AddGrowableCol(1);
    m_internalGroup->Add(grid, 0, wxEXPAND);
    const auto addButton = [this](int id, const wxString& label) {
        auto* button = new wxButton(this, id, label);
        m_internalGroup->Add(button, 0, wxALL, kButtonBorder);
        return button;
    };
    m_internalConfigure = addButton(ID_INTERNAL_CONFIGURE, g_textConfigure.GetText());
    m_internalStartStop = addButton(ID_INTERNAL_START_STOP, wxString());
    SetInternalStartStopLook(false);
    m_internalPausePlay = addButton(ID_INTERNAL_PAUSE_PLAY, g_textPause.GetText());
    m_internalGetData = addButton(ID_INTERNAL_GET_DATA, g_textGetData.GetText());
    addButton(ID_INTERNAL_STOP_GET_DATA, g_textGetDataStop.GetText());
    m_internalGroup->AddStretchSpacer();

    wxSizer* top = GetSizer();
    // Before the stretching spacer that ends the layout.
    top->Insert(top->GetItemCount() - 1, m_internalGroup, 0, wxEXPAND);
    top->Show(m_internalGroup, false, true);
}

void OscilloscopeControlPanelOnline::ShowInternalMode(bool internal)
{
    wxSizer* top = GetSizer();
    // The acquisition box and the internal-scope configuration box follow the
    // activation box, one box per channel and the time box.
    const size_t acquisition = GetChannelControls().size() + 2;
    top->Show(acquisition, !internal);
    top->Show(acquisition + 1, internal);
    top->Show(m_internalGroup, internal, true);
}

bool OscilloscopeControlPanelOnline::InternalScopeActive() const
{
    return GetInternalScopeCheckBox()->GetValue();
}

// ---- Switching the mode ----

void OscilloscopeControlPanelOnline::OnInternalScopeActivated(wxCommandEvent&)
{
    if (InternalScopeActive()) {
        m_startStopReset->Hide();
        // Nothing of the drive's oscilloscope is known until its status is
        // read: the first read that the drive answers sets up the rest.
        m_internalStatusPolls = 0;
        m_internalRefusalSaid = false;
        ShowInternalStatusUnknown();
        Layout();
        return;
    }
    LeaveInternalMode();
}

void OscilloscopeControlPanelOnline::LeaveInternalMode()
{
    // A readout that was running ends here; normal mode needs the timer.
    m_internalReadout.Stop();
    m_internalBlockPending = false;
    if (!m_timer.IsRunning())
        m_timer.Start(kTimerMs);
    // The reset's result is not reported.
    m_nextCommand = InverterDocument::ScopeReset;
    SendRecordingCommand(m_nextCommand);
    FollowChannelCount();
    m_recordingSignalsListed = false;
    m_internalLayout = false;
    BuildSignalList();
    FillChannelChoices();
    EnableChannelChoices(true);
    ShowInternalMode(false);
    for (size_t channel = 0; channel < GetChannelControls().size(); ++channel)
        SetChannelSignal(channel, 0);
    // The normal mode's controls show the state now (the reset's) at once.
    m_shownState = 0;
    UpdateControlsForState();
    m_startStopReset->Show();
    Layout();
}

// ---- Status ----

int OscilloscopeControlPanelOnline::SendInternalCommand(int command, int pauseFlag)
{
    lmx::ScopeData* data = GetScopeData();
    if (!data || !m_onlineDocument)
        return 0;
    const int result = m_onlineDocument->SendScopeCommandTimed(static_cast<InverterDocument::ScopeCommand>(command),
                                                               pauseFlag, data->GetTriggerSource(),
                                                               data->GetTriggerThreshold(), data->GetPrescaler());
    ReportResult(result);
    return result;
}

void OscilloscopeControlPanelOnline::PollInternalStatus()
{
    // Only over the document's own link: while a service has borrowed it, or
    // the document let go of its port for one, the poll pauses, and it goes
    // on once the link is the document's again.
    if (!m_onlineDocument || !m_onlineDocument->HasComThread())
        return;
    if (SendInternalCommand(scope::kInternalReadStatus, static_cast<int>(m_internalSettings[scope::kSettingsPause])) ==
        0)
        ++m_internalStatusPolls;
}

void OscilloscopeControlPanelOnline::ShowInternalStatusUnknown()
{
    ShowInternalMode(true);
    for (wxButton* button : {m_internalConfigure, m_internalStartStop, m_internalPausePlay, m_internalGetData})
        button->Disable();
    EnableTimeAxisControls(false);
    for (const ChannelControls& controls : GetChannelControls()) {
        controls.signal->SetValue(-1);
        controls.signal->Disable();
        controls.scale->SetLabelAndUnit(wxString(), wxString());
        controls.position->SetLabelAndUnit(wxString(), wxString());
        for (wxWindow* window : std::initializer_list<wxWindow*> {controls.scale, controls.scaleSpin, controls.position,
                                                                  controls.positionSpin, controls.show})
            window->Disable();
    }
}

bool OscilloscopeControlPanelOnline::TakeInternalStatusRefusal(int code)
{
    if (code == 0 || m_internalStatusPolls == 0 || m_internalBlockPending || !InternalScopeActive())
        return false;
    --m_internalStatusPolls;
    // What the drive's oscilloscope is in is not known now: nothing that acts
    // on it can be pressed until a status read is answered again. The
    // channels keep what the drive reported last, or the user chose since.
    for (wxButton* button : {m_internalConfigure, m_internalStartStop, m_internalPausePlay, m_internalGetData})
        button->Disable();
    // Said once until the drive answers a status read again.
    if (!m_internalRefusalSaid) {
        m_internalRefusalSaid = true;
        m_lastReported = 0;
        ReportResult(code);
    }
    return true;
}

void OscilloscopeControlPanelOnline::OnInternalStatusRead()
{
    lmx::ScopeData* data = GetScopeData();
    uint32_t settings[scope::kInternalScopeSettingsWords];
    uint32_t status[scope::kInternalScopeStatusWords];
    data->GetScopeSettings(settings);
    data->GetScopeStatus(status);
    m_internalSettings = ToArray(settings);
    m_internalStatus = ToArray(status);
    m_internalStatusPolls = std::max(m_internalStatusPolls - 1, 0);
    m_internalRefusalSaid = false;
    if (!m_internalLayout)
        SetUpInternalLayout();

    const scope::InternalScopeButtons buttons = scope::InternalScopeButtonsFor(m_internalSettings, m_internalStatus);
    m_internalConfigure->Enable();
    m_internalStartStop->Enable(buttons.startStopEnabled);
    if (buttons.modeBoxDecided)
        GetInternalScopeCheckBox()->Enable(buttons.modeBoxEnabled);
    SetInternalStartStopLook(buttons.running);
    m_internalNextCommand = buttons.nextCommand;
    m_internalPausePlay->Enable(buttons.running);
    m_internalPausePlay->SetLabel(buttons.showPlay ? g_textPlay.GetText() : g_textPause.GetText());
    EnableTimeAxisControls(buttons.getDataEnabled);
    m_internalGetData->Enable(buttons.getDataEnabled);
    Layout();
}

void OscilloscopeControlPanelOnline::SetUpInternalLayout()
{
    m_internalLayout = true;
    BuildSignalList();
    FillChannelChoices();
    ShowInternalMode(true);
    // The first status the drive answered gives each channel its signal.
    SetChannelsFromDrive(m_internalSettings);
    EnableChannelChoices(true);
}

void OscilloscopeControlPanelOnline::SetChannelsFromDrive(const scope::InternalScopeSettings& settings)
{
    for (size_t channel = 0; channel < GetChannelControls().size(); ++channel) {
        const uint32_t number = scope::InternalChannelSignal(settings, static_cast<uint32_t>(channel));
        if (number == 0) {
            SetChannelSignal(channel, 0);
            continue;
        }
        // A number the table lacks still holds this channel's values: it gets
        // a name of its own, so that no later channel moves onto its place.
        const lmx::ParameterId id = MakeParameterId(scope::kInternalSignalGroup, static_cast<int>(number));
        if (FindSignal(id) < 0)
            AddUnknownSignal(id, number);
        SetChannelSignal(channel, id);
    }
}

void OscilloscopeControlPanelOnline::AddUnknownSignal(lmx::ParameterId id, uint32_t number)
{
    // The channels keep their signals while the list grows before "Off".
    std::vector<lmx::ParameterId> chosen;
    for (const ChannelControls& controls : GetChannelControls()) {
        const int32_t index = controls.signal->GetValue();
        chosen.push_back(index >= 0 && static_cast<size_t>(index) < m_signals.size()
                             ? m_signals[static_cast<size_t>(index)].id
                             : 0);
    }
    SignalInfo signal;
    signal.id = id;
    signal.name = g_textUnknownSignal.GetText();
    signal.name.Replace(wxT("$1"), wxString::Format(wxT("%u"), number));
    m_signals.insert(m_signals.end() - 1, signal);
    FillChannelChoices();
    const std::vector<ChannelControls>& channels = GetChannelControls();
    for (size_t channel = 0; channel < channels.size(); ++channel) {
        channels[channel].signal->SetValue(FindSignal(chosen[channel]));
        channels[channel].signal->UpdateText();
    }
}

// ---- Commands ----

void OscilloscopeControlPanelOnline::OnInternalStartStop(wxCommandEvent&)
{
    SendInternalCommand(m_internalNextCommand, static_cast<int>(m_internalSettings[scope::kSettingsPause]));
}

void OscilloscopeControlPanelOnline::OnInternalConfigure(wxCommandEvent&)
{
    SendInternalCommand(scope::kInternalConfigure, static_cast<int>(m_internalSettings[scope::kSettingsPause]));
}

void OscilloscopeControlPanelOnline::OnInternalPausePlay(wxCommandEvent&)
{
    SendInternalCommand(scope::kInternalRunPaused, m_internalSettings[scope::kSettingsPause] == 0 ? 1 : 0);
}

// ---- Readout ----

void OscilloscopeControlPanelOnline::OnInternalGetData(wxCommandEvent&)
{
    lmx::ScopeData* data = GetScopeData();
    if (!data || m_internalReadout.IsReading())
        return;
    SetRollMode(false);
    data->ClearData();
    // The held readout is gone; a store without an input ring gets one here.
    if (m_onlineDocument)
        m_onlineDocument->SetScopeState(lmx::ScopeData::StateIdle);
    EnableChannelChoices(true);
    m_timer.Stop();
    m_internalStartTime = static_cast<int64_t>(lm::GetCurrentFileTime());
    m_internalReadout.Begin(m_internalSettings, m_internalStatus);
    RequestInternalBlock();
}

void OscilloscopeControlPanelOnline::RequestInternalBlock()
{
    const scope::InternalScopeReadout::Request next = m_internalReadout.Next();
    const int result = m_onlineDocument ? m_onlineDocument->StartInternalScope(
                                              static_cast<int32_t>(m_internalReadout.BaseAddress()), next.buffer,
                                              next.block)
                                        : CommResult::kSendFailed;
    if (result == 0) {
        m_internalBlockPending = true;
        return;
    }
    // A request that could not be queued ends the readout as a finished one.
    m_internalReadout.Stop();
    EndInternalReadout();
    ReportResult(result);
}

void OscilloscopeControlPanelOnline::OnInternalBlockRead()
{
    // Only the reply to the block this panel asked for.
    if (!m_internalBlockPending)
        return;
    m_internalBlockPending = false;
    uint32_t words[scope::kInternalScopeBlockWords];
    GetScopeData()->GetScopeInfo(words);
    switch (m_internalReadout.TakeBlock(ToArray(words))) {
    case scope::InternalScopeReadout::Step::RequestNext:
        RequestInternalBlock();
        return;
    case scope::InternalScopeReadout::Step::Complete:
        AssembleInternalSamples();
        EndInternalReadout();
        return;
    case scope::InternalScopeReadout::Step::Ended:
        EndInternalReadout();
        return;
    }
}

void OscilloscopeControlPanelOnline::AssembleInternalSamples()
{
    lmx::ScopeData* data = GetScopeData();
    // The values are the signals the drive recorded, whatever the channel
    // choices say since the last Configure: the channels take the drive's names.
    SetChannelsFromDrive(m_internalReadout.GetSettings());
    for (scope::InternalScopeSample& sample : m_internalReadout.Assemble(m_internalStartTime))
        data->AddSampleAt(sample.values, sample.time);
    // A completed readout is a finished recording, saved and exported like any
    // other; its channels keep the names of what they hold until it is dropped.
    if (m_onlineDocument) {
        m_onlineDocument->SetScopeState(lmx::ScopeData::StateRecording);
        m_onlineDocument->SetScopeState(lmx::ScopeData::StateFinished);
    }
    EnableChannelChoices(false);
}

void OscilloscopeControlPanelOnline::EnableChannelChoices(bool enable)
{
    for (const ChannelControls& controls : GetChannelControls())
        controls.signal->Enable(enable);
}

void OscilloscopeControlPanelOnline::EndInternalReadout()
{
    m_internalNextCommand = scope::kInternalStop;
    if (!m_timer.IsRunning())
        m_timer.Start(kTimerMs);
}

void OscilloscopeControlPanelOnline::OnInternalStopGetData(wxCommandEvent&)
{
    const bool reading = m_internalReadout.IsReading();
    m_internalReadout.Stop();
    // The reply on its way ends the readout; without one, it ends here.
    if (reading && !m_internalBlockPending)
        EndInternalReadout();
}
