/*
 * Writes parameter lists and property maps as XML text, reads them back and compares both sides,
 * down to the exact characters. Most tests build a ParameterObjectVector, stream it to text with
 * lmtest::StreamedParameterList, parse that text through Parse and hand the node to
 * ReadParameterObjectVectorXML or ReadPropertyMap. Other tests start from hand-written XML, to pin
 * down which forms are accepted, which entries are refused and where reading stops. ValueFor
 * supplies the same values for the same parameter and key, so the large tests need no stored data.
 */
#include "common.wx/lmxparameterkeys.h"
#include "common.wx/lmxparameterxml.h"

#include "tests/common.wx/threadlocale_support.h"
#include "tests/support/parameterlisttree.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

using lm::Variant;
using lmx::ParameterObjectVector;
using lmx::PropertyMap;
using lmx::XmlNode;

// A parse error is recorded with EXPECT, because gtest's ASSERT macros need a function returning
// void. The caller therefore goes on with whatever root came back, and its own checks may fail as
// well.
XmlNode Parse(const wchar_t* text)
{
    lmx::XmlResults results;
    XmlNode root = XmlNode::ParseString(text, nullptr, &results);
    EXPECT_EQ(results.error, lmx::XmlErrorNone) << text;
    return root;
}

// Gives the one-line layout under a <device> root. A null ids writes every parameter, while a list
// restricts the output to the ids it names.
wxString Written(const ParameterObjectVector& vector, const lmx::ParameterIdList* ids = nullptr)
{
    return wxString(lmtest::StreamedParameterList(vector, ids));
}

// A parameter's property map, written in a list and read back from the text.
int32_t RoundTrip(const PropertyMap& properties, PropertyMap& read)
{
    ParameterObjectVector vector;
    // The object has to exist before the result of Find(1) is dereferenced. Id 1 is just a carrier
    // and plays no part in the result.
    vector.Create(1, nullptr);
    vector.Find(1)->GetProperties() = properties;
    // The formatted layout is used here, so indents and line ends also pass through the parser
    // without becoming part of the map.
    const XmlNode parsed = Parse(lmtest::StreamedParameterList(vector, nullptr, true).c_str());
    // Returns the number of properties read. An empty map is written without a property-map
    // element, which gives 0.
    return lmx::ReadPropertyMap(parsed.GetChildNode(lmx::kXmlParameterList).GetChildNode(lmx::kXmlParameter), read);
}

// Parameters and their properties come out in the order they were created, not sorted: 0x20058,
// 0x70058 and then 1. Ids are padded to eight hex digits, so 1 becomes #00000001.
TEST(ParameterListXml, WritesIdsPropertiesInOrder)
{
    ParameterObjectVector vector;
    vector.CreateAndSetProperty(0x20058, wxT("value"), Variant(int32_t(5)), PropertyMap::SetMode::AssignOrCreate, nullptr);
    vector.SetProperty(0x20058, wxT("unit"), Variant(L"V"), PropertyMap::SetMode::AssignOrCreate, nullptr);
    vector.Create(0x70058, nullptr);
    vector.CreateAndSetProperty(1, wxT("n"), Variant(), PropertyMap::SetMode::AssignOrCreate, nullptr);
    EXPECT_EQ(Written(vector),
              wxT("<device><parameterlist>")
              wxT("<parameter id=\"#00020058\"><property-map>")
              wxT("<property key=\"value\" type=\"long\" value=\"5\"/>")
              wxT("<property key=\"unit\" type=\"string\" value=\"V\"/>")
              wxT("</property-map></parameter>")
              wxT("<parameter id=\"#00070058\"/>")
              wxT("<parameter id=\"#00000001\"><property-map>")
              wxT("<property key=\"n\" type=\"null\" value=\"\"/>")
              wxT("</property-map></parameter>")
              wxT("</parameterlist></device>"));
    // A filter that matches no parameter still leaves an empty parameterlist element, so the list
    // itself can be found when reading.
    const lmx::ParameterIdList none{42};
    EXPECT_EQ(Written(vector, &none), wxT("<device><parameterlist/></device>"));
}

TEST(ParameterListXml, NumbersUseAPointInEveryLocaleAndTheLocaleComesBack)
{
    lmtest::ThreadLocale german(lmtest::DecimalCommaLocale.name);
    // FAIL returns from the test, so a missing locale shows up as a failure and the checks below
    // never run in a locale that writes a point anyway.
    if (!german.IsOk())
        FAIL() << "the decimal-comma locale is not installed (the install step provides it)";
    ParameterObjectVector vector;
    vector.CreateAndSetProperty(1, wxT("third"), Variant(1.0 / 3.0), PropertyMap::SetMode::AssignOrCreate, nullptr);
    vector.SetProperty(1, wxT("tenth"), Variant(0.1), PropertyMap::SetMode::AssignOrCreate, nullptr);
    const wxString text = Written(vector);
    // These are the shortest digits that read back as the same double: sixteen threes for 1/3, and
    // plain 0.1 instead of 0.10000000000000001. That is why the comparison of the value read below
    // can be exact.
    EXPECT_NE(text.Find(wxT("value=\"0.3333333333333333\"")), wxNOT_FOUND) << text;
    EXPECT_NE(text.Find(wxT("value=\"0.1\"")), wxNOT_FOUND) << text;

    ParameterObjectVector read;
    EXPECT_TRUE(lmx::ReadParameterObjectVectorXML(Parse(text.wc_str()), read));
    EXPECT_EQ(read.GetPropertyDouble(1, wxT("tenth"), 0), 0.1);

    char buffer[16];
    // snprintf takes its decimal sign from the current locale, so it would print "0.5" if writing
    // or reading had left another locale in place.
    std::snprintf(buffer, sizeof buffer, "%.1f", 0.5);
    EXPECT_STREQ(buffer, "0,5"); // this thread's own locale is back
}

TEST(ParameterListXml, ReadsOldAndNewFormsWithTheirPrecedence)
{
    // Each row gives the type and number that "value" has after reading. In turn: type names
    // ignore case; a property in the map beats the value attribute, 9 over 7; a double without a
    // value attribute reads as 0; an id may have a blank and 0x after the hash; and just the first
    // property-map counts, so the empty one hides the 3 and the type stays null.
    const struct {
        const wchar_t* parameter;
        Variant::Type type;
        double value;
    } cases[] = {
        {L"<parameter id=\"#20058\" type=\"LONG\" value=\"7\"/>", Variant::kLong, 7},
        {L"<parameter id=\"#20058\" type=\"long\" value=\"7\"><property-map>"
         L"<property key=\"value\" type=\"long\" value=\"9\"/></property-map></parameter>",
         Variant::kLong, 9},
        {L"<parameter id=\"#20058\" type=\"double\"/>", Variant::kDouble, 0},
        {L"<parameter id=\"# 0x20058\" type=\"Double\" value=\"0.1\"/>", Variant::kDouble, 0.1},
        {L"<parameter id=\"#20058\"><property-map/><property-map>"
         L"<property key=\"value\" type=\"long\" value=\"3\"/></property-map></parameter>",
         Variant::kNull, 0},
    };
    for (const auto& c : cases) {
        const wxString text = wxString(L"<d><parameterlist>") + c.parameter + L"</parameterlist></d>";
        ParameterObjectVector vector;
        EXPECT_TRUE(lmx::ReadParameterObjectVectorXML(Parse(text.wc_str()), vector)) << c.parameter;
        // Stops the test here if the id was not understood, since the lookups below depend on that
        // object.
        ASSERT_TRUE(vector.Exists(0x20058)) << c.parameter;
        EXPECT_EQ(vector.GetProperties(0x20058).GetType(wxT("value")), c.type) << c.parameter;
        EXPECT_EQ(vector.GetPropertyDouble(0x20058, wxT("value"), 0), c.value) << c.parameter;
    }
}

// A failed read isn't rolled back. Id 1 comes before the element without an id and stays in the
// vector, while id 3 comes after it and is never reached.
TEST(ParameterListXml, ReadingStopsAtAnIdWithoutHashAndNeedsTheList)
{
    ParameterObjectVector vector;
    // Without a parameterlist child the call reports failure and adds nothing, as the count of 1
    // at the end confirms for the vector shared by both calls.
    EXPECT_FALSE(lmx::ReadParameterObjectVectorXML(Parse(L"<d><other/></d>"), vector));
    EXPECT_FALSE(lmx::ReadParameterObjectVectorXML(
        Parse(L"<d><parameterlist><parameter id=\"#1\"/><parameter/><parameter id=\"#3\"/></parameterlist></d>"),
        vector));
    EXPECT_TRUE(vector.Exists(1));
    EXPECT_FALSE(vector.Exists(3));
    EXPECT_EQ(vector.GetCount(), 1u);
}

// Elements with a known id are merged into the existing object. A property that already has a type
// accepts new values of that type and refuses others, and each refusal adds one to the count.
TEST(ParameterListXml, SameIdTwiceFillsOneObjectAndRefusalsAreCounted)
{
    ParameterObjectVector vector;
    // As a family's templates would have it: "value" already a long.
    vector.CreateAndSetProperty(2, wxT("value"), Variant(int32_t(1)), PropertyMap::SetMode::AssignOrCreate, nullptr);
    vector.SetProperty(2, wxT("locked"), Variant(int32_t(1)), PropertyMap::SetMode::AssignOrCreate, nullptr);
    vector.GetProperties(2);
    // The state is set once the value 1 is in place. The long 2 in the text is then refused
    // although its type matches.
    vector.Find(2)->GetProperties().SetState(wxT("locked"), lmx::Property::ReadOnly);
    const wchar_t* text =
        L"<d><parameterlist>"
        L"<parameter id=\"#2\" type=\"double\" value=\"2.5\"><property-map>"
        L"<property key=\"a\" type=\"long\" value=\"1\"/>"
        L"<property key=\"\" type=\"long\" value=\"1\"/>"
        L"<property key=\"*\" type=\"long\" value=\"1\"/>"
        L"<property key=\"locked\" type=\"long\" value=\"2\"/>"
        L"</property-map></parameter>"
        L"<parameter id=\"#2\"><property-map>"
        L"<property key=\"a\" type=\"long\" value=\"5\"/>"
        L"<property key=\"a\" type=\"string\" value=\"x\"/>"
        L"<property key=\"value\" type=\"double\" value=\"3.5\"/>"
        L"</property-map></parameter>"
        L"</parameterlist></d>";
    // Starts at -1, which no count can be, so a call that never writes the result would be
    // noticed.
    int32_t refused = -1;
    // Refused properties don't make the read fail; they are reported through the counter alone.
    EXPECT_TRUE(lmx::ReadParameterObjectVectorXML(Parse(text), vector, &refused));
    EXPECT_EQ(vector.GetCount(), 1u);
    // Neither the 2.5 of the attribute nor the 3.5 of the later property replaces the long 1.
    EXPECT_EQ(vector.GetProperties(2).GetType(wxT("value")), Variant::kLong);
    EXPECT_EQ(vector.GetPropertyLong(2, wxT("value"), 0), 1);
    // The first element creates "a" as 1, the second sets it to 5, and the string "x" is then
    // refused.
    EXPECT_EQ(vector.GetPropertyLong(2, wxT("a"), 0), 5);
    EXPECT_EQ(vector.GetPropertyLong(2, wxT("locked"), 0), 1);
    // double value attribute, empty key, "*", read-only, string onto long, double property onto long
    EXPECT_EQ(refused, 6);
}

TEST(PropertyMapXml, EmptyListWritesNothingAndUnknownTypesReadAsNull)
{
    PropertyMap read;
    EXPECT_EQ(RoundTrip(PropertyMap(), read), 0);
    EXPECT_EQ(read.GetCount(), 0u);
    // An unknown type name and a missing type both give a null property, whatever the value
    // attribute says. The <ignored/> child is skipped and not counted, hence 2.
    XmlNode withUnknown = Parse(L"<e><property-map><property key=\"k\" type=\"quaternion\" value=\"1\"/>"
                                L"<property key=\"m\"/><ignored/></property-map></e>");
    EXPECT_EQ(lmx::ReadPropertyMap(withUnknown, read), 2);
    EXPECT_EQ(read.GetType(wxT("k")), Variant::kNull);
    EXPECT_EQ(read.GetType(wxT("m")), Variant::kNull);
    EXPECT_EQ(read.GetState(wxT("k")), lmx::Property::Created);
}

TEST(PropertyMapXml, KeysWithBlanksAndEveryVocabularyKeyRoundTrip)
{
    PropertyMap properties;
    // Using the index as the value makes every entry different, so two keys that changed places
    // would show in the dumps.
    for (size_t i = 0; i < lmx::kParameterKeyCount; ++i)
        properties.Add(lmx::kParameterKeys[i], static_cast<int32_t>(i));
    PropertyMap read;
    EXPECT_EQ(RoundTrip(properties, read), static_cast<int32_t>(lmx::kParameterKeyCount));
    EXPECT_EQ(read.Dump(wxT("|")), properties.Dump(wxT("|")));
    // The two defaults differ on purpose: a key missing from both maps gives -1 against -2 and
    // fails. The literal also ties the constant to its text, blank included.
    EXPECT_EQ(read.GetLong(lmx::kKeyPhysSlop, -1), properties.GetLong(wxT("phys slop"), -2));
}

// Every value type, texts with the characters that XML and line handling touch.
Variant ValueFor(int parameter, int key)
{
    // Unique as long as key stays below 20: parameter 3 with key 7 gives 67.
    const int n = parameter * 20 + key;
    static const wchar_t* const texts[] = {
        L"<>&\"'", L"tab\there", L"line\nfeed", L"carriage\rreturn", L"crlf\r\nend", L"  blanks  ", L"", L"\x00e4\x20ac",
    };
    // Twenty keys run through all 14 kinds, and keys 14 to 19 repeat the first six.
    switch (key % 14) {
    case 0: return Variant();
    case 1: return Variant(n % 2 == 0);
    case 2: return Variant(static_cast<int8_t>(-(n % 128)));
    case 3: return Variant(static_cast<uint8_t>(n % 256));
    case 4: return Variant(static_cast<int16_t>(-(n % 32768)));
    case 5: return Variant(static_cast<uint16_t>(n % 65536));
    // With 3000 parameters n stays below 60000, so the product stays within 60 million and fits an
    // int32_t.
    case 6: return Variant(static_cast<int32_t>(-n * 1000));
    // Stays above the largest int32_t, so a reader going through a signed 32-bit number would not
    // give it back. For n = 67 it is 4294967213.
    case 7: return Variant(static_cast<uint32_t>(0xFFFFFFF0u - n));
    case 8: return Variant(static_cast<int64_t>(-n) * 1000000007LL);
    case 9: return Variant(static_cast<uint64_t>(n) * 3000000019ULL);
    // Thirds mostly have no exact binary form, so the written text needs enough digits to restore
    // the same float.
    case 10: return Variant(static_cast<float>(n) / 3.0f);
    case 11: return Variant(n * 0.125 - 1e6);
    case 12: return Variant(std::wstring(texts[n % 8]) + std::to_wstring(n));
    default: {
        Variant error;
        // An error is a 64-bit number tagged with kError, so a reader has to restore the type as
        // well as the number.
        error.SetInt64(n, Variant::kError);
        return error;
    }
    }
}

TEST(ParameterListXml, DeviceSizedVectorRoundTripsExactly)
{
    constexpr int kParameters = 3000;
    constexpr int kKeys = 20;
    ParameterObjectVector vector;
    for (int p = 0; p < kParameters; ++p) {
        // The step keeps ids distinct: the last one is 0x20000 + 2999 * 7919 = 23880153, far from
        // the 0xFFFFFFFF added after the loop.
        const lmx::ParameterId id = 0x20000u + static_cast<lmx::ParameterId>(p) * 7919u;
        vector.Create(id, nullptr);
        for (int k = 0; k < kKeys; ++k)
            vector.SetProperty(id, wxString::Format(wxT("key %d"), k), ValueFor(p, k), PropertyMap::SetMode::AssignOrCreate,
                               nullptr);
    }
    // The largest id, on a parameter without properties, must survive the trip through hex text
    // too.
    vector.Create(0xFFFFFFFF, nullptr);

    const XmlNode parsed = Parse(lmtest::StreamedParameterList(vector, nullptr, true).c_str());
    ParameterObjectVector read;
    int32_t refused = -1;
    ASSERT_TRUE(lmx::ReadParameterObjectVectorXML(parsed, read, &refused));
    EXPECT_EQ(refused, 0);

    // Equal counts are required before the loop, because it uses the same index on both vectors
    // and dereferences what it gets.
    ASSERT_EQ(read.GetCount(), vector.GetCount());
    for (size_t i = 0; i < vector.GetCount(); ++i) {
        const lmx::ParameterObject* expected = vector.GetAt(i);
        const lmx::ParameterObject* actual = read.GetAt(i);
        // Comparing by position means the order of parameters has to survive, not just the set of
        // ids.
        ASSERT_EQ(actual->GetId(), expected->GetId());
        const PropertyMap& a = actual->GetProperties();
        const PropertyMap& e = expected->GetProperties();
        ASSERT_EQ(a.GetCount(), e.GetCount());
        for (size_t k = 0; k < e.GetCount(); ++k) {
            const lmx::Property* pa = a.GetAt(k);
            const lmx::Property* pe = e.GetAt(k);
            ASSERT_EQ(pa->GetKey(), pe->GetKey());
            ASSERT_EQ(pa->GetType(), pe->GetType()) << pe->GetKey();
            // The change flags of a value are not part of the file; the value and its text are.
            ASSERT_TRUE(pa->GetValue() == pe->GetValue() &&
                        pa->GetValueText(wxString()) == pe->GetValueText(wxString()))
                << i << " " << pe->GetKey() << ": " << pe->GetValueText(wxT("(null)")) << " read as "
                << pa->GetValueText(wxT("(null)"));
            ASSERT_EQ(pa->GetState(), pe->GetState());
        }
    }
}

// The same text on one line: without the indents and line ends (values hold
// no line ends of their own, they are escaped).
std::wstring OneLine(const std::wstring& formatted)
{
    std::wstring text;
    size_t start = 0;
    // Relies on every line ending with a line feed, as the formatted layout does. Without one,
    // find gives npos, end + 1 wraps to 0 and the loop starts over.
    while (start < formatted.size()) {
        const size_t end = formatted.find(L'\n', start);
        // Skips the indent alone; blanks further along the line, such as those inside attribute
        // values, are copied.
        const size_t first = formatted.find_first_not_of(L' ', start);
        text.append(formatted, first, end - first);
        start = end + 1;
    }
    return text;
}

// The list's text in both layouts: the id filter, parameters without
// properties, escaped keys and values, and an empty list.
TEST(ParameterListXml, WrittenTextHasTheFilesLayout)
{
    ParameterObjectVector vector;
    vector.CreateAndSetProperty(7, wxT(" <key> & \"quoted\"\t"), Variant(L" edge\r\n"),
                                PropertyMap::SetMode::AssignOrCreate, nullptr);
    vector.CreateAndSetProperty(0x20003, wxT("value"), Variant(int32_t(-5)), PropertyMap::SetMode::AssignOrCreate,
                                nullptr);
    vector.SetProperty(0x20003, wxT("factor"), Variant(0.5), PropertyMap::SetMode::AssignOrCreate, nullptr);
    vector.Create(0xFFFFFFFF, nullptr); // no properties: no map
    // Tab, carriage return and line feed are written as numeric references, because XML turns the
    // raw characters in an attribute into blanks when it is parsed. Plain blanks at the edges stay
    // as they are.
    const std::wstring escaped =
        L"  <parameter id=\"#00000007\">\n"
        L"   <property-map>\n"
        L"    <property key=\" &lt;key&gt; &amp; &#34;quoted&#34;&#09;\" type=\"string\" value=\" edge&#13;&#10;\"/>\n"
        L"   </property-map>\n"
        L"  </parameter>\n";
    const std::wstring numbers =
        L"  <parameter id=\"#00020003\">\n"
        L"   <property-map>\n"
        L"    <property key=\"value\" type=\"long\" value=\"-5\"/>\n"
        L"    <property key=\"factor\" type=\"double\" value=\"0.5\"/>\n"
        L"   </property-map>\n"
        L"  </parameter>\n";
    const std::wstring noProperties = L"  <parameter id=\"#ffffffff\"/>\n";
    // Wraps the expected parameters in the root and the list. With none left, the list is a single
    // self-closing element, whether the vector was empty or the filter matched nothing.
    const auto list = [](const std::wstring& parameters) {
        return parameters.empty() ? std::wstring(L"<Device>\n <parameterlist/>\n</Device>\n")
                                  : L"<Device>\n <parameterlist>\n" + parameters + L" </parameterlist>\n</Device>\n";
    };
    const ParameterObjectVector empty;
    // Names the last parameter first, while the expected text keeps 7 before 0xFFFFFFFF.
    const lmx::ParameterIdList some{0xFFFFFFFF, 7};
    const lmx::ParameterIdList unknown{42};
    // An empty list isn't the same as a null pointer: it selects no parameter, where null selects
    // all.
    const lmx::ParameterIdList noIds;

    const struct {
        const char* name;
        const ParameterObjectVector& vector;
        const lmx::ParameterIdList* ids;
        std::wstring formatted;
    } cases[] = {
        {"every parameter", vector, nullptr, list(escaped + numbers + noProperties)},
        {"listed ids, in the vector's order", vector, &some, list(escaped + noProperties)},
        {"unknown ids", vector, &unknown, list(L"")},
        {"empty id list", vector, &noIds, list(L"")},
        {"empty vector", empty, nullptr, list(L"")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(lmtest::StreamedParameterList(c.vector, c.ids, true, L"Device"), c.formatted);
        EXPECT_EQ(lmtest::StreamedParameterList(c.vector, c.ids, false, L"Device"), OneLine(c.formatted));
    }
    // Checks OneLine itself against a literal, since the one-line expectations above rest on it.
    EXPECT_EQ(OneLine(list(noProperties)),
              L"<Device><parameterlist><parameter id=\"#ffffffff\"/></parameterlist></Device>");
}

// The written text, parsed and written again as a tree, is the very same
// text in both layouts: a list added to a document tree (as tests and tools
// do) and saved gives the bytes the program writes.
TEST(ParameterListXml, ListTextIsItsTreesText)
{
    ParameterObjectVector vector;
    for (int p = 0; p < 8; ++p) {
        // The step changes both halves of the id: 0x20000, 0x30001, 0x40002 and so on up to
        // 0x90007.
        const lmx::ParameterId id = 0x20000u + static_cast<lmx::ParameterId>(p) * 0x10001u;
        vector.Create(id, nullptr);
        for (int k = 0; k < 20; ++k)
            vector.SetProperty(id, wxString::Format(wxT("key %d"), k), ValueFor(p, k),
                               PropertyMap::SetMode::AssignOrCreate, nullptr);
    }
    vector.Create(0xFFFFFFFF, nullptr);
    for (bool formatted : {false, true}) {
        SCOPED_TRACE(formatted ? "formatted" : "one line");
        const std::wstring text = lmtest::StreamedParameterList(vector, nullptr, formatted);
        // Wrapping the result in std::wstring compares characters, not pointers.
        EXPECT_EQ(std::wstring(Parse(text.c_str()).CreateText(formatted).get()), text);

        // Second route to the same text: the list is built directly as nodes under a new root,
        // with no parsing involved.
        XmlNode tree = XmlNode::CreateTopNode(L"device");
        ASSERT_TRUE(lmtest::AddParameterList(tree, vector));
        EXPECT_EQ(std::wstring(tree.CreateText(formatted).get()), text);
    }
}

} // namespace
