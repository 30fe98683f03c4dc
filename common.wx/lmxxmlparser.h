// The system's own XML document library: a tree of reference-counted elements,
// a tolerant parser for wide text, an indenting writer, UTF-16 / 8-bit file
// reading, UTF-16 file writing and a small base64 coder.
//
// Element and attribute names are compared without regard to case everywhere.
// Texts are wide, zero-terminated; an "absent" text is a null pointer. Texts
// handed out point into the tree and stay valid until that item is changed or
// the element is freed.
#pragma once

#include <wx/string.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace lmx {

// A wide text owned by the tree. The adopting forms of the editing operations
// take one of these and keep it; the other forms copy what they are given.
using XmlOwnedText = std::unique_ptr<wchar_t[]>;

// A copy of n characters (or of the whole zero-terminated text when n is npos);
// null for a null text.
XmlOwnedText XmlCopyText(const wchar_t* text, size_t n = std::wstring::npos);

enum XmlError : int32_t {
    XmlErrorNone = 0,
    XmlErrorUnmatchedEndTag = 1,           // not fatal: the tree survives
    XmlErrorNoData = 2,
    XmlErrorFirstTokenNotStartTag = 3,
    XmlErrorMissingStartTagName = 4,
    XmlErrorMissingEndTagName = 5,
    XmlErrorUnmatchedQuote = 6,
    XmlErrorEndTagClosesNothing = 7,
    XmlErrorUnmatchedClearTagEnd = 8,
    XmlErrorUnexpectedToken = 9,
    XmlErrorInvalidTag = 10,
    XmlErrorNoElements = 11,
    XmlErrorFileNotFound = 12,
    XmlErrorFirstTagNotFound = 13,
    XmlErrorUnknownEntity = 14,
    XmlErrorCharConversion = 15,
    XmlErrorFileOpenForWriting = 16,
    XmlErrorFileWrite = 17,
    XmlErrorBase64Length = 18,             // warning
    XmlErrorBase64IllegalChar = 19,
    XmlErrorBase64Truncated = 20,          // warning
    XmlErrorBase64BufferTooSmall = 21,
};

// The kind of a content item; also the low two bits of a content-order entry.
enum XmlContentKind : int32_t {
    XmlKindChild = 0,
    XmlKindAttribute = 1,
    XmlKindText = 2,
    XmlKindClearSection = 3,
    XmlKindNone = 4,
};

// Deeper nesting than this is refused with XmlErrorUnexpectedToken: real
// documents are a handful of levels deep, and the parser, writer and
// destructor recurse once per level.
constexpr int32_t kXmlMaxDepth = 1000;

// A document too large to read is refused with the same code as too deep a
// nesting: its text, its tree or what a streamed reader took from it went
// beyond XmlLimits, or memory ran out while it was read.
constexpr XmlError XmlErrorTooLarge = XmlErrorUnexpectedToken;
// A start tag that names one attribute twice is refused with this code: a
// reader would take one of the values and silently drop the other.
constexpr XmlError XmlErrorRepeatedAttribute = XmlErrorInvalidTag;

// What reading one document may take.
struct XmlLimits {
    // Items of the tree (elements, attributes, texts, clear sections) and
    // tags that a streamed reader takes.
    uint64_t nodes;
    // The text as wide characters, the tree and what a streamed reader keeps.
    uint64_t bytes;
};

// The largest documents the program writes: a device file with 3,000
// parameters and a full recording of the oscilloscope (393216 records of 4
// channels, one sample attribute of 33.4 million characters) is read within
// 285 MB, text and tree; its parameter list of 20 properties a parameter has
// 250,000 items. The bounds stand well above both (a list ten times that
// size still reads), and far below the gigabytes that a file of a few
// hundred kilobytes inflated to before: a file at the bounds is read within
// about 640 MB, a file beyond them refused before it takes much more.
constexpr XmlLimits kXmlDefaultLimits = {4000000, uint64_t(640) << 20};

// The bounds every parse applies; kXmlDefaultLimits unless changed. Tests
// lower them to try the bounds with small documents.
XmlLimits GetXmlLimits();
void SetXmlLimits(const XmlLimits& limits);

// A view of one attribute; the value is absent for an attribute written without "=".
struct XmlAttribute {
    const wchar_t* name = nullptr;
    const wchar_t* value = nullptr;
};

// A raw section (comment, CDATA, DOCTYPE, PRE, Script), written back unchanged.
struct XmlClearSection {
    const wchar_t* value = nullptr;
    const wchar_t* openingTag = nullptr;
    const wchar_t* closingTag = nullptr;
};

struct XmlResults {
    XmlError error = XmlErrorNone;
    int32_t line = 0;
    int32_t column = 0;
    // The error is XmlErrorTooLarge for the document's size, not its form:
    // its text says so (see GetErrorText).
    bool tooLarge = false;
};

struct XmlElement;
struct XmlContentItem;
class XmlWriter;
class XmlStreamedContent;
class XmlTokenizer;

// A handle to an element, or the empty handle. Copies share the element.
class XmlNode {
public:
    XmlNode() = default;
    XmlNode(const XmlNode& other);
    XmlNode(XmlNode&& other) noexcept;
    XmlNode& operator=(const XmlNode& other);
    XmlNode& operator=(XmlNode&& other) noexcept;
    ~XmlNode();

    bool operator==(const XmlNode& other) const { return m_element == other.m_element; }
    bool operator!=(const XmlNode& other) const { return m_element != other.m_element; }

    // Parsing. expectedRoot may be null or empty; results may be null.
    // streamed (may be null) reads the content of its element straight from
    // the text; it keeps what it read only when the parse succeeds and that
    // element is the root's first child of its name, and the text is parsed
    // once more without it otherwise, so the result is always the one
    // without streaming, less the streamed content.
    static XmlNode ParseString(const wchar_t* text, const wchar_t* expectedRoot = nullptr,
                               XmlResults* results = nullptr, XmlStreamedContent* streamed = nullptr);
    // The same for a text whose length is known (it holds no NUL before it):
    // a large document is not scanned once more for its end.
    static XmlNode ParseString(const wchar_t* text, size_t length, const wchar_t* expectedRoot,
                               XmlResults* results = nullptr, XmlStreamedContent* streamed = nullptr);
    static XmlNode ParseString(const wxString& text, const wxString& expectedRoot,
                               XmlResults* results = nullptr);
    // Reads a file in UTF-16LE (byte-order mark FF FE) or Windows-1252
    // (an UTF-8 byte-order mark is skipped) and parses it.
    static XmlNode ParseFile(const wxString& fileName, const wxString& expectedRoot,
                             XmlResults* results = nullptr);
    // ParseFile that also shows the "XML Parsing error" box on failure. It
    // returns the empty handle then and leaves ending the program to the caller.
    static XmlNode OpenFile(const wxString& fileName, const wxString& expectedRoot,
                            XmlResults* results = nullptr);
    static const wchar_t* GetErrorText(int32_t error);
    // The text of the results' error; a refusal for size says that the
    // document is too large, whatever its code.
    static const wchar_t* GetErrorText(const XmlResults& results);

    static XmlNode CreateTopNode(const wchar_t* name);
    static XmlNode CreateTopNode(XmlOwnedText name, bool declaration);

    // Writing: indented text without XML declaration.
    // The element and everything in it, at the writer's position.
    void WriteTo(XmlWriter& writer) const;
    // The start tag and the content, leaving the element open for more
    // content until the writer's EndElement.
    void WriteOpenTo(XmlWriter& writer) const;
    wxString CreateString() const;
    // Newly allocated text and its length in characters; null and 0 for the empty handle.
    XmlOwnedText CreateText(bool formatted, int32_t* length = nullptr) const;
    // UTF-16LE with byte-order mark and XML declaration, replacing the file
    // only once it is completely written.
    XmlError SaveFile(const wxString& fileName, bool formatted) const;

    // Reading the tree.
    // The bytes the parsed document that holds the element takes; 0 for an
    // element made by editing. A reader that builds objects from the tree
    // has what the bounds leave beside it.
    uint64_t GetDocumentBytes() const;
    const wchar_t* GetName() const;
    XmlNode GetParent() const;
    bool IsDeclaration() const;
    bool IsEmpty() const { return m_element == nullptr; }
    int32_t CountChildNodes() const;
    int32_t CountChildNodes(const wchar_t* name) const;
    int32_t CountTexts() const;
    int32_t CountClearSections() const;
    int32_t GetAttributeCount() const;
    int32_t CountContent() const;

    XmlNode GetChildNode(int32_t index) const;
    // The next child of that name from *position on; *position moves behind it.
    XmlNode GetChildNode(const wchar_t* name, int32_t* position = nullptr) const;
    XmlNode GetChildNode(const wchar_t* name, int32_t index) const;
    // Like GetChildNode(name, position), restricted to children that have the
    // attribute (with that value, case-insensitively, when value is not null).
    XmlNode FindChildByAttribute(const wchar_t* name, const wchar_t* attributeName,
                                 const wchar_t* attributeValue, int32_t* position = nullptr) const;

    const wchar_t* GetAttribute(const wchar_t* name, int32_t* position = nullptr) const;
    const wchar_t* GetAttribute(const wchar_t* name, int32_t index) const;
    bool HasAttribute(const wchar_t* name) const;
    XmlAttribute GetAttributeEntry(int32_t index) const;
    const wchar_t* GetAttributeName(int32_t index) const;
    const wchar_t* GetAttributeValue(int32_t index) const;

    const wchar_t* GetText(int32_t index) const;
    XmlClearSection GetClearSection(int32_t index) const;
    // Attributes first (0 .. count-1), then the content in document order.
    XmlContentItem GetContentItem(int32_t index) const;

    // Content-order positions; -1 when there is none of that kind.
    int32_t TextOrderIndex(int32_t index) const;
    int32_t TextOrderIndex(const wchar_t* text = nullptr) const;
    int32_t ClearSectionOrderIndex(int32_t index) const;
    int32_t ClearSectionOrderIndex(const wchar_t* value = nullptr) const;
    int32_t ChildOrderIndex(int32_t index) const;
    int32_t ChildOrderIndex(const XmlNode& child) const;
    int32_t ChildOrderIndex(const wchar_t* name, int32_t index) const;

    // Editing. A content position that is negative or past the end appends.
    XmlNode AddChild(const wchar_t* name);
    XmlNode AddChild(const wchar_t* name, bool declaration, int32_t position);
    XmlNode AddChild(XmlOwnedText name, bool declaration, int32_t position);
    bool AdoptChild(XmlNode node, int32_t position = -1);
    // An attribute keeps its name and value in one allocation, so it always copies.
    XmlAttribute AddAttribute(const wchar_t* name, const wchar_t* value);
    bool AddText(const wchar_t* text, int32_t position = -1);
    bool AddText(XmlOwnedText text, int32_t position = -1);
    // The tags select a row of the clear-tag table by the opening tag; an
    // unknown opening tag makes a CDATA section.
    bool AddClearSection(const wchar_t* value, const wchar_t* openingTag, const wchar_t* closingTag,
                         int32_t position = -1);
    bool AddClearSection(XmlOwnedText value, const wchar_t* openingTag, const wchar_t* closingTag,
                         int32_t position = -1);
    void SetName(const wchar_t* name);
    void SetName(XmlOwnedText name);

    // The attribute is found by index, by an entry handed out before, or by
    // its name; a new name is set when one is given. Missing: added.
    void ReplaceAttribute(int32_t index, const wchar_t* value, const wchar_t* newName = nullptr);
    void ReplaceAttribute(const XmlAttribute& entry, const wchar_t* value, const wchar_t* newName = nullptr);
    void ReplaceAttribute(const wchar_t* oldName, const wchar_t* value, const wchar_t* newName = nullptr);
    bool RemoveAttribute(int32_t index);
    bool RemoveAttribute(const XmlAttribute& entry);
    bool RemoveAttribute(const wchar_t* name);

    // A text or clear section found "by its old text" is the one whose stored
    // text is the very pointer handed out (identity, not equal content).
    void ReplaceText(int32_t index, const wchar_t* text);
    void ReplaceText(const wchar_t* oldText, const wchar_t* text);
    bool RemoveText(int32_t index);
    bool RemoveText(const wchar_t* oldText);
    void ReplaceClearSection(int32_t index, const wchar_t* value);
    void ReplaceClearSection(const XmlClearSection& entry, const wchar_t* value);
    void ReplaceClearSection(const wchar_t* oldValue, const wchar_t* value);
    bool RemoveClearSection(int32_t index);
    bool RemoveClearSection(const XmlClearSection& entry);
    bool RemoveClearSection(const wchar_t* oldValue);

private:
    friend class XmlParser;
    explicit XmlNode(XmlElement* element);
    static XmlNode Parse(const wchar_t* text, size_t length, const wchar_t* expectedRoot, XmlResults& out,
                         XmlStreamedContent* streamed);
    // The wrapper of the parsed text; the empty handle after a fatal error.
    static XmlNode ParseTree(const wchar_t* text, size_t length, const XmlLimits& limits, XmlResults& out,
                             XmlStreamedContent* streamed);

    XmlElement* m_element = nullptr;
};

struct XmlContentItem {
    XmlContentKind kind = XmlKindNone;
    XmlNode child;
    XmlAttribute attribute;
    const wchar_t* text = nullptr;
    XmlClearSection clearSection;
};

// Pulls the plain part of XML straight from the text, with no tree: start
// and end tags with quoted attribute values, and the blanks between them. It
// splits the text exactly as the tree parser does. Anything else (text,
// comments and other raw sections, declarations, unquoted or valueless
// attributes, unknown entities, the end of the text) is Irregular, so that a
// caller can leave such a document to the tree parser, which knows every form.
class XmlPullReader {
public:
    enum class Event { StartTag, EmptyTag, EndTag, Irregular };

    XmlPullReader(const wchar_t* text, const wchar_t* end) : m_pos(text), m_end(end) {}
    // Reads the next tag; after Irregular the position is of no use. A start
    // tag beyond the budget (its decoded values and the copies a reader makes
    // of them included), or one that names an attribute twice, is Irregular.
    Event Next();
    // The start tags this reader may still take, and the bytes that what a
    // reader keeps of them may still cost (estimated from their length).
    void SetBudget(uint64_t nodes, uint64_t bytes)
    {
        m_nodesLeft = nodes;
        m_bytesLeft = bytes;
    }
    uint64_t GetNodesTaken() const { return m_nodesTaken; }
    uint64_t GetBytesTaken() const { return m_bytesTaken; }
    uint64_t GetBytesLeft() const { return m_bytesLeft; }
    // Whether a tag was Irregular because it went beyond the budget.
    bool WentBeyondBudget() const { return m_beyondBudget; }
    // Takes bytes that a reader allocates besides what it keeps of each tag
    // (room reserved ahead); false, and nothing taken, beyond the budget.
    bool TakeBytes(uint64_t bytes);
    // Whether the last tag's name is this one, compared without regard to case.
    template <size_t N>
    bool NameIs(const wchar_t (&name)[N]) const
    {
        return NameIs(name, N - 1);
    }
    bool NameIs(const wchar_t* name, size_t length) const;
    // The first attribute of that name in the last start tag, decoded and
    // zero-terminated; null when the tag has none. Valid until the next Next.
    template <size_t N>
    const wchar_t* GetAttribute(const wchar_t (&name)[N]) const
    {
        return GetAttribute(name, N - 1);
    }
    const wchar_t* GetAttribute(const wchar_t* name, size_t length) const;
    const wchar_t* GetPosition() const { return m_pos; }
    const wchar_t* GetEnd() const { return m_end; }

private:
    struct Attribute {
        const wchar_t* name;
        size_t nameLength;
        size_t value; // offset of the decoded value in m_values
    };

    Event ReadAttributes(XmlTokenizer& tokens);
    bool AddAttribute(const wchar_t* name, size_t nameLength, const wchar_t* value, size_t valueLength, bool plain);
    bool Charge(const wchar_t* tagStart, const wchar_t* tagEnd);

    const wchar_t* m_pos;
    const wchar_t* m_end;
    uint64_t m_nodesLeft = UINT64_MAX;
    uint64_t m_bytesLeft = UINT64_MAX;
    uint64_t m_nodesTaken = 0;
    uint64_t m_bytesTaken = 0;
    bool m_beyondBudget = false;
    const wchar_t* m_name = nullptr;
    size_t m_nameLength = 0;
    std::vector<Attribute> m_attributes;
    // The decoded values, each zero-terminated; grown, never cleared to zero.
    std::unique_ptr<wchar_t[]> m_values;
    size_t m_valuesUsed = 0;
    size_t m_valuesSize = 0;
};

// Content that a document's reader takes straight from the text while the
// parser builds the rest of the tree: for one large element that would
// otherwise become a tree only to be read once and dropped.
class XmlStreamedContent {
public:
    XmlStreamedContent() = default;
    XmlStreamedContent(const XmlStreamedContent&) = delete;
    XmlStreamedContent& operator=(const XmlStreamedContent&) = delete;
    virtual ~XmlStreamedContent() = default;

    // The name of the element whose content is streamed: the first element
    // of that name in the text.
    virtual const wchar_t* GetElementName() const = 0;
    // Reads the element's content, from behind its start tag up to and
    // including its end tag. False when the content is not of the plain form
    // this reader knows: the parser then calls Discard and builds the element
    // as a tree.
    virtual bool Read(XmlPullReader& reader) = 0;
    // Forgets everything Read has taken.
    virtual void Discard() = 0;

    // The element whose content was streamed: in the tree with its attributes
    // and no content. The empty handle when nothing was kept.
    const XmlNode& GetElement() const { return m_element; }

private:
    friend class XmlParser;
    friend class XmlNode;
    XmlNode m_element;
};

// Base64 (RFC 4648 alphabet, "=" padding). Results live in the coder.
class XmlBase64 {
public:
    // Room for the text of count bytes (with slack for a terminator).
    static int32_t TextLength(int32_t count, bool lineBreaks);
    // With line breaks a line feed follows every 72 characters.
    const wchar_t* ToText(const uint8_t* bytes, int32_t count, bool lineBreaks);
    // Bytes the text decodes to; warning 18 when the character count is not a multiple of 4.
    static int32_t ByteCount(const wchar_t* text, XmlError* error = nullptr);
    // Decodes into the caller's buffer; false on a fatal error. *written gets the byte count.
    static bool ToBytes(const wchar_t* text, uint8_t* buffer, int32_t size, XmlError* error = nullptr,
                        int32_t* written = nullptr);
    // Decodes into the coder's buffer; null on failure or for an empty result.
    const uint8_t* ToBytes(const wchar_t* text, int32_t* size, XmlError* error = nullptr);

private:
    std::wstring m_text;
    std::vector<uint8_t> m_bytes;
};

} // namespace lmx
