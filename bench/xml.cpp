// XML parse and write time of our document library against pugixml on the same
// parameter-list text (3,000 parameters x 20 properties, and ten times that),
// and open/save of the same content as an encoded device file against zlib
// alone on the same data. Prints each figure as a ratio to its anchor; pugixml
// parses and writes the wide text (with its own conversion to and from UTF-8)
// and, as a second anchor, the same document's UTF-8 text.
#include "bench/pugixmlanchor.h"
#include "bench/ratioreporter.h"
#include "common.wx/lmxencodedfile.h"
#include "common.wx/lmxxmlparser.h"

#include <wx/file.h>
#include <wx/filename.h>

#include <benchmark/benchmark.h>
#include <pugixml.hpp>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kParameters = 3000;
constexpr int kProperties = 20;

std::wstring ParameterListText(int scale)
{
    std::wstring text = L"<Device type=\"Dravon\">\n <parameterlist>\n";
    wchar_t line[160];
    for (int p = 0; p < kParameters * scale; ++p) {
        std::swprintf(line, 160, L"  <parameter id=\"#%08x\">\n   <property-map>\n", 0x20000 + p);
        text += line;
        for (int k = 0; k < kProperties; ++k) {
            std::swprintf(line, 160, L"    <property key=\"key%02d\" type=\"double\" value=\"%.16g\"/>\n", k,
                          p * 0.37 + k / 7.0);
            text += line;
        }
        text += L"   </property-map>\n  </parameter>\n";
    }
    return text + L" </parameterlist>\n</Device>\n";
}

const std::wstring& Text(int scale)
{
    static std::map<int, std::wstring> texts;
    auto it = texts.find(scale);
    if (it == texts.end())
        it = texts.emplace(scale, ParameterListText(scale)).first;
    return it->second;
}

// Each benchmark runs its work once untimed first: the first run of the large
// text would otherwise time the growth of the process's heap, not the parser.
template <class Work>
void Timed(benchmark::State& state, Work work)
{
    work();
    for (auto _ : state)
        work();
}

// The parameters pugixml found in the text: nothing parsed gives 0.
size_t CountPugiParameters(const pugi::xml_document& document)
{
    const pugi::xml_node list = document.child("Device").child("parameterlist");
    return static_cast<size_t>(std::distance(list.children().begin(), list.children().end()));
}

void ParseOurs(benchmark::State& state)
{
    const std::wstring& text = Text(static_cast<int>(state.range(0)));
    int32_t parameters = 0;
    Timed(state, [&text, &parameters] {
        // Its length is known, as it is to pugixml and to the program for a file it read.
        lmx::XmlNode node = lmx::XmlNode::ParseString(text.c_str(), text.size(), L"Device");
        parameters = node.GetChildNode(L"parameterlist").CountChildNodes();
        benchmark::DoNotOptimize(node);
    });
    SetWork(state, parameters);
}

void ParsePugi(benchmark::State& state)
{
    const std::wstring& text = Text(static_cast<int>(state.range(0)));
    size_t parameters = 0;
    Timed(state, [&text, &parameters] {
        pugi::xml_document document;
        PugiParseWide(document, text);
        parameters = CountPugiParameters(document);
        benchmark::DoNotOptimize(document);
    });
    SetWork(state, static_cast<double>(parameters));
}

void ParsePugiUtf8(benchmark::State& state)
{
    const std::string text = Utf8Of(Text(static_cast<int>(state.range(0))));
    size_t parameters = 0;
    Timed(state, [&text, &parameters] {
        pugi::xml_document document;
        PugiParseUtf8(document, text);
        parameters = CountPugiParameters(document);
        benchmark::DoNotOptimize(document);
    });
    SetWork(state, static_cast<double>(parameters));
}

void WriteOurs(benchmark::State& state)
{
    const lmx::XmlNode node = lmx::XmlNode::ParseString(Text(static_cast<int>(state.range(0))).c_str(), L"Device");
    int32_t length = 0;
    Timed(state, [&node, &length] {
        lmx::XmlOwnedText written = node.CreateText(true, &length);
        benchmark::DoNotOptimize(written);
    });
    SetWork(state, length);
}

// pugixml writing the tree of the same text, as wide text or as UTF-8.
template <std::string (*Write)(const pugi::xml_document&)>
void WritePugiAs(benchmark::State& state)
{
    const std::wstring& text = Text(static_cast<int>(state.range(0)));
    pugi::xml_document document;
    PugiParseWide(document, text);
    size_t bytes = 0;
    Timed(state, [&document, &bytes] {
        const std::string written = Write(document);
        bytes = written.size();
        benchmark::DoNotOptimize(written.data());
    });
    SetWork(state, static_cast<double>(bytes));
}

void WritePugi(benchmark::State& state)
{
    WritePugiAs<PugiWriteWide>(state);
}

void WritePugiUtf8(benchmark::State& state)
{
    WritePugiAs<PugiWriteUtf8>(state);
}

// The encoded file: the same content as the 1x text.
const lmxEncodedFile& Kind()
{
    static const lmxEncodedFile kind(wxT("*HD*"), wxT("Dravon"), lmxEncodedFile::KeyForHeader(wxT("*HD*")));
    return kind;
}

wxString BenchFile()
{
    static const wxString path = wxFileName::DirExists(wxT("/dev/shm")) ? wxString(wxT("/dev/shm/bench-xml.drv"))
                                                                        : wxFileName::GetTempDir() + wxT("/bench-xml.drv");
    return path;
}

std::string Utf16Payload()
{
    std::string bytes = "\xFF\xFE";
    for (wchar_t c : Text(1)) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    return bytes;
}

std::vector<Bytef> Deflated(const std::string& data)
{
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::vector<Bytef> out(size);
    compress2(out.data(), &size, reinterpret_cast<const Bytef*>(data.data()), static_cast<uLong>(data.size()),
              Z_DEFAULT_COMPRESSION);
    out.resize(size);
    return out;
}

void SaveEncoded(benchmark::State& state)
{
    const wxString text(Text(1));
    bool saved = false;
    for (auto _ : state)
        saved = lmxEncodedFile::Write(BenchFile(), Kind(), text).code == lmxEncodedFile::CodeOk;
    SetWork(state, saved ? static_cast<double>(text.length()) : 0.0);
}

void SaveZlib(benchmark::State& state)
{
    const std::string payload = Utf16Payload();
    size_t deflated = 0;
    for (auto _ : state) {
        const std::vector<Bytef> out = Deflated(payload);
        deflated = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    SetWork(state, static_cast<double>(deflated));
}

void OpenEncoded(benchmark::State& state)
{
    lmxEncodedFile::Write(BenchFile(), Kind(), wxString(Text(1)));
    size_t length = 0;
    for (auto _ : state) {
        wxString text;
        const bool read = lmxEncodedFile::Read(BenchFile(), Kind(), text).code == lmxEncodedFile::CodeOk;
        length = read ? text.length() : 0;
        benchmark::DoNotOptimize(text.wx_str());
    }
    SetWork(state, static_cast<double>(length));
}

void OpenZlib(benchmark::State& state)
{
    const std::string payload = Utf16Payload();
    const std::vector<Bytef> deflated = Deflated(payload);
    std::vector<Bytef> out(payload.size());
    uLongf size = 0;
    for (auto _ : state) {
        size = static_cast<uLongf>(out.size());
        if (uncompress(out.data(), &size, deflated.data(), static_cast<uLong>(deflated.size())) != Z_OK)
            size = 0;
        benchmark::DoNotOptimize(out.data());
    }
    SetWork(state, static_cast<double>(size));
}

// Runs ours and its anchor in turns, each warmed up, so both see the same
// load of a machine that other programs share; the figure is the median of
// the ratios of the pairs, taken over the repetitions' medians.
template <class Ours, class Anchor>
void TimeInTurns(benchmark::State& state, Ours ours, Anchor anchor)
{
    ours();
    anchor();
    std::vector<double> oursSeconds;
    std::vector<double> anchorSeconds;
    std::vector<double> ratios;
    bool oursFirst = true;
    for (auto _ : state) {
        double oursTime = 0;
        double anchorTime = 0;
        for (int turn = 0; turn < 2; ++turn) {
            const bool runOurs = (turn == 0) == oursFirst;
            const double start = ThreadSeconds();
            if (runOurs)
                ours();
            else
                anchor();
            (runOurs ? oursTime : anchorTime) = ThreadSeconds() - start;
        }
        oursFirst = !oursFirst;
        oursSeconds.push_back(oursTime);
        anchorSeconds.push_back(anchorTime);
        if (anchorTime > 0)
            ratios.push_back(oursTime / anchorTime);
    }
    state.counters["ours_ms"] = Median(oursSeconds) * 1e3;
    state.counters["anchor_ms"] = Median(anchorSeconds) * 1e3;
    state.counters["ratio"] = Median(ratios);
}

// Opening a device file: the container read, inflated, decoded and parsed,
// against zlib inflating the same entry and pugixml parsing its UTF-16 text,
// in turns.
void OpenDeviceFileVsPugi(benchmark::State& state)
{
    lmxEncodedFile::Write(BenchFile(), Kind(), wxString(Text(1)));
    lmxEncodedXMLFile file(Kind());
    int32_t ourParameters = 0;
    auto ours = [&file, &ourParameters] {
        const bool read = file.Read(BenchFile()).code == lmxEncodedFile::CodeOk;
        ourParameters = read ? file.GetDocument().GetChildNode(L"parameterlist").CountChildNodes() : 0;
    };
    const std::string payload = Utf16Payload();
    const std::vector<Bytef> deflated = Deflated(payload);
    std::vector<Bytef> out(payload.size());
    size_t pugiParameters = 0;
    auto anchor = [&] {
        uLongf size = static_cast<uLongf>(out.size());
        uncompress(out.data(), &size, deflated.data(), static_cast<uLong>(deflated.size()));
        pugi::xml_document document;
        document.load_buffer(out.data(), size, pugi::parse_default, pugi::encoding_utf16_le);
        pugiParameters = CountPugiParameters(document);
        benchmark::DoNotOptimize(document);
    };
    TimeInTurns(state, ours, anchor);
    SetWork(state, std::min<double>(ourParameters, static_cast<double>(pugiParameters)));
}

// Our parse of the 1x text against pugixml parsing the same wide text, in
// turns: the small text's figure moved with the machine between runs of their own.
void ParseInTurns(benchmark::State& state)
{
    const std::wstring& text = Text(1);
    int32_t ourParameters = 0;
    auto ours = [&text, &ourParameters] {
        lmx::XmlNode node = lmx::XmlNode::ParseString(text.c_str(), text.size(), L"Device");
        ourParameters = node.GetChildNode(L"parameterlist").CountChildNodes();
        benchmark::DoNotOptimize(node);
    };
    size_t pugiParameters = 0;
    auto anchor = [&text, &pugiParameters] {
        pugi::xml_document document;
        PugiParseWide(document, text);
        pugiParameters = CountPugiParameters(document);
        benchmark::DoNotOptimize(document);
    };
    TimeInTurns(state, ours, anchor);
    SetWork(state, std::min<double>(ourParameters, static_cast<double>(pugiParameters)));
}

// Our parse of the 10x text against that of the 1x text, in turns: the two
// sizes timed in runs of their own each saw the machine's load of its own
// moment, and their ratio flipped between runs.
void ParseScaleInTurns(benchmark::State& state)
{
    const std::wstring& large = Text(10);
    const std::wstring& small = Text(1);
    int32_t largeParameters = 0;
    int32_t smallParameters = 0;
    auto parse = [](const std::wstring& text, int32_t& parameters) {
        lmx::XmlNode node = lmx::XmlNode::ParseString(text.c_str(), text.size(), L"Device");
        parameters = node.GetChildNode(L"parameterlist").CountChildNodes();
        benchmark::DoNotOptimize(node);
    };
    TimeInTurns(state, [&] { parse(large, largeParameters); }, [&] { parse(small, smallParameters); });
    SetWork(state, std::min(largeParameters, smallParameters));
}

// The same for the writes of the two trees.
void WriteScaleInTurns(benchmark::State& state)
{
    const lmx::XmlNode large = lmx::XmlNode::ParseString(Text(10).c_str(), L"Device");
    const lmx::XmlNode small = lmx::XmlNode::ParseString(Text(1).c_str(), L"Device");
    int32_t largeLength = 0;
    int32_t smallLength = 0;
    auto write = [](const lmx::XmlNode& node, int32_t& length) {
        lmx::XmlOwnedText written = node.CreateText(true, &length);
        benchmark::DoNotOptimize(written);
    };
    TimeInTurns(state, [&] { write(large, largeLength); }, [&] { write(small, smallLength); });
    SetWork(state, std::min(largeLength, smallLength));
}

// The 8-bit file of the plain kinds (screens, custom parameters): the same
// content as the 1x text, as the bytes such a file holds.
wxString PlainFile()
{
    static const wxString path = wxFileName::DirExists(wxT("/dev/shm")) ? wxString(wxT("/dev/shm/bench-xml.xml"))
                                                                        : wxFileName::GetTempDir() + wxT("/bench-xml.xml");
    return path;
}

// Reading an 8-bit file from its path, read and parsed as bytes, against
// pugixml reading the same file and parsing its own bytes (UTF-8, which it
// parses without converting: the fair anchor), in turns.
void OpenPlainFileVsPugi(benchmark::State& state)
{
    {
        const std::string bytes = Utf8Of(Text(1));
        wxFile file(PlainFile(), wxFile::write);
        file.Write(bytes.data(), bytes.size());
    }
    int32_t ourParameters = 0;
    auto ours = [&ourParameters] {
        const lmx::XmlNode root = lmx::XmlNode::ParseFile(PlainFile(), wxT("Device"));
        ourParameters = root.GetChildNode(L"parameterlist").CountChildNodes();
    };
    size_t pugiParameters = 0;
    const std::string path = PlainFile().ToStdString();
    auto anchor = [&pugiParameters, &path] {
        pugi::xml_document document;
        document.load_file(path.c_str());
        pugiParameters = CountPugiParameters(document);
        benchmark::DoNotOptimize(document);
    };
    TimeInTurns(state, ours, anchor);
    SetWork(state, std::min<double>(ourParameters, static_cast<double>(pugiParameters)));
}

BENCHMARK(ParseOurs)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(ParsePugi)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(WriteOurs)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(WritePugi)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(ParsePugiUtf8)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(WritePugiUtf8)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(SaveEncoded)->Unit(benchmark::kMillisecond);
BENCHMARK(SaveZlib)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenEncoded)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenZlib)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenDeviceFileVsPugi)->Repetitions(3)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenPlainFileVsPugi)->Repetitions(3)->Unit(benchmark::kMillisecond);
BENCHMARK(ParseInTurns)->Iterations(40)->Unit(benchmark::kMillisecond);
BENCHMARK(ParseScaleInTurns)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(WriteScaleInTurns)->Iterations(10)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    const int result = RunBenchmarks(argc, argv, [](const RatioReporter& reporter) {
        std::printf("\nRatios\n");
        for (const char* size : {"/1", "/10"}) {
            const std::string x = std::string(", size x") + (size + 1);
            reporter.PrintRatio("parse vs pugixml, wide text" + x, std::string("ParseOurs") + size,
                                std::string("ParsePugi") + size,
                                size == std::string("/1") ? "none (reference: runs of their own)" : "<= 1.5");
            reporter.PrintRatio("parse vs pugixml, UTF-8 text" + x, std::string("ParseOurs") + size,
                                std::string("ParsePugiUtf8") + size, "none (reference)");
            reporter.PrintRatio("write vs pugixml, wide text" + x, std::string("WriteOurs") + size,
                                std::string("WritePugi") + size, "none (reference)");
            reporter.PrintRatio("write vs pugixml, UTF-8 text" + x, std::string("WriteOurs") + size,
                                std::string("WritePugiUtf8") + size, "none (reference)");
        }
        const char* const parseTurns = "ParseInTurns/iterations:40";
        std::printf("parse of the 1x text %.2f ms, pugixml on the wide text %.2f ms, in turns (reference)\n",
                    reporter.Counter(parseTurns, "ours_ms"), reporter.Counter(parseTurns, "anchor_ms"));
        reporter.PrintFigure("parse vs pugixml, wide text, size x1, in turns", reporter.Counter(parseTurns, "ratio"),
                             "<= 1.5", {parseTurns});
        const char* const parseScale = "ParseScaleInTurns/iterations:10";
        reporter.PrintFigure("parse 10x size vs 1x size, in turns", reporter.Counter(parseScale, "ratio"),
                             "~10 (linear; median of its own 10 turns)", {parseScale});
        const char* const writeScale = "WriteScaleInTurns/iterations:10";
        reporter.PrintFigure("write 10x size vs 1x size, in turns", reporter.Counter(writeScale, "ratio"),
                             "~10 (linear; median of its own 10 turns)", {writeScale});
        reporter.PrintRatio("encoded save vs zlib deflate alone", "SaveEncoded", "SaveZlib", "none (reference)");
        reporter.PrintRatio("encoded open vs zlib inflate alone", "OpenEncoded", "OpenZlib", "none (reference)");
        const char* const paired = "OpenDeviceFileVsPugi";
        std::printf("device-file open %.1f ms, inflate + pugixml parse %.1f ms (reference)\n",
                    reporter.Counter(paired, "ours_ms"), reporter.Counter(paired, "anchor_ms"));
        reporter.PrintFigure("device-file open vs inflate + pugixml parse (paired)", reporter.Counter(paired, "ratio"),
                             "<= 1.5  (median of its own 3 repetitions)", {paired});
        const char* const plain = "OpenPlainFileVsPugi";
        std::printf("8-bit file open %.1f ms, pugixml on its own bytes %.1f ms (reference)\n",
                    reporter.Counter(plain, "ours_ms"), reporter.Counter(plain, "anchor_ms"));
        reporter.PrintFigure("8-bit file open vs pugixml on the file's own bytes (paired)",
                             reporter.Counter(plain, "ratio"), "<= 2  (median of its own 3 repetitions)", {plain});
    });
    wxRemoveFile(BenchFile());
    wxRemoveFile(PlainFile());
    return result;
}
