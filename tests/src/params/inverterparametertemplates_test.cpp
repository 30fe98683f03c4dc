#include "src/params/inverterparametertemplates.h"

#include "common.wx/lmxrestext.h"
#include "src/base/appservices.h"
#include "tests/support/cp1252bytes.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using IPT = InverterParameterTemplates;

std::vector<wxString> Lines(const wxArrayString& lines)
{
    return std::vector<wxString>(lines.begin(), lines.end());
}

class TemplateFiles : public ::testing::Test {
protected:
    void SetUp() override { lmx::SetResourcesDir(wxString::FromUTF8(m_dir.Path())); }
    // The resources directory outlives the fixture, so it is reset here; otherwise it would keep
    // pointing at this test's directory.
    void TearDown() override { lmx::SetResourcesDir(wxString()); }

    wxString Write(const std::string& name, const std::string& bytes)
    {
        EXPECT_TRUE(lmtest::WriteFileBytes(m_dir.File(name), bytes));
        return wxString::FromUTF8(m_dir.File(name));
    }

    bool ReadDeviceTexts(const std::string& rows, IPT::DeviceType type, bool labelsOnly = false)
    {
        const wxString path = Write("devicetexts.csv", "key;index;value;English|en\n" + rows);
        // The reader fills slots of arrays sized by the caller, 80 or 64 error texts depending on
        // the device type. The question marks tell an untouched slot from a written one.
        m_errorTexts.assign(type == IPT::DeviceTypeSolmara ? 80 : 64, wxT("?"));
        m_stateTexts.assign(7, wxT("?"));
        return IPT::ReadDeviceTextFile(nullptr, path, 3, m_templates, labelsOnly, type, m_errorTexts, m_stateTexts,
                                       m_groups);
    }

    // Two different fallbacks keep a missing object apart from a missing key.
    wxString Text(uint32_t id, const wxString& key)
    {
        const lmx::ParameterObject* object = m_templates.Find(id);
        return object ? object->GetString(key, wxT("<none>")) : wxString(wxT("<no object>"));
    }

    lmtest::TempDir m_dir;
    lmtest::MessageRecorder m_messages;
    lmx::ParameterObjectVector m_templates;
    wxArrayString m_errorTexts;
    wxArrayString m_stateTexts;
    TemplateGroupNames m_groups;
};

TEST(InverterParameterTemplates, TypeNamesAndIds)
{
    // Type names match without regard to case, and an unknown one has code 0. The names parameter
    // and nodatasets share code 2, so the way back from 2 gives just one of them.
    EXPECT_EQ(IPT::GetTypeCode(wxT("PARAMETER")), 2u);
    EXPECT_EQ(IPT::GetTypeCode(wxT("nothing")), 0u);
    EXPECT_EQ(IPT::GetTypeName(2), wxT("nodatasets"));
    EXPECT_EQ(IPT::GetTypeName(99), wxT("#99"));

    struct Case {
        const wchar_t* name;
        unsigned index;
        IPT::DeviceType type;
        uint32_t id;
    };
    // The id is the type code shifted left by 16 plus the index, so mmi 5 is 0xE0005 and index 70
    // becomes 0x46. The highest parameter index depends on the device type, 1023 or 3999. An id of
    // 0 means refused.
    const Case cases[] = {
        {L"parameter", 1023, IPT::DeviceTypeDravon, 0x203FF},  {L"parameter", 1024, IPT::DeviceTypeDravon, 0},
        {L"mmi", 5, IPT::DeviceTypeDravon, 0xE0005},           {L"actvalue", 70, IPT::DeviceTypeDravon, 0x60046},
        {L"parameter", 3999, IPT::DeviceTypeSolmara, 0x20F9F}, {L"parameter", 4000, IPT::DeviceTypeSolmara, 0},
        {L"unknown", 1, IPT::DeviceTypeDravon, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IPT::GetIdFromTypeName(c.name, c.index, c.type), c.id) << c.name << " " << c.index;

    EXPECT_EQ(IPT::DescribeId(0x70005), wxT("E8005 Key ='actvalint' ID = 5"));
    EXPECT_EQ(IPT::DescribeId(0x20105), wxT("E8005 Key ='nodatasets' ID = 261 (0105H)"));
}

TEST(InverterParameterTemplates, UnknownDeviceTypeIsAnInternalError)
{
    lmtest::MessageRecorder messages;
    // A device type outside the two known ones reports E99998 and still returns 0, the same result
    // as for a bad index.
    EXPECT_EQ(IPT::GetIdFromTypeName(wxT("parameter"), 1, IPT::DeviceType(2)), 0u);
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_TRUE(messages.LastMessage().StartsWith(wxT("E99998")));
}

TEST(InverterParameterTemplates, GroupNamesAddOrReplace)
{
    TemplateGroupNames groups;
    IPT::SetGroupName(3, wxT("a"), groups);
    IPT::SetGroupName(1, wxT("b"), groups);
    IPT::SetGroupName(3, wxT("c"), groups);
    // Replacing keeps the entry's place: 3 stays before 1, so the list is in order of first
    // insertion, not of number.
    EXPECT_EQ(groups, (TemplateGroupNames{{3, wxT("c")}, {1, wxT("b")}}));
}

TEST_F(TemplateFiles, ValueInfoRowsAndErrors)
{
    Write("valueinfo.csv", "type;index;label;unit;prec;group;minmaj;minmin;maxmaj;maxmin\n"
                           "PARAMETER;5;Speed;rpm;2;3;1;2\n"
                           "nodatasets;12;Blocked;x;7\n"
                           "NODATASETS;13;Other\n"
                           "actvalue;0x10;Current;A;;;;;3\n"
                           "bogus;1;Nothing\n"
                           "parameter;1024;Too far\n"
                           "parameter;zz;Bad index\n"
                           "parameter;6\n"
                           "parameter;7;Bad prec;;-1\n"
                           "\n"
                           "parameter;5;Speed 2;;;;;;2;1\n");
    EXPECT_TRUE(IPT::ReadValueInfo(nullptr, wxT("valueinfo.csv"), m_templates, IPT::DeviceTypeDravon));

    const lmx::ParameterObject* speed = m_templates.Find(0x20005);
    ASSERT_NE(speed, nullptr);
    EXPECT_EQ(speed->GetString(wxT("iptv default label"), wxString()), wxT("Speed 2"));
    EXPECT_EQ(speed->GetString(wxT("unit"), wxString()), wxT("rpm")); // only the first row gave it
    EXPECT_EQ(speed->GetLong(wxT("prec"), -1), 2);
    EXPECT_EQ(speed->GetLong(wxT("group_index"), -1), 3);
    // The major version sits in the upper 16 bits and the minor in the lower: 1 and 2 give
    // 0x10002.
    EXPECT_EQ(speed->GetULong(wxT("min_version_number"), 0), 0x10002u);
    EXPECT_EQ(speed->GetULong(wxT("max_version_number"), 0), 0x20001u);

    const lmx::ParameterObject* blocked = m_templates.Find(0x2000C);
    ASSERT_NE(blocked, nullptr);
    EXPECT_TRUE(blocked->GetBool(wxT("no_data_set"), false));
    EXPECT_FALSE(blocked->HasKey(wxT("pwl_rd")));
    EXPECT_FALSE(blocked->HasKey(wxT("unit")));
    EXPECT_EQ(m_templates.Find(0x2000D)->GetLong(wxT("pwl_rd"), 0), 2);
    EXPECT_FALSE(m_templates.Find(0x2000D)->HasKey(wxT("no_data_set")));
    EXPECT_FALSE(m_templates.Find(0x60010)->HasKey(wxT("max_version_number"))); // minor missing

    ASSERT_EQ(m_messages.Count(), 1u);
    const auto& box = m_messages.Messages()[0];
    EXPECT_EQ(box.message, wxT("Errors in file '") + wxString::FromUTF8(m_dir.File("valueinfo.csv")) + wxT("':\n"));
    const std::vector<wxString> expected = {
        wxT("E10106 Format error in line 5: invalid format!"),
        wxT("E10109 Format error in line 6: unknown key 'bogus'!"),
        wxT("E10108 Format error in line 7: wrong index '1024'!"),
        wxT("E10106 Format error in line 8: invalid format!"),
        wxT("E10103 Format error in line 9: too few fields!"),
        wxT("E10106 Format error in line 10: invalid format!"),
    };
    EXPECT_EQ(Lines(box.details), expected);
}

TEST_F(TemplateFiles, MissingFileIsReported)
{
    EXPECT_FALSE(IPT::ReadValueInfo(nullptr, wxT("valueinfo.csv"), m_templates, IPT::DeviceTypeDravon));
    ASSERT_EQ(m_messages.Count(), 1u);
    EXPECT_TRUE(m_messages.LastMessage().StartsWith(wxT("E10102 File '")));
}

TEST_F(TemplateFiles, DeviceTextsLabelsTablesAndTexts)
{
    // A copypvalues row names the target, then the source: 9 gets the table of 8, while 10 gets
    // none because 11 has none, and that is not reported.
    ASSERT_TRUE(ReadDeviceTexts("parameter;1;;Drehzahl\n"
                                "parameter;2;;Siebzehn Zeichen!\n"
                                "mmi;3;;Sch\xc3\xa4rfeeinstellung\n"
                                "pvalue;7;0;Aus\n"
                                "pvalue;7;1;Ein\n"
                                "pvalue;8;0;Null\n"
                                "copypvalues;9;8\n"
                                "copypvalues;10;11\n"
                                "group;4;;Motor\n"
                                "apperror;31;;Fehler 31\n"
                                "apperror;32;;Zu weit\n"
                                "pwrerror;1;;Netz\n"
                                "actstate;7;;Zu weit\n"
                                "actstate;6;;Bereit\n"
                                "parameter;1024;;Zu weit\n"
                                "actvalint_tab;5;2;Zwei\n",
                                IPT::DeviceTypeDravon));
    EXPECT_EQ(Text(0x20001, wxT("label")), wxT("Drehzahl"));
    // The label has 17 characters and is cut to 16. The row is reported, but the shortened text is
    // kept.
    EXPECT_EQ(Text(0x20002, wxT("label")), wxT("Siebzehn Zeichen"));
    // The cut counts characters: the umlaut is one.
    EXPECT_EQ(Text(0xE0003, wxT("label")), wxString::FromUTF8("Sch\xc3\xa4rfeeinstellu"));
    // Rows with the same index build up one table, with the character 0x1F between entries.
    EXPECT_EQ(Text(0x20007, wxT("value_table")), wxString(wxT("0:Aus")) + wxChar(0x1F) + wxT("1:Ein"));
    EXPECT_EQ(Text(0x20008, wxT("value_table")), wxT("0:Null"));
    EXPECT_EQ(Text(0x20009, wxT("value_table")), wxT("0:Null"));
    EXPECT_EQ(Text(0x2000A, wxT("value_table")), wxT("<none>"));
    EXPECT_EQ(Text(0x70005, wxT("value_table")), wxT("2:Zwei"));
    EXPECT_EQ(m_groups, (TemplateGroupNames{{4, wxT("Motor")}}));
    EXPECT_EQ(m_errorTexts[31], wxT("Fehler 31"));
    // Both error kinds share one array: apperror has slots 0 to 31, and pwrerror 1 lands in slot
    // 32. An apperror with index 32 must therefore be refused, or it would take a pwrerror slot.
    EXPECT_EQ(m_errorTexts[32], wxT("Netz"));
    EXPECT_EQ(m_stateTexts[6], wxT("Bereit"));

    ASSERT_EQ(m_messages.Count(), 1u);
    const std::vector<wxString> expected = {
        wxT("E10113 Line 3: text too long: key='parameter', index '2'!"),
        wxT("E10113 Line 4: text too long: key='mmi', index '3'!"),
        wxT("E10108 Format error in line 12: wrong index '32'!"),
        wxT("E10108 Format error in line 14: wrong index '7'!"),
        wxT("E10109 Format error in line 16: unknown key 'parameter'!"),
    };
    EXPECT_EQ(Lines(m_messages.Messages()[0].details), expected);
}

// A file saved by an 8-bit editor holds Windows-1252: 0x80 is the euro sign.
TEST_F(TemplateFiles, AnEightBitFileReadsAsWindows1252)
{
    const std::string bytes = lmtest::Cp1252HighBytes();
    const std::wstring chars = lmtest::Cp1252HighChars();
    // Labels hold 16 characters: the 32 bytes go into two.
    ASSERT_TRUE(ReadDeviceTexts("parameter;1;;" + bytes.substr(0, 16) + "\nparameter;2;;" + bytes.substr(16) + "\n",
                                IPT::DeviceTypeDravon));
    // Sixteen characters just fit, so no label is reported as too long.
    EXPECT_EQ(m_messages.Count(), 0u);
    EXPECT_EQ(Text(0x20001, wxT("label")), wxString(chars.substr(0, 16)));
    EXPECT_EQ(Text(0x20002, wxT("label")), wxString(chars.substr(16)));
}

TEST_F(TemplateFiles, SecondFamilyRefusesErrorIndexPastItsArray)
{
    ASSERT_TRUE(ReadDeviceTexts("apperror;79;;Letzter\n"
                                "apperror;80;;Zu weit\n"
                                "parameter;3999;s;Siebzehn Zeichen!\n",
                                IPT::DeviceTypeSolmara));
    // Slot 79 is the last, and index 80 must be refused without growing the array. For this device
    // type the 17-character label stays whole, and the value column gives the unit.
    EXPECT_EQ(m_errorTexts.size(), 80u);
    EXPECT_EQ(m_errorTexts[79], wxT("Letzter"));
    EXPECT_EQ(Text(0x20F9F, wxT("label")), wxT("Siebzehn Zeichen!"));
    EXPECT_EQ(Text(0x20F9F, wxT("unit")), wxT("s"));
    ASSERT_EQ(m_messages.Count(), 1u);
    EXPECT_EQ(Lines(m_messages.Messages()[0].details),
              std::vector<wxString>{wxT("E10108 Format error in line 3: wrong index '80'!")});
}

TEST_F(TemplateFiles, LabelsOnlyIgnoresEverythingElseQuietly)
{
    ASSERT_TRUE(ReadDeviceTexts("pvalue;7;0;Aus\n"
                                "group;4;;Motor\n"
                                "apperror;99;;Fehler\n"
                                "parameter;1024;;Zu weit\n"
                                "copypvalues;9;8\n"
                                "parameter;1;;Drehzahl\n",
                                IPT::DeviceTypeDravon, true));
    // Rows that are errors in a full read, such as parameter 1024, are passed over without a
    // message here and create no object.
    EXPECT_EQ(m_messages.Count(), 0u);
    EXPECT_EQ(m_templates.GetCount(), 1u);
    EXPECT_EQ(Text(0x20001, wxT("label")), wxT("Drehzahl"));
    EXPECT_TRUE(m_groups.empty());
}

TEST_F(TemplateFiles, DeveloperActualValues)
{
    m_templates.Create(0x60002, nullptr);
    // Set beforehand to show that reading a row for this id removes the key again.
    m_templates.Find(0x60002)->SetProperty(wxT("min_version_number"), lm::Variant(uint32_t(5)),
                                           lmx::PropertyMap::SetMode::AssignOrCreate, nullptr);
    const wxString path = Write("actualvalues.csv", "index;label;unit;prec\n"
                                                    "1;Strom;A;2 digits\n"
                                                    "2;Spannung;V;none\n"
                                                    "x;Bad;V;1\n"
                                                    "3;Short;V\n");
    // A number at the start of the prec field is enough: "2 digits" gives 2, and "none" gives -1.
    // The group_index of 101 and the pwl_rd of 4 are not in the file; the reader sets them.
    IPT::ReadActualValuesFileAt(nullptr, path, m_templates);
    const lmx::ParameterObject* current = m_templates.Find(0x60001);
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->GetString(wxT("label"), wxString()), wxT("Strom"));
    EXPECT_EQ(current->GetLong(wxT("prec"), 0), 2);
    EXPECT_EQ(current->GetULong(wxT("group_index"), 0), 101u);
    EXPECT_EQ(current->GetLong(wxT("pwl_rd"), 0), 4);
    EXPECT_EQ(m_templates.Find(0x60002)->GetLong(wxT("prec"), 0), -1);
    EXPECT_FALSE(m_templates.Find(0x60002)->HasKey(wxT("min_version_number")));
    ASSERT_EQ(m_messages.Count(), 1u);
    const std::vector<wxString> expected = {
        wxT("E10106 Format error in line 4: invalid format!"),
        wxT("E10103 Format error in line 5: too few fields!"),
    };
    EXPECT_EQ(Lines(m_messages.Messages()[0].details), expected);

    m_messages.Clear();
    // Unlike ReadValueInfo, this reader passes over a missing file without a message.
    IPT::ReadActualValuesFileAt(nullptr, wxString::FromUTF8(m_dir.File("missing.csv")), m_templates);
    EXPECT_EQ(m_messages.Count(), 0u);
}

} // namespace
