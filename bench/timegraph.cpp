// The time graph at full capacity: one sample (four curves, the scrolling
// window and the ranges) at 60000 pairs per curve over one at 600 pairs, and
// the same for a bare add to a full pair array. Dropping the oldest pair must
// not move the others, so both ratios stay near 1.
// Needs an X server (run it under xvfb-run).
#include "bench/ratioreporter.h"
#include "src/cockpit/controlitemfactory.h"
#include "src/cockpit/controlitemtimegraph.h"
#include "tests/support/testfamilydocument.h"

#include "common.wx/lmxparameterkeys.h"
#include "core/lmpointarray.h"

#include <wx/frame.h>
#include <wx/panel.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>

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

// pairs per curve = time span / 0.05 s
void SampleAtFullCapacity(benchmark::State& state)
{
    const auto pairs = static_cast<uint32_t>(state.range(0));
    lmtest::TestFamilyDocument doc;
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
    auto* item = dynamic_cast<ControlItemTimeGraph*>(CreateControlItem(
        wxT("TimeGraph"), attributes, &doc, panel, wxID_ANY, wxPoint(0, 0), wxSize(400, 200), 0, wxT("graph")));
    int64_t now = 0;
    item->SetClock([&now] { return now; });
    for (uint32_t i = 0; i < pairs + 10; ++i, now += kPeriodMs)
        item->Sample();
    if (item->GetGraph()->GetCurve(0)->pairs.GetCount() != pairs)
        state.SkipWithError("the curves are not full");
    for (auto _ : state) {
        item->Sample();
        now += kPeriodMs;
    }
    SetWork(state, item->GetGraph()->GetCurve(0)->pairs.GetCount());
    // The window goes now, while the document its items listen to still exists.
    delete frame;
}
BENCHMARK(SampleAtFullCapacity)->Arg(600)->Arg(60000)->MinTime(0.3);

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
    });
}
