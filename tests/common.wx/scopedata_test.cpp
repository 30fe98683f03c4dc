/*
 * Checks the scope's data model: how samples with time stamps become pixel points, how settings
 * alter that mapping, and how records are found, trimmed and exported. Samples wait in an input
 * ring until UpdatePoints takes them into the store, maps them and returns the model's change
 * counter, so tests add, update and then look. The model works on a raw store created before it,
 * and the two must agree in size. The fixture gives each test a small two-channel store, while
 * table tests that need untouched state build a one-channel model per case.
 */
#include "common.wx/lmxscopedata.h"

#include "common.wx/lmxdrawutil.h"
#include "tests/common.wx/threadlocale_support.h"

#include <wx/strconv.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using lmx::ScopeData;

constexpr int64_t kStart = 130000000000000000; // some day in 2012, in 100 ns ticks
constexpr int64_t kTicksPerSecond = 10000000;

// Rounds to the nearest tick, because a product such as seconds * 10000000 may end a hair below
// the whole number and truncation would lose a tick. At(0.25) is kStart + 2500000.
int64_t At(double seconds) { return kStart + static_cast<int64_t>(std::llround(seconds * kTicksPerSecond)); }

// One channel with a signal, for the tables that need a fresh model per case.
struct OneChannel {
    // A channel takes part only with an id other than 0, so the single channel gets id 1 here.
    OneChannel() { data.SetChannelId(0, 1); }

    void Add(double seconds, double value)
    {
        std::vector<double> values{value};
        data.AddSampleAt(values, At(seconds));
    }

    // The store is declared first because the model is constructed on it; members are built in
    // this order and destroyed in reverse.
    lm::ScopeRawData raw{16, 1, true};
    ScopeData data{raw};
};

// A store with an input ring and a model over it; channels get the ids 1, 2, ...
// unless a test chooses others.
class ScopeModel : public testing::Test {
protected:
    // Both parameters have defaults, so the test framework can create the fixture without
    // arguments. m_raw must stay declared before m_data, which is built on it.
    explicit ScopeModel(uint32_t capacity = 16, uint32_t channels = 2) : m_raw(capacity, channels, true), m_data(m_raw) {}

    void MakeValid(uint32_t channels)
    {
        // Id 0 stands for a channel without signal, hence channel + 1.
        for (uint32_t channel = 0; channel < channels; ++channel)
            m_data.SetChannelId(channel, channel + 1);
    }

    // The values belong to the channels that have an id, in channel order, not to all channels of
    // the store: with only channel 1 valid, one value is passed. A failed ASSERT leaves this
    // helper but not the calling test.
    void Add(double seconds, std::vector<double> values) { ASSERT_TRUE(m_data.AddSampleAt(values, At(seconds))); }

    // The counter as UpdatePoints reports it (an empty store maps nothing).
    int Changes() { return m_data.UpdatePoints(); }

    // There is no range check: for a channel out of range GetChannelPoints returns null, and
    // position must be below the number of mapped points.
    wxPoint Point(uint32_t channel, uint32_t position) const { return m_data.GetChannelPoints(channel)[position]; }

    // Overwrites a held value in the store, behind the model's back.
    void Poke(uint32_t slot, uint32_t position, double value)
    {
        // A record is one leading word followed by one word per channel. With two channels, slot 1
        // of position 1 is word 1 * 3 + 1 + 1 = 5.
        lm::ScopeSampleBuffer& store = m_raw.GetStore();
        double* word = reinterpret_cast<double*>(store.GetData() + position * (store.GetChannels() + 1) + 1 + slot);
        *word = value;
    }

    lm::ScopeRawData m_raw;
    ScopeData m_data;
};

TEST_F(ScopeModel, StartsWithItsDefaultsAndNeutralAnswersOutOfRange)
{
    EXPECT_TRUE(m_data.GetValidChannels().empty());
    EXPECT_EQ(m_data.GetState(), ScopeData::StateIdle);
    EXPECT_EQ(m_data.GetChannelScale(0), 1.0);
    EXPECT_EQ(m_data.GetTimePerDivision(), 0.1);
    // Ten divisions of 0.1 s make up this 1 s.
    EXPECT_EQ(m_data.GetDuration(), 1.0);
    EXPECT_EQ(m_data.GetSampleInterval(), 0.02);
    EXPECT_EQ(m_data.GetNoOfTimeDivisions(), 10u);
    EXPECT_EQ(m_data.GetChannelInfo(0).GetColour(), wxColour(0, 0, 0));
    EXPECT_FALSE(m_data.GetStartDateTime().IsValid());
    EXPECT_EQ(m_data.GetRecordedDuration(), 0.0);
    EXPECT_EQ(m_data.FormatCsvRows(wxT(";"), wxT("\"")), wxString());

    // Index 2 is the first one beyond the two channels. Reading there gives neutral values, and
    // the write below has no effect.
    EXPECT_EQ(m_data.GetChannelScale(2), 0.0);
    EXPECT_FALSE(m_data.IsChannelVisible(2));
    EXPECT_EQ(m_data.GetChannelInfo(2).GetColour(), wxColour(0, 0, 0));
    EXPECT_EQ(m_data.GetZeroPoint(2), wxPoint(0, 0));
    EXPECT_EQ(m_data.GetChannelPoints(2), nullptr);
    m_data.SetChannelInfo(2, lmx::ChannelInfo(wxT("x"), wxT("V"), 1, *wxRED));
    EXPECT_EQ(m_data.GetChannelInfo(2).GetName(), wxString());
}

TEST_F(ScopeModel, CountsTheChangesThatMayAlterThePicture)
{
    struct Case {
        const char* name;
        std::function<void(ScopeData&)> change;
        int counted;
    };
    // The cases run in this order on one model, so a row may depend on the ones before it: "equal
    // position" needs the default of 0, and the last values set are checked after the loop.
    const Case cases[] = {
        {"equal scale still counts", [](ScopeData& d) { d.SetChannelScale(1.0, 0); }, 1},
        {"new scale", [](ScopeData& d) { d.SetChannelScale(2.0, 0); }, 1},
        {"equal position", [](ScopeData& d) { d.SetChannelPosition(0.0, 0); }, 0},
        {"new position", [](ScopeData& d) { d.SetChannelPosition(1.0, 0); }, 1},
        {"equal visibility", [](ScopeData& d) { d.SetChannelVisible(0, true); }, 0},
        {"hidden", [](ScopeData& d) { d.SetChannelVisible(0, false); }, 1},
        {"equal time per division", [](ScopeData& d) { d.SetTimePerDivision(0.1); }, 0},
        {"new time per division", [](ScopeData& d) { d.SetTimePerDivision(0.2); }, 1},
        {"new time position", [](ScopeData& d) { d.SetTimePosition(1.0); }, 1},
        {"diagram size", [](ScopeData& d) { d.SetDiagramSize(wxSize(100, 50)); }, 0},
        {"raw scale and offset", [](ScopeData& d) { d.SetChannelScaleRaw(2.0, 0), d.SetChannelOffsetRaw(1.0, 0); }, 2},
        {"duration, interval, comment", [](ScopeData& d) { d.SetDuration(2), d.SetSampleInterval(1), d.SetComment(wxT("c")); }, 3},
        {"channel id", [](ScopeData& d) { d.SetChannelId(0, 7); }, 1},
        {"state, even the same one", [](ScopeData& d) { d.SetState(ScopeData::StateIdle); }, 1},
        {"plain flags", [](ScopeData& d) { d.SetAutoScale(true), d.SetStopOnError(true), d.SetPrescaler(4); }, 0},
        {"channel out of range", [](ScopeData& d) { d.SetChannelScale(3.0, 2), d.SetChannelPosition(1.0, 9); }, 0},
        {"scale step", [](ScopeData& d) { d.StepUpScale(1); }, 1},
    };
    for (const Case& c : cases) {
        // The counter keeps running through the table, so each case is judged by the difference
        // around its change.
        const int before = Changes();
        c.change(m_data);
        EXPECT_EQ(Changes() - before, c.counted) << c.name;
    }
    EXPECT_EQ(m_data.GetChannelScaleRaw(0), 2.0);
    EXPECT_EQ(m_data.GetChannelOffsetRaw(0), 1.0);
    // Rebuilding the channel tables restarts the counter at 0 and puts the scale back from 2.0 to
    // 1.0.
    m_data.CreateChannelArrays();
    EXPECT_EQ(Changes(), 0);
    EXPECT_EQ(m_data.GetChannelScale(0), 1.0);
    EXPECT_TRUE(m_data.IsStopOnError()) << "the stop flags and trigger settings survive";
    EXPECT_EQ(m_data.GetPrescaler(), 4);
}

TEST_F(ScopeModel, StepsTheScaleThroughOneTwoFive)
{
    // The result is the next 1-2-5 value strictly above the current one, so 1 becomes 2 while 0.3
    // becomes 0.5 and 7 becomes 10. Zero and negative scales have no such step and restart at 1.
    const struct {
        double from, to;
    } cases[] = {{1, 2}, {2, 5}, {5, 10}, {10, 20}, {20, 50}, {0.3, 0.5}, {0.05, 0.1}, {7, 10}, {0, 1}, {-3, 1}, {5e24, 1e25}};
    for (const auto& c : cases) {
        m_data.SetChannelScale(c.from, 0);
        m_data.StepUpScale(0);
        EXPECT_DOUBLE_EQ(m_data.GetChannelScale(0), c.to) << c.from;
    }
}

TEST_F(ScopeModel, MapsTimesAndValuesToDiagramPixels)
{
    MakeValid(2);
    m_data.SetDiagramSize(wxSize(101, 101)); // 100 pixels span ten divisions each way
    Add(0.0, {0, 0});
    Add(0.5, {5, 2.5});
    Add(1.0, {-5, -1});
    m_data.UpdatePoints();
    ASSERT_EQ(m_data.GetNoOfPoints(), 3u);
    // x = t * 100 / (10 x 0.1 s) + 0.5; y = v * -100 / (10 x scale) + 50.5
    EXPECT_EQ(Point(0, 0), wxPoint(0, 50));
    // Value 5 at scale 1 is five divisions of 10 pixels above the middle: 50.5 - 50 = 0.5, which
    // becomes pixel 0.
    EXPECT_EQ(Point(0, 1), wxPoint(50, 0));
    EXPECT_EQ(Point(0, 2), wxPoint(100, 100));
    // The other channel's 2.5 gives 50.5 - 25 = 25.5, hence 25.
    EXPECT_EQ(Point(1, 1), wxPoint(50, 25));

    m_data.SetTimePosition(2);        // time 0 moves two divisions right
    m_data.SetChannelPosition(1, 1);  // the zero line one division up
    m_data.SetChannelScale(0.5, 1);   // and twice the height
    m_data.UpdatePoints();
    EXPECT_EQ(Point(0, 0), wxPoint(20, 50));
    EXPECT_EQ(Point(0, 2), wxPoint(120, 100));
    // The zero line is now at 40.5 and a unit is 20 pixels high: 40.5 - 2.5 * 20 = -9.5. Points
    // are floored, so this is -10, unlike the zero point checked below.
    EXPECT_EQ(Point(1, 1), wxPoint(70, -10));
    EXPECT_EQ(m_data.GetZeroPoint(1), wxPoint(20, 40));
    m_data.SetChannelPosition(6, 0); // zero line at y = -9.5: truncated, not floored
    EXPECT_EQ(m_data.GetZeroPoint(0), wxPoint(20, -9));
    // With the zero line one division up, four divisions remain above it and six below. At scale
    // 0.5 these are 2.0 and -3.0.
    EXPECT_DOUBLE_EQ(m_data.GetChannelTop(1), 2.0);
    EXPECT_DOUBLE_EQ(m_data.GetChannelBottom(1), -3.0);
    // Two divisions of 0.1 s lie before time 0, so the ten visible ones run from -0.2 to 0.8 and
    // the last begins at 0.7.
    EXPECT_DOUBLE_EQ(m_data.GetVisibleStartTime(), -0.2);
    EXPECT_DOUBLE_EQ(m_data.GetVisibleEndTime(), 0.8);
    EXPECT_DOUBLE_EQ(m_data.GetLastDivisionStartTime(), 0.7);
}

TEST_F(ScopeModel, MapsOnlyNewRecordsUnlessAMarkAsksForMore)
{
    MakeValid(2);
    m_data.SetDiagramSize(wxSize(101, 101));
    Add(0.0, {1, 1});
    m_data.UpdatePoints();
    Poke(0, 0, 5);   // the held record changes behind the model
    Add(0.1, {5, 5});
    m_data.UpdatePoints();
    // The old value 1 was mapped to 50.5 - 10, pixel 40; the 5 poked in afterwards would have
    // given 0.
    EXPECT_EQ(Point(0, 0).y, 40) << "a record mapped before is not mapped again";
    EXPECT_EQ(Point(0, 1).y, 0);

    const struct {
        const char* mark;
        std::function<void(ScopeData&)> set;
        int expectedY0;
    } marks[] = {
        {"new scale", [](ScopeData& d) { d.SetChannelScale(1.0, 0), d.SetChannelScale(1.0000001, 0); }, 0},
        {"new height", [](ScopeData& d) { d.SetDiagramSize(wxSize(101, 201)); }, 0},
    };
    for (const auto& m : marks) {
        // Value 0 belongs on the zero line. The point reaches it only if the record is mapped
        // again: before the first case it is still at 40, and the new height then moves the line
        // from 50 to 100.
        Poke(0, 0, 0);
        m.set(m_data);
        m_data.UpdatePoints();
        EXPECT_EQ(Point(0, 0).y, m_data.GetZeroPoint(0).y + m.expectedY0) << m.mark;
    }

    // A new time per division re-maps every x.
    const int x1 = Point(0, 1).x;
    // Half the time per division doubles the distances: 0.1 s moves from x 10 to x 20, for the
    // record mapped long before.
    m_data.SetTimePerDivision(0.05);
    m_data.UpdatePoints();
    EXPECT_EQ(Point(1, 1).x, 2 * x1);
}

TEST_F(ScopeModel, StartsAgainWhenTheStoreWasEmptied)
{
    MakeValid(1);
    m_data.SetDiagramSize(wxSize(101, 101));
    for (int i = 0; i < 5; ++i)
        Add(i * 0.1, {1});
    m_data.UpdatePoints();
    m_data.ClearData();
    // This record takes position 0, which had been mapped before the store was emptied. A model
    // that still counted five mapped records would skip it and keep the old point; -5 has to
    // arrive at y 100.
    Add(0.0, {-5});
    m_data.UpdatePoints();
    EXPECT_EQ(m_data.GetNoOfPoints(), 1u);
    EXPECT_EQ(Point(0, 0), wxPoint(0, 100));
}

TEST_F(ScopeModel, RollModeDropsRecordsFromTheFrontAndRemapsEveryX)
{
    MakeValid(1);
    m_data.SetDiagramSize(wxSize(101, 101));
    // Set before the first sample, since the mode cannot be changed while records are held.
    m_data.SetRollMode(true);
    ASSERT_TRUE(m_data.IsRollMode());
    for (double t : {0.0, 0.5, 1.0})
        Add(t, {1});
    m_data.UpdatePoints();
    EXPECT_EQ(m_data.GetNoOfPoints(), 3u) << "1 s of records fits a duration of 1 s";

    // The span would become 1.5 s, longer than the duration of 1 s, so the record at 0.0 is
    // dropped and 0.5 becomes the origin.
    Add(1.5, {1});
    m_data.UpdatePoints();
    ASSERT_EQ(m_data.GetNoOfPoints(), 3u);
    EXPECT_EQ(m_raw.GetFirstSampleIndex(), 1u);
    EXPECT_EQ(Point(0, 0).x, 0) << "times count from the new oldest record";
    EXPECT_EQ(Point(0, 1).x, 50);
    EXPECT_EQ(Point(0, 2).x, 100);
    // The answer is the running index of the record, which does not restart when older ones are
    // dropped: position 2 here is index 3.
    EXPECT_EQ(m_data.FindSampleAtX(100), 3);
}

TEST_F(ScopeModel, RollModeIsOnlyChangedWhileNoRecordIsHeld)
{
    MakeValid(1);
    Add(0.0, {1});
    const int before = Changes();
    m_data.SetRollMode(true);
    // The request is ignored without an error and does not count as a change.
    EXPECT_FALSE(m_data.IsRollMode());
    EXPECT_EQ(Changes(), before);
}

TEST_F(ScopeModel, RollModeTrimsToTheNewestRecordOrToTheClockWhileRecording)
{
    // The cut-off is the reference time minus the duration. Finished, the reference is the newest
    // record: 2.5 - 1.0 keeps 1.5 onwards, whatever the clock says. While recording it is the
    // clock: 2.0 - 1.0 = 1.0 is nearest to 0.9, but that record is too old, so 1.5 comes first. A
    // cut-off of 2.5 behind the newest record at 2.0 drops nothing.
    const struct {
        const char* name;
        std::vector<double> times;
        ScopeData::ScopeState state;
        double clock;
        std::vector<double> kept;
    } cases[] = {
        {"by the newest record", {0, 0.5, 1.0, 1.5, 2.0, 2.5}, ScopeData::StateFinished, 9.0, {1.5, 2.0, 2.5}},
        {"by the clock", {0, 0.5, 1.0, 1.5, 2.0, 2.5}, ScopeData::StateRecording, 3.0, {2.0, 2.5}},
        {"nearest record too old: the next", {0, 0.9, 1.5}, ScopeData::StateRecording, 2.0, {1.5}},
        {"cut-off after the newest", {0, 1.0, 2.0}, ScopeData::StateRecording, 3.5, {0, 1.0, 2.0}},
    };
    for (const auto& c : cases) {
        OneChannel one;
        ScopeData& data = one.data;
        data.SetRollMode(true);
        data.SetClock([&] { return static_cast<uint64_t>(At(c.clock)); });
        data.SetState(c.state);
        // Set after the state, because entering StateFinished can change the duration itself.
        data.SetDuration(1.0);
        for (double t : c.times)
            one.Add(t, t);
        data.UpdatePoints();
        std::vector<double> kept;
        // Each sample's value equals its time, so the values read back name the records that were
        // kept. Both end indices are inclusive.
        for (auto k = one.raw.GetFirstSampleIndex(); k <= one.raw.GetLastSampleIndex(); ++k)
            kept.push_back(data.GetSampleValue(0, k));
        EXPECT_EQ(kept, c.kept) << c.name;
    }
}

TEST_F(ScopeModel, AutoScalingGrowsTheScaleUntilTheValuesFit)
{
    // At position 0 the picture reaches 5 * scale up and down: 12 needs scale 5, as 2 reaches only
    // 10. At position 5 the zero line is the top edge, where no scale brings positive values into
    // view, so growing would never end. Downwards there are 10 * scale, and -30 again needs 5.
    const struct {
        const char* name;
        double position;
        std::vector<double> values;
        double scale;
    } cases[] = {
        {"0 to 12 at position 0", 0, {0, 6, 12}, 5},
        {"position 5 never grows for positive values", 5, {0, 1000}, 1},
        {"position 5 grows for negative values", 5, {0, -30}, 5},
        {"non-finite values are skipped", 0, {NAN, INFINITY, -INFINITY, 3}, 1},
        {"the largest double ends", 0, {std::numeric_limits<double>::max()}, INFINITY},
        {"a position without value ends", NAN, {100}, 1},
    };
    for (const auto& c : cases) {
        OneChannel one;
        ScopeData& data = one.data;
        data.SetDiagramSize(wxSize(101, 101));
        data.SetChannelPosition(c.position, 0);
        data.SetAutoScale(true);
        double t = 0;
        for (double v : c.values)
            one.Add(t += 0.01, v);
        data.UpdatePoints();
        // INFINITY in the table marks the case where the scale has to run up near the end of the
        // double range and stop; its exact value is left open.
        if (std::isinf(c.scale)) {
            EXPECT_GT(data.GetChannelScale(0), 1e307) << c.name;
        } else {
            EXPECT_DOUBLE_EQ(data.GetChannelScale(0), c.scale) << c.name;
        }
    }
}

// Values and settings without a pixel position still give defined coordinates.
TEST_F(ScopeModel, ClampsPixelsOfNonFiniteValuesAndExtremeScales)
{
    MakeValid(2);
    m_data.SetDiagramSize(wxSize(101, 101));
    Add(0.0, {NAN, 1});
    Add(0.5, {INFINITY, 1});
    Add(1.0, {-INFINITY, -1});
    m_data.SetChannelScale(1e-300, 1);
    m_data.UpdatePoints();
    EXPECT_EQ(Point(0, 0).y, 0) << "no value: the top edge";
    // Pixel rows grow downwards, so positive infinity is clamped to the negative limit and
    // negative infinity to the positive one.
    EXPECT_EQ(Point(0, 1).y, -1000000);
    EXPECT_EQ(Point(0, 2).y, 1000000);
    // An ordinary value of 1 meets the same limit when the scale is 1e-300.
    EXPECT_EQ(Point(1, 0).y, -1000000);

    // None of these settings gives a usable width per second: zero and 1e-300 blow the factor up,
    // a negative one turns it round and NaN spoils it. The position of 1e300 does the same to
    // channel 0's zero line.
    for (double timePerDivision : {0.0, -1.0, 1e-300, double(NAN)}) {
        m_data.SetTimePerDivision(timePerDivision);
        m_data.SetChannelScale(0.0, 1);
        m_data.SetChannelPosition(1e300, 0);
        m_data.UpdatePoints();
        for (uint32_t i = 0; i < 3; ++i) {
            EXPECT_LE(std::abs(Point(0, i).x), 1000000) << timePerDivision;
            EXPECT_LE(std::abs(Point(0, i).y), 1000000) << timePerDivision;
        }
        EXPECT_LE(std::abs(m_data.GetZeroPoint(0).y), 1000000);
    }
}

TEST_F(ScopeModel, FindsTheNearestRecordAndTheLaterOneOnATie)
{
    MakeValid(1);
    m_data.SetDiagramSize(wxSize(101, 101));
    for (double t : {0.0, 0.25, 0.5, 1.0})
        Add(t, {1});
    m_data.UpdatePoints(); // x = 0, 25, 50, 100; time 0 at x = 0.5

    // 0.125 is exactly halfway between 0 and 0.25 and goes to the later record, while 0.12 still
    // belongs to the earlier one. Times outside 0 .. 1 give -1 instead of the nearest end, and so
    // does NaN.
    const struct {
        double seconds;
        int64_t index;
    } times[] = {{0, 0},    {0.125, 1}, {0.12, 0},  {0.375, 2},  {0.75, 3},
                 {0.74, 2}, {1.0, 3},   {1.01, -1}, {-0.01, -1}, {NAN, -1}};
    for (const auto& c : times) {
        EXPECT_EQ(m_data.FindSampleAtTime(c.seconds), c.index) << c.seconds;
        // NaN cannot be turned into ticks, so it is left out here, as are times before the first
        // record.
        if (!std::isnan(c.seconds) && c.seconds >= 0) {
            EXPECT_EQ(m_data.FindSampleAtTimeStamp(static_cast<uint64_t>(At(c.seconds))), c.index) << c.seconds;
        }
    }

    // x 75 is halfway between the points at 50 and 100 and goes to the later record. x 0 lies left
    // of time 0 at 0.5 and finds nothing.
    const struct {
        int x;
        int64_t index;
    } xs[] = {{1, 0}, {13, 1}, {12, 0}, {75, 3}, {74, 2}, {100, 3}, {101, -1}, {0, -1}};
    for (const auto& c : xs)
        EXPECT_EQ(m_data.FindSampleAtX(c.x), c.index) << c.x;

    m_data.SetChannelId(0, 0); // no valid channel left
    // Without a valid channel the answer is record 0, although the point at x 50 belonged to
    // record 2.
    EXPECT_EQ(m_data.FindSampleAtX(50), 0);
}

TEST_F(ScopeModel, FindsNothingBeforeAnyPointIsMapped)
{
    // No channel is valid here either, but with no mapped point the answer is -1 and not 0.
    EXPECT_EQ(m_data.FindSampleAtX(0), -1);
    EXPECT_EQ(m_data.FindSampleAtTime(0), -1);
    EXPECT_EQ(m_data.FindSampleAtTimeStamp(static_cast<uint64_t>(kStart)), -1);
}

TEST_F(ScopeModel, FinishingRoundsTheDurationToWholeSecondsOnce)
{
    // The span is rounded up, except that a small excess is ignored: 10.04 stays 10 while 10.06
    // becomes 11.
    const struct {
        double span;
        double duration;
    } cases[] = {{9.98, 10}, {10.04, 10}, {10.06, 11}, {0.0, 0}};
    for (const auto& c : cases) {
        OneChannel one;
        ScopeData& data = one.data;
        one.Add(0.0, 1);
        one.Add(c.span, 1);
        const int before = data.UpdatePoints();
        data.SetState(ScopeData::StateFinished);
        EXPECT_EQ(data.GetDuration(), c.duration) << c.span;
        // A deliberate duration that the second change to StateFinished must not replace with the
        // rounded span.
        data.SetDuration(3);
        data.SetState(ScopeData::StateFinished);
        EXPECT_EQ(data.GetDuration(), 3.0) << "finished again: the duration stays";
        // The rounding done while finishing is not counted as a change of its own.
        EXPECT_EQ(data.UpdatePoints() - before, 3) << "two state changes and the duration";
    }
}

TEST_F(ScopeModel, FinishingTakesTheInputThatIsStillWaiting)
{
    MakeValid(1);
    Add(0.0, {1});
    Add(2.5, {2});
    // UpdatePoints has not been called, so both samples are still in the input ring. The state
    // change has to take them in first, or there would be no span of 2.5 s to round up to 3.
    m_data.SetState(ScopeData::StateFinished);
    EXPECT_EQ(m_data.GetNoOfSamples(), 2u);
    EXPECT_EQ(m_data.GetDuration(), 3.0);
    EXPECT_EQ(m_data.GetStartDateTime(), lmx::FileTimeToDateTime(static_cast<uint64_t>(kStart)));
}

TEST_F(ScopeModel, FormatsOneCsvRowPerRecordWithTheValidChannels)
{
    // Channel 0 keeps id 0, so the rows have one value column and the samples added below carry
    // one value.
    m_data.SetChannelId(1, 9); // only the second channel has a signal
    Add(0.0, {1.5});
    Add(0.25, {-2});
    m_data.UpdatePoints();
    EXPECT_EQ(m_data.FormatCsvRows(wxT(";"), wxT("\"")), wxT("0.000000;1.500000\n0.250000;-2.000000\n"));
    // Channels are addressed by their place in the store, so the signal is read as channel 1
    // although it is the first value column.
    EXPECT_EQ(m_data.GetSampleValue(0, 0), 0.0) << "a channel without signal reads 0";
    EXPECT_EQ(m_data.GetSampleValue(1, 5), 0.0) << "beyond the newest record";
    EXPECT_EQ(m_data.GetSampleTime(5), 0.0);
}

// The rows are formatted without printf, so every number the store holds must
// still read exactly as "%f" writes it: rounding, huge and tiny values, signs, NaN and
// infinity, in the C locale and with a decimal comma.
TEST(ScopeCsvNumbers, ReadAsPrintfWritesThem)
{
    const double infinity = std::numeric_limits<double>::infinity();
    std::vector<double> values{0.0,     -0.0,    1.5,          -2.0,    0.0000005, 0.0000015, 2.5e-7,
                               1e-7,    0.1 + 0.2, 123456789.1234565, 1e300, -std::numeric_limits<double>::max(),
                               4503599627370497.5, std::nan(""), -std::nan(""), infinity, -infinity,
                               // Near a rounding boundary of the sixth decimal, and around where
                               // the rounding without printf hands over to the exact one.
                               0.0000025, -0.4999995, 1234.5678905, 999999.9999995, -999999.9999994,
                               1099511.627775, 1099511.6277765, 1099512.0000005, 0.0000004999999, -0.0000005};
    // Values of every size and sign, most of them with digits far beyond the sixth decimal.
    std::mt19937_64 random(91);
    for (int i = 0; i < 3000; ++i) {
        // The remainder is converted to int before 8 is subtracted; unsigned, it would wrap
        // around. The exponents run from -8 to 8.
        const double magnitude = std::pow(10.0, static_cast<int>(random() % 17) - 8);
        const double value = (static_cast<double>(random() % 2000001) - 1000000.0) / 1000000.0 * magnitude;
        // Every third value is moved next to a tie at the sixth decimal: 0.1234567 becomes
        // 0.123457 + 0.0000005. Whether it rounds up or down then hangs on the exact binary value.
        values.push_back(i % 3 == 0 ? std::round(value * 1e6) / 1e6 + 5e-7 : value);
    }
    for (const char* locale : {"C", lmtest::DecimalCommaLocale.name}) {
        lmtest::ThreadLocale numbers(locale);
        ASSERT_TRUE(numbers.IsOk()) << locale;
        // The store has room for exactly these values, so none is pushed out before the rows are
        // compared.
        lm::ScopeRawData raw(values.size(), 1, true);
        ScopeData data(raw);
        data.SetChannelId(0, 1);
        for (size_t i = 0; i < values.size(); ++i) {
            std::vector<double> value{values[i]};
            ASSERT_TRUE(data.AddSampleAt(value, At(0.25 * i)));
        }
        data.UpdatePoints();
        wxString expected;
        // Formatted while the same locale is in force, so the expected text carries the decimal
        // comma too.
        for (ScopeData::Index k = 0; k < values.size(); ++k)
            expected += wxString::Format(wxT("%f;%f\n"), data.GetSampleTime(k), data.GetSampleValue(0, k));
        EXPECT_EQ(data.FormatCsvRows(wxT(";"), wxT("\"")), expected) << locale;
    }
}

// After the store is re-created with another size, the model must not map into
// tables of the old size; CreateChannelArrays sizes them again.
TEST_F(ScopeModel, MapsNothingUntilItsTablesFitARecreatedStore)
{
    MakeValid(2);
    // The store now has 64 records of three channels, while the model's tables are still sized for
    // 16 of two.
    m_raw.Create(64, 3, true);
    m_raw.SetChannelId(2, 5);
    for (int i = 0; i < 40; ++i) {
        std::vector<double> values{1};
        // Samples go straight into the store's input, past the model. Forty records are more than
        // the old tables could hold.
        m_raw.AddSampleAt(values, At(i * 0.01));
    }
    m_data.UpdatePoints();
    EXPECT_EQ(m_data.GetNoOfPoints(), 0u);
    m_data.CreateChannelArrays();
    m_data.UpdatePoints();
    EXPECT_EQ(m_data.GetNoOfPoints(), 40u);
    // The ids set by MakeValid are gone after Create; the one valid channel is index 2, which the
    // old tables did not have.
    EXPECT_EQ(m_data.GetValidChannels(), std::vector<uint32_t>{2});
}

} // namespace
