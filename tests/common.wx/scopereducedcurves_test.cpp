// The diagram's curves reduced from the records' kept extremes must cover
// the same pixels as the reduction of every mapped point: per pixel column
// the same first and last row and the same lowest and highest row, after
// whatever moves the points (a zoom, a pan, a resize, records aging out of a
// full store in roll mode).
#include "common.wx/lmxcolumnreduction.h"
#include "common.wx/lmxscopedata.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using lmx::ScopeData;

constexpr int64_t kStart = 130000000000000000;
constexpr int64_t kTicksPerRecord = 1000; // 0.1 ms
constexpr uint32_t kChannels = 3;

// What a connected line through a column covers: its x, the row it enters
// and leaves at, and its lowest and highest row.
struct ColumnSpan {
    int x;
    int first;
    int last;
    int low;
    int high;
    bool operator==(const ColumnSpan& other) const
    {
        return x == other.x && first == other.first && last == other.last && low == other.low &&
               high == other.high;
    }
};

std::vector<ColumnSpan> Spans(const std::vector<wxPoint>& curve)
{
    std::vector<ColumnSpan> spans;
    for (size_t i = 0; i < curve.size(); ++i) {
        const wxPoint& p = curve[i];
        if (spans.empty() || spans.back().x != p.x || i == 0 || curve[i - 1].x != p.x) {
            spans.push_back({p.x, p.y, p.y, p.y, p.y});
            continue;
        }
        ColumnSpan& span = spans.back();
        span.last = p.y;
        span.low = std::min(span.low, p.y);
        span.high = std::max(span.high, p.y);
    }
    return spans;
}

std::string Describe(const std::vector<ColumnSpan>& a, const std::vector<ColumnSpan>& b)
{
    if (a.size() != b.size())
        return "columns " + std::to_string(a.size()) + " vs " + std::to_string(b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        if (!(a[i] == b[i]))
            return "column " + std::to_string(i) + " at x " + std::to_string(a[i].x) + ": first/last/low/high " +
                   std::to_string(a[i].first) + "/" + std::to_string(a[i].last) + "/" + std::to_string(a[i].low) +
                   "/" + std::to_string(a[i].high) + " vs " + std::to_string(b[i].first) + "/" +
                   std::to_string(b[i].last) + "/" + std::to_string(b[i].low) + "/" + std::to_string(b[i].high);
    }
    return "equal";
}

// What of the spans a diagram of that width draws when x never falls: the
// columns inside it and a few beside it, and of the columns beyond those only
// the row where the line towards the edge starts (the last before) or ends
// (the first after). Spans whose x falls somewhere are all kept.
std::vector<ColumnSpan> ShownSpans(const std::vector<ColumnSpan>& spans, int diagramWidth)
{
    const int left = -ScopeData::kColumnsBesideDiagram;
    const int width = diagramWidth + 2 * ScopeData::kColumnsBesideDiagram;
    for (size_t i = 1; i < spans.size(); ++i) {
        if (spans[i].x < spans[i - 1].x)
            return spans;
    }
    std::vector<ColumnSpan> shown;
    for (size_t i = 0; i < spans.size(); ++i) {
        const ColumnSpan& span = spans[i];
        if (span.x < left) {
            if (i + 1 == spans.size() || spans[i + 1].x >= left)
                shown.push_back({span.x, span.last, span.last, span.last, span.last});
        } else if (span.x >= left + width) {
            if (i == 0 || spans[i - 1].x < left + width)
                shown.push_back({span.x, span.first, span.first, span.first, span.first});
        } else {
            shown.push_back(span);
        }
    }
    return shown;
}

// How many of the points a reduction for that width takes: those of the
// columns drawn, and one on each side where the curve goes on beyond them.
uint64_t ShownPoints(const wxPoint* points, uint32_t count, int diagramWidth)
{
    const int left = -ScopeData::kColumnsBesideDiagram;
    const int right = diagramWidth - 1 + ScopeData::kColumnsBesideDiagram;
    uint64_t inside = 0;
    bool before = false;
    bool after = false;
    for (uint32_t i = 0; i < count; ++i) {
        if (i > 0 && points[i].x < points[i - 1].x)
            return count;
        inside += points[i].x >= left && points[i].x <= right;
        before = before || points[i].x < left;
        after = after || points[i].x > right;
    }
    return inside + before + after;
}

// A recording of three channels: a slow wave with fast ripple, noise with
// rare NaN and infinite values, and a constant.
class Recording {
public:
    explicit Recording(uint32_t capacity, bool roll = false) : m_raw(capacity, kChannels, true), m_data(m_raw)
    {
        if (roll) {
            m_data.SetRollMode(true);
            m_data.SetDuration(1e6);
        }
        for (uint32_t channel = 0; channel < kChannels; ++channel)
            m_data.SetChannelId(channel, channel + 1);
        SetDiagramSize(wxSize(941, 401));
    }

    void SetDiagramSize(const wxSize& size)
    {
        m_width = size.GetWidth();
        m_data.SetDiagramSize(size);
    }

    void Add(uint32_t count)
    {
        std::uniform_real_distribution<double> noise(-3.0, 3.0);
        std::vector<double> values(kChannels);
        for (uint32_t n = 0; n < count; ++n, ++m_next) {
            const double i = static_cast<double>(m_next);
            values[0] = 4 * std::sin(i * 0.0005) + std::sin(i * 0.9);
            values[1] = noise(m_random);
            if (m_next % 997 == 0)
                values[1] = std::numeric_limits<double>::quiet_NaN();
            if (m_next % 1499 == 0)
                values[1] = (m_next / 1499) % 2 ? std::numeric_limits<double>::infinity()
                                                  : -std::numeric_limits<double>::infinity();
            values[2] = 1.25;
            ASSERT_TRUE(m_data.AddSampleAt(values, kStart + static_cast<int64_t>(m_next) * kTicksPerRecord));
        }
    }

    // The whole recording in the ten divisions.
    void Fit()
    {
        m_data.UpdatePoints(); // takes the records over from the input
        ASSERT_GT(m_data.GetNoOfSamples(), 0u);
        m_data.SetTimePerDivision(m_data.GetNoOfSamples() * kTicksPerRecord / 1e7 / 10);
    }

    // Every channel's spans from the kept extremes equal what shows of those
    // of every point, and only the records that show were reduced.
    void ExpectSameSpans(const std::string& what)
    {
        m_data.UpdatePoints();
        const std::vector<uint32_t> channels{0, 1, 2};
        std::vector<std::vector<wxPoint>> reduced;
        m_data.ReduceCurves(channels, reduced);
        ASSERT_EQ(reduced.size(), channels.size());
        EXPECT_EQ(m_data.GetReducedRecords(),
                  ShownPoints(m_data.GetChannelPoints(0), m_data.GetNoOfPoints(), m_width))
            << what;
        for (uint32_t channel : channels) {
            std::vector<wxPoint> whole;
            lmx::ReduceToColumnExtremes(m_data.GetChannelPoints(channel), m_data.GetNoOfPoints(), whole);
            ASSERT_FALSE(whole.empty()) << what;
            const std::vector<ColumnSpan> expected = ShownSpans(Spans(whole), m_width);
            const std::vector<ColumnSpan> actual = Spans(reduced[channel]);
            EXPECT_TRUE(actual == expected) << what << ", channel " << channel << ": "
                                            << Describe(actual, expected);
        }
    }

    ScopeData& Data() { return m_data; }

private:
    int m_width = 0;
    lm::ScopeRawData m_raw;
    ScopeData m_data;
    uint64_t m_next = 0;
    std::mt19937 m_random{7};
};

TEST(ScopeReducedCurves, CoverTheColumnsOfEveryPointAfterAZoomAPanOrAResize)
{
    // The recording's length in divisions of the present time scale.
    const auto divisions = [](ScopeData& d) { return d.GetRecordedDuration() / d.GetTimePerDivision(); };
    const struct {
        const char* what;
        std::function<void(Recording&)> change;
    } cases[] = {
        {"the whole recording", [](Recording&) {}},
        {"zoomed out by 0.1 %", [](Recording& r) { r.Data().SetTimePerDivision(r.Data().GetTimePerDivision() * 1.001); }},
        {"zoomed in by 0.1 %", [](Recording& r) { r.Data().SetTimePerDivision(r.Data().GetTimePerDivision() / 1.001); }},
        {"zoomed in to a few records a column",
         [](Recording& r) { r.Data().SetTimePerDivision(r.Data().GetTimePerDivision() / 30); }},
        {"zoomed in past one record a column",
         [](Recording& r) { r.Data().SetTimePerDivision(r.Data().GetTimePerDivision() / 500); }},
        {"zoomed out to a tenth", [](Recording& r) { r.Data().SetTimePerDivision(r.Data().GetTimePerDivision() * 10); }},
        {"panned by a hundredth of a division",
         [](Recording& r) { r.Data().SetTimePosition(r.Data().GetTimePosition() + 0.01); }},
        {"panned back by three divisions", [](Recording& r) { r.Data().SetTimePosition(r.Data().GetTimePosition() - 3.0); }},
        {"zoomed in 100 times on the middle",
         [&](Recording& r) {
             r.Data().SetTimePerDivision(r.Data().GetRecordedDuration() / 1000);
             r.Data().SetTimePosition(-divisions(r.Data()) / 2);
         }},
        {"zoomed in 10 times near the end",
         [&](Recording& r) {
             r.Data().SetTimePerDivision(r.Data().GetRecordedDuration() / 100);
             r.Data().SetTimePosition(-divisions(r.Data()) + 3.3);
         }},
        {"every record right of the diagram", [](Recording& r) { r.Data().SetTimePosition(10.5); }},
        {"every record left of the diagram", [&](Recording& r) { r.Data().SetTimePosition(-divisions(r.Data()) - 0.2); }},
        {"zoomed in 100 times on the middle again",
         [&](Recording& r) {
             r.Data().SetTimePerDivision(r.Data().GetRecordedDuration() / 1000);
             r.Data().SetTimePosition(-divisions(r.Data()) / 2 + 0.37);
         }},
        {"a pixel narrower", [](Recording& r) { r.SetDiagramSize(wxSize(940, 401)); }},
        {"a third as wide and lower", [](Recording& r) { r.SetDiagramSize(wxSize(313, 57)); }},
        {"one pixel wide", [](Recording& r) { r.SetDiagramSize(wxSize(1, 401)); }},
        {"a finer value scale", [](Recording& r) { r.Data().SetChannelScale(0.05, 0), r.Data().SetChannelScale(0.2, 1); }},
        {"a negative value scale", [](Recording& r) { r.Data().SetChannelScale(-0.5, 0); }},
        {"a channel moved up", [](Recording& r) { r.Data().SetChannelPosition(2.5, 2); }},
        {"a value scale of zero (no extremes serve)", [](Recording& r) { r.Data().SetChannelScale(0.0, 1); }},
    };
    Recording recording(100000);
    recording.Add(100000 - 37);
    recording.Fit();
    recording.ExpectSameSpans("before any change");
    for (const auto& c : cases) {
        c.change(recording);
        recording.ExpectSameSpans(c.what);
    }
}

TEST(ScopeReducedCurves, CoverTheColumnsOfEveryPointWhileAFullStoreRollsOn)
{
    const struct {
        const char* what;
        uint32_t capacity;
        uint32_t tick;
    } cases[] = {
        {"ticks of a thousand records", 70000, 1000},
        {"ticks not aligned to any block", 70000, 4099},
        {"ticks longer than the largest block", 20000, 9001},
        {"single records", 5000, 1},
    };
    for (const auto& c : cases) {
        Recording recording(c.capacity, true);
        recording.Add(c.capacity);
        recording.Fit();
        recording.ExpectSameSpans(std::string(c.what) + ", full");
        for (int tick = 1; tick <= 6; ++tick) {
            recording.Add(c.tick);
            recording.ExpectSameSpans(std::string(c.what) + ", tick " + std::to_string(tick));
        }
    }
}

TEST(ScopeReducedCurves, CoverTheColumnsOfEveryPointOfRecordsOutOfTimeOrder)
{
    // A record stamped before its predecessor: columns are no runs of records then.
    Recording recording(4000);
    recording.Add(3000);
    std::vector<double> values{9.0, -9.0, 0.0};
    ASSERT_TRUE(recording.Data().AddSampleAt(values, kStart + 1500 * kTicksPerRecord));
    recording.Add(500);
    recording.Fit();
    recording.ExpectSameSpans("a record out of time order");
}

} // namespace
