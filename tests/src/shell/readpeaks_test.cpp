// The peak memory of reading every kind of file the program reads, at and
// beyond the XML reader's bounds: each file is written in a child process and
// opened in another the way the program opens it, and that child's peak
// resident memory over its own baseline, taken just before the read, must
// stay within the bound of the bytes. Every allocation of a read counts: the
// text, the tree, what readers reserve and build from it. The table of every
// kind and shape runs at bounds lowered to a tenth, so that its files are
// written quickly; the cases measured beyond the real bounds run at the real
// bounds (kXmlDefaultLimits).
//
// Sanitizers change what every allocation takes: the table is built only
// where none is at work (the test run's Release stage).
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define LM_READPEAKS_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define LM_READPEAKS_SANITIZED 1
#endif
#endif

#ifndef LM_READPEAKS_SANITIZED

#include "common.wx/lmxencodedfile.h"
#include "common.wx/lmxstandardtexts.h"
#include "common.wx/lmxxmlparser.h"
#include "src/base/appservices.h"
#include "src/cockpit/schematicfile.h"
#include "src/cockpit/screenpicture.h"
#include "src/documents/dravondevicedocument.h"
#include "src/documents/dravonfiledocuments.h"
#include "src/documents/dravonfileformat.h"
#include "src/documents/solmaradevicedocument.h"
#include "src/shell/dialogs/amortisationdialog.h"
#include "common.wx/lmxcsvfile.h"
#include "src/params/inverterparametertemplates.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/storedentries.h"
#include "tests/support/tempdir.h"
#include "tests/support/testfamilydocument.h"
#include "tests/support/xmllimits.h"

#include <gtest/gtest.h>

#include <wx/config.h>
#include <wx/filename.h>
#include <wx/image.h>

#include <zlib.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

// The real bounds, and the table's: a tenth of them.
const lmx::XmlLimits kReal = lmx::kXmlDefaultLimits;
const lmx::XmlLimits kTenth = {kReal.nodes / 10, kReal.bytes / 10};

// A kilobyte figure of the process's /proc status ("VmRSS", "VmHWM"), in bytes; 0 when missing.
uint64_t StatusBytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const size_t length = std::strlen(field);
    while (std::getline(status, line)) {
        if (line.compare(0, length, field) == 0 && line.size() > length && line[length] == ':')
            return std::strtoull(line.c_str() + length + 1, nullptr, 10) * 1024;
    }
    return 0;
}

// Runs work in a child process and hands back the number it reports; -1
// when the child failed.
int64_t InChild(const std::function<int64_t()>& work)
{
    int ends[2];
    if (pipe(ends) != 0)
        return -1;
    const pid_t child = fork();
    if (child == 0) {
        close(ends[0]);
        const int64_t value = work();
        const bool written = write(ends[1], &value, sizeof value) == static_cast<ssize_t>(sizeof value);
        _exit(written ? 0 : 1);
    }
    close(ends[1]);
    int64_t value = -1;
    if (child < 0 || read(ends[0], &value, sizeof value) != static_cast<ssize_t>(sizeof value))
        value = -1;
    close(ends[0]);
    int status = 0;
    if (child > 0)
        waitpid(child, &status, 0);
    return value;
}

// The peak resident memory of read over the child's own baseline; -1 when
// the peak could not be measured.
int64_t ReadPeak(const std::function<void()>& read)
{
    return InChild([&read]() -> int64_t {
        // The peak counts from here: what the process held before is not the read's.
        std::ofstream clear("/proc/self/clear_refs");
        clear << "5";
        clear.close();
        if (!clear)
            return -1;
        const uint64_t baseline = StatusBytes("VmRSS");
        read();
        return static_cast<int64_t>(StatusBytes("VmHWM") - baseline);
    });
}

std::wstring Repeated(const wchar_t* pattern, uint64_t count)
{
    std::wstring text;
    text.reserve(std::wcslen(pattern) * count);
    for (uint64_t i = 0; i < count; ++i)
        text += pattern;
    return text;
}

// A start tag of count distinct attributes.
std::wstring ManyAttributes(uint64_t count)
{
    std::wstring text = L"<e";
    text.reserve(count * 12 + 8);
    wchar_t attribute[32];
    for (uint64_t i = 0; i < count; ++i) {
        std::swprintf(attribute, 32, L" a%llx=\"\"", static_cast<unsigned long long>(i));
        text += attribute;
    }
    return text + L"/>";
}

// Parameters of the plain form a list is streamed in, or, behind a
// comment, of the form only the tree reads.
std::wstring ManyParameters(uint64_t count, bool streamed)
{
    std::wstring text = streamed ? L"<parameterlist>" : L"<parameterlist><!---->";
    text.reserve(count * 48 + 64);
    wchar_t line[96];
    for (uint64_t i = 0; i < count; ++i) {
        std::swprintf(line, 96, L"<parameter id=\"#%08llx\" type=\"long\" value=\"1\"/>",
                      static_cast<unsigned long long>(0x20000 + i));
        text += line;
    }
    return text + L"</parameterlist>";
}

enum class Shape {
    BlanksNearTheBound,
    OneParameterThenBlanks,
    HugeAttributeRefused,
    HugeValueInAParameter,
    MostElements,
    ManyElementsRefused,
    ManyAttributes,
    ManyStreamedParameters,
    ManyParametersInTheTree,
};

// Each shape at the real bounds; at lowered ones its sizes scale with them.
const char* ShapeName(Shape shape)
{
    switch (shape) {
    case Shape::BlanksNearTheBound: return "blanks up to the bound (the entry cap, 134 million)";
    case Shape::OneParameterThenBlanks: return "a one-attribute parameter followed by blanks up to the bound";
    case Shape::HugeAttributeRefused: return "an attribute of 120 million characters";
    case Shape::HugeValueInAParameter: return "a parameter value of 100 million characters";
    case Shape::MostElements: return "as many empty elements as the count allows";
    case Shape::ManyElementsRefused: return "16 million empty elements";
    case Shape::ManyAttributes: return "3.9 million distinct attributes in one tag";
    case Shape::ManyStreamedParameters: return "2.5 million parameters, streamed";
    case Shape::ManyParametersInTheTree: return "a million parameters, read from the tree";
    }
    return "";
}

// Wide characters that fill the given share of the bound of the bytes.
uint64_t Characters(const lmx::XmlLimits& limits, double share)
{
    return static_cast<uint64_t>(share * static_cast<double>(limits.bytes) / sizeof(wchar_t));
}

// The content of the file's root element.
std::wstring Content(Shape shape, const lmx::XmlLimits& limits)
{
    // The container's entry holds at most 256 MB of UTF-16: 0.8 of the bound.
    const uint64_t blanks = Characters(limits, 0.79);
    constexpr uint64_t kParameterCharacters = 48;
    switch (shape) {
    case Shape::BlanksNearTheBound: return std::wstring(blanks, L' ');
    case Shape::OneParameterThenBlanks:
        return L"<parameterlist><parameter id=\"#00020000\"/>" + std::wstring(blanks, L' ') + L"</parameterlist>";
    case Shape::HugeAttributeRefused: return L"<e v=\"" + std::wstring(Characters(limits, 0.715), L'x') + L"\"/>";
    case Shape::HugeValueInAParameter:
        return L"<parameterlist><parameter id=\"#00020000\" type=\"string\" value=\"" +
               std::wstring(Characters(limits, 0.596), L'x') + L"\"/></parameterlist>";
    case Shape::MostElements: return Repeated(L"<e/>", limits.nodes - 16);
    case Shape::ManyElementsRefused: return Repeated(L"<e/>", 4 * limits.nodes);
    case Shape::ManyAttributes: return ManyAttributes(limits.nodes * 39 / 40);
    case Shape::ManyStreamedParameters: return ManyParameters(Characters(limits, 0.715) / kParameterCharacters, true);
    case Shape::ManyParametersInTheTree:
        return ManyParameters(Characters(limits, 0.286) / kParameterCharacters, false);
    }
    return std::wstring();
}

const Shape kEncodedShapes[] = {Shape::BlanksNearTheBound,    Shape::OneParameterThenBlanks, Shape::HugeAttributeRefused,
                                Shape::HugeValueInAParameter, Shape::MostElements,           Shape::ManyElementsRefused,
                                Shape::ManyAttributes,        Shape::ManyStreamedParameters,
                                Shape::ManyParametersInTheTree};

struct EncodedKind {
    const char* name;
    lmxEncodedFile format;
    std::function<InverterDocument*()> make;
};

const EncodedKind kEncodedKinds[] = {
    {"device file", DravonDeviceFileFormat(), [] { return new DravonDeviceDocument; }},
    {"second-family device file", SolmaraFileFormat(), [] { return new SolmaraDeviceDocument; }},
    {"motor file", DravonMotorFileFormat(), [] { return new DravonMotorDocument; }},
    {"parameter-update file", DravonParameterUpdateFileFormat(), [] { return new dravonDownloadDocument; }},
    {"scope file", DravonScopeFileFormat(), [] { return new DravonOscilloscopeDocument; }},
};

// Files a zip tool may write: the document stored, not compressed, as the
// archive's first entry, and a second stored entry beside it (its bytes a
// hole of the file). share: of the bound of the bytes.
struct StoredCase {
    const char* what;
    double blanks;       // blanks in the document, as UTF-16 bytes
    double secondEntry;  // the second entry's bytes
};

const StoredCase kStoredCases[] = {
    {"a stored document of blanks whose wide text fills most of the bound", 0.39, 0},
    {"a small document beside a second entry that nearly fills the bound", 0, 0.95},
    {"a small document beside a second entry of 1.6 times the bound (refused)", 0, 1.64},
};

// A device-texts table of rows, each of a parameter's label.
void WriteTextTable(const std::string& path, uint64_t rows)
{
    std::ofstream file(path, std::ios::binary);
    file << "key;index;unit;English|en\n";
    char row[64];
    for (uint64_t i = 0; i < rows; ++i) {
        const int length = std::snprintf(row, sizeof row, "parameter;%llu;;Label of the parameter %llu\n",
                                         static_cast<unsigned long long>(i % 60000),
                                         static_cast<unsigned long long>(i));
        file.write(row, length);
    }
}

// A screen of count Text controls in one row.
std::wstring ManyControls(uint64_t count)
{
    std::wstring text = L"<schematic><description name=\"many\"/><background src=\"none.png\"/>";
    for (uint64_t i = 0; i < count; ++i)
        text += L"<control type=\"Text\" x=\"" + std::to_wstring(i % 1000) + L"\" y=\"40\" label=\"Text\"/>";
    return text + L"</schematic>";
}

// A plain file that every plain kind reads: the custom parameters' root holds
// the content, the other kinds' roots stand empty beside it (each kind's
// reader finds its own root among the document's top elements). Written as
// 8-bit text or as UTF-16LE with its byte-order mark, a piece at a time.
void WritePlainFile(const std::string& path, const std::wstring& content, bool utf16)
{
    std::ofstream file(path, std::ios::binary);
    const std::wstring text =
        L"<schematic/><Amortisation/><CustomParameterVector>" + content + L"</CustomParameterVector>";
    std::string bytes;
    constexpr size_t kPiece = 1 << 20;
    if (utf16)
        file.write("\xFF\xFE", 2);
    for (size_t start = 0; start < text.size(); start += kPiece) {
        const size_t end = std::min(text.size(), start + kPiece);
        bytes.clear();
        for (size_t i = start; i < end; ++i) {
            bytes += static_cast<char>(text[i] & 0xFF);
            if (utf16)
                bytes += static_cast<char>((text[i] >> 8) & 0xFF);
        }
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
}

enum class PlainShape { EightBitBeyondTheBound, EightBitUpToTheBound, Utf16UpToTheBound, Utf16BeyondTheBound,
                        ManyAttributes, ManyParameters, MostElements };

const char* PlainShapeName(PlainShape shape)
{
    switch (shape) {
    case PlainShape::EightBitBeyondTheBound: return "330 MB of 8-bit blanks";
    case PlainShape::EightBitUpToTheBound: return "8-bit blanks whose wide text just fits the bound";
    case PlainShape::Utf16UpToTheBound: return "UTF-16 blanks whose wide text nearly fills the bound";
    case PlainShape::Utf16BeyondTheBound: return "UTF-16 blanks whose wide text would go half beyond the bound";
    case PlainShape::ManyAttributes: return "3.9 million distinct attributes in one tag";
    case PlainShape::ManyParameters: return "a million parameters";
    case PlainShape::MostElements: return "as many empty elements as the count allows";
    }
    return "";
}

std::wstring PlainContent(PlainShape shape, const lmx::XmlLimits& limits)
{
    switch (shape) {
    case PlainShape::EightBitBeyondTheBound: return std::wstring(Characters(limits, 1.97), L' ');
    case PlainShape::EightBitUpToTheBound:
        return std::wstring((limits.bytes - limits.bytes / 12 - 4096) / sizeof(wchar_t), L' ');
    case PlainShape::Utf16UpToTheBound: return std::wstring(Characters(limits, 0.9), L' ');
    case PlainShape::Utf16BeyondTheBound: return std::wstring(Characters(limits, 1.5), L' ');
    case PlainShape::ManyAttributes: return ManyAttributes(limits.nodes * 39 / 40);
    case PlainShape::ManyParameters: return ManyParameters(limits.nodes / 4, true);
    case PlainShape::MostElements: return Repeated(L"<e/>", limits.nodes - 16);
    }
    return std::wstring();
}

const PlainShape kPlainShapes[] = {PlainShape::EightBitBeyondTheBound, PlainShape::EightBitUpToTheBound,
                                   PlainShape::Utf16UpToTheBound,      PlainShape::Utf16BeyondTheBound,
                                   PlainShape::ManyAttributes,         PlainShape::ManyParameters,
                                   PlainShape::MostElements};

// A PNG chunk: length, type, data and the CRC of type and data.
void WritePngChunk(std::ofstream& file, const char* type, const std::string& data)
{
    const auto bigEndian = [&file](uint32_t value) {
        const char bytes[4] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
        file.write(bytes, 4);
    };
    bigEndian(static_cast<uint32_t>(data.size()));
    file.write(type, 4);
    file.write(data.data(), static_cast<std::streamsize>(data.size()));
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size()));
    bigEndian(static_cast<uint32_t>(crc));
}

// A black grey-scale PNG of the size, compressed a row at a time: some
// kilobytes on the disk (400 KB for 20000 x 20000), a byte a pixel and more
// once decoded.
void WriteBlackPng(const std::string& path, uint32_t width, uint32_t height)
{
    std::ofstream file(path, std::ios::binary);
    file.write("\x89PNG\r\n\x1a\n", 8);
    std::string header(13, '\0');
    for (int i = 0; i < 4; ++i) {
        header[i] = char(width >> (24 - 8 * i));
        header[4 + i] = char(height >> (24 - 8 * i));
    }
    header[8] = 8; // bits a sample; colour type 0 (grey), the rest 0
    WritePngChunk(file, "IHDR", header);
    z_stream stream{};
    deflateInit(&stream, Z_BEST_COMPRESSION);
    std::vector<unsigned char> row(width + 1, 0); // the filter byte, then the row
    std::vector<unsigned char> out(1 << 16);
    std::string compressed;
    for (uint32_t y = 0; y <= height; ++y) {
        const bool last = y == height;
        stream.next_in = row.data();
        stream.avail_in = last ? 0 : static_cast<uInt>(row.size());
        do {
            stream.next_out = out.data();
            stream.avail_out = static_cast<uInt>(out.size());
            deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
            compressed.append(reinterpret_cast<const char*>(out.data()), out.size() - stream.avail_out);
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    WritePngChunk(file, "IDAT", compressed);
    WritePngChunk(file, "IEND", std::string());
}

// A settings file of count entries in one group.
void WriteSettingsFile(const std::string& path, uint64_t count)
{
    std::ofstream file(path, std::ios::binary);
    file << "[Many]\n";
    for (uint64_t i = 0; i < count; ++i)
        file << "entry" << i << "=a value\n";
}

class ReadPeaks : public testing::Test {
protected:
    void SetUp() override
    {
        lmx::SetProgramDataDir(wxString::FromUTF8(m_data.Path()));
        for (const std::string& path : {m_custom, m_screen, m_choices})
            std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        // The first document of a process loads the shared templates and
        // texts, which are no part of a read: the children inherit them.
        for (const EncodedKind& kind : kEncodedKinds)
            std::unique_ptr<InverterDocument>(kind.make())->OnOpenDocument(wxString::FromUTF8(m_dir.File("none")));
        lmtest::TestFamilyDocument().LoadCustomParameters(nullptr, wxFileName(wxT("resources/customParameter.xml")));
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxInitAllImageHandlers();
    }
    void TearDown() override { lmx::SetProgramDataDir(wxString()); }

    // The file of the kind with the shape at the bounds in effect, written in
    // a child, and the peak of opening it by its document.
    void ExpectEncodedWithin(const EncodedKind& kind, Shape shape)
    {
        SCOPED_TRACE(std::string(kind.name) + ", " + ShapeName(shape));
        const wxString path = wxString::FromUTF8(m_dir.File("file"));
        const int64_t written = InChild([&] {
            const std::wstring root = kind.format.GetRootName().ToStdWstring();
            const std::wstring text = L"<" + root + L" type=\"" + kind.format.GetTypeValue().ToStdWstring() + L"\">" +
                                      Content(shape, lmx::GetXmlLimits()) + L"</" + root + L">";
            return int64_t(lmxEncodedFile::Write(path, kind.format, text.c_str(), text.size()).code);
        });
        ASSERT_EQ(written, lmxEncodedFile::CodeOk);
        ExpectWithinBound(ReadPeak([&] { std::unique_ptr<InverterDocument>(kind.make())->OnOpenDocument(path); }));
    }

    // The plain file of the shape at the bounds in effect, written in a
    // child, and the peak of each plain kind reading it.
    void ExpectPlainWithin(PlainShape shape)
    {
        SCOPED_TRACE(PlainShapeName(shape));
        for (const std::string& path : {m_custom, m_screen, m_choices})
            std::filesystem::remove(path);
        const int64_t written = InChild([&] {
            const bool utf16 = shape == PlainShape::Utf16UpToTheBound || shape == PlainShape::Utf16BeyondTheBound;
            WritePlainFile(m_custom, PlainContent(shape, lmx::GetXmlLimits()), utf16);
            return int64_t(0);
        });
        ASSERT_EQ(written, 0);
        std::filesystem::create_hard_link(m_custom, m_screen);
        std::filesystem::create_hard_link(m_custom, m_choices);
        ExpectWithinBound(ReadPeak([&] { schematic::ReadScreenFile(wxString::FromUTF8(m_screen)); }));
        ExpectWithinBound(ReadPeak([] {
            lmtest::TestFamilyDocument document;
            document.LoadCustomParameters(nullptr, wxFileName(wxT("resources/customParameter.xml")));
        }));
        ExpectWithinBound(ReadPeak([&] { ReadAmortisationChoices(wxString::FromUTF8(m_choices), nullptr); }));
        for (const std::string& path : {m_custom, m_screen, m_choices})
            std::filesystem::remove(path);
    }

    // The file of the case at the bounds in effect, written in a child, and
    // the peak of opening it by its document.
    void ExpectStoredWithin(const EncodedKind& kind, const StoredCase& stored)
    {
        SCOPED_TRACE(std::string(kind.name) + ", " + stored.what);
        const std::string path = m_dir.File("stored");
        const uint64_t bound = lmx::GetXmlLimits().bytes;
        const int64_t written = InChild([&] {
            const std::wstring root = kind.format.GetRootName().ToStdWstring();
            const std::wstring text =
                L"<" + root + L" type=\"" + kind.format.GetTypeValue().ToStdWstring() + L"\">" +
                std::wstring(static_cast<size_t>(stored.blanks * static_cast<double>(bound) / 2), L' ') + L"</" +
                root + L">";
            return int64_t(lmtest::WriteStoredEntries(path, kind.format, text,
                                                      static_cast<uint64_t>(stored.secondEntry * double(bound))));
        });
        ASSERT_EQ(written, 1);
        ExpectWithinBound(ReadPeak([&] {
            std::unique_ptr<InverterDocument>(kind.make())->OnOpenDocument(wxString::FromUTF8(path));
        }));
        std::filesystem::remove(path);
    }

    // The peak of reading a device-texts table of rows.
    void ExpectTableWithin(uint64_t rows)
    {
        SCOPED_TRACE(std::to_string(rows) + " rows of device texts");
        const std::string path = m_dir.File("table.csv");
        ASSERT_EQ(InChild([&] {
                      WriteTextTable(path, rows);
                      return int64_t(0);
                  }),
                  0);
        ExpectWithinBound(ReadPeak([&] {
            lmx::ParameterObjectVector templates;
            wxArrayString errorTexts(64, wxT("?"));
            wxArrayString stateTexts(7, wxT("?"));
            TemplateGroupNames groups;
            InverterParameterTemplates::ReadDeviceTextFile(nullptr, wxString::FromUTF8(path), 3, templates, false,
                                                           InverterParameterTemplates::DeviceTypeDravon, errorTexts,
                                                           stateTexts, groups);
        }));
        std::filesystem::remove(path);
    }

    // The peak of reading a screen of count controls.
    void ExpectScreenWithin(uint64_t count)
    {
        SCOPED_TRACE(std::to_string(count) + " controls on a screen");
        ASSERT_EQ(InChild([&] {
                      WritePlainText(m_screen, ManyControls(count));
                      return int64_t(0);
                  }),
                  0);
        ExpectWithinBound(ReadPeak([&] { schematic::ReadScreenFile(wxString::FromUTF8(m_screen)); }));
        std::filesystem::remove(m_screen);
    }

    static void WritePlainText(const std::string& path, const std::wstring& text)
    {
        std::ofstream file(path, std::ios::binary);
        const std::string bytes(text.begin(), text.end());
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    // The peak of count controls loading the picture of the size as the
    // screen's controls load it, each keeping what it was given; whether it
    // was refused for its size, in its own words.
    bool ExpectPictureWithin(uint32_t width, uint32_t height, int count)
    {
        SCOPED_TRACE(std::to_string(count) + " controls naming a picture of " + std::to_string(width) + " x " +
                     std::to_string(height));
        const std::string path = m_dir.File("picture.png");
        if (InChild([&] {
                WriteBlackPng(path, width, height);
                return int64_t(0);
            }) != 0) {
            ADD_FAILURE() << "the picture was not written";
            return false;
        }
        const wxString name = wxString::FromUTF8(path);
        const int64_t refused = InChild([&] {
            screenpicture::Store store;
            std::vector<screenpicture::Loaded> shown;
            for (int i = 0; i < count; ++i)
                shown.push_back(store.Load(name));
            for (const screenpicture::Loaded& loaded : shown) {
                if (loaded.refusal == screenpicture::Refusal::TooLarge &&
                    screenpicture::RefusalText(name, loaded).Find(wxT("picture too large to read")) != wxNOT_FOUND)
                    continue;
                // Decoded once: every control holds the same picture.
                if (loaded.refusal != screenpicture::Refusal::None || !loaded.image.IsSameAs(shown[0].image))
                    return int64_t(-1);
            }
            return int64_t(shown[0].refusal == screenpicture::Refusal::TooLarge);
        });
        EXPECT_GE(refused, 0) << "a control was refused in other words, or decoded a picture of its own";
        ExpectWithinBound(ReadPeak([&] {
            screenpicture::Store store;
            std::vector<screenpicture::Loaded> shown;
            for (int i = 0; i < count; ++i)
                shown.push_back(store.Load(name));
        }));
        std::filesystem::remove(path);
        return refused == 1;
    }

    // The peak of the program's start on a settings file of count entries;
    // whether the file was set aside.
    bool ExpectSettingsWithin(uint64_t count)
    {
        SCOPED_TRACE(std::to_string(count) + " entries of settings");
        const char* home = std::getenv("XDG_CONFIG_HOME");
        EXPECT_NE(home, nullptr);
        if (!home)
            return false;
        const std::string path = std::string(home) + "/readpeaks.conf";
        std::filesystem::remove(path);
        std::filesystem::remove(path + ".too-large");
        EXPECT_EQ(InChild([&] {
                      WriteSettingsFile(path, count);
                      return int64_t(0);
                  }),
                  0);
        ExpectWithinBound(ReadPeak([] {
            InstallConfiguration(wxT("readpeaks"), wxT("readpeaks"));
            wxConfigBase::Get(false)->ReadLong(wxT("/Many/entry1"), 0);
        }));
        const bool setAside = std::filesystem::exists(path + ".too-large");
        std::filesystem::remove(path);
        std::filesystem::remove(path + ".too-large");
        return setAside;
    }

    void ExpectWithinBound(int64_t peak)
    {
        const uint64_t bound = lmx::GetXmlLimits().bytes;
        ASSERT_GE(peak, 0) << "the peak could not be measured";
        EXPECT_LE(static_cast<uint64_t>(peak), bound)
            << "peak " << peak / 1024 << " KiB over the baseline, bound " << bound / 1024 << " KiB";
    }

    lmtest::TempDir m_dir;
    lmtest::TempDir m_data;
    lmtest::MessageRecorder m_messages;
    const std::string m_custom = m_data.File("resources/customParameter.xml");
    const std::string m_screen = m_data.File("screens/screen.xml");
    const std::string m_choices = m_data.File("amortisation/choices.xml");
};

// The device file in every shape; the other kinds in the shapes that reach
// their own readers (the parser's part is the same for every kind).
TEST_F(ReadPeaks, EveryEncodedKindAndShapeStaysWithinTheBound)
{
    const lmtest::ScopedXmlLimits limits(kTenth);
    for (const Shape shape : kEncodedShapes)
        ExpectEncodedWithin(kEncodedKinds[0], shape);
    for (size_t kind = 1; kind < std::size(kEncodedKinds); ++kind) {
        for (const Shape shape : {Shape::OneParameterThenBlanks, Shape::MostElements, Shape::ManyStreamedParameters,
                                  Shape::ManyParametersInTheTree})
            ExpectEncodedWithin(kEncodedKinds[kind], shape);
    }
}

// Stored entries, the first read piece by piece, whatever lies beside it.
TEST_F(ReadPeaks, EncodedFilesWithStoredEntriesStayWithinTheBound)
{
    const lmtest::ScopedXmlLimits limits(kTenth);
    for (const StoredCase& stored : kStoredCases) {
        ExpectStoredWithin(kEncodedKinds[0], stored);
        ExpectStoredWithin(kEncodedKinds[4], stored);
    }
}

// Device-texts tables at their share of the bound and beyond it, and screens
// of as many controls as they may list and far more.
TEST_F(ReadPeaks, TablesAndScreensStayWithinTheBound)
{
    const lmtest::ScopedXmlLimits limits(kTenth);
    const uint64_t rowBytes = 48; // a row of WriteTextTable, about
    for (const double share : {0.9, 1.1, 4.0})
        ExpectTableWithin(static_cast<uint64_t>(share * double(lmx::CsvTextBuffer::MaxBytes()) / rowBytes));
    for (const uint64_t count : {uint64_t(schematic::kMaxControls), uint64_t(24000)})
        ExpectScreenWithin(count);
}

TEST_F(ReadPeaks, EveryPlainKindAndShapeStaysWithinTheBound)
{
    const lmtest::ScopedXmlLimits limits(kTenth);
    for (const PlainShape shape : kPlainShapes)
        ExpectPlainWithin(shape);
}

// The files once measured far beyond the real bound stay within it, and a
// plain file refused for its size says so.
TEST_F(ReadPeaks, FilesOnceBeyondTheRealBoundStayWithinIt)
{
    ASSERT_EQ(lmx::GetXmlLimits().bytes, kReal.bytes);
    for (const Shape shape : {Shape::OneParameterThenBlanks, Shape::ManyAttributes, Shape::ManyStreamedParameters})
        ExpectEncodedWithin(kEncodedKinds[0], shape);
    ExpectPlainWithin(PlainShape::EightBitBeyondTheBound);
    // Files of 1.05 and 2.1 GB whose second entry is stored beside a small
    // document (stored blanks read at a tenth of the bound, above, where
    // they are written quickly).
    for (const double second : {1.56, 3.13})
        ExpectStoredWithin(kEncodedKinds[0], {"a stored second entry of gigabytes", 0, second});
    ExpectStoredWithin(kEncodedKinds[4], {"a stored second entry of a gigabyte", 0, 1.56});
    // A device-texts table of 3 million rows (284 MB).
    ExpectTableWithin(3000000);

    ASSERT_EQ(InChild([this] {
                  WritePlainFile(m_choices, PlainContent(PlainShape::EightBitBeyondTheBound, kReal), false);
                  return int64_t(0);
              }),
              0);
    wxString error;
    ReadAmortisationChoices(wxString::FromUTF8(m_choices), &error);
    const wxString tooLarge(lmx::XmlNode::GetErrorText(lmx::XmlResults{lmx::XmlErrorTooLarge, 0, 0, true}));
    EXPECT_NE(error.Find(tooLarge), wxNOT_FOUND) << error;
    std::filesystem::remove(m_choices);
}

// Pictures that screens name: a small file that declares a picture of
// 20000 x 20000 pixels is refused by its header's size before anything is
// decoded, and twenty controls naming one picture of 4000 x 4000 share one
// decoded copy. At a tenth of the bound, a picture whose decoding just fits
// is read within it, and a larger one refused.
TEST_F(ReadPeaks, PicturesThatScreensNameStayWithinTheBound)
{
    ASSERT_EQ(lmx::GetXmlLimits().bytes, kReal.bytes);
    EXPECT_TRUE(ExpectPictureWithin(20000, 20000, 1));
    EXPECT_FALSE(ExpectPictureWithin(4000, 4000, 20));
    const lmtest::ScopedXmlLimits limits(kTenth);
    const auto side = [](double share) {
        return static_cast<uint32_t>(
            std::sqrt(share * double(kTenth.bytes) / double(screenpicture::kDecodeBytesPerPixel)));
    };
    EXPECT_FALSE(ExpectPictureWithin(side(0.95), side(0.95), 20));
    EXPECT_TRUE(ExpectPictureWithin(side(1.05), side(1.05), 1));
}

// The settings file: one of 4,000,000 entries in one group (52 MB) is set
// aside before it is read, and one just within its bound is read within the
// bound of every read.
TEST_F(ReadPeaks, SettingsStayWithinTheBound)
{
    EXPECT_TRUE(ExpectSettingsWithin(4000000));
    EXPECT_FALSE(ExpectSettingsWithin(190000));
}

} // namespace

#endif // LM_READPEAKS_SANITIZED
