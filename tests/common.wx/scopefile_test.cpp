#include "tests/support/testpaths.h"
#include "common.wx/lmxscopefile.h"

#include "common.wx/lmxencodedfile.h"
#include "tests/common.wx/threadlocale_support.h"
#include "tests/support/tempdir.h"

#include <wx/colour.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using lmx::ScopeData;
using lmx::XmlNode;

constexpr uint64_t kUnsetTime = ~uint64_t(0);

uint64_t Bits(double value)
{
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// A store without input ring, filled word by word as a file reader would.
struct Recording {
    Recording(uint32_t capacity, uint32_t channels) : raw(capacity, channels, false), data(raw) {}

    void SetWords(const std::vector<uint64_t>& words)
    {
        lm::ScopeSampleBuffer& store = raw.GetStore();
        std::copy(words.begin(), words.end(), store.GetData());
        ASSERT_TRUE(store.SetNoOfSamples(static_cast<uint32_t>(words.size() / (store.GetChannels() + 1))));
    }

    std::vector<uint64_t> Words() const
    {
        const lm::ScopeSampleBuffer& store = raw.GetStore();
        return std::vector<uint64_t>(store.GetData(),
                                     store.GetData() + size_t(store.GetNoOfSamples()) * (store.GetChannels() + 1));
    }

    lm::ScopeRawData raw;
    ScopeData data;
};

// The written "ScopeRoot" as text, under a root element.
wxString WrittenText(const ScopeData& data)
{
    XmlNode root = XmlNode::CreateTopNode(L"Doc");
    EXPECT_TRUE(lmx::WriteScopeXml(root, data));
    return root.CreateString();
}

XmlNode Parse(const wxString& text)
{
    XmlNode root = XmlNode::ParseString(text.wc_str());
    EXPECT_FALSE(root.IsEmpty()) << text;
    return root;
}

const wchar_t* SampleItemsOf(const XmlNode& root)
{
    return root.GetChildNode(L"ScopeRoot").GetChildNode(L"RawData").GetChildNode(L"Samples").GetAttribute(
        L"SampleItems");
}

// A hand-written file of one channel; the parts named by the arguments are
// placed as they are.
wxString ScopeText(const wxString& info, const wxString& items, const wxString& channelInfo = wxT(
                       "<ChannelInfoList><ChannelInfo name=\"n\" unit=\"V\" perdiv=\"1 V\" precision=\"2\" "
                       "color=\"#102030\"/></ChannelInfoList>"))
{
    return wxT("<Doc><ScopeRoot SampleInterval=\"0.5\">") + channelInfo + wxT("<RawData><RawDataInfo ") + info +
           wxT("><ChannelIDList><ChannelID ID=\"7\"/></ChannelIDList></RawDataInfo><Samples SampleItems=\"") + items +
           wxT("\"/></RawData></ScopeRoot></Doc>");
}

const wxString kOneChannelInfo = wxT("MaxNoOfSamples=\"4\" NoOfSamples=\"2\" NoOfChannels=\"1\" InvalidID=\"0\"");
const wxString kTwoRecords = wxT("1;3ff0000000000000;2;4000000000000000;");

TEST(ScopeFile, WritesAndReadsEveryStoreWordBitForBit)
{
    Recording written(8, 3);
    written.raw.SetInvalidId(0);
    written.data.SetChannelId(0, 4294967295u);
    written.data.SetChannelId(2, 12);
    written.data.CreateChannelArrays();
    written.SetWords({kUnsetTime, 0x7FF8000000000001, 0xFFF0000000000001, Bits(-0.0), //
                      0, Bits(1.0), 0x7FF0000000000000, Bits(12.0),                 //
                      0x01D8F00000000000, Bits(-1e300), Bits(5e-324), 0x7FF8000000000000});
    written.data.SetComment(wxT("say \"hi\" & <bye>\r\nnext line\ttab"));
    written.data.SetSampleInterval(0.004);
    written.data.SetChannelInfo(0, lmx::ChannelInfo(wxT("speed"), wxT("rpm"), -1, wxColour(0x12, 0xAB, 0xEF)));
    lmx::ChannelInfo current(wxT("I \u00e4"), wxT("A"), 3, wxColour(1, 2, 3));
    current.SetPerDiv(wxT("0.5 A"));
    written.data.SetChannelInfo(2, current);

    Recording read(1, 1);
    ASSERT_TRUE(lmx::ReadScopeXml(Parse(WrittenText(written.data)), read.data));
    EXPECT_EQ(read.Words(), written.Words());
    EXPECT_EQ(read.raw.GetMaxNoOfSamples(), 8u);
    EXPECT_EQ(read.data.GetChannelId(0), 4294967295u);
    EXPECT_EQ(read.data.GetChannelId(1), 0u);
    EXPECT_EQ(read.data.GetChannelId(2), 12u);
    EXPECT_EQ(read.data.GetComment(), written.data.GetComment());
    EXPECT_EQ(read.data.GetSampleInterval(), 0.004);
    for (uint32_t channel = 0; channel < 3; ++channel) {
        const lmx::ChannelInfo& a = read.data.GetChannelInfo(channel);
        const lmx::ChannelInfo& b = written.data.GetChannelInfo(channel);
        EXPECT_EQ(a.GetName(), b.GetName());
        EXPECT_EQ(a.GetUnit(), b.GetUnit());
        EXPECT_EQ(a.GetPerDiv(), b.GetPerDiv());
        EXPECT_EQ(a.GetPrecision(), b.GetPrecision());
        EXPECT_EQ(a.GetColour(), b.GetColour());
    }
    EXPECT_EQ(read.data.GetState(), ScopeData::StateFinished);
    EXPECT_FALSE(read.data.IsAutoScale());
}

TEST(ScopeFile, WritesTheRecordsOfAStoreThatRolledOnOldestFirst)
{
    // Old records leave a full store in roll mode without the others moving.
    lm::ScopeRawData raw(4, 1, true);
    ScopeData written(raw);
    written.SetRollMode(true);
    written.SetDuration(1000.0);
    written.SetChannelId(0, 1);
    for (const auto& [from, to] : {std::pair<int, int>{0, 3}, {4, 6}}) {
        for (int i = from; i <= to; ++i) {
            std::vector<double> values{double(i)};
            written.AddSampleAt(values, 100 + i);
        }
        written.UpdatePoints();
    }
    ASSERT_EQ(raw.GetFirstSampleIndex(), 3u);

    Recording read(1, 1);
    ASSERT_TRUE(lmx::ReadScopeXml(Parse(WrittenText(written)), read.data));
    EXPECT_EQ(read.Words(), (std::vector<uint64_t>{103, Bits(3.0), 104, Bits(4.0), 105, Bits(5.0), 106, Bits(6.0)}));
}

TEST(ScopeFile, WritesWordsAsLowerCaseHexClosedBySemicolons)
{
    const struct {
        std::vector<uint64_t> words;
        const wchar_t* text;
    } cases[] = {
        {{kUnsetTime, Bits(1.0)}, L"ffffffffffffffff;3ff0000000000000;"},
        {{kUnsetTime, Bits(0.0)}, L"ffffffffffffffff;0;"},
        {{0x10, Bits(-0.0)}, L"10;8000000000000000;"},
    };
    for (const auto& c : cases) {
        Recording recording(1, 1);
        recording.SetWords(c.words);
        const XmlNode root = Parse(WrittenText(recording.data));
        EXPECT_STREQ(SampleItemsOf(root), c.text);
    }
}

TEST(ScopeFile, WritesItsElementsAndAttributesInOrder)
{
    Recording recording(2, 1);
    recording.data.SetChannelId(0, 3);
    XmlNode doc = XmlNode::CreateTopNode(L"Doc");
    lmx::WriteScopeXml(doc, recording.data);
    const XmlNode root = doc.GetChildNode(L"ScopeRoot");
    EXPECT_EQ(root.GetAttributeCount(), 1) << "no comment, no Comment attribute";
    EXPECT_STREQ(root.GetAttributeName(0), L"SampleInterval");
    EXPECT_STREQ(root.GetAttributeValue(0), L"0.02");
    ASSERT_EQ(root.CountChildNodes(), 2);
    EXPECT_STREQ(root.GetChildNode(0).GetName(), L"ChannelInfoList");
    EXPECT_STREQ(root.GetChildNode(1).GetName(), L"RawData");

    const XmlNode info = root.GetChildNode(L"ChannelInfoList").GetChildNode(L"ChannelInfo");
    const wchar_t* const infoNames[] = {L"name", L"unit", L"perdiv", L"precision", L"color"};
    for (int i = 0; i < 5; ++i)
        EXPECT_STREQ(info.GetAttributeName(i), infoNames[i]);
    EXPECT_STREQ(info.GetAttribute(L"color"), L"#000000");

    const XmlNode rawInfo = root.GetChildNode(L"RawData").GetChildNode(L"RawDataInfo");
    const wchar_t* const rawNames[][2] = {
        {L"MaxNoOfSamples", L"2"}, {L"NoOfSamples", L"0"}, {L"NoOfChannels", L"1"}, {L"InvalidID", L"0"}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_STREQ(rawInfo.GetAttributeName(i), rawNames[i][0]);
        EXPECT_STREQ(rawInfo.GetAttributeValue(i), rawNames[i][1]);
    }
    EXPECT_STREQ(rawInfo.GetChildNode(L"ChannelIDList").GetChildNode(L"ChannelID").GetAttribute(L"ID"), L"3");
    EXPECT_STREQ(SampleItemsOf(doc), L"");
}

TEST(ScopeFile, ReadsAnEmptyRecordingAsFinishedWithDurationZero)
{
    Recording written(5, 2);
    Recording read(1, 1);
    ASSERT_TRUE(lmx::ReadScopeXml(Parse(WrittenText(written.data)), read.data));
    EXPECT_EQ(read.data.GetNoOfSamples(), 0u);
    EXPECT_EQ(read.data.GetMaxNoOfSamples(), 5u);
    EXPECT_EQ(read.data.GetState(), ScopeData::StateFinished);
    EXPECT_EQ(read.data.GetDuration(), 0.0);
}

// After a refused file the model still fits its store: it can be mapped and
// drawn without reading outside its tables.
void ExpectConsistent(ScopeData& data)
{
    data.SetDiagramSize(wxSize(50, 50));
    data.UpdatePoints();
    ASSERT_LE(data.GetNoOfPoints(), data.GetMaxNoOfSamples());
    for (uint32_t channel = 0; channel < data.GetNoOfChannels(); ++channel) {
        const wxPoint* points = data.GetChannelPoints(channel);
        if (data.GetMaxNoOfSamples() != 0) {
            ASSERT_NE(points, nullptr);
        }
        for (uint32_t i = 0; i < data.GetNoOfPoints(); ++i)
            EXPECT_LE(std::abs(points[i].y), 1000000);
    }
}

TEST(ScopeFile, RefusesMalformedAndOversizedFiles)
{
    const wxString info = kOneChannelInfo;
    const struct {
        const char* name;
        wxString text;
    } cases[] = {
        {"no final semicolon", ScopeText(info, wxT("1;3ff0000000000000;2;4000000000000000"))},
        {"a trailing blank", ScopeText(info, kTwoRecords + wxT(" "))},
        {"a trailing line break", ScopeText(info, kTwoRecords + wxT("&#10;"))},
        {"a word too many", ScopeText(info, kTwoRecords + wxT("0;"))},
        {"a word too few", ScopeText(info, wxT("1;3ff0000000000000;2;"))},
        {"an empty word", ScopeText(info, wxT("1;;2;4000000000000000;"))},
        {"a foreign character", ScopeText(info, wxT("1;3ff0000000000000;2;40000000000x0000;"))},
        {"a word beyond 64 bits", ScopeText(info, wxT("1;13ff0000000000000;2;4000000000000000;"))},
        {"more records than room",
         ScopeText(wxT("MaxNoOfSamples=\"1\" NoOfSamples=\"2\" NoOfChannels=\"1\" InvalidID=\"0\""), kTwoRecords)},
        {"more than 20 channels",
         ScopeText(wxT("MaxNoOfSamples=\"1\" NoOfSamples=\"0\" NoOfChannels=\"21\" InvalidID=\"0\""), wxT(""))},
        {"a store beyond 256 MiB",
         ScopeText(wxT("MaxNoOfSamples=\"4294967295\" NoOfSamples=\"0\" NoOfChannels=\"1\" InvalidID=\"0\""), wxT(""))},
        {"more room than the program ever records",
         ScopeText(wxT("MaxNoOfSamples=\"393217\" NoOfSamples=\"2\" NoOfChannels=\"1\" InvalidID=\"0\""), kTwoRecords)},
        {"too little text for the words",
         ScopeText(wxT("MaxNoOfSamples=\"10000\" NoOfSamples=\"9000\" NoOfChannels=\"1\" InvalidID=\"0\""), kTwoRecords)},
        {"a count that is no number", ScopeText(wxT("MaxNoOfSamples=\"4\" NoOfSamples=\"-2\" NoOfChannels=\"1\" "
                                                    "InvalidID=\"0\""),
                                                kTwoRecords)},
        {"a missing count", ScopeText(wxT("MaxNoOfSamples=\"4\" NoOfSamples=\"2\" NoOfChannels=\"1\""), kTwoRecords)},
        {"no channel info list", ScopeText(info, kTwoRecords, wxT(""))},
        {"a channel info without colour",
         ScopeText(info, kTwoRecords,
                   wxT("<ChannelInfoList><ChannelInfo name=\"n\" unit=\"\" perdiv=\"\" precision=\"2\"/>"
                       "</ChannelInfoList>"))},
        {"a colour that is none",
         ScopeText(info, kTwoRecords,
                   wxT("<ChannelInfoList><ChannelInfo name=\"n\" unit=\"\" perdiv=\"\" precision=\"2\" "
                       "color=\"#12\"/></ChannelInfoList>"))},
        {"a precision that is no number",
         ScopeText(info, kTwoRecords,
                   wxT("<ChannelInfoList><ChannelInfo name=\"n\" unit=\"\" perdiv=\"\" precision=\"2.5\" "
                       "color=\"#123456\"/></ChannelInfoList>"))},
        {"no scope root", wxT("<Doc><scope/></Doc>")},
        {"no raw data", wxT("<Doc><ScopeRoot/></Doc>")},
        {"no channel id list",
         wxT("<Doc><ScopeRoot><RawData><RawDataInfo ") + info +
             wxT("/><Samples SampleItems=\"0;0;0;0;\"/></RawData></ScopeRoot></Doc>")},
        {"no samples", wxT("<Doc><ScopeRoot><RawData><RawDataInfo ") + info +
                           wxT("><ChannelIDList/></RawDataInfo></RawData></ScopeRoot></Doc>")},
        {"an id that is no number",
         wxT("<Doc><ScopeRoot><RawData><RawDataInfo ") + info +
             wxT("><ChannelIDList><ChannelID ID=\"x\"/></ChannelIDList></RawDataInfo>"
                 "<Samples SampleItems=\"0;0;0;0;\"/></RawData></ScopeRoot></Doc>")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        lm::ScopeRawData raw(3, 2, true);
        ScopeData data(raw);
        data.SetChannelId(1, 1);
        std::vector<double> values{1, 2};
        data.AddSampleAt(values, 1);
        data.SetDiagramSize(wxSize(50, 50));
        data.UpdatePoints();
        EXPECT_FALSE(lmx::ReadScopeXml(Parse(c.text), data));
        ExpectConsistent(data);
    }

    // Too little text for the counts is refused before a store of that size is made.
    lm::ScopeRawData raw(3, 1, false);
    ScopeData data(raw);
    EXPECT_FALSE(lmx::ReadScopeXml(
        Parse(ScopeText(wxT("MaxNoOfSamples=\"10000\" NoOfSamples=\"9000\" NoOfChannels=\"1\" InvalidID=\"0\""),
                        kTwoRecords)),
        data));
    EXPECT_EQ(raw.GetMaxNoOfSamples(), 3u);
}

TEST(ScopeFile, KeepsTheSamplesWhenOnlyTheChannelInfoListIsMissing)
{
    Recording read(1, 1);
    EXPECT_FALSE(lmx::ReadScopeXml(Parse(ScopeText(kOneChannelInfo, kTwoRecords, wxT(""))), read.data));
    EXPECT_EQ(read.Words(), (std::vector<uint64_t>{1, Bits(1.0), 2, Bits(2.0)}));
    EXPECT_EQ(read.data.GetSampleInterval(), 0.5);
    EXPECT_EQ(read.data.GetState(), ScopeData::StateIdle);
}

TEST(ScopeFile, ReadsOnlyTheFirstScopeRootAndNamesInAnyCase)
{
    wxString first = ScopeText(kOneChannelInfo, kTwoRecords);
    first.Replace(wxT("<ScopeRoot "), wxT("<ScopeRoot Comment=\"first\" "));
    wxString second = first;
    second.Replace(wxT("first"), wxT("second"));
    second.Replace(wxT("<Doc>"), wxT(""));
    first.Replace(wxT("</Doc>"), second);

    Recording read(1, 1);
    ASSERT_TRUE(lmx::ReadScopeXml(Parse(first), read.data));
    EXPECT_EQ(read.data.GetComment(), wxT("first"));

    wxString lower = ScopeText(kOneChannelInfo, kTwoRecords).Lower();
    ASSERT_TRUE(lmx::HasScopeRoot(Parse(lower)));
    ASSERT_TRUE(lmx::ReadScopeXml(Parse(lower), read.data));
    EXPECT_EQ(read.data.GetChannelId(0), 7u);
    EXPECT_EQ(read.data.GetChannelInfo(0).GetColour(), wxColour(0x10, 0x20, 0x30));
    EXPECT_EQ(read.data.GetChannelInfo(0).GetPerDiv(), wxT("1 v"));

    EXPECT_FALSE(lmx::HasScopeRoot(Parse(wxT("<Doc><ScopeRootX/></Doc>"))));
    EXPECT_FALSE(lmx::HasScopeRoot(XmlNode()));
}

TEST(ScopeFile, LeavesChannelsWithoutIdElementInvalid)
{
    wxString text = ScopeText(wxT("MaxNoOfSamples=\"1\" NoOfSamples=\"1\" NoOfChannels=\"3\" InvalidID=\"9\""),
                              wxT("0;0;0;0;"));
    Recording read(1, 1);
    ASSERT_TRUE(lmx::ReadScopeXml(Parse(text), read.data));
    EXPECT_EQ(read.data.GetChannelId(0), 7u);
    EXPECT_EQ(read.data.GetChannelId(1), 9u);
    EXPECT_FALSE(read.data.IsChannelValid(2));
    EXPECT_EQ(read.data.GetValidChannels(), std::vector<uint32_t>{0});
}

TEST(ScopeFile, ReadsAColourNameAndWritesItBackAsHtml)
{
    const bool ownDatabase = wxTheColourDatabase == nullptr;
    if (ownDatabase)
        wxTheColourDatabase = new wxColourDatabase;
    wxString text = ScopeText(kOneChannelInfo, kTwoRecords);
    text.Replace(wxT("#102030"), wxT("red"));
    Recording read(1, 1);
    const bool ok = lmx::ReadScopeXml(Parse(text), read.data);
    if (ownDatabase) {
        delete wxTheColourDatabase;
        wxTheColourDatabase = nullptr;
    }
    ASSERT_TRUE(ok);
    const XmlNode written = Parse(WrittenText(read.data));
    EXPECT_STREQ(written.GetChildNode(L"ScopeRoot").GetChildNode(L"ChannelInfoList").GetChildNode(L"ChannelInfo")
                     .GetAttribute(L"color"),
                 L"#FF0000");
}

// The interval is written in the locale of the writer; a file saved with a
// decimal comma keeps its interval where the point is the separator.
TEST(ScopeFile, ReadsTheSampleIntervalInEitherDecimalForm)
{
    Recording written(1, 1);
    written.data.SetSampleInterval(0.25);
    wxString text;
    {
        lmtest::ThreadLocale german(lmtest::DecimalCommaLocale.name);
        ASSERT_TRUE(german.IsOk());
        text = WrittenText(written.data);
    }
    EXPECT_NE(text.Find(wxT("SampleInterval=\"0,25\"")), wxNOT_FOUND);
    const struct {
        const wchar_t* text;
        double interval;
    } cases[] = {{L"0,25", 0.25}, {L"0.25", 0.25}, {L"2e-05", 2e-5}, {L"fast", 0.02}, {L"", 0.02}, {L"0.25s", 0.02}};
    for (const auto& c : cases) {
        XmlNode root = Parse(text);
        root.GetChildNode(L"ScopeRoot").ReplaceAttribute(L"SampleInterval", c.text);
        Recording read(1, 1);
        ASSERT_TRUE(lmx::ReadScopeXml(root, read.data)) << c.text;
        EXPECT_EQ(read.data.GetSampleInterval(), c.interval) << c.text;
    }
}

TEST(ScopeFile, FitsEveryChannelsScaleToItsValuesWhenRead)
{
    Recording written(4, 2);
    written.data.SetChannelId(0, 1);
    written.data.SetChannelId(1, 2);
    written.SetWords({0, Bits(0.0), Bits(0.0), 100000, Bits(12.0), Bits(-0.5)});
    Recording read(1, 1);
    ASSERT_TRUE(lmx::ReadScopeXml(Parse(WrittenText(written.data)), read.data));
    EXPECT_EQ(read.data.GetChannelScale(0), 5.0);
    EXPECT_EQ(read.data.GetChannelScale(1), 1.0);
}

// A recording in a real oscilloscope file: written, opened again and written
// again gives the same contents. The container's entry carries the time of
// writing, so the decoded text is compared, not the file's bytes.
TEST(ScopeFile, SurvivesTheEncodedOscilloscopeFileByteForByte)
{
    const lmxEncodedFile kind(wxT("*HS*"), wxT("DravonScope"), lmxEncodedFile::KeyForHeader(wxT("*HS*")));
    Recording recording(64, 4);
    for (uint32_t channel = 0; channel < 4; ++channel)
        recording.data.SetChannelId(channel, 0x10000 + channel);
    std::vector<uint64_t> words;
    for (uint64_t k = 0; k < 50; ++k) {
        words.push_back(130000000000000000 + k * 20000);
        for (int channel = 0; channel < 4; ++channel)
            words.push_back(Bits(std::sin(k * 0.1 + channel) * (channel + 1)));
    }
    recording.SetWords(words);
    recording.data.SetComment(wxT("run \"3\" & more\r\n"));

    lmtest::TempDir folder;
    const wxString first = wxString::FromUTF8(folder.File("first.scope"));
    const wxString second = wxString::FromUTF8(folder.File("second.scope"));
    lmxEncodedXMLFile out(kind);
    out.Reset();
    lmx::WriteScopeXml(out.GetDocument(), recording.data);
    ASSERT_EQ(out.Write(first).code, lmxEncodedFile::CodeOk);

    lmxEncodedXMLFile in(kind);
    ASSERT_EQ(in.Read(first).code, lmxEncodedFile::CodeOk);
    ASSERT_TRUE(lmx::HasScopeRoot(in.GetDocument()));
    Recording reopened(1, 1);
    ASSERT_TRUE(lmx::ReadScopeXml(in.GetDocument(), reopened.data));
    EXPECT_EQ(reopened.Words(), words);
    EXPECT_EQ(reopened.data.GetComment(), recording.data.GetComment());

    lmxEncodedXMLFile again(kind);
    again.Reset();
    lmx::WriteScopeXml(again.GetDocument(), reopened.data);
    ASSERT_EQ(again.Write(second).code, lmxEncodedFile::CodeOk);
    wxString firstText;
    wxString secondText;
    ASSERT_EQ(lmxEncodedFile::Read(first, kind, firstText).code, lmxEncodedFile::CodeOk);
    ASSERT_EQ(lmxEncodedFile::Read(second, kind, secondText).code, lmxEncodedFile::CodeOk);
    EXPECT_FALSE(firstText.empty());
    EXPECT_EQ(secondText, firstText);
}

// The fuzz target's seeds are files this writer produces. With
// LM_WRITE_FUZZ_SEEDS set the test writes them; otherwise it checks that the
// stored seeds are still what the writer gives and that each reads back.
TEST(ScopeFile, FuzzSeedsAreWhatTheWriterGives)
{
    const std::filesystem::path folder = std::filesystem::path(lmtest::FuzzCorpusDir()) / "scopefile";
    std::vector<std::pair<std::string, wxString>> seeds;
    {
        Recording empty(2, 1);
        seeds.emplace_back("empty.xml", WrittenText(empty.data));
    }
    {
        Recording two(4, 2);
        two.data.SetChannelId(1, 5);
        two.SetWords({kUnsetTime, Bits(1.0), Bits(-0.0), 1000, 0x7FF8000000000001, Bits(250.0)});
        two.data.SetComment(wxT("a \"b\" & c"));
        two.data.SetChannelInfo(1, lmx::ChannelInfo(wxT("I"), wxT("A"), 2, *wxBLUE));
        seeds.emplace_back("twochannels.xml", WrittenText(two.data));
    }
    {
        Recording lower(3, 1);
        lower.data.SetChannelId(0, 1);
        lower.SetWords({0, Bits(0.5), 100000, Bits(12.0), 200000, Bits(-7.0)});
        seeds.emplace_back("lowercase.xml", WrittenText(lower.data).Lower());
    }
    const bool write = std::getenv("LM_WRITE_FUZZ_SEEDS") != nullptr;
    if (write)
        std::filesystem::create_directories(folder);
    for (const auto& [name, text] : seeds) {
        const std::string bytes(text.utf8_str());
        const std::string path = (folder / name).string();
        if (write) {
            ASSERT_TRUE(lmtest::WriteFileBytes(path, bytes));
        }
        EXPECT_EQ(lmtest::ReadFileBytes(path), bytes) << name;
        Recording read(1, 1);
        EXPECT_TRUE(lmx::ReadScopeXml(Parse(text), read.data)) << name;
    }
}

} // namespace
