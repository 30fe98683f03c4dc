/*
 * Checks which parameter objects the filters let through: by the type part of the id, by exact id,
 * by version and by comparing two properties. Filter verdicts go through AcceptedByBoth, which
 * holds a clone to the same answer as its source. Objects are built by hand with an id and just
 * the properties the case needs. The type sits above the low 16 bits of the id, so 0x20005 has
 * type 2 and 0xE0005 type 14.
 */
#include "src/params/dravonparameterfilters.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using lm::Variant;
using lmx::ParameterObject;
using lmx::PropertyMap;

void Set(ParameterObject& object, const wxString& key, const Variant& value)
{
    object.SetProperty(key, value, PropertyMap::SetMode::AssignOrCreate, nullptr);
}

// Accept of the filter and of its clone agree.
bool AcceptedByBoth(const lmx::ParameterObjectFilter& filter, const ParameterObject& object)
{
    // Clone hands over a raw pointer that the caller must free, hence the unique_ptr.
    const std::unique_ptr<lmx::ParameterObjectFilter> clone(filter.Clone());
    const bool accepted = filter.Accept(object);
    EXPECT_EQ(clone->Accept(object), accepted) << "clone differs for id " << object.GetId();
    return accepted;
}

TEST(DravonParameterFilters, GroupFilterSelectsIdTypes)
{
    const DravonZSPGroupFilter parameters(2);
    EXPECT_TRUE(AcceptedByBoth(parameters, ParameterObject(0x20005)));
    EXPECT_FALSE(AcceptedByBoth(parameters, ParameterObject(0xE0005)));

    // The two-argument form keeps both numbers even when they are equal, while the list form below
    // drops the repeated 2 and keeps the order of first appearance.
    const DravonZSPGroupFilter pair(6, 6);
    EXPECT_EQ(pair.GetGroups(), (ZSP::GroupList{6, 6}));

    const DravonZSPGroupFilter list(ZSP::GroupList{2, 14, 2});
    EXPECT_EQ(list.GetGroups(), (ZSP::GroupList{2, 14}));
    EXPECT_TRUE(AcceptedByBoth(list, ParameterObject(0xE0005)));
    EXPECT_FALSE(AcceptedByBoth(list, ParameterObject(0x70005)));
}

TEST(DravonParameterFilters, NativeIdFilterSelectsIds)
{
    // An empty list accepts nothing, not even id 0; it does not mean "no restriction".
    const DravonZSPNativeIDFilter empty(ZSP::IdList{});
    EXPECT_FALSE(AcceptedByBoth(empty, ParameterObject(0)));
    EXPECT_FALSE(AcceptedByBoth(empty, ParameterObject(0x20001)));

    // The same id comes in twice here and once more through AddIds, so repeats must not upset the
    // lookup.
    DravonZSPNativeIDFilter filter(ZSP::IdList{0x20001, 0x20001});
    filter.AddIds({0x60003, 0x20001});
    EXPECT_TRUE(filter.ContainsId(0x60003));
    EXPECT_TRUE(AcceptedByBoth(filter, ParameterObject(0x20001)));
    EXPECT_FALSE(AcceptedByBoth(filter, ParameterObject(0x20002)));
}

TEST(DravonParameterFilters, ParameterFilterAndFreePredicates)
{
    const DravonZSPParameterFilter filter;
    // 0x3FF is 1023, the highest index that ten bits can hold.
    EXPECT_TRUE(AcceptedByBoth(filter, ParameterObject(0x203FF)));
    EXPECT_FALSE(AcceptedByBoth(filter, ParameterObject(0xE0001)));
    EXPECT_TRUE(IsParameterOrMMIObject(ParameterObject(0x20001)));
    EXPECT_TRUE(IsParameterOrMMIObject(ParameterObject(0xE0001)));
    EXPECT_FALSE(IsParameterOrMMIObject(ParameterObject(0x60001)));
}

TEST(DravonParameterFilters, FilterGroup63WithValueOneOrTwo)
{
    struct Case {
        uint32_t filterGroup;
        double value;
        bool expected;
    };
    // The value is compared with a tolerance: 2.0000001 still counts as 2, but 1.001 no longer
    // counts as 1. A fitting value does not help when the group is 31.
    const Case cases[] = {
        {63, 1.0, true}, {63, 2.0000001, true}, {63, 0.0, false}, {63, 1.001, false}, {31, 1.0, false},
    };
    for (const Case& c : cases) {
        ParameterObject object(0x20001);
        Set(object, wxT("filter_group"), Variant(c.filterGroup));
        Set(object, wxT("value"), Variant(c.value));
        EXPECT_EQ(IsFilterGroup63WithValueOneOrTwo(object), c.expected) << c.filterGroup << " " << c.value;
    }
    // The value alone would fit; without "filter_group" the object is refused.
    ParameterObject withoutGroup(0x20001);
    Set(withoutGroup, wxT("value"), Variant(1.0));
    EXPECT_FALSE(IsFilterGroup63WithValueOneOrTwo(withoutGroup));
}

TEST(DravonParameterFilters, ActualValuesByVersion)
{
    ParameterObject withoutGroupIndex(0x70001);
    ParameterObject withGroupIndex(0x70002);
    Set(withGroupIndex, wxT("group_index"), Variant(int32_t(3)));
    ParameterObject noVersions(0x60001);
    ParameterObject fromMinimum(0x60002);
    Set(fromMinimum, wxT("min_version_number"), Variant(uint32_t(0x30046)));
    ParameterObject fromLaterMinimum(0x60003);
    Set(fromLaterMinimum, wxT("min_version_number"), Variant(uint32_t(0x30047)));
    ParameterObject untilMaximum(0x60004);
    Set(untilMaximum, wxT("max_version_number"), Variant(uint32_t(0x30045)));
    ParameterObject parameter(0x20001);

    struct Case {
        const ParameterObject* object;
        bool forVersion;
        bool forAnyVersion;
    };
    // Type 7 needs a "group_index" whatever the version. For type 6 both version bounds are
    // optional: with 0x30046 asked for, a minimum of 0x30046 passes, while a minimum of 0x30047 or
    // a maximum of 0x30045 refuses. kAnyVersion lifts just these bounds, so 0x70001 and the type 2
    // parameter stay out.
    const Case cases[] = {
        {&withoutGroupIndex, false, false}, {&withGroupIndex, true, true},  {&noVersions, true, true},
        {&fromMinimum, true, true},         {&fromLaterMinimum, false, true}, {&untilMaximum, false, true},
        {&parameter, false, false},
    };
    const DravonActualValuesFilter forVersion(0x30046);
    const DravonActualValuesFilter forAnyVersion(DravonActualValuesFilter::kAnyVersion);
    for (const Case& c : cases) {
        EXPECT_EQ(AcceptedByBoth(forVersion, *c.object), c.forVersion) << std::hex << c.object->GetId();
        EXPECT_EQ(AcceptedByBoth(forAnyVersion, *c.object), c.forAnyVersion) << std::hex << c.object->GetId();
    }
}

TEST(DravonParameterFilters, DifferentPropertyValues)
{
    struct Case {
        Variant value;
        Variant value2;
        bool differ;
    };
    // Numbers within the tolerances count as equal, but the number 1 and the text "1" differ
    // although they read alike.
    const Case cases[] = {
        {Variant(1.0), Variant(1.0000001), false},
        {Variant(1.0), Variant(1.001), true},
        {Variant(1.0), Variant(L"1"), true},
        {Variant(int32_t(4)), Variant(int32_t(4)), false},
    };
    const DifferentPropertyValuesFilter filter(wxT("value"), wxT("value_2"), kFloatRelativeTolerance,
                                               kFloatAbsoluteTolerance);
    for (const Case& c : cases) {
        ParameterObject object(0x20001);
        Set(object, wxT("value"), c.value);
        Set(object, wxT("value_2"), c.value2);
        EXPECT_EQ(AcceptedByBoth(filter, object), c.differ) << c.differ;
        // A default-constructed filter accepts none of these objects, not even those whose two
        // values differ.
        EXPECT_FALSE(AcceptedByBoth(DifferentPropertyValuesFilter(), object));
    }
}

} // namespace
