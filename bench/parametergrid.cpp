// What rebuilding the parameter grid's rows costs as lists grow: 500, 1,000
// and 2,000 parameters listed anew. The figure is the cost per row of the
// longest list against that of the shortest, measured in the same run: a
// rebuild that grows linearly stays near 1. The same for a complete read's
// notifications reaching a grid of 500 and of 4,000 rows.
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

// A complete read as the grid sees it: every listed value changes once and
// each notification refreshes its row, found by its id.
void CompleteReadIntoGrid(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    SetAccessLevel(3);
    lmtest::TestFamilyDocument doc;
    FillBenchDocument(doc, count);
    auto* frame = new wxFrame(nullptr, wxID_ANY, wxT("bench"), wxDefaultPosition, wxSize(800, 600));
    auto* grid = new ParameterGrid(frame, wxID_ANY);
    frame->Show();
    grid->InitParValue(&doc, -1);
    wxAppConsole* app = wxAppConsole::GetInstance();
    for (auto _ : state) {
        for (lmx::ParameterId id : grid->GetIds())
            doc.NotifyParameterChanged(id);
        while (app->HasPendingEvents())
            app->ProcessPendingEvents();
    }
    SetWork(state, double(grid->GetIds().size()));
    grid->SetDocument(nullptr);
    frame->Destroy();
}

BENCHMARK(CompleteReadIntoGrid)->Arg(500)->Arg(4000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunWindowBenchmarks(argc, argv, [](const RatioReporter& reporter) {
        const double perRow500 = reporter.Seconds("RebuildRows/500") / 500;
        const double perRow2000 = reporter.Seconds("RebuildRows/2000") / 2000;
        std::printf("\nRatio\n");
        reporter.PrintFigure("rebuild, cost per row at 2000 vs at 500", perRow500 > 0 ? perRow2000 / perRow500 : 0,
                             "< 1.5 (linear)", {"RebuildRows/500", "RebuildRows/2000"});
        const double perId500 = reporter.Seconds("CompleteReadIntoGrid/500") / 500;
        const double perId4000 = reporter.Seconds("CompleteReadIntoGrid/4000") / 4000;
        reporter.PrintFigure("complete read into the grid, cost per id at 4000 vs at 500",
                             perId500 > 0 ? perId4000 / perId500 : 0, "<= 1.3 (flat)",
                             {"CompleteReadIntoGrid/500", "CompleteReadIntoGrid/4000"});
    });
}
