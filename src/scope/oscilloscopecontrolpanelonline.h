// The oscilloscope control panel of a connected drive: the base panel's
// settings plus the signals the drive offers for each channel, the recording
// options, the Start / Stop / Reset button that sends the oscilloscope
// commands through the document, a 200 ms timer that follows the recording
// state and keeps the newest samples in view, the report of command results,
// and the settings it keeps in the configuration store between runs.
#pragma once

#include "common.wx/lmxclock.h"
#include "common.wx/lmxparameterobject.h"
#include "src/scope/internalscopereadout.h"
#include "src/scope/oscilloscopecontrolpanel.h"

#include <wx/timer.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class wxButton;
class wxStaticBoxSizer;

namespace lmx {
class ScopeData;
}

namespace scope {

// Seconds as whole milliseconds for the start command, rounded to the
// nearest; not a number or below 0 gives 0, beyond 32 bits the largest.
uint32_t ToWholeMilliseconds(double seconds);

// The device-type text that starts every settings key of a second-family
// drive, without path separators and without dots at its start, so that text
// from a device file cannot reach another part of the configuration store.
wxString SettingsKeyPrefix(const wxString& deviceType);

// The name of a signal in the channel choices: the drive's own id text, a
// blank and the label; the label alone when the id text is empty.
wxString SignalDisplayName(const wxString& dravonId, const wxString& label);

// One signal of the drive's internal oscilloscope: its number (1..33) and how it is shown.
struct InternalSignal {
    int index;
    const wxChar* name;
    const wxChar* unit;
};
// The drive's internal signals in the order the drive numbers them.
const std::vector<InternalSignal>& InternalSignals();
// The parameter group under which the internal signals are listed.
constexpr int kInternalSignalGroup = 26;

// Moves the time position in whole divisions so that the newest sample lies
// in the last visible division. setTimePosition applies (and clamps) a
// position; the loops end when the position no longer changes.
void FollowNewestSample(const lmx::ScopeData& data, const std::function<void(double)>& setTimePosition);
// After a zoom in: first towards earlier times while the newest sample lies
// before the visible end and before the last division, then as above.
void FollowNewestSampleAfterZoom(const lmx::ScopeData& data, const std::function<void(double)>& setTimePosition);

} // namespace scope

class OscilloscopeControlPanelOnline : public OscilloscopeControlPanel {
public:
    enum : int {
        ID_ROLL_MODE = 6185,
        ID_STOP_ON_ERROR = 6186,
        ID_STOP_ON_VIRTUAL_OUTPUT = 6187,
        ID_AUTO_SCALE = 6188,
        ID_START_STOP_RESET = 6189,
        ID_TIMER = 6190,
        ID_SCOPE_NOTIFICATION = 6191,
        ID_DEVICE_NOTIFICATION = 6192,
        ID_INTERNAL_START_STOP = 6193,
        ID_INTERNAL_CONFIGURE = 6194,
        ID_INTERNAL_PAUSE_PLAY = 6195,
        ID_INTERNAL_GET_DATA = 6196,
        ID_INTERNAL_STOP_GET_DATA = 6197,
    };
    static constexpr int kTimerMs = 200;
    // The parameter whose presence offers the stop on a virtual output.
    static constexpr lmx::ParameterId kIdVirtualOutput = 0x80005;
    // The device type of a second-family drive, which starts its settings keys.
    static constexpr lmx::ParameterId kIdDeviceType = 0x50020;

    struct SignalInfo {
        lmx::ParameterId id = 0;
        wxString name;
        wxString unit;
        int precision = 0;
    };

    OscilloscopeControlPanelOnline(lmx::ScopeData* scopeData, InverterDocument* document, wxWindow* parent,
                                   wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                                   const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL,
                                   const wxString& name = wxT("OscilloscopeControlPanelOnline"));
    ~OscilloscopeControlPanelOnline() override;

    void OnInternalScopeActivated(wxCommandEvent& event) override;
    void UpdateSampleCount() override;
    void OnChannelSignalSelected(wxCommandEvent& event) override;

    // Unregisters from the current document; without a new one the timer
    // stops and the panel lets go of the recording.
    void SetDocument(InverterDocument* document);
    void SaveSettings();
    void LoadSettings();

    void SetChannelSignal(size_t channel, lmx::ParameterId id);
    void SetRollMode(bool flag);
    void SetStopOnError(bool flag);
    void SetStopOnVirtualOutput(bool flag);
    void SetAutoScale(bool flag);
    // Shows a non-zero result once; the same code again only after the next
    // command. While a dialog runs modally the window's status line shows it,
    // never a box over that dialog.
    void ReportResult(int code);

    const std::vector<SignalInfo>& GetSignalList() const { return m_signals; }
    int GetNextCommand() const { return m_nextCommand; }
    int GetShownState() const { return m_shownState; }
    bool IsFollowing() const { return m_follow; }
    lmx::ClockTimer& GetTimer() { return m_timer; }
    // The key prefix of this panel's settings (empty for the first family),
    // fixed when the panel is made: a panel whose document went away still
    // saves into its own drive type's set.
    const wxString& GetSettingsPrefix() const { return m_settingsPrefix; }
    static wxString MakeSettingsPrefix(InverterDocument* document);

    // What a tick of the 200 ms timer does.
    void OnTimer(wxTimerEvent& event);

    // The drive's own oscilloscope (while check box 6056 is ticked); its
    // layout is set up by the first status read that the drive answered.
    bool IsInternalLayoutSet() const { return m_internalLayout; }
    bool IsReadingInternalScope() const { return m_internalReadout.IsReading(); }
    int GetInternalNextCommand() const { return m_internalNextCommand; }

private:
    void BuildSignalList();
    void FillChannelChoices();
    void CreateOnlineControls();
    wxCheckBox* AddOptionRow(int id, const wxString& label, const wxString& help);
    int FindSignal(lmx::ParameterId id) const;
    // Lists a signal number of the drive's own oscilloscope that the table lacks.
    void AddUnknownSignal(lmx::ParameterId id, uint32_t number);
    // The signal choices of the drive's own oscilloscope; off while a readout is held.
    void EnableChannelChoices(bool enable);
    void SetChannelSignalOff(size_t channel, int index);
    void UpdateStartButton();
    void RefreshSignal(lmx::ParameterId id);
    void RefreshConfigurableSignals();
    void SelectChannelSignalsFromScopeData();
    // After a reset: the channel rows, the signal list and each channel's
    // signal follow the drive's recorder.
    void FollowDriveChannels();
    void UpdateControlsForState();
    void SyncChannelScaleFields();
    void FollowNewestSample();
    void LoadChannelSettings(const wxString& prefix);
    void LoadDefaultChannels();
    void LoadTimeAxisSettings(const wxString& prefix);

    void OnRollModeClicked(wxCommandEvent& event);
    void OnStopOnErrorClicked(wxCommandEvent& event);
    void OnStopOnVirtualOutputClicked(wxCommandEvent& event);
    void OnAutoScaleClicked(wxCommandEvent& event);
    void OnStartStopReset(wxCommandEvent& event);
    // The normal mode's command with the panel's duration, interval and options.
    int SendRecordingCommand(int command);
    void OnTimePositionUp(wxSpinEvent& event);
    void OnTimePositionDown(wxSpinEvent& event);
    void OnTimeScaleDown(wxSpinEvent& event);
    void OnScopeNotification(wxCommandEvent& event);
    void OnDeviceNotification(wxCommandEvent& event);

    // The drive's own oscilloscope.
    void CreateInternalScopeControls();
    void ShowInternalMode(bool internal);
    void SetInternalStartStopLook(bool running);
    bool InternalScopeActive() const;
    int SendInternalCommand(int command, int pauseFlag);
    void PollInternalStatus();
    void OnInternalStatusRead();
    // Until the drive answers a status read: no channel shows a signal and
    // nothing that acts on the drive's oscilloscope can be pressed.
    void ShowInternalStatusUnknown();
    // A failure that answers a status read: true when it was one (the buttons
    // then wait for the next answered read, and the first refusal is said).
    bool TakeInternalStatusRefusal(int code);
    // Each channel takes the signal the drive's configuration gives it.
    void SetChannelsFromDrive(const scope::InternalScopeSettings& settings);
    void SetUpInternalLayout();
    void OnInternalBlockRead();
    void RequestInternalBlock();
    void EndInternalReadout();
    void AssembleInternalSamples();
    void LeaveInternalMode();
    void OnInternalStartStop(wxCommandEvent& event);
    void OnInternalConfigure(wxCommandEvent& event);
    void OnInternalPausePlay(wxCommandEvent& event);
    void OnInternalGetData(wxCommandEvent& event);
    void OnInternalStopGetData(wxCommandEvent& event);

    InverterDocument* m_onlineDocument;
    wxString m_settingsPrefix;
    std::vector<SignalInfo> m_signals;
    wxCheckBox* m_rollMode = nullptr;
    wxCheckBox* m_stopOnError = nullptr;
    wxCheckBox* m_stopOnVirtualOutput = nullptr;
    wxCheckBox* m_autoScale = nullptr;
    wxButton* m_startStopReset = nullptr;
    lmx::ClockTimer m_timer;
    int m_nextCommand = 0;
    int m_shownState = 0;
    int m_lastReported = 0;
    bool m_follow = false;
    // The signal list names channels of a held recording that the drive does not offer.
    bool m_recordingSignalsListed = false;

    wxStaticBoxSizer* m_internalGroup = nullptr;
    wxButton* m_internalConfigure = nullptr;
    wxButton* m_internalStartStop = nullptr;
    wxButton* m_internalPausePlay = nullptr;
    wxButton* m_internalGetData = nullptr;
    bool m_internalLayout = false;
    // Status reads on their way; a refused one was said since the last answered read.
    int m_internalStatusPolls = 0;
    bool m_internalRefusalSaid = false;
    // A block request is on its way; its reply is the only one taken.
    bool m_internalBlockPending = false;
    int m_internalNextCommand = scope::kInternalRun;
    scope::InternalScopeSettings m_internalSettings {};
    scope::InternalScopeStatus m_internalStatus {};
    int64_t m_internalStartTime = 0;
    scope::InternalScopeReadout m_internalReadout;

    wxDECLARE_CLASS(OscilloscopeControlPanelOnline);
    wxDECLARE_EVENT_TABLE();
};
