// The round gauge made ready for live device values: it derives its scale from
// the value's limits and its size, and moves its pointer smoothly towards each
// new value. Also the conversion from hue, saturation and value to a colour.
#pragma once

#include "common.wx/lmxroundgauge.h"

#include <wx/colour.h>
#include <wx/timer.h>

namespace lmx {

// Hue in degrees (360 and above count as 0, negative gives black), saturation and value 0 .. 1.
wxColour ColourFromHSV(double hue, double saturation, double value);

// The scale a meter shows for a value between two limits.
struct MeterScale {
    // False when the limits give no scale (both 0, NaN, or too large or small to
    // round to a finite range): then only
    // the start and end value (both 0) apply.
    bool valid = false;
    double startValue = 0;
    double endValue = 0;
    double markerIncrement = 0;
    unsigned thinFactor = 0;
    unsigned mediumFactor = 0;
    unsigned thickFactor = 0;
    unsigned textFactor = 0;
    int textPrecision = 0;
};

// A round range above the larger limit, marker step and classes that suit the
// arc's length in a window of that height, and number spacing that suits the
// width of the text "0." in the window's font.
MeterScale ComputeMeterScale(double limitLow, double limitHigh, int windowHeight, int zeroPointWidth);

// The pointer's travel: every step covers 40 % of the remaining distance.
class MeterAnimation {
public:
    static constexpr double kStepFraction = 0.4;

    void SetTarget(double target) { m_target = target; }
    void Step();
    // The pointer rests at the target. Positive targets arrive when the rest is
    // below 0.1 % of the target and the last step below 0.0001; negative targets
    // likewise with the target's magnitude, a target of 0 once the last step is
    // below 0.0001, a target that is no finite number (NaN, infinity) at once.
    bool HasArrived() const;
    // Puts the pointer onto the target.
    void Finish();

    double GetTarget() const { return m_target; }
    double GetShown() const { return m_shown; }
    double GetLastStep() const { return m_lastStep; }

private:
    double m_target = 0;
    double m_shown = 0;
    double m_lastStep = 0;
};

class CircularMeter : public CircularGaugeControl {
public:
    static constexpr int kTimerId = 6001;
    static constexpr int kStepMs = 50;

    CircularMeter();
    CircularMeter(const PropertyMap& properties, wxWindow* parent, wxWindowID id,
                  const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = 0,
                  const wxString& name = wxT("CircularMeter"));

    bool Create(const PropertyMap& properties, wxWindow* parent, wxWindowID id,
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = 0,
                const wxString& name = wxT("CircularMeter")) override;
    // Keeps the current value unless the new list brings its own, and derives the scale.
    void SetProperties(const PropertyMap& properties) override;
    // The text shows the value at once; the pointer travels there step by step.
    void SetValue(double value) override;

    // What the timer does every 50 ms: one step, and the stop when the pointer arrived.
    void AnimationTick();
    bool IsAnimating() const { return m_timer.IsRunning(); }

private:
    void AutoScale(PropertyMap& properties);
    void Step();
    void OnTimer(wxTimerEvent& event);
    void OnSize(wxSizeEvent& event);

    wxTimer m_timer;
    MeterAnimation m_animation;

    wxDECLARE_DYNAMIC_CLASS(CircularMeter);
    wxDECLARE_EVENT_TABLE();
};

} // namespace lmx
