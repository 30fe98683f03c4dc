// XML parse and write time of our document library against pugixml on the same
// parameter-list text (3,000 parameters x 20 properties, and ten times that),
// and open/save of the same content as an encoded device file against zlib
// alone on the same data. Prints each figure as a ratio to its anchor.
#include "bench/ratioreporter.h"
#include "common.wx/lmxencodedfile.h"
#include "common.wx/lmxxmlparser.h"

#include <wx/filename.h>

#include <benchmark/benchmark.h>
#include <pugixml.hpp>
#include <zlib.h>

#include <cstdio>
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

void ParseOurs(benchmark::State& state)
{
    const std::wstring& text = Text(static_cast<int>(state.range(0)));
    Timed(state, [&text] {
        lmx::XmlNode node = lmx::XmlNode::ParseString(text.c_str(), L"Device");
        benchmark::DoNotOptimize(node);
    });
}

void ParsePugi(benchmark::State& state)
{
    const std::wstring& text = Text(static_cast<int>(state.range(0)));
    Timed(state, [&text] {
        pugi::xml_document document;
        document.load_buffer(text.data(), text.size() * sizeof(wchar_t), pugi::parse_default, pugi::encoding_wchar);
        benchmark::DoNotOptimize(document);
    });
}

void WriteOurs(benchmark::State& state)
{
    const lmx::XmlNode node = lmx::XmlNode::ParseString(Text(static_cast<int>(state.range(0))).c_str(), L"Device");
    Timed(state, [&node] {
        int32_t length = 0;
        lmx::XmlOwnedText written = node.CreateText(true, &length);
        benchmark::DoNotOptimize(written);
    });
}

class WideWriter : public pugi::xml_writer {
public:
    void write(const void* data, size_t size) override { m_text.append(static_cast<const char*>(data), size); }
    std::string m_text;
};

void WritePugi(benchmark::State& state)
{
    const std::wstring& text = Text(static_cast<int>(state.range(0)));
    pugi::xml_document document;
    document.load_buffer(text.data(), text.size() * sizeof(wchar_t), pugi::parse_default, pugi::encoding_wchar);
    Timed(state, [&document] {
        WideWriter writer;
        document.save(writer, " ", pugi::format_default, pugi::encoding_wchar);
        benchmark::DoNotOptimize(writer.m_text);
    });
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
    for (auto _ : state)
        benchmark::DoNotOptimize(lmxEncodedFile::Write(BenchFile(), Kind(), text));
}

void SaveZlib(benchmark::State& state)
{
    const std::string payload = Utf16Payload();
    for (auto _ : state)
        benchmark::DoNotOptimize(Deflated(payload));
}

void OpenEncoded(benchmark::State& state)
{
    lmxEncodedFile::Write(BenchFile(), Kind(), wxString(Text(1)));
    for (auto _ : state) {
        wxString text;
        benchmark::DoNotOptimize(lmxEncodedFile::Read(BenchFile(), Kind(), text));
    }
}

void OpenZlib(benchmark::State& state)
{
    const std::string payload = Utf16Payload();
    const std::vector<Bytef> deflated = Deflated(payload);
    std::vector<Bytef> out(payload.size());
    for (auto _ : state) {
        uLongf size = static_cast<uLongf>(out.size());
        benchmark::DoNotOptimize(uncompress(out.data(), &size, deflated.data(), static_cast<uLong>(deflated.size())));
    }
}

// Opening a device file: the container read, inflated, decoded and parsed,
// against zlib inflating the same entry and pugixml parsing its UTF-16 text.
void OpenDeviceFile(benchmark::State& state)
{
    lmxEncodedFile::Write(BenchFile(), Kind(), wxString(Text(1)));
    lmxEncodedXMLFile file(Kind());
    Timed(state, [&file] { benchmark::DoNotOptimize(file.Read(BenchFile())); });
}

void OpenDevicePugi(benchmark::State& state)
{
    const std::string payload = Utf16Payload();
    const std::vector<Bytef> deflated = Deflated(payload);
    std::vector<Bytef> out(payload.size());
    Timed(state, [&] {
        uLongf size = static_cast<uLongf>(out.size());
        uncompress(out.data(), &size, deflated.data(), static_cast<uLong>(deflated.size()));
        pugi::xml_document document;
        document.load_buffer(out.data(), size, pugi::parse_default, pugi::encoding_utf16_le);
        benchmark::DoNotOptimize(document);
    });
}

BENCHMARK(ParseOurs)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(ParsePugi)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(WriteOurs)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(WritePugi)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(SaveEncoded)->Unit(benchmark::kMillisecond);
BENCHMARK(SaveZlib)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenEncoded)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenZlib)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenDeviceFile)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenDevicePugi)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    const int result = RunBenchmarks(argc, argv, [](const RatioReporter& reporter) {
        std::printf("\nRatios (goals: parse within 1.5x of pugixml, write linear in size, device-file open within 1.5x)\n");
        for (const char* size : {"/1", "/10"}) {
            reporter.PrintRatio(std::string("parse vs pugixml, size x") + (size + 1),
                                std::string("ParseOurs") + size, std::string("ParsePugi") + size);
            reporter.PrintRatio(std::string("write vs pugixml, size x") + (size + 1),
                                std::string("WriteOurs") + size, std::string("WritePugi") + size);
        }
        reporter.PrintRatio("parse 10x size vs 1x size (linear: ~10)", "ParseOurs/10", "ParseOurs/1");
        reporter.PrintRatio("write 10x size vs 1x size (linear: ~10)", "WriteOurs/10", "WriteOurs/1");
        reporter.PrintRatio("encoded save vs zlib deflate alone", "SaveEncoded", "SaveZlib");
        reporter.PrintRatio("encoded open vs zlib inflate alone", "OpenEncoded", "OpenZlib");
        reporter.PrintRatio("device-file open vs inflate + pugixml parse", "OpenDeviceFile", "OpenDevicePugi");
    });
    wxRemoveFile(BenchFile());
    return result;
}
