// What reading a drive's values costs while a grid shows every one of them:
// each value reply goes through the read dialog on to the document, which
// stores it and notifies the grid.
//
// A read has a large fixed cost that does not grow with the count (the dialog
// is made, shown and waits until the X server shows it before it starts), and
// it varies from read to read by more than the values themselves cost; a busy
// machine also makes whole reads slower or faster by a fifth. So, in processor
// time of the benchmark's thread:
//  - every value's arrival at the document is timed, and the cost per value
//    of a read is the least-squares slope of those times over the values'
//    order: the fixed cost before the first value and the end of the read
//    stay out, and one slow value moves the slope little;
//  - reads of 500, 1,000 and 2,000 values, each with its own grid, run in
//    turns, and each round gives the slope at 2,000 over the slope at 500;
//    the figure is the median of those ratios, so a slow spell of the machine
//    slows both sides of a ratio alike. A read whose cost per value grows with
//    the count (a value that costs as much as the values before it, or as the
//    rows of the grid) gives up to 4 here; a linear one stays near 1, a little
//    below it: a value alone takes some 15 us, and nine tenths of the
//    values' phase are a few long pauses of the window work (one value in
//    twenty), which come a little less often per value in longer reads;
//  - the values' phase (first value to every notification delivered) per
//    value at 2,000 against that at 500, from the same rounds (near 1);
//  - the read of 2,000 with the grid open against the same read with no
//    window listening;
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
#include <iterator>
#include <memory>
#include <string>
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

// The least-squares slope of the times over their order: the cost per value.
double SlopePerValue(const std::vector<double>& seconds)
{
    const size_t n = seconds.size();
    if (n < 2)
        return 0.0;
    const double meanIndex = (static_cast<double>(n) - 1) / 2;
    double meanTime = 0.0;
    for (double t : seconds)
        meanTime += t;
    meanTime /= static_cast<double>(n);
    double covariance = 0.0;
    double variance = 0.0;
    for (size_t i = 0; i < n; ++i) {
        const double di = static_cast<double>(i) - meanIndex;
        covariance += di * (seconds[i] - meanTime);
        variance += di * di;
    }
    return covariance / variance;
}

// A document of count values, optionally shown by a grid in a frame of its
// own, that the read dialog fills from a drive answering at once.
class ReadBench {
public:
    ReadBench(int count, bool gridOpen)
        : m_count(count)
    {
        FillBenchDocument(m_doc, count);
        m_arrivals.reserve(static_cast<size_t>(count));
        // The document's part of a value reply: the value is stored and told.
        m_doc.Bind(wxEventTypeTag<wxCommandEvent>(DravonValueWxEvent::EventType), [this](wxCommandEvent& event) {
            m_arrivals.push_back(Clock::now());
            const lmx::ParameterId id = static_cast<DravonValueWxEvent&>(event).GetValueBlock().GetId();
            m_doc.GetParameterVector()->SetProperty(id, wxT("value"), lm::Variant(m_value),
                                                    lmx::PropertyMap::SetMode::AssignOrCreate, nullptr);
            m_doc.NotifyParameterChanged(id);
        });
        m_frame = new wxFrame(nullptr, wxID_ANY, wxT("bench"), wxDefaultPosition, wxSize(800, 600));
        if (gridOpen) {
            m_grid = new ParameterGrid(m_frame, wxID_ANY);
            m_grid->InitParValue(&m_doc, -1);
        }
        m_frame->Show();
    }

    ~ReadBench()
    {
        if (m_grid != nullptr)
            m_grid->SetDocument(nullptr);
        m_frame->Destroy();
        DeliverAll();
    }

    struct Result {
        int stored = 0;
        double fixedSeconds = 0.0;  // from the start to the first value stored
        double valueSeconds = 0.0;  // from the first value until every notification is delivered
        double slopeSeconds = 0.0;  // the cost per value, from the values' arrival times
    };

    // One read of every value; false when the dialog did not complete it.
    bool Read(Result& result)
    {
        m_frame->Raise();
        DeliverAll();
        m_value += 1.0;
        m_arrivals.clear();
        const Clock::time_point start = Clock::now();
        bool completed = true;
        {
            ReadParametersDialog dialog(m_frame, &m_doc, &m_drive);
            for (int i = 0; i < m_count; ++i)
                dialog.GetIdList().push_back(kFirstId + static_cast<lmx::ParameterId>(i));
            completed = dialog.ShowModal() == wxID_OK;
        }
        DeliverAll();
        const Clock::time_point end = Clock::now();
        result = Result{};
        result.stored = static_cast<int>(m_arrivals.size());
        if (!m_arrivals.empty()) {
            const Clock::time_point first = m_arrivals.front();
            result.fixedSeconds = std::chrono::duration<double>(first - start).count();
            result.valueSeconds = std::chrono::duration<double>(end - first).count();
            std::vector<double> seconds;
            seconds.reserve(m_arrivals.size());
            for (const Clock::time_point& arrival : m_arrivals)
                seconds.push_back(std::chrono::duration<double>(arrival - first).count());
            result.slopeSeconds = SlopePerValue(seconds);
        }
        return completed;
    }

private:
    int m_count;
    lmtest::TestFamilyDocument m_doc;
    InstantDrive m_drive;
    wxFrame* m_frame = nullptr;
    ParameterGrid* m_grid = nullptr;
    double m_value = 0.0;
    std::vector<Clock::time_point> m_arrivals;
};

// range(0) values are read; range(1) 1: a grid shows them all.
void ReadValues(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    SetAccessLevel(3);
    ReadBench bench(count, state.range(1) != 0);
    std::vector<double> fixedSeconds;
    int storedPerRead = count;
    for (auto _ : state) {
        ReadBench::Result result;
        if (!bench.Read(result))
            state.SkipWithError("the read did not complete");
        storedPerRead = std::min(storedPerRead, result.stored);
        if (result.stored > 0)
            fixedSeconds.push_back(result.fixedSeconds);
    }
    state.counters["values"] = count;
    state.counters["fixed_ms"] = Median(fixedSeconds) * 1e3;
    SetWork(state, storedPerRead);
}

// Reads of 500, 1,000 and 2,000 values with a grid open, in turns; the
// counters are medians over the rounds.
constexpr int kTurnCounts[] = {500, 1000, 2000};

void ReadInTurns(benchmark::State& state)
{
    SetAccessLevel(3);
    std::vector<std::unique_ptr<ReadBench>> benches;
    for (int count : kTurnCounts)
        benches.push_back(std::make_unique<ReadBench>(count, true));
    constexpr size_t kTurns = std::size(kTurnCounts);
    std::vector<double> slopes[kTurns];
    std::vector<double> phases[kTurns];
    std::vector<double> slopeRatios;
    std::vector<double> phaseRatios;
    int storedShare = 1; // 0 once a read stored less than it was asked for
    for (auto _ : state) {
        ReadBench::Result results[kTurns];
        for (size_t i = 0; i < kTurns; ++i) {
            if (!benches[i]->Read(results[i]))
                state.SkipWithError("the read did not complete");
            if (results[i].stored < kTurnCounts[i] || !(results[i].slopeSeconds > 0))
                storedShare = 0;
            slopes[i].push_back(results[i].slopeSeconds * 1e6);
            phases[i].push_back(results[i].valueSeconds / kTurnCounts[i] * 1e6);
        }
        if (results[0].slopeSeconds > 0 && results[0].valueSeconds > 0) {
            slopeRatios.push_back(results[kTurns - 1].slopeSeconds / results[0].slopeSeconds);
            phaseRatios.push_back(results[kTurns - 1].valueSeconds / kTurnCounts[kTurns - 1] /
                                  (results[0].valueSeconds / kTurnCounts[0]));
        }
    }
    for (size_t i = 0; i < kTurns; ++i) {
        const std::string count = std::to_string(kTurnCounts[i]);
        state.counters["slope_us_" + count] = Median(slopes[i]);
        state.counters["phase_us_" + count] = Median(phases[i]);
    }
    state.counters["slope_ratio"] = Median(slopeRatios);
    state.counters["phase_ratio"] = Median(phaseRatios);
    SetWork(state, storedShare * kTurnCounts[0]);
    benches.clear();
}

BENCHMARK(ReadInTurns)->Iterations(4)->Repetitions(3)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadValues)->Args({2000, 1})->Args({2000, 0})->Repetitions(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunWindowBenchmarks(argc, argv, [](const RatioReporter& reporter) {
        const char* const turns = "ReadInTurns/iterations:4";
        const char* const withGrid = "ReadValues/2000/1";
        std::printf("\nFixed cost of a read of 2000 %.1f ms, values' phase of 500 values %.1f ms (reference;"
                    " medians of their own 3 repetitions)\n",
                    reporter.Counter(withGrid, "fixed_ms"), reporter.Counter(turns, "phase_us_500") * 500 / 1e3);
        std::printf("Cost per value within a read of 500 / 1000 / 2000: %.1f / %.1f / %.1f us (reference)\n",
                    reporter.Counter(turns, "slope_us_500"), reporter.Counter(turns, "slope_us_1000"),
                    reporter.Counter(turns, "slope_us_2000"));
        std::printf("\nRatios\n");
        reporter.PrintFigure("cost per value within a read, 2000 vs 500", reporter.Counter(turns, "slope_ratio"),
                             "< 1.5 (linear)  (median of its own 3 repetitions)", {turns});
        reporter.PrintFigure("values' phase per value at 2000 vs at 500", reporter.Counter(turns, "phase_ratio"),
                             "< 1.5 (linear)  (median of its own 3 repetitions)", {turns});
        reporter.PrintRatio("read of 2000 with a grid vs without", withGrid, "ReadValues/2000/0",
                            "none (reference; median of its own 3 repetitions)");
    });
}
