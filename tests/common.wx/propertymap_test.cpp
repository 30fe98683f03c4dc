/*
 * Pins down how a property list stores, converts, renames, merges and reports its entries, and how
 * a single entry behaves by itself. The core is a table that runs each assignment mode against
 * entries that are missing, present, read-only, null or free to change type, through both forms of
 * Set. The other tests build a small list, act on it and check value, state and order together,
 * since an operation may refuse the value yet must leave the rest untouched. States matter
 * throughout: a new entry is Created, a changed one Modified, and a ReadOnly one refuses
 * assignment.
 */
#include "common.wx/lmxhashstring.h"
#include "common.wx/lmxparameterkeys.h"
#include "common.wx/lmxpropertymap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <type_traits>
#include <vector>

namespace {

using lm::Variant;
using lmx::Property;
using lmx::PropertyMap;

// What the entry "k" holds before the assignment.
enum class Start { Missing, Long5, Double2_5, ReadOnlyLong5, ChangeableLong5, Null };

// Puts "other" in front, so "k", where present, is the second entry and a disturbed order shows at
// index 0. The state and the type flag are set after Add because both act on an entry that already
// exists.
PropertyMap MakeStart(Start start)
{
    PropertyMap map;
    map.Add(wxT("other"), int32_t(1));
    switch (start) {
    case Start::Missing: break;
    case Start::Long5: map.Add(wxT("k"), int32_t(5)); break;
    case Start::Double2_5: map.Add(wxT("k"), 2.5); break;
    case Start::ReadOnlyLong5:
        map.Add(wxT("k"), int32_t(5));
        // This replaces the Created state that Add gave, which is why the read-only cases expect
        // ReadOnly alone.
        map.SetState(wxT("k"), Property::ReadOnly);
        break;
    case Start::ChangeableLong5:
        map.Add(wxT("k"), int32_t(5));
        map.SetTypeChangeable(wxT("k"), true);
        break;
    case Start::Null: map.Add(wxT("k"), Variant()); break;
    }
    return map;
}

TEST(PropertyMapSet, EveryModeOverPresentMissingTypesAndReadOnly)
{
    const Variant long5(int32_t(5)), long7(int32_t(7)), double7(7.0), text7(L"7"), textX(L"x");
    const Variant double5(5.0);
    struct Case {
        // Reported by the trace, so a failure names the row of the table and not just the shared
        // checks below.
        int line;
        Start start;
        // Points at the constants above, which outlive the table; each run that may take the value
        // works on its own copy.
        const Variant* value;
        // A plain number, because the table also passes modes outside the named ones, such as -1,
        // 9 and 12.
        int32_t mode;
        bool result;
        Variant::Type type; // kNull with state 0: the key is absent afterwards
        double number;      // the stored value read as double (ignored for null)
        int32_t state;
        bool changed;
    };
    // Read a row as start, value, mode, then the outcome. With Long5, long7 and mode 4 the call
    // fails and 5 stays, since the key exists; mode 5 leaves 5 as well but reports success. Mode 8
    // removes the entry and succeeds even when there is none. In the row with text "7" and mode 1
    // the text becomes the long 7, whereas "x" under mode 2 cannot be converted, so the call fails
    // and the entry keeps 5 and its Created state.
    const Case cases[] = {
        // Missing key: 0, 3, 4, 5 and out-of-range modes add; 1, 6 fail; 2, 7 succeed without adding.
        {__LINE__, Start::Missing, &long7, 0, true, Variant::kLong, 7, Property::Created, true},
        {__LINE__, Start::Missing, &long7, 1, false, Variant::kNull, 0, 0, false},
        {__LINE__, Start::Missing, &long7, 2, true, Variant::kNull, 0, 0, false},
        {__LINE__, Start::Missing, &long7, 3, true, Variant::kLong, 7, Property::Created, true},
        {__LINE__, Start::Missing, &long7, 4, true, Variant::kLong, 7, Property::Created, true},
        {__LINE__, Start::Missing, &long7, 5, true, Variant::kLong, 7, Property::Created, true},
        {__LINE__, Start::Missing, &long7, 6, false, Variant::kNull, 0, 0, false},
        {__LINE__, Start::Missing, &long7, 7, true, Variant::kNull, 0, 0, false},
        {__LINE__, Start::Missing, &long7, 8, true, Variant::kNull, 0, 0, false},
        {__LINE__, Start::Missing, &long7, 9, true, Variant::kLong, 7, Property::Created, true},
        {__LINE__, Start::Missing, &long7, -1, true, Variant::kLong, 7, Property::Created, true},
        // Present, same type, different value: every assigning mode modifies.
        {__LINE__, Start::Long5, &long7, 0, true, Variant::kLong, 7, Property::Modified, true},
        {__LINE__, Start::Long5, &long7, 1, true, Variant::kLong, 7, Property::Modified, true},
        {__LINE__, Start::Long5, &long7, 2, true, Variant::kLong, 7, Property::Modified, true},
        {__LINE__, Start::Long5, &long7, 3, true, Variant::kLong, 7, Property::Modified, true},
        {__LINE__, Start::Long5, &long7, 4, false, Variant::kLong, 5, Property::Created, false},
        {__LINE__, Start::Long5, &long7, 5, true, Variant::kLong, 5, Property::Created, false},
        {__LINE__, Start::Long5, &long7, 6, true, Variant::kLong, 7, Property::Modified, true},
        {__LINE__, Start::Long5, &long7, 7, true, Variant::kLong, 7, Property::Modified, true},
        {__LINE__, Start::Long5, &long7, 8, true, Variant::kNull, 0, 0, false},
        {__LINE__, Start::Long5, &long7, 12, true, Variant::kLong, 7, Property::Modified, true},
        // Present, equal value: success without a change.
        {__LINE__, Start::Long5, &long5, 3, true, Variant::kLong, 5, Property::Created, false},
        {__LINE__, Start::Long5, &double5, 0, true, Variant::kLong, 5, Property::Created, false},
        // Present, other type: converting modes convert, assigning modes refuse.
        {__LINE__, Start::Long5, &double7, 0, true, Variant::kLong, 7, Property::Modified, true},
        {__LINE__, Start::Long5, &text7, 1, true, Variant::kLong, 7, Property::Modified, true},
        {__LINE__, Start::Long5, &textX, 2, false, Variant::kLong, 5, Property::Created, false},
        {__LINE__, Start::Long5, &double7, 3, false, Variant::kLong, 5, Property::Created, false},
        {__LINE__, Start::Long5, &double7, 7, false, Variant::kLong, 5, Property::Created, false},
        {__LINE__, Start::Double2_5, &long5, 3, false, Variant::kDouble, 2.5, Property::Created, false},
        {__LINE__, Start::Double2_5, &long5, 0, true, Variant::kDouble, 5, Property::Modified, true},
        // A type-changeable entry takes the new type under the assigning modes.
        {__LINE__, Start::ChangeableLong5, &double7, 3, true, Variant::kDouble, 7, Property::Modified, true},
        {__LINE__, Start::ChangeableLong5, &double7, 0, true, Variant::kLong, 7, Property::Modified, true},
        // Read-only refuses every assignment, but can be removed.
        {__LINE__, Start::ReadOnlyLong5, &long7, 0, false, Variant::kLong, 5, Property::ReadOnly, false},
        {__LINE__, Start::ReadOnlyLong5, &long7, 3, false, Variant::kLong, 5, Property::ReadOnly, false},
        {__LINE__, Start::ReadOnlyLong5, &long5, 3, false, Variant::kLong, 5, Property::ReadOnly, false},
        {__LINE__, Start::ReadOnlyLong5, &long7, 5, true, Variant::kLong, 5, Property::ReadOnly, false},
        {__LINE__, Start::ReadOnlyLong5, &long7, 8, true, Variant::kNull, 0, 0, false},
        // A present null stays null under conversion: the value converts to null and compares equal.
        {__LINE__, Start::Null, &long7, 0, true, Variant::kNull, 0, Property::Created, false},
    };
    // Each case runs through the copying form and through the form that takes a reader's
    // view of the key and its value; the latter leaves the value alone unless it added
    // the entry. The view is longer than the key, as a reader's text is.
    for (const Case& c : cases) {
        for (const bool taking : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "line " << c.line << (taking ? ", taking" : ", copying"));
            PropertyMap map = MakeStart(c.start);
            bool changed = false;
            const auto mode = static_cast<PropertyMap::SetMode>(c.mode);
            if (taking) {
                // Only the first unit is the key; a Set that read up to the terminator would look
                // for an entry of another name.
                const wchar_t* text = L"k\" type=";
                // A fresh copy for each run, since adding may empty it while the table's value
                // serves other rows too.
                Variant value(*c.value);
                EXPECT_EQ(map.Set(text, 1, std::move(value), mode, &changed), c.result);
                // True only where the entry was missing and exists afterwards. Missing with mode 3
                // ends as Created, so the value may have been taken; missing with mode 2 ends with
                // state 0, so the value must still be whole.
                const bool added = c.start == Start::Missing && c.state != 0;
                if (!added) {
                    // The type is checked besides equality, so that a value converted in place for
                    // the entry, say from 7.0 to 7, would be noticed.
                    EXPECT_TRUE(value == *c.value && value.GetType() == c.value->GetType());
                }
            } else {
                EXPECT_EQ(map.Set(wxT("k"), *c.value, mode, &changed), c.result);
            }
            // A missing key has state 0, so the expected state also tells whether the key must
            // exist.
            EXPECT_EQ(map.GetState(wxT("k")), c.state);
            EXPECT_EQ(map.HasKey(wxT("k")), c.state != 0);
            EXPECT_EQ(map.GetType(wxT("k")), c.type);
            if (c.type != Variant::kNull) {
                // Reads a long as a double too, so one column serves both types. The default of -1
                // matches no expected number, so a failed read cannot pass.
                EXPECT_EQ(map.GetDouble(wxT("k"), -1), c.number);
            }
            // Tells success from change: setting 5 over 5 returns true but reports no change.
            EXPECT_EQ(changed, c.changed);
            EXPECT_EQ(map.GetAt(0)->GetKey(), wxT("other")); // other entries stay where they were
        }
    }
}

TEST(PropertyMapSet, ReservedKeysAreNeverAdded)
{
    // These three texts are refused as whole keys. Elsewhere in this file "*" stands for all
    // entries in calls such as SetState, so an entry of that name could not be addressed alone.
    for (const wxString& key : {wxString(wxT("*")), wxString(wxT("?")), wxString()}) {
        for (int32_t mode = 0; mode <= 8; ++mode) {
            PropertyMap map;
            bool changed = false;
            // Modes 2, 7 and 8 succeed for an ordinary missing key; for a reserved key even they
            // return false.
            EXPECT_FALSE(map.Set(key, Variant(int32_t(1)), static_cast<PropertyMap::SetMode>(mode), &changed));
            EXPECT_TRUE(map.IsEmpty());
            EXPECT_FALSE(changed);
        }
    }
}

TEST(PropertyMapSet, KeysThatOnlyContainReservedCharactersAreOrdinary)
{
    // Only the exact texts are reserved; a key that merely contains such a character is stored and
    // found like any other.
    for (const wxString& key : {wxString(wxT("**")), wxString(wxT("*a")), wxString(wxT("?x")), wxString(wxT("a*"))}) {
        PropertyMap map;
        EXPECT_TRUE(map.Set(key, Variant(int32_t(1)), PropertyMap::SetMode::AssignOrCreate)) << key;
        EXPECT_EQ(map.GetLong(key, 0), 1) << key;
    }
}

TEST(PropertyMapSet, AddedKeyReportsChangeOnceThenStaysCreated)
{
    PropertyMap map;
    bool changed = false;
    EXPECT_TRUE(map.Set(wxT("unit"), Variant(L"V"), PropertyMap::SetMode::ConvertOrCreate, &changed));
    EXPECT_TRUE(changed);
    // Cleared by hand, so that a true left over from the first call cannot be taken for a second
    // change.
    changed = false;
    EXPECT_TRUE(map.Set(wxT("unit"), Variant(L"V"), PropertyMap::SetMode::ConvertOrCreate, &changed));
    EXPECT_FALSE(changed);
    // Setting an equal value is not a modification, so the entry stays Created.
    EXPECT_EQ(map.GetState(wxT("unit")), Property::Created);
    EXPECT_EQ(map.GetType(wxT("unit")), Variant::kString);
}

TEST(PropertyMap, KeysAreCaseSensitiveAndRemoveKeepsOrder)
{
    PropertyMap map;
    EXPECT_TRUE(map.Add(wxT("a"), int32_t(1)));
    EXPECT_TRUE(map.Add(wxT("A"), int32_t(2)));
    EXPECT_TRUE(map.Add(wxT("b"), wxT("text")));
    // Add never replaces: the key exists, so the call fails and the long 1 stays, whatever type
    // the new value has.
    EXPECT_FALSE(map.Add(wxT("a"), 3.0));
    EXPECT_EQ(map.GetType(wxT("b")), Variant::kString); // a wide literal is a text, not a bool
    EXPECT_EQ(map.GetLong(wxT("a"), 0), 1);
    EXPECT_EQ(map.GetLong(wxT("A"), 0), 2);
    EXPECT_TRUE(map.Remove(wxT("A")));
    EXPECT_FALSE(map.Remove(wxT("A")));
    wxArrayString keys;
    // GetKeys appends to the array it is given. It returns 2, the number of keys added, while the
    // array ends up with 3.
    keys.Add(wxT("kept"));
    EXPECT_EQ(map.GetKeys(keys), 2u);
    ASSERT_EQ(keys.size(), 3u);
    // With "A" gone, "a" and "b" keep the order in which they were added.
    EXPECT_EQ(keys[1], wxT("a"));
    EXPECT_EQ(keys[2], wxT("b"));
}

TEST(PropertyMap, RenameKeyRecomputesHashAndRefusesExistingKey)
{
    PropertyMap map;
    map.Add(wxT("a"), int32_t(1));
    map.Add(wxT("b"), int32_t(2));
    // Given a state other than Created, so the check after the renaming can tell a kept state from
    // a fresh one.
    map.SetState(wxT("a"), Property::Modified);
    // Refused because "b" exists; going ahead would leave two entries with one key.
    EXPECT_FALSE(map.RenameKey(wxT("a"), wxT("b")));
    EXPECT_FALSE(map.RenameKey(wxT("missing"), wxT("c")));
    EXPECT_TRUE(map.RenameKey(wxT("a"), wxT("c")));
    EXPECT_FALSE(map.HasKey(wxT("a")));
    EXPECT_EQ(map.GetLong(wxT("c"), 0), 1); // found through the new hash
    EXPECT_EQ(map.GetState(wxT("c")), Property::Modified);
    // The entry is renamed where it stands and not added again at the end.
    EXPECT_EQ(map.GetAt(0)->GetKey(), wxT("c"));
}

TEST(PropertyMap, GettersFallBackToDefaults)
{
    PropertyMap map;
    map.Add(wxT("long"), int32_t(12));
    map.Add(wxT("null"), Variant());
    map.Add(wxT("double"), 2.5);
    map.Add(wxT("text"), wxT("abc"));
    EXPECT_EQ(map.GetString(wxT("long"), wxT("d")), wxT("12"));
    // A null entry is treated like a missing one and gives the default.
    EXPECT_EQ(map.GetString(wxT("null"), wxT("d")), wxT("d"));
    EXPECT_EQ(map.GetString(wxT("missing"), wxT("d")), wxT("d"));
    // The strict getters want the stored type itself: a long is no string, although GetString
    // turns the same entry into "12". Likewise 2.5 is not cut to a long, nor is the long 12
    // widened to a double.
    EXPECT_EQ(map.GetStringStrict(wxT("long"), wxT("d")), wxT("d"));
    EXPECT_EQ(map.GetStringStrict(wxT("text"), wxT("d")), wxT("abc"));
    EXPECT_EQ(map.GetLongStrict(wxT("double"), -1), -1);
    EXPECT_EQ(map.GetLongStrict(wxT("long"), -1), 12);
    EXPECT_EQ(map.GetDoubleStrict(wxT("long"), -1), -1);
    EXPECT_EQ(map.GetDoubleStrict(wxT("double"), -1), 2.5);
    // The text "abc" is no number, so even the converting getter falls back to 7.
    EXPECT_EQ(map.GetLong(wxT("text"), 7), 7);
    EXPECT_EQ(map.GetTypeName(wxT("missing")), wxT("null"));
    EXPECT_EQ(map.GetTypeName(wxT("double")), wxT("double"));
    EXPECT_TRUE(map.HasTypeName(wxT("long"), wxT("long")));
    // Type names are compared with their case here, while ConvertType and SetValueFromText below
    // accept "LONG".
    EXPECT_FALSE(map.HasTypeName(wxT("long"), wxT("LONG")));
    // A missing key yields the shared null value, so the caller gets a valid value even without an
    // entry.
    EXPECT_TRUE(map.GetValue(wxT("missing")).IsSharedNull());
    EXPECT_EQ(map.GetValueCopy(wxT("missing"), Variant(int32_t(4))).GetLong(), 4);
    EXPECT_EQ(map.GetState(wxT("missing")), 0);
}

TEST(PropertyMap, ColoursAreStoredBlueGreenRed)
{
    // Its three parts differ from one another and from the other expected colours, so a fallback
    // cannot be mistaken for a parsed value.
    const wxColour fallback(1, 2, 3);
    const struct {
        Variant stored;
        wxColour expected;
    } cases[] = {
        {Variant(int32_t(255)), wxColour(255, 0, 0)},
        {Variant(int32_t(0xFF00)), wxColour(0, 255, 0)},
        {Variant(uint32_t(0x00FF0000)), wxColour(0, 0, 255)},
        {Variant(L"#123456"), wxColour(0x56, 0x34, 0x12)},
        {Variant(), fallback},
        {Variant(L"not a colour"), fallback},
    };
    // Red lies in the lowest byte: 255 is pure red and 0x00FF0000 pure blue. The text "#123456" is
    // read as the same kind of number, so its last pair, 56, is red and its first, 12, is blue,
    // the reverse of the order used on web pages.
    for (const auto& c : cases) {
        PropertyMap map;
        map.Add(wxT("color"), c.stored);
        const wxColour colour = map.GetColour(wxT("color"), fallback);
        EXPECT_EQ(colour, c.expected) << c.stored.ToString();
        // The top byte of the stored numbers is 0, yet the colour is opaque, so that byte must not
        // be used as alpha.
        EXPECT_EQ(colour.Alpha(), wxALPHA_OPAQUE);
    }
    EXPECT_EQ(PropertyMap().GetColour(wxT("color"), fallback), fallback);
}

TEST(PropertyMap, StatesMarkingAndReadOnly)
{
    PropertyMap map;
    map.Add(wxT("a"), int32_t(1));
    map.Add(wxT("b"), int32_t(2));
    map.Add(wxT("c"), int32_t(3));
    // Returns the state the entry had before, and 0 for a key that does not exist.
    EXPECT_EQ(map.SetState(wxT("c"), Property::ReadOnly), Property::Created);
    EXPECT_EQ(map.SetState(wxT("missing"), Property::ReadOnly), 0);
    EXPECT_FALSE(map.IsModified());
    // Counts the entries it changed: "a" and "b", but not the read-only "c". A second call finds
    // nothing left to change.
    EXPECT_EQ(map.MarkAllModified(), 2);
    EXPECT_EQ(map.MarkAllModified(), 0);
    EXPECT_TRUE(map.IsModified());
    EXPECT_TRUE(map.IsPropertyReadOnly(wxT("c")));
    EXPECT_TRUE(map.MarkUnmodified(wxT("a")));
    // False, as "a" is no longer modified; the read-only "c" does not qualify either.
    EXPECT_FALSE(map.MarkUnmodified(wxT("a")));
    EXPECT_FALSE(map.MarkUnmodified(wxT("c")));
    // True because "b" was still modified; for "*" one changed entry is enough, and "c" keeps its
    // state.
    EXPECT_TRUE(map.MarkUnmodified(wxT("*")));
    EXPECT_FALSE(map.IsModified());
    // Only entries in exactly the first state are replaced, so "c", still read-only, is left out
    // of the 2.
    EXPECT_EQ(map.ReplaceStateAll(Property::Unmodified, Property::Created), 2);
    EXPECT_TRUE(map.ReplaceState(wxT("a"), Property::Created, Property::Modified));
    EXPECT_FALSE(map.ReplaceState(wxT("a"), Property::Created, Property::Modified));
    // Unlike the marking calls, this sets the state outright and lifts the read-only state of "c"
    // too.
    EXPECT_EQ(map.SetStateAll(Property::Unmodified), 3);
    EXPECT_EQ(map.GetState(wxT("c")), Property::Unmodified);
    // For "*" the result is the number of entries, not an earlier state as for a single key.
    EXPECT_EQ(map.SetState(wxT("*"), Property::Modified), 3);
}

TEST(PropertyMap, ConvertTypeNeedsTypeChangeable)
{
    PropertyMap map;
    map.Add(wxT("a"), wxT("12"));
    map.Add(wxT("b"), wxT("x"));
    map.Add(wxT("c"), int32_t(4));
    // The text "12" could become a long, but the entry's type is fixed until it is made
    // changeable.
    EXPECT_FALSE(map.ConvertType(wxT("a"), Variant::kLong));
    EXPECT_TRUE(map.ConvertType(wxT("c"), Variant::kLong)); // already that type
    // A missing key leaves nothing to convert and counts as success.
    EXPECT_TRUE(map.ConvertType(wxT("missing"), Variant::kLong));
    EXPECT_EQ(map.SetTypeChangeable(wxT("*"), true), 3);
    EXPECT_TRUE(map.ConvertType(wxT("a"), wxT("LONG")));
    EXPECT_EQ(map.GetType(wxT("a")), Variant::kLong);
    EXPECT_EQ(map.GetLong(wxT("a"), 0), 12);
    // "a" and "c" are longs already, but one entry that cannot be converted makes the whole call
    // fail.
    EXPECT_FALSE(map.ConvertType(wxT("*"), Variant::kLong)); // "x" does not convert
    // Converting the type is not counted as a modification.
    EXPECT_EQ(map.GetState(wxT("a")), Property::Created);
}

TEST(PropertyMap, CopiesMergesAndSetFrom)
{
    PropertyMap source;
    source.Add(wxT("a"), int32_t(1));
    source.Add(wxT("b"), wxT("x"));
    source.SetState(wxT("a"), Property::Modified);

    PropertyMap copy(source);
    // A copy takes over the states along with the values.
    EXPECT_EQ(copy.GetState(wxT("a")), Property::Modified);
    copy = PropertyMap();
    EXPECT_TRUE(copy.IsEmpty());

    PropertyMap target;
    target.Add(wxT("b"), int32_t(5));
    // The result is false although "a", which comes first in the source, was added: a merge that
    // fails in part is not undone.
    EXPECT_FALSE(target.Merge(source, PropertyMap::SetMode::AssignOrCreate)); // "b" refuses the text
    EXPECT_EQ(target.GetLong(wxT("a"), 0), 1);
    EXPECT_EQ(target.GetLong(wxT("b"), 0), 5);
    EXPECT_TRUE(target.Merge(PropertyMap(), PropertyMap::SetMode::AssignOrCreate));

    // A source without the key leaves the target alone and counts as success, whereas CopyWithin
    // reports a missing source as failure.
    EXPECT_TRUE(target.SetFrom(wxT("z"), source, wxT("missing"), PropertyMap::SetMode::AssignOrCreate));
    EXPECT_FALSE(target.HasKey(wxT("z")));
    EXPECT_TRUE(target.SetFrom(wxT("z"), source, wxT("b"), PropertyMap::SetMode::AssignOrCreate));
    EXPECT_EQ(target.GetString(wxT("z"), wxString()), wxT("x"));

    EXPECT_FALSE(target.CopyWithin(wxT("y"), wxT("missing"), PropertyMap::SetMode::AssignOrCreate));
    // Copying an entry onto itself succeeds, since its value equals itself.
    EXPECT_TRUE(target.CopyWithin(wxT("a"), wxT("a"), PropertyMap::SetMode::AssignOrCreate));
    EXPECT_TRUE(target.CopyWithin(wxT("y"), wxT("a"), PropertyMap::SetMode::AssignOrCreate));
    EXPECT_EQ(target.GetLong(wxT("y"), 0), 1);
}

TEST(PropertyMap, ArePropertiesEqualUsesTolerancesForDoubles)
{
    PropertyMap map;
    map.Add(wxT("d1"), 1.0);
    map.Add(wxT("d2"), 1.001);
    map.Add(wxT("l1"), int32_t(1));
    map.Add(wxT("l2"), int32_t(1));
    map.Add(wxT("t"), wxT("1"));
    // The values differ by 0.001, which is within 0.01 but far beyond 1e-6.
    EXPECT_TRUE(map.ArePropertiesEqual(wxT("d1"), wxT("d2"), 0.01, 0));
    EXPECT_FALSE(map.ArePropertiesEqual(wxT("d1"), wxT("d2"), 1e-6, 0));
    EXPECT_TRUE(map.ArePropertiesEqual(wxT("l1"), wxT("l2"), 0, 0));
    EXPECT_FALSE(map.ArePropertiesEqual(wxT("l1"), wxT("t"), 0, 0));
    // Types must match before values count: the long 1 equals neither the text "1" nor the double
    // 1.0.
    EXPECT_FALSE(map.ArePropertiesEqual(wxT("l1"), wxT("d1"), 0, 0));
    // Two missing keys compare as equal.
    EXPECT_TRUE(map.ArePropertiesEqual(wxT("m1"), wxT("m2"), 0, 0));
    EXPECT_TRUE(map.ArePropertiesEqual(wxT("t"), wxT("t"), 0, 0));
}

TEST(PropertyMap, DumpListsEveryEntry)
{
    PropertyMap map;
    map.Add(wxT("a"), int32_t(1));
    map.Add(wxT("n"), Variant());
    // Each entry is a line of its own with key, type and value in quotes, joined by the separator
    // given. A null has the type name "null" and an empty value.
    EXPECT_EQ(map.Dump(wxT("=")), wxT("'a'='long'='1'\n'n'='null'=''\n"));
}

TEST(PropertyMap, ScaledGeometryTruncatesTowardZero)
{
    // At 0.333 the height 50 gives 16.65 and becomes 16, and x = -10 gives -3.33 and becomes -3;
    // rounding down would give -4. A factor that is not a number gives 0. Products too large for
    // 32 bits stop at the limits, with the sign kept, so x becomes INT32_MIN.
    const struct {
        double factor;
        wxSize size;
        wxPoint position;
    } cases[] = {
        {1.5, wxSize(150, 75), wxPoint(-15, 3)},
        {0.333, wxSize(33, 16), wxPoint(-3, 0)},
        {std::nan(""), wxSize(0, 0), wxPoint(0, 0)},
        {1e300, wxSize(INT32_MAX, INT32_MAX), wxPoint(INT32_MIN, INT32_MAX)},
    };
    for (const auto& c : cases) {
        PropertyMap map;
        map.SetLong(wxT("width"), 100);
        map.SetLong(wxT("height"), 50);
        map.SetLong(wxT("x"), -10);
        map.SetLong(wxT("y"), 2);
        map.SetDouble(wxT("scaling factor"), c.factor);
        // The default (1, 1) matches none of the expected results, so a lookup that missed the
        // entries would fail.
        EXPECT_EQ(lmx::GetScaledSize(map, wxSize(1, 1)), c.size) << c.factor;
        EXPECT_EQ(lmx::GetScaledPosition(map, wxPoint(1, 1)), c.position) << c.factor;
    }
    PropertyMap empty;
    // Without the entries the defaults come back as they are.
    EXPECT_EQ(lmx::GetScaledSize(empty, wxSize(4, 5)), wxSize(4, 5));
    EXPECT_EQ(lmx::GetSize(empty, wxSize(4, 5), wxT("w"), wxT("h")), wxSize(4, 5));
    EXPECT_EQ(lmx::GetPosition(empty, wxPoint(4, 5), wxT("x"), wxT("y")), wxPoint(4, 5));
}

// A growing list moves its entries; a move that could throw would make it copy every key.
static_assert(std::is_nothrow_move_constructible<Property>::value, "entries move without copying");
static_assert(std::is_nothrow_move_assignable<Property>::value, "entries move without copying");

TEST(Property, MovesKeepKeyHashValueStateAndFlag)
{
    PropertyMap map;
    // Room for 2 entries against 40 added, so the list has to grow several times and move what it
    // holds.
    map.Reserve(2);
    for (int i = 0; i < 40; ++i)
        map.Add(wxString::Format(wxT("key %d"), i), Variant(std::to_wstring(i)));
    map.SetState(wxT("key 0"), Property::ReadOnly);
    map.SetTypeChangeable(wxT("key 1"), true);
    map.Remove(wxT("key 2")); // the entries behind it move down
    std::vector<Property> moved;
    for (size_t i = 0; i < map.GetCount(); ++i) {
        // Moves from a copy, so the map keeps its entries for the comparison by Find below.
        Property copy(*map.GetAt(i));
        moved.push_back(std::move(copy));
    }
    ASSERT_EQ(moved.size(), 39u);
    for (size_t i = 0; i < moved.size(); ++i) {
        // Skips the removed "key 2": index 1 is still key 1, index 2 is key 3, and the last index,
        // 38, is key 39.
        const int n = i < 2 ? static_cast<int>(i) : static_cast<int>(i) + 1;
        const wxString key = wxString::Format(wxT("key %d"), n);
        EXPECT_EQ(moved[i].GetKey(), key);
        EXPECT_EQ(moved[i].GetKeyHash(), lmx::HashString(key));
        EXPECT_EQ(moved[i].GetValueText(wxString()), wxString::Format(wxT("%d"), n));
        // Find must lead to the very entry at this index, so the search still works after growing
        // and removing.
        EXPECT_EQ(map.Find(key), map.GetAt(i));
    }
    EXPECT_TRUE(moved[0].IsReadOnly());
    EXPECT_TRUE(moved[1].IsTypeChangeable());
    // Index 3 holds key 4 and index 4 holds key 5, so after the move key and hash must both be
    // those of key 5.
    moved[3] = std::move(moved[4]);
    EXPECT_EQ(moved[3].GetKey(), wxT("key 5"));
    EXPECT_EQ(moved[3].GetKeyHash(), lmx::HashString(wxT("key 5")));
}

TEST(Property, EntryOperations)
{
    Property entry(wxT("k"), Variant(int32_t(4)));
    EXPECT_EQ(entry.GetKeyHash(), lmx::HashString(wxT("k")));
    entry.SetKey(wxT("other"));
    // A new key brings its new hash; with the old one the entry would no longer match a search for
    // its key.
    EXPECT_EQ(entry.GetKeyHash(), lmx::HashString(wxT("other")));

    // The type name is accepted in capitals, the text becomes the long 9, and the change marks the
    // entry Modified.
    EXPECT_TRUE(entry.SetValueFromText(wxT("LONG"), wxT("9")));
    EXPECT_EQ(entry.GetLong(0), 9);
    EXPECT_EQ(entry.GetState(), Property::Modified);
    // The entry is a long whose type may not change, so a value named as a string is refused.
    EXPECT_FALSE(entry.SetValueFromText(wxT("string"), wxT("x")));

    EXPECT_FALSE(entry.SetNullIfChangeable());
    // Set back from Modified, so the later check shows that becoming null leaves the state as it
    // was.
    entry.SetState(Property::Unmodified);
    entry.SetTypeChangeable(true);
    EXPECT_TRUE(entry.SetNullIfChangeable());
    EXPECT_TRUE(entry.GetValue().IsNull());
    EXPECT_EQ(entry.GetState(), Property::Unmodified);
    EXPECT_EQ(entry.GetValueText(wxT("none")), wxT("none"));
}

TEST(ParameterKeys, SixtySixDistinctKeysWithTheirOwnSpelling)
{
    ASSERT_EQ(lmx::kParameterKeyCount, 66u);
    // A set drops duplicates, so 66 elements from 66 keys prove that no two are spelled alike;
    // "time_stamp" and "timestamp" count as two.
    std::set<std::wstring> keys(lmx::kParameterKeys, lmx::kParameterKeys + lmx::kParameterKeyCount);
    EXPECT_EQ(keys.size(), 66u);
    EXPECT_TRUE(keys.count(L"phys slop"));
    EXPECT_TRUE(keys.count(L"time_stamp"));
    EXPECT_TRUE(keys.count(L"timestamp"));
    EXPECT_EQ(std::wstring(lmx::kParameterKeys[0]), L"index");
    // Indices start at 0, so 65 is the last of the 66. Checking both ends notices a key inserted
    // or removed in between together with the count.
    EXPECT_EQ(std::wstring(lmx::kParameterKeys[65]), L"no_data_set");
}

} // namespace
