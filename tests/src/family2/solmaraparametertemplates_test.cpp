/*
 * Runs both device template sets, the E one and the standard one, against small text tables
 * written to a temporary directory, and checks the ids, display properties, access levels and
 * texts they build. The loaded set is shared by all instances of a template class, so the fixture
 * drops both sets around each test and a test must write its files before it creates the first
 * instance. Expected ids carry the kind of value in the upper 16 bits and the table index in the
 * lower 16. The last two tests check a parameter vector that creates its objects from such a set,
 * and the filter for actual values.
 */
#include "src/family2/solmaraparametertemplates.h"

#include "common.wx/lmxlanguage.h"
#include "common.wx/lmxrestext.h"
#include "src/family2/solmaraparameterfilters.h"
#include "src/family2/solmaraparameterobjectvector.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

using lm::Variant;
using lmx::ParameterId;

// The key column picks the upper half of the id: parameter 2, eoldata 5, actvalue 6, actvalint 7,
// control 13. So "parameter;110" becomes 0x2006E and "actvalue;1051" becomes 0x6041B. Rows with
// actstate, apperror and group are read back through GetIndexText, GetDeviceErrorText and
// GetGroupName instead. Keep the text plain ASCII, because Write passes it through an ASCII to
// UTF-16LE conversion.
const char* const kETexts = "key;index;unit;English|en;Deutsch|de\n"
                            "parameter;110;min;Rated speed;Nenndrehzahl\n"
                            "parameter;612;;Service;Service\n"
                            "parameter;1313;;Array element;Element\n"
                            "parameter;379;;Menu three;Menue drei\n"
                            "parameter;608;;Tolerant;Tolerant\n"
                            "actvalue;51;;Big number;Grosse Zahl\n"
                            "actvalue;13;;Error;Fehler\n"
                            "actvalue;1051;;Hex word;Hexwort\n"
                            "actvalint;88;;State;Zustand\n"
                            "actvalint;258;%;Load;Last\n"
                            "eoldata;51;;Drive word;Antriebswort\n"
                            "control;93;;Speed setpoint;Drehzahlsollwert\n"
                            "group;1;;Motor;Motor\n"
                            "group;6;;Service;Service\n"
                            "apperror;5;;Overcurrent;Ueberstrom\n"
                            "apperror;79;;Last error;Letzter Fehler\n"
                            "actstate;3;;Running;Laeuft\n"
                            "actstate;8;;Stopped;Steht\n";

// Differs from the E table on purpose: no control or group rows, another error number and a single
// language, so a test can tell when one set picks up rows of the other. Indexes 14 and 15 fall
// into different groups, 0 and 1.
const char* const kStandardTexts = "key;index;unit;English|en\n"
                                   "parameter;10;min;Rated speed\n"
                                   "parameter;14;;Basic\n"
                                   "parameter;15;;Extended\n"
                                   "parameter;51;;Advanced\n"
                                   "parameter;1030;;Piece\n"
                                   "actvalue;21;;Words\n"
                                   "actvalue;1021;;Word 1\n"
                                   "actvalue;2021;;Word 2\n"
                                   "actvalint;88;;State\n"
                                   "apperror;2;;Undervoltage\n";

class SolmaraTemplates : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Directory and language have to be in place before a set loads. Dropping the sets then
        // makes the next instance read this test's directory rather than reuse what an earlier
        // test loaded.
        lmx::SetResourcesDir(wxString::FromUTF8(m_dir.Path()));
        lmx::SetLanguageId(wxT("en"));
        SolmaraParameterTemplates::Invalidate();
        SolmaraEParameterTemplates::Invalidate();
    }
    void TearDown() override
    {
        // The sets are static state that outlives the fixture, so they are dropped here to keep
        // this test's texts from reaching the next one.
        SolmaraParameterTemplates::Invalidate();
        SolmaraEParameterTemplates::Invalidate();
        lmx::SetResourcesDir(wxString());
    }

    void Write(const std::string& name, const std::string& text)
    {
        // A failed assertion here leaves only this helper; the calling test goes on without the
        // file.
        ASSERT_TRUE(lmtest::WriteFileBytes(m_dir.File(name), lmtest::AsciiToUtf16LE(text)));
    }
    void WriteBoth()
    {
        // The digit in the name ties the file to its set: 3 for E, 2 for the standard one. The
        // part before the first dot is free, as the search pattern is '*.devicetexts3.csv'.
        Write("drive.devicetexts3.csv", kETexts);
        Write("drive.devicetexts2.csv", kStandardTexts);
    }

    size_t CountMessages(const wxString& start) const
    {
        // Compares the beginning only, so whatever follows in the message, such as a path, does
        // not matter.
        return static_cast<size_t>(std::count_if(m_messages.Messages().begin(), m_messages.Messages().end(),
                                                 [&](const auto& box) { return box.message.StartsWith(start); }));
    }

    lmtest::TempDir m_dir;
    lmtest::MessageRecorder m_messages;
};

// One expected row for ExpectNumbering. Group 0 is a real group in the standard set, which is why
// -1 stands for a missing property.
struct Numbering {
    ParameterId id;
    const wchar_t* shownId; // null: none
    int32_t group;          // -1: none
    int32_t groupIndex;
    int32_t readLevel;  // -1: none
    int32_t writeLevel; // -1: none
};

void ExpectNumbering(const lmx::ParameterObjectVector& templates, const Numbering& n)
{
    // Names the id in hex in each failure below, since the callers loop over a table and the line
    // number alone would not tell the rows apart.
    SCOPED_TRACE(::testing::Message() << std::hex << n.id);
    // Ends the check for this id only; the caller's loop continues with the next row.
    ASSERT_TRUE(templates.Exists(n.id));
    if (n.shownId != nullptr) {
        EXPECT_EQ(templates.GetPropertyText(n.id, wxT("dravon_id"), wxString()), n.shownId);
    } else {
        // Asks for the property itself, because reading it with an empty default could not tell a
        // missing text from an empty one.
        EXPECT_FALSE(templates.HasProperty(n.id, wxT("dravon_id")));
    }
    EXPECT_EQ(templates.GetPropertyLong(n.id, wxT("group"), -1), n.group);
    EXPECT_EQ(templates.GetPropertyLong(n.id, wxT("group_index"), -1), n.groupIndex);
    EXPECT_EQ(templates.GetPropertyLong(n.id, wxT("pwl_rd"), -1), n.readLevel);
    EXPECT_EQ(templates.GetPropertyLong(n.id, wxT("pwl_wr"), -1), n.writeLevel);
}

TEST_F(SolmaraTemplates, ENumbersGroupsAndGuardsEveryValue)
{
    WriteBoth();
    SolmaraEParameterTemplates templates;
    EXPECT_EQ(m_messages.Count(), 0u);
    // For parameters, the index modulo 1000 splits into group and number, and the thousands give
    // the array element: 1313 is 313 plus element 1, hence P3-13[1] in group 3. The group index is
    // that remainder times ten plus the element, 313 * 10 + 1 = 3131. Actual values add 500 to
    // sort behind: 51 * 10 + 500 = 1010, and 1051 gives 1011. State values keep their plain index,
    // 88. Group 6 needs level 4 where the other parameters listed need 2.
    const Numbering table[] = {
        {0x2006E, L"P1-10", 1, 1100, 2, 2},    {0x20264, L"P6-12", 6, 6120, 4, 4},
        {0x20521, L"P3-13[1]", 3, 3131, 2, 2}, {0x2017B, L"P3-79", 3, 3790, 2, 2},
        {0x60033, L"P0-51", -1, 1010, 4, -1},  {0x6000D, L"P0-13", -1, 630, 2, -1},
        {0x6041B, L"P0-51[1]", -1, 1011, 4, -1}, {0x70058, nullptr, -1, 88, 2, -1},
        {0xD005E, nullptr, -1, -1, 2, 2},
    };
    for (const Numbering& n : table)
        ExpectNumbering(templates.GetTemplateVector(), n);
    const lmx::ParameterObjectVector& vector = templates.GetTemplateVector();
    EXPECT_EQ(vector.GetPropertyText(0x2006E, wxT("label"), wxString()), wxT("Rated speed"));
    EXPECT_EQ(vector.GetPropertyText(0x2006E, wxT("unit"), wxString()), wxT("min"));
    // An empty unit column leaves the property out instead of storing an empty text.
    EXPECT_FALSE(vector.HasProperty(0x20264, wxT("unit")));
}

TEST_F(SolmaraTemplates, StandardNumbersGroupsAndGuardsEveryValue)
{
    WriteBoth();
    SolmaraParameterTemplates templates;
    // Here the shown number has no group part: 1030 is element 1 of 30, so P-30[1] with group
    // index 301. Actual values again add 500, so 2021 gives 21 * 10 + 500 + 2 = 712. Index 14
    // carries no access levels, while 15, 30 and 51 need level 3.
    const Numbering table[] = {
        {0x2000E, L"P-14", 0, 140, -1, -1},     {0x2000F, L"P-15", 1, 150, 3, 3},
        {0x20033, L"P-51", 2, 510, 3, 3},       {0x20406, L"P-30[1]", 1, 301, 3, 3},
        {0x60015, L"P00-21", -1, 710, -1, -1},  {0x607E5, L"P00-21[2]", -1, 712, -1, -1},
        {0x70058, nullptr, -1, 88, 2, -1},
    };
    for (const Numbering& n : table)
        ExpectNumbering(templates.GetTemplateVector(), n);
}

TEST_F(SolmaraTemplates, DisplayPropertiesWhereTheSetHoldsTheId)
{
    WriteBoth();
    // The temporary instance is gone after this statement. The reference stays valid because the
    // vector belongs to the shared set, and it must not be used across an Invalidate.
    const lmx::ParameterObjectVector& e = SolmaraEParameterTemplates().GetTemplateVector();
    // The type is checked as well as the value, since the property is a number and not a bool.
    EXPECT_EQ(e.GetPropertyValue(0x2006E, wxT("value_tolerable"), Variant()).GetType(), Variant::kLong);
    EXPECT_EQ(e.GetPropertyLong(0x2006E, wxT("value_tolerable"), -1), 0);
    EXPECT_EQ(e.GetPropertyLong(0x20260, wxT("value_tolerable"), -1), 0);
    EXPECT_TRUE(e.GetPropertyBool(0x6041B, wxT("display int as hex"), false));
    EXPECT_EQ(e.GetPropertyLong(0x6041B, wxT("prec"), -1), 4);
    // An id without a row in the table must not come into being just because display properties
    // are assigned to its neighbours.
    EXPECT_FALSE(e.Exists(0x6041C));
    EXPECT_EQ(e.GetPropertyLong(0x70102, wxT("prec"), -1), 1);
    EXPECT_EQ(e.GetPropertyLong(0x50033, wxT("pwl_rd"), -1), 2);

    const lmx::ParameterObjectVector& standard = SolmaraParameterTemplates().GetTemplateVector();
    EXPECT_EQ(standard.GetPropertyLong(0x2000A, wxT("value_tolerable"), -1), 0);
    EXPECT_TRUE(standard.GetPropertyBool(0x603FD, wxT("display int as hex"), false));
    EXPECT_TRUE(standard.GetPropertyBool(0x607E5, wxT("display int as hex"), false));
    // Parameter 608 and state value 258 have rows in the E table only, so the standard set must
    // show no trace of them.
    EXPECT_FALSE(standard.HasProperty(0x20260, wxT("value_tolerable")));
    EXPECT_FALSE(standard.Exists(0x70102));
}

TEST_F(SolmaraTemplates, BuiltInEntriesGiveWayToDeviceTextLabels)
{
    WriteBoth();
    const lmx::ParameterObjectVector& e = SolmaraEParameterTemplates().GetTemplateVector();
    // The table row for control 93 (0x5D) replaces the built-in label, while "permit zero"
    // survives. Controls 0x5E and 0x5C have no row and keep their built-in labels.
    EXPECT_EQ(e.GetPropertyText(0xD005D, wxT("label"), wxString()), wxT("Speed setpoint"));
    EXPECT_TRUE(e.GetPropertyBool(0xD005D, wxT("permit zero"), false));
    EXPECT_EQ(e.GetPropertyText(0xD005E, wxT("label"), wxString()), wxT("Enable"));
    EXPECT_EQ(e.GetPropertyText(0xD005C, wxT("label"), wxString()), wxT("Manual control off"));
    EXPECT_TRUE(e.GetPropertyText(0xD005C, wxT("bitmap_file"), wxString()).EndsWith(wxT("controlstop.png")));

    const lmx::ParameterObjectVector& standard = SolmaraParameterTemplates().GetTemplateVector();
    // The standard table has no control rows, so the built-in label shows here.
    EXPECT_EQ(standard.GetPropertyText(0xD005D, wxT("label"), wxString()), wxT("Setpoint"));
    EXPECT_EQ(standard.GetPropertyLong(0xD005D, wxT("pwl_wr"), -1), 2);
}

TEST_F(SolmaraTemplates, StateErrorAndGroupTexts)
{
    WriteBoth();
    SolmaraEParameterTemplates templates;
    EXPECT_EQ(templates.GetIndexText(3), wxT("Running"));
    EXPECT_EQ(templates.GetIndexText(8), wxT("Stopped"));
    // Index 0 is a gap and gives "?", whereas 9, one past the last row, gives the E8001 text.
    // Error numbers behave alike: 4 is a gap, 80 is out of range.
    EXPECT_EQ(templates.GetIndexText(0), wxT("?"));
    EXPECT_EQ(templates.GetIndexText(9), wxT("E8001 Unknown error 9"));
    EXPECT_EQ(templates.GetDeviceErrorText(5), wxT("Overcurrent"));
    EXPECT_EQ(templates.GetDeviceErrorText(79), wxT("Last error"));
    EXPECT_EQ(templates.GetDeviceErrorText(4), wxT("?"));
    EXPECT_EQ(templates.GetDeviceErrorText(80), wxT("E8001 Unknown error 80"));
    EXPECT_EQ(templates.GetGroupName(6), wxT("Service"));
    EXPECT_EQ(templates.GetGroupName(2), wxString());
    // The standard set keeps texts of its own.
    SolmaraParameterTemplates standard;
    EXPECT_EQ(standard.GetDeviceErrorText(2), wxT("Undervoltage"));
    // The range does not end at the highest loaded row: this table stops at error 2, yet 5 still
    // counts as a gap.
    EXPECT_EQ(standard.GetDeviceErrorText(5), wxT("?"));
    EXPECT_EQ(standard.GetGroupName(6), wxString());
}

TEST_F(SolmaraTemplates, AMissingFileIsReportedOnceAndTheSetCountsAsLoaded)
{
    SolmaraEParameterTemplates templates;
    // No file was written, so constructing the first instance already loads and reports.
    EXPECT_EQ(CountMessages(wxT("E10100 No language file '*.devicetexts3.csv'")), 1u);
    SolmaraEParameterTemplates second;
    lmx::ParameterIdList ids;
    templates.GetActualValueIds(ids, 0);
    // Neither the second instance nor the query may try the load again, otherwise the user would
    // see the same message repeatedly.
    EXPECT_EQ(m_messages.Count(), 1u);
    const lmx::ParameterObjectVector& vector = second.GetTemplateVector();
    // Just the three built-in controls remain, and they are not listed as actual values, so ids
    // stays empty.
    EXPECT_EQ(vector.GetCount(), 3u);
    for (ParameterId id : {0xD005Du, 0xD005Eu, 0xD005Cu})
        EXPECT_TRUE(vector.Exists(id));
    EXPECT_EQ(templates.GetIndexText(4), wxT("?"));
    EXPECT_EQ(templates.GetDeviceErrorText(1), wxT("?"));
    EXPECT_TRUE(ids.empty());
}

TEST_F(SolmaraTemplates, InstancesShareOneSetUntilItIsInvalidated)
{
    WriteBoth();
    SolmaraEParameterTemplates first;
    SolmaraEParameterTemplates second;
    EXPECT_EQ(&first.GetTemplateVector(), &second.GetTemplateVector());
    EXPECT_NE(static_cast<void*>(&first.GetTemplateVector()),
              static_cast<void*>(&SolmaraParameterTemplates().GetTemplateVector()));

    // Changing the file alone has no effect: the third instance still sees the set in memory.
    Write("drive.devicetexts3.csv", "key;index;unit;English|en\nparameter;110;;Changed\n");
    SolmaraEParameterTemplates third;
    EXPECT_EQ(third.GetTemplateVector().GetPropertyText(0x2006E, wxT("label"), wxString()), wxT("Rated speed"));
    SolmaraEParameterTemplates::Invalidate();
    // An instance that existed before Invalidate reloads on its next access. The vector is fetched
    // anew here rather than kept as a reference.
    EXPECT_EQ(first.GetTemplateVector().GetPropertyText(0x2006E, wxT("label"), wxString()), wxT("Changed"));
    // A reload replaces the set instead of merging into it, so rows gone from the file disappear.
    EXPECT_FALSE(first.GetTemplateVector().Exists(0x20264));
    // Load reads again as well.
    Write("drive.devicetexts3.csv", "key;index;unit;English|en\nparameter;110;;Again\n");
    // Called on one instance, but the result shows up in the other as both use the shared set.
    EXPECT_TRUE(second.Load(nullptr));
    EXPECT_EQ(first.GetTemplateVector().GetPropertyText(0x2006E, wxT("label"), wxString()), wxT("Again"));
}

TEST_F(SolmaraTemplates, ActualValueAndGroupIds)
{
    WriteBoth();
    // The list starts with an id that is also in the set; it must stay in place and not appear
    // twice.
    lmx::ParameterIdList ids = {0x6000D};
    SolmaraEParameterTemplates().GetActualValueIds(ids, 0);
    const lmx::ParameterIdList eIds = {0x6000D, 0x60033, 0x6041B};
    EXPECT_EQ(ids, eIds);

    // The standard set lists actual values and state values with a sort position.
    lmx::ParameterIdList standardIds;
    SolmaraParameterTemplates().GetActualValueIds(standardIds, 0x10000);
    // The state value comes last even though its group index 88 is below the 710 to 712 of the
    // actual values.
    const lmx::ParameterIdList expected = {0x60015, 0x603FD, 0x607E5, 0x70058};
    EXPECT_EQ(standardIds, expected);

    // As above, an id already present is kept and not added again. The rest follows with 0xD005D
    // before 0xD005C, so the list is not sorted by id.
    lmx::ParameterIdList controls = {0xD005E};
    SolmaraEParameterTemplates::CollectGroupIds(controls, 13);
    const lmx::ParameterIdList controlIds = {0xD005E, 0xD005D, 0xD005C};
    EXPECT_EQ(controls, controlIds);
}

TEST_F(SolmaraTemplates, CustomTextsAndOneLanguageApart)
{
    WriteBoth();
    // A custom file overrides single rows and can add new ones: parameter 110 gets another label
    // and error 6 is new, while the group names of the main file stay.
    Write("site.customdevicetexts3.csv", "key;index;unit;English|en\nparameter;110;;Site speed\napperror;6;;Site\n");
    SolmaraEParameterTemplates templates;
    EXPECT_EQ(templates.GetTemplateVector().GetPropertyText(0x2006E, wxT("label"), wxString()), wxT("Site speed"));
    EXPECT_EQ(templates.GetDeviceErrorText(6), wxT("Site"));

    lmx::ParameterObjectVector german;
    // Fills a separate vector in a language other than the current one. It gets no built-in
    // entries, and the shared set must keep its English and custom texts.
    EXPECT_TRUE(SolmaraEParameterTemplates::LoadDeviceTextsInto(nullptr, wxT("de"), german));
    EXPECT_EQ(german.GetPropertyText(0x2006E, wxT("label"), wxString()), wxT("Nenndrehzahl"));
    EXPECT_FALSE(german.Exists(0xD005C));
    EXPECT_EQ(templates.GetTemplateVector().GetPropertyText(0x2006E, wxT("label"), wxString()), wxT("Site speed"));
    EXPECT_EQ(templates.GetDeviceErrorText(6), wxT("Site"));
    EXPECT_EQ(templates.GetGroupName(1), wxT("Motor"));

    const wxArrayString languages = SolmaraEParameterTemplates::GetAvailableLanguages();
    EXPECT_EQ(languages.size(), 2u);
    // The number is the zero-based column of the language: key, index and unit take 0 to 2,
    // English 3 and Deutsch 4.
    EXPECT_TRUE(languages[1].StartsWith(wxT("Deutsch|de|4|")));
    EXPECT_TRUE(SolmaraParameterTemplates::GetAvailableLanguages()[0].StartsWith(wxT("English|en|3|")));
}

TEST_F(SolmaraTemplates, AVectorCreatesObjectsFromItsSet)
{
    WriteBoth();
    SolmaraEParameterTemplates templates;
    // Declared after the templates it points to, so it is destroyed first.
    SolmaraParameterObjectVector vector;
    vector.SetE(true);
    vector.SetTemplates(&templates);
    // Decoding a value for an id the vector does not hold yet creates the object, with its
    // properties taken from the template.
    vector.DecodeValue(0x20264, Solmara::ParameterRecord{{7, 10, 0, 0, 0, 0}}, nullptr);
    EXPECT_EQ(vector.GetPropertyText(0x20264, wxT("dravon_id"), wxString()), wxT("P6-12"));
    EXPECT_EQ(vector.GetPropertyLong(0x20264, wxT("filter_group"), -1), 6);
    EXPECT_EQ(vector.GetPropertyLong(0x20264, wxT("pwl_wr"), -1), 4);
    vector.ApplyParameterList({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, nullptr); // index 10 is P1-10
    // The device's list takes precedence over the template, which has write level 2 for this id;
    // the label still comes from the template.
    EXPECT_EQ(vector.GetPropertyLong(0x2006E, wxT("pwl_wr"), -1), 3);
    EXPECT_EQ(vector.GetPropertyText(0x2006E, wxT("label"), wxString()), wxT("Rated speed"));
}

TEST(SolmaraActualValuesFilter, AcceptsGroupSixOnly)
{
    const SolmaraActualValuesFilter filter;
    // The ids cover both ends of the index range and near misses: 0x160001 would pass if only the
    // low digit of the upper half were compared, and 0x20006 if the index were.
    const std::pair<ParameterId, bool> cases[] = {
        {0x60000, true}, {0x6FFFF, true}, {0x70001, false}, {0x160001, false}, {0x20006, false}};
    for (const auto& [id, accepted] : cases)
        EXPECT_EQ(filter.Accept(lmx::ParameterObject(id)), accepted) << std::hex << id;
    // Clone returns a raw pointer that the caller owns.
    std::unique_ptr<lmx::ParameterObjectFilter> clone(filter.Clone());
    EXPECT_TRUE(clone->Accept(lmx::ParameterObject(0x60005)));
    EXPECT_FALSE(clone->Accept(lmx::ParameterObject(0x70005)));
}

} // namespace
