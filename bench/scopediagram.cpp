// The oscilloscope diagram and its CSV export at the size every oscilloscope
// window asks for (393216 records of 4 channels):
//  - a redraw of the diagram panel at 393216 records over one at 4096 records
//    (each curve is drawn from at most four points per pixel column, so near 1),
//    both panels redrawn in turns within one run and the figure the median of
//    the rounds' ratios, so that the machine's drift between two runs cannot
//    move it; beside it the two sizes timed in runs of their own, and a
//    redraw that hands every point of the curves to the device context;
//  - the same in turns after what changes the mapped points before a redraw:
//    a zoom, a pan, a resize, and a tick of a live recording in roll mode (its
//    new records taken in from the input and the store trimmed to its
//    duration by the redraw, as while recording);
//  - redraws in turns at views that show part of each recording: zoomed in 10
//    and 100 times (each recording's time scale a tenth and a hundredth of
//    its whole view) and at the time scale of the 4096 records' whole view,
//    each starting at the middle of the recording, with nothing changed,
//    after a zoom and after a pan, against the 4096 records' whole view in the
//    same window (a redraw costs what is on screen, so near 1);
//  - the CSV export of the full store per megabyte over a plain UTF-16 write of
//    the same bytes flushed to the disk (near 1), in memory and on a disk-backed
//    folder, the rows formatted without a file beside it (what
//    the export adds to the write), and the memory the export adds at a quarter
//    and at the full store (the rows are streamed, so both stay small and alike).
// Needs an X server (run it under xvfb-run).
#include "bench/ratioreporter.h"
#include "common.wx/lmxscopedata.h"
#include "src/scope/oscilloscopediagrampanel.h"
#include "src/scope/scopeexport.h"

#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/sizer.h>
#include <wx/utils.h>
#include <wx/init.h>

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kRecords = 393216;
constexpr uint32_t kChannels = 4;
constexpr int64_t kStart = 130000000000000000;
constexpr int64_t kTicksPerRecord = 1000; // 0.1 ms
const wxSize kClient(1000, 600);

struct Recording {
    // roll: a live recording in roll mode whose duration is what the store
    // holds, its clock at the newest record's time.
    explicit Recording(uint32_t count, uint32_t storeRecords = kRecords, bool roll = false)
        : raw(storeRecords, kChannels, true), data(raw)
    {
        if (roll) {
            data.SetRollMode(true);
            data.SetDuration(storeRecords * kTicksPerRecord / 1e7);
            data.SetClock([this] { return static_cast<uint64_t>(kStart + static_cast<int64_t>(next - 1) * kTicksPerRecord); });
        }
        for (uint32_t channel = 0; channel < kChannels; ++channel) {
            data.SetChannelId(channel, channel + 1);
            data.SetChannelInfo(channel, lmx::ChannelInfo(wxString::Format(wxT("Ch%u"), channel + 1), wxT("V"), 2,
                                                          wxColour(60 * channel, 0, 255 - 60 * channel)));
        }
        Add(count);
        // The whole recording fills the ten divisions.
        data.SetTimePerDivision(count * kTicksPerRecord / 1e7 / 10);
        data.SetState(roll ? lmx::ScopeData::StateRecording : lmx::ScopeData::StateFinished);
    }

    void Add(uint32_t count)
    {
        std::vector<double> values(kChannels);
        for (uint32_t n = 0; n < count; ++n, ++next) {
            const double i = static_cast<double>(next);
            for (uint32_t channel = 0; channel < kChannels; ++channel)
                values[channel] = 4 * std::sin(i * 0.0005 + channel) + std::sin(i * 0.9);
            data.AddSampleAt(values, kStart + static_cast<int64_t>(next) * kTicksPerRecord);
        }
    }

    lm::ScopeRawData raw;
    lmx::ScopeData data;
    uint64_t next = 0;
};

std::map<uint32_t, std::unique_ptr<Recording>>& Recordings()
{
    static std::map<uint32_t, std::unique_ptr<Recording>> recordings;
    return recordings;
}

Recording& RecordingOf(uint32_t count)
{
    std::unique_ptr<Recording>& recording = Recordings()[count];
    if (!recording)
        recording = std::make_unique<Recording>(count);
    return *recording;
}

// A shown frame holding the diagram panel, laid out by a sizer as the
// oscilloscope window lays out its diagram: the panel fills the client area.
OscilloscopeDiagramPanel* PanelFor(Recording& recording)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, wxT("bench"));
    auto* panel = new OscilloscopeDiagramPanel(&recording.data, nullptr, frame);
    panel->GetTimer().Stop();
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(panel, 1, wxEXPAND | wxALL, 0);
    frame->SetSizer(sizer);
    frame->SetClientSize(kClient);
    // A page is made hidden, and a sizer lays out only shown windows.
    panel->Show();
    frame->Show();
    // The window system sizes a shown frame asynchronously; the sizer lays
    // the panel out when the frame's size arrives.
    for (int i = 0; i < 400 && panel->GetClientSize() != kClient; ++i) {
        wxTheApp->Yield(true);
        frame->Layout();
        if (panel->GetClientSize() != kClient)
            wxMilliSleep(5);
    }
    return panel;
}

// The pixels of the curves' colours in the middle of a drawn picture, where
// only the diagram is (legend texts and ground symbols share the colours).
size_t CurvePixels(const wxBitmap& bitmap, const Recording& recording)
{
    const wxImage image = bitmap.ConvertToImage();
    size_t pixels = 0;
    for (uint32_t channel = 0; channel < kChannels; ++channel) {
        const wxColour colour = recording.data.GetChannelInfo(channel).GetColour();
        for (int y = image.GetHeight() / 4; y < image.GetHeight() * 3 / 4; ++y)
            for (int x = image.GetWidth() / 4; x < image.GetWidth() * 3 / 4; ++x)
                pixels += image.GetRed(x, y) == colour.Red() && image.GetGreen(x, y) == colour.Green() &&
                          image.GetBlue(x, y) == colour.Blue();
    }
    return pixels;
}

void Redraw(benchmark::State& state)
{
    Recording& recording = RecordingOf(static_cast<uint32_t>(state.range(0)));
    OscilloscopeDiagramPanel* panel = PanelFor(recording);
    const wxSize size = panel->GetClientSize();
    wxBitmap bitmap(size.x, size.y, 24);
    wxMemoryDC dc(bitmap);
    panel->Draw(dc); // maps the records once; later redraws map nothing new
    dc.SelectObject(wxNullBitmap);
    // A panel left at its initial size draws only its background: that times nothing.
    const size_t drawn = CurvePixels(bitmap, recording);
    SetWork(state, static_cast<double>(drawn));
    if (drawn == 0) {
        state.SkipWithError(wxString::Format("the diagram drew no curve (panel %dx%d)", size.x, size.y).utf8_str());
        panel->GetParent()->Destroy();
        return;
    }
    state.counters["curve_pixels"] = static_cast<double>(drawn);
    dc.SelectObject(bitmap);
    for (auto _ : state)
        panel->Draw(dc);
    dc.SelectObject(wxNullBitmap);
    panel->GetParent()->Destroy();
}

// A panel of one recording in a frame of its own, redrawn into a bitmap of its size.
class PanelRedraw {
public:
    explicit PanelRedraw(Recording& recording)
        : m_panel(PanelFor(recording)), m_bitmap(m_panel->GetClientSize().x, m_panel->GetClientSize().y, 24)
    {
        m_dc.SelectObject(m_bitmap);
        m_panel->Draw(m_dc); // maps the records once; later redraws map nothing new
        m_dc.SelectObject(wxNullBitmap);
        m_drawn = CurvePixels(m_bitmap, recording);
        m_dc.SelectObject(m_bitmap);
    }

    ~PanelRedraw()
    {
        m_dc.SelectObject(wxNullBitmap);
        m_panel->GetParent()->Destroy();
    }

    // The curves' pixels of the first redraw; 0 when it drew none.
    size_t Drawn() const { return m_drawn; }
    wxSize Size() const { return m_panel->GetClientSize(); }
    OscilloscopeDiagramPanel& Panel() { return *m_panel; }

    // One redraw, in seconds of this thread's processor time. Out of line, so
    // that a profiler can count the timed redraws alone
    // (valgrind --tool=callgrind --toggle-collect='*PanelRedraw::TimedRedraw*').
    [[gnu::noinline]] double TimedRedraw()
    {
        const double start = ThreadSeconds();
        m_panel->Draw(m_dc);
        return ThreadSeconds() - start;
    }

private:
    OscilloscopeDiagramPanel* m_panel;
    wxBitmap m_bitmap;
    wxMemoryDC m_dc;
    size_t m_drawn = 0;
};

// Sets the work of a benchmark of both panels; a panel left at its initial
// size draws only its background, which times nothing: that is an error.
bool BothDrawCurves(benchmark::State& state, const PanelRedraw& small, const PanelRedraw& full)
{
    SetWork(state, static_cast<double>(std::min(small.Drawn(), full.Drawn())));
    if (small.Drawn() == 0 || full.Drawn() == 0) {
        const wxSize size = small.Size();
        state.SkipWithError(wxString::Format("the diagram drew no curve (panel %dx%d)", size.x, size.y).utf8_str());
        return false;
    }
    return true;
}

// Each iteration a round of small, full, full, small redraws (each returns
// its own time); the counters are the median of the rounds' ratios of full
// over small and the median times of each.
void TimeRounds(benchmark::State& state, const std::function<double()>& redrawSmall,
                const std::function<double()>& redrawFull)
{
    std::vector<double> ratios;
    std::vector<double> smallSeconds;
    std::vector<double> fullSeconds;
    for (auto _ : state) {
        const double first = redrawSmall();
        const double fullTotal = redrawFull() + redrawFull();
        const double smallTotal = first + redrawSmall();
        smallSeconds.push_back(smallTotal / 2);
        fullSeconds.push_back(fullTotal / 2);
        if (smallTotal > 0)
            ratios.push_back(fullTotal / smallTotal);
    }
    state.counters["ratio"] = Median(ratios);
    state.counters["ms_4096"] = Median(smallSeconds) * 1e3;
    state.counters["ms_393216"] = Median(fullSeconds) * 1e3;
}

// The panels of 4096 and of 393216 records redrawn in turns, each iteration a
// round of small, full, full, small: a slow spell of the machine slows both
// sizes of a round alike, and a steady drift cancels within it. The figure is
// the median of the rounds' ratios of full over small.
void RedrawInTurns(benchmark::State& state)
{
    PanelRedraw small(RecordingOf(4096));
    PanelRedraw full(RecordingOf(kRecords));
    if (!BothDrawCurves(state, small, full))
        return;
    // Warm: the first redraws after the mapping still fill caches and the heap.
    small.TimedRedraw();
    full.TimedRedraw();
    TimeRounds(state, [&] { return small.TimedRedraw(); }, [&] { return full.TimedRedraw(); });
}

// What a user does between two redraws, done to one panel and its recording;
// step counts the changes, so that one can go back and forth.
using Change = void (*)(PanelRedraw& panel, Recording& recording, int step);

// The time scale changed by 0.1 %, in and out again.
void Zoom(PanelRedraw&, Recording& recording, int step)
{
    const double factor = step % 2 == 0 ? 1.001 : 1 / 1.001;
    recording.data.SetTimePerDivision(recording.data.GetTimePerDivision() * factor);
}

// The time position moved by a hundredth of a division, right and back.
void Pan(PanelRedraw&, Recording& recording, int step)
{
    const double shift = step % 2 == 0 ? 0.01 : -0.01;
    recording.data.SetTimePosition(recording.data.GetTimePosition() + shift);
}

// The panel a pixel narrower and back again.
void Resize(PanelRedraw& panel, Recording&, int step)
{
    panel.Panel().SetSize(wxSize(kClient.x - step % 2, kClient.y));
}

// One tick of a live recording in roll mode with a full store: a tick's new
// records (100 ms at 0.1 ms) arrive in the input; the redraw takes them in and
// trims as many old ones.
void RollTick(PanelRedraw&, Recording& recording, int)
{
    recording.Add(1000);
}

// Nothing changed between two redraws.
void NoChange(PanelRedraw&, Recording&, int) {}

// What part of a recording a panel shows: zoomed in so many times against its
// whole view, or at the time scale of the 4096 records' whole view (zoom 0),
// from the recording's middle on; zoom 1 shows it whole.
void ShowView(Recording& recording, double zoom)
{
    if (zoom == 1)
        return;
    lmx::ScopeData& data = recording.data;
    const double whole = recording.next * kTicksPerRecord / 1e7 / 10;
    const double timePerDivision = zoom == 0 ? 4096 * kTicksPerRecord / 1e7 / 10 : whole / zoom;
    data.SetTimePerDivision(timePerDivision);
    data.SetTimePosition(-data.GetRecordedDuration() / 2 / timePerDivision);
}

// A recording for the changes: its own, so that the other benchmarks' keep
// their settings; in roll mode a full store.
std::unique_ptr<Recording> ChangeRecording(uint32_t records, bool roll)
{
    return std::make_unique<Recording>(records, roll ? records : kRecords, roll);
}

// The panels of 4096 and of 393216 records redrawn in turns as RedrawInTurns
// does, with the change made to each panel before each of its redraws, so
// that the mapping and the curves' reduction are timed with the drawing.
void RedrawAfterChangeInTurns(benchmark::State& state, Change change, bool roll, double zoom = 1)
{
    const std::unique_ptr<Recording> smallRecording = ChangeRecording(4096, roll);
    const std::unique_ptr<Recording> fullRecording = ChangeRecording(kRecords, roll);
    // The anchor is the 4096 records' whole view, what the user sees before zooming.
    ShowView(*fullRecording, zoom);
    PanelRedraw small(*smallRecording);
    PanelRedraw full(*fullRecording);
    if (!BothDrawCurves(state, small, full))
        return;
    int step = 0;
    const auto changedRedraw = [&step, change](PanelRedraw& panel, Recording& recording) {
        change(panel, recording, step++);
        return panel.TimedRedraw();
    };
    changedRedraw(small, *smallRecording);
    changedRedraw(full, *fullRecording);
    TimeRounds(state, [&] { return changedRedraw(small, *smallRecording); },
               [&] { return changedRedraw(full, *fullRecording); });
    // In roll mode the first record held moves on with every tick.
    state.counters["first_held"] = static_cast<double>(fullRecording->raw.GetFirstSampleIndex());
    state.counters["reduced_393216"] = static_cast<double>(fullRecording->data.GetReducedRecords());
    state.counters["reduced_4096"] = static_cast<double>(smallRecording->data.GetReducedRecords());
}

// The curves drawn from every point, as the diagram did before it reduced them.
void DrawEveryPoint(benchmark::State& state)
{
    Recording& recording = RecordingOf(static_cast<uint32_t>(state.range(0)));
    recording.data.SetDiagramSize(wxSize(kClient.x - 60, kClient.y - 100));
    recording.data.UpdatePoints();
    wxBitmap bitmap(kClient);
    wxMemoryDC dc(bitmap);
    for (auto _ : state) {
        for (uint32_t channel = 0; channel < kChannels; ++channel) {
            dc.SetPen(wxPen(recording.data.GetChannelInfo(channel).GetColour()));
            dc.DrawLines(static_cast<int>(recording.data.GetNoOfPoints()), recording.data.GetChannelPoints(channel));
        }
    }
    dc.SelectObject(wxNullBitmap);
    SetWork(state, static_cast<double>(recording.data.GetNoOfPoints()) * kChannels);
}

// Where the export writes: kInMemory (/dev/shm where the system offers it),
// where both the export and its anchor are timed on their own work, not on the
// disk, which other programs share and which the export's flush to disk before
// it replaces the file waits for; kOnDisk, a folder beside the program (in the
// build tree), where that flush is timed too, as a user's export pays it.
enum Folder : int64_t { kInMemory = 0, kOnDisk = 1 };

bool IsMemoryBacked(const std::string& folder)
{
    struct statfs info{};
    return statfs(folder.c_str(), &info) == 0 && (info.f_type == TMPFS_MAGIC || info.f_type == RAMFS_MAGIC);
}

std::string DiskFolder()
{
    char program[4096] = {};
    const ssize_t length = readlink("/proc/self/exe", program, sizeof program - 1);
    std::string folder = length > 0 ? std::string(program, static_cast<size_t>(length)) : std::string("./x");
    folder = folder.substr(0, folder.rfind('/')) + "/bench_scratch";
    mkdir(folder.c_str(), 0755);
    return folder;
}

std::string TempPath(const char* name, int64_t where = kInMemory)
{
    struct stat info{};
    std::string folder;
    if (where == kOnDisk)
        folder = DiskFolder();
    else
        folder = stat("/dev/shm", &info) == 0 && S_ISDIR(info.st_mode) ? "/dev/shm" : P_tmpdir;
    return folder + "/bench_scopediagram_" + std::to_string(getpid()) + "_" + name;
}

// A run on disk whose folder is in memory would time the wrong thing.
bool FolderAsAsked(benchmark::State& state, const std::string& path)
{
    const bool memory = IsMemoryBacked(path.substr(0, path.rfind('/')));
    if (memory == (state.range(0) == kInMemory))
        return true;
    state.SkipWithError(("the folder of " + path + (memory ? " is in memory" : " is not in memory")).c_str());
    return false;
}

void ExportCsv(benchmark::State& state)
{
    Recording& recording = RecordingOf(kRecords);
    const std::string target = TempPath("export.csv", state.range(0));
    if (!FolderAsAsked(state, target))
        return;
    const wxString path = wxString::FromUTF8(target);
    wxString error;
    for (auto _ : state) {
        if (!scope::WriteScopeCsv(recording.data, path, wxT("\t"), error))
            state.SkipWithError("the export failed");
    }
    std::ifstream written(path.utf8_string(), std::ios::binary | std::ios::ate);
    const double bytes = written ? static_cast<double>(written.tellg()) : 0.0;
    state.counters["MB"] = bytes / 1e6;
    SetWork(state, bytes);
    wxRemoveFile(path);
}

// The exported file's bytes written to a file in one piece and flushed to the
// disk: the export's floor.
void PlainUtf16Write(benchmark::State& state)
{
    Recording& recording = RecordingOf(kRecords);
    const std::string path = TempPath("plain.csv", state.range(0));
    if (!FolderAsAsked(state, path))
        return;
    wxString error;
    scope::WriteScopeCsv(recording.data, wxString::FromUTF8(path), wxT("\t"), error);
    std::string bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    for (auto _ : state) {
        // Flushed to the disk as the export flushes its file before it replaces the old one.
        std::FILE* out = std::fopen(path.c_str(), "wb");
        if (out == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size() ||
            std::fflush(out) != 0 || fsync(fileno(out)) != 0)
            state.SkipWithError("the plain write failed");
        if (out != nullptr)
            std::fclose(out);
    }
    SetWork(state, static_cast<double>(bytes.size()));
    std::remove(path.c_str());
}

// The export's rows formatted and dropped: what the export adds to the write.
void FormatCsvRows(benchmark::State& state)
{
    Recording& recording = RecordingOf(kRecords);
    const lm::ScopeRawData& raw = recording.data.GetRawData();
    double bytes = 0;
    const lmx::ScopeData::BytesSink count = [&bytes](const char*, size_t size) {
        bytes += static_cast<double>(size);
        return true;
    };
    for (auto _ : state) {
        bytes = 0;
        recording.data.WriteCsvRowsUtf16LE(raw.GetFirstSampleIndex(), raw.GetLastSampleIndex(), wxT("\t"),
                                           wxT("\""), count);
    }
    SetWork(state, bytes);
}

long MaxResidentKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The peak memory the export adds for a store of that many records, measured in
// a child process so that earlier work does not hide it; -1 on failure.
long ExportGrowthKilobytes(uint32_t records)
{
    int channel[2];
    if (pipe(channel) != 0)
        return -1;
    const pid_t child = fork();
    if (child == 0) {
        Recording recording(records);
        const long before = MaxResidentKilobytes();
        const wxString path = wxString::FromUTF8(TempPath("memory.csv"));
        wxString error;
        scope::WriteScopeCsv(recording.data, path, wxT("\t"), error);
        wxRemoveFile(path);
        const long growth = MaxResidentKilobytes() - before;
        (void)!write(channel[1], &growth, sizeof growth);
        _exit(0);
    }
    close(channel[1]);
    long growth = -1;
    if (read(channel[0], &growth, sizeof growth) != static_cast<ssize_t>(sizeof growth))
        growth = -1;
    close(channel[0]);
    waitpid(child, nullptr, 0);
    return growth;
}

BENCHMARK(RedrawInTurns)->Iterations(16)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RedrawAfterChangeInTurns, Zoom, Zoom, false)->Iterations(16)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RedrawAfterChangeInTurns, Pan, Pan, false)->Iterations(16)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RedrawAfterChangeInTurns, Resize, Resize, false)->Iterations(16)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RedrawAfterChangeInTurns, RollTick, RollTick, true)->Iterations(16)->Unit(benchmark::kMillisecond);
// The views that show part of a recording: zoom 10, 100, and 0 for the 4096 records' time scale.
BENCHMARK_CAPTURE(RedrawAfterChangeInTurns, Zoomed10_Redraw, NoChange, false, 10)
    ->Iterations(16)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RedrawAfterChangeInTurns, Zoomed10_Zoom, Zoom, false, 10)
    ->Iterations(16)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RedrawAfterChangeInTurns, Zoomed10_Pan, Pan, false, 10)->Iterations(16)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RedrawAfterChangeInTurns, Zoomed100_Redraw, NoChange, false, 100)
    ->Iterations(16)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RedrawAfterChangeInTurns, Zoomed100_Zoom, Zoom, false, 100)
    ->Iterations(16)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RedrawAfterChangeInTurns, Zoomed100_Pan, Pan, false, 100)
    ->Iterations(16)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RedrawAfterChangeInTurns, ShortScale_Redraw, NoChange, false, 0)
    ->Iterations(16)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RedrawAfterChangeInTurns, ShortScale_Zoom, Zoom, false, 0)
    ->Iterations(16)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RedrawAfterChangeInTurns, ShortScale_Pan, Pan, false, 0)
    ->Iterations(16)->Unit(benchmark::kMillisecond);
BENCHMARK(Redraw)->Arg(4096)->Arg(kRecords)->Unit(benchmark::kMillisecond);
BENCHMARK(DrawEveryPoint)->Arg(kRecords)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(1);
// The export writes on a second thread while it formats: both are timed by the
// clock, and their processor time is that of the whole process.
BENCHMARK(ExportCsv)->Arg(kInMemory)->Arg(kOnDisk)->Unit(benchmark::kMillisecond)->Iterations(3)
    ->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(PlainUtf16Write)->Arg(kInMemory)->Arg(kOnDisk)->Unit(benchmark::kMillisecond)->Iterations(3)
    ->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(FormatCsvRows)->Unit(benchmark::kMillisecond)->Iterations(3);

class BenchApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Measured before the toolkit starts, so that the child processes fork a small program.
    const long quarterGrowth = ExportGrowthKilobytes(kRecords / 4);
    const long fullGrowth = ExportGrowthKilobytes(kRecords);

    wxApp::SetInstance(new BenchApp);
    int wxArgc = 1;
    char* wxArgv[] = {argv[0], nullptr};
    if (!wxEntryStart(wxArgc, wxArgv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "cannot start the toolkit (run under xvfb-run)\n");
        return 2;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nRatios\n");
    const char* const turns = "RedrawInTurns/iterations:16";
    reporter.PrintFigure("redraw, 393216 / 4096 records, in turns", reporter.Counter(turns, "ratio"), "<= 1.2",
                         {turns});
    reporter.PrintRatio("redraw, 393216 / 4096 records, runs of their own", "Redraw/393216", "Redraw/4096",
                        "none (reference)");
    for (const char* change : {"Zoom", "Pan", "Resize", "RollTick", "Zoomed10_Redraw", "Zoomed10_Zoom",
                               "Zoomed10_Pan", "Zoomed100_Redraw", "Zoomed100_Zoom", "Zoomed100_Pan",
                               "ShortScale_Redraw", "ShortScale_Zoom", "ShortScale_Pan"}) {
        const std::string run = std::string("RedrawAfterChangeInTurns/") + change + "/iterations:16";
        reporter.PrintFigure(std::string("redraw after ") + change + ", 393216 / 4096 records, in turns",
                             reporter.Counter(run, "ratio"), "<= 1.3", {run});
        std::printf("  %.1f ms / %.1f ms, records reduced %.0f / %.0f\n", reporter.Counter(run, "ms_393216"),
                    reporter.Counter(run, "ms_4096"), reporter.Counter(run, "reduced_393216"),
                    reporter.Counter(run, "reduced_4096"));
    }
    reporter.PrintRatio("every point drawn / redraw at 393216 records", "DrawEveryPoint/393216/iterations:1",
                        "Redraw/393216", "none (reference, 1 run of its own)");
    const std::string exportCsv = "ExportCsv/0/iterations:3/process_time/real_time";
    const std::string plainWrite = "PlainUtf16Write/0/iterations:3/process_time/real_time";
    reporter.PrintRatio("CSV export / plain UTF-16 write, per MB", exportCsv, plainWrite, "< 1.5");
    reporter.PrintRatio("the same on disk (a folder beside the program)",
                        "ExportCsv/1/iterations:3/process_time/real_time",
                        "PlainUtf16Write/1/iterations:3/process_time/real_time", "< 1.5");
    reporter.PrintFigure("  the same in processor time, both threads",
                         reporter.ProcessorSeconds(exportCsv) / reporter.ProcessorSeconds(plainWrite),
                         "none (reference)", {exportCsv, plainWrite});
    reporter.PrintRatio("its rows formatted alone / plain UTF-16 write", "FormatCsvRows/iterations:3", plainWrite,
                        "none (reference)");
    const bool memoryMeasured = quarterGrowth >= 0 && fullGrowth >= 0;
    if (!memoryMeasured) {
        std::printf("%-52s   NO FIGURE: the export in a child process failed\n", "CSV export memory");
    } else {
        // At least a kilobyte each, so that an export adding nothing at a quarter still gives a figure.
        const double growth =
            static_cast<double>(std::max(fullGrowth, 1L)) / static_cast<double>(std::max(quarterGrowth, 1L));
        std::printf("CSV export adds %ld kB at %u records and %ld kB at %u records\n", quarterGrowth, kRecords / 4,
                    fullGrowth, kRecords);
        const std::string goal = "~1 (alike)";
        std::printf("%-52s %7.2fx  goal %s  %s\n", "  memory added, full / quarter store", growth, goal.c_str(),
                    reporter.Verdict(growth, goal));
    }
    Recordings().clear();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return ExitCode(reporter.Incomplete() || !memoryMeasured, reporter.Missed());
}
