/*
 * Checks that XML text comes out in one fixed layout, whether a node tree is written or a writer
 * is driven by direct calls. The tree cases parse or build a small tree and compare its formatted
 * and unformatted text. The stream cases send start, attribute, text and end calls to a writer and
 * compare what it gathered. The last test joins both ways: a tree element is written but left
 * open, takes streamed content, and has to equal the tree that holds the same child itself.
 */
#include "common.wx/lmxxmlparser.h"
#include "common.wx/lmxxmlwriter.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <functional>
#include <string>

using lmx::XmlNode;
using lmx::XmlWriter;

namespace {

// A null result becomes "(absent)", so a failure tells it apart from an empty text. The string is
// built from the reported length, which checks that length along with the characters.
std::wstring Written(const XmlNode& node, bool formatted)
{
    int32_t length = 0;
    const lmx::XmlOwnedText text = node.CreateText(formatted, &length);
    return text ? std::wstring(text.get(), static_cast<size_t>(length)) : std::wstring(L"(absent)");
}

// A parse error is recorded as a failure, with the input as its message, but the node is still
// returned and the test goes on.
XmlNode Parsed(const wchar_t* text)
{
    lmx::XmlResults results;
    XmlNode node = XmlNode::ParseString(text, nullptr, &results);
    EXPECT_EQ(results.error, lmx::XmlErrorNone) << text;
    return node;
}

// Built by calls, so that AddText itself receives the empty string; the expected <a/> shows that
// it adds no content.
XmlNode OnlyEmptyText()
{
    XmlNode node = XmlNode::CreateTopNode(L"a");
    node.AddText(L"");
    return node;
}

XmlNode EmptyTextThenChild()
{
    XmlNode node = OnlyEmptyText();
    node.AddChild(L"b");
    return node;
}

// The flag true makes the top node a declaration, written as <?pi?> without an end tag, so its
// content follows at the outer level.
XmlNode DeclarationWithText(bool andChild)
{
    XmlNode node = XmlNode::CreateTopNode(lmx::XmlCopyText(L"pi"), true);
    node.AddText(L"t");
    if (andChild)
        node.AddChild(L"c");
    return node;
}

// The tree is a function rather than a node, so it is built inside the loop and a parse failure
// there carries the case name.
struct LayoutCase {
    const char* name;
    std::function<XmlNode()> tree;
    const wchar_t* formatted;
    const wchar_t* unformatted;
};

// The layout every written file has: one element per line, one blank per
// level, a lone text on its element's line, other content on lines of its own.
TEST(XmlWriterLayout, TreesAreWrittenInTheFilesLayout)
{
    // A raw section is not a lone text: it gets its own line even as the only content. Under a
    // declaration or nameless wrapper, elements start at column 0, but texts and comments beside
    // them are indented by one blank. A declaration's single text follows on the next line without
    // a line feed at its end.
    const LayoutCase cases[] = {
        {"attributes with and without value, empty and text-only children",
         [] { return Parsed(L"<r a=\"1\" b><x/><y k=\"v\">t</y></r>"); },
         L"<r a=\"1\" b>\n <x/>\n <y k=\"v\">t</y>\n</r>\n", L"<r a=\"1\" b><x/><y k=\"v\">t</y></r>"},
        {"text after a child", [] { return Parsed(L"<a><b/>t</a>"); }, L"<a>\n <b/>\n t\n</a>\n",
         L"<a><b/>t</a>"},
        {"texts around a comment", [] { return Parsed(L"<a>x<!--c-->y</a>"); }, L"<a>\n x\n <!--c-->\n y\n</a>\n",
         L"<a>x<!--c-->y</a>"},
        {"nesting three levels", [] { return Parsed(L"<a><b><c>z</c></b></a>"); },
         L"<a>\n <b>\n  <c>z</c>\n </b>\n</a>\n", L"<a><b><c>z</c></b></a>"},
        {"a raw section alone", [] { return Parsed(L"<a><b><![CDATA[q]]></b></a>"); },
         L"<a>\n <b>\n  <![CDATA[q]]>\n </b>\n</a>\n", L"<a><b><![CDATA[q]]></b></a>"},
        {"declaration holding the document", [] { return Parsed(L"<?xml version=\"1.0\"?><d><e>v</e></d>"); },
         L"<?xml version=\"1.0\"?>\n<d>\n <e>v</e>\n</d>\n", L"<?xml version=\"1.0\"?><d><e>v</e></d>"},
        {"nameless wrapper of a comment and an element", [] { return Parsed(L"<!-- c --><device/>"); },
         L" <!-- c -->\n<device/>\n", L"<!-- c --><device/>"},
        {"blanks at the ends of a lone text", [] { return Parsed(L"<n>&#32;a&#32;</n>"); },
         L"<n>&#32;a&#32;</n>\n", L"<n>&#32;a&#32;</n>"},
        {"an empty text is not kept", OnlyEmptyText, L"<a/>\n", L"<a/>"},
        {"an empty text before a child", EmptyTextThenChild, L"<a>\n <b/>\n</a>\n", L"<a><b/></a>"},
        {"declaration with one text", [] { return DeclarationWithText(false); }, L"<?pi?>\nt", L"<?pi?>t"},
        {"declaration with a text and a child", [] { return DeclarationWithText(true); }, L"<?pi?>\n t\n<c/>\n",
         L"<?pi?>t<c/>"},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        const XmlNode tree = c.tree();
        EXPECT_EQ(Written(tree, true), c.formatted);
        EXPECT_EQ(Written(tree, false), c.unformatted);
        // CreateString without arguments has to give the formatted form.
        EXPECT_EQ(tree.CreateString(), wxString(c.formatted));
    }
}

// Holds the formatted result only; the unformatted form of streamed content is covered by the open
// element test below.
struct StreamCase {
    const char* name;
    std::function<void(XmlWriter&)> write;
    const wchar_t* formatted;
};

// Written straight from other data, the same calls give the layout above;
// calls out of place write nothing rather than broken text.
TEST(XmlWriterStream, CallsGiveTheFilesLayout)
{
    // Each expected text depends on the exact order of calls, as the writer cannot know at a start
    // tag whether content will follow.
    const StreamCase cases[] = {
        {"elements, attributes and a lone text",
         [](XmlWriter& w) {
             w.StartElement(L"r");
             w.Attribute(L"a", L"1");
             // A null value writes the bare name b, whereas an empty or null name drops the
             // attribute altogether.
             w.Attribute(L"b", nullptr);
             w.Attribute(L"", L"nameless");
             w.Attribute(nullptr, L"nameless");
             w.StartElement(L"x");
             w.EndElement();
             w.StartElement(L"y");
             w.Attribute(L"k", L"v \"q\"");
             w.Text(L"t");
             w.EndElement();
             w.EndElement();
         },
         L"<r a=\"1\" b>\n <x/>\n <y k=\"v &#34;q&#34;\">t</y>\n</r>\n"},
        {"a text followed by more content gets its own line",
         [](XmlWriter& w) {
             // Whether this text stays on the line of <a> is settled by the next call: the comment
             // that follows moves it to a line of its own. Its leading blank is written as &#32;
             // so that it stands apart from the indentation.
             w.StartElement(L"a");
             w.Text(L" t<");
             w.ClearSection(L"<!--", L"c", L"-->");
             w.Text(L"u");
             w.EndElement();
         },
         L"<a>\n &#32;t&lt;\n <!--c-->\n u\n</a>\n"},
        {"an empty lone text keeps the end tag",
         [](XmlWriter& w) {
             // Here even an empty text counts as content, giving <a></a> and not <a/>. The null
             // text in b leaves no trace once a child follows.
             w.StartElement(L"a");
             w.Text(L"");
             w.EndElement();
             w.StartElement(L"b");
             w.Text(nullptr);
             w.StartElement(L"c");
             w.EndElement();
             w.EndElement();
         },
         L"<a></a>\n<b>\n <c/>\n</b>\n"},
        {"attributes after content and ends with nothing open are dropped",
         [](XmlWriter& w) {
             // Nothing is open yet, so this end is ignored, as is the surplus one at the bottom.
             // The late attribute comes after b has closed, when the start tag of a is already
             // complete.
             w.EndElement();
             w.StartElement(L"a");
             w.StartElement(L"b");
             w.EndElement();
             w.Attribute(L"late", L"1");
             w.EndElement();
             w.EndElement();
         },
         L"<a>\n <b/>\n</a>\n"},
        {"declaration and nameless group hold content at their own level",
         [](XmlWriter& w) {
             w.StartElement(L"xml", true);
             w.Attribute(L"version", L"1.0");
             // A null name opens a group that writes no tag and takes no attributes, yet it counts
             // as open until EndAll closes it.
             w.StartElement(nullptr);
             w.Attribute(L"ignored", L"1");
             w.StartElement(L"d");
             w.EndAll();
         },
         L"<?xml version=\"1.0\"?>\n<d/>\n"},
        {"an empty declaration closes its tag",
         [](XmlWriter& w) {
             w.StartElement(L"pi", true);
             w.EndElement();
         },
         L"<?pi?>\n"},
        {"names are the writer's own: a caller may reuse or free its text at once",
         [](XmlWriter& w) {
             // The buffer holds five characters and the zero, so each replacement of five letters
             // fits. The end tags must still read outer and inner after the buffer has changed
             // twice.
             wchar_t name[] = L"outer";
             w.StartElement(name);
             std::wcscpy(name, L"inner");
             w.StartElement(nullptr);
             w.StartElement(name);
             std::wcscpy(name, L"gone!");
             // Longer than a short text's inline room, so it lives on the heap.
             w.StartElement(std::wstring(24, L'n').c_str());
             w.Text(L"t");
             w.EndElement();
             // The temporary string is gone after this statement, so the name must not be read
             // through its pointer later.
             w.StartElement(std::wstring(L"sibling").c_str());
             w.EndAll();
         },
         L"<outer>\n <inner>\n  <nnnnnnnnnnnnnnnnnnnnnnnn>t</nnnnnnnnnnnnnnnnnnnnnnnn>\n"
         L"  <sibling/>\n </inner>\n</outer>\n"},
    };
    for (const StreamCase& c : cases) {
        SCOPED_TRACE(c.name);
        XmlWriter writer(true);
        c.write(writer);
        EXPECT_EQ(writer.OpenCount(), 0);
        EXPECT_EQ(std::wstring(writer.GetText()), c.formatted);
    }
}

// A tree's element left open takes streamed content exactly where the tree's
// own child of the same content would stand.
TEST(XmlWriterStream, OpenTreeElementTakesStreamedContent)
{
    for (bool formatted : {false, true}) {
        XmlNode device = XmlNode::CreateTopNode(L"Device");
        device.AddAttribute(L"type", L"x & y");
        device.AddChild(L"first").AddText(L"1");

        XmlWriter writer(formatted);
        // Writes the start tag, the attribute and the child "first", but no end tag, hence one
        // open element.
        device.WriteOpenTo(writer);
        EXPECT_EQ(writer.OpenCount(), 1);
        writer.StartElement(L"streamed");
        writer.Attribute(L"n", L"2");
        writer.EndAll();

        // Added to the tree only after the streaming, so the writer's text cannot already contain
        // it.
        device.AddChild(L"streamed").AddAttribute(L"n", L"2");
        size_t length = 0;
        const lmx::XmlOwnedText taken = writer.TakeText(&length);
        EXPECT_EQ(std::wstring(taken.get(), length), Written(device, formatted));
        // Reading up to the first zero must give the same length as the one reported.
        EXPECT_EQ(std::wstring(taken.get()).size(), length) << "zero-terminated";
        EXPECT_TRUE(writer.GetText().empty());
        // After TakeText the writer is empty and can be used again, starting at the outermost
        // level.
        writer.StartElement(L"again");
        writer.EndElement();
        EXPECT_EQ(std::wstring(writer.GetText()), formatted ? L"<again/>\n" : L"<again/>");
    }
    XmlWriter none(true);
    // A default node has nothing to write and must not leave an element open either.
    XmlNode().WriteOpenTo(none);
    XmlNode().WriteTo(none);
    EXPECT_EQ(none.OpenCount(), 0);
    EXPECT_TRUE(none.GetText().empty());
}

} // namespace
