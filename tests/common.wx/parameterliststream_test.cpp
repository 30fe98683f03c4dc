// A parameter list read while its document is parsed must leave the vector,
// the refusal count, the result and the parse errors exactly as reading the
// tree does; only lists in the plain form the writers give are streamed.
#include "common.wx/lmxparameterxml.h"

#include "tests/support/vectortext.h"
#include "tests/support/xmllimits.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <new>
#include <string>

namespace {

using lmx::ParameterObjectVector;
using lmx::XmlNode;
using testsupport::VectorText;

struct Reading {
    bool read = false;
    int32_t refused = -1;
    lmx::XmlResults results;
    std::wstring vector;
    std::wstring tree; // the document as the parser left it, one line
    bool streamed = false;
};

Reading ReadThroughTree(const wchar_t* text)
{
    Reading out;
    ParameterObjectVector vector;
    const XmlNode root = XmlNode::ParseString(text, L"device", &out.results);
    out.read = lmx::ReadParameterObjectVectorXML(root, vector, &out.refused);
    out.vector = VectorText(vector);
    return out;
}

Reading ReadStreamed(const wchar_t* text)
{
    Reading out;
    ParameterObjectVector vector;
    lmx::ParameterListReader list(vector);
    const XmlNode root = XmlNode::ParseString(text, L"device", &out.results, list.Streamed());
    out.streamed = !list.GetElement().IsEmpty();
    out.read = list.Finish(root, &out.refused);
    out.vector = VectorText(vector);
    if (!root.IsEmpty())
        out.tree = root.CreateText(false).get();
    return out;
}

void ExpectSameReading(const wchar_t* text, bool streamed)
{
    const Reading tree = ReadThroughTree(text);
    const Reading stream = ReadStreamed(text);
    EXPECT_EQ(stream.streamed, streamed) << text;
    EXPECT_EQ(stream.read, tree.read) << text;
    EXPECT_EQ(stream.refused, tree.refused) << text;
    EXPECT_EQ(stream.results.error, tree.results.error) << text;
    EXPECT_EQ(stream.results.line, tree.results.line) << text;
    EXPECT_EQ(stream.results.column, tree.results.column) << text;
    EXPECT_EQ(stream.vector, tree.vector) << text;
}

// What every regular case holds: values of each type, escaped texts, both
// forms of the old value attributes, refusals, an id twice.
const std::wstring kList =
    L"<parameter id=\"#00020058\" type=\"long\" value=\"7\">\n"
    L"  <property-map>\n"
    L"    <property key=\"value\" type=\"double\" value=\"2.5\"/>\n"
    L"    <property key=\"unit\" type=\"string\" value=\"&lt;V&gt; &amp; &#34;A&#34;&#13;\"/>\n"
    L"    <property key=\"n\" type=\"ulonglong\" value=\"18446744073709551615\"/>\n"
    L"    <property key=\"f\" type=\"float\" value=\"-0.1\"/>\n"
    L"    <property key=\"b\" type=\"bool\" value=\"1\"/>\n"
    L"    <property key=\"none\" type=\"\" value=\"\"/>\n"
    L"    <property key=\"odd\" type=\"nosuchtype\" value=\"5\"/>\n"
    L"    <property key=\"\" type=\"long\" value=\"1\"/>\n"
    L"    <property key=\"*\" type=\"long\" value=\"1\"/>\n"
    L"    <property key=\"n\" type=\"string\" value=\"x\"/>\n"
    L"  </property-map>\n"
    L"</parameter>\n"
    L"<parameter id=\"#00070001\"/>\n"
    L"<parameter id=\"#00070002\"></parameter>\n"
    L"<parameter id=\"#00070003\"><property-map/></parameter>\n"
    L"<parameter id=\"#00070004\"><property-map></property-map></parameter>\n"
    L"<parameter id=\"#00020058\"><property-map><property key=\"n\" type=\"long\" value=\"1\"/></property-map></parameter>\n";

std::wstring Document(const std::wstring& before, const std::wstring& list, const std::wstring& after = L"")
{
    return L"<device type=\"x\">" + before + L"<parameterlist>" + list + L"</parameterlist>" + after + L"</device>";
}

TEST(ParameterListStream, PlainListsAreStreamedAndReadAsFromTheTree)
{
    const struct {
        std::wstring text;
        bool streamed;
    } cases[] = {
        {Document(L"", kList), true},
        {Document(L"", L""), true},
        {Document(L"<scope rate=\"1\"><channel/></scope>", kList,
                  L"<parameterlist><parameter id=\"#9\"/></parameterlist>"),
         true},
        {L"<?xml version=\"1.0\" encoding=\"utf-16\"?>\n" + Document(L"", kList), true},
        // Names without regard to case, attributes in any order, unknown ones passed over,
        // single quotes, a property closed by its own end tag.
        {L"<DEVICE><ParameterList><PARAMETER extra=\"1\" ID='#5'><Property-Map>"
         L"<PROPERTY VALUE=\"3\" TYPE=\"short\" KEY=\"k\" other=\"\"></PROPERTY>"
         L"</Property-Map></PARAMETER></ParameterList></DEVICE>",
         true},
        // Reading stops at an id without "#": the tree reader tells how far.
        {Document(L"", L"<parameter id=\"#1\"/><parameter id=\"2\"/><parameter id=\"#3\"/>"), false},
        {Document(L"", L"<parameter/>"), false},
    };
    for (const auto& c : cases)
        ExpectSameReading(c.text.c_str(), c.streamed);
}

TEST(ParameterListStream, OtherFormsAreLeftToTheTree)
{
    const std::wstring cases[] = {
        Document(L"", L"<!-- kept --><parameter id=\"#1\"/>"),
        Document(L"", L"<parameter id=\"#1\">text</parameter>"),
        Document(L"", L"<other/><parameter id=\"#1\"/>"),
        Document(L"", L"<parameter id=\"#1\"><other/><property-map/></parameter>"),
        Document(L"", L"<parameter id=\"#1\"><property-map/><property-map><property key=\"a\" type=\"long\" value=\"1\"/></property-map></parameter>"),
        Document(L"", L"<parameter id=\"#1\"><property-map><property key=\"a\" type=\"long\" value=\"1\"><x/></property></property-map></parameter>"),
        Document(L"", L"<parameter id=#1/>"),
        Document(L"", L"<parameter id=\"#1\" flag/>"),
        Document(L"", L"<parameter id=\"#1\" v=\"&nope;\"/>"),
        Document(L"", L"<parameter id=\"#1\"></parameter x>"),
        // End tags that close more than their own element.
        Document(L"", L"<parameter id=\"#1\"><property-map></parameter>"),
        Document(L"", L"<parameter id=\"#1\"></parameterlist>"),
        L"<device><parameterlist><parameter id=\"#1\"/></parameterlistx></device>",
        // The first list is not the root's: the root's own comes later, or there is none.
        L"<device><group><parameterlist><parameter id=\"#1\"/></parameterlist></group>"
        L"<parameterlist><parameter id=\"#2\"/></parameterlist></device>",
        L"<device><group><parameterlist><parameter id=\"#1\"/></parameterlist></group></device>",
        L"<other><parameterlist><parameter id=\"#1\"/></parameterlist></other><device/>",
        // Errors after a plain list, or a list that never ends.
        Document(L"", L"<parameter id=\"#1\"/>", L"<a \"x\"/>"),
        Document(L"", L"<parameter id=\"#1\"/>", L"</b>"),
        L"<device><parameterlist><parameter id=\"#1\"/>",
        L"<device><parameterlist><parameter id=\"#1\"/></parameterlist>",
    };
    for (const std::wstring& text : cases)
        ExpectSameReading(text.c_str(), false);
}

TEST(ParameterListStream, TheTreeKeepsTheRestOfTheDocumentAndAnEmptyList)
{
    const std::wstring text =
        Document(L"<scope rate=\"1\"><!-- c --><channel id=\"2\"/></scope>", kList, L"<tail>t</tail>");
    const Reading stream = ReadStreamed(text.c_str());
    ASSERT_TRUE(stream.streamed);
    EXPECT_EQ(stream.tree,
              L"<device type=\"x\"><scope rate=\"1\"><!-- c --><channel id=\"2\"/></scope><parameterlist/>"
              L"<tail>t</tail></device>");
}

TEST(ParameterListStream, AVectorThatHoldsObjectsIsFilledFromTheTree)
{
    ParameterObjectVector vector;
    vector.Create(0x99, nullptr);
    lmx::ParameterListReader list(vector);
    EXPECT_EQ(list.Streamed(), nullptr);
    const std::wstring text = Document(L"", L"<parameter id=\"#1\"/>");
    const XmlNode root = XmlNode::ParseString(text.c_str(), L"device", nullptr, list.Streamed());
    EXPECT_TRUE(list.Finish(root));
    EXPECT_EQ(vector.GetCount(), 2u);
}

// What the objects read from a list take counts against the bounds: read from
// the tree, beside the document, which lives while they are built; streamed,
// together with the room reserved ahead for the objects the rest of the text
// seems to hold.
std::wstring Parameters(int count)
{
    std::wstring text;
    wchar_t line[64];
    for (int i = 0; i < count; ++i) {
        std::swprintf(line, 64, L"<parameter id=\"#%08x\"/>", static_cast<unsigned>(0x20000 + i));
        text += line;
    }
    return text;
}

TEST(ParameterListBounds, ObjectsReadFromTheTreeCountBesideTheDocument)
{
    const std::wstring text = Document(L"", Parameters(2000));
    const XmlNode root = XmlNode::ParseString(text.c_str(), L"device");
    ASSERT_FALSE(root.IsEmpty());
    const uint64_t document = root.GetDocumentBytes();
    ASSERT_GT(document, 0u);
    {
        const lmtest::ScopedXmlLimits limits({lmx::kXmlDefaultLimits.nodes, document + 100000});
        ParameterObjectVector vector;
        EXPECT_THROW(lmx::ReadParameterObjectVectorXML(root, vector), std::bad_alloc);
    }
    const lmtest::ScopedXmlLimits limits({lmx::kXmlDefaultLimits.nodes, document + 4000000});
    ParameterObjectVector vector;
    EXPECT_TRUE(lmx::ReadParameterObjectVectorXML(root, vector));
    EXPECT_EQ(vector.GetCount(), 2000u);
}

// A short first parameter and a long run of blanks promise many objects: the
// room reserved for them is bounded, and takes no room the parameters that
// follow need; they are streamed as without the blanks.
TEST(ParameterListBounds, AListThatPromisesMoreThanItHoldsIsStreamed)
{
    const lmtest::ScopedXmlLimits limits(lmtest::kSmallXmlLimits);
    for (const size_t blanks : {size_t(0), size_t(100000)}) {
        const std::wstring text =
            Document(L"", L"<parameter id=\"#00010000\"/>" + std::wstring(blanks, L' ') + Parameters(500));
        const Reading stream = ReadStreamed(text.c_str());
        EXPECT_TRUE(stream.streamed) << blanks;
        EXPECT_TRUE(stream.read) << blanks;
        EXPECT_EQ(stream.results.error, lmx::XmlErrorNone) << blanks;
        EXPECT_EQ(stream.vector, ReadThroughTree(text.c_str()).vector) << blanks;
    }
}

} // namespace
