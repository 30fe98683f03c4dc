// The panel beside the oscilloscope diagram that holds the settings of a
// recording and of its display: per channel the signal, scale, position and
// visibility; the time axis; the acquisition (duration, sample interval and
// sample count); and the settings of the drive's internal oscilloscope.
// Display settings go into the recording at once; duration and interval stay
// in their fields until a recording starts (the online panel reads them).
// This base panel keeps the acquisition controls disabled: a recording from a
// file can be looked at, not re-recorded.
#pragma once

#include <wx/panel.h>

#include <cstddef>
#include <cstdint>
#include <vector>

class InverterDocument;
class wxCheckBox;
class wxFlexGridSizer;
class wxSpinEvent;
class wxStaticBoxSizer;
class wxStaticText;

namespace lmx {
class ChoiceCtrl;
class DoubleWithUnitCtrl;
class ScopeData;
class SpinButton;
class UInt32WithUnitCtrl;
} // namespace lmx

class OscilloscopeControlPanel : public wxPanel {
public:
    enum : int {
        ID_TIME_SCALE = 6047,
        ID_TIME_SCALE_SPIN = 6048,
        ID_TIME_POSITION = 6049,
        ID_TIME_POSITION_SPIN = 6050,
        ID_DURATION = 6051,
        ID_DURATION_SPIN = 6052,
        ID_SAMPLE_INTERVAL = 6053,
        ID_SAMPLE_INTERVAL_SPIN = 6054,
        ID_SAMPLE_COUNT = 6055,
        ID_INTERNAL_SCOPE_ACTIVE = 6056,
        ID_PRESCALER = 6057,
        ID_PRESCALER_SPIN = 6058,
        ID_TRIGGER_SOURCE = 6059,
        ID_THRESHOLD = 6060,
        ID_THRESHOLD_SPIN = 6061,
        ID_CHANNEL_CONTROLS_START = 6062,
        CONTROLS_PER_CHANNEL = 6,
        ID_CHANNEL_CONTROLS_END = 6182,
    };

    // The controls of one channel, each with its window id.
    struct ChannelControls {
        int signalId = 0;
        lmx::ChoiceCtrl* signal = nullptr;
        int scaleId = 0;
        lmx::DoubleWithUnitCtrl* scale = nullptr;
        int scaleSpinId = 0;
        lmx::SpinButton* scaleSpin = nullptr;
        int positionId = 0;
        lmx::DoubleWithUnitCtrl* position = nullptr;
        int positionSpinId = 0;
        lmx::SpinButton* positionSpin = nullptr;
        int showId = 0;
        wxCheckBox* show = nullptr;
    };

    static constexpr double kMinSampleInterval = 0.02;
    static constexpr double kMinSampleIntervalSecondFamily = 1.0;
    static constexpr double kMaxSampleInterval = 30.0;

    // id, position, size and style are not used: the panel takes its own.
    // Hidden until its creator has placed it.
    OscilloscopeControlPanel(lmx::ScopeData* scopeData, InverterDocument* document, wxWindow* parent,
                             wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                             const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL,
                             const wxString& name = wxT("OscilloscopeControlPanel"));
    ~OscilloscopeControlPanel() override;

    virtual void OnInternalScopeActivated(wxCommandEvent& event);
    // Shows the recording's record count in the sample-count line.
    virtual void UpdateSampleCount();
    virtual void OnChannelSignalSelected(wxCommandEvent& event);

    lmx::ScopeData* GetScopeData() const { return m_scopeData; }
    InverterDocument* GetDocument() const { return m_document; }
    double GetMinSampleInterval() const { return m_minSampleInterval; }
    double GetMaxSampleInterval() const { return m_maxSampleInterval; }
    const std::vector<ChannelControls>& GetChannelControls() const { return m_channels; }
    static const wxArrayString& GetTriggerSourceNames();

    // Field values; an empty field or one at or below 0 reads as its minimum.
    double GetDurationSeconds() const;
    double GetTimePerDivisionSeconds() const;
    double GetSampleInterval() const;
    uint32_t GetRequiredNoOfSamples() const;

    static size_t PrescalerStepUpIndex(double value);
    static size_t PrescalerStepDownIndex(double value);
    static size_t ThresholdStepUpIndex(double value);
    static size_t ThresholdStepDownIndex(double value);
    static size_t DurationStepUpIndex(double seconds);
    static size_t DurationStepDownIndex(double seconds);
    static size_t TimeScaleStepUpIndex(double seconds);
    // Below five of the recording's sample intervals no step is offered.
    size_t TimeScaleStepDownIndex(double seconds) const;

    double ClampTimePosition(double position) const;
    void SetTimePosition(double position);
    void ApplyTimeScale();
    void KeepVisibleRange(double start, double end);
    void FitTimeScaleToDuration();
    void FitSampleIntervalToCapacity();
    void FitDurationToCapacity();
    void StepDurationDown();

    void OnTimePositionUp(wxSpinEvent& event);
    void OnTimePositionDown(wxSpinEvent& event);
    void OnTimeScaleDown(wxSpinEvent& event);

    // From now on the panel writes into no recording (its document goes away).
    void DetachScopeData();

protected:
    void EnableAcquisitionControls(bool enable);
    void EnableTimeAxisControls(bool enable);
    void SetChannelScale(size_t channel, double value);
    void SetChannelPosition(size_t channel, double value);
    // Makes the channel rows anew when the recording's channel count changed; true when it did.
    bool FollowChannelCount();

    wxFlexGridSizer* GetAcquisitionGrid() const { return m_acquisitionGrid; }
    // Labels above their fields and one field to a line, for a narrow scrolled pane.
    bool IsStacked() const { return m_stacked; }
    wxFlexGridSizer* GetConfigurationGrid() const { return m_configurationGrid; }
    wxStaticBoxSizer* GetConfigurationBox() const { return m_configurationBox; }
    wxStaticBoxSizer* GetInternalScopeBox() const { return m_internalScopeBox; }
    wxCheckBox* GetInternalScopeCheckBox() const { return m_internalScopeActive; }
    lmx::DoubleWithUnitCtrl* GetDurationField() const { return m_duration; }
    lmx::DoubleWithUnitCtrl* GetSampleIntervalField() const { return m_sampleInterval; }
    lmx::UInt32WithUnitCtrl* GetPrescalerField() const { return m_prescaler; }
    lmx::ChoiceCtrl* GetTriggerSourceChoice() const { return m_triggerSource; }
    lmx::DoubleWithUnitCtrl* GetThresholdField() const { return m_threshold; }

private:
    void CreateControls();
    // The channel's box goes into the sizer at the given item position.
    void CreateChannelControls(wxSizer* sizer, size_t at, uint32_t channel);
    void InitFromScopeData();
    void InitChannelsFromScopeData();
    void BindChannelHandlers(const ChannelControls& controls);
    void UnbindChannelHandlers(const ChannelControls& controls);
    // The channel whose controls include the window id; -1 when none does.
    int FindChannel(int windowId) const;
    void ShowTimeScaleRow(size_t row);
    void ShowDurationRow(size_t row);
    void SetSampleIntervalField(double interval);
    void StepTimeScale(size_t row);

    void OnTimeScaleChanged(wxCommandEvent& event);
    void OnTimeScaleUp(wxSpinEvent& event);
    void OnTimePositionChanged(wxCommandEvent& event);
    void OnDurationChanged(wxCommandEvent& event);
    void OnDurationUp(wxSpinEvent& event);
    void OnDurationDown(wxSpinEvent& event);
    void OnSampleIntervalChanged(wxCommandEvent& event);
    void OnSampleIntervalUp(wxSpinEvent& event);
    void OnSampleIntervalDown(wxSpinEvent& event);
    void OnPrescalerChanged(wxCommandEvent& event);
    void OnPrescalerUp(wxSpinEvent& event);
    void OnPrescalerDown(wxSpinEvent& event);
    void OnThresholdChanged(wxCommandEvent& event);
    void OnThresholdUp(wxSpinEvent& event);
    void OnThresholdDown(wxSpinEvent& event);
    void OnTriggerSourceSelected(wxCommandEvent& event);
    void OnChannelScaleChanged(wxCommandEvent& event);
    void OnChannelScaleUp(wxSpinEvent& event);
    void OnChannelScaleDown(wxSpinEvent& event);
    void OnChannelPositionChanged(wxCommandEvent& event);
    void OnChannelPositionUp(wxSpinEvent& event);
    void OnChannelPositionDown(wxSpinEvent& event);
    void OnShowChannelClicked(wxCommandEvent& event);
    void OnContextMenu(wxContextMenuEvent& event);
    void OnSize(wxSizeEvent& event);
    void SetPrescaler(unsigned value);
    void SetThreshold(double value);

    lmx::ScopeData* m_scopeData;
    InverterDocument* m_document;
    double m_minSampleInterval;
    bool m_stacked;
    // A layout of the whole window is asked for once the events of a size change are through.
    bool m_placingAsked = false;
    double m_maxSampleInterval = kMaxSampleInterval;
    std::vector<ChannelControls> m_channels;

    lmx::DoubleWithUnitCtrl* m_timeScale = nullptr;
    lmx::SpinButton* m_timeScaleSpin = nullptr;
    lmx::DoubleWithUnitCtrl* m_timePosition = nullptr;
    lmx::SpinButton* m_timePositionSpin = nullptr;
    lmx::DoubleWithUnitCtrl* m_duration = nullptr;
    lmx::SpinButton* m_durationSpin = nullptr;
    lmx::DoubleWithUnitCtrl* m_sampleInterval = nullptr;
    lmx::SpinButton* m_sampleIntervalSpin = nullptr;
    wxStaticText* m_sampleCount = nullptr;
    wxCheckBox* m_internalScopeActive = nullptr;
    lmx::UInt32WithUnitCtrl* m_prescaler = nullptr;
    lmx::SpinButton* m_prescalerSpin = nullptr;
    lmx::ChoiceCtrl* m_triggerSource = nullptr;
    lmx::DoubleWithUnitCtrl* m_threshold = nullptr;
    lmx::SpinButton* m_thresholdSpin = nullptr;
    wxStaticBoxSizer* m_internalScopeBox = nullptr;
    wxStaticBoxSizer* m_configurationBox = nullptr;
    wxFlexGridSizer* m_acquisitionGrid = nullptr;
    wxFlexGridSizer* m_configurationGrid = nullptr;

    wxDECLARE_CLASS(OscilloscopeControlPanel);
    wxDECLARE_EVENT_TABLE();
};

// The panel of an oscilloscope file: the base panel under its own name.
class OscilloscopeControlPanelOffline : public OscilloscopeControlPanel {
public:
    OscilloscopeControlPanelOffline(lmx::ScopeData* scopeData, InverterDocument* document, wxWindow* parent,
                                    wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                                    const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL,
                                    const wxString& name = wxT("OscilloscopeControlPanelOffline"));

private:
    wxDECLARE_CLASS(OscilloscopeControlPanelOffline);
    wxDECLARE_EVENT_TABLE();
};
