/*
 * Checks the XML reader, tree, writer, file access and Base64 coder through their public calls.
 * Texts and files are parsed into XmlNode handles, and the trees are compared by writing them back
 * unformatted, so reader and writer check each other. Parse results carry an error code and a
 * position, and the tests pin both, including the partial trees that some errors leave. Tests of
 * the size bounds lower limits shared by all parses through a scoped object, which has to exist
 * before the parse it is meant to affect. The file tests each work in a folder of their own.
 */
#include "common.wx/lmxxmlparser.h"
#include "core/lmwstring.h"

#include "tests/support/filefault.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/tempdir.h"
#include "tests/support/xmllimits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <filesystem>
#include <new>
#include <string>

using lmx::XmlNode;
using lmx::XmlResults;

namespace {

// Building a wstring from a null pointer is undefined, so null becomes a visible marker. The
// marker also keeps a missing attribute or text apart from one that is present but empty.
std::wstring Str(const wchar_t* text) { return text ? std::wstring(text) : std::wstring(L"(absent)"); }

// CreateText hands over an owning pointer. It lives until the end of the full expression, long
// enough for Str to copy the characters out of it.
std::wstring Unformatted(const XmlNode& node)
{
    return Str(node.CreateText(false).get());
}

// One row of the parse table: the input, then what the error code, position and resulting tree
// must be.
struct ParseCase {
    const wchar_t* text;
    // Null accepts whatever comes first. A name is searched for without regard to case, so
    // "DEVICE" finds <device/>, and a declaration or comment standing before it is left out of the
    // result.
    const wchar_t* expectedRoot;
    lmx::XmlError error;
    // Line and column count from 1 and point just behind the last character the parser took: in
    // "<a></b>" the seven characters are used up, which gives column 8. Rows without an error hold
    // 0 here, and the test does not compare them.
    int32_t line;
    int32_t column;
    // The tree written back unformatted; empty for the empty handle.
    const wchar_t* tree;
};

class XmlParseCases : public testing::TestWithParam<ParseCase> {};

TEST_P(XmlParseCases, GiveTheErrorCodeItsPositionAndTheTree)
{
    const ParseCase& c = GetParam();
    XmlResults results;
    // A value that no parse reports as a position, so finding it afterwards shows that the parser
    // did not write the fields.
    results.line = results.column = -7;
    const XmlNode node = XmlNode::ParseString(c.text, c.expectedRoot, &results);
    EXPECT_EQ(results.error, c.error);
    if (c.error == lmx::XmlErrorNone) {
        EXPECT_EQ(results.line, -7) << "position is left alone without an error";
    } else {
        EXPECT_EQ(results.line, c.line);
        EXPECT_EQ(results.column, c.column);
    }
    // An error does not imply an empty handle: an unmatched end tag keeps the elements read so
    // far, while the other errors of the table give no tree. The first character of the expected
    // text tells which is due.
    EXPECT_EQ(node.IsEmpty(), *c.tree == 0);
    EXPECT_EQ(node.IsEmpty() ? std::wstring() : Unformatted(node), c.tree);
}

// An end tag closes every open element up to its namesake: in "<a><b><c></a>x" it ends c, b and a
// at once, and the error stands at column 14, behind its 13 characters. Loose text at an unclosed
// end is dropped, so "<a>text" leaves <a/>. The opening <pre> is recognised in lower case, but its
// end is found only in capitals. In the last row the declaration takes <x/> as its content, so
// </r> has to close the declaration too.
INSTANTIATE_TEST_SUITE_P(
    Xml, XmlParseCases,
    testing::Values(
        ParseCase{L"<a><b></a>", nullptr, lmx::XmlErrorUnmatchedEndTag, 1, 11, L"<a><b/></a>"},
        ParseCase{L"<a>\n <b>\n</a>", nullptr, lmx::XmlErrorUnmatchedEndTag, 3, 5, L"<a><b/></a>"},
        ParseCase{L"<a><b><c></a>x", nullptr, lmx::XmlErrorUnmatchedEndTag, 1, 14, L"<a><b><c/></b></a>"},
        ParseCase{L"<a></b>", nullptr, lmx::XmlErrorEndTagClosesNothing, 1, 8, L""},
        ParseCase{L"<a>text", nullptr, lmx::XmlErrorUnmatchedEndTag, 1, 8, L"<a/>"},
        ParseCase{L"<a/>trailing", nullptr, lmx::XmlErrorNone, 0, 0, L"<a/>"},
        ParseCase{L"<a>1</a>", L"A", lmx::XmlErrorNone, 0, 0, L"<a>1</a>"},
        ParseCase{L"<A>1</a >", nullptr, lmx::XmlErrorNone, 0, 0, L"<A>1</A>"},
        ParseCase{L"<ab></a>", nullptr, lmx::XmlErrorEndTagClosesNothing, 1, 9, L""},
        ParseCase{L"<a b>", nullptr, lmx::XmlErrorUnmatchedEndTag, 1, 6, L"<a b/>"},
        ParseCase{L"<a b=c d = 'e f'/>", nullptr, lmx::XmlErrorNone, 0, 0, L"<a b=\"c\" d=\"e f\"/>"},
        ParseCase{L"<a b=\"x<y\"/>", nullptr, lmx::XmlErrorUnexpectedToken, 1, 9, L""},
        ParseCase{L"<a =\"x\"/>", nullptr, lmx::XmlErrorUnexpectedToken, 1, 5, L""},
        ParseCase{L"<a b=/>", nullptr, lmx::XmlErrorUnexpectedToken, 1, 8, L""},
        ParseCase{L"<a", nullptr, lmx::XmlErrorUnexpectedToken, 1, 3, L""},
        ParseCase{L"< >", nullptr, lmx::XmlErrorMissingStartTagName, 1, 4, L""},
        ParseCase{L"<a></>", nullptr, lmx::XmlErrorMissingEndTagName, 1, 7, L""},
        ParseCase{L"<a></a/>", nullptr, lmx::XmlErrorMissingEndTagName, 1, 9, L""},
        ParseCase{L"<a>&quot;</a>", nullptr, lmx::XmlErrorUnknownEntity, 1, 12, L""},
        ParseCase{L"<a b='&apos;'/>", nullptr, lmx::XmlErrorUnknownEntity, 1, 14, L""},
        ParseCase{L"<pre>x</pre>", nullptr, lmx::XmlErrorUnmatchedClearTagEnd, 1, 6, L""},
        ParseCase{L"<a><!-- open", nullptr, lmx::XmlErrorUnmatchedClearTagEnd, 1, 8, L""},
        ParseCase{L"<PRE>x</PRE>", nullptr, lmx::XmlErrorNone, 0, 0, L"<PRE>x</PRE>"},
        ParseCase{L"<x/>", L"device", lmx::XmlErrorFirstTagNotFound, 0, 0, L""},
        ParseCase{L"<!-- c --><device/>", L"device", lmx::XmlErrorNone, 0, 0, L"<device/>"},
        ParseCase{L"<!-- c --><device/>", nullptr, lmx::XmlErrorNone, 0, 0, L"<!-- c --><device/>"},
        ParseCase{L"<!-- c --><device/>", L"motor", lmx::XmlErrorFirstTagNotFound, 0, 0, L""},
        ParseCase{L"<?xml version=\"1.0\"?>\n<device/>", L"DEVICE", lmx::XmlErrorNone, 0, 0, L"<device/>"},
        ParseCase{L"<?xml version=1.0?><device/>", nullptr, lmx::XmlErrorNone, 0, 0,
                  L"<?xml version=\"1.0\"?><device/>"},
        ParseCase{L"<r><?pi a?><x/></r>", nullptr, lmx::XmlErrorUnmatchedEndTag, 1, 20, L"<r><?pi a?><x/></r>"}));

TEST(XmlParse, AbsentTextIsNoElementsAtLineZero)
{
    // Starting from 5 shows that the zeros are written by the parse; without an error the position
    // would have stayed as it was.
    XmlResults results{lmx::XmlErrorNone, 5, 5};
    EXPECT_TRUE(XmlNode::ParseString(static_cast<const wchar_t*>(nullptr), nullptr, &results).IsEmpty());
    EXPECT_EQ(results.error, lmx::XmlErrorNoElements);
    EXPECT_EQ(results.line, 0);
    EXPECT_EQ(results.column, 0);
}

// Empty text is not the same as absent text: it gives a usable handle whose element has no name
// and no content and writes as nothing, where a null pointer gives the empty handle.
TEST(XmlParse, EmptyTextGivesTheNamelessWrapper)
{
    const XmlNode node = XmlNode::ParseString(L"", nullptr);
    ASSERT_FALSE(node.IsEmpty());
    EXPECT_EQ(node.GetName(), nullptr);
    EXPECT_EQ(node.CountContent(), 0);
    EXPECT_EQ(node.CreateString(), wxString());
}

// A text of known length is parsed up to that length, as the same text cut
// there and ended would be: a document read from a file is not scanned for
// its end once more.
TEST(XmlParse, AKnownLengthEndsTheTextThere)
{
    const std::wstring whole = L"<r a=\"1\"><x>t</x></r><tail/>";
    // The cut lies 21 characters in, right behind </r>. In the second parse <tail/> still follows
    // in the buffer, so the parser must stop by the count, not by a terminating NUL.
    const size_t length = whole.find(L"<tail/>");
    XmlResults cutResults;
    const XmlNode cut = XmlNode::ParseString(whole.substr(0, length).c_str(), nullptr, &cutResults);
    XmlResults knownResults;
    const XmlNode known = XmlNode::ParseString(whole.c_str(), length, nullptr, &knownResults);
    EXPECT_EQ(knownResults.error, cutResults.error);
    EXPECT_EQ(known.CreateString(), cut.CreateString());
    EXPECT_EQ(XmlNode::ParseString(whole.c_str(), whole.size(), nullptr).CreateString(),
              XmlNode::ParseString(whole.c_str(), nullptr).CreateString());
}

// The search goes on behind the inserted text. Starting again at the same place would never end
// when the replacement contains what is searched for, as a "q" replaced by a run of "q" does. The
// searched text must not be empty, since an empty one is found everywhere.
std::wstring ReplaceAll(std::wstring text, const std::wstring& from, const std::wstring& to)
{
    for (size_t at = text.find(from); at != std::wstring::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// An attribute value far longer than a few thousand characters is read as a
// short one is: the same tree, the same error at the same place (shifted by
// the added characters), and the content behind it parsed as before. Each
// "q" of a document stands for one character or for a long run of them.
TEST(XmlParse, LongAttributeValuesReadAsShortOnes)
{
    const std::wstring run(20000, L'q');
    // The letter q stands for the stretch that grows, so it appears only inside attribute values.
    // No document holds a line break, which lets the column sum below treat the whole text as one
    // line.
    const wchar_t* const documents[] = {
        L"<r><a k=\"q\"/><b c='d'/></r>",
        L"<r><a k=\"q&amp;&#x41;q\" j='q'/><b c=\"&lt;\">t</b></r>",
        L"<r><a k=\"q'q\"/></r>",
        L"<r><a k='q\"q'/></r>",
        L"<r><a k = \"q\" l=q m/></r>",
        L"<?xml v=\"q\"?><r/>",
        L"<r><a k=\"q&bogus;q\"/></r>",
        L"<r><a k=\"q&amp;q&bogus\"/></r>",
        L"<r><a k=\"q<b/>\"/></r>",
        L"<r><a k=\"q",
        L"<r><a k=\"q\"",
    };
    for (const wchar_t* document : documents) {
        SCOPED_TRACE(testing::Message() << document);
        XmlResults shortResults;
        const XmlNode shortNode = XmlNode::ParseString(document, nullptr, &shortResults);
        const std::wstring longText = ReplaceAll(document, L"q", run);
        XmlResults longResults;
        const XmlNode longNode = XmlNode::ParseString(longText.c_str(), longText.size(), nullptr, &longResults);
        EXPECT_EQ(longResults.error, shortResults.error);
        EXPECT_EQ(longResults.line, shortResults.line);
        if (shortResults.error != lmx::XmlErrorNone) {
            // Takes the part of the short text in front of the error and counts the q in it. Each
            // one adds 19999 characters to the long text, so an error at column 12 with one q
            // before it must move to 12 + 19999 = 20011. The lower bound of 0 keeps a column of 0
            // from turning into an enormous length.
            const std::wstring before(document, static_cast<size_t>(std::max(shortResults.column - 1, 0)));
            const int32_t runs = static_cast<int32_t>(std::count(before.begin(), before.end(), L'q'));
            EXPECT_EQ(longResults.column, shortResults.column + runs * static_cast<int32_t>(run.size() - 1));
        }
        ASSERT_EQ(longNode.IsEmpty(), shortNode.IsEmpty());
        if (!shortNode.IsEmpty()) {
            EXPECT_EQ(Unformatted(longNode), ReplaceAll(Unformatted(shortNode), L"q", run));
        }
    }
}

// The storage of one parse is not that of the next: a small document parsed
// after a large one, and the large one again, each give their own tree.
TEST(XmlParse, ParsesAfterALargeDocumentGiveTheirOwnTree)
{
    // Builds 2000 p elements whose v values run from 0 to 49 characters, followed by one s element
    // with a value of 100000. That makes 2001 children, with both short and very long strings in
    // one tree.
    std::wstring large = L"<r>";
    for (int i = 0; i < 2000; ++i)
        large += L"<p id=\"" + std::to_wstring(i) + L"\" v='" + std::wstring(static_cast<size_t>(i % 50), L'v') +
                 L"'>text " + std::to_wstring(i) + L"</p>";
    large += L"<s k=\"" + std::wstring(100000, L's') + L"\"/></r>";
    const std::wstring small = L"<r><p id=\"x\">t</p></r>";
    // The small document is parsed while node still holds the large tree, which it lets go only on
    // assignment. The second round then parses the large text after the small tree, so storage is
    // taken up again in both orders.
    for (int round = 0; round < 2; ++round) {
        XmlNode node = XmlNode::ParseString(large.c_str(), large.size(), L"r");
        ASSERT_EQ(node.CountChildNodes(), 2001);
        EXPECT_EQ(Str(node.GetChildNode(1999).GetAttribute(L"id")), L"1999");
        EXPECT_EQ(Str(node.GetChildNode(1999).GetText(0)), L"text 1999");
        EXPECT_EQ(Str(node.GetChildNode(L"s").GetAttribute(L"k")), std::wstring(100000, L's'));
        node = XmlNode::ParseString(small.c_str(), small.size(), L"r");
        EXPECT_EQ(Unformatted(node), small);
    }
}

// Before the deep case below: without the bound that one ends the process,
// while one level past it still fails here as an assertion.
TEST(XmlParse, OneLevelPastTheDepthBoundIsRefused)
{
    std::wstring text;
    // Counting up to and including the bound opens one level more than is allowed; a bound of 3
    // would give four. The tags are all closed again, so depth is the only thing wrong with the
    // text.
    for (int i = 0; i <= lmx::kXmlMaxDepth; ++i)
        text += L"<a>";
    for (int i = 0; i <= lmx::kXmlMaxDepth; ++i)
        text += L"</a>";
    XmlResults results;
    EXPECT_TRUE(XmlNode::ParseString(text.c_str(), nullptr, &results).IsEmpty());
    EXPECT_EQ(results.error, lmx::XmlErrorUnexpectedToken);
}

TEST(XmlParse, DeepNestingIsRefusedWithoutExhaustingTheStack)
{
    // The tags stay open because the parser has to give up long before it reaches the end of the
    // text. Reporting an unmatched end tag instead would mean that it had gone through all 100000
    // levels.
    const int depth = 100000;
    std::wstring text;
    for (int i = 0; i < depth; ++i)
        text += L"<a>";
    XmlResults results;
    EXPECT_TRUE(XmlNode::ParseString(text.c_str(), nullptr, &results).IsEmpty());
    EXPECT_EQ(results.error, lmx::XmlErrorUnexpectedToken);

    // The limit itself still parses.
    text.clear();
    for (int i = 0; i < lmx::kXmlMaxDepth; ++i)
        text += L"<a>";
    for (int i = 0; i < lmx::kXmlMaxDepth; ++i)
        text += L"</a>";
    // Parsing at exactly the bound also pins the comparison from the other side: a check that
    // refused the last permitted level would fail here.
    EXPECT_FALSE(XmlNode::ParseString(text.c_str(), nullptr, &results).IsEmpty());
    EXPECT_EQ(results.error, lmx::XmlErrorNone);
}

// Names are compared without regard to case. The column depends on the form: a repeat with a value
// is reported right behind that value, column 15 in the first row. One without a value is noticed
// only after the next token, so "<a b b/>" gives column 9, behind the closing "/>".
TEST(XmlParse, ARepeatedAttributeIsRefusedInEveryFormOfTag)
{
    const struct {
        const wchar_t* text;
        int32_t column;
    } cases[] = {
        {L"<a b=\"1\" b=\"2\"/>", 15},
        {L"<a b=\"1\" B='1'/>", 15},
        {L"<a b=1 B=2/>", 11},
        {L"<a b b/>", 9},
        {L"<a b=\"1\" b/>", 13},
        {L"<?xml version=\"1.0\" Version=\"1.0\"?><a/>", 34},
        {L"<r><p id=\"x\" ID=\"y\"></p></r>", 20},
    };
    for (const auto& c : cases) {
        XmlResults results;
        EXPECT_TRUE(XmlNode::ParseString(c.text, nullptr, &results).IsEmpty()) << c.text;
        EXPECT_EQ(results.error, lmx::XmlErrorRepeatedAttribute) << c.text;
        EXPECT_EQ(results.line, 1) << c.text;
        EXPECT_EQ(results.column, c.column) << c.text;
    }
}

// Beyond a few attributes the parser looks repeats up in a set: a tag of many
// distinct names parses, one repeat among them is found whatever its case.
TEST(XmlParse, ARepeatAmongManyAttributesIsFound)
{
    std::wstring distinct = L"<a";
    for (int i = 0; i < 2000; ++i)
        distinct += L" n" + std::to_wstring(i) + L"=\"" + std::to_wstring(i) + L"\"";
    XmlResults results;
    const XmlNode node = XmlNode::ParseString((distinct + L"/>").c_str(), nullptr, &results);
    EXPECT_EQ(results.error, lmx::XmlErrorNone);
    EXPECT_EQ(node.GetAttributeCount(), 2000);
    // The three repeats differ in form as well as place: a quoted value in other case, a name
    // without a value that repeats the last attribute, and an unquoted value that repeats the
    // first.
    for (const wchar_t* repeat : {L" N3=\"x\"", L" n1999", L" n0=y"}) {
        XmlNode::ParseString((distinct + repeat + L"/>").c_str(), nullptr, &results);
        EXPECT_EQ(results.error, lmx::XmlErrorRepeatedAttribute) << repeat;
    }
}

// Documents beyond the reader's bounds, in every form their size can take,
// are refused with the code of a document too large, not read into memory;
// the same forms within the bounds still parse.
TEST(XmlParse, DocumentsBeyondTheBoundsAreRefused)
{
    // The lowered bounds hold for the parses in this scope. The test of the default bounds further
    // down depends on their being back in place afterwards.
    const lmtest::ScopedXmlLimits limits(lmtest::kSmallXmlLimits);
    // The number of wide characters that fill the byte bound exactly. With four bytes to a
    // wchar_t, a bound of 4000 bytes would give 1000.
    const size_t characters = lmtest::kSmallXmlLimits.bytes / sizeof(wchar_t);
    const std::wstring elements = lmtest::OversizedXmlText(lmtest::OversizedXml::ManyEmptyElements);
    // Several rows use just over half of these characters. The text alone then takes little more
    // than half the bound, so its refusal shows that what the tree needs is counted together with
    // the text.
    const struct {
        const char* what;
        std::wstring text;
    } cases[] = {
        {"many empty elements", L"<r>" + elements + L"</r>"},
        {"many elements at the top", elements},
        {"a long run of blanks", lmtest::OversizedXmlText(lmtest::OversizedXml::LongBlankRun)},
        {"nothing but blanks", std::wstring(characters + 1, L' ')},
        {"a huge attribute", lmtest::OversizedXmlText(lmtest::OversizedXml::HugeAttribute)},
        {"a huge attribute in single quotes", L"<e v='" + std::wstring(characters / 2 + 64, L'x') + L"'/>"},
        {"a huge attribute with entities", L"<e v=\"" + std::wstring(characters / 2 + 64, L'x') + L"&amp;\"/>"},
        {"a huge attribute without quotes", L"<e v=" + std::wstring(characters / 2 + 64, L'x') + L"/>"},
        {"a huge text", L"<e>" + std::wstring(characters / 2 + 64, L'x') + L"</e>"},
        {"a huge comment", L"<e><!--" + std::wstring(characters / 2 + 64, L'x') + L"--></e>"},
        {"a huge element name", L"<e" + std::wstring(characters / 2 + 64, L'x') + L"/>"},
        {"many valueless attributes", L"<e" + [] {
             std::wstring names;
             // Runs one past the bound, so the attributes alone exceed the permitted count even
             // before the element is added.
             for (uint64_t i = 0; i <= lmtest::kSmallXmlLimits.nodes; ++i)
                 names += L" a" + std::to_wstring(i);
             return names;
         }() + L"/>"},
        {"many texts", L"<e>" + [] {
             std::wstring texts;
             // The empty comment parts each "t" from the next. Without it the letters would form
             // one single text and the count of items would stay small.
             for (uint64_t i = 0; i <= lmtest::kSmallXmlLimits.nodes; ++i)
                 texts += L"t<!---->";
             return texts;
         }() + L"</e>"},
    };
    for (const auto& c : cases) {
        XmlResults results;
        EXPECT_TRUE(XmlNode::ParseString(c.text.c_str(), c.text.size(), nullptr, &results).IsEmpty()) << c.what;
        EXPECT_EQ(results.error, lmx::XmlErrorTooLarge) << c.what;
    }

    // Within the bounds: some thousands of elements, a value of a quarter of them.
    const auto elementsIn = [](int count) {
        std::wstring text = L"<r>";
        for (int i = 0; i < count; ++i)
            text += L"<e/>";
        return text + L"</r>";
    };
    XmlResults results;
    const std::wstring within = elementsIn(2000);
    EXPECT_EQ(XmlNode::ParseString(within.c_str(), within.size(), nullptr, &results).CountChildNodes(), 2000);
    EXPECT_EQ(results.error, lmx::XmlErrorNone);
    // A quarter leaves room for the value both in the text and in the tree: the two together come
    // to about half the bound.
    const std::wstring value(characters / 4, L'x');
    const std::wstring attribute = L"<e v=\"" + value + L"\"/>";
    EXPECT_EQ(Str(XmlNode::ParseString(attribute.c_str(), attribute.size(), nullptr, &results).GetAttribute(L"v")),
              value);
    EXPECT_EQ(results.error, lmx::XmlErrorNone);
}

// The bounds in effect unless a test lowers them let the largest parameter
// list the program writes through (the benchmark of the bounds reads a full
// recording of the oscilloscope too).
TEST(XmlParse, TheDefaultBoundsReadTheLargestParameterList)
{
    // Confirms first that no lowered bounds are left over from another test; the parse below would
    // otherwise say nothing about the defaults.
    EXPECT_EQ(lmx::GetXmlLimits().nodes, lmx::kXmlDefaultLimits.nodes);
    EXPECT_EQ(lmx::GetXmlLimits().bytes, lmx::kXmlDefaultLimits.bytes);
    std::wstring list = L"<Device><parameterlist>";
    // Each parameter brings 83 items: itself, its id, the property-map, and 20 properties with
    // three attributes each. With the two outer elements that makes 3000 * 83 + 2 = 249002
    // elements and attributes for the default bounds to admit.
    for (int p = 0; p < 3000; ++p) {
        list += L"<parameter id=\"#" + std::to_wstring(0x20000 + p) + L"\"><property-map>";
        for (int k = 0; k < 20; ++k)
            list += L"<property key=\"k" + std::to_wstring(k) + L"\" type=\"double\" value=\"0.25\"/>";
        list += L"</property-map></parameter>";
    }
    list += L"</parameterlist></Device>";
    XmlResults results;
    EXPECT_EQ(XmlNode::ParseString(list.c_str(), list.size(), L"Device", &results)
                  .GetChildNode(L"parameterlist")
                  .CountChildNodes(),
              3000);
    EXPECT_EQ(results.error, lmx::XmlErrorNone);
}

TEST(XmlParse, TheCountOfItemsIsBoundedOnItsOwn)
{
    // The byte bound stays at its small-limit value while the count drops to 100, so these short
    // texts can be refused for their number of items alone.
    const lmtest::ScopedXmlLimits limits({100, lmtest::kSmallXmlLimits.bytes});
    const struct {
        const wchar_t* item;
        // The root counts as an item too: 99 more make exactly 100 and parse, while 100 more make
        // 101 and are refused. Attributes count the same way as elements.
        int count; // besides the root
        bool parses;
    } cases[] = {{L"<e/>", 99, true}, {L"<e/>", 100, false}, {L" a%d", 99, true}, {L" a%d", 100, false}};
    for (const auto& c : cases) {
        std::wstring items;
        wchar_t item[16];
        for (int i = 0; i < c.count; ++i) {
            // Gives each attribute a name of its own, as a repeated one would be refused with
            // another error. The element form contains no conversion, so the number is ignored
            // there.
            std::swprintf(item, 16, c.item, i);
            items += item;
        }
        // The first character of the item decides where the items go: elements between the tags of
        // the root, attributes inside its tag.
        const std::wstring text = c.item[0] == L'<' ? L"<r>" + items + L"</r>" : L"<r" + items + L"/>";
        XmlResults results;
        EXPECT_EQ(XmlNode::ParseString(text.c_str(), text.size(), nullptr, &results).IsEmpty(), !c.parses)
            << c.count;
        EXPECT_EQ(results.error, c.parses ? lmx::XmlErrorNone : lmx::XmlErrorTooLarge) << c.count;
    }
}

// The set that finds a repeat among very many attribute names takes its room
// beside the tag's attributes and counts against the bounds like them: a tag
// of distinct names that fits without the set is refused with it.
TEST(XmlParse, TheNamesOfAManyAttributeTagCountAgainstTheBounds)
{
    const lmtest::ScopedXmlLimits limits(lmtest::kSmallXmlLimits);
    const auto tag = [](int count) {
        std::wstring text = L"<e";
        for (int i = 0; i < count; ++i)
            text += L" a" + std::to_wstring(i) + L"=\"\"";
        return text + L"/>";
    };
    // Both tags are well formed and have distinct names; only their number differs. The smaller
    // one has to parse completely, with all 2500 attributes present.
    for (const auto& c : {std::make_pair(2500, true), std::make_pair(4500, false)}) {
        const std::wstring text = tag(c.first);
        XmlResults results;
        // A refused document gives the empty handle, whose attribute count is 0, so one comparison
        // covers both outcomes.
        EXPECT_EQ(XmlNode::ParseString(text.c_str(), text.size(), nullptr, &results).GetAttributeCount(),
                  c.second ? c.first : 0);
        EXPECT_EQ(results.error, c.second ? lmx::XmlErrorNone : lmx::XmlErrorTooLarge) << c.first;
        EXPECT_EQ(results.tooLarge, !c.second) << c.first;
    }
}

// A start tag whose decoded values, with the copies a reader makes of them,
// would go beyond what the pull reader may still take is not decoded at all:
// the reader leaves it to the tree, which refuses it by its own bounds.
TEST(XmlPullReader, ATagWhoseValuesGoBeyondTheBudgetIsNotDecoded)
{
    // At four bytes a character the value takes 4000 bytes, well under either budget. The refusal
    // at 12000 therefore comes from the further copies that are counted with it.
    const std::wstring text = L"<e v=\"" + std::wstring(1000, L'x') + L"\"/>";
    for (const auto& c : {std::make_pair(uint64_t(12000), lmx::XmlPullReader::Event::Irregular),
                          std::make_pair(uint64_t(20000), lmx::XmlPullReader::Event::EmptyTag)}) {
        lmx::XmlPullReader reader(text.c_str(), text.c_str() + text.size());
        // The budget has to be set before the first Next, which already decides whether the tag is
        // decoded. Only the second figure changes between the cases, so it alone makes the
        // difference.
        reader.SetBudget(10, c.first);
        EXPECT_EQ(reader.Next(), c.second) << c.first;
        // Irregular by itself only says that the reader leaves the content to the tree. This flag
        // tells that the budget was the reason.
        EXPECT_EQ(reader.WentBeyondBudget(), c.second == lmx::XmlPullReader::Event::Irregular) << c.first;
    }
}

// Content that a reader takes straight from the text counts against the
// bounds too: beyond them it is left to the tree, which refuses it. When
// memory runs out while it is read, the parse ends as for a document too
// large, and nothing of the partial tree is left behind.
class ListedTags : public lmx::XmlStreamedContent {
public:
    explicit ListedTags(bool failing) : m_failing(failing) {}
    // Names the element whose content is handed to Read instead of being built into the tree.
    const wchar_t* GetElementName() const override { return L"list"; }
    // Takes events until the end tag of the list and returns true, or returns false when the
    // reader meets something it leaves to the tree. Every other event counts as one tag. That
    // works because the tests put only empty elements into the list; a nested element with its own
    // end tag would end the loop too early.
    bool Read(lmx::XmlPullReader& reader) override
    {
        for (;;) {
            const lmx::XmlPullReader::Event event = reader.Next();
            if (event == lmx::XmlPullReader::Event::EndTag)
                return true;
            if (event == lmx::XmlPullReader::Event::Irregular)
                return false;
            // Fails in the middle of the content, after 100 tags have been taken, so there is
            // something partial for the parser to throw away.
            if (m_failing && tags == 100)
                throw std::bad_alloc();
            ++tags;
        }
    }
    // Called by the parser when what Read has taken is no longer valid. Only the calls are
    // counted, and tags keeps its value.
    void Discard() override { ++discarded; }

    int tags = 0;
    int discarded = 0;

private:
    bool m_failing;
};

TEST(XmlParse, StreamedContentIsBoundedAndAnAllocationFailureIsRefused)
{
    const lmtest::ScopedXmlLimits limits(lmtest::kSmallXmlLimits);
    // The elements before the list already belong to the tree when Read starts, so the refusal has
    // to undo both the tree and the streamed part.
    const std::wstring text =
        L"<doc><a/><list>" + lmtest::OversizedXmlText(lmtest::OversizedXml::ManyEmptyElements) + L"</list></doc>";
    ListedTags beyond(false);
    XmlResults results;
    EXPECT_TRUE(XmlNode::ParseString(text.c_str(), text.size(), L"doc", &results, &beyond).IsEmpty());
    EXPECT_EQ(results.error, lmx::XmlErrorTooLarge);
    // At least one discard is required and more are allowed, whereas the allocation failure below
    // must lead to exactly one.
    EXPECT_GE(beyond.discarded, 1);

    // 200 tags are more than the 100 after which Read throws, and few enough that the size of the
    // document is not what gets it refused.
    const std::wstring small = L"<doc><a/><b/><list>" + [] {
        std::wstring tags;
        for (int i = 0; i < 200; ++i)
            tags += L"<e/>";
        return tags;
    }() + L"</list></doc>";
    ListedTags failing(true);
    // Both parses expect the same code, so the old result is cleared first; otherwise it could
    // pass for the outcome of the second parse.
    results = XmlResults();
    EXPECT_TRUE(XmlNode::ParseString(small.c_str(), small.size(), L"doc", &results, &failing).IsEmpty());
    EXPECT_EQ(results.error, lmx::XmlErrorTooLarge);
    EXPECT_EQ(failing.discarded, 1);
    // The handle must not keep hold of an element from the tree that was given up.
    EXPECT_TRUE(failing.GetElement().IsEmpty());
}

struct EntityCase {
    const wchar_t* encoded;
    const wchar_t* decoded; // null: error 14
};

class XmlEntityCases : public testing::TestWithParam<EntityCase> {};

// Puts each entity into a text and into a quoted attribute value, since both have to decode alike.
// An entity that cannot be decoded fails the whole document: the handle is empty, not a tree with
// the raw characters in it.
TEST_P(XmlEntityCases, DecodeInTextsAndAttributeValues)
{
    const EntityCase& c = GetParam();
    for (const std::wstring& text : {L"<a>" + std::wstring(c.encoded) + L"</a>",
                                     L"<a v=\"" + std::wstring(c.encoded) + L"\"/>"}) {
        XmlResults results;
        const XmlNode node = XmlNode::ParseString(text.c_str(), nullptr, &results);
        if (!c.decoded) {
            EXPECT_EQ(results.error, lmx::XmlErrorUnknownEntity) << text;
            EXPECT_TRUE(node.IsEmpty());
            continue;
        }
        ASSERT_EQ(results.error, lmx::XmlErrorNone) << text;
        // The element has an attribute only in the second form, so the attribute count tells where
        // the decoded value is to be found.
        const wchar_t* value = node.GetAttributeCount() ? node.GetAttribute(L"v") : node.GetText(0);
        EXPECT_EQ(Str(value), c.decoded) << text;
    }
}

// Two entities of a pair combine: D83D and DE00 give 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600.
// Several rows catch numbers cut to a smaller type: 65601 is 0x10041, which cut to 16 bits would
// read as "A", and 4294967361 is 2 to the power 32 plus 65, which would become "A" in 32 bits. A
// bad number still gives a replacement character, while a malformed entity is an error.
INSTANTIATE_TEST_SUITE_P(
    Xml, XmlEntityCases,
    testing::Values(EntityCase{L"&amp;", L"&"}, EntityCase{L"&AMP;", L"&"}, EntityCase{L"&#65;", L"A"},
                    EntityCase{L"&#x41;", L"A"}, EntityCase{L"&#X4a;", L"J"}, EntityCase{L"x&lt;y&gt;z", L"x<y>z"},
                    EntityCase{L"&#09;&#10;&#13;&#34;", L"\t\n\r\""},
                    // Whole characters: beyond 16 bits, and a UTF-16 pair written as two entities.
                    EntityCase{L"&#65601;", L"\U00010041"}, EntityCase{L"&#x1F600;", L"\U0001F600"},
                    EntityCase{L"&#128512;", L"\U0001F600"}, EntityCase{L"&#xD83D;&#xDE00;", L"\U0001F600"},
                    EntityCase{L"&#55357;&#56832;", L"\U0001F600"}, EntityCase{L"&#x10FFFF;", L"\U0010FFFF"},
                    // A lone surrogate or a value beyond U+10FFFF is no character.
                    EntityCase{L"&#xD800;", L"\uFFFD"}, EntityCase{L"&#xDFFF;", L"\uFFFD"},
                    EntityCase{L"&#xDE00;&#xD83D;", L"\uFFFD\uFFFD"}, EntityCase{L"&#xD83D;x", L"\uFFFDx"},
                    EntityCase{L"&#xD83D;&#65;", L"\uFFFDA"}, EntityCase{L"&#xD83D;&amp;", L"\uFFFD&"},
                    // NUL would end the text: it reads as no character too.
                    EntityCase{L"&#0;A", L"\uFFFDA"}, EntityCase{L"A&#x0;B", L"A\uFFFDB"},
                    EntityCase{L"&#x110000;", L"\uFFFD"}, EntityCase{L"&#4294967361;", L"\uFFFD"},
                    EntityCase{L"&#x100000000000041;", L"\uFFFD"}, EntityCase{L"&#xD83D;&#xDE0", nullptr},
                    EntityCase{L"&quot;", nullptr}, EntityCase{L"&#1a;", nullptr}, EntityCase{L"&#;", nullptr},
                    EntityCase{L"a & b", nullptr}, EntityCase{L"&#65", nullptr}, EntityCase{L"&am", nullptr}));

TEST(XmlParse, KeepsContentOrderAndKinds)
{
    const XmlNode root = XmlNode::ParseString(
        L"<r k=\"v\" flag>one<c1/>two<![CDATA[<raw & stuff>]]><c2>x</c2><!-- note --></r>", L"r");
    ASSERT_FALSE(root.IsEmpty());
    EXPECT_EQ(root.CountChildNodes(), 2);
    EXPECT_EQ(root.CountTexts(), 2);
    EXPECT_EQ(root.CountClearSections(), 2);
    EXPECT_EQ(root.GetAttributeCount(), 2);
    // Attributes are content too: two attributes, two texts, two children and two clear sections
    // make 8.
    EXPECT_EQ(root.CountContent(), 8);
    // An attribute without "=" has a null value, which the writer relies on to write "flag" and
    // not an empty pair of quotes.
    EXPECT_EQ(root.GetAttributeValue(1), nullptr) << "attribute written without =";

    const lmx::XmlContentKind kinds[] = {lmx::XmlKindAttribute, lmx::XmlKindAttribute, lmx::XmlKindText,
                                         lmx::XmlKindChild,     lmx::XmlKindText,      lmx::XmlKindClearSection,
                                         lmx::XmlKindChild,     lmx::XmlKindClearSection, lmx::XmlKindNone};
    // One step more than there are items: index 8 lies past the end and has to give the kind that
    // stands for nothing.
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(root.GetContentItem(i).kind, kinds[i]) << i;
    EXPECT_EQ(Str(root.GetContentItem(4).text), L"two");
    EXPECT_EQ(Str(root.GetContentItem(5).clearSection.value), L"<raw & stuff>");
    EXPECT_EQ(Str(root.GetContentItem(5).clearSection.openingTag), L"<![CDATA[");
    EXPECT_EQ(Str(root.GetContentItem(6).child.GetName()), L"c2");
    EXPECT_EQ(Str(root.GetContentItem(7).clearSection.value), L" note ");

    // Order indices leave the attributes out, while GetContentItem counts them first. The text
    // "two" is therefore at 2 here but was item 4 above, the difference being the two attributes.
    EXPECT_EQ(root.TextOrderIndex(1), 2);
    EXPECT_EQ(root.TextOrderIndex(99), 2) << "past the end is the last";
    // The clear section is found by the address of its value, so the pointer has to come from this
    // very tree.
    EXPECT_EQ(root.ClearSectionOrderIndex(root.GetClearSection(1).value), 5);
    EXPECT_EQ(root.ChildOrderIndex(L"c2", 0), 4);
    // Looks the child up by its handle; the call above names it and gives its position among its
    // namesakes.
    EXPECT_EQ(root.ChildOrderIndex(root.GetChildNode(0)), 1);
    EXPECT_EQ(XmlNode::ParseString(L"<r/>", nullptr).TextOrderIndex(0), -1);

    EXPECT_EQ(Unformatted(root), L"<r k=\"v\" flag>one<c1/>two<![CDATA[<raw & stuff>]]><c2>x</c2><!-- note --></r>");
}

// Every text is decoded, wherever it stands: the writer escapes every text, so an
// undecoded one would grow an "amp;" on each load and save.
TEST(XmlParse, TextBeforeAClearSectionIsDecodedLikeAnyText)
{
    const XmlNode root = XmlNode::ParseString(L"<r>a&amp;b <!--c--> d&amp;e <![CDATA[x]]></r>", nullptr);
    // The bare blank before the comment is dropped and the entity decoded, so the text ends
    // directly behind the "b".
    EXPECT_EQ(Str(root.GetText(0)), L"a&b");
    EXPECT_EQ(Str(root.GetText(1)), L"d&e");

}

// What the writer writes reads back to a tree that writes the very same text:
// no load and save changes a document.
TEST(XmlWrite, LoadAndSaveChangeNothing)
{
    // Source and written form differ in one row only: of two escaped blanks at the end just the
    // last stays escaped, because the inner one is protected by the entity behind it. The
    // backslash in "<?\?>" avoids the trigraph that two question marks and ">" would form in older
    // C++.
    const struct {
        const char* name;
        const wchar_t* source;
        const wchar_t* written;
    } cases[] = {
        {"text before a comment", L"<r>a&amp;b<!--c--></r>", L"<r>a&amp;b<!--c--></r>"},
        {"text before a CDATA section", L"<r>x&lt;y<![CDATA[z]]></r>", L"<r>x&lt;y<![CDATA[z]]></r>"},
        {"declaration whose name ends in a question mark", L"<?pi?><r/>", L"<?pi?><r/>"},
        {"declaration name that is a question mark", L"<?\?><r/>", L"<?\?><r/>"},
        {"text ending in blanks", L"<r><!--c-->t &lt;&#32;&#32;</r>", L"<r><!--c-->t &lt; &#32;</r>"},
        {"text beginning with a blank", L"<r>&#32;a<b/></r>", L"<r>&#32;a<b/></r>"},
        {"text that is one blank", L"<r>&#32;</r>", L"<r>&#32;</r>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::wstring text = c.source;
        // The first cycle starts from the source and the later ones from the writer's own output,
        // so a change that adds up with each save shows by the third.
        for (int cycle = 1; cycle <= 3; ++cycle) {
            XmlResults results;
            text = Unformatted(XmlNode::ParseString(text.c_str(), nullptr, &results));
            EXPECT_EQ(results.error, lmx::XmlErrorNone);
            EXPECT_EQ(text, c.written) << "load and save " << cycle;
        }
    }
    const XmlNode blanks = XmlNode::ParseString(L"<r>&#32;a b&#32;</r>", nullptr);
    EXPECT_EQ(Str(blanks.GetText(0)), L" a b ");
}

TEST(XmlParse, DeclarationHoldsWhatFollowsIt)
{
    // Without an expected name the declaration itself is returned and the element after it becomes
    // its child. Asking for "device" below gives the element alone, with no parent.
    const XmlNode decl = XmlNode::ParseString(L"<?xml version=\"1.0\" encoding='utf-16'?>\n<device/>", nullptr);
    ASSERT_FALSE(decl.IsEmpty());
    EXPECT_TRUE(decl.IsDeclaration());
    EXPECT_EQ(Str(decl.GetName()), L"xml");
    EXPECT_EQ(decl.GetAttributeCount(), 2);
    // Attribute names are looked up without regard to case.
    EXPECT_EQ(Str(decl.GetAttribute(L"VERSION")), L"1.0");
    EXPECT_EQ(Str(decl.GetChildNode(0).GetName()), L"device");

    const XmlNode device =
        XmlNode::ParseString(L"<?xml version=\"1.0\"?><device/>", L"device");
    EXPECT_TRUE(device.GetParent().IsEmpty()) << "the result is a top element";
}

TEST(XmlTree, LookupsByNameAndPosition)
{
    // Two p elements in lower case and two in capitals, with a q between the first two. Lookups
    // ignore case, so p is found four times, at positions 0 to 3.
    XmlNode root =
        XmlNode::ParseString(L"<r><p id=\"x\"/><q/><P id=\"y\"/><p/><P id=\"Y\"/></r>", nullptr);
    // A file may not name an attribute twice; an edit may.
    root.AddAttribute(L"a", L"1");
    root.AddAttribute(L"b", L"2");
    root.AddAttribute(L"A", L"3");
    EXPECT_EQ(root.CountChildNodes(L"p"), 4);
    EXPECT_EQ(Str(root.GetChildNode(L"p", 2).GetName()), L"p");
    EXPECT_TRUE(root.GetChildNode(L"p", 4).IsEmpty());
    EXPECT_TRUE(root.GetChildNode(7).IsEmpty());

    // The position is a cursor that the caller owns. It must start at 0, each call moves it behind
    // the child found, and the empty handle ends the loop. It has to be set back before the next
    // search, as is done below.
    int32_t position = 0;
    std::wstring seen;
    for (XmlNode p = root.GetChildNode(L"p", &position); !p.IsEmpty(); p = root.GetChildNode(L"p", &position))
        seen += Str(p.GetAttribute(L"id")) + L",";
    EXPECT_EQ(seen, L"x,y,(absent),Y,");

    position = 0;
    seen.clear();
    // Values are compared without regard to case as well, so "y" finds both "y" and "Y", passing
    // over the p without an id that stands between them.
    for (XmlNode p = root.FindChildByAttribute(L"p", L"id", L"y", &position); !p.IsEmpty();
         p = root.FindChildByAttribute(L"p", L"id", L"y", &position))
        seen += Str(p.GetAttribute(L"id")) + L",";
    EXPECT_EQ(seen, L"y,Y,") << "adjacent matches are all found";
    // A null value asks only that the attribute be there, so the first p with an id is the answer.
    EXPECT_EQ(Str(root.FindChildByAttribute(L"p", L"id", nullptr).GetAttribute(L"id")), L"x");

    position = 0;
    // The attributes are a, b and A. The first call finds index 0 and leaves the cursor at 1; the
    // second passes over b and finds A; the third finds nothing more and returns null.
    EXPECT_EQ(Str(root.GetAttribute(L"a", &position)), L"1");
    EXPECT_EQ(position, 1);
    EXPECT_EQ(Str(root.GetAttribute(L"a", &position)), L"3");
    EXPECT_EQ(root.GetAttribute(L"a", &position), nullptr);
    // A plain number is not a cursor but picks among the matches: 1 means the second attribute of
    // that name.
    EXPECT_EQ(Str(root.GetAttribute(L"a", 1)), L"3");
    EXPECT_TRUE(root.HasAttribute(L"B"));
    EXPECT_FALSE(root.HasAttribute(L"c"));
    EXPECT_EQ(root.GetAttributeEntry(3).name, nullptr);
}

TEST(XmlTree, EmptyHandleDoesNothing)
{
    // Every call on the empty handle has a neutral answer: another empty handle, 0, -1, null or
    // false. Chained lookups can therefore run through a missing element without a check at each
    // step.
    XmlNode none;
    EXPECT_TRUE(none.AddChild(L"x").IsEmpty());
    EXPECT_EQ(none.CountContent(), 0);
    EXPECT_EQ(none.GetName(), nullptr);
    EXPECT_EQ(none.ChildOrderIndex(0), -1);
    EXPECT_EQ(none.GetContentItem(0).kind, lmx::XmlKindNone);
    EXPECT_EQ(none.CreateText(true).get(), nullptr);
    EXPECT_EQ(none.CreateString(), wxString());
    EXPECT_FALSE(none.AddText(L"t"));
}

TEST(XmlTree, ChildOutlivesItsParentAsTopElement)
{
    // Declared outside the block so that it is the only handle left when the parent's goes away.
    // The element then has to stand on its own, with its text and without a link to the parent
    // that is gone.
    XmlNode child;
    {
        XmlNode top = XmlNode::CreateTopNode(L"top");
        child = top.AddChild(L"child");
        child.AddText(L"kept");
        EXPECT_EQ(child.GetParent(), top);
    }
    EXPECT_TRUE(child.GetParent().IsEmpty());
    EXPECT_EQ(Unformatted(child), L"<child>kept</child>");
}

TEST(XmlTree, ElementsOutliveTheParsedDocument)
{
    XmlNode child;
    // A bare pointer into the tree, not a copy. It must stay valid after the document's handle has
    // gone, for as long as child keeps its element alive.
    const wchar_t* text = nullptr;
    {
        const XmlNode document = XmlNode::ParseString(L"<r><c k=\"v&amp;w\">one &lt;two&gt;</c><d/></r>");
        child = document.GetChildNode(0);
        text = child.GetText(0);
    }
    EXPECT_TRUE(child.GetParent().IsEmpty());
    EXPECT_EQ(Str(child.GetAttribute(L"k")), L"v&w");
    EXPECT_EQ(Str(text), L"one <two>");
    EXPECT_EQ(Unformatted(child), L"<c k=\"v&amp;w\">one &lt;two&gt;</c>");
}

// Parsed content is edited like built content: the same edits on the same
// tree give the same text, whichever way the tree was made.
TEST(XmlTree, ParsedAndBuiltTreesTakeTheSameEdits)
{
    XmlNode parsed = XmlNode::ParseString(L"<r a=\"1\" b=\"2\"><c0/><c1 x=\"y\">text</c1><c2/></r>");
    XmlNode built = XmlNode::CreateTopNode(L"r");
    built.AddAttribute(L"a", L"1");
    built.AddAttribute(L"b", L"2");
    built.AddChild(L"c0");
    XmlNode c1 = built.AddChild(L"c1");
    c1.AddAttribute(L"x", L"y");
    c1.AddText(L"text");
    built.AddChild(L"c2");
    // The comparisons further down mean something only if both trees start out equal, so the test
    // stops here if they do not.
    ASSERT_EQ(Unformatted(parsed), Unformatted(built));

    // The edits run in the same order on both trees, and each depends on those before it. The
    // positions are asked for before and after the insertion, so one remembered from the first
    // query would show.
    for (XmlNode* root : {&parsed, &built}) {
        EXPECT_EQ(root->ChildOrderIndex(2), 2);
        EXPECT_EQ(root->GetContentItem(3).kind, lmx::XmlKindChild);
        // Position 1 in the content order, attributes left aside, lies between c0 and c1. The
        // third child therefore moves from 2 to 3.
        root->AddText(L"t", 1);
        EXPECT_EQ(root->ChildOrderIndex(2), 3);
        EXPECT_EQ(root->TextOrderIndex(0), 1);
        root->RemoveAttribute(L"a");
        root->ReplaceAttribute(L"b", L"two", L"B");
        root->AddAttribute(L"c", L"3");
        XmlNode second = root->GetChildNode(1);
        second.SetName(L"renamed");
        second.ReplaceText(0, L"new");
        second.AddChild(L"inner");
        EXPECT_EQ(second.TextOrderIndex(0), 0);
        root->AddClearSection(L"s", L"<!--", L"-->", 0);
        // Moves c2 into a tree that exists only for this statement. It leaves its old parent and
        // goes away together with the new one, which is why it is missing from the expected text.
        EXPECT_TRUE(XmlNode::CreateTopNode(L"o").AdoptChild(root->GetChildNode(2)));
    }
    EXPECT_EQ(Unformatted(parsed), L"<r B=\"two\" c=\"3\"><!--s--><c0/>t<renamed x=\"y\">new<inner/></renamed></r>");
    EXPECT_EQ(Unformatted(parsed), Unformatted(built));
}

// Each edit that gives a parsed item a part of its own, made on a fresh
// parsed tree, is kept and freed with the tree (the leak check sees the rest).
TEST(XmlTree, EditsOfParsedItemsLiveAndDieWithTheTree)
{
    struct Edit {
        // The lambdas capture nothing, so they convert to plain function pointers; all an edit
        // needs is the root passed to it.
        void (*apply)(XmlNode& root);
        const wchar_t* tree;
    };
    const Edit edits[] = {
        {[](XmlNode& r) { r.ReplaceAttribute(0, L"2"); }, L"<r a=\"2\" b=\"3\">t<!--c--><x/></r>"},
        {[](XmlNode& r) { r.ReplaceAttribute(L"b", L"4", L"B"); }, L"<r a=\"1\" B=\"4\">t<!--c--><x/></r>"},
        {[](XmlNode& r) { r.ReplaceText(0, L"u"); }, L"<r a=\"1\" b=\"3\">u<!--c--><x/></r>"},
        {[](XmlNode& r) { r.ReplaceClearSection(0, L"d"); }, L"<r a=\"1\" b=\"3\">t<!--d--><x/></r>"},
        {[](XmlNode& r) { r.SetName(L"s"); }, L"<s a=\"1\" b=\"3\">t<!--c--><x/></s>"},
        {[](XmlNode& r) { r.GetChildNode(0).AddAttribute(L"y", L"z"); }, L"<r a=\"1\" b=\"3\">t<!--c--><x y=\"z\"/></r>"},
        {[](XmlNode& r) { r.AddText(L"v", 0); }, L"<r a=\"1\" b=\"3\">vt<!--c--><x/></r>"},
    };
    for (const Edit& edit : edits) {
        // A new tree for each edit, so that no edit finds an item already changed by the one
        // before.
        XmlNode root = XmlNode::ParseString(L"<r a=\"1\" b=\"3\">t<!--c--><x/></r>");
        edit.apply(root);
        EXPECT_EQ(Unformatted(root), edit.tree);
    }
}

// Elements of one name keep each their own name: renaming one leaves the
// others as they were, and names differing in case stay as written.
TEST(XmlTree, RenamingAParsedElementLeavesItsNamesakes)
{
    XmlNode root = XmlNode::ParseString(L"<r><p/><p a=\"1\"/><P/><q/><p/></r>");
    root.GetChildNode(1).SetName(L"s");
    EXPECT_EQ(Unformatted(root), L"<r><p/><s a=\"1\"/><P/><q/><p/></r>");
    EXPECT_EQ(Str(root.GetChildNode(4).GetName()), L"p");
    EXPECT_EQ(Str(root.GetChildNode(2).GetName()), L"P");
}

TEST(XmlTree, InsertAndRemoveKeepTheContentOrder)
{
    XmlNode root = XmlNode::CreateTopNode(L"r");
    root.AddText(L"t1");
    root.AddChild(L"c1");
    root.AddText(L"t3");
    // Positions count texts, children and clear sections together. From t1, c1, t3 the insertions
    // lead to t1, t2, c1, t3, then c0 goes to the front, and position 3 is then the place between
    // t2 and c1.
    root.AddText(L"t2", 1);                         // before c1
    root.AddChild(L"c0", false, 0);                 // first
    root.AddClearSection(L" s ", L"<!--", L"-->", 3); // between t2 and c1
    root.AddText(L"", 0);                           // empty texts are not added
    EXPECT_EQ(Unformatted(root), L"<r><c0/>t1t2<!-- s --><c1/>t3</r>");
    EXPECT_EQ(Str(root.GetText(1)), L"t2");

    // Removal by pointer needs the address that the tree itself holds. A literal with the same
    // letters lies elsewhere and is not found.
    const wchar_t* t2 = root.GetText(1);
    EXPECT_TRUE(root.RemoveText(t2));
    EXPECT_FALSE(root.RemoveText(L"t1")) << "found by identity, not by content";
    // With t2 gone the second text is the former t3, so the index has to be asked for again after
    // the removal.
    root.ReplaceText(root.GetText(1), L"T3");
    // There is no text at index 9, so a new one is added at the end instead of the call being
    // ignored.
    root.ReplaceText(9, L"t4");
    EXPECT_TRUE(root.RemoveClearSection(root.GetClearSection(0)));
    // The only clear section was just removed, so this one is added as well, and a section made
    // this way is written as CDATA.
    root.ReplaceClearSection(0, L"new");
    EXPECT_EQ(Unformatted(root), L"<r><c0/>t1<c1/>T3t4<![CDATA[new]]></r>");
    EXPECT_EQ(root.TextOrderIndex(2), 4);

    XmlNode moved = root.GetChildNode(L"c1");
    XmlNode other = XmlNode::CreateTopNode(L"o");
    ASSERT_TRUE(other.AdoptChild(moved));
    EXPECT_EQ(moved.GetParent(), other);
    // The node to be adopted is the parent of the one adopting it. Taking it would make two
    // elements own each other, so the call has to refuse and leave both trees alone.
    EXPECT_FALSE(moved.AdoptChild(other)) << "a tree never becomes a cycle";
    EXPECT_EQ(Unformatted(root), L"<r><c0/>t1T3t4<![CDATA[new]]></r>");
    EXPECT_EQ(Unformatted(other), L"<o><c1/></o>");
}

TEST(XmlTree, AttributesAreReplacedAndRemovedByIndexEntryOrName)
{
    XmlNode node = XmlNode::CreateTopNode(L"n");
    node.AddAttribute(L"a", L"1");
    // The returned entry still identifies the attribute after the first one has been replaced, and
    // the call below uses it for that.
    const lmx::XmlAttribute b = node.AddAttribute(L"b", nullptr);
    node.AddAttribute(L"c", L"3");
    node.ReplaceAttribute(0, L"one");
    node.ReplaceAttribute(b, L"two", L"B");
    // Found without regard to case. As no new name is given, the attribute keeps its own spelling
    // "c" and only the value changes; "d" in the next line does not exist yet and is added.
    node.ReplaceAttribute(L"C", L"three");
    node.ReplaceAttribute(L"d", L"four");
    EXPECT_EQ(Unformatted(node), L"<n a=\"one\" B=\"two\" c=\"three\" d=\"four\"/>");
    EXPECT_TRUE(node.RemoveAttribute(L"B"));
    EXPECT_TRUE(node.RemoveAttribute(node.GetAttributeEntry(0)));
    // Indices move up after each removal. With B and a gone, c stands at 0 and d at 1, so this
    // removes d.
    EXPECT_TRUE(node.RemoveAttribute(1));
    EXPECT_FALSE(node.RemoveAttribute(5));
    EXPECT_EQ(Unformatted(node), L"<n c=\"three\"/>");
}

TEST(XmlWrite, FormattedLayout)
{
    XmlNode device = XmlNode::CreateTopNode(L"device");
    device.AddAttribute(L"type", L"x");
    device.AddChild(L"p").AddText(L"1");
    device.AddChild(L"q");
    // An element that holds just one text stays on a line of its own with it. Other content goes
    // on separate lines, one blank deeper for each level, and the text ends with a line break.
    EXPECT_EQ(device.CreateString(), wxString(L"<device type=\"x\">\n <p>1</p>\n <q/>\n</device>\n"));

    XmlNode mixed = XmlNode::ParseString(L"<a>t<b><c/></b><!--x--></a>", nullptr);
    EXPECT_EQ(mixed.CreateString(), wxString(L"<a>\n t\n <b>\n  <c/>\n </b>\n <!--x-->\n</a>\n"));

    int32_t length = 0;
    const lmx::XmlOwnedText text = device.CreateText(false, &length);
    EXPECT_EQ(Str(text.get()), L"<device type=\"x\"><p>1</p><q/></device>");
    // Counts the characters without the terminating NUL: 17 for the start tag, 8 for p, 4 for q
    // and 9 for the end tag.
    EXPECT_EQ(length, 38);
}

TEST(XmlWrite, EscapesSoThatEveryAttributeValueAndTextSurvives)
{
    // Holds everything that could end a value, open a tag or be lost in reading, together with
    // characters beyond ASCII. The double quote is escaped only in the attribute value, where it
    // would close the value, and the apostrophe in neither place.
    const std::wstring value = L"\"<>&'\t\n\r a=b /> \U0001F600 \u00e9";
    XmlNode node = XmlNode::CreateTopNode(L"n");
    node.AddAttribute(L"v", value.c_str());
    node.AddText(value.c_str());
    EXPECT_EQ(Unformatted(node),
              L"<n v=\"&#34;&lt;&gt;&amp;'&#09;&#10;&#13; a=b /&gt; \U0001F600 \u00e9\">"
              L"\"&lt;&gt;&amp;'&#09;&#10;&#13; a=b /&gt; \U0001F600 \u00e9</n>");
    // The formatted form has to read back the same too. It does because an element with a single
    // text is written without any layout blanks around that text.
    for (bool formatted : {false, true}) {
        const XmlNode back = XmlNode::ParseString(node.CreateText(formatted).get(), L"n");
        EXPECT_EQ(Str(back.GetAttribute(L"v")), value);
        EXPECT_EQ(Str(back.GetText(0)), value);
    }
    // Blanks at either end of a text are escaped (the reader drops bare ones);
    // in an attribute value the quotes keep them.
    XmlNode blanks = XmlNode::CreateTopNode(L"n");
    blanks.AddAttribute(L"v", L" v ");
    blanks.AddText(L" t ");
    EXPECT_EQ(Unformatted(blanks), L"<n v=\" v \">&#32;t&#32;</n>");
}

// Gives each test a folder of its own, as the framework builds a new fixture object for every
// test.
class XmlFiles : public testing::Test {
protected:
    lmtest::TempDir dir;

    // Writes the bytes as they are and reads them back through the file parser. The same file name
    // is used each time, so a second call in a test replaces the earlier file.
    XmlNode Parse(const std::string& bytes, XmlResults& results, const wchar_t* root = L"device")
    {
        const std::string path = dir.File("f.xml");
        lmtest::WriteFileBytes(path, bytes);
        return XmlNode::ParseFile(wxString::FromUTF8(path), root, &results);
    }
};

// The length has to be carried along because UTF-16 text is full of zero bytes: "<" is stored as
// 3C 00, and a string built without the length would end after its first byte.
std::string Utf16(const std::wstring& text, bool bom)
{
    size_t length = 0;
    const wxCharBuffer bytes = wxMBConvUTF16LE().cWC2MB(text.c_str(), text.size(), &length);
    return (bom ? std::string("\xFF\xFE") : std::string()) + std::string(bytes.data(), length);
}

TEST_F(XmlFiles, Utf16AndEightBitFilesGiveTheSameTree)
{
    const std::wstring text = L"<?xml version=\"1.0\"?>\r\n<device a=\"caf\u00e9 \u20ac\"><p>x</p></device>\r\n";
    const std::string cp1252 = "<?xml version=\"1.0\"?>\r\n<device a=\"caf\xE9 \x80\"><p>x</p></device>\r\n";
    // The second form has no byte-order mark, so the reader must recognise UTF-16 by the content.
    // In the third, the bytes E9 and 80 are "é" and "€" of the code page.
    const std::string encodings[] = {Utf16(text, true), Utf16(text, false), cp1252};
    for (const std::string& bytes : encodings) {
        XmlResults results;
        const XmlNode node = Parse(bytes, results);
        EXPECT_EQ(results.error, lmx::XmlErrorNone);
        EXPECT_EQ(Unformatted(node), L"<device a=\"caf\u00e9 \u20ac\"><p>x</p></device>");
    }
    // UTF-8 is read through the 8-bit code page; only its byte-order mark is known.
    XmlResults results;
    // The mark is dropped, but the two bytes C3 A9 of one "é" are still read as two characters.
    EXPECT_EQ(Unformatted(Parse("\xEF\xBB\xBF<device a=\"\xC3\xA9\"/>", results)), L"<device a=\"\u00c3\u00a9\"/>");
}

// The code page leaves five bytes unassigned; its own conversion reads them as
// U+0081 ... U+009D, and so must this one, or such a file does not open at all.
// UTF-8 files meet them too: "Á", "Í", "Ł" and "”" end in such bytes.
TEST_F(XmlFiles, EveryEightBitByteReads)
{
    const struct {
        const char* name;
        std::string bytes;
        // One character for each byte: the UTF-8 form of the closing quote, E2 80 9D, reads as
        // U+00E2, U+20AC and U+009D.
        const wchar_t* value;
    } cases[] = {
        {"8-bit", "<device a=\"\x81\x8D\x8F\x90\x9D \x80\x9F\xFF\"/>",
         L"\u0081\u008D\u008F\u0090\u009D \u20AC\u0178\u00FF"},
        {"UTF-8 with byte-order mark", "\xEF\xBB\xBF<device a=\"\xC3\x81 \xC3\x8D \xC5\x81 \xE2\x80\x9D\"/>",
         L"\u00C3\u0081 \u00C3\u008D \u00C5\u0081 \u00E2\u20AC\u009D"},
        {"UTF-8 without byte-order mark", "<device a=\"\xC3\x81\"/>", L"\u00C3\u0081"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        XmlResults results;
        const XmlNode node = Parse(c.bytes, results);
        EXPECT_EQ(results.error, lmx::XmlErrorNone);
        EXPECT_EQ(Str(node.GetAttribute(L"a")), c.value);
    }
}

// An 8-bit file is parsed as its bytes, widened only where the tree keeps
// them: every form the parser knows, and every way it fails, must come out as
// from the widened text, with the error at the same line and column.
TEST_F(XmlFiles, AnEightBitFileParsesAsItsWidenedText)
{
    // Twenty attributes go beyond the few that are compared one by one, so the lookup through the
    // set is used on 8-bit text too. One case below repeats a7 as A7.
    std::string manyAttributes = "<device";
    for (int i = 0; i < 20; ++i)
        manyAttributes += " a" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
    const std::string longValue(5000, 'v');
    // Some cases need letter case beyond ASCII: C4 and E4 are the capital and small "ä", so the
    // end tag has to match its start tag and the second attribute counts as a repeat. The long
    // values place the escaped character and the missing closing quote thousands of bytes in.
    const std::string cases[] = {
        "<?xml version=\"1.0\"?>\r\n<device a=\"1\" b='2' flag c=3>text &amp; &#x20AC;<p/></device>",
        "<device n=\"caf\xE9 \x80\x9F\">\xC4\xE9\x81</device>",
        "<\xC4ra x=\"1\"><sub/></\xE4RA>",
        "<device><![CDATA[<raw & \x80>]]><!-- note \xFF --><PRE>a<b</PRE>after</device>",
        "<device a=\"" + longValue + "&lt;\x80" + longValue + "\"/>",
        "<device a=\"" + longValue + "\" b=\"" + longValue,
        manyAttributes + "/>",
        manyAttributes + " A7=\"again\"/>",
        "<device \xC4=\"1\" \xE4=\"2\"/>",
        "<device>\n <p>\n </q>\n</device>",
        "<device>\n <p a=\"&bogus;\"/>\n</device>",
        "<device>\n <p a=\"1/>\n</device>",
        "<device>\n <p>\n</device>",
        "<device></device>\x80\x80<",
        "</device>",
        "<?pi ?>",
        "",
    };
    for (const std::string& bytes : cases) {
        SCOPED_TRACE(bytes.substr(0, 80));
        XmlResults fileResults;
        const XmlNode file = Parse(bytes, fileResults, L"");
        const std::wstring wide = lm::DecodeCp1252(bytes.data(), bytes.size());
        XmlResults textResults;
        const XmlNode text = XmlNode::ParseString(wide.c_str(), wide.size(), nullptr, &textResults);
        // The one deliberate difference: a file without bytes is an error, while an empty text
        // gives the nameless wrapper. There is nothing to compare in that case.
        if (bytes.empty()) {
            EXPECT_EQ(fileResults.error, lmx::XmlErrorNoData);
            continue;
        }
        EXPECT_EQ(fileResults.error, textResults.error);
        EXPECT_EQ(fileResults.line, textResults.line);
        EXPECT_EQ(fileResults.column, textResults.column);
        // Stops here if only one side has a tree, as the comparison below writes both out.
        ASSERT_EQ(file.IsEmpty(), text.IsEmpty());
        if (!text.IsEmpty())
            EXPECT_EQ(Unformatted(file), Unformatted(text));
    }
}

// A file is refused when its text would go beyond the bounds once widened:
// an 8-bit text takes four bytes a character, UTF-16 two bytes a unit. The
// refusal says that the document is too large, not that its form is wrong.
TEST_F(XmlFiles, AFileBeyondTheBoundsIsRefused)
{
    const lmtest::ScopedXmlLimits limits(lmtest::kSmallXmlLimits);
    // The text for the whole result differs from the text for the code alone: the tooLarge flag
    // selects the message about size.
    const std::wstring tooLarge = lmx::XmlNode::GetErrorText(XmlResults{lmx::XmlErrorTooLarge, 0, 0, true});
    EXPECT_NE(tooLarge, lmx::XmlNode::GetErrorText(lmx::XmlErrorTooLarge));
    const size_t wideCharacters = lmtest::kSmallXmlLimits.bytes / sizeof(wchar_t);
    // A third of the bound in bytes is still too much, since each byte widens to four: 300 blanks
    // for a bound of 900 would need 1200. The next row has exactly as many blanks as fit wide, so
    // the 17 characters of the two tags take it over the bound. The UTF-16 file is only about half
    // the bound on disk and is refused for the same reason.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"8-bit, longer than the bound in bytes", "<device>" + std::string(lmtest::kSmallXmlLimits.bytes, ' ') + "</device>"},
        {"8-bit, a third of the bound in bytes", "<device>" + std::string(lmtest::kSmallXmlLimits.bytes / 3, ' ') + "</device>"},
        {"8-bit, just more characters than the bound holds wide", "<device>" + std::string(wideCharacters, ' ') + "</device>"},
        {"UTF-16, just more characters than the bound holds wide",
         Utf16(L"<device>" + std::wstring(wideCharacters, L' ') + L"</device>", true)},
    };
    for (const auto& c : cases) {
        XmlResults results;
        EXPECT_TRUE(Parse(c.bytes, results).IsEmpty()) << c.what;
        EXPECT_EQ(results.error, lmx::XmlErrorTooLarge) << c.what;
        EXPECT_EQ(std::wstring(lmx::XmlNode::GetErrorText(results)), tooLarge) << c.what;
    }
    // Well within the bound in either encoding, a file reads.
    for (const std::string& bytes : {"<device>" + std::string(wideCharacters / 4, ' ') + "</device>",
                                     Utf16(L"<device>" + std::wstring(wideCharacters / 4, L' ') + L"</device>", false)}) {
        XmlResults results;
        EXPECT_FALSE(Parse(bytes, results).IsEmpty());
        EXPECT_EQ(results.error, lmx::XmlErrorNone);
    }
}

// The file is read a piece at a time: a character whose UTF-16 pair parts at
// a piece's end, and a NUL in a later piece, read as from one whole buffer.
TEST_F(XmlFiles, ALongFileReadsAsAWholeOne)
{
    // The pair's first unit stands last in the first piece (64 KiB behind the
    // byte-order mark), or just before or after that.
    for (const size_t before : {size_t(32755), size_t(32756), size_t(32757), size_t(200001)}) {
        // The 11 characters of '<device a="' stand before the value, so with 32756 more the pair
        // starts at unit 32767, the last of the 32768 in a piece. One fewer keeps the pair within
        // the first piece and one more puts it wholly into the second. The largest count lies
        // several pieces further on.
        SCOPED_TRACE(before);
        const std::wstring value = std::wstring(before, L'x') + L"\U0001F600y";
        // Both files go on behind a NUL with another tag, which must not be read. The lengths 6
        // and 5 are given explicitly because a string built from the bare literal would end at
        // that NUL.
        const struct {
            std::string bytes;
            std::wstring value;
        } cases[] = {
            {Utf16(L"<device a=\"" + value + L"\"/>", true) + std::string("\0\0<x/>", 6), value},
            {"<device a=\"" + std::string(before, 'x') + "\x80y\"/>" + std::string("\0<x/>", 5),
             std::wstring(before, L'x') + L"\u20ACy"},
        };
        for (const auto& c : cases) {
            XmlResults results;
            const XmlNode node = Parse(c.bytes, results);
            EXPECT_EQ(results.error, lmx::XmlErrorNone);
            // Compared as a plain truth value, so that a failure does not print hundreds of
            // thousands of characters.
            EXPECT_TRUE(Str(node.GetAttribute(L"a")) == c.value);
        }
    }
}

TEST_F(XmlFiles, FileErrors)
{
    XmlResults results;
    EXPECT_TRUE(Parse("", results).IsEmpty());
    EXPECT_EQ(results.error, lmx::XmlErrorNoData);
    EXPECT_TRUE(XmlNode::ParseFile(wxString::FromUTF8(dir.File("missing.xml")), L"", &results).IsEmpty());
    EXPECT_EQ(results.error, lmx::XmlErrorFileNotFound);
    // A folder exists but is no file to read; it has to give the same error as a missing file, not
    // that of an empty one.
    EXPECT_TRUE(XmlNode::ParseFile(wxString::FromUTF8(dir.Path()), L"", &results).IsEmpty());
    EXPECT_EQ(results.error, lmx::XmlErrorFileNotFound);
}

// A lone surrogate is no character: it is written, and read, as U+FFFD, so that
// every file the program writes opens again (also those an earlier version wrote).
TEST_F(XmlFiles, LoneSurrogatesBecomeTheReplacementCharacter)
{
    // The surrogates are added as numbers because C++ does not allow them as universal character
    // names in a literal.
    const std::wstring lone = std::wstring(L"a") + wchar_t(0xD800) + L"b" + wchar_t(0xDC00);
    XmlNode device = XmlNode::CreateTopNode(L"device");
    device.AddAttribute(L"v", lone.c_str());
    device.AddText(lone.c_str());
    const wxString path = wxString::FromUTF8(dir.File("out.xml"));
    ASSERT_EQ(device.SaveFile(path, false), lmx::XmlErrorNone);
    // SaveFile puts the declaration and a line break in front even when the layout is unformatted.
    // The replacement character appears in the file itself, so reading it back does not have to
    // repair anything.
    EXPECT_EQ(lmtest::ReadFileBytes(dir.File("out.xml")),
              Utf16(L"<?xml version=\"1.0\" encoding=\"utf-16\"?>\n<device v=\"a\uFFFDb\uFFFD\">a\uFFFDb\uFFFD</device>",
                    true));
    XmlResults results;
    const XmlNode back = XmlNode::ParseFile(path, L"device", &results);
    EXPECT_EQ(results.error, lmx::XmlErrorNone);
    EXPECT_EQ(Str(back.GetText(0)), L"a\uFFFDb\uFFFD");

    // A file that holds one reads too.
    EXPECT_FALSE(Parse(Utf16(L"<device/>", true) + std::string("\x00\xD8", 2), results).IsEmpty());
    EXPECT_EQ(results.error, lmx::XmlErrorNone);
}

// Entities read as whole characters and are written as such: a wide one as a
// UTF-16 pair, a lone surrogate as U+FFFD, the same way the file reads back.
TEST_F(XmlFiles, WideAndSurrogateEntitiesReadWholeAndWriteBack)
{
    // The attribute has a whole character followed by a lone high surrogate; the text has a pair
    // in two entities followed by a lone low one. Each lone unit becomes one replacement character
    // without affecting its neighbour.
    const XmlNode read = XmlNode::ParseString(L"<device v=\"&#x1F600;&#xD800;\">&#xD83D;&#xDE00;&#xDC00;</device>", L"device");
    ASSERT_FALSE(read.IsEmpty());
    EXPECT_EQ(Str(read.GetAttribute(L"v")), L"\U0001F600\uFFFD");
    EXPECT_EQ(Str(read.GetText(0)), L"\U0001F600\uFFFD");
    const wxString path = wxString::FromUTF8(dir.File("wide.xml"));
    ASSERT_EQ(read.SaveFile(path, false), lmx::XmlErrorNone);
    EXPECT_EQ(lmtest::ReadFileBytes(dir.File("wide.xml")),
              Utf16(L"<?xml version=\"1.0\" encoding=\"utf-16\"?>\n<device v=\"\U0001F600\uFFFD\">\U0001F600\uFFFD</device>",
                    true));
    XmlResults results;
    const XmlNode back = XmlNode::ParseFile(path, L"device", &results);
    EXPECT_EQ(results.error, lmx::XmlErrorNone);
    EXPECT_EQ(Str(back.GetText(0)), L"\U0001F600\uFFFD");
}

TEST_F(XmlFiles, SaveWritesUtf16WithDeclarationAndReadsBack)
{
    XmlNode device = XmlNode::CreateTopNode(L"device");
    device.AddAttribute(L"v", L"\U0001F600\"\r");
    const wxString path = wxString::FromUTF8(dir.File("out.xml"));
    ASSERT_EQ(device.SaveFile(path, true), lmx::XmlErrorNone);
    // The quote and the carriage return are escaped inside the value, and the formatted layout
    // ends the file with a line break, which the unformatted one does not.
    EXPECT_EQ(lmtest::ReadFileBytes(dir.File("out.xml")),
              Utf16(L"<?xml version=\"1.0\" encoding=\"utf-16\"?>\n<device v=\"\U0001F600&#34;&#13;\"/>\n", true));
    XmlResults results;
    const XmlNode back = XmlNode::ParseFile(path, L"device", &results);
    EXPECT_EQ(results.error, lmx::XmlErrorNone);
    EXPECT_EQ(Str(back.GetAttribute(L"v")), L"\U0001F600\"\r");

    // A declaration writes no second declaration line.
    const XmlNode decl = XmlNode::ParseString(L"<?xml version=\"1.0\"?><device/>", nullptr);
    ASSERT_EQ(decl.SaveFile(path, false), lmx::XmlErrorNone);
    EXPECT_EQ(lmtest::ReadFileBytes(dir.File("out.xml")), Utf16(L"<?xml version=\"1.0\"?><device/>", true));
}

TEST_F(XmlFiles, FailedSaveKeepsTheOldFileAndLeavesNoTemporaryFile)
{
    const std::string path = dir.File("keep.xml");
    const std::string old = "old content that must survive";
    lmtest::WriteFileBytes(path, old);
    XmlNode big = XmlNode::CreateTopNode(L"device");
    // 5000 characters take 10000 bytes in UTF-16, far beyond the 100 permitted below, so the save
    // fails while writing and not while opening.
    big.AddText(std::wstring(5000, L'x').c_str());
    {
        // The limit holds only within this block, so it no longer applies to the checks and the
        // second save that follow.
        lmtest::FileSizeLimit limit(100);
        EXPECT_EQ(big.SaveFile(wxString::FromUTF8(path), true), lmx::XmlErrorFileWrite);
    }
    EXPECT_EQ(lmtest::ReadFileBytes(path), old);
    // The old file is intact and stands alone in the folder, so whatever the failed save had begun
    // to write has been removed.
    EXPECT_EQ(lmtest::FolderEntries(dir.Path()), std::vector<std::string>{"keep.xml"});

    // A folder that does not exist fails earlier, when the file is opened, and has a code of its
    // own.
    EXPECT_EQ(big.SaveFile(wxString::FromUTF8(dir.File("no/such/folder.xml")), true), lmx::XmlErrorFileOpenForWriting);
}

TEST_F(XmlFiles, OpenFileReportsTheErrorAndReturnsToTheCaller)
{
    // Has to exist before the call, since OpenFile reports a failure as a message in addition to
    // filling in the results.
    lmtest::MessageRecorder recorder;
    lmtest::WriteFileBytes(dir.File("f.xml"), "<motor/>");
    XmlResults results;
    const wxString path = wxString::FromUTF8(dir.File("f.xml"));
    EXPECT_TRUE(XmlNode::OpenFile(path, L"device", &results).IsEmpty());
    EXPECT_EQ(results.error, lmx::XmlErrorFirstTagNotFound);
    ASSERT_EQ(recorder.Count(), 1u);
    EXPECT_EQ(recorder.Messages()[0].caption, wxT("XML Parsing error"));
    // The position is 0, 0 because a missing first tag has no place in the text. The message names
    // the expected tag as the caller gave it.
    EXPECT_EQ(recorder.LastMessage(), wxT("XML Parsing error inside file '") + path +
                                          wxT("'.\nError: First Tag not found\nAt line 0, column 0.\n"
                                              "First Tag should be 'device'.\n"));
    EXPECT_FALSE(XmlNode::OpenFile(path, L"motor").IsEmpty());
    // The second open succeeded and added no message, so the count is still 1.
    EXPECT_EQ(recorder.Count(), 1u);
}

TEST(XmlErrors, TextsOfTheCodes)
{
    EXPECT_EQ(Str(XmlNode::GetErrorText(0)), L"No error");
    EXPECT_EQ(Str(XmlNode::GetErrorText(14)), L"Error: Unknown character entity");
    EXPECT_EQ(Str(XmlNode::GetErrorText(21)), L"Error: Base64 decode output buffer is too small");
    // The known codes end at 21. One past them and one below 0 must both give the fallback text
    // and not read outside the table.
    EXPECT_EQ(Str(XmlNode::GetErrorText(22)), L"Unknown");
    EXPECT_EQ(Str(XmlNode::GetErrorText(-1)), L"Unknown");
}

struct Base64Case {
    const wchar_t* text;
    // What was decoded up to the error. Truncated text still gives its complete bytes, while an
    // illegal character gives none at all.
    const char* bytes;
    lmx::XmlError error;
};

class XmlBase64Decode : public testing::TestWithParam<Base64Case> {};

TEST_P(XmlBase64Decode, DecodesOrReports)
{
    const Base64Case& c = GetParam();
    lmx::XmlBase64 coder;
    int32_t size = -1;
    lmx::XmlError error = lmx::XmlErrorNone;
    const uint8_t* bytes = coder.ToBytes(c.text, &size, &error);
    EXPECT_EQ(error, c.error);
    // The bytes are taken by their count, not up to a NUL, and a null result becomes an empty
    // string so that it can be compared with the expected "".
    const std::string got = bytes ? std::string(reinterpret_cast<const char*>(bytes), size) : std::string();
    EXPECT_EQ(got, c.bytes);
}

// Four characters carry 24 bits: T, W, F and u are 19, 22, 5 and 46, which together make the bytes
// of "Man". In "TWFuTQ" the last two characters hold 12 bits, enough for one more byte, yet the
// missing padding is reported. Blanks and line breaks are skipped anywhere. U+0141 has the low
// byte of "A" and must still be refused.
INSTANTIATE_TEST_SUITE_P(Xml, XmlBase64Decode,
                         testing::Values(Base64Case{L"TWFu", "Man", lmx::XmlErrorNone},
                                         Base64Case{L"TW E=", "Ma", lmx::XmlErrorNone},
                                         Base64Case{L"TQ==", "M", lmx::XmlErrorNone},
                                         Base64Case{L" T W\tF u\r\nTQ==", "ManM", lmx::XmlErrorNone},
                                         Base64Case{L"TWFuT", "Man", lmx::XmlErrorBase64Truncated},
                                         Base64Case{L"TWFuTQ", "ManM", lmx::XmlErrorBase64Truncated},
                                         Base64Case{L"TW-u", "", lmx::XmlErrorBase64IllegalChar},
                                         Base64Case{L"TW\u0141u", "", lmx::XmlErrorBase64IllegalChar},
                                         Base64Case{L"", "", lmx::XmlErrorNone}));

TEST(XmlBase64, EncodesWithOptionalLineBreaksAndRoundTrips)
{
    lmx::XmlBase64 coder;
    EXPECT_EQ(Str(coder.ToText(reinterpret_cast<const uint8_t*>("Man"), 3, false)), L"TWFu");
    EXPECT_EQ(Str(coder.ToText(reinterpret_cast<const uint8_t*>("Ma"), 2, false)), L"TWE=");
    EXPECT_EQ(Str(coder.ToText(reinterpret_cast<const uint8_t*>("M"), 1, false)), L"TQ==");

    uint8_t bytes[200];
    // 37 is odd, so the products differ modulo 256 and the 200 bytes are all distinct; a byte
    // moved or lost would show.
    for (int i = 0; i < 200; ++i)
        bytes[i] = static_cast<uint8_t>(i * 37);
    const std::wstring text = coder.ToText(bytes, 200, true);
    EXPECT_EQ(text.find(L'\n'), 72u);
    // 200 bytes make 67 groups of up to three, each written as four characters: 268. A break
    // follows each full 72 of them, which gives 3.
    EXPECT_EQ(text.size(), 268u + 3u);
    EXPECT_LE(static_cast<int32_t>(text.size()), lmx::XmlBase64::TextLength(200, true));

    lmx::XmlError error = lmx::XmlErrorNone;
    EXPECT_EQ(lmx::XmlBase64::ByteCount(text.c_str(), &error), 200);
    EXPECT_EQ(error, lmx::XmlErrorNone);
    uint8_t back[200];
    int32_t written = 0;
    ASSERT_TRUE(lmx::XmlBase64::ToBytes(text.c_str(), back, 200, &error, &written));
    EXPECT_EQ(written, 200);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(back), 200), std::string(reinterpret_cast<char*>(bytes), 200));
    // One byte too little has to be refused with a code of its own instead of writing past the end
    // of the buffer.
    EXPECT_FALSE(lmx::XmlBase64::ToBytes(text.c_str(), back, 199, &error));
    EXPECT_EQ(error, lmx::XmlErrorBase64BufferTooSmall);

    // The count is still given when the padding is missing: three characters hold 18 bits, so two
    // whole bytes, and the error tells that the length is no multiple of four.
    EXPECT_EQ(lmx::XmlBase64::ByteCount(L"TWE", &error), 2);
    EXPECT_EQ(error, lmx::XmlErrorBase64Length);
    // TextLength is the room to provide, not the exact length of the text: it asks for 5 even
    // without any bytes, and for 74 where 54 bytes give 72 characters, one full line.
    EXPECT_EQ(lmx::XmlBase64::TextLength(0, false), 5);
    EXPECT_EQ(lmx::XmlBase64::TextLength(54, true), 74);
}

} // namespace
