// The plain rules of the online oscilloscope panel: milliseconds for the start
// command, the settings-key prefix from drive text, the names in the channel
// choices, and how the time axis follows the newest sample of a recording.
#include "src/scope/oscilloscopecontrolpanelonline.h"

#include "common.wx/lmxscopedata.h"
#include "src/scope/scopetimeaxis.h"
#include "src/kit/inverterdocviewframe.h"
#include "tests/src/scope/scopewindows_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>

namespace {

TEST(OnlineScopeRules, DurationAndIntervalGoAsRoundedWholeMilliseconds)
{
    const struct {
        double seconds;
        uint32_t ms;
    } cases[] = {
        {120.0, 120000}, {0.1, 100}, {2.01, 2010}, {0.02, 20}, {0.0004, 0}, {0.0006, 1},
        {-1.0, 0}, {std::nan(""), 0}, {1e12, 0xFFFFFFFFu}, {std::numeric_limits<double>::infinity(), 0xFFFFFFFFu},
    };
    for (const auto& c : cases)
        EXPECT_EQ(scope::ToWholeMilliseconds(c.seconds), c.ms) << c.seconds;
}

TEST(OnlineScopeRules, TheSettingsPrefixLosesPathSeparatorsAndLeadingDots)
{
    const struct {
        const wxChar* text;
        const wxChar* prefix;
    } cases[] = {
        {wxT("SM300"), wxT("SM300")},
        {wxT(""), wxT("")},
        {wxT("../../Other/Key"), wxT("OtherKey")},
        {wxT("..\\x"), wxT("x")},
        {wxT("/LastRun"), wxT("LastRun")},
        {wxT("A.1/B"), wxT("A.1B")},
        {wxT("..."), wxT("")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(scope::SettingsKeyPrefix(c.text), c.prefix) << c.text;
}

TEST(OnlineScopeRules, ASignalIsNamedByItsIdTextAndLabel)
{
    EXPECT_EQ(scope::SignalDisplayName(wxT("P1.04"), wxT("Speed")), wxT("P1.04 Speed"));
    EXPECT_EQ(scope::SignalDisplayName(wxString(), wxT("Speed")), wxT("Speed"));
}

TEST(OnlineScopeRules, TheDrivesInternalSignalsAreNumberedOneToThirtyThree)
{
    const auto& signals = scope::InternalSignals();
    ASSERT_EQ(signals.size(), 33u);
    for (size_t i = 0; i < signals.size(); ++i)
        EXPECT_EQ(signals[i].index, static_cast<int>(i + 1));
    EXPECT_EQ(MakeParameterId(scope::kInternalSignalGroup, signals.back().index), 0x1A0021u);
    // The last taps repeat the names and units of signals 5, 6 and 11.
    for (const auto& pair : {std::make_pair(25, 5), std::make_pair(26, 6), std::make_pair(27, 11)}) {
        EXPECT_EQ(wxString(signals[pair.first - 1].name), signals[pair.second - 1].name);
        EXPECT_EQ(wxString(signals[pair.first - 1].unit), signals[pair.second - 1].unit);
    }
    EXPECT_EQ(wxString(signals[4].name), wxT("U_direct"));
    EXPECT_EQ(wxString(signals[8].name), wxT("dc_voltage"));
    EXPECT_EQ(wxString(signals[21].unit), wxT(""));
}

// A recording of 60 s shown at 1 s per division over ten divisions; the
// time position is clamped as the control panel clamps it.
class FollowingTheNewestSample : public testing::Test {
protected:
    FollowingTheNewestSample() : m_recording(1000, 1)
    {
        lmx::ScopeData& data = m_recording.data;
        // Roll-mode trimming looks at this clock only; it stays at the recording's start.
        data.SetClock([] { return static_cast<uint64_t>(scopetest::kStart); });
        data.SetRollMode(false);
        data.SetDuration(60.0);
        data.SetTimePerDivision(1.0);
        data.SetState(lmx::ScopeData::StateRecording);
    }

    void RecordUntil(double seconds)
    {
        for (double t = m_last; t <= seconds + 1e-9; t += 0.5)
            m_recording.Add(t, {t});
        m_last = seconds + 0.5;
        m_recording.data.UpdatePoints();
    }

    void SetPosition(double position)
    {
        lmx::ScopeData& data = m_recording.data;
        data.SetTimePosition(scope::ClampTimePosition(position, data.GetNoOfTimeDivisions(), data.GetDuration(),
                                                      data.GetTimePerDivision()));
    }

    void Follow()
    {
        scope::FollowNewestSample(m_recording.data, [this](double p) { SetPosition(p); });
    }

    scopetest::Recording m_recording;
    double m_last = 0.0;
};

TEST_F(FollowingTheNewestSample, TheRangeMovesInWholeDivisionsUntilTheNewestSampleIsInTheLastOne)
{
    lmx::ScopeData& data = m_recording.data;
    RecordUntil(5.0);
    Follow();
    EXPECT_EQ(data.GetTimePosition(), 0.0); // still inside the first screen

    RecordUntil(25.0);
    Follow();
    EXPECT_EQ(data.GetTimePosition(), -15.0);
    EXPECT_LE(data.GetRecordedDuration(), data.GetVisibleEndTime() + 0.05);
    EXPECT_GE(data.GetRecordedDuration(), data.GetLastDivisionStartTime());

    RecordUntil(26.0);
    Follow();
    EXPECT_EQ(data.GetTimePosition(), -16.0);
}

TEST_F(FollowingTheNewestSample, ARangeBeyondTheNewestSampleMovesBackAndTheEndsOfTheRecordingHold)
{
    lmx::ScopeData& data = m_recording.data;
    RecordUntil(25.0);
    SetPosition(-30.0);
    Follow();
    EXPECT_EQ(data.GetTimePosition(), -16.0);
    EXPECT_GE(data.GetRecordedDuration(), data.GetLastDivisionStartTime());

    // After a zoom in the range first moves back until the newest sample is in its last division.
    data.SetTimePerDivision(0.5);
    SetPosition(-60.0);
    scope::FollowNewestSampleAfterZoom(data, [this](double p) { SetPosition(p); });
    EXPECT_EQ(data.GetTimePosition(), -41.0);

    // Past the recording's duration the clamp ends the loop.
    data.SetTimePerDivision(1.0);
    RecordUntil(90.0);
    Follow();
    EXPECT_EQ(data.GetTimePosition(), -50.0);
}

} // namespace
