// What exporting a parameter grid as CSV costs: the administration list of
// 500, 1,000 and 2,000 parameters (about 25 fields per row) written to a file.
// Two figures, both measured in the same run: the cost per row of the longest
// list against the shortest (linear growth stays near 1), and the export of
// 2,000 rows against writing the same field texts straight through the CSV
// writer (the cost of reading and formatting the cells).
//
// The grid is a window: run under an X server (xvfb-run bench_parametergridcsv).
#include "ratioreporter.h"
#include "src/base/appservices.h"
#include "src/paramviews/parametergrid.h"
#include "tests/support/testfamilydocument.h"

#include "common.wx/lmxcsvfile.h"
#include "common.wx/lmxcsvstring.h"

#include <wx/app.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/frame.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr auto kAssign = lmx::PropertyMap::SetMode::AssignOrCreate;

void FillDocument(lmtest::TestFamilyDocument& doc, int count)
{
    InverterParameterObjectVector& vector = *doc.GetParameterVector();
    for (int i = 0; i < count; ++i) {
        const lmx::ParameterId id = 0x20000 + static_cast<lmx::ParameterId>(i) + 1;
        vector.Create(id, nullptr);
        vector.SetProperty(id, wxT("filter_group"), lm::Variant(int32_t(1 + i % 8)), kAssign, nullptr);
        vector.SetProperty(id, wxT("group"), lm::Variant(int32_t(1 + i % 8)), kAssign, nullptr);
        vector.SetProperty(id, wxT("group_index"), lm::Variant(int32_t(i)), kAssign, nullptr);
        vector.SetProperty(id, wxT("index"), lm::Variant(int32_t(i)), kAssign, nullptr);
        vector.SetProperty(id, wxT("label"), lm::Variant(L"Parameter, with a comma"), kAssign, nullptr);
        vector.SetProperty(id, wxT("unit"), lm::Variant(L"Hz"), kAssign, nullptr);
        vector.SetProperty(id, wxT("limit_lo"), lm::Variant(0.0), kAssign, nullptr);
        vector.SetProperty(id, wxT("limit_hi"), lm::Variant(100000.0), kAssign, nullptr);
        vector.SetProperty(id, wxT("value"), lm::Variant(1234.5 + i), kAssign, nullptr);
        vector.SetProperty(id, wxT("value_2"), lm::Variant(double(i % 120)), kAssign, nullptr);
    }
}

wxString BenchFile()
{
    return wxFileName::CreateTempFileName(wxT("lmcsvbench"));
}

struct GridHost {
    explicit GridHost(int count)
    {
        SetAccessLevel(5);
        FillDocument(doc, count);
        frame = new wxFrame(nullptr, wxID_ANY, wxT("bench"), wxDefaultPosition, wxSize(800, 600));
        grid = new ParameterGrid(frame, wxID_ANY);
        grid->InitParAdmin(&doc, -1);
    }
    ~GridHost()
    {
        grid->SetDocument(nullptr);
        frame->Destroy();
    }
    lmtest::TestFamilyDocument doc;
    wxFrame* frame;
    ParameterGrid* grid;
};

void ExportGrid(benchmark::State& state)
{
    GridHost host(static_cast<int>(state.range(0)));
    const wxString path = BenchFile();
    bool written = false;
    for (auto _ : state)
        written = host.grid->WriteCsv(path, wxT(","));
    state.counters["rows"] = double(host.grid->GetNumberRows());
    state.counters["columns"] = double(host.grid->GetNumberCols());
    SetWork(state, written ? double(host.grid->GetNumberRows()) : 0.0);
    wxRemoveFile(path);
}

// The anchor: the same field texts, already made, written through the CSV writer.
void WriteSameFields(benchmark::State& state)
{
    GridHost host(static_cast<int>(state.range(0)));
    const wxString path = BenchFile();
    host.grid->WriteCsv(path, wxT(","));
    // The fields of the grid's own file, read back.
    std::vector<wxArrayString> fields;
    {
        wxFFile file(path, wxT("rb"));
        wxString text;
        file.ReadAll(&text, wxMBConvUTF16LE());
        if (text.StartsWith(wxString(wxUniChar(0xFEFF))))
            text.Remove(0, 1);
        for (const wxString& line : wxSplit(text, wxT('\n'), wxT('\0'))) {
            if (line.empty())
                continue;
            wxArrayString row;
            lmx::CsvString::Split(line.BeforeLast(wxT('\r')), row, wxT(","), lmx::DefaultCsvQuote());
            fields.push_back(row);
        }
    }
    for (auto _ : state) {
        lmx::CsvFileSequential csv;
        csv.Create(path);
        csv.SetSeparator(wxT(","));
        for (const auto& row : fields) {
            for (const wxString& field : row)
                csv.AddField(field);
            csv.NewLine();
        }
        benchmark::DoNotOptimize(csv.Close());
    }
    SetWork(state, double(fields.size()));
    wxRemoveFile(path);
}

BENCHMARK(ExportGrid)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(WriteSameFields)->Arg(2000)->Unit(benchmark::kMillisecond);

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
    KeepFreedMemoryInProcess();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double perRow500 = reporter.Seconds("ExportGrid/500") / 500;
    const double perRow2000 = reporter.Seconds("ExportGrid/2000") / 2000;
    std::printf("\nRatios\n");
    reporter.PrintFigure("export, cost per row at 2000 vs at 500", perRow500 > 0 ? perRow2000 / perRow500 : 0,
                         "< 1.5 (linear)", {"ExportGrid/500", "ExportGrid/2000"});
    reporter.PrintRatio("export vs writing the same fields", "ExportGrid/2000", "WriteSameFields/2000",
                        "none (reference)");
    benchmark::Shutdown();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return reporter.ExitCode();
}
