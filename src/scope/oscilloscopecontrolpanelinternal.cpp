// The online panel's second mode, for the drive's own oscilloscope: its
// control group, switching the mode, the status poll and what each status
// allows, the commands, and the block-by-block readout of the drive's memory.
#include "src/scope/oscilloscopecontrolpanelonline.h"

#include "common.wx/lmxrestext.h"
#include "common.wx/lmxscopedata.h"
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
    addButton(ID_INTERNAL_CONFIGURE, g_textConfigure.GetText());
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
        // The first status read sets up the rest.
        m_startStopReset->Hide();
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
    m_internalLayout = false;
    BuildSignalList();
    FillChannelChoices();
    ShowInternalMode(false);
    for (size_t channel = 0; channel < GetChannelControls().size(); ++channel)
        SetChannelSignal(channel, 0);
    // The next tick shows the normal mode's controls for the state then.
    m_shownState = 0;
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
    SendInternalCommand(scope::kInternalReadStatus, static_cast<int>(m_internalSettings[scope::kSettingsPause]));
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
    if (!m_internalLayout)
        SetUpInternalLayout();

    const scope::InternalScopeButtons buttons = scope::InternalScopeButtonsFor(m_internalSettings, m_internalStatus);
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
    SetChannelsFromDrive(m_internalSettings);
}

void OscilloscopeControlPanelOnline::SetChannelsFromDrive(const scope::InternalScopeSettings& settings)
{
    for (size_t channel = 0; channel < GetChannelControls().size(); ++channel) {
        const uint32_t number = settings[scope::kSettingsFirstSignal + channel] & 0xFFFF;
        // Signal number 0 finds no entry and switches the channel off.
        SetChannelSignal(channel, MakeParameterId(scope::kInternalSignalGroup, static_cast<int>(number)));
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
    // A completed readout is a finished recording, saved and exported like any other.
    if (m_onlineDocument) {
        m_onlineDocument->SetScopeState(lmx::ScopeData::StateRecording);
        m_onlineDocument->SetScopeState(lmx::ScopeData::StateFinished);
    }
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
