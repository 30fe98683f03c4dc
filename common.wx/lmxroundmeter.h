// The round gauge made ready for live device values: it derives its scale from
// the value's limits and its size, and moves its pointer smoothly towards each
// new value. Also the conversion from hue, saturation and value to a colour.
#pragma once

#include <wx/colour.h>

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
    // below 0.0001, a NaN target at once.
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

} // namespace lmx
