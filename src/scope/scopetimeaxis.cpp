/*
 * Does the arithmetic behind the oscilloscope's time axis, scales and recording length. Fixed
 * ascending tables hold the selectable steps, and a pair of templates finds the next row up or
 * down for plain numbers and time rows alike. Other functions step free scales through 1, 2, 5 per
 * decade, keep the time position in range, and fit interval or duration to a sample capacity.
 * Nothing is kept between calls, and comparisons are written so that NaN ends in a defined result.
 */
#include "src/scope/scopetimeaxis.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace scope {

namespace {

// Rows count as reached when the value lies within this share of them, so
// that a value shown with a few decimals lands on its row.
constexpr double kStepUpShare = 0.999;
// Going down, a row must lie clearly below the value: from 5 s the 5 s row (5.005) is passed over
// and 2 s is taken.
constexpr double kStepDownShare = 1.001;
// Mantissas a little off through floating-point division still count as their step.
constexpr double kMantissaTolerance = 1e-9;
// The time scale never steps below the row shorter than this many sample intervals.
constexpr double kMinSamplesPerDivision = 5.0;
// The roll-mode slack of the recording's end, in seconds.
constexpr double kDurationSlack = 0.05;
constexpr double kTimeScaleFitDivisions = 10.0;

// Finds the first row clearly above v, or the last row if there is none. With the duration rows, 1
// s gives 2 s, and 1.9985 s already counts as 2 s (limit 1.998) and gives 5 s. The negated test
// sends NaN to row 0 along with values below the minimum. Rows must be ascending and not empty.
template <typename Rows, typename ValueOf>
size_t UpIndex(const Rows& rows, double minimumTest, double v, ValueOf valueOf)
{
    if (!(v >= minimumTest))
        return 0;
    for (size_t row = 0; row < rows.size(); ++row)
        if (valueOf(rows[row]) * kStepUpShare > v)
            return row;
    return rows.size() - 1;
}

template <typename Rows, typename ValueOf>
size_t DownIndex(const Rows& rows, double minimumTest, double v, ValueOf valueOf)
{
    if (!(v >= minimumTest))
        return 0;
    // Stops at row 1 because the index is unsigned; row 0 is the answer when no later row lies
    // below v.
    for (size_t row = rows.size() - 1; row >= 1; --row)
        if (v > valueOf(rows[row]) * kStepDownShare)
            return row;
    return 0;
}

double PlainValue(double value)
{
    return value;
}

double RowSeconds(const TimeStep& row)
{
    return row.seconds;
}

// v = mantissa * 10^exponent with the mantissa in [1, 10).
double DecadeOf(double v)
{
    double decade = std::pow(10.0, std::floor(std::log10(v)));
    // Rounding can leave a power of ten just under its decade, with a mantissa of 9.9999999999; it
    // is moved up so that the mantissa becomes 1.
    if (v / decade >= 10.0 * (1.0 - kMantissaTolerance))
        decade *= 10.0;
    return decade;
}

} // namespace

const std::vector<TimeStep>& TimePerDivisionSteps()
{
    // Each row gives the length in seconds, then the same length as shown and its unit: 8640 s
    // appears as 0.1 d/. The searches rely on ascending seconds.
    static const std::vector<TimeStep> rows{
        {0.01, 0.01, wxT("s/")},  {0.1, 0.1, wxT("s/")},     {0.2, 0.2, wxT("s/")},     {0.5, 0.5, wxT("s/")},
        {1, 1, wxT("s/")},        {2, 2, wxT("s/")},         {6, 0.1, wxT("min/")},     {12, 0.2, wxT("min/")},
        {30, 0.5, wxT("min/")},   {60, 1, wxT("min/")},      {120, 2, wxT("min/")},     {180, 3, wxT("min/")},
        {360, 0.1, wxT("h/")},    {720, 0.2, wxT("h/")},     {1800, 0.5, wxT("h/")},    {3600, 1, wxT("h/")},
        {8640, 0.1, wxT("d/")},   {17280, 0.2, wxT("d/")},   {43200, 0.5, wxT("d/")},
    };
    return rows;
}

const std::vector<TimeStep>& DurationSteps()
{
    static const std::vector<TimeStep> rows{
        {1, 1, wxT("s")},         {2, 2, wxT("s")},         {5, 5, wxT("s")},          {10, 10, wxT("s")},
        {20, 20, wxT("s")},       {60, 1, wxT("min")},      {120, 2, wxT("min")},      {300, 5, wxT("min")},
        {600, 10, wxT("min")},    {1200, 20, wxT("min")},   {1800, 30, wxT("min")},    {3600, 1, wxT("h")},
        {7200, 2, wxT("h")},      {18000, 5, wxT("h")},     {36000, 10, wxT("h")},     {86400, 1, wxT("d")},
        {172800, 2, wxT("d")},    {259200, 3, wxT("d")},    {345600, 4, wxT("d")},
    };
    return rows;
}

const std::vector<double>& PrescalerSteps()
{
    static const std::vector<double> rows{1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000};
    return rows;
}

const std::vector<double>& ThresholdSteps()
{
    static const std::vector<double> rows{0.2, 0.5, 1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000};
    return rows;
}

size_t StepUpIndex(const std::vector<double>& values, double minimumTest, double v)
{
    return UpIndex(values, minimumTest, v, PlainValue);
}

size_t StepDownIndex(const std::vector<double>& values, double minimumTest, double v)
{
    return DownIndex(values, minimumTest, v, PlainValue);
}

size_t StepUpIndex(const std::vector<TimeStep>& rows, double minimumTest, double v)
{
    return UpIndex(rows, minimumTest, v, RowSeconds);
}

size_t StepDownIndex(const std::vector<TimeStep>& rows, double minimumTest, double v)
{
    return DownIndex(rows, minimumTest, v, RowSeconds);
}

size_t DurationStepUpIndex(double seconds)
{
    return StepUpIndex(DurationSteps(), kMinDuration, seconds);
}

size_t DurationStepDownIndex(double seconds)
{
    return StepDownIndex(DurationSteps(), kMinDuration, seconds);
}

size_t TimeScaleStepUpIndex(double seconds)
{
    const std::vector<TimeStep>& rows = TimePerDivisionSteps();
    if (seconds > kMaxTimePerDivision)
        return rows.size() - 1;
    // The minimum test is switched off, since PositiveOrMinimum has already replaced zero,
    // negative and NaN input.
    return StepUpIndex(rows, -std::numeric_limits<double>::infinity(),
                       PositiveOrMinimum(seconds, kMinTimePerDivision));
}

// Walks down from the longest row and also stops at the first row below five sample intervals. At
// an interval of 0.1 s that limit is 0.5 s: a scale of 0.5 s steps to 0.2 s, but 0.2 s stays where
// it is.
size_t TimeScaleStepDownIndex(double seconds, double sampleInterval)
{
    const std::vector<TimeStep>& rows = TimePerDivisionSteps();
    if (!(seconds >= kMinTimePerDivision))
        return 0;
    const double floor = kMinSamplesPerDivision * sampleInterval;
    for (size_t row = rows.size() - 1; row >= 1; --row) {
        const double reached = rows[row].seconds * kStepDownShare;
        if (reached < seconds || reached < floor)
            return row;
    }
    return 0;
}

// 1 gives 2, 2 gives 5, 5 gives 10. Zero, negative and NaN values restart at 1.
double NextScaleStepUp(double v)
{
    if (!(v > 0.0))
        return 1.0;
    const double decade = DecadeOf(v);
    const double mantissa = v / decade;
    for (double step : {0.5, 1.0, 2.0, 5.0, 10.0})
        if (step > mantissa * (1.0 + kMantissaTolerance))
            return step * decade;
    return 10.0 * decade;
}

// The reverse of NextScaleStepUp: 5 gives 2, 2 gives 1, and a mantissa of 1 drops to half its
// decade, so 1 gives 0.5.
double NextScaleStepDown(double v)
{
    if (!(v > 0.0))
        return 1.0;
    const double decade = DecadeOf(v);
    const double mantissa = v / decade;
    for (double step : {10.0, 5.0, 2.0, 1.0})
        if (step < mantissa * (1.0 - kMantissaTolerance))
            return step * decade;
    return 0.5 * decade;
}

double ClampChannelPosition(double divisions)
{
    if (std::isnan(divisions))
        return kMinChannelPosition;
    return std::clamp(divisions, kMinChannelPosition, kMaxChannelPosition);
}

double PositiveOrMinimum(double value, double minimum)
{
    return value > 0.0 ? value : minimum;
}

// The position is zero or negative, in divisions. With 10 divisions at 1 s each, a 20 s recording
// gives floor(10 - 19.95) = -10 as the lowest position; the slack keeps a length of 20.04 s from
// adding another division. A recording shorter than the screen allows only 0.
double ClampTimePosition(double position, uint32_t divisions, double duration, double timePerDivision)
{
    const double t = PositiveOrMinimum(timePerDivision, kMinTimePerDivision);
    double lower = std::floor(divisions - (duration - kDurationSlack) / t);
    if (!(lower < 0.0))
        lower = 0.0;
    if (std::isnan(position) || position < lower)
        return lower;
    return std::min(0.0, position);
}

// Picks a position for a new time scale. A view that reached the end keeps the end at the right
// edge, one at the very start stays there, and any other keeps its middle: 4 s to 8 s at 1 s and
// 10 divisions gives 5 - 6 = -1. The result is not clamped here.
double KeepVisibleRange(double start, double end, double duration, double timePerDivision, uint32_t divisions)
{
    const double t = PositiveOrMinimum(timePerDivision, kMinTimePerDivision);
    if (start > 0.0 && end >= duration)
        return divisions - std::floor(end / t + 0.5);
    if (start == 0.0 && end < duration)
        return 0.0;
    return static_cast<double>(divisions / 2) - std::floor((start + end) / (2.0 * t) + 0.5);
}

// Takes the shortest scale whose ten divisions cover the duration: 20 s gives 2 s per division.
// Longer recordings than the table covers get the last row.
size_t FitTimeScaleIndex(double durationSeconds)
{
    const std::vector<TimeStep>& rows = TimePerDivisionSteps();
    for (size_t row = 0; row < rows.size(); ++row)
        if (kTimeScaleFitDivisions * rows[row].seconds >= kStepUpShare * durationSeconds)
            return row;
    return rows.size() - 1;
}

// Counts both ends: 10 s at 1 s needs 11 samples. An interval that is not positive gives the
// largest count, so it exceeds every smaller capacity.
uint32_t RequiredNoOfSamples(double durationSeconds, double interval)
{
    constexpr uint32_t largest = std::numeric_limits<uint32_t>::max();
    if (!(interval > 0.0))
        return largest;
    const double required = durationSeconds / interval + 1.0;
    // Range and NaN are tested before the cast, because converting a double outside the range of
    // uint32_t is undefined.
    if (std::isnan(required) || required >= static_cast<double>(largest))
        return largest;
    if (required <= 0.0)
        return 0;
    return static_cast<uint32_t>(required);
}

// Lengthens the interval until the recording fits: 100 s at 1 s with room for 30 goes from 101
// samples over 51 at 2 s to 21 at 5 s. The number of steps is bounded, and the last interval tried
// is returned.
double FitIntervalToCapacity(double durationSeconds, double interval, uint32_t capacity)
{
    for (int step = 0; step < kMaxFitSteps; ++step) {
        const uint32_t required = RequiredNoOfSamples(durationSeconds, interval);
        // One sample is the least a recording needs: a larger interval cannot help.
        if (required <= capacity || required <= 1)
            break;
        interval = NextScaleStepUp(interval);
    }
    return interval;
}

// Keeps the interval and shortens the duration instead. 10 s at 1 s with room for 5 samples steps
// to 5 s (6 samples), then to 2 s (3 samples). Returns the last row tried, or -1 if the duration
// was left alone.
int FitDurationRowToCapacity(double durationSeconds, double interval, uint32_t capacity)
{
    const std::vector<TimeStep>& rows = DurationSteps();
    int fitted = -1;
    for (int step = 0; step < kMaxFitSteps; ++step) {
        if (RequiredNoOfSamples(durationSeconds, interval) <= capacity)
            break;
        const size_t row = DurationStepDownIndex(durationSeconds);
        // At the shortest row the search returns the same row again; stopping here avoids
        // repeating it.
        if (!(rows[row].seconds < durationSeconds))
            break;
        fitted = static_cast<int>(row);
        durationSeconds = rows[row].seconds;
    }
    return fitted;
}

// Rounds up, so the shown minutes never fall short: 61 s gives 1.1 min and 601 s gives 11 min. The
// unit is chosen after rounding to whole seconds, so 59.5 s already appears as 1 min.
ShownValue ShowRecordingDuration(double seconds)
{
    if (std::isnan(seconds))
        return {kMinDuration, wxT("s")};
    const double whole = std::ceil(seconds);
    if (whole < 60.0)
        return {seconds, wxT("s")};
    const double minutes = whole / 60.0;
    return {minutes > 10.0 ? std::ceil(minutes) : std::ceil(10.0 * minutes) / 10.0, wxT("min")};
}

// The suffix lets one function read both tables' units: "min/" with suffix "/" gives 60. Anything
// unknown counts as seconds.
double SecondsPerUnit(const wxString& unit, const wxString& suffix)
{
    if (unit == wxT("min") + suffix)
        return 60.0;
    if (unit == wxT("h") + suffix)
        return 3600.0;
    if (unit == wxT("d") + suffix)
        return 86400.0;
    return 1.0;
}

} // namespace scope
