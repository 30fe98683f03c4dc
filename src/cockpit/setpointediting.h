// The editing of a drive's set-point on a slider that is not linear: a dead
// zone of 20 pixels around the centre stands for 0, the positive half runs
// from the smallest positive value to the upper limit, the negative half from
// the lower limit to the smallest negative value. Values are rounded to one
// decimal (more where the parameter shows more) and kept out of the band
// between 0 and the smallest magnitudes.
// The set-point items of the cockpit share this; it holds no window.
#pragma once

namespace setpoint {

// The parameter's range in its own unit, with the defaults of a parameter
// that lacks the properties.
struct Range {
    double low = -100;     // "limit_lo"
    double negMin = 0;     // "min value neg"
    double posMin = 0;     // "min value pos"
    double high = 100;     // "limit_hi"
    // The decimals values are rounded to: one, or the parameter's own ("prec")
    // where it shows more, so that a value typed with them stays as typed.
    int decimals = 1;

    // low ≤ negMin ≤ 0 ≤ posMin ≤ high, every bound a finite number.
    bool IsUsable() const;
};

// The slider's positions and its client width in pixels.
struct SliderGeometry {
    int minimum = -10000;
    int maximum = 10000;
    int width = 0;
};

// What a key on the slider asks for.
struct KeyAction {
    bool handled = false;  // false: the slider's own handling runs
    double value = 0;      // the value to apply, before rounding and clamping
};

class SetpointEditing {
public:
    SetpointEditing(const Range& range, const SliderGeometry& slider) : m_range(range), m_slider(slider) {}

    // Half the slider positions that 20 pixels cover; 0 for a slider without width.
    int GetDeadZone() const;
    // 0 for an unusable range, a value that is not a number, or one in the band
    // around 0; positions beyond the slider's ends are clipped to them.
    int ValueToSlider(double value) const;
    // 0 for an unusable range and inside the dead zone.
    double SliderToValue(int position) const;
    // The range's decimals, halves rounded up, then forced into the range and
    // out of the band between 0 and the smallest magnitudes. NaN stays NaN.
    double RoundAndClamp(double value) const;
    // The next value up (down) by step from the current one: steps stop at
    // the smallest magnitudes and at 0, and the next step jumps across the band.
    double StepUp(double current, double step) const;
    double StepDown(double current, double step) const;
    // The value a key asks for: "0", "5" (half the limit on the side of the
    // current value), End, Home and the arrow and page keys, whose steps grow
    // five times with Ctrl, ten times with Shift and 25 times with both.
    KeyAction ValueForKey(int keyCode, bool control, bool shift, double current) const;

    const Range& GetRange() const { return m_range; }

private:
    Range m_range;
    SliderGeometry m_slider;
};

} // namespace setpoint
