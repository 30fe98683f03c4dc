// What one complete read of a drive costs in notifications: every one of the
// parameter ids (481, as the tests' drive lists, and 500 to 4000 as larger
// drives do) changes once while ten windows each hold a registration for every
// id. A notification that searched all registrations would grow with the
// square of the ids: the figures with a goal are the cost per id at 4000 ids
// against 500, for the read and for the windows' registering. Beside them, for
// reference only, as many bare posted events: the document queues a small
// record per delivery and posts one call per pass of the event loop for all of
// them, while the bare events clone a toolkit event per delivery, so they are
// no anchor of the same work (they cost more, and grow per id themselves).
#include "ratioreporter.h"
#include "tests/support/testfamilydocument.h"

#include <wx/app.h>
#include <wx/textctrl.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr lmx::ParameterId kFirstId = 0x20000;
// Windows that each show a share of the parameters, as grids and control items do.
constexpr int kWindows = 10;

class CountingHandler : public wxEvtHandler {
public:
    CountingHandler()
    {
        Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { ++count; });
    }
    long count = 0;
};

void DeliverAll()
{
    wxAppConsole* app = wxAppConsole::GetInstance();
    while (app->HasPendingEvents())
        app->ProcessPendingEvents();
}

// Every window registers for every id: kWindows * ids registrations.
void CompleteReadNotifications(benchmark::State& state)
{
    const int kIds = static_cast<int>(state.range(0));
    lmtest::TestFamilyDocument doc;
    std::vector<std::unique_ptr<CountingHandler>> windows;
    for (int w = 0; w < kWindows; ++w) {
        windows.push_back(std::make_unique<CountingHandler>());
        for (int i = 0; i < kIds; ++i)
            doc.RegisterListener(windows.back().get(), 6001, kFirstId + i);
    }
    for (auto _ : state) {
        for (int i = 0; i < kIds; ++i)
            doc.NotifyParameterChanged(kFirstId + i);
        DeliverAll();
    }
    state.counters["registrations"] = double(doc.GetListeners().size());
    long delivered = 0;
    for (const auto& window : windows)
        delivered += window->count;
    SetWork(state, double(delivered));
}

void BarePostedEvents(benchmark::State& state)
{
    const int kIds = static_cast<int>(state.range(0));
    std::vector<std::unique_ptr<CountingHandler>> windows;
    for (int w = 0; w < kWindows; ++w)
        windows.push_back(std::make_unique<CountingHandler>());
    for (auto _ : state) {
        for (int i = 0; i < kIds; ++i) {
            for (auto& window : windows) {
                wxCommandEvent event(wxEVT_TEXT_ENTER, 6001);
                event.SetInt(kFirstId + i);
                window->AddPendingEvent(event);
            }
        }
        DeliverAll();
    }
    long delivered = 0;
    for (const auto& window : windows)
        delivered += window->count;
    SetWork(state, double(delivered));
}

// The windows open (each registers for every id) and close again.
void RegisterAndUnregisterWindows(benchmark::State& state)
{
    const int ids = static_cast<int>(state.range(0));
    lmtest::TestFamilyDocument doc;
    std::vector<std::unique_ptr<CountingHandler>> windows;
    for (int w = 0; w < kWindows; ++w)
        windows.push_back(std::make_unique<CountingHandler>());
    size_t registered = 0;
    for (auto _ : state) {
        for (auto& window : windows) {
            for (int i = 0; i < ids; ++i)
                doc.RegisterListener(window.get(), 6001, kFirstId + i);
        }
        registered = doc.GetListeners().size();
        for (auto& window : windows)
            doc.UnregisterListener(window.get());
    }
    SetWork(state, double(registered));
}

constexpr int kSizes[] = {481, 500, 1000, 2000, 4000};

void Sizes(benchmark::internal::Benchmark* benchmark)
{
    for (int ids : kSizes)
        benchmark->Arg(ids);
    benchmark->Unit(benchmark::kMillisecond);
}

BENCHMARK(CompleteReadNotifications)->Apply(Sizes);
BENCHMARK(BarePostedEvents)->Apply(Sizes);
BENCHMARK(RegisterAndUnregisterWindows)->Arg(500)->Arg(4000)->Unit(benchmark::kMillisecond);

std::string Run(const char* benchmark, int ids)
{
    return std::string(benchmark) + "/" + std::to_string(ids);
}

// The cost per id at 4000 ids over that at 500.
void PrintPerIdGrowth(const RatioReporter& reporter, const std::string& what, const char* benchmark,
                      const char* goal = "<= 1.3 (flat)")
{
    const std::string small = Run(benchmark, 500);
    const std::string large = Run(benchmark, 4000);
    const double perIdSmall = reporter.Seconds(small) / 500;
    const double perIdLarge = reporter.Seconds(large) / 4000;
    reporter.PrintFigure(what, perIdSmall > 0 ? perIdLarge / perIdSmall : 0, goal, {small, large});
}

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, [](const RatioReporter& reporter) {
        std::printf("\nRatios\n");
        for (int ids : kSizes) {
            reporter.PrintRatio("complete read notifications vs bare posts, " + std::to_string(ids) + " ids",
                                Run("CompleteReadNotifications", ids), Run("BarePostedEvents", ids),
                                "none (reference)");
        }
        PrintPerIdGrowth(reporter, "complete read notifications, per id 4000 / 500 ids", "CompleteReadNotifications");
        PrintPerIdGrowth(reporter, "bare posts, per id 4000 / 500 ids", "BarePostedEvents", "none (reference)");
        PrintPerIdGrowth(reporter, "registering and unregistering, per id 4000 / 500", "RegisterAndUnregisterWindows");
    });
}
