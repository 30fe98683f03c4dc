// What one complete read of a drive costs in notifications: every one of the
// 481 parameter ids changes once while windows hold thousands of
// registrations. The anchor posts and delivers as many bare events, the least
// any notification by posted events can cost.
#include "ratioreporter.h"
#include "tests/support/testfamilydocument.h"

#include <wx/app.h>
#include <wx/textctrl.h>

#include <memory>
#include <vector>

namespace {

constexpr lmx::ParameterId kFirstId = 0x20000;
constexpr int kIds = 481;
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

// Every window registers for every id: kWindows * kIds registrations.
void CompleteReadNotifications(benchmark::State& state)
{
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

BENCHMARK(CompleteReadNotifications)->Unit(benchmark::kMillisecond);
BENCHMARK(BarePostedEvents)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, [](const RatioReporter& reporter) {
        std::printf("\nRatio\n");
        reporter.PrintRatio("complete read notifications vs bare posts", "CompleteReadNotifications",
                            "BarePostedEvents", "<= 3");
    });
}
