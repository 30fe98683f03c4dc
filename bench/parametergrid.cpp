// What rebuilding the parameter grid's rows costs as lists grow: 500, 1,000
// and 2,000 parameters listed anew. The figure is the cost per row of the
// longest list against that of the shortest, measured in the same run: a
// rebuild that grows linearly stays near 1.
//
// The grid is a window: run under an X server (xvfb-run bench_parametergrid).
#include "benchdocument.h"
#include "ratioreporter.h"
#include "src/base/appservices.h"
#include "src/paramviews/parametergrid.h"

#include <wx/app.h>
#include <wx/frame.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

void RebuildRows(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    SetAccessLevel(3);
    lmtest::TestFamilyDocument doc;
    FillBenchDocument(doc, count);
    auto* frame = new wxFrame(nullptr, wxID_ANY, wxT("bench"), wxDefaultPosition, wxSize(800, 600));
    auto* grid = new ParameterGrid(frame, wxID_ANY);
    frame->Show();
    for (auto _ : state)
        grid->InitParValue(&doc, -1);
    state.counters["rows"] = double(grid->GetNumberRows());
    SetWork(state, double(grid->GetNumberRows()));
    grid->SetDocument(nullptr);
    frame->Destroy();
}

BENCHMARK(RebuildRows)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunWindowBenchmarks(argc, argv, [](const RatioReporter& reporter) {
        const double perRow500 = reporter.Seconds("RebuildRows/500") / 500;
        const double perRow2000 = reporter.Seconds("RebuildRows/2000") / 2000;
        std::printf("\nRatio\n");
        reporter.PrintFigure("rebuild, cost per row at 2000 vs at 500", perRow500 > 0 ? perRow2000 / perRow500 : 0,
                             "< 1.5 (linear)", {"RebuildRows/500", "RebuildRows/2000"});
    });
}
