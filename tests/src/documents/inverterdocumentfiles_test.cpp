// A document's device, motor and parameter-update files, its device report
// and its XML export, written to and read from a temporary folder.
#include "src/documents/inverterdocument.h"

#include "common.wx/lmxencodedfile.h"
#include "common.wx/lmxscopedata.h"
#include "src/base/appservices.h"
#include "src/comm/zspvalueids.h"
#include "src/documents/dravonfileformat.h"
#include "tests/support/filefault.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/tempdir.h"
#include "tests/support/testfamilydocument.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using lmx::ParameterId;
using Mode = lmx::PropertyMap::SetMode;

constexpr ParameterId kAccessLevelRecord = 0xF0001;

void Set(InverterDocument& document, ParameterId id, const wxString& key, const lm::Variant& value)
{
    document.GetParameterVector()->CreateAndSetProperty(id, key, value, Mode::ConvertOrCreate, nullptr);
}

size_t Count(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

class DocumentFiles : public testing::Test {
protected:
    void TearDown() override
    {
        SetAccessLevel(2);
        SetBatchMode(false);
        SetQuiet(false);
    }

    wxString PathOf(const std::string& name) const { return wxString::FromUTF8(m_dir.File(name)); }

    // A parameter with its filter group, write level and both data sets.
    void AddParameter(ParameterId id, int32_t group, int32_t filterGroup, int32_t writeLevel, double value,
                      double value2)
    {
        Set(m_document, id, wxT("group"), group);
        Set(m_document, id, wxT("filter_group"), filterGroup);
        Set(m_document, id, wxT("pwl_wr"), writeLevel);
        Set(m_document, id, wxT("value"), value);
        Set(m_document, id, wxT("value_2"), value2);
    }

    // The ids a file holds, read back into a fresh document, sorted.
    lmx::ParameterIdList IdsInFile(const wxString& path, const lmxEncodedFile& format)
    {
        lmtest::TestFamilyDocument reader;
        EXPECT_TRUE(reader.ReadDeviceFile(path, format));
        lmx::ParameterIdList ids;
        reader.GetParameterVector()->CollectIds(ids, nullptr);
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    lmtest::TempDir m_dir;
    lmtest::MessageRecorder m_messages{wxID_OK};
    lmtest::TestFamilyDocument m_document;
};

// Which ids a device file holds, for the kinds of control unit.
TEST_F(DocumentFiles, DeviceFileLeavesOutManualControlAndAddsTheLookupTableOfGDUnits)
{
    for (ParameterId id : {0x20001u, 0xD005Bu, 0x110001u, 0x180000u, 0x190001u, 0x50006u})
        Set(m_document, id, wxT("value"), 1.0);
    struct Row {
        bool gd;
        bool gds;
        lmx::ParameterIdList expected;
    };
    const Row rows[] = {
        {false, false, {0x20001, 0x50006, kAccessLevelRecord}},
        {true, false, {0x20001, 0x50006, kAccessLevelRecord, 0x180000, 0x190001}},
        {false, true, {0x20001, 0x50006, kAccessLevelRecord, 0x180000, 0x190001}},
    };
    for (const Row& row : rows) {
        m_document.answers.kindGD = row.gd;
        m_document.answers.kindGDS = row.gds;
        const wxString path = PathOf("device.drv");
        ASSERT_TRUE(m_document.WriteParameterFile(path, DravonDeviceFileFormat()));
        EXPECT_EQ(IdsInFile(path, DravonDeviceFileFormat()), row.expected) << row.gd << row.gds;
        lmxEncodedFile kind;
        EXPECT_TRUE(DetectDravonFileFormat(path, kind, nullptr));
        EXPECT_EQ(kind.GetHeaderText(), wxString(kDravonDeviceFileMarker));
    }
    EXPECT_EQ(m_messages.Count(), 0u);
}

TEST_F(DocumentFiles, ReadingSetsUpTheDocumentAndAWrongKindLeavesItEmpty)
{
    SetAccessLevel(4);
    Set(m_document, 0x20001, wxT("value"), 12.5);
    const wxString path = PathOf("Pump 1.drv");
    ASSERT_TRUE(m_document.WriteParameterFile(path, DravonDeviceFileFormat()));

    lmtest::TestFamilyDocument reader;
    ASSERT_TRUE(reader.ReadDeviceFile(path, DravonDeviceFileFormat()));
    EXPECT_EQ(reader.GetConnectionState(), InverterDocument::StateReady);
    EXPECT_EQ(reader.GetTitle(), wxT("Pump 1.drv"));
    EXPECT_EQ(reader.GetFilename(), path);
    EXPECT_TRUE(reader.GetDocumentSaved());
    EXPECT_DOUBLE_EQ(reader.GetPropertyDouble(0x20001, wxT("value"), 0), 12.5);
    EXPECT_EQ(reader.GetPropertyLong(kAccessLevelRecord, wxT("pwl_user"), 0), 4);

    EXPECT_FALSE(reader.ReadDeviceFile(path, DravonMotorFileFormat()));
    EXPECT_EQ(reader.GetParameterVector()->GetCount(), 0u);
    ASSERT_EQ(m_messages.Count(), 1u);
    EXPECT_EQ(m_messages.LastMessage(), wxT("E10210 Invalid file header. File = '") + path + wxT("'!"));
}

// The values RecordTwoChannels records: channel 0's, then channel 1's.
const std::vector<double> kRecordedValues{0.0, 1.5, 3.0, 4.5, 6.0, -0.0, -2.25, -4.5, -6.75, -9.0};

// Fills the document's recording with five samples of two channels and ends
// it. A document without a drive has no input ring: the samples go into the
// store the way a file's recording does.
void RecordTwoChannels(InverterDocument& document, const wxString& comment)
{
    lmx::ScopeData* data = document.CreateScopeData(16, 2);
    data->SetChannelId(0, 0x20001);
    data->SetChannelId(1, 0x20002);
    lm::ScopeSampleBuffer& store = data->GetRawData().GetStore();
    constexpr int64_t kStart = 130000000000000000;
    for (int i = 0; i < 5; ++i) {
        const double sample[] = {i * 1.5, i * -2.25};
        ASSERT_TRUE(store.AppendAt(sample, 2, kStart + i * 200000));
    }
    data->SetComment(comment);
    data->SetState(lmx::ScopeData::StateFinished);
    ASSERT_EQ(data->GetNoOfSamples(), 5u);
}

// The samples of every channel, in order.
std::vector<double> SamplesOf(const lmx::ScopeData& data)
{
    const lm::ScopeRawData& raw = data.GetRawData();
    std::vector<double> values;
    for (uint32_t channel = 0; channel < raw.GetNoOfChannels(); ++channel) {
        for (auto i = raw.GetFirstSampleIndex(); raw.GetNoOfSamples() && i <= raw.GetLastSampleIndex(); ++i)
            values.push_back(raw.GetSampleValue(channel, i, -99.0));
    }
    return values;
}

// A device file of either family carries the drive's finished recording:
// read again, the document holds the same recording beside its parameters.
TEST_F(DocumentFiles, ADeviceFileKeepsItsRecording)
{
    const std::pair<const char*, lmxEncodedFile> kinds[] = {{"first family", DravonDeviceFileFormat()},
                                                            {"second family", SolmaraFileFormat()}};
    for (const auto& [name, format] : kinds) {
        SCOPED_TRACE(name);
        lmtest::TestFamilyDocument writer;
        Set(writer, 0x20001, wxT("value"), 12.5);
        RecordTwoChannels(writer, wxT("run 1"));
        ASSERT_EQ(SamplesOf(*writer.GetScopeData()), kRecordedValues);
        const wxString path = PathOf(std::string(name) + ".drv");
        ASSERT_TRUE(writer.WriteParameterFile(path, format));

        lmtest::TestFamilyDocument reader;
        ASSERT_TRUE(reader.ReadDeviceFile(path, format));
        EXPECT_DOUBLE_EQ(reader.GetPropertyDouble(0x20001, wxT("value"), 0), 12.5);
        ASSERT_NE(reader.GetScopeData(), nullptr);
        EXPECT_EQ(reader.GetScopeData()->GetState(), lmx::ScopeData::StateFinished);
        EXPECT_EQ(reader.GetScopeData()->GetComment(), wxT("run 1"));
        EXPECT_EQ(reader.GetScopeData()->GetNoOfChannels(), 2u);
        EXPECT_EQ(reader.GetScopeData()->GetChannelId(0), 0x20001u);
        EXPECT_EQ(reader.GetScopeData()->GetChannelId(1), 0x20002u);
        EXPECT_EQ(SamplesOf(*reader.GetScopeData()), kRecordedValues);
        EXPECT_EQ(reader.GetScopeRawData()->GetSampleTime(reader.GetScopeRawData()->GetLastSampleIndex()) -
                      reader.GetScopeRawData()->GetFirstSampleTime(),
                  800000);
    }
    EXPECT_EQ(m_messages.Count(), 0u);
}

// Only a finished recording is stored; a file without one opens without scope data.
// A recording still running is not stored, and the user is told so.
TEST_F(DocumentFiles, ARecordingStillRunningIsNotStored)
{
    m_document.CreateScopeData(16, 2)->SetState(lmx::ScopeData::StateRecording);
    const wxString path = PathOf("running.drv");
    ASSERT_TRUE(m_document.WriteParameterFile(path, DravonDeviceFileFormat()));
    lmtest::TestFamilyDocument reader;
    ASSERT_TRUE(reader.ReadDeviceFile(path, DravonDeviceFileFormat()));
    EXPECT_EQ(reader.GetScopeData(), nullptr);
    ASSERT_EQ(m_messages.Count(), 1u);
    EXPECT_EQ(m_messages.LastMessage(), wxT("'running.drv' was saved without the oscilloscope recording, which is "
                                            "still running. Save again once the recording has finished to keep it."));
}

// A recording that ends is work kept like an edit: the document is changed.
TEST_F(DocumentFiles, ARecordingThatEndsMarksTheDocumentChanged)
{
    m_document.CreateScopeData(16, 2);
    m_document.SetScopeState(lmx::ScopeData::StateRecording);
    EXPECT_FALSE(m_document.IsModified());
    m_document.SetScopeState(lmx::ScopeData::StateFinished);
    EXPECT_TRUE(m_document.IsModified());
}

// A recording that cannot be read refuses the whole file.
TEST_F(DocumentFiles, AnUnreadableRecordingRefusesTheFile)
{
    lmxEncodedXMLFile file{DravonDeviceFileFormat()};
    file.Reset();
    file.GetDocument().AddChild(L"parameterlist");
    file.GetDocument().AddChild(L"ScopeRoot");
    const wxString path = PathOf("scope.drv");
    ASSERT_EQ(file.Write(path).code, 0);
    EXPECT_FALSE(m_document.ReadDeviceFile(path, DravonDeviceFileFormat()));
    EXPECT_EQ(m_document.GetParameterVector()->GetCount(), 0u);
    EXPECT_EQ(m_messages.LastMessage(), wxT("E1302 Unable to get scope data from file!"));
}

// The full export carries a finished recording; the export of parameters and MMI does not.
TEST_F(DocumentFiles, TheFullExportCarriesTheRecording)
{
    Set(m_document, 0x20001, wxT("value"), 1.0);
    RecordTwoChannels(m_document, wxT("exported"));
    for (const bool all : {false, true}) {
        SCOPED_TRACE(all ? "all" : "parameters and MMI");
        const std::string path = m_dir.File(all ? "all.xml" : "parameters.xml");
        ASSERT_TRUE(m_document.ExportXMLFile(wxString::FromUTF8(path), all));
        const std::string text = lmtest::ReadFileBytes(path);
        EXPECT_EQ(Count(text, "<ScopeRoot"), all ? 1u : 0u);
        EXPECT_EQ(Count(text, "Comment=\"exported\""), all ? 1u : 0u);
        EXPECT_EQ(Count(text, "<parameterlist>"), 1u);
        // The recording stands inside the top element, as the parameters do.
        if (all) {
            EXPECT_LT(text.find("<ScopeRoot"), text.find("</DevParameterVector>"));
        }
    }
}

// Which parameters the motor file and the parameter-update file take.
TEST_F(DocumentFiles, MotorAndUpdateIds)
{
    struct Row {
        ParameterId id;
        int32_t group;
        int32_t filterGroup;
        int32_t writeLevel;
        bool motor;
        bool updateAtTwo;
        bool updateAtFive;
    };
    const Row rows[] = {
        {0x20144, 1, 33, 3, true, false, true},    // motor data, written from level 3
        {0x20145, 2, 34, 2, true, true, true},     // second motor group
        {0x20146, 1, 33, 4, false, false, true},   // above the motor file's level
        {0x20147, 1, 1, 1, false, true, true},     // no motor group
        {0x2001F, 31, 31, 1, false, false, false}, // a group name
        {0x2003F, 63, 63, 1, false, false, false}, // a group name
        {0xE0001, 1, 0, 2, false, true, true},     // MMI entry of group 1
        {0xE0003, 3, 0, 2, false, false, true},    // MMI entry of group 3: only at level 5
        {0x60049, 1, 33, 1, false, false, false},  // an actual value is no parameter
    };
    for (const Row& row : rows)
        AddParameter(row.id, row.group, row.filterGroup, row.writeLevel, 1, 1);
    lmx::ParameterIdList motor;
    m_document.GetMotorParameterIds(motor);
    for (int level : {2, 5}) {
        SetAccessLevel(level);
        lmx::ParameterIdList update;
        m_document.GetParameterUpdateIds(update);
        for (const Row& row : rows) {
            EXPECT_EQ(ZSP::ContainsId(motor, row.id), row.motor) << std::hex << row.id;
            EXPECT_EQ(ZSP::ContainsId(update, row.id), level == 2 ? row.updateAtTwo : row.updateAtFive)
                << std::hex << row.id << " at level " << level;
        }
    }
}

// The motor and update files add the device kind, the group names and the
// writer's level; they ask before values of the two data sets that differ go
// into the file, except in a batch run.
TEST_F(DocumentFiles, MotorAndUpdateFilesAskAboutDifferentDataSets)
{
    AddParameter(0x20144, 1, 33, 3, 400, 400);
    AddParameter(0x2001F, 31, 31, 1, 1, 1);
    Set(m_document, 0x5000C, wxT("value"), L"GA/GB");
    const wxString motorPath = PathOf("motor.drvmot");
    ASSERT_TRUE(m_document.SaveMotorFile(motorPath));
    EXPECT_EQ(m_messages.Count(), 0u);
    EXPECT_EQ(IdsInFile(motorPath, DravonMotorFileFormat()),
              (lmx::ParameterIdList{0x2001F, 0x20144, 0x5000C, kAccessLevelRecord}));

    struct Row {
        const char* what;
        bool batch;
        int answer;
        bool written;
        size_t boxes;
    };
    const Row rows[] = {
        {"cancelled", false, wxID_CANCEL, false, 1},
        {"accepted", false, wxID_OK, true, 1},
        {"batch run", true, wxID_CANCEL, true, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        SetAccessLevel(3);
        Set(m_document, 0x20144, wxT("value_2"), 380.0);
        SetBatchMode(row.batch);
        m_messages.Clear();
        m_messages.SetAnswer(row.answer);
        const wxString updatePath = PathOf(std::string(row.what) + ".drvdownload");
        lmtest::WriteFileBytes(m_dir.File(std::string(row.what) + ".drvdownload"), "old");
        EXPECT_EQ(m_document.SaveParameterUpdateFile(updatePath), row.written);
        EXPECT_EQ(m_messages.Count(), row.boxes);
        if (row.written) {
            EXPECT_TRUE(ZSP::ContainsId(IdsInFile(updatePath, DravonParameterUpdateFileFormat()), 0x20144));
        } else {
            EXPECT_EQ(lmtest::ReadFileBytes(m_dir.File(std::string(row.what) + ".drvdownload")), "old");
        }
    }
    // The motor file asks even in a batch run.
    m_messages.Clear();
    m_messages.SetAnswer(wxID_CANCEL);
    lmtest::WriteFileBytes(m_dir.File("motor.drvmot"), "old motor");
    EXPECT_FALSE(m_document.SaveMotorFile(motorPath));
    EXPECT_EQ(lmtest::ReadFileBytes(m_dir.File("motor.drvmot")), "old motor");
}

TEST_F(DocumentFiles, ReportAppendsTheIdentityOfTheDrive)
{
    Set(m_document, 0x5000C, wxT("value"), L"GD");
    Set(m_document, 0x50001, wxT("value"), L"HW 2");
    const std::string path = m_dir.File("report.txt");
    lmtest::WriteFileBytes(path, "FIRST\tline");
    ASSERT_TRUE(m_document.WriteDeviceReport(wxString::FromUTF8(path)));
    ASSERT_TRUE(m_document.WriteDeviceReport(wxString::FromUTF8(path)));
    const std::string text = lmtest::ReadFileBytes(path);
    EXPECT_EQ(text.rfind("FIRST\tline\r\nDATETIME\t", 0), 0u) << text;
    EXPECT_EQ(Count(text, "DATETIME\t"), 2u);
    EXPECT_EQ(Count(text, "VERSION\tGD\r\nHARDWARE\tHW 2\r\n"), 2u);
    EXPECT_EQ(Count(text, "SERIAL"), 0u); // the document has no serial number

    // An existing UTF-16 report stays UTF-16.
    const std::string utf16 = m_dir.File("report16.txt");
    lmtest::WriteFileBytes(utf16, std::string("\xFF\xFE" "A\0\r\0\n\0", 8));
    ASSERT_TRUE(m_document.WriteDeviceReport(wxString::FromUTF8(utf16)));
    EXPECT_NE(lmtest::ReadFileBytes(utf16).find(std::string("V\0E\0R\0S\0I\0O\0N\0\t\0G\0D\0", 20)),
              std::string::npos);
    EXPECT_EQ(m_messages.Count(), 0u);
}

// A character the report's encoding lacks is written as a stand-in, so the
// line is there whenever the report says it was written.
TEST_F(DocumentFiles, ReportWritesALineWhoseCharactersTheEncodingLacks)
{
    const std::string utf16Start("\xFF\xFE" "A\0\r\0\n\0", 8);
    struct Row {
        const char* what;
        std::string existing;
        const wchar_t* version;
        std::string line;
    };
    const Row rows[] = {
        {"Windows-1252 lacks Cyrillic", "caf\xE9\r\n", L"\u0416\u20AC", "VERSION\t?\x80\r\n"},
        {"UTF-16 takes no lone surrogate", utf16Start, L"\xD800G",
         std::string("V\0E\0R\0S\0I\0O\0N\0\t\0\xFD\xFFG\0\r\0\n\0", 22)},
        {"UTF-8 holds Cyrillic", "plain\r\n", L"\u0416", "VERSION\t\xD0\x96\r\n"},
        {"UTF-8 holds a character beyond sixteen bits", "plain\r\n", L"\U0001F600", "VERSION\t\xF0\x9F\x98\x80\r\n"},
        {"UTF-8 takes no lone surrogate", "plain\r\n", L"\xD800G", "VERSION\t\xEF\xBF\xBDG\r\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Set(m_document, 0x5000C, wxT("value"), row.version);
        const std::string path = m_dir.File("encoded.txt");
        lmtest::WriteFileBytes(path, row.existing);
        ASSERT_TRUE(m_document.WriteDeviceReport(wxString::FromUTF8(path)));
        const std::string text = lmtest::ReadFileBytes(path);
        EXPECT_EQ(text.rfind(row.existing, 0), 0u);
        EXPECT_NE(text.find(row.line), std::string::npos);
    }
    EXPECT_EQ(m_messages.Count(), 0u);
}

// The export's bytes: the list of the chosen parameters in the vector's order,
// in the file layout, between the declaration and a closing line break.
TEST_F(DocumentFiles, ExportHoldsParametersAndMMIOrEverything)
{
    Set(m_document, 0x20001, wxT("value"), 1.0);
    Set(m_document, 0x60049, wxT("value"), 3.0);
    Set(m_document, 0xE0001, wxT("value"), 2.0);
    Set(m_document, 0xE0001, wxT("unit"), L"a & \"b\"");
    const auto parameter = [](const char* id, const char* properties) {
        return std::string("  <parameter id=\"#") + id + "\">\n   <property-map>\n" + properties +
               "   </property-map>\n  </parameter>\n";
    };
    const std::string first = parameter("00020001", "    <property key=\"value\" type=\"double\" value=\"1\"/>\n");
    const std::string group6 = parameter("00060049", "    <property key=\"value\" type=\"double\" value=\"3\"/>\n");
    const std::string mmi =
        parameter("000e0001", "    <property key=\"value\" type=\"double\" value=\"2\"/>\n"
                              "    <property key=\"unit\" type=\"string\" value=\"a &amp; &#34;b&#34;\"/>\n");
    for (const bool all : {false, true}) {
        SCOPED_TRACE(all ? "all" : "parameters and MMI");
        const std::string path = m_dir.File(all ? "all.xml" : "parameters.xml");
        ASSERT_TRUE(m_document.ExportXMLFile(wxString::FromUTF8(path), all));
        EXPECT_EQ(lmtest::ReadFileBytes(path), "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<DevParameterVector>\n"
                                               " <parameterlist>\n" +
                                                   first + (all ? group6 : std::string()) + mmi +
                                                   " </parameterlist>\n</DevParameterVector>\n\r\n");
    }
}

// The export is UTF-8: a character beyond sixteen bits is written whole, and a
// lone surrogate, which no UTF-8 reader takes, as U+FFFD.
TEST_F(DocumentFiles, TheExportWritesWholeCharactersAndNoLoneSurrogate)
{
    Set(m_document, 0xE0001, wxT("unit"), std::wstring(L"\U0001F600") + wchar_t(0xD800) + L"x" + wchar_t(0xDFFF));
    const std::string path = m_dir.File("wide.xml");
    ASSERT_TRUE(m_document.ExportXMLFile(wxString::FromUTF8(path), true));
    const std::string text = lmtest::ReadFileBytes(path);
    EXPECT_NE(text.find("value=\"\xF0\x9F\x98\x80\xEF\xBF\xBDx\xEF\xBF\xBD\""), std::string::npos) << text;
    EXPECT_FALSE(wxString::FromUTF8(text.data(), text.size()).empty()) << "valid UTF-8 throughout";
}

// Every writer leaves the old file byte for byte and no temporary file when
// the disk fills up halfway or a folder stands at the target.
TEST_F(DocumentFiles, AFailedWriteLeavesTheOldFileAndNoTemporaryFile)
{
    for (int i = 0; i < 200; ++i)
        Set(m_document, 0x20000 + i, wxT("value"), i * 1.5);
    Set(m_document, 0x5000C, wxT("value"), L"GA/GB");
    const std::string old(300, 'x');
    struct Writer {
        const char* name;
        std::function<bool(const wxString&)> write;
    };
    const Writer writers[] = {
        {"device file", [&](const wxString& p) { return m_document.WriteParameterFile(p, DravonDeviceFileFormat()); }},
        {"motor file", [&](const wxString& p) { return m_document.SaveMotorFile(p); }},
        {"report", [&](const wxString& p) { return m_document.WriteDeviceReport(p); }},
        {"export", [&](const wxString& p) { return m_document.ExportXMLFile(p, true); }},
    };
    SetQuiet(true); // the device file reports through the console as well
    for (const Writer& writer : writers) {
        SCOPED_TRACE(writer.name);
        lmtest::TempDir dir;
        const std::string path = dir.File("target");
        lmtest::WriteFileBytes(path, old);
        m_messages.Clear();
        {
            lmtest::FileSizeLimit limit(64);
            EXPECT_FALSE(writer.write(wxString::FromUTF8(path)));
        }
        EXPECT_EQ(lmtest::ReadFileBytes(path), old);
        EXPECT_EQ(lmtest::FolderEntries(dir.Path()), (std::vector<std::string>{"target"}));
        EXPECT_EQ(m_messages.Count(), std::string(writer.name) == "device file" ? 0u : 1u);

        const std::string folder = dir.File("folder");
        std::filesystem::create_directory(folder);
        EXPECT_FALSE(writer.write(wxString::FromUTF8(folder)));
        EXPECT_EQ(lmtest::FolderEntries(dir.Path()), (std::vector<std::string>{"folder", "target"}));
    }
}

} // namespace
