/*
 * Checks the ordered collection of parameter objects: adding, finding, moving and removing them,
 * access to properties by id and key, and the text form of ids. The second half drives the generic
 * reading and writing walks with small in-memory storage classes. A reader hands out one object
 * reader per stored item until it returns null; a writer makes an object writer, has it filled and
 * takes it back. Two helpers fill a vector with known values and list its ids in order, so that
 * most cases can compare contents and order in one step.
 */
#include "common.wx/lmxparameterobjectvector.h"

#include <gtest/gtest.h>

namespace {

using lm::Variant;
using lmx::ParameterId;
using lmx::ParameterIdList;
using lmx::ParameterObjectVector;
using lmx::Property;
using lmx::PropertyMap;

// Walks by position rather than by lookup, so a comparison with the result also checks the order
// of the objects.
ParameterIdList Ids(const ParameterObjectVector& vector)
{
    ParameterIdList ids;
    for (size_t i = 0; i < vector.GetCount(); ++i)
        ids.push_back(vector.GetIdAt(i));
    return ids;
}

// Gives each object its own id as "value", so a case can later tell whether the properties stayed
// with the right object. The id 0xFFFFFFFF is stored as -1.
ParameterObjectVector& Fill(ParameterObjectVector& vector, const ParameterIdList& ids)
{
    for (ParameterId id : ids)
        vector.CreateAndSetProperty(id, wxT("value"), Variant(static_cast<int32_t>(id)), PropertyMap::SetMode::AssignOrCreate,
                                    nullptr);
    return vector;
}

TEST(ParameterObjectVector, CreateRefusesPresentIdsAndTellsTheObserver)
{
    ParameterObjectVector vector;
    lmx::ModifiedCreatedCollector collector;
    EXPECT_TRUE(vector.Create(5, &collector));
    vector.SetProperty(5, wxT("value"), Variant(int32_t(1)), PropertyMap::SetMode::AssignOrCreate, &collector);
    EXPECT_FALSE(vector.Create(5, &collector));
    EXPECT_EQ(vector.GetCount(), 1u);
    // The value survives the refused second Create, which shows that the present object was
    // neither replaced nor emptied.
    EXPECT_EQ(vector.GetPropertyLong(5, wxT("value"), 0), 1);
    EXPECT_EQ(collector.m_created, ParameterIdList{5});
    EXPECT_EQ(collector.m_modified, ParameterIdList{5});

    EXPECT_FALSE(vector.Adopt(nullptr));
    auto duplicate = std::make_unique<lmx::ParameterObject>(5);
    // A refused object stays with the caller, so the unique_ptr must keep it and delete it. The
    // accepted one on the next line belongs to the vector, which is why it is passed as a bare
    // new.
    EXPECT_FALSE(vector.Adopt(duplicate.get()));
    EXPECT_TRUE(vector.Adopt(new lmx::ParameterObject(6)));
    EXPECT_EQ(Ids(vector), (ParameterIdList{5, 6}));
    // False here means only that the object was not created, since 6 was already there. The
    // property is set all the same.
    EXPECT_FALSE(vector.CreateAndSetProperty(6, wxT("a"), Variant(int32_t(2)), PropertyMap::SetMode::AssignOrCreate, nullptr));
    EXPECT_EQ(vector.GetPropertyLong(6, wxT("a"), 0), 2);
}

TEST(ParameterObjectVector, RemoveAndClearForgetObjectsFoundBefore)
{
    ParameterObjectVector vector;
    Fill(vector, {1, 2, 3});
    // Looks the object up before removing it, so that a remembered result of this search would
    // show up as a stale pointer below.
    ASSERT_NE(vector.Find(2), nullptr);
    vector.Remove(2);
    EXPECT_EQ(vector.Find(2), nullptr);
    EXPECT_EQ(Ids(vector), (ParameterIdList{1, 3}));
    vector.Remove(42);
    EXPECT_EQ(vector.GetCount(), 2u);
    EXPECT_TRUE(vector.Create(2, nullptr)); // the id is free again
    vector.Clear();
    EXPECT_EQ(vector.Find(1), nullptr);
    // Past the end, GetAt gives null and GetIdAt gives 0. As 0 can also be a real id, the count
    // has to tell the two apart.
    EXPECT_EQ(vector.GetAt(0), nullptr);
    EXPECT_EQ(vector.GetIdAt(0), 0u);
}

// Ids as devices list them: neighbours within groups a power of two apart, and
// many of them, so that the index grows several times while they are added.
TEST(ParameterObjectVector, ManyIdsAreFoundThroughGrowthAndRemoval)
{
    ParameterIdList ids;
    // Spreads the ids over four groups, 0x20000 to 0x50000, with offsets 0 to 374: n = 5 gives
    // 0x30001. Consecutive ids therefore differ mostly in their high half.
    for (ParameterId n = 0; n < 1500; ++n)
        ids.push_back(0x20000u + (n % 4) * 0x10000u + n / 4);
    ids.push_back(0); // the id 0 is an id like any other
    ids.push_back(0xFFFFFFFFu);
    // Reserving room beforehand may change how the index grows, but not one answer.
    for (bool reserved : {false, true}) {
        ParameterObjectVector vector;
        if (reserved)
            vector.Reserve(ids.size());
        Fill(vector, ids);
        ASSERT_EQ(Ids(vector), ids);
        for (ParameterId id : ids) {
            ASSERT_NE(vector.Find(id), nullptr) << id;
            EXPECT_EQ(vector.Find(id)->GetId(), id);
        }
        // Both ids lie just outside the pattern, one beyond the offsets of the first group and one
        // in a group that was not filled, so a search has to end without a match.
        EXPECT_EQ(vector.Find(0x20000u + 1500), nullptr);
        EXPECT_EQ(vector.Find(0x60000u), nullptr);
        EXPECT_FALSE(vector.Create(ids[1234], nullptr));

        // Every third id removed: the rest are found, in their order, and the removed ones are free again.
        ParameterIdList kept;
        // Each removal moves the later objects forward by one position, so lookups by id must
        // still lead to the right object after about 500 such shifts.
        for (size_t i = 0; i < ids.size(); ++i) {
            if (i % 3 == 0)
                vector.Remove(ids[i]);
            else
                kept.push_back(ids[i]);
        }
        EXPECT_EQ(Ids(vector), kept);
        for (size_t i = 0; i < ids.size(); ++i)
            EXPECT_EQ(vector.Exists(ids[i]), i % 3 != 0) << ids[i];
        // The id at position 0 was among those removed. Created again, it goes to the end and does
        // not return to its old place.
        EXPECT_TRUE(vector.Create(ids[0], nullptr));
        EXPECT_EQ(vector.GetIdAt(vector.GetCount() - 1), ids[0]);
    }
}

// MoveFrom replaces the content of the target, so the 99 put there beforehand must vanish. The
// order comes from the source and not from the list: {3, 1} moves 1 before 3. A null list moves
// everything, an empty one nothing.
TEST(ParameterObjectVector, MoveFromKeepsOrderOnBothSides)
{
    const ParameterIdList threeAndOne{3, 1};
    const ParameterIdList nothing;
    const struct {
        ParameterIdList source;
        const ParameterIdList* ids;
        ParameterIdList moved;
        ParameterIdList left;
    } cases[] = {
        {{1, 2, 3}, &threeAndOne, {1, 3}, {2}},
        {{1, 2, 3}, nullptr, {1, 2, 3}, {}},
        {{1, 2, 3}, &nothing, {}, {1, 2, 3}},
    };
    for (const auto& c : cases) {
        ParameterObjectVector source, target;
        Fill(source, c.source);
        Fill(target, {99});
        // Remembers the address before the move. Finding the same address in the target later
        // proves that the object was handed over and not copied.
        const lmx::ParameterObject* moved = source.Find(c.source.front());
        target.MoveFrom(source, c.ids);
        EXPECT_EQ(Ids(target), c.moved);
        EXPECT_EQ(Ids(source), c.left);
        EXPECT_FALSE(target.Exists(99));
        for (ParameterId id : c.moved) {
            EXPECT_EQ(source.Find(id), nullptr);
            EXPECT_EQ(target.GetPropertyLong(id, wxT("value"), -1), static_cast<int32_t>(id));
        }
        for (ParameterId id : c.left)
            EXPECT_NE(source.Find(id), nullptr);
        // With the empty list the first object stays behind, so there is nothing to compare in
        // that case.
        if (target.Exists(c.source.front())) {
            EXPECT_EQ(target.Find(c.source.front()), moved); // the object itself moved
        }
    }
}

TEST(ParameterObjectVector, PropertyAccessByIdAndKey)
{
    ParameterObjectVector vector;
    vector.Create(1, nullptr);
    vector.SetProperty(1, wxT("big"), Variant(int32_t(70000)), PropertyMap::SetMode::AssignOrCreate, nullptr);
    vector.SetProperty(1, wxT("small"), Variant(int32_t(300)), PropertyMap::SetMode::AssignOrCreate, nullptr);
    vector.SetProperty(1, wxT("text"), Variant(L"abc"), PropertyMap::SetMode::AssignOrCreate, nullptr);
    // Narrow reads keep the low bits without a range check: 70000 - 65536 = 4464, and below 300 -
    // 256 = 44.
    EXPECT_EQ(vector.GetPropertyUShort(1, wxT("big")), 4464);
    EXPECT_EQ(vector.GetPropertyUChar(1, wxT("small")), 44);
    EXPECT_EQ(vector.GetPropertyUShort(2, wxT("big")), 0);
    EXPECT_EQ(vector.GetPropertyText(1, wxT("big"), wxString()), wxT("70000"));
    EXPECT_EQ(vector.GetPropertyText(2, wxT("big"), wxT("d")), wxT("d"));
    EXPECT_EQ(vector.GetPropertyDouble(1, wxT("missing"), 1.5), 1.5);
    EXPECT_EQ(vector.GetPropertyValue(2, wxT("big"), Variant(int32_t(3))).GetLong(), 3);
    EXPECT_TRUE(vector.HasPropertyType(1, wxT("text"), Variant::kString));
    EXPECT_TRUE(vector.HasPropertyTypeName(1, wxT("big"), wxT("long")));
    EXPECT_FALSE(vector.HasProperty(2, wxT("big")));
    EXPECT_TRUE(vector.GetProperties(2).IsEmpty());
    // An unknown id yields a reference to one shared empty map. Comparing addresses shows that no
    // object and no temporary map is made for it.
    EXPECT_EQ(&vector.GetProperties(2), &ParameterObjectVector::s_emptyProperties);

    // Writers never create objects.
    EXPECT_FALSE(vector.SetProperty(2, wxT("a"), Variant(int32_t(1)), PropertyMap::SetMode::AssignOrCreate, nullptr));
    EXPECT_FALSE(vector.RemoveProperty(2, wxT("a")));
    EXPECT_FALSE(vector.RemoveProperty(1, wxT("a")));
    EXPECT_FALSE(vector.Exists(2));

    PropertyMap destination;
    EXPECT_TRUE(vector.CopyPropertyAs(destination, wxT("copy"), 1, wxT("text")));
    EXPECT_TRUE(vector.CopyProperty(destination, wxT("big"), 1));
    // A missing source object counts as success and leaves the destination untouched, so the
    // result does not tell whether anything was copied.
    EXPECT_TRUE(vector.CopyProperty(destination, wxT("x"), 2));
    EXPECT_EQ(destination.GetString(wxT("copy"), wxString()), wxT("abc"));
    EXPECT_EQ(destination.GetLong(wxT("big"), 0), 70000);
    EXPECT_FALSE(destination.HasKey(wxT("x")));

    // The new key comes before the source key here, while RenameProperty on the next line takes
    // the old key first.
    EXPECT_TRUE(vector.CopyPropertyWithin(1, wxT("text2"), wxT("text"), PropertyMap::SetMode::AssignOrCreate));
    EXPECT_TRUE(vector.RenameProperty(1, wxT("text2"), wxT("text3")));
    EXPECT_TRUE(vector.HasProperty(1, wxT("text3")));
}

TEST(ParameterObjectVector, StatesAndWalks)
{
    ParameterObjectVector vector;
    Fill(vector, {1, 2, 3});
    // Read-only is a state of its own that the marking calls respect: object 1 is left out of the
    // count below and refuses to be marked modified.
    vector.GetAt(0)->GetProperties().SetState(wxT("value"), Property::ReadOnly);
    const ParameterIdList some{2, 3};
    EXPECT_EQ(vector.MarkAllModified(&some), 2);
    EXPECT_FALSE(vector.IsModified(1));
    EXPECT_TRUE(vector.IsModified(2));
    EXPECT_EQ(vector.MarkAllUnmodified(nullptr), 2); // the read-only one stays
    EXPECT_EQ(vector.MarkModified(3), 1);
    EXPECT_EQ(vector.MarkModified(42), 0);
    EXPECT_TRUE(vector.IsPropertyModified(3, wxT("value")));
    // No property is stored under "*", yet the call succeeds, so this key is not taken literally.
    EXPECT_TRUE(vector.MarkPropertyUnmodified(3, wxT("*")));
    EXPECT_TRUE(vector.MarkPropertyModified(2, wxT("value")));
    EXPECT_FALSE(vector.MarkPropertyModified(1, wxT("value")));

    ParameterIdList ids{3};
    // Adds to the list it is given and skips ids already in it, so 3 keeps its place at the front
    // and 1 and 2 follow in vector order.
    vector.CollectIds(ids, nullptr);
    EXPECT_EQ(ids, (ParameterIdList{3, 1, 2}));
    vector.GetAt(1)->GetProperties().Add(wxT("old"), int32_t(1));
    vector.GetAt(2)->GetProperties().Add(wxT("old"), int32_t(1));
    vector.GetAt(2)->GetProperties().Add(wxT("new"), int32_t(1));
    // Only object 2 is renamed. Object 1 has no "old", and object 3 already has a "new", which the
    // rename does not overwrite.
    EXPECT_EQ(vector.RenamePropertyAll(nullptr, wxT("old"), wxT("new")), 1);
}

// The written form is "#" and eight lower-case hex digits, while reading is much looser. The
// result says only whether the text began with "#"; missing or unreadable digits still give true
// with the id 0.
TEST(ParameterIds, TextFormAndReading)
{
    EXPECT_EQ(lmx::FormatParameterId(0x70058), wxT("#00070058"));
    EXPECT_EQ(lmx::FormatParameterId(0xFFFFFFFF), wxT("#ffffffff"));
    const struct {
        const wchar_t* text;
        bool ok;
        ParameterId id;
    } cases[] = {
        {L"#00070058", true, 0x70058},
        {L"#70058", true, 0x70058},
        {L"#0x70058", true, 0x70058},
        {L"#0X70058", true, 0x70058},
        {L"# +70058zz", true, 0x70058},
        {L"#ffffffff", true, 0xFFFFFFFF},
        {L"#100000000", true, 0},   // beyond 32 bits
        {L"#", true, 0},            // no digits
        {L"#xyz", true, 0},
        {L"#0x", true, 0},          // "0" read, the x is trailing text
        {L"#-1", true, 0xFFFFFFFF}, // negated as a 32-bit number
        {L"70058", false, 0},
        {L"", false, 0},
    };
    for (const auto& c : cases) {
        // A start value that no row expects, so each row also shows that the id is written, even
        // when the result is false.
        ParameterId id = 12345;
        EXPECT_EQ(lmx::ParseParameterId(c.text, id), c.ok) << c.text;
        EXPECT_EQ(id, c.id) << c.text;
    }
}

// A storage form in memory, to drive the generic walks.
struct Stored {
    wxString id, type, value;
    PropertyMap properties;
    // Becomes the answer of IsOk, which lets a case present an item that cannot be read.
    bool ready = true;
};

// Serves one stored item at a time. The item pointer must be set before any call, since the
// methods use it unchecked.
class MemoryObjectReader : public lmx::ParameterObjectReader {
public:
    const Stored* item = nullptr;
    bool IsOk() override { return item->ready; }
    bool ReadId(wxString& text) override { return (text = item->id), true; }
    bool ReadValueText(wxString& text) override { return (text = item->value), true; }
    bool ReadTypeName(wxString& text) override { return (text = item->type), true; }
    bool ReadProperties(PropertyMap& properties) override
    {
        // Passes on the result of the merge, so a property that the map refuses is reported as a
        // failed read.
        return properties.Merge(item->properties, PropertyMap::SetMode::AssignOrCreate);
    }
    bool Finish() override { return true; }
};

class MemoryVectorReader : public lmx::ParameterObjectVectorReader {
public:
    explicit MemoryVectorReader(std::vector<Stored> items) : m_items(std::move(items)) {}
    // The same reader object is returned each time, merely pointed at the next item. It stays
    // owned by this class, and a result from an earlier call must not be used after a later one.
    // Null ends the walk.
    lmx::ParameterObjectReader* NextObjectReader() override
    {
        if (m_next == m_items.size())
            return nullptr;
        m_reader.item = &m_items[m_next++];
        return &m_reader;
    }

private:
    std::vector<Stored> m_items;
    size_t m_next = 0;
    MemoryObjectReader m_reader;
};

TEST(ParameterObjectVectorReader, PropertiesFollowTheValueAndBadIdsStop)
{
    Stored first{wxT("#5"), wxT("LONG"), wxT("7"), {}};
    Stored second{wxT("#6"), wxT("long"), wxT("1"), {}};
    // The item carries the value text "1" and also a property "value" of 8. The 8 must win,
    // because the properties are applied after the value.
    second.properties.Add(wxT("value"), int32_t(8));
    Stored third{wxT("#5"), wxString(), wxString(), {}};
    third.properties.Add(wxT("unit"), wxT("V"));
    Stored refused{wxT("#6"), wxT("double"), wxT("2.5"), {}}; // the long refuses a double
    Stored bad{wxT("7"), wxT("long"), wxT("1"), {}};
    Stored late{wxT("#8"), wxT("long"), wxT("1"), {}};

    ParameterObjectVector vector;
    MemoryVectorReader reader({first, second, third, refused, bad, late});
    // The second "#5" adds its unit to the object already there. The double for object 6 is
    // refused and counted, but reading goes on. The id "7" lacks the "#" and stops the walk, so
    // "#8" is not reached; what was read before stays in the vector.
    EXPECT_FALSE(reader.Read(vector));
    EXPECT_EQ(Ids(vector), (ParameterIdList{5, 6}));
    EXPECT_EQ(vector.GetPropertyLong(5, wxT("value"), 0), 7);
    EXPECT_EQ(vector.GetPropertyText(5, wxT("unit"), wxString()), wxT("V"));
    EXPECT_EQ(vector.GetPropertyLong(6, wxT("value"), 0), 8);
    EXPECT_EQ(reader.GetRefusedCount(), 1);

    // The last initializer sets ready to false. The walk has to give up before it creates an
    // object for the id.
    Stored notReady{wxT("#9"), wxString(), wxString(), {}, false};
    MemoryVectorReader stopped({notReady});
    EXPECT_FALSE(stopped.Read(vector));
    EXPECT_FALSE(vector.Exists(9));
}

// Writes the ids into a list that belongs to the vector writer, held by reference, because each
// object writer is deleted before the case looks at the results.
class CountingObjectWriter : public lmx::ParameterObjectWriter {
public:
    explicit CountingObjectWriter(std::vector<wxString>& ids, bool failOn5) : m_ids(ids), m_failOn5(failOn5) {}
    bool IsOk() override { return true; }
    bool WriteId(const wxString& text) override
    {
        // Records the id before failing, so the list also shows the object at which writing
        // stopped.
        m_ids.push_back(text);
        return !(m_failOn5 && text == wxT("#00000005"));
    }
    bool WriteProperties(const PropertyMap&) override { return true; }
    bool Finish() override { return true; }

private:
    std::vector<wxString>& m_ids;
    bool m_failOn5;
};

class CountingVectorWriter : public lmx::ParameterObjectVectorWriter {
public:
    explicit CountingVectorWriter(bool failOn5) : m_failOn5(failOn5) {}
    lmx::ParameterObjectWriter* CreateObjectWriter() override { return new CountingObjectWriter(ids, m_failOn5); }
    // Matches the new in CreateObjectWriter: the walk gives each writer back here and does not
    // delete it itself.
    bool ReleaseObjectWriter(lmx::ParameterObjectWriter* writer) override
    {
        delete writer;
        return true;
    }
    bool End() override { return ++ended, true; }
    std::vector<wxString> ids;
    int ended = 0;

private:
    bool m_failOn5;
};

TEST(ParameterObjectVectorWriter, EachListedObjectOnceAndStopAtFailure)
{
    ParameterObjectVector vector;
    Fill(vector, {4, 5, 6});
    // The id appears twice in the list but must be written once.
    const ParameterIdList twice{5, 5};
    CountingVectorWriter listed(false);
    EXPECT_TRUE(listed.Write(vector, &twice));
    EXPECT_EQ(listed.ids, std::vector<wxString>{wxT("#00000005")});

    CountingVectorWriter failing(true);
    // Object 5 fails, so 6 is not tried, yet End is still called exactly once to close the output.
    EXPECT_FALSE(failing.Write(vector, nullptr));
    EXPECT_EQ(failing.ids, (std::vector<wxString>{wxT("#00000004"), wxT("#00000005")}));
    EXPECT_EQ(failing.ended, 1);

    lmx::ParameterObjectVectorWriter base; // makes no object writers
    // Having no object writer is a failure only when there is an object to write; the empty vector
    // below succeeds.
    EXPECT_FALSE(base.Write(vector, nullptr));
    EXPECT_TRUE(base.Write(ParameterObjectVector(), nullptr));
}

} // namespace
