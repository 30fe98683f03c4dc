// What reading a drive's values costs while a grid shows every one of them:
// each value reply goes through the read dialog on to the document, which
// stores it and notifies the grid. Reads of 500, 1,000 and 2,000 values.
//
// A read has a large fixed cost that does not grow with the count (the dialog
// is made, shown and waits until the X server shows it before it starts), and
// it varies from read to read by more than the values themselves cost. So,
// in processor time of the benchmark's thread,
// each read is split where its first value reaches the document: the fixed
// cost before, the values' phase after (until every notification is
// delivered). The figures are
//  - the cost per value between 1,000 and 2,000 values against that between
//    500 and 1,000, from the values' phases (a fixed part cancels out; a read
//    that grows linearly stays near 1, one that grows with the square of the
//    count shows up to 2);
//  - the values' phase per value at 2,000 against that at 500 (near 1);
//  - the read of 2,000 with the grid open against the same read with no window
//    listening;
// and the fixed cost beside the values' phase of 500 values, for reference.
//
// The dialog and the grid are windows: run under an X server (xvfb-run bench_readparameters).
#include "benchdocument.h"
#include "ratioreporter.h"
#include "src/base/appservices.h"
#include "src/comm/dravoncomthread.h"
#include "src/comm/dravonreplyevents.h"
#include "src/kit/readparametersdialog.h"
#include "src/paramviews/parametergrid.h"

#include <wx/app.h>
#include <wx/frame.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <vector>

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

// The processor time of this thread, as the reporter times runs: a busy
// machine's waits for a processor (and the X server's own work) stay out.
struct Clock {
    using duration = std::chrono::nanoseconds;
    using time_point = std::chrono::time_point<Clock, duration>;
    static time_point now()
    {
        timespec spec{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &spec);
        return time_point(duration(int64_t(spec.tv_sec) * 1000000000 + spec.tv_nsec));
    }
};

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
    int stored = 0;
    Clock::time_point firstValue;
    doc.Bind(wxEventTypeTag<wxCommandEvent>(DravonValueWxEvent::EventType), [&](wxCommandEvent& event) {
        if (stored++ == 0)
            firstValue = Clock::now();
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
    std::vector<double> fixedSeconds;
    std::vector<double> valueSeconds;
    int storedPerRead = count;
    for (auto _ : state) {
        value += 1.0;
        stored = 0;
        const Clock::time_point start = Clock::now();
        {
            ReadParametersDialog dialog(frame, &doc, &drive);
            for (int i = 0; i < count; ++i)
                dialog.GetIdList().push_back(kFirstId + static_cast<lmx::ParameterId>(i));
            if (dialog.ShowModal() != wxID_OK)
                state.SkipWithError("the read did not complete");
        }
        DeliverAll();
        storedPerRead = std::min(storedPerRead, stored);
        if (stored > 0) {
            fixedSeconds.push_back(std::chrono::duration<double>(firstValue - start).count());
            valueSeconds.push_back(std::chrono::duration<double>(Clock::now() - firstValue).count());
        }
    }
    state.counters["values"] = count;
    state.counters["fixed_ms"] = Median(fixedSeconds) * 1e3;
    state.counters["values_ms"] = Median(valueSeconds) * 1e3;
    SetWork(state, storedPerRead);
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
    ->Repetitions(5)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunWindowBenchmarks(argc, argv, [](const RatioReporter& reporter) {
        const char* const r500 = "ReadValues/500/1";
        const char* const r1000 = "ReadValues/1000/1";
        const char* const r2000 = "ReadValues/2000/1";
        const double p500 = reporter.Counter(r500, "values_ms");
        const double p1000 = reporter.Counter(r1000, "values_ms");
        const double p2000 = reporter.Counter(r2000, "values_ms");
        std::printf("\nFixed cost of a read %.1f ms, values' phase of 500 values %.1f ms (reference)\n",
                    reporter.Counter(r500, "fixed_ms"), p500);
        std::printf("\nRatios\n");
        const double lowSlope = (p1000 - p500) / 500;
        const double highSlope = (p2000 - p1000) / 1000;
        reporter.PrintFigure("cost per value, 1000..2000 vs 500..1000", lowSlope > 0 ? highSlope / lowSlope : 0,
                             "< 1.5 (linear)", {r500, r1000, r2000});
        reporter.PrintFigure("values' phase per value at 2000 vs at 500", p500 > 0 ? p2000 / 2000 / (p500 / 500) : 0,
                             "< 1.5 (linear)", {r500, r2000});
        reporter.PrintRatio("read of 2000 with a grid vs without", r2000, "ReadValues/2000/0", "none (reference)");
    });
}
