// What rebuilding the parameter grid's rows costs as lists grow: 500, 1,000
// and 2,000 parameters listed anew. The figure is the cost per row of the
// longest list against that of the shortest, measured in the same run: a
// rebuild that grows linearly stays near 1. The same for a complete read's
// notifications reaching a grid of 500 and of 4,000 rows, and a read of 4,000
// ids while a cell editor is open (the grid keeps each id until the editor
// closes, then handles them) against the same read without one. The listed
// ids leave out the two whose notification lists the rows anew: a read with
// them is timed beside, with and without an editor, and that listing alone.
//
// The grid is a window: run under an X server (xvfb-run bench_parametergrid).
#include "benchdocument.h"
#include "ratioreporter.h"
#include "src/base/appservices.h"
#include "src/paramviews/parametergrid.h"

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/grid.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// A document of the benchmark's count of parameters, at access level 3, and
// an empty parameter grid shown in a frame of its own.
struct GridOnScreen {
    explicit GridOnScreen(const benchmark::State& state)
    {
        SetAccessLevel(3);
        FillBenchDocument(doc, static_cast<int>(state.range(0)));
        frame = new wxFrame(nullptr, wxID_ANY, wxT("bench"), wxDefaultPosition, wxSize(800, 600));
        grid = new ParameterGrid(frame, wxID_ANY);
        frame->Show();
    }
    ~GridOnScreen()
    {
        grid->SetDocument(nullptr);
        frame->Destroy();
    }

    lmtest::TestFamilyDocument doc;
    wxFrame* frame = nullptr;
    ParameterGrid* grid = nullptr;
};

void RebuildRows(benchmark::State& state)
{
    GridOnScreen screen(state);
    ParameterGrid* grid = screen.grid;
    for (auto _ : state)
        grid->InitParValue(&screen.doc, -1);
    state.counters["rows"] = double(grid->GetNumberRows());
    SetWork(state, double(grid->GetNumberRows()));
}

BENCHMARK(RebuildRows)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

// A complete read as the grid sees it: every listed value changes once and
// each notification refreshes its row, found by its id. With an editor open
// the grid keeps the ids while the read goes on and handles them once the
// editor closes: the editor's shown and hidden events begin and end that
// keeping, which is timed here without a cell editor's own drawing. With
// relisting, the read also notifies the members of groups 33 and 34, which
// list the rows anew.
void ReadEveryId(benchmark::State& state, bool editorOpen, bool relisting)
{
    GridOnScreen screen(state);
    lmtest::TestFamilyDocument& doc = screen.doc;
    ParameterGrid* grid = screen.grid;
    grid->InitParValue(&doc, -1);
    std::vector<lmx::ParameterId> ids = grid->GetIds();
    if (relisting) {
        ids.insert(ids.begin() + static_cast<long>(ids.size() / 10), ParameterGrid::kIdGroup34Members);
        ids.insert(ids.begin() + static_cast<long>(ids.size() / 10) + 2, ParameterGrid::kIdGroup33Members);
    }
    wxAppConsole* app = wxAppConsole::GetInstance();
    const auto processEvents = [app] {
        while (app->HasPendingEvents())
            app->ProcessPendingEvents();
    };
    const auto editorEvent = [grid](wxEventType type) {
        wxGridEvent event(grid->GetId(), type, grid, 0, 1);
        grid->ProcessWindowEvent(event);
    };
    size_t kept = 0;
    const int listingsBefore = grid->GetListingCount();
    for (auto _ : state) {
        if (editorOpen)
            editorEvent(wxEVT_GRID_EDITOR_SHOWN);
        for (lmx::ParameterId id : ids)
            doc.NotifyParameterChanged(id);
        processEvents();
        if (editorOpen) {
            kept = grid->GetPendingIds().size();
            editorEvent(wxEVT_GRID_EDITOR_HIDDEN);
            processEvents();
        }
    }
    state.counters["listings"] = double(grid->GetListingCount() - listingsBefore) / double(state.iterations());
    // A read with an editor that never opened (or kept nothing) measured nothing of what it names.
    const bool measured = !editorOpen || kept == ids.size();
    SetWork(state, measured ? double(ids.size()) : 0);
}

void CompleteReadIntoGrid(benchmark::State& state)
{
    ReadEveryId(state, false, false);
}

void CompleteReadWithEditorOpen(benchmark::State& state)
{
    ReadEveryId(state, true, false);
}

void RelistingReadIntoGrid(benchmark::State& state)
{
    ReadEveryId(state, false, true);
}

void RelistingReadWithEditorOpen(benchmark::State& state)
{
    ReadEveryId(state, true, true);
}

// The rows listed anew as the members of group 33 change: one notification.
void Relisting(benchmark::State& state)
{
    GridOnScreen screen(state);
    screen.grid->InitParValue(&screen.doc, -1);
    wxAppConsole* app = wxAppConsole::GetInstance();
    const int listingsBefore = screen.grid->GetListingCount();
    for (auto _ : state) {
        screen.doc.NotifyParameterChanged(ParameterGrid::kIdGroup33Members);
        while (app->HasPendingEvents())
            app->ProcessPendingEvents();
    }
    SetWork(state, double(screen.grid->GetListingCount() - listingsBefore));
}

BENCHMARK(CompleteReadIntoGrid)->Arg(500)->Arg(4000)->Unit(benchmark::kMillisecond);
BENCHMARK(CompleteReadWithEditorOpen)->Arg(4000)->Unit(benchmark::kMillisecond);
BENCHMARK(RelistingReadIntoGrid)->Arg(4000)->Unit(benchmark::kMillisecond);
BENCHMARK(RelistingReadWithEditorOpen)->Arg(4000)->Unit(benchmark::kMillisecond);
BENCHMARK(Relisting)->Arg(4000)->Unit(benchmark::kMillisecond);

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
        reporter.PrintRatio("complete read of 4000 ids, editor open vs none", "CompleteReadWithEditorOpen/4000",
                            "CompleteReadIntoGrid/4000", "<= 1.3");
        reporter.PrintRatio("the same with the relisting ids, editor open vs none",
                            "RelistingReadWithEditorOpen/4000", "RelistingReadIntoGrid/4000", "<= 1.3");
        reporter.PrintRatio("relisting 4000 rows / complete read of 4000 ids", "Relisting/4000",
                            "CompleteReadIntoGrid/4000", "none (reference)");
        std::printf("rows listed per read with the relisting ids: %.1f without an editor, %.1f with one\n",
                    reporter.Counter("RelistingReadIntoGrid/4000", "listings"),
                    reporter.Counter("RelistingReadWithEditorOpen/4000", "listings"));
    });
}
