/*
 * Exercises an InverterParameterObjectVector on objects built in memory: setters that create
 * objects, selection and sorting of ids, queries by group, texts for values and parameters, and
 * the conversion of older properties when XML is read. Set adds one property at a time and creates
 * the object if needed. Tests that look at change states call MarkAllUnmodified after their setup,
 * so that just later changes count. The upper 16 bits of an id are its group, so 0x20001 is in
 * group 2.
 */
#include "src/params/inverterparameterobjectvector.h"

#include "common.wx/lmxvaluetable.h"
#include "common.wx/lmxxmlparser.h"
#include "tests/support/parameterlisttree.h"

#include <gtest/gtest.h>

namespace {

using SetMode = lmx::PropertyMap::SetMode;

void Set(InverterParameterObjectVector& vector, lmx::ParameterId id, const wchar_t* key, const lm::Variant& value)
{
    vector.CreateAndSetProperty(id, key, value, SetMode::ConvertOrCreate, nullptr);
}

TEST(InverterVector, ValueSettersCreateTheObject)
{
    lmx::ModifiedCreatedCollector observer;
    InverterParameterObjectVector vector;
    EXPECT_TRUE(vector.SetValueBool(0x30001, true, &observer));
    EXPECT_TRUE(vector.SetValueULong(0x40003, 7, &observer));
    EXPECT_TRUE(vector.SetValueDouble(0x40004, 1.5, &observer));
    EXPECT_TRUE(vector.SetValueString(0x160001, wxS("abc"), &observer));
    EXPECT_EQ(observer.m_created, (lmx::ParameterIdList{0x30001, 0x40003, 0x40004, 0x160001}));
    EXPECT_EQ(vector.GetPropertyText(0x160001, wxS("value"), wxString()), wxS("abc"));
    // An existing value keeps its type: the setter converts.
    EXPECT_TRUE(vector.SetValueDouble(0x40003, 9.0, nullptr));
    EXPECT_TRUE(vector.HasPropertyType(0x40003, wxS("value"), lm::Variant::kULong));
}

TEST(InverterVector, SortIdsByGroupIsStableAndPutsKeylessIdsFirst)
{
    InverterParameterObjectVector vector;
    const struct {
        lmx::ParameterId id;
        uint32_t filterGroup;
        uint32_t groupIndex;
    } keyed[] = {{0x20001, 2, 5}, {0x20002, 1, 3}, {0x20003, 2, 5}};
    for (const auto& k : keyed) {
        Set(vector, k.id, L"filter_group", k.filterGroup);
        Set(vector, k.id, L"group_index", k.groupIndex);
    }
    Set(vector, 0x20004, L"filter_group", uint32_t{9}); // lacks group_index: key 0
    // The preset ids are gone after the call: the list is filled anew from the second argument,
    // not extended.
    lmx::ParameterIdList sorted = {1, 2, 3};
    // The key is filter_group * 1000 + group_index, so 0x20002 gets 1 * 1000 + 3. Ids 0x20001 and
    // 0x20003 share 2005 and keep their input order. 0x20099 has no object and sorts with key 0,
    // behind 0x20004, which precedes it in the input.
    vector.SortIdsByGroup(sorted, {0x20001, 0x20002, 0x20003, 0x20004, 0x20099});
    EXPECT_EQ(sorted, (lmx::ParameterIdList{0x20004, 0x20099, 0x20002, 0x20001, 0x20003}));
    EXPECT_EQ(vector.GetSortKey(0x20002), 1003u);
}

// What the level cannot write of the selection is left out, and with the
// list for it, named there; what is not selected is in neither list.
TEST(InverterVector, CollectIdsToWriteByGroupLevelAndChanges)
{
    InverterParameterObjectVector vector;
    Set(vector, 0x20001, L"pwl_wr", int32_t{3});
    Set(vector, 0x20002, L"pwl_wr", int32_t{2});
    Set(vector, 0x20003, L"value", 1.0); // no "pwl_wr"
    Set(vector, 0x30001, L"pwl_wr", int32_t{0});
    // Has to come before the two changes below, which are then the sole modifications. A change of
    // value_2 counts as a value change; one of label counts for AnyModified but not for
    // ValueModified.
    vector.MarkAllUnmodified(nullptr);
    vector.SetProperty(0x20002, wxS("value_2"), 4.0, SetMode::ConvertOrCreate, nullptr);
    vector.SetProperty(0x30001, wxS("label"), lm::Variant(L"x"), SetMode::ConvertOrCreate, nullptr);
    vector.MarkPropertyModified(0x30001, wxS("label"));

    struct Case {
        uint32_t level;
        uint32_t group;
        int32_t what;
        lmx::ParameterIdList expected;
        lmx::ParameterIdList leftOut;
    };
    // An id is writable when its pwl_wr is not above the level. One without pwl_wr needs 255:
    // 0x20003 is written at 255 and left out at 254. In the last case 0x20001 and 0x20003 are
    // unmodified, so they are not selected and leftOut stays empty.
    const Case cases[] = {
        {2, 2, InverterParameterObjectVector::AllOfGroup, {0x20002}, {0x20001, 0x20003}},
        {255, 2, InverterParameterObjectVector::AllOfGroup, {0x20001, 0x20002, 0x20003}, {}},
        {254, 2, InverterParameterObjectVector::AllOfGroup, {0x20001, 0x20002}, {0x20003}},
        {255, InverterParameterObjectVector::kAllGroups, InverterParameterObjectVector::AnyModified,
         {0x20002, 0x30001}, {}},
        {255, InverterParameterObjectVector::kAllGroups, InverterParameterObjectVector::ValueModified, {0x20002}, {}},
        {2, InverterParameterObjectVector::kAllGroups, InverterParameterObjectVector::AnyModified,
         {0x20002, 0x30001}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        // The lists start with 0x20002 to show that ids are appended and not repeated: the second
        // case ends as 0x20002, 0x20001, 0x20003.
        lmx::ParameterIdList expected = {0x20002};
        for (lmx::ParameterId id : c.expected)
            lmx::AddUniqueId(expected, id);
        lmx::ParameterIdList ids = {0x20002};
        vector.CollectIdsToWrite(ids, c.level, c.group, c.what);
        EXPECT_EQ(ids, expected);
        lmx::ParameterIdList named = {0x20002};
        lmx::ParameterIdList leftOut;
        vector.CollectIdsToWrite(named, leftOut, c.level, c.group, c.what);
        EXPECT_EQ(named, expected);
        EXPECT_EQ(leftOut, c.leftOut);
    }
}

TEST(InverterVector, FormulaVariablesReadThisVector)
{
    InverterParameterObjectVector vector;
    Set(vector, 0x20005, L"value", 12.5);
    lm::RPNCalcVar& variables = vector.GetRPNCalcVar();
    const int32_t index = variables.GetVariableIndex("0x20005:value");
    // A negative index would turn into a huge one in the cast below, so the test has to stop here.
    ASSERT_GE(index, 0);
    EXPECT_DOUBLE_EQ(static_cast<double>(variables.GetVariable(static_cast<uint32_t>(index))), 12.5);
}

TEST(InverterVector, GroupQueries)
{
    InverterParameterObjectVector vector;
    Set(vector, 0x20001, L"compare_value", 1.0);
    Set(vector, 0x40001, L"value", 1.0);
    vector.MarkAllUnmodified(nullptr);
    vector.SetProperty(0x40001, wxS("value"), 2.0, SetMode::ConvertOrCreate, nullptr);
    EXPECT_TRUE(vector.HasIdGroup(4));
    EXPECT_FALSE(vector.HasIdGroup(3));
    EXPECT_TRUE(vector.IsGroupModified(4));
    EXPECT_FALSE(vector.IsGroupModified(2));
    EXPECT_TRUE(vector.HasCompareValues());
    lmx::ParameterIdList ids;
    vector.CollectIdsOfGroup(4, ids);
    // The second call must add nothing, since an id already in the list is not repeated.
    vector.CollectIdsOfGroup(4, ids);
    EXPECT_EQ(ids, (lmx::ParameterIdList{0x40001}));
}

TEST(InverterVector, ValueTableTextCutsTowardZero)
{
    InverterParameterObjectVector vector;
    lmx::ValueTable table;
    table.Add(-1, wxS("minus one"));
    table.Add(2, wxS("two"));
    Set(vector, 0x20001, L"value_table", table.ToString().ToStdWstring());
    struct Case {
        double value;
        const wchar_t* expected;
    };
    // Cutting turns 2.9 into 2 and -1.5 into -1; rounding down would give -2, which has no entry.
    // 0 has no entry either, and 1e300 fits no built-in integer, so both give the default text.
    const Case cases[] = {{2.9, L"two"}, {-1.5, L"minus one"}, {0.0, L"none"}, {1e300, L"none"}};
    for (const Case& c : cases) {
        vector.SetProperty(0x20001, wxS("value"), c.value, SetMode::AssignOrCreate, nullptr);
        EXPECT_EQ(vector.GetValueTableText(0x20001, wxS("value"), wxS("none")), c.expected) << c.value;
    }
    EXPECT_EQ(vector.GetValueTableText(0x20002, wxS("value"), wxS("none")), wxS("none"));
}

TEST(InverterVector, DescribeParameterByIdType)
{
    InverterParameterObjectVector vector;
    Set(vector, 0x20005, L"dravon_id", L" 3.007");
    Set(vector, 0x20005, L"label", L"Motor");
    EXPECT_EQ(vector.DescribeParameter(0x20005), wxS("Parameter 5 : 3.007 Motor:"));
    EXPECT_EQ(vector.DescribeParameter(0x20006), wxS("Parameter 6 : ???:"));
    EXPECT_EQ(vector.DescribeParameter(0xE0003), wxS("MMI data 3:"));
    EXPECT_EQ(vector.DescribeParameter(0x70005), wxS("#00070005"));
}

TEST(InverterVector, GroupNamesAreBounded)
{
    InverterParameterObjectVector vector;
    // Group numbers have an upper bound: kMaxGroupNames itself is refused, and reading far past it
    // gives an empty text. Index 36 stays empty although 37 is set.
    EXPECT_TRUE(vector.SetGroupName(37, wxS("Motor")));
    EXPECT_EQ(vector.GetGroupName(37), wxS("Motor"));
    EXPECT_EQ(vector.GetGroupName(36), wxString());
    EXPECT_FALSE(vector.SetGroupName(4000000000u, wxS("huge")));
    EXPECT_FALSE(vector.SetGroupName(InverterParameterObjectVector::kMaxGroupNames, wxS("huge")));
    EXPECT_EQ(vector.GetGroupName(4000000000u), wxString());
}

TEST(InverterVector, ReadXMLConvertsLegacyFileAndTakesTheDeviceName)
{
    InverterParameterObjectVector legacy;
    // The list holds older forms: a time as a number of seconds, and value_def instead of value_2.
    // The device name read later comes from def_name of 0x20101.
    Set(legacy, 0x40001, L"value", uint32_t{3725});
    Set(legacy, 0x20001, L"value_def", 2.0);
    Set(legacy, 0x20101, L"def_name", L"DE");
    lmx::XmlNode document = lmx::XmlNode::CreateTopNode(L"document");
    ASSERT_TRUE(lmtest::AddParameterList(document, legacy));

    InverterParameterObjectVector vector;
    ASSERT_TRUE(vector.ReadXML(document));
    EXPECT_EQ(vector.GetPropertyText(0x40001, wxS("value"), wxString()), wxS("1:02:05"));
    EXPECT_DOUBLE_EQ(vector.GetPropertyDouble(0x20001, wxS("value_2"), 0), 2.0);
    EXPECT_EQ(vector.GetDeviceName(), wxS("DE"));
}

TEST(InverterVector, LegacyConversionKeepsStatesAndNewerProperties)
{
    InverterParameterObjectVector vector;
    Set(vector, 0x40001, L"value", uint32_t{3725});
    Set(vector, 0x40002, L"value", L"0:00:07");
    Set(vector, 0x20001, L"value_def", 2.0);
    Set(vector, 0x20002, L"value_def", 2.0);
    Set(vector, 0x20002, L"value_2", 3.0);
    Set(vector, 0x30001, L"value_def", 2.0);
    // Must run before the conversion, so that the check on 0x40001 shows that turning 3725 into
    // 1:02:05 does not mark the value as modified.
    vector.MarkAllUnmodified(nullptr);
    vector.ConvertLegacyProperties();
    EXPECT_EQ(vector.GetPropertyText(0x40001, wxS("value"), wxString()), wxS("1:02:05"));
    EXPECT_TRUE(vector.HasPropertyType(0x40001, wxS("value"), lm::Variant::kString));
    EXPECT_FALSE(vector.IsPropertyModified(0x40001, wxS("value")));
    EXPECT_EQ(vector.GetPropertyText(0x40002, wxS("value"), wxString()), wxS("0:00:07"));
    EXPECT_DOUBLE_EQ(vector.GetPropertyDouble(0x20001, wxS("value_2"), 0), 2.0);
    EXPECT_FALSE(vector.HasProperty(0x20001, wxS("value_def")));
    // 0x20002 has both keys, and its value_2 of 3 wins over the value_def of 2. In group 3
    // value_def stays under its old key.
    EXPECT_DOUBLE_EQ(vector.GetPropertyDouble(0x20002, wxS("value_2"), 0), 3.0);
    EXPECT_TRUE(vector.HasProperty(0x30001, wxS("value_def")));
}

} // namespace

// A text parameter's "limit_hi" is its longest text, no range of numbers: the
// number a text stands for is not held against it.
TEST(InverterVector, ATextParameterHasNoRangeOfNumbers)
{
    InverterParameterObjectVector vector;
    // Both ids are in group 2 and get the same limit of 4, so the type of the stored value alone
    // decides whether 12345 is held against it.
    vector.SetValueString(0x20030, wxT("Pump"), nullptr);
    vector.SetProperty(0x20030, wxT("limit_hi"), lm::Variant(4.0), lmx::PropertyMap::SetMode::AssignOrCreate,
                       nullptr);
    EXPECT_TRUE(vector.IsWithinLimits(0x20030, 12345.0));
    // The same limit bounds a number parameter.
    vector.SetValueDouble(0x20031, 1.0, nullptr);
    vector.SetProperty(0x20031, wxT("limit_hi"), lm::Variant(4.0), lmx::PropertyMap::SetMode::AssignOrCreate,
                       nullptr);
    EXPECT_FALSE(vector.IsWithinLimits(0x20031, 12345.0));
}
