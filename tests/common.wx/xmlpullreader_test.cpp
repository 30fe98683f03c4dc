/*
 * Checks a forward-only XML reader that walks a text range tag by tag and hands back everything it
 * does not handle as one irregular event. Each test builds a reader over a wide string, calls Next
 * to move to a tag, and then asks the reader about that tag. Names, attributes and position
 * therefore describe the tag pulled last, so Next has to come first. One helper turns a whole run
 * of events into a string, so that a table of inputs can be compared with the tags expected.
 */
#include "common.wx/lmxxmlparser.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <string>

namespace {

using lmx::XmlPullReader;
using Event = XmlPullReader::Event;

// The tags the reader pulls, as "<a>", "<a/>" and "</a>", up to the first
// irregular one ("!") or the end of the text (also irregular).
std::wstring Pulled(const wchar_t* text)
{
    // The range ends before the terminating zero, so the reader has to stop at the end pointer.
    XmlPullReader reader(text, text + std::wcslen(text));
    std::wstring out;
    for (;;) {
        const Event event = reader.Next();
        if (event == Event::Irregular)
            return out + L"!";
        // Names come back through NameIs only: try the ones the cases use.
        std::wstring name = L"?";
        // Since NameIs ignores case, <A> is recorded as <a>. A name outside this list stays "?",
        // so a new case with another name needs it added here.
        for (const wchar_t* candidate : {L"a", L"b", L"parameter", L"property-map"}) {
            if (reader.NameIs(candidate, std::wcslen(candidate)))
                name = candidate;
        }
        out += event == Event::EndTag ? L"</" + name + L">" : L"<" + name + (event == Event::EmptyTag ? L"/>" : L">");
    }
}

TEST(XmlPullReader, PullsTagsAndStopsAtEverythingElse)
{
    const struct {
        const wchar_t* text;
        const wchar_t* pulled;
    } cases[] = {
        {L"<a x=\"1\"><b/></a>", L"<a><b/></a>!"},
        {L"\r\n\t <a>\n  <b y='2' z=\"3\" />\n</a >\n", L"<a><b/></a>!"},
        {L"<A><B></b></A>", L"<a><b></b></a>!"},
        {L"< a >", L"<a>!"},
        {L"<a x = \"1\">", L"<a>!"},
        {L"<parameter><property-map/></parameter>", L"<parameter><property-map/></parameter>!"},
        {L"", L"!"},
        // Forms the tree parser keeps in its own way.
        {L"<a>text</a>", L"<a>!"},
        {L"<a><!-- note --></a>", L"<a>!"},
        {L"<a><![CDATA[x]]></a>", L"<a>!"},
        {L"<?xml version=\"1.0\"?><a/>", L"!"},
        {L"<a x=1/>", L"!"},
        {L"<a x/>", L"!"},
        {L"<a x=\"1\" \"y\"/>", L"!"},
        {L"<a x=\"&bogus;\"/>", L"!"},
        {L"<a x=\"1/>", L"!"},
        // A name given twice is bad input, which the tree parser reports.
        {L"<a x=\"1\" X=\"2\"/>", L"!"},
        {L"<a><b y=\"1\" y=\"1\"/></a>", L"<a>!"},
        {L"<a></a x>", L"<a>!"},
        {L"<a></>", L"<a>!"},
        {L"</a", L"!"},
        {L"<a", L"!"},
        {L"<>", L"!"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Pulled(c.text), c.pulled) << c.text;
}

TEST(XmlPullReader, NamesMatchWholeAndWithoutRegardToCase)
{
    const wchar_t* text = L"<Parameter>";
    XmlPullReader reader(text, text + std::wcslen(text));
    // ASSERT rather than EXPECT: without a pulled tag the name checks below would mean nothing.
    ASSERT_EQ(reader.Next(), Event::StartTag);
    EXPECT_TRUE(reader.NameIs(L"parameter"));
    EXPECT_TRUE(reader.NameIs(L"PARAMETER"));
    // A shorter and a longer name, so that a match on a common prefix fails in either direction.
    EXPECT_FALSE(reader.NameIs(L"param"));
    EXPECT_FALSE(reader.NameIs(L"parameters"));
    EXPECT_FALSE(reader.NameIs(L""));
}

TEST(XmlPullReader, AttributesAreDecodedAndFoundWithoutRegardToCase)
{
    // Both literals join into one text of two tags. In key, &#34; is the quote, &#x41; is
    // hexadecimal for A and &#10; is a line feed.
    const wchar_t* text =
        L"<p key=\"&amp;&lt;&gt;&#34;&#x41;&#10;\" Type='long' empty=\"\" spaced=\" a b \"/>"
        L"<q/>";
    XmlPullReader reader(text, text + std::wcslen(text));
    ASSERT_EQ(reader.Next(), Event::EmptyTag);
    EXPECT_STREQ(reader.GetAttribute(L"key"), L"&<>\"A\n");
    EXPECT_STREQ(reader.GetAttribute(L"type"), L"long");
    EXPECT_STREQ(reader.GetAttribute(L"TYPE"), L"long");
    EXPECT_STREQ(reader.GetAttribute(L"empty"), L"");
    EXPECT_STREQ(reader.GetAttribute(L"spaced"), L" a b ");
    // An absent attribute gives null, while the one present with an empty value gave "" above.
    EXPECT_EQ(reader.GetAttribute(L"missing"), nullptr);
    EXPECT_EQ(reader.GetAttribute(L"ke"), nullptr);
    // The next tag's attributes replace the last one's.
    ASSERT_EQ(reader.Next(), Event::EmptyTag);
    EXPECT_EQ(reader.GetAttribute(L"key"), nullptr);
}

TEST(XmlPullReader, StartTagsBeyondTheBudgetAreIrregular)
{
    // The starts come in the order a, b, b, b, with </a> before the last. A node budget of 2
    // refuses the second <b/>; a budget of 3 lets </a> through and refuses the last one.
    const wchar_t* text = L"<a><b/><b/></a><b/>";
    const struct {
        uint64_t nodes;
        uint64_t bytes;
        uint64_t tags; // pulled before the first irregular one
    } cases[] = {{2, UINT64_MAX, 2}, {UINT64_MAX, 400, 2}, {0, UINT64_MAX, 0}, {UINT64_MAX, 100, 0},
                 {3, UINT64_MAX, 3}};
    for (const auto& c : cases) {
        XmlPullReader reader(text, text + std::wcslen(text));
        reader.SetBudget(c.nodes, c.bytes);
        uint64_t starts = 0;
        // Ends even without a budget hit, as the end of the text is irregular too. End tags are
        // not counted, since they take no node.
        for (Event event = reader.Next(); event != Event::Irregular; event = reader.Next())
            starts += event != Event::EndTag ? 1 : 0;
        EXPECT_EQ(starts, c.tags) << c.nodes << " " << c.bytes;
        EXPECT_EQ(reader.GetNodesTaken(), c.tags);
    }
}

TEST(XmlPullReader, PositionIsBehindTheLastTag)
{
    const wchar_t* text = L"<a x=\"1\">  <b/>";
    XmlPullReader reader(text, text + std::wcslen(text));
    ASSERT_EQ(reader.Next(), Event::StartTag);
    // <a x="1"> is 9 characters long; the two blanks behind it are not yet consumed.
    EXPECT_EQ(reader.GetPosition(), text + 9);
    ASSERT_EQ(reader.Next(), Event::EmptyTag);
    EXPECT_EQ(reader.GetPosition(), text + std::wcslen(text));
}

} // namespace
