// A device-sized parameter vector (3,000 parameters x 20 properties of every
// value type) to parameter-list XML text and back, at that size and ten times
// it. Prints the time per parameter at both sizes (a linear reader keeps it
// flat) and each figure as a ratio to pugixml on the same text: the reads to
// its parse, the writes to its write, each of the wide text (with pugixml's
// conversion to and from UTF-8) and of the same document's UTF-8 text. Beside
// the lookup of every id, a bare read of one place per id of an array as large
// as the lookup's table shows what the cache alone adds at x10.
#include "bench/pugixmlanchor.h"
#include "bench/ratioreporter.h"
#include "common.wx/lmxparameterxml.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kParameters = 3000;
constexpr int kProperties = 20;

lm::Variant ValueFor(int parameter, int key)
{
    const int n = parameter * kProperties + key;
    switch (key % 14) {
    case 0: return lm::Variant();
    case 1: return lm::Variant(n % 2 == 0);
    case 2: return lm::Variant(static_cast<int8_t>(n % 100));
    case 3: return lm::Variant(static_cast<uint8_t>(n % 200));
    case 4: return lm::Variant(static_cast<int16_t>(-(n % 30000)));
    case 5: return lm::Variant(static_cast<uint16_t>(n % 60000));
    case 6: return lm::Variant(static_cast<int32_t>(-n));
    case 7: return lm::Variant(static_cast<uint32_t>(n) * 7u);
    case 8: return lm::Variant(static_cast<int64_t>(n) * -1000000007LL);
    case 9: return lm::Variant(static_cast<uint64_t>(n) * 3000000019ULL);
    case 10: return lm::Variant(static_cast<float>(n) / 3.0f);
    case 11: return lm::Variant(n / 7.0);
    case 12: return lm::Variant(L"text <with> \"marks\" & " + std::to_wstring(n));
    default: return lm::Variant(std::to_wstring(n));
    }
}

// Ids spread over several groups, in the order a device lists them.
const lmx::ParameterObjectVector& Vector(int scale)
{
    static std::map<int, std::unique_ptr<lmx::ParameterObjectVector>> vectors;
    auto& slot = vectors[scale];
    if (!slot) {
        slot = std::make_unique<lmx::ParameterObjectVector>();
        for (int p = 0; p < kParameters * scale; ++p) {
            const lmx::ParameterId id = (0x20000u + static_cast<lmx::ParameterId>(p % 4) * 0x10000u) + p / 4;
            slot->Create(id, nullptr);
            for (int k = 0; k < kProperties; ++k)
                slot->SetProperty(id, wxString::Format(wxT("key%02d"), k), ValueFor(p, k),
                                  lmx::PropertyMap::SetMode::AssignOrCreate, nullptr);
        }
    }
    return *slot;
}

// The program's path for files: the list streamed into the open root element;
// the file is encoded straight from the writer's text.
lmx::XmlWriter StreamText(const lmx::ParameterObjectVector& vector)
{
    const lmx::XmlNode root = lmx::XmlNode::CreateTopNode(L"device");
    lmx::XmlWriter writer(true);
    root.WriteOpenTo(writer);
    lmx::WriteParameterObjectVectorXML(writer, vector, nullptr);
    writer.EndAll();
    return writer;
}

std::wstring WriteText(const lmx::ParameterObjectVector& vector) { return std::wstring(StreamText(vector).GetText()); }

const std::wstring& Text(int scale)
{
    static std::map<int, std::wstring> texts;
    auto it = texts.find(scale);
    if (it == texts.end())
        it = texts.emplace(scale, WriteText(Vector(scale))).first;
    return it->second;
}

// Also the run's work: the parameters handled per iteration (none when the work came out empty).
void SetPerParameter(benchmark::State& state, int scale, size_t handled)
{
    SetWork(state, static_cast<double>(handled));
    state.counters["per_parameter"] = benchmark::Counter(static_cast<double>(kParameters * scale),
                                                         benchmark::Counter::kIsIterationInvariantRate |
                                                             benchmark::Counter::kInvert);
}

void VectorToXml(benchmark::State& state)
{
    const int scale = static_cast<int>(state.range(0));
    const lmx::ParameterObjectVector& vector = Vector(scale);
    size_t written = 0;
    TimedAfterWarmUp(state, [&vector, &written] {
        const lmx::XmlWriter writer = StreamText(vector);
        benchmark::DoNotOptimize(writer.GetText().data());
        written = writer.GetText().empty() ? 0 : vector.GetCount();
    });
    SetPerParameter(state, scale, written);
}

void XmlToVector(benchmark::State& state)
{
    const int scale = static_cast<int>(state.range(0));
    const std::wstring& text = Text(scale);
    // The program's path for files: the list read while the document is parsed.
    size_t read = 0;
    TimedAfterWarmUp(state, [&text, &read] {
        lmx::ParameterObjectVector vector;
        lmx::ParameterListReader list(vector);
        const lmx::XmlNode root = lmx::XmlNode::ParseString(text.c_str(), L"device", nullptr, list.Streamed());
        list.Finish(root);
        read = vector.GetCount();
        benchmark::DoNotOptimize(read);
    });
    SetPerParameter(state, scale, read);
}

void ParsePugi(benchmark::State& state)
{
    const int scale = static_cast<int>(state.range(0));
    const std::wstring& text = Text(scale);
    bool parsed = false;
    TimedAfterWarmUp(state, [&text, &parsed] {
        pugi::xml_document document;
        parsed = PugiParseWide(document, text) && document.first_child();
        benchmark::DoNotOptimize(parsed);
    });
    SetPerParameter(state, scale, parsed ? Vector(scale).GetCount() : 0);
}

// The same document's UTF-8 text, which pugixml reads without converting.
void ParsePugiUtf8(benchmark::State& state)
{
    const int scale = static_cast<int>(state.range(0));
    const std::string text = Utf8Of(Text(scale));
    bool parsed = false;
    TimedAfterWarmUp(state, [&text, &parsed] {
        pugi::xml_document document;
        parsed = PugiParseUtf8(document, text) && document.first_child();
        benchmark::DoNotOptimize(parsed);
    });
    SetPerParameter(state, scale, parsed ? Vector(scale).GetCount() : 0);
}

// The write anchors: pugixml writing the tree of the same text as wide text
// (converted from its UTF-8 nodes) and as UTF-8.
template <std::string (*Write)(const pugi::xml_document&)>
void WritePugiAs(benchmark::State& state)
{
    const int scale = static_cast<int>(state.range(0));
    const std::wstring& text = Text(scale);
    pugi::xml_document document;
    PugiParseWide(document, text);
    size_t bytes = 0;
    TimedAfterWarmUp(state, [&document, &bytes] {
        const std::string written = Write(document);
        bytes = written.size();
        benchmark::DoNotOptimize(written.data());
    });
    SetPerParameter(state, scale, bytes > 0 ? Vector(scale).GetCount() : 0);
}

void WritePugi(benchmark::State& state)
{
    WritePugiAs<PugiWriteWide>(state);
}

void WritePugiUtf8(benchmark::State& state)
{
    WritePugiAs<PugiWriteUtf8>(state);
}

// Every id of the vector looked up once, in a scattered order.
// Every id of the vector once, in an order that jumps through it.
lmx::ParameterIdList ScatteredIds(const lmx::ParameterObjectVector& vector)
{
    const size_t count = vector.GetCount();
    lmx::ParameterIdList ids;
    for (size_t i = 0; i < count; ++i)
        ids.push_back(vector.GetIdAt((i * 7919) % count));
    return ids;
}

void FindEveryId(benchmark::State& state)
{
    const int scale = static_cast<int>(state.range(0));
    const lmx::ParameterObjectVector& vector = Vector(scale);
    const lmx::ParameterIdList ids = ScatteredIds(vector);
    size_t found = 0;
    for (auto _ : state) {
        found = 0;
        for (lmx::ParameterId id : ids)
            found += vector.Find(id) != nullptr;
        benchmark::DoNotOptimize(found);
    }
    SetPerParameter(state, scale, found);
}

// The lookups' anchor: per id one read of a 16-byte place of a plain array as
// large as the vector's index (twice the ids, rounded up to a power of two), at
// a place spread over it as the index spreads ids. Neither searches; what this
// costs more per id at x10 than at x1 is the processor's cache missing a
// larger table, which a lookup of any table of that many ids pays as well.
void ReadScattered(benchmark::State& state)
{
    const int scale = static_cast<int>(state.range(0));
    const lmx::ParameterObjectVector& vector = Vector(scale);
    const size_t count = vector.GetCount();
    unsigned bits = 4;
    while ((size_t(1) << bits) < count * 2)
        ++bits;
    struct Place {
        uint64_t id;
        const void* object;
    };
    std::vector<Place> table(size_t(1) << bits);
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = Place{i + 1, &table[i]};
    const lmx::ParameterIdList ids = ScatteredIds(vector);
    size_t read = 0;
    for (auto _ : state) {
        read = 0;
        for (lmx::ParameterId id : ids)
            read += table[(static_cast<uint64_t>(id) * 0x9E3779B97F4A7C15ull) >> (64 - bits)].id != 0;
        benchmark::DoNotOptimize(read);
    }
    SetPerParameter(state, scale, read);
}

BENCHMARK(FindEveryId)->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond);
BENCHMARK(ReadScattered)->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond);
BENCHMARK(VectorToXml)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(XmlToVector)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(ParsePugi)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(WritePugi)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(ParsePugiUtf8)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(WritePugiUtf8)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, [](const RatioReporter& reporter) {
        std::printf("\nTime per parameter, x10 over x1 (linear: the same at both sizes)\n");
        const auto growth = [&reporter](const char* name) {
            const std::string small = std::string(name) + "/1";
            const std::string large = std::string(name) + "/10";
            const double perSmall = reporter.Seconds(small) / kParameters;
            const double perLarge = reporter.Seconds(large) / (kParameters * 10);
            if (perSmall > 0 && perLarge > 0)
                std::printf("%-13s %8.4f us at x1  %8.4f us at x10\n", name, perSmall * 1e6, perLarge * 1e6);
            return perSmall > 0 ? perLarge / perSmall : 0;
        };
        for (const char* name : {"VectorToXml", "XmlToVector", "ParsePugi", "WritePugi"})
            reporter.PrintFigure(std::string(name) + ", per parameter x10 / x1", growth(name), "~1 (linear)",
                                 {std::string(name) + "/1", std::string(name) + "/10"});
        // A lookup touches a place of a table that grows with the ids; the bare
        // scattered read of an array that large shows what the cache alone adds at x10.
        const std::vector<std::string> lookupRuns = {"FindEveryId/1", "FindEveryId/10"};
        const std::vector<std::string> anchorRuns = {"ReadScattered/1", "ReadScattered/10"};
        reporter.PrintFigure("FindEveryId, per parameter x10 / x1", growth("FindEveryId"), "~1 (flat lookup)",
                             lookupRuns);
        reporter.PrintFigure("ReadScattered, per parameter x10 / x1", growth("ReadScattered"),
                             "none (reference: the cache alone)", anchorRuns);
        std::printf("\nRatios against pugixml on the same text\n");
        for (const char* size : {"/1", "/10"}) {
            const std::string x = std::string(", size x") + (size + 1);
            reporter.PrintRatio("XML to vector vs pugixml parse of wide text" + x, std::string("XmlToVector") + size,
                                std::string("ParsePugi") + size, "<= 2");
            // Against pugixml's own UTF-8 parse, with no conversion: the read
            // builds the parameters' objects besides the tree, so its goal is
            // the wide-text goal's 2 over a conversion that takes twice the parse.
            reporter.PrintRatio("XML to vector vs pugixml parse of UTF-8 text" + x,
                                std::string("XmlToVector") + size, std::string("ParsePugiUtf8") + size, "<= 6");
            reporter.PrintRatio("vector to XML vs pugixml write of wide text" + x, std::string("VectorToXml") + size,
                                std::string("WritePugi") + size, "<= 2");
            reporter.PrintRatio("vector to XML vs pugixml write of UTF-8 text" + x,
                                std::string("VectorToXml") + size, std::string("WritePugiUtf8") + size,
                                "none (reference)");
        }
    });
}
