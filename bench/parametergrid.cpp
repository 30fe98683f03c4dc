// What rebuilding the parameter grid's rows costs as lists grow: 500, 1,000
// and 2,000 parameters listed anew. The figure is the cost per row of the
// longest list against that of the shortest, measured in the same run: a
// rebuild that grows linearly stays near 1.
//
// The grid is a window: run under an X server (xvfb-run bench_parametergrid).
#include "ratioreporter.h"
#include "src/paramviews/parametergrid.h"
#include "src/shell/appservices.h"
#include "tests/support/testfamilydocument.h"

#include <wx/app.h>
#include <wx/frame.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

constexpr auto kAssign = lmx::PropertyMap::SetMode::AssignOrCreate;

void FillDocument(lmtest::TestFamilyDocument& doc, int count)
{
    InverterParameterObjectVector& vector = *doc.GetParameterVector();
    for (int i = 0; i < count; ++i) {
        const lmx::ParameterId id = 0x20000 + static_cast<lmx::ParameterId>(i) + 1;
        vector.Create(id, nullptr);
        vector.SetProperty(id, wxT("filter_group"), lm::Variant(int32_t(1 + i % 8)), kAssign, nullptr);
        vector.SetProperty(id, wxT("group_index"), lm::Variant(int32_t(i)), kAssign, nullptr);
        vector.SetProperty(id, wxT("label"), lm::Variant(L"Parameter"), kAssign, nullptr);
        vector.SetProperty(id, wxT("unit"), lm::Variant(L"Hz"), kAssign, nullptr);
        vector.SetProperty(id, wxT("limit_hi"), lm::Variant(100.0), kAssign, nullptr);
        vector.SetProperty(id, wxT("value"), lm::Variant(double(i % 150)), kAssign, nullptr);
        vector.SetProperty(id, wxT("value_2"), lm::Variant(double(i % 120)), kAssign, nullptr);
    }
}

void RebuildRows(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    SetAccessLevel(3);
    lmtest::TestFamilyDocument doc;
    FillDocument(doc, count);
    auto* frame = new wxFrame(nullptr, wxID_ANY, wxT("bench"), wxDefaultPosition, wxSize(800, 600));
    auto* grid = new ParameterGrid(frame, wxID_ANY);
    frame->Show();
    for (auto _ : state)
        grid->InitParValue(&doc, -1);
    state.counters["rows"] = double(grid->GetNumberRows());
    grid->SetDocument(nullptr);
    frame->Destroy();
}

BENCHMARK(RebuildRows)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    wxApp::SetInstance(new wxApp);
    int wxArgc = 1;
    char* wxArgv[] = {argv[0], nullptr};
    if (!wxEntryStart(wxArgc, wxArgv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "cannot start the wx application (is DISPLAY set?)\n");
        return 2;
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double perRow500 = reporter.Seconds("RebuildRows/500") / 500;
    const double perRow2000 = reporter.Seconds("RebuildRows/2000") / 2000;
    if (perRow500 > 0 && perRow2000 > 0)
        std::printf("\nRatio (goal: below 1.5, linear growth)\n%-44s %7.2fx\n", "cost per row at 2000 vs at 500",
                    perRow2000 / perRow500);
    benchmark::Shutdown();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return 0;
}
