/*
 * Checks the arithmetic behind the oscilloscope's time axis and acquisition settings with tables
 * of inputs and expected results. The cases cover stepping through value tables, placing and
 * scaling the visible range, and fitting duration and sampling interval to the size of the store.
 * Many rows probe the edges: empty fields passed as NaN, zero divisors, values outside a table and
 * counts too large for 32 bits. The last test looks up help texts in the text registry.
 */
#include "src/scope/scopetimeaxis.h"

#include "common.wx/lmxrestext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr uint32_t kLargest = std::numeric_limits<uint32_t>::max();

// One call of a step function and the zero-based table row it must return. The pointer takes a
// single double, so functions that need a table or an interval are wrapped below.
struct IndexCase {
    const char* name;
    size_t (*step)(double);
    double value;
    size_t row;
};

size_t PrescalerUp(double v)
{
    return scope::StepUpIndex(scope::PrescalerSteps(), 1, v);
}
size_t PrescalerDown(double v)
{
    return scope::StepDownIndex(scope::PrescalerSteps(), 1, v);
}
size_t ThresholdUp(double v)
{
    return scope::StepUpIndex(scope::ThresholdSteps(), 0.2, v);
}
size_t ThresholdDown(double v)
{
    return scope::StepDownIndex(scope::ThresholdSteps(), 0.2, v);
}
// The sampling interval limits how far down the time scale may go, so the same step is tested with
// a slow and a fast interval.
size_t TimeScaleDownAtOneSecondInterval(double v)
{
    return scope::TimeScaleStepDownIndex(v, 1.0);
}
size_t TimeScaleDownAtFastInterval(double v)
{
    return scope::TimeScaleStepDownIndex(v, 0.02);
}

TEST(ScopeStepTables, StepIndexesWalkTheirTablesAndStopAtTheEnds)
{
    // A value between two rows goes to its neighbour in the chosen direction: 45 s gives row 5
    // going up and row 4 going down. At an end the row stays. With a 1 s interval the time scale
    // stops at row 5, 2 s per division, while the fast interval allows row 4.
    const IndexCase cases[] = {
        {"prescaler 1 up", PrescalerUp, 1, 1},
        {"prescaler 10000 up stays", PrescalerUp, 10000, 12},
        {"prescaler 3 down", PrescalerDown, 3, 1},
        {"prescaler 1 down stays", PrescalerDown, 1, 0},
        {"prescaler below the table up", PrescalerUp, 0, 0},
        {"threshold empty field up", ThresholdUp, kNaN, 0},
        {"threshold empty field down", ThresholdDown, kNaN, 0},
        {"threshold 0.2 up", ThresholdUp, 0.2, 1},
        {"threshold 10000 down", ThresholdDown, 10000, 13},
        {"duration 45 s up", scope::DurationStepUpIndex, 45, 5},
        {"duration 45 s down", scope::DurationStepDownIndex, 45, 4},
        {"duration 1 s down stays", scope::DurationStepDownIndex, 1, 0},
        {"duration 4 d up stays", scope::DurationStepUpIndex, 345600, 18},
        {"duration 1 min shown as 60 s up", scope::DurationStepUpIndex, 60, 6},
        {"time scale 0.5 s up", scope::TimeScaleStepUpIndex, 0.5, 4},
        {"time scale above the table up", scope::TimeScaleStepUpIndex, 100000, 18},
        {"time scale empty field up", scope::TimeScaleStepUpIndex, kNaN, 1},
        {"time scale 0.1 min down, 1 s interval", TimeScaleDownAtOneSecondInterval, 6, 5},
        {"time scale 2 s down, 1 s interval stays", TimeScaleDownAtOneSecondInterval, 2, 5},
        {"time scale 2 s down, fast interval", TimeScaleDownAtFastInterval, 2, 4},
        {"time scale 0.1 s down, fast interval", TimeScaleDownAtFastInterval, 0.1, 0},
        {"time scale below the table down", TimeScaleDownAtFastInterval, 0.005, 0},
    };
    for (const IndexCase& c : cases)
        EXPECT_EQ(c.step(c.value), c.row) << c.name;
}

TEST(ScopeStepTables, OneTwoFiveSeriesStepsByMantissa)
{
    // Values off the series move to the nearest member in that direction: 0.3 goes up to 0.5 or
    // down to 0.2, and 7 to 10 or 5. Zero, negative numbers and NaN have no place in the series
    // and give 1 both ways.
    const struct {
        double value;
        double up;
        double down;
    } cases[] = {
        {0.3, 0.5, 0.2}, {1, 2, 0.5}, {10, 20, 5}, {0.02, 0.05, 0.01},
        {0.05, 0.1, 0.02}, {20, 50, 10}, {7, 10, 5}, {0, 1, 1}, {-3, 1, 1}, {kNaN, 1, 1},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(scope::NextScaleStepUp(c.value), c.up) << c.value;
        EXPECT_DOUBLE_EQ(scope::NextScaleStepDown(c.value), c.down) << c.value;
    }
}

TEST(ScopeTimeAxis, TimePositionStaysBetweenTheEndOfTheRecordingAndItsStart)
{
    // With ten divisions the lowest position is 10 - 100 / 1 = -90, which puts the end of the
    // recording at the right edge. A recording of 5 s fits whole, so its position is 0. With no
    // time per division there is no bound to compute, and the position comes back unchanged.
    const struct {
        const char* name;
        double position;
        double duration;
        double timePerDivision;
        double expected;
    } cases[] = {
        {"above 0", 3, 100, 1, 0},
        {"inside", -5, 100, 1, -5},
        {"below the bound", -95, 100, 1, -90},
        {"empty field", kNaN, 100, 1, -90},
        {"whole recording visible", -3, 5, 1, 0},
        {"no time per division", -20, 1, 0, -20},
    };
    for (const auto& c : cases)
        EXPECT_EQ(scope::ClampTimePosition(c.position, 10, c.duration, c.timePerDivision), c.expected) << c.name;
}

TEST(ScopeTimeAxis, VisibleRangeKeepsItsEndStartOrCentre)
{
    // Positions count in divisions. In the first case the end, 100 s at 2 s each, is division 50
    // and must land on 10, giving -40. In the last the centre, 25 s at 1 s each, must land on 5,
    // giving -20.
    const struct {
        const char* name;
        double start;
        double end;
        double timePerDivision;
        double expected;
    } cases[] = {
        {"end reached: the end stays at the right edge", 50, 100, 2, 10 - 50},
        {"from the start: the start stays at the left edge", 0, 10, 2, 0},
        {"in between: the centre stays in the middle", 20, 30, 1, 5 - 25},
    };
    for (const auto& c : cases)
        EXPECT_EQ(scope::KeepVisibleRange(c.start, c.end, 100, c.timePerDivision, 10), c.expected) << c.name;
    // A time per division of zero must not let a division by zero reach the position.
    EXPECT_TRUE(std::isfinite(scope::KeepVisibleRange(20, 30, 100, 0, 10)));
}

TEST(ScopeTimeAxis, TimeScaleFitsTenDivisionsToTheDuration)
{
    // A tenth of the duration is rounded up to the next table row. 90 s needs 9 s per division and
    // gets 0.2 min, which is 12 s; 7 s needs 0.7 s and gets 1 s. Durations beyond the table take
    // its last or first row.
    const struct {
        double duration;
        size_t row;
        double shown;
        const wchar_t* unit;
    } cases[] = {
        {1200, 10, 2, L"min/"}, {90, 7, 0.2, L"min/"}, {7, 4, 1, L"s/"}, {1e9, 18, 0.5, L"d/"}, {0.05, 0, 0.01, L"s/"},
    };
    for (const auto& c : cases) {
        const size_t row = scope::FitTimeScaleIndex(c.duration);
        EXPECT_EQ(row, c.row) << c.duration;
        EXPECT_EQ(scope::TimePerDivisionSteps()[row].shown, c.shown) << c.duration;
        EXPECT_EQ(wxString(scope::TimePerDivisionSteps()[row].unit), c.unit) << c.duration;
    }
}

TEST(ScopeTimeAxis, RecordingDurationShowsMinutesFromOneMinuteOn)
{
    // Rounding comes before the choice of unit, so 59.5 s becomes 60 s and shows as 1 min. 90 s
    // keeps its half minute, but 650 s, about 10.8 min, shows as 11. An empty duration shows as 1
    // s.
    const struct {
        double seconds;
        double value;
        const wchar_t* unit;
    } cases[] = {
        {1200, 20, L"min"}, {90, 1.5, L"min"}, {7, 7, L"s"}, {59.5, 1, L"min"}, {650, 11, L"min"}, {kNaN, 1, L"s"},
    };
    for (const auto& c : cases) {
        const scope::ShownValue shown = scope::ShowRecordingDuration(c.seconds);
        EXPECT_DOUBLE_EQ(shown.value, c.value) << c.seconds;
        EXPECT_EQ(wxString(shown.unit), c.unit) << c.seconds;
    }
}

TEST(ScopeAcquisition, RequiredSamplesNeverDivideByZeroOrOverflow)
{
    // Both ends of the duration are sampled, hence 10 / 0.02 + 1 = 501. Where no usable count
    // exists, the largest value stands in, which exceeds any real store.
    const struct {
        double duration;
        double interval;
        uint32_t required;
    } cases[] = {
        {10, 0.02, 501}, {1, 1, 2}, {1, 0, kLargest}, {1, kNaN, kLargest}, {kNaN, 1, kLargest}, {1e30, 0.02, kLargest},
    };
    for (const auto& c : cases)
        EXPECT_EQ(scope::RequiredNoOfSamples(c.duration, c.interval), c.required) << c.duration << " / " << c.interval;
}

TEST(ScopeAcquisition, IntervalRisesUntilTheDurationFits)
{
    // Four days at 1 s need 345601 samples and fit, while 0.5 s would need 691201. In the next
    // case 20 s at 0.02 s needs 1001 samples, one more than the store holds, so the interval rises
    // to 0.05 s.
    EXPECT_DOUBLE_EQ(scope::FitIntervalToCapacity(345600, 0.02, 393216), 1.0);
    EXPECT_DOUBLE_EQ(scope::FitIntervalToCapacity(20, 0.02, 1000), 0.05);
    EXPECT_DOUBLE_EQ(scope::FitIntervalToCapacity(20, 0.02, 393216), 0.02);
    // No store at all: the loop ends once one sample would be enough.
    const double interval = scope::FitIntervalToCapacity(345600, 0.02, 0);
    // A count of one means the interval has grown longer than the whole duration.
    EXPECT_EQ(scope::RequiredNoOfSamples(345600, interval), 1u);
}

TEST(ScopeAcquisition, DurationStepsDownUntilItFitsAndStopsAtTheShortest)
{
    // Two hours at 0.02 s need 360001 samples, which fit into 393216.
    EXPECT_EQ(scope::FitDurationRowToCapacity(345600, 0.02, 393216), 12); // 2 h
    // The result -1 means that the duration stays as it is: 45 s needs only 2251 samples. The last
    // case below gives it too, since 1 s is already the shortest row.
    EXPECT_EQ(scope::FitDurationRowToCapacity(45, 0.02, 393216), -1);
    EXPECT_EQ(scope::FitDurationRowToCapacity(345600, 0.02, 0), 0);
    EXPECT_EQ(scope::FitDurationRowToCapacity(1, 0.02, 0), -1);
}

TEST(ScopeUnits, UnitsConvertToSeconds)
{
    EXPECT_EQ(scope::SecondsPerUnit(wxT("min/div"), wxT("/div")), 60);
    EXPECT_EQ(scope::SecondsPerUnit(wxT("h/div"), wxT("/div")), 3600);
    EXPECT_EQ(scope::SecondsPerUnit(wxT("d"), wxString()), 86400);
    EXPECT_EQ(scope::SecondsPerUnit(wxT("s/div"), wxT("/div")), 1);
    // The suffix is part of the match. A unit that lacks the expected suffix is not recognised and
    // counts as 1, even though "min" alone would be a minute.
    EXPECT_EQ(scope::SecondsPerUnit(wxT("min"), wxT("/div")), 1);
}

// Texts that no window shows still reach the language files.
TEST(ScopeTexts, HelpTextsOfTheControlPanelAreRegistered)
{
    const struct {
        const wchar_t* key;
        const wchar_t* text;
    } cases[] = {
        {L"help.sampling duration", L"Set acquisition (memory) length of time"},
        {L"help.sampling interval", L"Set time interval between two samples"},
        {L"help.button scale up", L"Increase scale\n(reduce size of signal)"},
        {L"help.button scale down", L"Decrease scale\n(increase size of signal)"},
        {L"help.button time scale up", L"Increase time scale\n(reduce horizontal size of signals)"},
        {L"help.button time scale down", L"Decrease time scale\n(increase horizontal size of signals)"},
        {L"help.button position up", L"Move signal up"},
        {L"help.button position down", L"Move signal down"},
        {L"help.button position left", L"Move signals left"},
        {L"help.button position right", L"Move signals right"},
    };
    for (const auto& c : cases) {
        // The whole registry is searched, and both group and key must match because a key alone
        // need not be unique.
        const lmx::ResText* found = nullptr;
        for (const lmx::ResText* text : lmx::GetResTextRegistry())
            if (text->GetGroup() == wxT("Oscilloscope") && text->GetKey() == c.key)
                found = text;
        // This must be an ASSERT, since the next check dereferences the pointer.
        ASSERT_NE(found, nullptr) << c.key;
        EXPECT_EQ(found->GetDefaultText(), c.text);
    }
}

} // namespace
