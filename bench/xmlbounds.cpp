// Peak memory of reading an encoded XML file, beside the size of its text
// (UTF-16, as the file's entry holds it): the largest file the program
// writes (a device file with 3,000 parameters and a full four-channel
// recording of the oscilloscope), the largest files the XML reader's bounds
// accept (one huge attribute, a run of blanks at the container's entry cap,
// as many empty elements as the bound of the bytes allows), files that promise more than
// they hold (a short first parameter and a long run of blanks) or hold many
// names in one tag, an 8-bit plain file beyond the bounds, and files beyond
// the bounds, which are refused before their memory runs away. Each file is
// written and read in a process of its own, so that the peak is the read's alone.
#include "bench/ratioreporter.h"
#include "common.wx/lmxencodedfile.h"
#include "common.wx/lmxparameterxml.h"

#include <wx/filename.h>

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <fstream>
#include <functional>
#include <string>

namespace {

const lmxEncodedFile& Kind()
{
    static const lmxEncodedFile kind(wxT("*HD*"), wxT("Dravon"), lmxEncodedFile::KeyForHeader(wxT("*HD*")));
    return kind;
}

wxString BenchFile()
{
    static const wxString path = wxFileName::DirExists(wxT("/dev/shm"))
                                     ? wxString(wxT("/dev/shm/bench-xmlbounds.drv"))
                                     : wxFileName::GetTempDir() + wxT("/bench-xmlbounds.drv");
    return path;
}

// A kilobyte figure of /proc/self/status ("VmRSS", "VmHWM"); 0 when missing.
double StatusMegabytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const size_t length = std::strlen(field);
    while (std::getline(status, line)) {
        if (line.compare(0, length, field) == 0 && line.size() > length && line[length] == ':')
            return std::atof(line.c_str() + length + 1) / 1024.0;
    }
    return 0.0;
}

// Runs work in a child process, which reports one number back; -1 when it failed.
double InChild(const std::function<double()>& work)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return -1;
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        const double value = work();
        const ssize_t written = write(pipeEnds[1], &value, sizeof value);
        _exit(written == static_cast<ssize_t>(sizeof value) ? 0 : 1);
    }
    close(pipeEnds[1]);
    double value = -1;
    if (child < 0 || read(pipeEnds[0], &value, sizeof value) != static_cast<ssize_t>(sizeof value))
        value = -1;
    close(pipeEnds[0]);
    int status = 0;
    if (child > 0)
        waitpid(child, &status, 0);
    return value;
}

// The device file's text: a parameter list of 3,000 parameters of 20
// properties and a finished recording of 393216 records of four channels,
// each record's words as the writer gives them (16 hexadecimal digits).
std::wstring FullDeviceText()
{
    std::wstring text = L"<Device type=\"Dravon\">\n <parameterlist>\n";
    wchar_t line[160];
    for (int p = 0; p < 3000; ++p) {
        std::swprintf(line, 160, L"  <parameter id=\"#%08x\">\n   <property-map>\n", 0x20000 + p);
        text += line;
        for (int k = 0; k < 20; ++k) {
            std::swprintf(line, 160, L"    <property key=\"key%02d\" type=\"double\" value=\"%.16g\"/>\n", k,
                          p * 0.37 + k / 7.0);
            text += line;
        }
        text += L"   </property-map>\n  </parameter>\n";
    }
    constexpr uint32_t kRecords = 393216;
    constexpr uint32_t kChannels = 4;
    text += L" </parameterlist>\n <ScopeRoot SampleInterval=\"0.0001\">\n  <ChannelInfoList>\n";
    for (uint32_t c = 0; c < kChannels; ++c)
        text += L"   <ChannelInfo name=\"c\" unit=\"V\" perdiv=\"1\" precision=\"2\" color=\"#ff0000\"/>\n";
    std::swprintf(line, 160,
                  L"  </ChannelInfoList>\n  <RawData>\n   <RawDataInfo MaxNoOfSamples=\"%u\" NoOfSamples=\"%u\" "
                  L"NoOfChannels=\"%u\" InvalidID=\"0\">\n    <ChannelIDList>\n",
                  kRecords, kRecords, kChannels);
    text += line;
    for (uint32_t c = 0; c < kChannels; ++c)
        text += L"     <ChannelID ID=\"" + std::to_wstring(0x20001 + c) + L"\"/>\n";
    text += L"    </ChannelIDList>\n   </RawDataInfo>\n   <Samples SampleItems=\"";
    text.reserve(text.size() + size_t(kRecords) * (kChannels + 1) * 17 + 64);
    for (uint64_t word = 0; word < uint64_t(kRecords) * (kChannels + 1); ++word) {
        std::swprintf(line, 160, L"%016llx;", static_cast<unsigned long long>(0x40A1C3D5E7F90000ull + word * 977));
        text += line;
    }
    return text + L"\"/>\n  </RawData>\n </ScopeRoot>\n</Device>\n";
}

std::wstring Wrapped(const std::wstring& content) { return L"<Device type=\"Dravon\">" + content + L"</Device>"; }

std::wstring ElementsText(uint64_t count)
{
    std::wstring text;
    text.reserve(count * 4 + 64);
    for (uint64_t i = 0; i < count; ++i)
        text += L"<e/>";
    return Wrapped(text);
}

std::wstring AttributeText(size_t characters) { return Wrapped(L"<e v=\"" + std::wstring(characters, L'x') + L"\"/>"); }

// The longest text the container's entry takes: the byte-order mark and the text.
std::wstring BlanksAtTheEntryCap()
{
    const std::wstring frame = Wrapped(L"");
    return Wrapped(std::wstring(lmxEncodedFile::kMaxEntrySize / 2 - 1 - frame.size(), L' '));
}

// A parameter list that starts with a one-attribute parameter followed by
// blanks up to the entry cap: the first object's length promises millions.
std::wstring OneParameterThenBlanks()
{
    const std::wstring frame = Wrapped(L"<parameterlist><parameter id=\"#00020000\"/></parameterlist>");
    return Wrapped(L"<parameterlist><parameter id=\"#00020000\"/>" +
                   std::wstring(lmxEncodedFile::kMaxEntrySize / 2 - 1 - frame.size(), L' ') + L"</parameterlist>");
}

std::wstring ManyAttributesText(uint64_t count)
{
    std::wstring text = L"<e";
    text.reserve(count * 12 + 64);
    wchar_t attribute[32];
    for (uint64_t i = 0; i < count; ++i) {
        std::swprintf(attribute, 32, L" a%llx=\"\"", static_cast<unsigned long long>(i));
        text += attribute;
    }
    return Wrapped(text + L"/>");
}

struct Measured {
    double textMegabytes = 0;
    double peakMegabytes = 0;
    bool accepted = false;
};

// Writes the text as a device file in one child, reads it in another as the
// program reads a device file (its parameter list streamed), and reports the
// read's peak resident memory.
Measured MeasureRead(const std::function<std::wstring()>& makeText)
{
    Measured measured;
    measured.textMegabytes = InChild([&makeText] {
        const std::wstring text = makeText();
        if (lmxEncodedFile::Write(BenchFile(), Kind(), text.c_str(), text.size()).code != lmxEncodedFile::CodeOk)
            return -1.0;
        return static_cast<double>(text.size()) * 2 / (1 << 20);
    });
    if (measured.textMegabytes < 0)
        return measured;
    double accepted = 0;
    measured.peakMegabytes = InChild([&accepted] {
        // The peak counts from here: what the process held before is not the read's.
        std::ofstream("/proc/self/clear_refs") << "5";
        const double before = StatusMegabytes("VmRSS");
        lmx::ParameterObjectVector vector;
        lmx::ParameterListReader list(vector);
        lmxEncodedXMLFile file(Kind());
        const bool read = file.Read(BenchFile(), list.Streamed()).code == lmxEncodedFile::CodeOk;
        if (read) // the parameter list, where the file has one, as the program reads it
            list.Finish(file.GetDocument());
        const double peak = StatusMegabytes("VmHWM") - before;
        // The sign carries whether the file was accepted.
        return read ? peak : -peak - 1e-9;
    });
    measured.accepted = measured.peakMegabytes > 0;
    if (!measured.accepted)
        measured.peakMegabytes = -measured.peakMegabytes;
    return measured;
}

// An 8-bit plain file (a cockpit screen, custom parameters) of the 8-bit
// text, written a piece at a time, read as the program reads such a file.
Measured MeasurePlainRead(const std::function<std::wstring()>& makeText)
{
    const std::string path = (BenchFile() + wxT(".xml")).ToStdString();
    Measured measured;
    measured.textMegabytes = InChild([&makeText, &path] {
        const std::wstring text = makeText();
        std::ofstream file(path, std::ios::binary);
        std::string piece;
        for (size_t start = 0; start < text.size(); start += 1 << 20) {
            piece.assign(text.begin() + static_cast<std::ptrdiff_t>(start),
                         text.begin() + static_cast<std::ptrdiff_t>(std::min(text.size(), start + (1 << 20))));
            file.write(piece.data(), static_cast<std::streamsize>(piece.size()));
        }
        return file ? static_cast<double>(text.size()) * 2 / (1 << 20) : -1.0;
    });
    if (measured.textMegabytes < 0)
        return measured;
    measured.peakMegabytes = InChild([&path] {
        std::ofstream("/proc/self/clear_refs") << "5";
        const double before = StatusMegabytes("VmRSS");
        const bool read = !lmx::XmlNode::ParseFile(wxString::FromUTF8(path), wxT("Device")).IsEmpty();
        const double peak = StatusMegabytes("VmHWM") - before;
        return read ? peak : -peak - 1e-9;
    });
    std::remove(path.c_str());
    measured.accepted = measured.peakMegabytes > 0;
    if (!measured.accepted)
        measured.peakMegabytes = -measured.peakMegabytes;
    return measured;
}

void ReportRead(benchmark::State& state, const std::function<std::wstring()>& makeText, bool shouldAccept,
                bool plain = false)
{
    Measured measured;
    for (auto _ : state)
        measured = plain ? MeasurePlainRead(makeText) : MeasureRead(makeText);
    state.counters["text_mb"] = measured.textMegabytes;
    state.counters["peak_mb"] = measured.peakMegabytes;
    state.counters["ratio"] = measured.textMegabytes > 0 ? measured.peakMegabytes / measured.textMegabytes : 0;
    // A file read when it should be refused, or refused when it should be read, measured nothing.
    SetWork(state, measured.textMegabytes > 0 && measured.accepted == shouldAccept ? measured.textMegabytes : 0);
}

const lmx::XmlLimits kBounds = lmx::kXmlDefaultLimits;

void FullDeviceFile(benchmark::State& state) { ReportRead(state, FullDeviceText, true); }
// The text and the value's copy in the tree take four bytes a character
// each, within the bound less the twelfth a read keeps beside them; a
// quarter megabyte is left for the names and the reader's own records.
void LargestAttribute(benchmark::State& state)
{
    ReportRead(state, [] { return AttributeText(kBounds.bytes / 12 * 11 / (2 * sizeof(wchar_t)) - 65536); }, true);
}
void BlanksAtEntryCap(benchmark::State& state) { ReportRead(state, BlanksAtTheEntryCap, true); }
// Every element counts its record in the tree against the bound of the
// bytes, which ends a list of empty elements before their count does: 3.8
// million are read, 3.9 million refused.
void MostElements(benchmark::State& state)
{
    ReportRead(state, [] { return ElementsText(3800000); }, true);
}
void TooManyElements(benchmark::State& state)
{
    ReportRead(state, [] { return ElementsText(16000000); }, false);
}
void TooLongAttribute(benchmark::State& state)
{
    ReportRead(state, [] { return AttributeText(120000000); }, false);
}

void OneParameterBeforeBlanks(benchmark::State& state) { ReportRead(state, OneParameterThenBlanks, true); }
void ManyAttributesInOneTag(benchmark::State& state)
{
    ReportRead(state, [] { return ManyAttributesText(3900000); }, false);
}
void PlainFileBeyondTheBounds(benchmark::State& state)
{
    ReportRead(state, [] { return Wrapped(std::wstring(330000000, L' ')); }, false, true);
}

BENCHMARK(FullDeviceFile)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(LargestAttribute)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BlanksAtEntryCap)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(MostElements)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(TooManyElements)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(TooLongAttribute)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(OneParameterBeforeBlanks)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(ManyAttributesInOneTag)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainFileBeyondTheBounds)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    const int result = RunBenchmarks(argc, argv, [](const RatioReporter& reporter) {
        std::printf("\nPeak memory of a read beside the file's text (UTF-16), or beside the bound of the bytes\n");
        // The text is held as wide characters (twice its UTF-16 size) and a
        // huge value is copied into the tree once more: four times the text
        // is what a file of one huge value takes.
        const double bound = static_cast<double>(kBounds.bytes) / (1 << 20);
        const struct {
            const char* run;
            const char* what;
            bool versusBound;
            const char* goal;
        } rows[] = {
            {"FullDeviceFile", "largest written: device file with full recording", false, "<= 4.5 (small multiple)"},
            {"LargestAttribute", "largest accepted: one huge attribute", false, "<= 4.5 (small multiple)"},
            {"BlanksAtEntryCap", "largest accepted: blanks at the entry cap", false, "<= 4.5 (small multiple)"},
            {"MostElements", "largest accepted: 3.8 million empty elements", true, "<= 1 of the bound"},
            {"TooManyElements", "refused: 16 million empty elements", true, "<= 1 of the bound"},
            {"TooLongAttribute", "refused: attribute of 120 million characters", true, "<= 1 of the bound"},
            {"OneParameterBeforeBlanks", "a one-attribute parameter, blanks to the entry cap", true,
             "<= 1 of the bound"},
            {"ManyAttributesInOneTag", "refused: 3.9 million attributes in one tag", true, "<= 1 of the bound"},
            {"PlainFileBeyondTheBounds", "refused: 8-bit plain file of 330 MB", true, "<= 1 of the bound"},
        };
        for (const auto& row : rows) {
            const std::string run = std::string(row.run) + "/iterations:1";
            const double text = reporter.Counter(run, "text_mb");
            const double peak = reporter.Counter(run, "peak_mb");
            std::printf("%-52s text %7.1f MB, peak %7.1f MB, bound %6.1f MB\n", row.what, text, peak, bound);
            reporter.PrintFigure(std::string("  peak vs ") + (row.versusBound ? "bound, " : "text, ") + row.run,
                                 row.versusBound ? peak / bound : reporter.Counter(run, "ratio"), row.goal, {run});
        }
    });
    wxRemoveFile(BenchFile());
    return result;
}
