/*
 * Checks parameter objects, the observers told of their changes, id lists and the filters that
 * choose objects by id. Most cases drive a table of inputs against expected results, and some rows
 * build on what earlier rows left behind. The observer here records keys and reads the object back
 * during the call, so it checks when a notice comes as well as whether one comes. The id filter
 * counts its calls through a pointer, which lets a case see how often a combinator asked its
 * operands.
 */
#include "common.wx/lmxparameterfilter.h"
#include "common.wx/lmxparameterobject.h"

#include <gtest/gtest.h>

namespace {

using lm::Variant;
using lmx::ParameterObject;
using lmx::Property;
using lmx::PropertyMap;

// Keeps the keys in order of notice, so a case can check both how many notices came and for which
// property. The vector is public and is cleared by the caller between steps.
class RecordingObserver : public lmx::ParameterObjectObserver {
public:
    bool OnPropertyChanged(lmx::ParameterId id, const ParameterObject* object, const wxString& key) override
    {
        calls.push_back(key);
        EXPECT_EQ(id, object->GetId());
        // The value must be stored before the observer is called. An observer that reads the
        // object from inside the notice would otherwise still see the old value.
        EXPECT_EQ(object->GetLong(key, -1), object->GetProperties().GetValue(key).GetLong(-1)); // already stored
        return true;
    }
    std::vector<wxString> calls;
};

TEST(ParameterObject, CopiesAreCreatedAssignmentsModified)
{
    ParameterObject original(0x20058);
    original.SetProperty(wxT("value"), Variant(int32_t(1)), PropertyMap::SetMode::AssignOrCreate, nullptr);
    original.SetProperty(wxT("value"), Variant(int32_t(2)), PropertyMap::SetMode::AssignOrCreate, nullptr);
    original.GetProperties().Add(wxT("unit"), wxT("V"));
    // Leaves "unit" unmodified while "value" stays modified, so the copy starts from two different
    // states and both must end as Created.
    original.MarkUnmodified(wxT("unit"));
    ASSERT_TRUE(original.IsPropertyModified(wxT("value")));

    const ParameterObject copy(original);
    EXPECT_EQ(copy.GetId(), 0x20058u);
    EXPECT_EQ(copy.GetProperties().GetState(wxT("value")), Property::Created);
    EXPECT_EQ(copy.GetProperties().GetState(wxT("unit")), Property::Created);

    // Starts with another id and no properties. Assignment has to take over the id as well, and
    // properties that are new to the target end as Modified, not Created.
    ParameterObject assigned(1);
    assigned = copy;
    EXPECT_EQ(assigned.GetId(), 0x20058u);
    EXPECT_EQ(assigned.GetProperties().GetState(wxT("value")), Property::Modified);
    EXPECT_EQ(assigned.GetProperties().GetState(wxT("unit")), Property::Modified);

    const ParameterObject fromList(7, original.GetProperties());
    EXPECT_EQ(fromList.GetProperties().GetState(wxT("value")), Property::Created);
}

TEST(ParameterObject, ObserverHearsOnlyRealChanges)
{
    ParameterObject object(5);
    RecordingObserver observer;
    const struct {
        const wchar_t* key;
        int32_t value;
        PropertyMap::SetMode mode;
        bool result;
        bool notified;
    } steps[] = {
        {L"a", 1, PropertyMap::SetMode::AssignOrCreate, true, true},   // added
        {L"a", 1, PropertyMap::SetMode::AssignOrCreate, true, false},  // equal
        {L"a", 2, PropertyMap::SetMode::CreateOnly, false, false},     // refused
        {L"a", 2, PropertyMap::SetMode::CreateIfMissing, true, false}, // present: nothing
        {L"a", 2, PropertyMap::SetMode::AssignExisting, true, true},   // changed
        {L"a", 2, PropertyMap::SetMode::Remove, true, false},          // removed
        {L"b", 3, PropertyMap::SetMode::AssignExisting, false, false}, // missing
    };
    // The rows share one object, so their order matters: "a" is 1 after the first row, still 1
    // after the refused and the skipped ones, 2 after AssignExisting and gone after Remove. The
    // result and the notice are separate answers: an equal value succeeds silently, and so does a
    // removal.
    for (const auto& step : steps) {
        observer.calls.clear();
        EXPECT_EQ(object.SetProperty(step.key, Variant(step.value), step.mode, &observer), step.result) << step.key;
        EXPECT_EQ(observer.calls.size(), step.notified ? 1u : 0u) << step.key << " mode " << static_cast<int>(step.mode);
    }
    EXPECT_FALSE(object.HasKey(wxT("a")));
}

TEST(ParameterObject, SetPropertiesAndSetPropertyFrom)
{
    PropertyMap source;
    source.Add(wxT("a"), int32_t(1));
    source.Add(wxT("b"), wxT("x"));
    ParameterObject object(1);
    object.GetProperties().Add(wxT("b"), int32_t(0));
    RecordingObserver observer;
    // One refused property makes the whole call return false but does not undo the others: "a" is
    // stored and reported, while "b" keeps its long 0 and causes no notice.
    EXPECT_FALSE(object.SetProperties(source, PropertyMap::SetMode::AssignOrCreate, &observer)); // "b" refuses text
    EXPECT_EQ(observer.calls, std::vector<wxString>{wxT("a")});
    EXPECT_EQ(object.GetProperties().GetLong(wxT("a"), 0), 1);
    EXPECT_EQ(object.GetProperties().GetLong(wxT("b"), -1), 0);
    EXPECT_TRUE(object.SetProperties(PropertyMap(), PropertyMap::SetMode::AssignOrCreate, &observer));

    EXPECT_TRUE(object.SetPropertyFrom(wxT("c"), source)); // missing in source: true
    // Passing false as the fifth argument turns a key missing in the source into a failure; the
    // short form above counts it as success.
    EXPECT_FALSE(object.SetPropertyFrom(wxT("c"), source, wxString(), PropertyMap::SetMode::AssignOrCreate, false, nullptr));
    EXPECT_TRUE(object.SetPropertyFrom(wxT("c"), source, wxT("b"), PropertyMap::SetMode::AssignOrCreate, false, nullptr));
    EXPECT_EQ(object.GetString(wxT("c"), wxString()), wxT("x"));

    // The result is not a success flag: switching on gives false, and switching off straight
    // afterwards gives true. A missing key also gives false, so that answer alone does not tell
    // the two cases apart.
    EXPECT_FALSE(object.SetTypeChangeable(wxT("c"), true));
    EXPECT_TRUE(object.SetTypeChangeable(wxT("c"), false));
    EXPECT_FALSE(object.SetTypeChangeable(wxT("missing"), true));
}

TEST(Collectors, KeepEveryIdOnceInOrderOfFirstNotice)
{
    lmx::ModifiedCreatedCollector apart;
    lmx::ModifiedOrCreatedCollector together;
    // The list type is spelled out because the two addresses have different pointer types, from
    // which a plain braced list could not deduce one element type.
    for (lmx::ParameterObjectObserver* observer :
         std::initializer_list<lmx::ParameterObjectObserver*>{&apart, &together}) {
        // The object pointers are null, so the collectors must work from the id alone. Id 5 is
        // created and then changed, which puts it in both lists of the first collector but only
        // once in the single list of the second. Id 11 gets only numbered notifications and
        // appears nowhere.
        observer->OnObjectCreated(5, nullptr);
        observer->OnPropertyChanged(5, nullptr, wxT("value"));
        observer->OnObjectModified(7, nullptr);
        observer->OnObjectAdded(9, nullptr);
        observer->OnPropertyChanged(7, nullptr, wxT("value"));
        observer->OnNotification1(11, nullptr);
        observer->OnNotification2(11, nullptr);
        observer->OnNotification7(11, nullptr);
    }
    EXPECT_EQ(apart.m_created, (lmx::ParameterIdList{5, 9}));
    EXPECT_EQ(apart.m_modified, (lmx::ParameterIdList{5, 7}));
    EXPECT_EQ(together.m_ids, (lmx::ParameterIdList{5, 7, 9}));
}

TEST(IdLists, NoListMeansEveryId)
{
    lmx::ParameterIdList ids;
    EXPECT_TRUE(lmx::AddUniqueId(ids, 3));
    EXPECT_FALSE(lmx::AddUniqueId(ids, 3));
    // The list is passed by pointer so that null can mean "no restriction", which differs from an
    // empty list.
    EXPECT_TRUE(lmx::IdListContains(&ids, 3));
    EXPECT_FALSE(lmx::IdListContains(&ids, 4));
    EXPECT_TRUE(lmx::IdListContains(nullptr, 4));
}

// The sorted filter answers as the list does, for lists in any order and with repeats.
TEST(IdLists, TheFilterAdmitsExactlyTheListedIds)
{
    // Out of order, with 0x20001 twice and both ends of the 32-bit range. The ids asked for
    // include direct neighbours such as 0x20002 and 0xFFFFFFFE, where a search in sorted data
    // would go wrong by one.
    const lmx::ParameterIdList unsorted{0x70101, 0x20001, 0x50006, 0x20001, 0xFFFFFFFF, 0};
    const lmx::ParameterIdList empty;
    const lmx::ParameterId asked[] = {0, 1, 0x20001, 0x20002, 0x50006, 0x70101, 0x70102, 0xFFFFFFFE, 0xFFFFFFFF};
    // The cast gives null the same type as the other two entries; a bare nullptr would stop the
    // element type from being deduced.
    for (const lmx::ParameterIdList* ids : {&unsorted, &empty, static_cast<const lmx::ParameterIdList*>(nullptr)}) {
        const lmx::ParameterIdFilter filter(ids);
        for (lmx::ParameterId id : asked)
            EXPECT_EQ(filter.Admits(id), lmx::IdListContains(ids, id)) << std::hex << id;
    }
}

// Accepts objects whose id is in a set; counts how often it was asked.
class IdFilter : public lmx::ParameterObjectFilter {
public:
    // Only the pointer to the counter is kept, so the int must outlive the filter and its clones.
    IdFilter(std::vector<lmx::ParameterId> ids, int* asked) : m_ids(std::move(ids)), m_asked(asked) {}
    bool Accept(const ParameterObject& object) const override
    {
        ++*m_asked;
        return lmx::IdListContains(&m_ids, object.GetId());
    }
    // The copy shares the counter with its source, and the caller owns it.
    ParameterObjectFilter* Clone() const override { return new IdFilter(*this); }

private:
    std::vector<lmx::ParameterId> m_ids;
    int* m_asked;
};

TEST(Filters, CombinatorsWithAndWithoutOperands)
{
    int asked = 0;
    const IdFilter one({1}, &asked);
    const IdFilter two({2}, &asked);
    const ParameterObject o1(1), o2(2), o3(3);

    const lmx::ParameterObjectFilterNOT notOne(one);
    // A missing operand counts as accepting, as a null filter does. Negated, it rejects
    // everything, while AND and OR without operands accept everything.
    const lmx::ParameterObjectFilterNOT notNothing;
    const lmx::ParameterObjectFilterAND andOneTwo(one, two);
    const lmx::ParameterObjectFilterOR orOneTwo(one, two);
    const lmx::ParameterObjectFilterAND andNothing;
    const lmx::ParameterObjectFilterOR orNothing;
    const lmx::ParameterObjectFilterNOT notOr(orOneTwo);

    const struct {
        const lmx::ParameterObjectFilter* filter;
        bool accepts[3];
    } cases[] = {
        {nullptr, {true, true, true}},
        {&notOne, {false, true, true}},
        {&notNothing, {false, false, false}},
        {&andOneTwo, {false, false, false}},
        {&orOneTwo, {true, true, false}},
        {&andNothing, {true, true, true}},
        {&orNothing, {true, true, true}},
        {&notOr, {false, false, true}},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const ParameterObject* objects[] = {&o1, &o2, &o3};
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(lmx::ApplyFilter(cases[i].filter, *objects[k]), cases[i].accepts[k]) << i << " " << k;
        // The clone must give the same answers as its source. A null filter clones to null, hence
        // the check of clone in the loop below.
        std::unique_ptr<lmx::ParameterObjectFilter> clone(lmx::ParameterObjectFilter::CloneOrNull(cases[i].filter));
        EXPECT_EQ(clone == nullptr, cases[i].filter == nullptr);
        for (int k = 0; clone && k < 3; ++k)
            EXPECT_EQ(clone->Accept(*objects[k]), cases[i].accepts[k]) << "clone " << i << " " << k;
    }

    // AND and OR evaluate both operands, the second even when the first decided.
    asked = 0;
    andOneTwo.Accept(o3);
    EXPECT_EQ(asked, 2);
    // The loops above and the AND call have already raised the counter, so it is reset to measure
    // one call alone.
    asked = 0;
    orOneTwo.Accept(o1);
    EXPECT_EQ(asked, 2);
}

TEST(Filters, AssignmentReplacesOperands)
{
    int asked = 0;
    const IdFilter one({1}, &asked);
    const IdFilter two({2}, &asked);
    lmx::ParameterObjectFilterOR target(one, one);
    const lmx::ParameterObjectFilterOR source(two, two);
    // Both operands must be replaced. If one of the old ones stayed, the OR would still accept id
    // 1.
    target = source;
    EXPECT_FALSE(target.Accept(ParameterObject(1)));
    EXPECT_TRUE(target.Accept(ParameterObject(2)));
    lmx::ParameterObjectFilterNOT negation(one);
    // The temporary is gone after this statement, so the assigned filter must not point into it
    // when it is asked on the next line.
    negation = lmx::ParameterObjectFilterNOT(two);
    EXPECT_TRUE(negation.Accept(ParameterObject(1)));
}

} // namespace
