// The time graph at full capacity: one sample (four curves, the scrolling
// window and the ranges) at 60000 pairs per curve over one at 600 pairs, and
// the same for a bare add to a full pair array. Dropping the oldest pair must
// not move the others, so both ratios stay near 1. The paint that follows
// every sample draws what the plot's pixel columns can show, so at 60000 and
// 100000 pairs it stays within twice the paint of 600 pairs; the paints are
// timed in turns, and a paint that drew no curve pixel gives no figure.
// Needs an X server (run it under xvfb-run).
#include "bench/ratioreporter.h"
#include "src/cockpit/controlitemfactory.h"
#include "src/cockpit/controlitemtimegraph.h"
#include "tests/support/testfamilydocument.h"

#include "common.wx/lmxparameterkeys.h"
#include "core/lmpointarray.h"

#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr auto kAssign = lmx::PropertyMap::SetMode::AssignOrCreate;
constexpr lmx::ParameterId kFirstValue = 0x20010;
constexpr lmx::ParameterId kSpan = 0x20040;
constexpr lmx::ParameterId kRun = 0x20041;
constexpr int64_t kPeriodMs = 50;

void AddParameter(lmtest::TestFamilyDocument& doc, lmx::ParameterId id, double value)
{
    InverterParameterObjectVector& vector = *doc.GetParameterVector();
    vector.Create(id, nullptr);
    vector.SetProperty(id, lmx::kKeyValue, lm::Variant(value), kAssign, nullptr);
    vector.SetProperty(id, wxT("scale_hi"), lm::Variant(100.0), kAssign, nullptr);
}

// A time graph item on a window, its four curves filled to capacity.
class FullTimeGraph {
public:
    // pairs per curve = time span / 0.05 s; with movingValues the values
    // change between samples as a drive's do, so the curves span rows.
    FullTimeGraph(uint32_t pairs, bool movingValues);
    ~FullTimeGraph()
    {
        // The window goes now, while the document its items listen to still exists.
        delete m_frame;
    }
    bool IsFull() const { return m_item->GetGraph()->GetCurve(0)->pairs.GetCount() == m_pairs; }
    void Sample()
    {
        for (lmx::ParameterId n = 0; n < 4 && m_movingValues; ++n) {
            const double value = 50.0 + 40.0 * std::sin(0.37 * static_cast<double>(m_samples) + n);
            m_doc.GetParameterVector()->SetProperty(kFirstValue + n, lmx::kKeyValue, lm::Variant(value), kAssign,
                                                    nullptr);
        }
        ++m_samples;
        m_item->Sample();
        m_now += kPeriodMs;
    }
    ControlItemTimeGraph& Item() { return *m_item; }

private:
    uint32_t m_pairs;
    bool m_movingValues;
    lmtest::TestFamilyDocument m_doc;
    wxFrame* m_frame = nullptr;
    ControlItemTimeGraph* m_item = nullptr;
    int64_t m_now = 0;
    uint64_t m_samples = 0;
};

FullTimeGraph::FullTimeGraph(uint32_t pairs, bool movingValues) : m_pairs(pairs), m_movingValues(movingValues)
{
    lmtest::TestFamilyDocument& doc = m_doc;
    for (lmx::ParameterId n = 0; n < 4; ++n)
        AddParameter(doc, kFirstValue + n, 10.0 * n);
    AddParameter(doc, kSpan, pairs * 0.05);
    AddParameter(doc, kRun, 1);
    auto* frame = new wxFrame(nullptr, wxID_ANY, wxT("time graph"));
    auto* panel = new wxPanel(frame);
    lmx::PropertyMap attributes;
    for (lmx::ParameterId n = 0; n < 4; ++n)
        attributes.Set(wxString::Format(wxT("id%u"), n + 1), lm::Variant(kFirstValue + n), kAssign);
    attributes.Set(wxT("idTime"), lm::Variant(kSpan), kAssign);
    attributes.Set(wxT("idControl"), lm::Variant(kRun), kAssign);
    m_frame = frame;
    m_item = dynamic_cast<ControlItemTimeGraph*>(CreateControlItem(
        wxT("TimeGraph"), attributes, &doc, panel, wxID_ANY, wxPoint(0, 0), wxSize(400, 200), 0, wxT("graph")));
    m_item->SetClock([this] { return m_now; });
    for (uint32_t i = 0; i < pairs + 10; ++i)
        Sample();
}

void SampleAtFullCapacity(benchmark::State& state)
{
    FullTimeGraph graph(static_cast<uint32_t>(state.range(0)), false);
    if (!graph.IsFull())
        state.SkipWithError("the curves are not full");
    for (auto _ : state)
        graph.Sample();
    SetWork(state, graph.Item().GetGraph()->GetCurve(0)->pairs.GetCount());
}
BENCHMARK(SampleAtFullCapacity)->Arg(600)->Arg(60000)->MinTime(0.3);

// The pixels of the curves' colours in a painted picture: what the paint drew.
size_t CurvePixels(const wxBitmap& bitmap, const lmx::XYGraphControl& plot)
{
    const wxImage image = bitmap.ConvertToImage();
    size_t pixels = 0;
    for (unsigned curve = 0; curve < 4; ++curve) {
        const wxColour colour = plot.GetCurve(curve)->colour;
        for (int y = 0; y < image.GetHeight(); ++y)
            for (int x = 0; x < image.GetWidth(); ++x)
                pixels += image.GetRed(x, y) == colour.Red() && image.GetGreen(x, y) == colour.Green() &&
                          image.GetBlue(x, y) == colour.Blue();
    }
    return pixels;
}

// What the window does after each sample: the graph paints its four full
// curves (here into a bitmap of its size). Only the paint is timed.
class TimedPaint {
public:
    explicit TimedPaint(uint32_t pairs)
        : m_graph(pairs, true), m_plot(*m_graph.Item().GetGraph()), m_bitmap(m_plot.GetClientSize(), 24)
    {
        // Colours of their own, told apart from the border, the grid and the background.
        for (unsigned curve = 0; curve < 4; ++curve)
            m_plot.SetCurveColour(curve, wxColour(static_cast<unsigned char>(200 - 40 * curve), 30,
                                                  static_cast<unsigned char>(60 + 40 * curve)));
        m_dc.SelectObject(m_bitmap);
    }

    ~TimedPaint() { m_dc.SelectObject(wxNullBitmap); }

    bool IsFull() const { return m_graph.IsFull(); }

    // A sample (untimed), then its paint, in seconds of this thread's processor time.
    double SampleAndPaint()
    {
        m_graph.Sample();
        const double start = ThreadSeconds();
        m_plot.Draw(m_dc);
        return ThreadSeconds() - start;
    }

    // The curves' pixels of the last paint; 0 when it drew none.
    size_t Drawn()
    {
        m_dc.SelectObject(wxNullBitmap);
        const size_t drawn = CurvePixels(m_bitmap, m_plot);
        m_dc.SelectObject(m_bitmap);
        return drawn;
    }

private:
    FullTimeGraph m_graph;
    lmx::XYGraphControl& m_plot;
    wxBitmap m_bitmap;
    wxMemoryDC m_dc;
};

// The paints of 600, 60000 and 100000 pairs taken in turns, each iteration a
// round of small, large, large, small for each large size: a slow spell of the
// machine slows both sides of a round alike. The figures are the medians of
// the rounds' ratios of large over small, and the large paint's median time.
void PaintInTurns(benchmark::State& state)
{
    TimedPaint small(600);
    TimedPaint middle(60000);
    TimedPaint large(100000);
    if (!small.IsFull() || !middle.IsFull() || !large.IsFull()) {
        state.SkipWithError("the curves are not full");
        return;
    }
    std::vector<double> middleRatios;
    std::vector<double> largeRatios;
    std::vector<double> largeSeconds;
    const auto round = [&small](TimedPaint& other, std::vector<double>& ratios) {
        const double first = small.SampleAndPaint();
        const double otherTotal = other.SampleAndPaint() + other.SampleAndPaint();
        const double smallTotal = first + small.SampleAndPaint();
        if (smallTotal > 0)
            ratios.push_back(otherTotal / smallTotal);
        return otherTotal / 2;
    };
    round(middle, middleRatios);
    round(large, largeRatios);
    middleRatios.clear();
    largeRatios.clear();
    for (auto _ : state) {
        round(middle, middleRatios);
        largeSeconds.push_back(round(large, largeRatios));
    }
    state.counters["ratio_60000"] = Median(middleRatios);
    state.counters["ratio_100000"] = Median(largeRatios);
    state.counters["ms_100000"] = Median(largeSeconds) * 1e3;
    SetWork(state, static_cast<double>(std::min({small.Drawn(), middle.Drawn(), large.Drawn()})));
}
BENCHMARK(PaintInTurns)->Iterations(20)->Unit(benchmark::kMillisecond);

void AddToFullArray(benchmark::State& state)
{
    lm::DoubleValuePairArray array;
    array.SetCapacity(static_cast<uint32_t>(state.range(0)));
    double x = 0;
    for (int64_t i = 0; i <= state.range(0); ++i)
        array.Add(x++, 1.0);
    for (auto _ : state) {
        array.Add(x++, 1.0);
        benchmark::DoNotOptimize(array);
    }
    SetWork(state, array.GetCount());
}
BENCHMARK(AddToFullArray)->Arg(600)->Arg(60000);

} // namespace

int main(int argc, char** argv)
{
    return RunWindowBenchmarks(argc, argv, [](const RatioReporter& reporter) {
        std::printf("\nRatios\n");
        reporter.PrintRatio("time graph sample, 60000 / 600 pairs", "SampleAtFullCapacity/60000/min_time:0.300",
                            "SampleAtFullCapacity/600/min_time:0.300", "~1");
        reporter.PrintRatio("add to a full array, 60000 / 600 pairs", "AddToFullArray/60000", "AddToFullArray/600",
                            "~1");
        const char* const paint = "PaintInTurns/iterations:20";
        reporter.PrintFigure("time graph paint, 60000 / 600 pairs, in turns", reporter.Counter(paint, "ratio_60000"),
                             "<= 2", {paint});
        reporter.PrintFigure("time graph paint, 100000 / 600 pairs, in turns",
                             reporter.Counter(paint, "ratio_100000"), "<= 2", {paint});
        reporter.PrintFigure("time graph paint at 100000 pairs / 50 ms sampling period",
                             reporter.Counter(paint, "ms_100000") / kPeriodMs, "< 1", {paint});
    });
}
