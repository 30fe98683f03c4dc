// The oscilloscope model and file at the size every oscilloscope window asks
// for (393216 records of 4 channels):
//  - mapping per diagram tick while the store fills: the cost of a tick at 90 %
//    full over that at 10 % full (only new records are mapped, so near 1);
//  - the scope file's XML text (about 33 MB at full size) written and read at
//    full and at quarter size (linear, so near 4), and our parse of the full
//    text beside pugixml parsing the same text.
#include "bench/pugixmlanchor.h"
#include "bench/ratioreporter.h"
#include "common.wx/lmxscopefile.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <malloc.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kRecords = 393216;
constexpr uint32_t kChannels = 4;
// One diagram tick of 100 ms at a sample interval of 0.1 ms.
constexpr int kRecordsPerTick = 1000;
// Ticks measured per run: 9 % of the store, so 10 % and 90 % stay apart.
constexpr int kTicks = 35;
constexpr int64_t kStart = 130000000000000000;
constexpr int64_t kTicksPerRecord = 1000; // 0.1 ms

struct Recording {
    explicit Recording(bool withInput) : raw(kRecords, kChannels, withInput), data(raw)
    {
        for (uint32_t channel = 0; channel < kChannels; ++channel)
            data.SetChannelId(channel, channel + 1);
        data.SetDiagramSize(wxSize(800, 400));
        data.SetTimePerDivision(kRecords * kTicksPerRecord / 1e7 / 10);
    }

    void Add(int64_t count)
    {
        std::vector<double> values(kChannels);
        for (int64_t i = 0; i < count; ++i, ++next) {
            for (uint32_t channel = 0; channel < kChannels; ++channel)
                values[channel] = std::sin(next * 0.001 + channel) * 10;
            data.AddSampleAt(values, kStart + next * kTicksPerRecord);
        }
    }

    lm::ScopeRawData raw;
    lmx::ScopeData data;
    int64_t next = 0;
};

void UpdatePointsPerTick(benchmark::State& state)
{
    Recording recording(true);
    recording.Add(kRecords * state.range(0) / 100);
    recording.data.UpdatePoints();
    for (auto _ : state) {
        state.PauseTiming();
        recording.Add(kRecordsPerTick);
        state.ResumeTiming();
        benchmark::DoNotOptimize(recording.data.UpdatePoints());
    }
    SetWork(state, recording.data.GetNoOfPoints());
}

// A store filled directly, as the file reader fills it.
std::unique_ptr<Recording> FilledRecording(uint32_t records)
{
    auto recording = std::make_unique<Recording>(false);
    lm::ScopeSampleBuffer& store = recording->raw.GetStore();
    uint64_t* word = store.GetData();
    for (uint32_t k = 0; k < records; ++k) {
        *word++ = static_cast<uint64_t>(kStart + k * kTicksPerRecord);
        for (uint32_t channel = 0; channel < kChannels; ++channel) {
            const double value = std::sin(k * 0.001 + channel) * 10;
            std::memcpy(word++, &value, sizeof value);
        }
    }
    store.SetNoOfSamples(records);
    return recording;
}

// Each file benchmark runs its work once untimed first: the first run of the
// large text would otherwise time the growth of the process's heap.
template <class Work>
void Timed(benchmark::State& state, Work work)
{
    work();
    for (auto _ : state)
        work();
}

uint32_t RecordsFor(const benchmark::State& state) { return kRecords / static_cast<uint32_t>(state.range(0)); }

const std::wstring& ScopeText(uint32_t records)
{
    static std::map<uint32_t, std::wstring> texts;
    auto it = texts.find(records);
    if (it == texts.end()) {
        lmx::XmlNode root = lmx::XmlNode::CreateTopNode(L"Doc");
        lmx::WriteScopeXml(root, FilledRecording(records)->data);
        it = texts.emplace(records, std::wstring(root.CreateText(true).get())).first;
    }
    return it->second;
}

void WriteScopeFile(benchmark::State& state)
{
    const std::unique_ptr<Recording> recording = FilledRecording(RecordsFor(state));
    size_t written = 0;
    Timed(state, [&] {
        lmx::XmlNode root = lmx::XmlNode::CreateTopNode(L"Doc");
        lmx::WriteScopeXml(root, recording->data);
        int32_t length = 0;
        benchmark::DoNotOptimize(root.CreateText(true, &length));
        written = static_cast<size_t>(length);
    });
    SetWork(state, static_cast<double>(written));
}

void ReadScopeFile(benchmark::State& state)
{
    const std::wstring& text = ScopeText(RecordsFor(state));
    state.counters["MB"] = text.size() / 1e6;
    Recording recording(false);
    Timed(state, [&] {
        const lmx::XmlNode root = lmx::XmlNode::ParseString(text.c_str());
        if (!lmx::ReadScopeXml(root, recording.data))
            state.SkipWithError("the scope file was not read");
    });
    SetWork(state, recording.data.GetNoOfSamples());
}

void ParseOurs(benchmark::State& state)
{
    const std::wstring& text = ScopeText(RecordsFor(state));
    bool parsed = false;
    Timed(state, [&] {
        // As the program parses a file it read: its length is known.
        lmx::XmlNode root = lmx::XmlNode::ParseString(text.c_str(), text.size(), nullptr);
        parsed = !root.IsEmpty() && root.CountChildNodes() > 0;
        benchmark::DoNotOptimize(root);
    });
    SetWork(state, parsed ? static_cast<double>(text.size()) : 0.0);
}

void ParsePugi(benchmark::State& state)
{
    const std::wstring& text = ScopeText(RecordsFor(state));
    bool parsed = false;
    Timed(state, [&] {
        pugi::xml_document document;
        parsed = PugiParseWide(document, text) && document.first_child();
        benchmark::DoNotOptimize(document);
    });
    SetWork(state, parsed ? static_cast<double>(text.size()) : 0.0);
}

// The same document's UTF-8 text, which pugixml reads without converting.
void ParsePugiUtf8(benchmark::State& state)
{
    const std::wstring& wide = ScopeText(RecordsFor(state));
    const std::string text = Utf8Of(wide);
    bool parsed = false;
    Timed(state, [&] {
        pugi::xml_document document;
        parsed = PugiParseUtf8(document, text) && document.first_child();
        benchmark::DoNotOptimize(document);
    });
    // The work is counted in the wide text's characters, as for the other parses.
    SetWork(state, parsed ? static_cast<double>(wide.size()) : 0.0);
}

// Parses the text once; false when it gave no tree.
using ParseOnce = bool (*)(const std::wstring& text);

bool ParseOnceOurs(const std::wstring& text)
{
    const lmx::XmlNode root = lmx::XmlNode::ParseString(text.c_str(), text.size(), nullptr);
    return !root.IsEmpty() && root.CountChildNodes() > 0;
}

bool ParseOncePugi(const std::wstring& text)
{
    pugi::xml_document document;
    return document.load_buffer(text.data(), text.size() * sizeof(wchar_t), pugi::parse_default,
                                pugi::encoding_wchar) &&
           document.first_child();
}

// The full and the quarter text parsed in turns, a round being full then
// quarter. Run on their own, the quarter text stays in the processor's cache
// from one repetition to the next and the full one does not, which a large
// cache turns into a growth of eight or more for either parser; in turns,
// each parse finds its text out of the cache, as the program does after
// reading a file, and the figure (the median of the rounds' ratios) shows
// what the parse itself adds as the text grows.
void ParseInTurns(benchmark::State& state, ParseOnce parse)
{
    const std::wstring& full = ScopeText(kRecords);
    const std::wstring& quarter = ScopeText(kRecords / 4);
    bool parsed = parse(full) && parse(quarter);
    std::vector<double> ratios;
    for (auto _ : state) {
        double start = ThreadSeconds();
        parsed = parse(full) && parsed;
        const double fullSeconds = ThreadSeconds() - start;
        start = ThreadSeconds();
        parsed = parse(quarter) && parsed;
        const double quarterSeconds = ThreadSeconds() - start;
        if (quarterSeconds > 0)
            ratios.push_back(fullSeconds / quarterSeconds);
    }
    state.counters["ratio"] = Median(ratios);
    SetWork(state, parsed ? static_cast<double>(full.size() + quarter.size()) : 0.0);
}

BENCHMARK(UpdatePointsPerTick)->Arg(10)->Arg(90)->Iterations(kTicks)->Unit(benchmark::kMicrosecond);
BENCHMARK(WriteScopeFile)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadScopeFile)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(ParseOurs)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(ParsePugi)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(ParsePugiUtf8)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ParseInTurns, Ours, ParseOnceOurs)->Iterations(8)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ParseInTurns, Pugi, ParseOncePugi)->Iterations(8)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The full-size text is a single attribute of over 100 MB. Blocks that
    // large would each come from fresh pages of the kernel, and what the
    // figures then show is the cost of a page fault on this machine; kept
    // in the heap, they show the code's own work.
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    return RunBenchmarks(argc, argv, [](const RatioReporter& reporter) {
        std::printf("\nRatios\n");
        reporter.PrintRatio("mapping per tick, 90 % / 10 % full", "UpdatePointsPerTick/90/iterations:35",
                            "UpdatePointsPerTick/10/iterations:35", "~1");
        reporter.PrintRatio("write, full / quarter size", "WriteScopeFile/1", "WriteScopeFile/4", "~4 (linear)");
        reporter.PrintRatio("read, full / quarter size", "ReadScopeFile/1", "ReadScopeFile/4", "~4 (linear)");
        const char* const oursInTurns = "ParseInTurns/Ours/iterations:8";
        const char* const pugiInTurns = "ParseInTurns/Pugi/iterations:8";
        reporter.PrintFigure("parse, full / quarter size, in turns", reporter.Counter(oursInTurns, "ratio"),
                             "~4 (linear)", {oursInTurns});
        reporter.PrintFigure("  pugixml's, in turns", reporter.Counter(pugiInTurns, "ratio"), "none (reference)",
                             {pugiInTurns});
        reporter.PrintRatio("parse, full / quarter size, runs of their own", "ParseOurs/1", "ParseOurs/4",
                            "none (reference)");
        reporter.PrintRatio("parse of the full text vs pugixml, wide text", "ParseOurs/1", "ParsePugi/1", "<= 1.5");
        reporter.PrintRatio("parse of the quarter text vs pugixml, wide text", "ParseOurs/4", "ParsePugi/4",
                            "<= 1.5");
        // pugixml's own UTF-8 parse, with no conversion, is the fair anchor of a parser's own work.
        reporter.PrintRatio("parse of the full text vs pugixml, UTF-8 text", "ParseOurs/1", "ParsePugiUtf8/1", "<= 2");
        reporter.PrintRatio("parse of the quarter text vs pugixml, UTF-8 text", "ParseOurs/4", "ParsePugiUtf8/4",
                            "<= 2");
    });
}
