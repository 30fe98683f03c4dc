/*
 * Checks that a property key behaves the same whether its text lies in a shared table or belongs
 * to the key alone. Length and the room left in the table decide which it is, so the tests work at
 * both limits and compare text addresses to tell sharing from copying. The last test fills the
 * table, which outlives the test, and then runs property lists and the XML writer on keys that own
 * their text.
 */
#include "common.wx/lmxhashstring.h"
#include "common.wx/lmxparameterxml.h"
#include "common.wx/lmxpropertykey.h"
#include "common.wx/lmxpropertymap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using lmx::PropertyKey;

// One unit over the limit, the shortest text that can never be shared.
std::wstring LongKey() { return std::wstring(PropertyKey::kSharedKeyLength + 1, L'x'); }

// Every kind of key reads back as its text with its hash, whether its text is
// shared or its own, and whatever was done to make it.
TEST(PropertyKey, EveryKindOfKeyReadsBackItsTextAndHash)
{
    std::wstring withZero = L"ab";
    // Appended on its own, since a literal read up to its terminator would end at "ab"; the text
    // has 5 units.
    withZero += L'\0';
    withZero += L"cd";
    const struct {
        const char* name;
        std::wstring text;
    } cases[] = {
        {"empty", L""},
        {"one unit", L"k"},
        {"short", L"value"},
        {"with a zero", withZero},
        {"beyond the plane", L"x\U0001F600y"},
        {"longest shared", std::wstring(PropertyKey::kSharedKeyLength, L'y')},
        {"too long to share", LongKey()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const wxString asString(c.text.data(), c.text.size());
        const int32_t hash = lmx::HashString(c.text.data(), c.text.size());
        const PropertyKey fromString(asString);
        // This form is handed the hash, while the one from a string finds its own; both must agree
        // below.
        const PropertyKey fromView(c.text.data(), c.text.size(), hash);
        PropertyKey copied(fromView);
        PropertyKey assigned;
        assigned = copied;
        // The four keys checked cover making from a string, making from a view, copying with
        // assignment, and moving.
        PropertyKey moved(std::move(copied));
        const PropertyKey* const keys[] = {&fromString, &fromView, &assigned, &moved};
        for (const PropertyKey* key : keys) {
            EXPECT_EQ(key->GetHash(), hash);
            EXPECT_EQ(key->GetLength(), c.text.size());
            EXPECT_EQ(std::wstring(key->GetText(), key->GetLength()), c.text);
            // The terminator lies just past the length, so the text also serves as a C string.
            EXPECT_EQ(key->GetText()[key->GetLength()], L'\0');
            EXPECT_EQ(key->ToString(), asString);
            EXPECT_TRUE(key->Is(c.text.data(), c.text.size(), hash));
            // The longer text comes with its own correct hash, as "value!" against "value", so a
            // match on the beginning alone would fail here.
            const std::wstring longer = c.text + L"!";
            EXPECT_FALSE(key->Is(longer.data(), longer.size(), lmx::HashString(longer.data(), longer.size())));
        }
        EXPECT_EQ(copied.GetLength(), 0u) << "a moved-from key is the empty key";
    }
}

TEST(PropertyKey, OwnTextsAreCopiedAndSharedOnesAreNot)
{
    const std::wstring text = LongKey();
    const PropertyKey own{wxString(text)};
    const PropertyKey ownCopy(own);
    EXPECT_FALSE(own.IsShared());
    EXPECT_NE(own.GetText(), ownCopy.GetText());

    const PropertyKey shared(wxString(wxT("a shared key")));
    const PropertyKey sharedCopy(shared);
    // Made from a separate string, so an equal address shows that the table is searched by text.
    const PropertyKey madeAgain(wxString(wxT("a shared key")));
    EXPECT_TRUE(shared.IsShared());
    EXPECT_EQ(shared.GetText(), sharedCopy.GetText());
    EXPECT_EQ(shared.GetText(), madeAgain.GetText());
    EXPECT_TRUE(PropertyKey().IsShared()) << "the empty key is never freed";
    // The limit itself is still shared; one more unit is not.
    const std::wstring longestShared(PropertyKey::kSharedKeyLength, L'z');
    EXPECT_TRUE(PropertyKey(wxString(longestShared)).IsShared());
    EXPECT_FALSE(PropertyKey(wxString(longestShared + L"z")).IsShared());

    PropertyKey target(own);
    const PropertyKey& itself = target;
    // An assignment that freed the old text before copying would read freed memory here.
    target = itself; // self-assignment keeps the text
    EXPECT_EQ(target.ToString(), wxString(text));
    target = shared;
    EXPECT_EQ(target.GetText(), shared.GetText());
    // Goes from a shared text back to an owned one, taken from a temporary.
    target = PropertyKey(own);
    EXPECT_EQ(target.ToString(), wxString(text));
}

// Once the shared table is full, new keys get texts of their own, and lists
// work with them as with shared ones: found, replaced, renamed, removed, copied
// and written alike.
TEST(PropertyKey, KeysBeyondTheFullTableAreOwnedAndWorkAlike)
{
    std::vector<PropertyKey> fillers;
    // Other keys may already hold places in the table, so the first owned key can come early;
    // limit plus one keys are enough in any case.
    for (size_t i = 0; i <= PropertyKey::kSharedKeyLimit; ++i) {
        fillers.emplace_back(wxString::Format(wxT("filler %zu"), i));
        if (!fillers.back().IsShared())
            break;
    }
    ASSERT_FALSE(fillers.back().IsShared()) << "the table stops growing at its limit";
    EXPECT_LE(fillers.size(), PropertyKey::kSharedKeyLimit + 1);
    EXPECT_TRUE(PropertyKey(wxString(wxT("filler 0"))).IsShared()) << "keys in the table stay shared";

    lmx::PropertyMap map;
    ASSERT_TRUE(map.SetLong(wxT("late key"), 1));
    ASSERT_TRUE(map.SetLong(wxT("filler 0"), 2));
    EXPECT_FALSE(map.GetAt(0)->GetPropertyKey().IsShared());
    // Only the first 8 units, "late key", are the key. The existing entry is found and set to 3,
    // and the count stays 2.
    EXPECT_TRUE(map.Set(L"late key and more", 8, lm::Variant(int32_t(3)), lmx::PropertyMap::SetMode::AssignOrCreate));
    EXPECT_EQ(map.GetCount(), 2u);
    EXPECT_EQ(map.GetLong(wxT("late key"), 0), 3);

    lmx::PropertyMap copy(map);
    EXPECT_TRUE(copy.RenameKey(wxT("late key"), wxT("later key")));
    EXPECT_EQ(copy.GetLong(wxT("later key"), 0), 3);
    EXPECT_EQ(map.GetLong(wxT("late key"), 0), 3) << "the copy's key is its own";
    // The copy holds "later key" and "filler 0"; only the first is new to the map, which makes
    // three entries.
    EXPECT_TRUE(map.Merge(copy, lmx::PropertyMap::SetMode::AssignOrCreate));
    EXPECT_EQ(map.GetCount(), 3u);

    lmx::ParameterObjectVector vector;
    vector.Create(1, nullptr);
    vector.GetAt(0)->SetProperties(map, lmx::PropertyMap::SetMode::AssignOrCreate, nullptr);
    lmx::XmlWriter writer(false);
    ASSERT_TRUE(lmx::WriteParameterObjectVectorXML(writer, vector, nullptr));
    const std::wstring text(writer.GetText());
    EXPECT_NE(text.find(L"key=\"late key\""), std::wstring::npos) << text;
    EXPECT_NE(text.find(L"key=\"later key\""), std::wstring::npos) << text;

    EXPECT_TRUE(map.Remove(wxT("late key")));
    EXPECT_FALSE(map.HasKey(wxT("late key")));
    // Removing the first entry moves "filler 0" to the front.
    EXPECT_EQ(map.GetAt(0)->GetKey(), wxT("filler 0"));
}

} // namespace
