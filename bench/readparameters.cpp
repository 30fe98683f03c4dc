// What reading a drive's values costs while a grid shows every one of them:
// each value reply goes through the read dialog on to the document, which
// stores it and notifies the grid. Reads of 500, 1,000 and 2,000 values; the
// figures are the cost per value at 2,000 against that at 500 (a read that
// grows linearly stays near 1) and the read of 2,000 with the grid open
// against the same read with no window listening.
//
// The dialog and the grid are windows: run under an X server (xvfb-run bench_readparameters).
#include "benchdocument.h"
#include "ratioreporter.h"
#include "src/comm/dravoncomthread.h"
#include "src/comm/dravonreplyevents.h"
#include "src/paramviews/parametergrid.h"
#include "src/base/appservices.h"
#include "src/kit/readparametersdialog.h"

#include <wx/app.h>
#include <wx/frame.h>

#include <cstdio>

namespace {

constexpr lmx::ParameterId kFirstId = 0x20001;

// A drive that answers every value request at once.
class InstantDrive : public DravonComThread {
public:
    bool RequestValue(uint32_t key, int, unsigned) override
    {
        DravonValueWxEvent reply;
        reply.GetValueBlock().SetId(key);
        reply.GetValueBlock().SetResult(0);
        wxPostEvent(GetReplyHandler(), reply);
        return true;
    }
};

void DeliverAll()
{
    while (wxTheApp->HasPendingEvents())
        wxTheApp->ProcessPendingEvents();
}

// range(0) values are read; range(1) 1: a grid shows them all.
void ReadValues(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const bool gridOpen = state.range(1) != 0;
    SetAccessLevel(3);
    lmtest::TestFamilyDocument doc;
    FillBenchDocument(doc, count);
    // The document's part of a value reply: the value is stored and told.
    double value = 0.0;
    doc.Bind(wxEventTypeTag<wxCommandEvent>(DravonValueWxEvent::EventType), [&](wxCommandEvent& event) {
        const lmx::ParameterId id = static_cast<DravonValueWxEvent&>(event).GetValueBlock().GetId();
        doc.GetParameterVector()->SetProperty(id, wxT("value"), lm::Variant(value),
                                              lmx::PropertyMap::SetMode::AssignOrCreate, nullptr);
        doc.NotifyParameterChanged(id);
    });
    auto* frame = new wxFrame(nullptr, wxID_ANY, wxT("bench"), wxDefaultPosition, wxSize(800, 600));
    ParameterGrid* grid = nullptr;
    if (gridOpen) {
        grid = new ParameterGrid(frame, wxID_ANY);
        grid->InitParValue(&doc, -1);
    }
    frame->Show();
    InstantDrive drive;
    for (auto _ : state) {
        value += 1.0;
        ReadParametersDialog dialog(frame, &doc, &drive);
        for (int i = 0; i < count; ++i)
            dialog.GetIdList().push_back(kFirstId + static_cast<lmx::ParameterId>(i));
        if (dialog.ShowModal() != wxID_OK)
            state.SkipWithError("the read did not complete");
        DeliverAll();
    }
    state.counters["values"] = count;
    if (grid != nullptr)
        grid->SetDocument(nullptr);
    frame->Destroy();
    DeliverAll();
}

BENCHMARK(ReadValues)
    ->Args({500, 1})
    ->Args({1000, 1})
    ->Args({2000, 1})
    ->Args({2000, 0})
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunWindowBenchmarks(argc, argv, [](const RatioReporter& reporter) {
        const double per500 = reporter.Seconds("ReadValues/500/1") / 500;
        const double per2000 = reporter.Seconds("ReadValues/2000/1") / 2000;
        std::printf("\nRatios (goals: below 1.5, linear growth; a grid that keeps up)\n");
        if (per500 > 0 && per2000 > 0)
            std::printf("%-44s %7.2fx\n", "cost per value at 2000 vs at 500", per2000 / per500);
        reporter.PrintRatio("read of 2000 with a grid vs without", "ReadValues/2000/1", "ReadValues/2000/0");
    });
}
