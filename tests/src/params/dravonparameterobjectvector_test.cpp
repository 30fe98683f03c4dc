/*
 * Exercises the vector that keeps a drive's parameters as property objects and converts fixed-size
 * records into them and back. A typical test builds a record, imports it, and then reads
 * properties, exports it again or asks whether a value may be written. The id combines a type with
 * the record's index: index 5 becomes 0x20005 for a parameter, index 12 becomes 0xE000C for an
 * operating-panel entry. Import also derives texts such as "label" and "dravon_id" from other
 * properties and the device name, so some tests change a source and look at what was rebuilt.
 */
#include "src/params/dravonparameterobjectvector.h"

#include "common.wx/lmxvaluetable.h"
#include "src/comm/zspdatatypes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using SetMode = lmx::PropertyMap::SetMode;

// Gives a record in group 3 with its ucsel flag off and limits of -100 to 100. Tests that need
// another group, name or bit pattern overwrite that field afterwards. Clear comes first so that
// bytes no setter touches have a known content, because the round-trip test compares them too.
ZSP::ParameterRecord MakeParameterRecord(unsigned index, const wchar_t* unit, float value, float value2)
{
    ZSP::ParameterRecord record;
    record.Clear();
    record.SetIndexWord(index, 3, false);
    // The second of these comes back as "pwl_wr" after import, so three different numbers show up
    // a mix-up of the fields.
    record.SetAccess(1, 2, 3);
    record.SetGroupIndex(7);
    record.SetDefaultName(wxS("Drehzahl"));
    record.SetUserName(wxS("Speed"));
    record.SetUnit(unit);
    record.SetFloat(ZSP::RecordBase::kLimitLo, -100.0f);
    record.SetFloat(ZSP::RecordBase::kLimitHi, 100.0f);
    record.SetFloat(ZSP::RecordBase::kValue2, value2);
    record.SetFloat(ZSP::RecordBase::kValue, value);
    return record;
}

bool SameBytes(const ZSP::RecordBase& a, const ZSP::RecordBase& b)
{
    // Comparing the raw bytes over the full record size also catches a difference in bits that no
    // getter reads.
    return std::equal(a.Bytes(), a.Bytes() + ZSP::RecordBase::kSize, b.Bytes());
}

TEST(DravonRecords, ParameterRecordRoundTripsByteExact)
{
    DravonParameterObjectVector vector;
    // 1500.5 lies outside the record's own limits, and import still takes it as it stands. Both
    // numbers are exact in a float, so the comparison with a double below needs no tolerance.
    const ZSP::ParameterRecord record = MakeParameterRecord(5, L"rpm", 1500.5f, -3.25f);
    EXPECT_TRUE(vector.ImportParameter(record, nullptr));
    EXPECT_EQ(vector.GetPropertyLong(0x20005, wxS("group"), -1), 3);
    EXPECT_EQ(vector.GetPropertyLong(0x20005, wxS("pwl_wr"), -1), 2);
    EXPECT_EQ(vector.GetPropertyText(0x20005, wxS("def_name"), wxString()), wxS("Drehzahl"));
    EXPECT_DOUBLE_EQ(vector.GetPropertyDouble(0x20005, wxS("value_2"), 0), -3.25);

    ZSP::ParameterRecord exported;
    EXPECT_TRUE(vector.ExportParameter(0x20005, exported));
    EXPECT_TRUE(SameBytes(record, exported));
}

TEST(DravonRecords, Ipv4ValuesAreUnsignedAddresses)
{
    // The unit "ipv4" changes how the four value bytes are read: as an unsigned whole number
    // instead of a float. 0xC0A80001 must become 3232235521; read as a signed 32-bit number it
    // would be negative.
    ZSP::ParameterRecord record = MakeParameterRecord(9, L"ipv4", 0, 0);
    record.SetDword(ZSP::RecordBase::kValue, 0xC0A80001);
    record.SetDword(ZSP::RecordBase::kValue2, 0x0A000001);
    DravonParameterObjectVector vector;
    vector.ImportParameter(record, nullptr);
    EXPECT_DOUBLE_EQ(vector.GetPropertyDouble(0x20009, wxS("value"), 0), 3232235521.0);
    // The limits of -100 and 100 in the record do not apply to an address; the full unsigned range
    // from 0 to 4294967295 takes their place.
    EXPECT_DOUBLE_EQ(vector.GetPropertyDouble(0x20009, wxS("limit_lo"), -1), 0.0);
    EXPECT_DOUBLE_EQ(vector.GetPropertyDouble(0x20009, wxS("limit_hi"), 0), 4294967295.0);

    ZSP::ParameterRecord exported;
    vector.ExportParameter(0x20009, exported);
    // The way back must restore each bit. A double holds every 32-bit whole number exactly, which
    // a float would not.
    EXPECT_EQ(exported.GetDword(ZSP::RecordBase::kValue), 0xC0A80001u);
    EXPECT_EQ(exported.GetDword(ZSP::RecordBase::kValue2), 0x0A000001u);
}

TEST(DravonRecords, ParameterWithoutDataSetShowsItsValueTwice)
{
    DravonParameterObjectVector vector;
    // The flag has to be on the object before the import, because the import looks at it to decide
    // what "value_2" becomes. The object therefore exists already and the record is merged into
    // it.
    vector.CreateAndSetProperty(0x20004, wxS("no_data_set"), true, SetMode::ConvertOrCreate, nullptr);
    vector.ImportParameter(MakeParameterRecord(4, L"s", 2.0f, 9.0f), nullptr);
    // The record carries 9 as its second value, yet the first value, 2, is shown in both places.
    EXPECT_DOUBLE_EQ(vector.GetPropertyDouble(0x20004, wxS("value_2"), 0), 2.0);

    // Even a "value_2" set by hand does not reach the record: the export writes the value 2 into
    // both slots and the 5 is dropped.
    vector.SetProperty(0x20004, wxS("value_2"), 5.0, SetMode::ConvertOrCreate, nullptr);
    ZSP::ParameterRecord exported;
    vector.ExportParameter(0x20004, exported);
    EXPECT_EQ(exported.GetFloat(ZSP::RecordBase::kValue2), 2.0f);
}

TEST(DravonRecords, MMIRecordRoundTripsByteExact)
{
    ZSP::MMIRecord record;
    record.SetIndexWord(12, 4, true);
    record.SetAccess(0, 5, 1);
    record.SetGroupIndex(200);
    record.SetUnit(wxS("Hz"));
    record.SetUserName(wxS("Frequency"));
    // 0xFFFFFFFF is -1 when taken as signed, so it shows whether the upper limit stays unsigned on
    // its way through the property.
    const uint32_t numbers[] = {1, 0xFFFFFFFF, 3, 42};
    const size_t offsets[] = {ZSP::RecordBase::kLimitLo, ZSP::RecordBase::kLimitHi, ZSP::RecordBase::kValue2,
                              ZSP::RecordBase::kValue};
    for (size_t i = 0; i < 4; ++i)
        record.SetDword(offsets[i], numbers[i]);
    DravonParameterObjectVector vector;
    vector.ImportMMIData(record, nullptr);
    EXPECT_EQ(vector.GetPropertyULong(0xE000C, wxS("mmi_limit_hi"), 0), 0xFFFFFFFFu);
    // Panel entries keep their numbers under keys of their own, such as "mmi_limit_hi"; code that
    // reads "value" finds nothing on them.
    EXPECT_FALSE(vector.HasProperty(0xE000C, wxS("value")));

    ZSP::MMIRecord exported;
    EXPECT_TRUE(vector.ExportMMIData(0xE000C, exported));
    EXPECT_TRUE(SameBytes(record, exported));
}

TEST(DravonRecords, ExportOfTheWrongIdTypeGivesTheClearedRecord)
{
    DravonParameterObjectVector vector;
    vector.CreateMMIDataFromIndex(3, false);
    ZSP::ParameterRecord parameter;
    // Leaves something in the record beforehand, to show that a refused export still overwrites
    // it. A caller that overlooks the false result then holds a cleared record and not the bytes
    // of an earlier one.
    parameter.SetDword(0, 0x12345678);
    EXPECT_FALSE(vector.ExportParameter(0xE0003, parameter));
    ZSP::ParameterRecord zero;
    zero.Clear();
    EXPECT_TRUE(SameBytes(parameter, zero));
    ZSP::MMIRecord mmi;
    EXPECT_FALSE(vector.ExportMMIData(0x20003, mmi));
    EXPECT_TRUE(SameBytes(mmi, ZSP::MMIRecord()));
}

// A record is addressed by its id: without an "index" the id gives it, and a
// file's "index" or group that cannot name the id's record exports nothing.
TEST(DravonRecords, TheRecordIsAddressedByTheIdAlone)
{
    struct Case {
        const char* name;
        const wchar_t* key; // removed when value is null
        lm::Variant value;
        bool exported;
    };
    const Case cases[] = {
        {"no index property", L"index", lm::Variant(), true},
        {"the index of another parameter", L"index", lm::Variant(int32_t{20}), false},
        {"a group beyond five bits", L"group", lm::Variant(int32_t{32}), false},
        {"a negative group", L"group", lm::Variant(int32_t{-1}), false},
        {"the highest group", L"group", lm::Variant(int32_t{31}), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DravonParameterObjectVector vector;
        vector.ImportParameter(MakeParameterRecord(21, L"rpm", 5.0f, 5.0f), nullptr);
        // Dropping the key first gives each case the same start. A null value then leaves it
        // absent, while the others create it afresh with the case's own type.
        vector.RemoveProperty(0x20015, c.key);
        if (!c.value.IsNull())
            vector.SetProperty(0x20015, c.key, c.value, SetMode::AssignOrCreate, nullptr);
        // The address check and the export must agree, so that a caller can ask beforehand whether
        // an export will work.
        EXPECT_EQ(vector.IsRecordAddressConsistent(0x20015), c.exported);
        ZSP::ParameterRecord exported;
        EXPECT_EQ(vector.ExportParameter(0x20015, exported), c.exported);
        if (c.exported) {
            // With "index" removed the number can only come from the id: 0x15 is 21.
            EXPECT_EQ(exported.GetIndex(), 21u);
        }
    }
    // An id beyond the record's ten index bits has no record.
    DravonParameterObjectVector vector;
    // 0x400 is 1024, one past the highest index of 1023.
    vector.CreateAndSetProperty(0x20400, wxS("value"), lm::Variant(1.0), SetMode::ConvertOrCreate, nullptr);
    ZSP::ParameterRecord exported;
    EXPECT_FALSE(vector.ExportParameter(0x20400, exported));
}

TEST(DravonRecords, CreationByIndex)
{
    DravonParameterObjectVector vector;
    // Indexes run from 0 to 1023, so 1024 is the first one refused.
    EXPECT_FALSE(vector.CreateParameterFromIndex(1024, false));
    EXPECT_TRUE(vector.CreateParameterFromIndex(7, true));
    // An id that exists already is refused and not reset, so the result tells a caller whether the
    // object is new.
    EXPECT_FALSE(vector.CreateParameterFromIndex(7, true));
    // The last argument decides whether the new properties count as modified; with false, as for
    // 0xE0003 below, the object starts out unmodified.
    EXPECT_TRUE(vector.IsPropertyModified(0x20007, wxS("value")));
    EXPECT_EQ(vector.GetPropertyLong(0x20007, wxS("group"), -1), 0);

    // Here the type comes first and the index second. Type 14 makes a panel entry, which starts in
    // group 31 with ucsel 1, whereas a parameter starts in group 0.
    EXPECT_TRUE(vector.CreateParameter(14, 3, false));
    EXPECT_EQ(vector.GetPropertyLong(0xE0003, wxS("group"), -1), 31);
    EXPECT_EQ(vector.GetPropertyLong(0xE0003, wxS("ucsel"), -1), 1);
    EXPECT_EQ(vector.GetPropertyLong(0xE0003, wxS("index"), -1), 3);
    EXPECT_FALSE(vector.IsModified(0xE0003));
    // Type 3 has no record of this kind and is refused.
    EXPECT_FALSE(vector.CreateParameter(3, 1, false));
}

TEST(DravonTexts, LabelByLanguageAndDeviceName)
{
    struct Case {
        const wchar_t* language;
        const wchar_t* deviceName;
        const wchar_t* templateLabel;
        const wchar_t* expected;
    };
    // For de_DE the drive's default name is chosen and for en_US its user name. For fr_FR the
    // template's label is taken, and when that is empty the user name stands in for it. The last
    // row gets the template's label as well.
    const Case cases[] = {
        {L"de_DE", L"DE", L"Vorlage", L"def"},  {L"en_US", L"EN", L"Vorlage", L"usr"},
        {L"fr_FR", L"de", L"Vorlage", L"Vorlage"}, {L"fr_FR", L"de", L"", L"usr"},
        {L"En_US", L"de", L"Vorlage", L"Vorlage"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DravonParameterObjectVector::ChooseLabel(c.language, c.deviceName, wxS("def"), wxS("usr"),
                                                           c.templateLabel),
                  c.expected)
            << c.language << " " << c.deviceName;
    }
}

// Gathers the key of each reported change whatever object it belongs to, so a test can assert that
// a key was not announced for any of them.
class CountingObserver : public lmx::ParameterObjectObserver {
public:
    bool OnPropertyChanged(lmx::ParameterId, const lmx::ParameterObject*, const wxString& key) override
    {
        keys.push_back(key);
        return true;
    }
    std::vector<wxString> keys;
};

TEST(DravonTexts, DerivedTextsNeverCountAsChanges)
{
    DravonParameterObjectVector vector;
    vector.ImportParameter(MakeParameterRecord(5, L"rpm", 1, 1), nullptr);
    // Built from the group, padded with a blank to two places, and the group index with three
    // digits: group 3 and index 7 give " 3.007". The help text below puts this in front of the
    // label.
    EXPECT_EQ(vector.GetPropertyText(0x20005, wxS("dravon_id"), wxString()), wxS(" 3.007"));
    EXPECT_EQ(vector.GetPropertyLong(0x20005, wxS("filter_group"), 0), 3);
    const wxString label = vector.GetPropertyText(0x20005, wxS("label"), wxString());
    EXPECT_EQ(vector.GetPropertyText(0x20005, wxS("helptext"), wxString()), wxS(" 3.007 ") + label);
    // Clears the marks left by the import, so that a mark found later must come from the device
    // name change.
    vector.MarkAllUnmodified(nullptr);

    // The device name changes: every label is rebuilt, nothing is to be saved.
    CountingObserver observer;
    // Index 0x101 is the parameter whose default name serves as the device name; importing it
    // changes what the labels of other parameters depend on.
    ZSP::ParameterRecord name = MakeParameterRecord(0x101, L"", 0, 0);
    name.SetDefaultName(wxS("XY"));
    vector.ImportParameter(name, &observer);
    EXPECT_EQ(vector.GetDeviceName(), wxS("XY"));
    EXPECT_FALSE(vector.IsModified(0x20005));
    // The observer hears of the imported properties but not of the derived ones. Announcing those
    // would make listeners treat a rebuilt text as an edit.
    for (const wxString& key : observer.keys) {
        EXPECT_NE(key, wxS("label"));
        EXPECT_NE(key, wxS("dravon_id"));
        EXPECT_NE(key, wxS("helptext"));
        EXPECT_NE(key, wxS("filter_group"));
    }
    lmx::ParameterIdList toWrite;
    vector.CollectIdsToWrite(toWrite, 255, InverterParameterObjectVector::kAllGroups,
                             InverterParameterObjectVector::AnyModified);
    // If a rebuilt label counted as a modification, 0x20005 would land on the list of parameters
    // to write although nobody changed it.
    EXPECT_EQ(std::count(toWrite.begin(), toWrite.end(), 0x20005u), 0);
}

TEST(DravonTexts, GroupNameParametersNameTheirGroupWithinBounds)
{
    struct Case {
        bool ucsel;
        float value;
        uint32_t group;
        bool named;
    };
    // The group named is the rounded value, plus 32 when ucsel is set: 4.6 becomes 5 and names
    // group 37. A negative value counts as 0, and so does a NaN, which with ucsel gives 32. 4e9 is
    // beyond the groups and must not end up naming group 0.
    const Case cases[] = {{true, 4.6f, 37, true}, {false, 0.2f, 0, true}, {true, 4e9f, 0, false},
                          {false, -5.0f, 0, true}, {true, std::nanf(""), 32, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        DravonParameterObjectVector vector;
        ZSP::ParameterRecord record = MakeParameterRecord(40, L"", c.value, 0);
        // Replaces the group 3 set by the helper with 31, the group whose parameters carry the
        // names of other groups.
        record.SetIndexWord(40, 31, c.ucsel);
        vector.ImportParameter(record, nullptr);
        const wxString label = vector.GetPropertyText(0x20028, wxS("label"), wxString());
        // An empty label would equal an empty group name, and the comparison below would then
        // prove nothing.
        EXPECT_FALSE(label.empty());
        EXPECT_EQ(vector.GetGroupName(c.group) == label, c.named);
    }
}

TEST(DravonTexts, GroupNumbersAreComputedWideAndCoverParametersWithoutUcsel)
{
    struct Case {
        const char* name;
        bool hasUcsel;
        double ucsel;
        double value;
        uint32_t group; // the group that must carry the name, or kNone
    };
    // Lies outside the loop over 128 groups below, so a case with this number expects that no
    // group there carries the name.
    constexpr uint32_t kNone = ~0u;
    const Case cases[] = {
        // Without "ucsel" a parameter counts as ucsel 2: groups 64 to 95.
        {"no ucsel, value 0", false, 0, 0, 64},
        {"no ucsel, value 31", false, 0, 31, 95},
        // 2 * 32 + 4294967237 wraps to 5 in 32 bits.
        {"no ucsel, value near the top", false, 0, 4294967237.0, kNone},
        // 134217728 * 32 wraps to 0 in 32 bits.
        {"huge ucsel", true, 134217728.0, 3, kNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DravonParameterObjectVector vector;
        const lmx::ParameterId id = 0x20028;
        // The object is put together from properties because a record could express neither an
        // absent ucsel nor one of 134217728.
        vector.CreateAndSetProperty(id, wxS("group"), lm::Variant(int32_t{31}), lmx::PropertyMap::SetMode::AssignOrCreate,
                           nullptr);
        vector.SetProperty(id, wxS("value"), lm::Variant(c.value), lmx::PropertyMap::SetMode::AssignOrCreate,
                           nullptr);
        if (c.hasUcsel)
            vector.SetProperty(id, wxS("ucsel"), lm::Variant(c.ucsel),
                               lmx::PropertyMap::SetMode::AssignOrCreate, nullptr);
        vector.SetProperty(id, wxS("usr_name"), lm::Variant(std::wstring(L"Drive")),
                           lmx::PropertyMap::SetMode::AssignOrCreate, nullptr);
        // Derives the label and the group name from the properties set so far, so it has to come
        // after the last of them.
        vector.ApplyTemplateTexts(id);
        const wxString label = vector.GetPropertyText(id, wxS("label"), wxString());
        ASSERT_FALSE(label.empty());
        // Looking at each group and not just the expected one shows a name that landed elsewhere.
        // With 32-bit arithmetic the huge ucsel would name group 3, since its product wraps to 0
        // and the value 3 is added.
        for (uint32_t group = 0; group < 128; ++group) {
            const bool named = vector.GetGroupName(group) == label;
            EXPECT_EQ(named, group == c.group) << group;
        }
    }
}

TEST(DravonVector, ParametersOfGroupAndEtherCatTypes)
{
    DravonParameterObjectVector vector;
    vector.ImportParameter(MakeParameterRecord(1, L"", 0, 0), nullptr);
    vector.ImportParameter(MakeParameterRecord(2, L"", 0, 0), nullptr);
    // Both parameters came from the helper in group 3; moving the second leaves 0x20001 as the one
    // match. The panel entry must not appear either.
    vector.SetProperty(0x20002, wxS("group"), int32_t{4}, SetMode::ConvertOrCreate, nullptr);
    vector.CreateMMIDataFromIndex(1, false);
    lmx::ParameterIdList ids;
    vector.CollectParametersOfGroup(ids, 3);
    EXPECT_EQ(ids, (lmx::ParameterIdList{0x20001}));

    // The property holds the table as text, so the table is turned into a string before it is
    // stored. A parameter without the property gives the caller's fallback, here "?".
    lmx::ValueTable types;
    types.Add(0, wxS("UINT16"));
    vector.SetProperty(0x20001, wxS("ethercat_data_types"), types.ToString().ToStdWstring(),
                       SetMode::ConvertOrCreate, nullptr);
    EXPECT_EQ(vector.GetEtherCatDataTypeText(0x20001, wxS("?")), wxS("UINT16"));
    EXPECT_EQ(vector.GetEtherCatDataTypeText(0x20002, wxS("?")), wxS("?"));
}

// An input's info text lists the names of the conversion parameters whose value, looked up in
// their value table, reads like the input's label. "Freigabe" is entry 1, so 0x20005 and 0x20029
// are listed; 0x20035 also has the value 1 but no name to show.
TEST(DravonVector, InfoTextsNameTheConversionParametersOfAnInput)
{
    DravonParameterObjectVector vector;
    lmx::ValueTable functions;
    functions.Add(1, wxS("Freigabe"));
    functions.Add(2, wxS("Reset"));
    const struct {
        lmx::ParameterId id;
        const wchar_t* name;
        double value;
    } conversions[] = {{0x20005, L"Eingang 1", 1}, {0x20007, L"Eingang 2", 2}, {0x20029, L"Eingang 3", 1},
                       {0x20035, L"", 1}};
    for (const auto& c : conversions) {
        vector.CreateAndSetProperty(c.id, wxS("def_name"), c.name, SetMode::ConvertOrCreate, nullptr);
        vector.SetProperty(c.id, wxS("value"), c.value, SetMode::ConvertOrCreate, nullptr);
        vector.SetProperty(c.id, wxS("value_table"), functions.ToString().ToStdWstring(), SetMode::ConvertOrCreate,
                           nullptr);
    }
    // Starts each input with "old", so that a text left alone can be told from one that was
    // emptied.
    const auto input = [&](lmx::ParameterId id, const wchar_t* label) {
        vector.CreateAndSetProperty(id, wxS("label"), label, SetMode::ConvertOrCreate, nullptr);
        vector.SetProperty(id, wxS("infotext"), L"old", SetMode::ConvertOrCreate, nullptr);
    };
    input(0x30001, L"Freigabe");
    input(0x30002, L"Tippen");
    input(0x30003, L"");
    vector.UpdateInfoTexts(nullptr);
    EXPECT_EQ(vector.GetPropertyText(0x30001, wxS("infotext"), wxString()), wxS("Eingang 1, Eingang 3"));
    // No parameter is set to "Tippen", so the old text is cleared. The fallback "x" shows that the
    // property is still there and holds an empty text.
    EXPECT_EQ(vector.GetPropertyText(0x30002, wxS("infotext"), wxS("x")), wxString());
    // Without a label there is nothing to look for, and the existing text stays.
    EXPECT_EQ(vector.GetPropertyText(0x30003, wxS("infotext"), wxString()), wxS("old"));
}

TEST(DravonVector, MovedObjectsGetTheirTexts)
{
    DravonParameterObjectVector source;
    source.CreateAndSetProperty(0x20003, wxS("group"), int32_t{2}, SetMode::ConvertOrCreate, nullptr);
    source.SetProperty(0x20003, wxS("ucsel"), int32_t{1}, SetMode::ConvertOrCreate, nullptr);
    source.SetProperty(0x20003, wxS("group_index"), int32_t{12}, SetMode::ConvertOrCreate, nullptr);
    DravonParameterObjectVector vector;
    // Moving takes the objects out of the source and derives their texts in the target. ucsel 1
    // and group 2 give 1 * 32 + 2 = 34, hence "34.012" with group index 12.
    vector.MoveFrom(source, nullptr);
    EXPECT_EQ(source.GetCount(), 0u);
    EXPECT_EQ(vector.GetPropertyText(0x20003, wxS("dravon_id"), wxString()), wxS("34.012"));
    EXPECT_TRUE(vector.IsDravon());
}

} // namespace

// A record carries a float: a value is refused when the float would reach the
// drive as another number at the decimals the parameter shows, and passes when
// it arrives as shown, whatever bits the float leaves below those decimals.
// A whole-number field outside the parameters shows no decimals to compare:
// there a whole number the float cannot hold exactly is refused on its own.
TEST(DravonValues, AValueTheRecordsFloatCannotHoldAsShownIsRefused)
{
    struct Case {
        const char* name;
        int32_t decimals; // "prec"; -1: none given, shown in the automatic form
        double value;
        bool taken;
    };
    // From 16777216 on a float steps by 2: 16777217 arrives as 16777216 and is refused, while
    // 16777218 is exact. Near 100000 the step is 1/128, so 100000.001 arrives as 100000; that
    // shows as another number with three decimals but as the same one with two. The float nearest
    // to 0.1 differs from it far below the decimals shown.
    const Case cases[] = {
        {"16777217 without decimals", 0, 16777217.0, false},
        {"16777217 in the automatic form", -1, 16777217.0, false},
        {"16777217 with two decimals", 2, 16777217.0, false},
        {"16777216 without decimals", 0, 16777216.0, true},
        {"16777216 with two decimals", 2, 16777216.0, true},
        {"16777218 without decimals", 0, 16777218.0, true},
        {"0.1 with one decimal", 1, 0.1, true},
        {"0.1 in the automatic form", -1, 0.1, true},
        {"a fraction beyond the float's digits", 3, 100000.001, false},
        {"the same fraction to two decimals", 2, 100000.001, true},
        {"a negative value", 0, -16777217.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DravonParameterObjectVector vector;
        ZSP::ParameterRecord record;
        record.Clear();
        record.SetIndexWord(20, 2, false);
        // Limits this wide contain each value of the table, so a refusal can come only from the
        // float comparison.
        record.SetFloat(ZSP::RecordBase::kLimitLo, -1e9f);
        record.SetFloat(ZSP::RecordBase::kLimitHi, 1e9f);
        ASSERT_TRUE(vector.ImportParameter(record, nullptr));
        if (c.decimals >= 0)
            vector.SetProperty(0x20014, wxT("prec"), lm::Variant(c.decimals), SetMode::AssignOrCreate, nullptr);
        EXPECT_EQ(vector.CanWriteValue(0x20014, lm::Variant(c.value)), c.taken);
    }

    const struct {
        const char* name;
        double value;
        bool taken;
    } wholeNumberField[] = {
        {"16777217 in a whole-number field", 16777217.0, false},
        {"16777216 in a whole-number field", 16777216.0, true},
        {"-16777217 in a whole-number field", -16777217.0, false},
    };
    // Type 3 is not a parameter, so no record is imported and its properties are set by hand. The
    // unit "int" is what makes it a whole-number field.
    const lmx::ParameterId field = 0x30014;
    for (const auto& c : wholeNumberField) {
        SCOPED_TRACE(c.name);
        DravonParameterObjectVector vector;
        vector.CreateAndSetProperty(field, wxS("unit"), L"int", SetMode::ConvertOrCreate, nullptr);
        vector.SetProperty(field, wxS("limit_lo"), -1e9, SetMode::ConvertOrCreate, nullptr);
        vector.SetProperty(field, wxS("limit_hi"), 1e9, SetMode::ConvertOrCreate, nullptr);
        vector.SetProperty(field, wxS("value"), 0.0, SetMode::ConvertOrCreate, nullptr);
        EXPECT_EQ(vector.CanWriteValue(field, lm::Variant(c.value)), c.taken);
    }
}

// A value is compared with the record's limits as the drive compares them:
// both as the 32-bit float the record carries, nothing tolerated beyond that.
// A number that becomes the limit's float passes; one float step past it does not.
TEST(DravonValues, LimitsAreComparedInTheRecordsFloat)
{
    const float limit = 1449.99988f; // one float step below 1450
    struct Case {
        const char* name;
        double value;
        bool taken;
    };
    // As a double, 1449.99988 is slightly above the float limit of 1449.9998779296875 and would be
    // refused; rounded to float the two are equal. With 0.1 it is the other way round: the float
    // 0.1 is slightly larger than the double, which would fall below its own limit.
    const Case cases[] = {
        {"one float step above the upper limit", 1450.0, false},
        {"the limit as written", 1449.99988, true},
        {"a decimal rounding to the limit's float", 1449.9998779296875, true},
        {"one float step below the lower limit", -1450.0, false},
        {"0.1 against a lower limit of 0.1's float", 0.1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DravonParameterObjectVector vector;
        ZSP::ParameterRecord record;
        record.Clear();
        record.SetIndexWord(329, 2, false);
        // Just the last case needs 0.1 as its lower limit. The exact comparison works because the
        // case holds the same literal.
        record.SetFloat(ZSP::RecordBase::kLimitLo, c.value == 0.1 ? 0.1f : -limit);
        record.SetFloat(ZSP::RecordBase::kLimitHi, limit);
        ASSERT_TRUE(vector.ImportParameter(record, nullptr));
        EXPECT_EQ(vector.IsWithinLimits(0x20149, c.value), c.taken);
        // CanWriteValue is checked for refused values only, since a value inside the limits can
        // still be turned down for its decimals.
        if (!c.taken) {
            EXPECT_FALSE(vector.CanWriteValue(0x20149, lm::Variant(c.value)));
        }
    }
}

// An operating-panel entry goes to a drive only with its value and its default
// inside its own limits; equal limits leave that one value.
TEST(DravonValues, APanelEntryIsCheckedAgainstItsOwnLimits)
{
    struct Case {
        const char* name;
        uint32_t low;
        uint32_t high;
        uint32_t fallback; // "mmi_value_def"
        uint32_t value;
        bool taken;
    };
    // Both limits are inclusive, and the default is checked as strictly as the value: a value of 5
    // fits 0 to 10, but a default of 11 still refuses the entry. Limits of 0 and 0 are real limits
    // and do not mean "unlimited".
    const Case cases[] = {
        {"inside", 0, 10, 5, 7, true},
        {"at both limits", 0, 10, 0, 10, true},
        {"above", 0, 10, 5, 99, false},
        {"below", 5, 10, 5, 4, false},
        {"a default outside", 0, 10, 11, 5, false},
        {"limits 0 and 0 hold 0", 0, 0, 0, 0, true},
        {"limits 0 and 0 refuse 1", 0, 0, 0, 1, false},
        {"equal limits", 7, 7, 7, 7, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DravonParameterObjectVector vector;
        ZSP::MMIRecord record;
        record.Clear();
        record.SetIndexWord(3, 0, false);
        record.SetDword(ZSP::RecordBase::kLimitLo, c.low);
        record.SetDword(ZSP::RecordBase::kLimitHi, c.high);
        // In a panel record the second value slot carries the default, "mmi_value_def".
        record.SetDword(ZSP::RecordBase::kValue2, c.fallback);
        record.SetDword(ZSP::RecordBase::kValue, c.value);
        // Import accepts entries outside their limits as well; the check belongs to writing and
        // works on the stored numbers, which is why it takes just the id.
        ASSERT_TRUE(vector.ImportMMIData(record, nullptr));
        EXPECT_EQ(vector.CanWriteMMIEntry(0xE0003), c.taken);
    }
}
