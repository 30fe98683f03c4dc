// The step rules of the oscilloscope's settings: the fixed tables that the
// spin buttons walk (time per division, duration, prescaler, trigger
// threshold), the 1-2-5 series of channel scales and sample intervals, the
// limits of the time and channel positions, and how many samples a recording
// needs. Plain arithmetic, so that the control panel only moves values between
// its fields and the recording.
#pragma once

#include <wx/string.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace scope {

// One row of a time table: its length in seconds, the number shown and the
// unit shown with it ("s/", "min/", "h/", "d/" for time per division, which the
// "div" text follows; "s", "min", "h", "d" for the duration).
struct TimeStep {
    double seconds;
    double shown;
    const wxChar* unit;
};

const std::vector<TimeStep>& TimePerDivisionSteps();
const std::vector<TimeStep>& DurationSteps();
const std::vector<double>& PrescalerSteps();
const std::vector<double>& ThresholdSteps();

constexpr double kMinTimePerDivision = 0.01;
constexpr double kMaxTimePerDivision = 43200.0;
constexpr double kMinDuration = 1.0;
constexpr double kMaxDuration = 345600.0;
constexpr double kMinChannelPosition = -5.0;
constexpr double kMaxChannelPosition = 5.0;
// The fit loops of the acquisition give up after this many steps, whatever the
// capacity, so that no field value can keep them running.
constexpr int kMaxFitSteps = 64;

// The next row up or down from v: below minimumTest (or not a number) row 0;
// up: the first row whose value times 0.999 exceeds v, else the last row;
// down: from the last row to row 1 the first whose value times 1.001 is below v, else row 0.
size_t StepUpIndex(const std::vector<double>& values, double minimumTest, double v);
size_t StepDownIndex(const std::vector<double>& values, double minimumTest, double v);
size_t StepUpIndex(const std::vector<TimeStep>& rows, double minimumTest, double v);
size_t StepDownIndex(const std::vector<TimeStep>& rows, double minimumTest, double v);

size_t DurationStepUpIndex(double seconds);
size_t DurationStepDownIndex(double seconds);
size_t TimeScaleStepUpIndex(double seconds);
// Never below the largest row that is shorter than five sample intervals.
size_t TimeScaleStepDownIndex(double seconds, double sampleInterval);

// The 1-2-5 series (mantissas 0.5, 1, 2, 5, 10); v at or below 0, or not a number, gives 1.
double NextScaleStepUp(double v);
double NextScaleStepDown(double v);

// -5 .. 5 divisions; not a number reads as the lower limit.
double ClampChannelPosition(double divisions);

// An empty field (not a number) or a value at or below 0 reads as the minimum;
// such a value must never reach a division.
double PositiveOrMinimum(double value, double minimum);

// The time position limited to min(0, floor(n - (duration - 0.05) / t)) .. 0.
double ClampTimePosition(double position, uint32_t divisions, double duration, double timePerDivision);

// The time position that keeps the visible range (start, end, in seconds from
// the first record, taken before the time scale changed) in place under the new
// time per division: the end at the right edge when the range reached the end of
// a recording it did not start with, the start at the left edge when it began at
// the start and ended early, else the centre in the middle.
double KeepVisibleRange(double start, double end, double duration, double timePerDivision, uint32_t divisions);

// The first time-per-division row whose ten divisions cover the duration; the last row when none does.
size_t FitTimeScaleIndex(double durationSeconds);

// duration / interval + 1, truncated; an interval that is no positive number
// counts as none, and counts beyond 32 bits read as the largest.
uint32_t RequiredNoOfSamples(double durationSeconds, double interval);

// The sample interval raised along the 1-2-5 series until the duration fits the capacity.
double FitIntervalToCapacity(double durationSeconds, double interval, uint32_t capacity);
// The duration row a duration has to step down to so that it fits the capacity
// at this interval; -1 when it fits as it is. The steps end at the shortest row.
int FitDurationRowToCapacity(double durationSeconds, double interval, uint32_t capacity);

// How a recording's duration is first shown: whole or tenth minutes from one
// minute up, else the seconds.
struct ShownValue {
    double value;
    const wxChar* unit;
};
ShownValue ShowRecordingDuration(double seconds);

// Seconds per unit: 60 for "min" + suffix, 3600 for "h" + suffix, 86400 for "d" + suffix, else 1.
double SecondsPerUnit(const wxString& unit, const wxString& suffix);

} // namespace scope
