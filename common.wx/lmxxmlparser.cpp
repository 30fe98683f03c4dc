#include "common.wx/lmxxmlparser.h"

#include "common.wx/lmxatomicfile.h"
#include "common.wx/lmxxmlarena.h"
#include "common.wx/lmxmessagedialog.h"
#include "common.wx/lmxxmlwriter.h"
#include "core/lmwstring.h"

#include <wx/file.h>
#include <wx/log.h>

#include <algorithm>
#include <iterator>
#include <atomic>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <limits>
#include <new>
#include <string_view>
#include <unordered_set>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace lmx {

// A section read as it stands (CDATA, a comment, ...), from its opening to its
// closing text. Named outside the file's unnamed namespace: the tree's and the
// tokenizer's types, which other files name, hold pointers to it.
struct ClearTag {
    const wchar_t* opening;
    size_t openingLength;
    const wchar_t* closing;
    size_t closingLength;
};

namespace {

// Tried in this order at the start of every token.
constexpr ClearTag kClearTags[] = {
    {L"<![CDATA[", 9, L"]]>", 3},
    {L"<PRE>", 5, L"</PRE>", 6},
    {L"<Script>", 8, L"</Script>", 9},
    {L"<!--", 4, L"-->", 3},
    {L"<!DOCTYPE", 9, L">", 1},
};

struct NamedEntity {
    const wchar_t* text;
    size_t length;
    wchar_t character;
};

const NamedEntity kEntities[] = {
    {L"&amp;", 5, L'&'},
    {L"&lt;", 4, L'<'},
    {L"&gt;", 4, L'>'},
    {L"&#09;", 5, L'\t'},
    {L"&#10;", 5, L'\n'},
};

const wchar_t* const kErrorTexts[] = {
    L"No error",
    L"Error: Unmatched end tag",
    L"Error: No XML data",
    L"Error: First token not start tag",
    L"Error: Missing start tag name",
    L"Error: Missing end tag name",
    L"Error: Unmatched quote",
    L"Error: Unmatched end tag",
    L"Error: Unmatched clear tag end",
    L"Error: Unexpected token found",
    L"Error: Invalid tag found",
    L"Error: No elements found",
    L"Error: File not found",
    L"Error: First Tag not found",
    L"Error: Unknown character entity",
    L"Error: unable to convert between UNICODE and MultiByte chars",
    L"Error: unable to open file for writing",
    L"Error: cannot write into file",
    L"Warning: Base64-string length is not a multiple of 4",
    L"Error: Base64-string contains an illegal character",
    L"Warning: Base64-string is truncated",
    L"Error: Base64 decode output buffer is too small",
};

const wchar_t kXmlDeclarationLine[] = L"<?xml version=\"1.0\" encoding=\"utf-16\"?>\n";

inline bool IsBlank(wchar_t c)
{
    return c == L'\t' || c == L'\n' || c == L'\r' || c == L' ';
}

inline wchar_t FoldCase(wchar_t c)
{
    if (c < 128)
        return (c >= L'A' && c <= L'Z') ? wchar_t(c + 32) : c;
    return static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
}

// Equal characters need no folding: names mostly match as they are written,
// and every lookup of the tree compares names.
inline bool SameNoCase(wchar_t a, wchar_t b)
{
    return a == b || FoldCase(a) == FoldCase(b);
}

// The character a text's unit stands for: a wide character itself, a byte
// of a Windows-1252 file by that code page.
struct Cp1252Table {
    wchar_t characters[256] = {};
    Cp1252Table()
    {
        for (int byte = 0; byte < 256; ++byte)
            characters[byte] = lm::Cp1252ToChar(static_cast<unsigned char>(byte));
    }
};

const Cp1252Table kXmlCp1252;

inline wchar_t WideOf(wchar_t c) { return c; }

inline wchar_t WideOf(unsigned char c) { return kXmlCp1252.characters[c]; }

// Whether n units of a text stand for the n wide characters.
inline bool SameUnits(const wchar_t* wide, const wchar_t* text, size_t n)
{
    return std::wmemcmp(wide, text, n) == 0;
}

inline bool SameUnits(const wchar_t* wide, const unsigned char* text, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        if (wide[i] != WideOf(text[i]))
            return false;
    }
    return true;
}

// n units of a text as wide characters, at out.
inline void CopyWide(const wchar_t* text, size_t n, wchar_t* out)
{
    // memcpy, not wmemcpy: the compiler and the C library give memcpy their fastest copy.
    std::memcpy(out, text, n * sizeof(wchar_t));
}

inline void CopyWide(const unsigned char* text, size_t n, wchar_t* out)
{
    size_t i = 0;
#if defined(__SSE2__)
    // Sixteen bytes at a time, each its own code point, unless one of them
    // is a byte of 0x80 ... 0x9F (100xxxxx), which the code page moves
    // elsewhere and which a text nearly never holds.
    const __m128i zero = _mm_setzero_si128();
    const auto plain = [](__m128i bytes) {
        const __m128i moved = _mm_cmpeq_epi8(_mm_and_si128(bytes, _mm_set1_epi8(static_cast<char>(0xE0))),
                                             _mm_set1_epi8(static_cast<char>(0x80)));
        return _mm_movemask_epi8(moved) == 0;
    };
    for (; i + 16 <= n; i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
        if (!plain(bytes))
            break;
        const __m128i low = _mm_unpacklo_epi8(bytes, zero);
        const __m128i high = _mm_unpackhi_epi8(bytes, zero);
        auto* to = reinterpret_cast<__m128i*>(out + i);
        _mm_storeu_si128(to, _mm_unpacklo_epi16(low, zero));
        _mm_storeu_si128(to + 1, _mm_unpackhi_epi16(low, zero));
        _mm_storeu_si128(to + 2, _mm_unpacklo_epi16(high, zero));
        _mm_storeu_si128(to + 3, _mm_unpackhi_epi16(high, zero));
    }
    // Names and the ends of values: eight and four bytes at a time.
    if (i + 8 <= n) {
        const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(text + i));
        if (plain(bytes)) {
            const __m128i low = _mm_unpacklo_epi8(bytes, zero);
            auto* to = reinterpret_cast<__m128i*>(out + i);
            _mm_storeu_si128(to, _mm_unpacklo_epi16(low, zero));
            _mm_storeu_si128(to + 1, _mm_unpackhi_epi16(low, zero));
            i += 8;
        }
    }
    if (i + 4 <= n) {
        int32_t four = 0;
        std::memcpy(&four, text + i, sizeof four);
        const __m128i bytes = _mm_cvtsi32_si128(four);
        if (plain(bytes)) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                             _mm_unpacklo_epi16(_mm_unpacklo_epi8(bytes, zero), zero));
            i += 4;
        }
    }
#endif
    for (; i < n; ++i)
        out[i] = WideOf(text[i]);
}

// The first unit c in text[0, n), or null.
inline const wchar_t* FindUnit(const wchar_t* text, wchar_t c, size_t n) { return std::wmemchr(text, c, n); }

inline const unsigned char* FindUnit(const unsigned char* text, unsigned char c, size_t n)
{
    return static_cast<const unsigned char*>(std::memchr(text, c, n));
}

template <class Char>
bool EqualNoCase(const Char* a, size_t n, const wchar_t* b)
{
    for (size_t i = 0; i < n; ++i) {
        if (b[i] == 0 || !SameNoCase(WideOf(a[i]), b[i]))
            return false;
    }
    return true;
}

bool EqualNoCase(const wchar_t* a, const wchar_t* b)
{
    if (!a || !b)
        return a == b;
    for (; *a && *b; ++a, ++b) {
        if (!SameNoCase(*a, *b))
            return false;
    }
    return *a == *b;
}

// The second character of each clear tag's opening, folded (each is ASCII),
// in their order; made by the compiler, so that a parse during the start
// of the program finds it made.
struct ClearTagSeconds {
    wchar_t folded[std::size(kClearTags)] = {};
    constexpr ClearTagSeconds()
    {
        for (size_t i = 0; i < std::size(kClearTags); ++i) {
            const wchar_t c = kClearTags[i].opening[1];
            folded[i] = (c >= L'A' && c <= L'Z') ? wchar_t(c + 32) : c;
        }
    }
};

constexpr ClearTagSeconds kClearTagSeconds;

const ClearTag& ClearTagByOpening(const wchar_t* opening)
{
    for (const ClearTag& tag : kClearTags) {
        if (opening && EqualNoCase(opening, tag.opening))
            return tag;
    }
    return kClearTags[0];
}

} // namespace

// Hashing and comparing names without regard to case. Named outside the
// unnamed namespace: the parser, which other files name, keeps a set of them.
struct NoCaseHash {
    size_t operator()(std::wstring_view name) const
    {
        uint64_t hash = 14695981039346656037ull;
        for (const wchar_t c : name)
            hash = (hash ^ static_cast<uint64_t>(FoldCase(c))) * 1099511628211ull;
        return static_cast<size_t>(hash);
    }
};

struct NoCaseEqual {
    bool operator()(std::wstring_view a, std::wstring_view b) const
    {
        return a.size() == b.size() && EqualNoCase(a.data(), a.size(), b.data());
    }
};

namespace {

std::atomic<uint64_t> g_limitNodes{kXmlDefaultLimits.nodes};
std::atomic<uint64_t> g_limitBytes{kXmlDefaultLimits.bytes};

} // namespace

XmlLimits GetXmlLimits()
{
    return {g_limitNodes.load(std::memory_order_relaxed), g_limitBytes.load(std::memory_order_relaxed)};
}

void SetXmlLimits(const XmlLimits& limits)
{
    g_limitNodes.store(limits.nodes, std::memory_order_relaxed);
    g_limitBytes.store(limits.bytes, std::memory_order_relaxed);
}

XmlOwnedText XmlCopyText(const wchar_t* text, size_t n)
{
    if (!text)
        return nullptr;
    if (n == std::wstring::npos)
        n = std::wcslen(text);
    XmlOwnedText copy(new wchar_t[n + 1]);
    std::wmemcpy(copy.get(), text, n);
    copy[n] = 0;
    return copy;
}

// Name and value share one allocation: the name, a zero, the value, a zero.
class XmlAttributeData {
public:
    // value null: an attribute written without "=". n: a length or npos.
    XmlAttributeData(const wchar_t* name, size_t nameLength, const wchar_t* value, size_t valueLength)
    {
        if (!name)
            name = L"";
        if (nameLength == std::wstring::npos)
            nameLength = std::wcslen(name);
        if (value && valueLength == std::wstring::npos)
            valueLength = std::wcslen(value);
        const size_t size = nameLength + 1 + (value ? valueLength + 1 : 0);
        m_text = HeapText(XmlOwnedText(new wchar_t[size]));
        std::wmemcpy(m_text.get(), name, nameLength);
        m_text[nameLength] = 0;
        if (value) {
            m_value = m_text.get() + nameLength + 1;
            std::wmemcpy(m_value, value, valueLength);
            m_value[valueLength] = 0;
        }
    }

    // A parsed attribute: text holds the name, a zero, and value (null, or the value and a zero).
    XmlAttributeData(XmlTreeText text, wchar_t* value) : m_text(std::move(text)), m_value(value) {}

    const wchar_t* Name() const { return m_text.get(); }
    const wchar_t* Value() const { return m_value; }

private:
    XmlTreeText m_text;
    wchar_t* m_value = nullptr;
};

struct XmlClearSectionData {
    XmlTreeText value;
    const ClearTag* tag;
};

struct XmlElement {
    XmlTreeText name;
    XmlElement* parent = nullptr;
    // The arena the element is carved from; null for one made by editing.
    XmlArena* arena = nullptr;
    XmlTreeArray<XmlElement*> children;
    XmlTreeArray<XmlTreeText> texts;
    XmlTreeArray<XmlClearSectionData> clearSections;
    XmlTreeArray<XmlAttributeData> attributes;
    // One entry per child, text and clear section: index within its kind * 4 + kind.
    // Kept only for mixed content: while it is empty, the content is of one
    // kind and stands in the order of that kind's array.
    XmlTreeArray<int32_t> order;
    int32_t references = 0;
    bool declaration = false;

    int32_t ContentCount() const
    {
        if (!order.empty())
            return static_cast<int32_t>(order.size());
        return static_cast<int32_t>(children.size() + texts.size() + clearSections.size());
    }

    // The order entry at a content position (0 .. ContentCount() - 1).
    int32_t OrderEntry(int32_t position) const
    {
        return order.empty() ? position * 4 + OnlyKind() : order[static_cast<size_t>(position)];
    }

    // The kind of content without an order of its own.
    XmlContentKind OnlyKind() const
    {
        if (!children.empty())
            return XmlKindChild;
        return texts.empty() ? XmlKindClearSection : XmlKindText;
    }

    bool IsMixed() const
    {
        return (children.empty() ? 0 : 1) + (texts.empty() ? 0 : 1) + (clearSections.empty() ? 0 : 1) > 1;
    }

    // Before content changes, the order is written out.
    void SpellOutOrder()
    {
        if (!order.empty())
            return;
        const int32_t count = ContentCount();
        const XmlContentKind kind = OnlyKind();
        for (int32_t position = 0; position < count; ++position)
            order.push_back(position * 4 + kind);
    }

    int32_t KindCount(XmlContentKind kind) const
    {
        switch (kind) {
        case XmlKindChild: return static_cast<int32_t>(children.size());
        case XmlKindText: return static_cast<int32_t>(texts.size());
        case XmlKindClearSection: return static_cast<int32_t>(clearSections.size());
        default: return 0;
        }
    }

    // Makes room for a new item of a kind at a content position and returns
    // its index within the kind's array.
    int32_t InsertContent(XmlContentKind kind, int32_t position)
    {
        SpellOutOrder();
        if (position < 0 || position >= ContentCount()) {
            const int32_t index = KindCount(kind);
            order.push_back(index * 4 + kind);
            return index;
        }
        int32_t index = 0;
        for (int32_t i = 0; i < position; ++i) {
            if ((order[i] & 3) == kind)
                ++index;
        }
        for (size_t i = position; i < order.size(); ++i) {
            if ((order[i] & 3) == kind)
                order[i] += 4;
        }
        order.insert(order.begin() + position, index * 4 + kind);
        return index;
    }

    void RemoveContent(XmlContentKind kind, int32_t index)
    {
        SpellOutOrder();
        const int32_t entry = index * 4 + kind;
        order.erase(std::find(order.begin(), order.end(), entry));
        for (int32_t& other : order) {
            if ((other & 3) == kind && other > entry)
                other -= 4;
        }
    }

};

namespace {

void Retain(XmlElement* element)
{
    if (element)
        ++element->references;
}

// Both cache lines of an element.
void Prefetch(const XmlElement* element)
{
    __builtin_prefetch(element);
    __builtin_prefetch(reinterpret_cast<const char*>(element) + sizeof(XmlElement) - 1);
}

void Release(XmlElement* element)
{
    if (!element || --element->references > 0)
        return;
    // Read only: a tree that goes as a whole is not written to once more.
    // A tree freed long after it was read is no longer in the cache: the
    // children a few places ahead are fetched while this one is freed.
    const XmlTreeArray<XmlElement*>& children = element->children;
    constexpr size_t kAhead = 4;
    for (size_t i = 0; i < children.size() && i < kAhead; ++i)
        Prefetch(children[i]);
    for (size_t i = 0; i < children.size(); ++i) {
        if (i + kAhead < children.size())
            Prefetch(children[i + kAhead]);
        // Its own children, stored behind them, once the element is at hand.
        if (i + kAhead / 2 < children.size())
            __builtin_prefetch(static_cast<const XmlElement*>(children[i + kAhead / 2])->children.begin());
        XmlElement* child = children[i];
        if (child->references > 1)
            child->parent = nullptr; // it outlives its parent as a top element
        Release(child);
    }
    XmlArena* arena = element->arena;
    if (!arena) {
        delete element;
        return;
    }
    element->~XmlElement();
    XmlArena::Release(arena);
}

XmlElement* NewArenaElement(XmlArena& arena)
{
    auto* element = new (arena.Allocate(sizeof(XmlElement))) XmlElement;
    element->arena = &arena;
    arena.Retain();
    return element;
}

XmlElement* NewChild(XmlElement* parent, XmlOwnedText name, bool declaration, int32_t position)
{
    auto* child = new XmlElement;
    child->name = HeapText(std::move(name));
    child->declaration = declaration;
    child->parent = parent;
    child->references = 1;
    const int32_t index = parent->InsertContent(XmlKindChild, position);
    parent->children.insert(parent->children.begin() + index, child);
    return child;
}

int32_t OrderPosition(const XmlElement* element, XmlContentKind kind, int32_t index)
{
    const int32_t count = element->KindCount(kind);
    if (count == 0)
        return -1;
    if (index < 0 || index >= count)
        index = count - 1;
    if (element->order.empty())
        return index;
    const auto it = std::find(element->order.begin(), element->order.end(), index * 4 + kind);
    return static_cast<int32_t>(it - element->order.begin());
}

// Entity decoding: the first pass checks the text and counts the result,
// the second builds it.
class EntityDecoder {
public:
    // The length text[0, n) decodes to; false on an unknown or malformed entity.
    template <class Char>
    static bool DecodedLength(const Char* text, size_t n, size_t& length)
    {
        if (!FindUnit(text, Char('&'), n)) {
            length = n;
            return true;
        }
        return Walk(text, n, nullptr, length);
    }

    // Writes the decoded text and a zero to out; length is what DecodedLength
    // gave. Every entity is longer than its character, so a text of unchanged
    // length holds none.
    // out may be the wide text itself.
    template <class Char>
    static void DecodeInto(const Char* text, size_t n, size_t length, wchar_t* out)
    {
        if (length == n) {
            if (static_cast<const void*>(out) != text)
                CopyWide(text, n, out);
        } else {
            Walk(text, n, out, length);
        }
        out[length] = 0;
    }

private:
    template <class Char>
    static bool Walk(const Char* text, size_t n, wchar_t* out, size_t& length)
    {
        length = 0;
        size_t i = 0;
        while (i < n) {
            wchar_t c = WideOf(text[i]);
            if (c != L'&') {
                ++i;
            } else if (!DecodeEntity(text + i, n - i, c, i)) {
                return false;
            }
            if (out)
                out[length] = c;
            ++length;
        }
        return true;
    }

    // One entity at text (left characters remain); advances i behind it.
    template <class Char>
    static bool DecodeEntity(const Char* text, size_t left, wchar_t& c, size_t& i)
    {
        if (left > 2 && text[1] == L'#')
            return Numeric(text, left, c, i);
        for (const NamedEntity& entity : kEntities) {
            if (entity.length <= left && EqualNoCase(text, entity.length, entity.text)) {
                c = entity.character;
                i += entity.length;
                return true;
            }
        }
        return false;
    }

    // The entity's value is the whole character. A UTF-16 pair written as two
    // entities is one character; NUL, a lone surrogate, or a value beyond
    // U+10FFFF is none and reads as U+FFFD, as it does from a UTF-16 file.
    template <class Char>
    static bool Numeric(const Char* text, size_t left, wchar_t& c, size_t& i)
    {
        uint32_t value = 0;
        size_t length = 0;
        if (!NumericValue(text, left, value, length))
            return false;
        if (value >= 0xD800 && value < 0xDC00 && left > length + 2 && text[length] == L'&' && text[length + 1] == L'#') {
            uint32_t low = 0;
            size_t lowLength = 0;
            if (NumericValue(text + length, left - length, low, lowLength) && low >= 0xDC00 && low < 0xE000) {
                value = 0x10000 + ((value - 0xD800) << 10) + (low - 0xDC00);
                length += lowLength;
            }
        }
        // NUL would end the text and drop what follows it.
        if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value < 0xE000))
            value = 0xFFFD;
        c = static_cast<wchar_t>(value);
        i += length;
        return true;
    }

    // The value of the numeric entity that starts at text with "&#" (more than
    // two characters left), and its length up to and with its ";".
    template <class Char>
    static bool NumericValue(const Char* text, size_t left, uint32_t& value, size_t& length)
    {
        size_t p = 2;
        uint32_t base = 10;
        if (text[p] == L'x' || text[p] == L'X') {
            base = 16;
            ++p;
        }
        const size_t firstDigit = p;
        value = 0;
        for (; p < left && text[p] != L';'; ++p) {
            const int digit = DigitValue(text[p], base);
            if (digit < 0)
                return false;
            // Once beyond the last character it stays beyond, however many digits follow.
            value = std::min<uint32_t>(value * base + static_cast<uint32_t>(digit), 0x110000u);
        }
        if (p >= left || p == firstDigit)
            return false;
        length = p + 1;
        return true;
    }

    template <class Char>
    static int DigitValue(Char c, uint32_t base)
    {
        if (c >= L'0' && c <= L'9')
            return c - L'0';
        if (base == 16 && c >= L'a' && c <= L'f')
            return c - L'a' + 10;
        if (base == 16 && c >= L'A' && c <= L'F')
            return c - L'A' + 10;
        return -1;
    }
};

} // namespace

// ---------------------------------------------------------------------------
// Tokenizer: the tree parser and the pull reader split text the same way.

namespace {

// What the tokenizer asks of a character, for the first 256 characters; every
// other character is plain text. One lookup per character instead of a chain
// of comparisons: tokenizing is most of reading a large file.
enum CharClass : uint8_t {
    kCharBlank = 1,    // tab, line feed, carriage return, space
    kCharEndsText = 2, // < = >
    kCharSlash = 4,    // / ends a text only before >
    kCharInQuote = 8,  // < ends a quoted text, & marks an entity, and the quotes
};

struct CharClassTable {
    // Every byte: a byte of 0x80 and above is plain text, as the character it widens to.
    uint8_t classes[256] = {};
    constexpr CharClassTable()
    {
        for (const wchar_t c : {L'\t', L'\n', L'\r', L' '})
            classes[c] |= kCharBlank;
        for (const wchar_t c : {L'<', L'=', L'>'})
            classes[c] |= kCharEndsText;
        classes[L'/'] |= kCharSlash;
        for (const wchar_t c : {L'<', L'&', L'"', L'\''})
            classes[c] |= kCharInQuote;
    }
};

constexpr CharClassTable kCharClasses;

inline uint8_t ClassOf(wchar_t c)
{
    return static_cast<uint32_t>(c) < 128 ? kCharClasses.classes[c] : 0;
}

inline uint8_t ClassOf(unsigned char c) { return kCharClasses.classes[c]; }

} // namespace

namespace {

// What a read takes besides its text and its tree, of the bounds: the pieces
// a file is read and decoded in, the readers' own buffers, a document's
// bookkeeping.
uint64_t BesideTextAndTree(const XmlLimits& limits) { return limits.bytes / 12; }

} // namespace

template <class Char>
class XmlTokenizerOf {
public:
    enum class TokenKind { End, ClearTag, Quoted, ShortEnd, EndTagStart, DeclarationStart, TagStart, Equals, TagEnd, Text };

    struct Token {
        TokenKind kind = TokenKind::End;
        const Char* start = nullptr;
        size_t length = 0;
        const ClearTag* clearTag = nullptr;
        // A quoted token without "&": nothing in it to decode.
        bool plain = false;
    };

    XmlTokenizerOf(const Char* text, const Char* end) : m_end(end), m_pos(text) {}

    const Char* Position() const { return m_pos; }

    Token NextToken()
    {
        m_pos = SkipBlanks(m_pos);
        Token token;
        token.start = m_pos;
        if (m_pos >= m_end)
            return token;
        const wchar_t second = m_pos + 1 < m_end ? WideOf(m_pos[1]) : 0;
        if (*m_pos == L'<' && MayOpenClearTag(second)) {
            const wchar_t folded = FoldCase(second);
            for (size_t i = 0; i < std::size(kClearTags); ++i) {
                const ClearTag& tag = kClearTags[i];
                // Tags of another second or last character cannot match: no need to compare the rest.
                if (kClearTagSeconds.folded[i] == folded && static_cast<size_t>(m_end - m_pos) >= tag.openingLength &&
                    SameNoCase(tag.opening[tag.openingLength - 1], WideOf(m_pos[tag.openingLength - 1])) &&
                    EqualNoCase(m_pos, tag.openingLength, tag.opening)) {
                    m_pos += tag.openingLength;
                    token.kind = TokenKind::ClearTag;
                    token.clearTag = &tag;
                    return token;
                }
            }
        }
        const Char c = *m_pos;
        const Char next = (m_pos + 1 < m_end) ? m_pos[1] : 0;
        switch (c) {
        case L'"':
        case L'\'':
            if (QuotedToken(c, token))
                return token;
            break;
        case L'/':
            if (next == L'>')
                return Punctuation(token, TokenKind::ShortEnd, 2);
            break;
        case L'<':
            if (next == L'/')
                return Punctuation(token, TokenKind::EndTagStart, 2);
            if (next == L'?')
                return Punctuation(token, TokenKind::DeclarationStart, 2);
            return Punctuation(token, TokenKind::TagStart, 1);
        case L'=': return Punctuation(token, TokenKind::Equals, 1);
        case L'>': return Punctuation(token, TokenKind::TagEnd, 1);
        default: break;
        }
        return TextToken(token);
    }

    // After an attribute's name: "=" and a quoted value, as the next two
    // NextToken calls would give them, without the tokens in between. False
    // when the text holds anything else there.
    bool NextQuotedValue(Token& value)
    {
        const Char* p = SkipBlanks(m_pos);
        if (p >= m_end || *p != L'=')
            return false;
        p = SkipBlanks(p + 1);
        if (p >= m_end || (*p != L'"' && *p != L'\''))
            return false;
        m_pos = p;
        value.start = p;
        return QuotedToken(*p, value);
    }

protected:
    const Char* SkipBlanks(const Char* p) const
    {
        while (p < m_end && (ClassOf(*p) & kCharBlank))
            ++p;
        return p;
    }

    // The second character of every clear tag's opening: most tags are no clear tag.
    static bool MayOpenClearTag(wchar_t c)
    {
        return c == L'!' || c == L'P' || c == L'p' || c == L'S' || c == L's';
    }

    Token& Punctuation(Token& token, TokenKind kind, size_t length)
    {
        token.kind = kind;
        token.length = length;
        m_pos += length;
        return token;
    }

    enum class QuoteScan { Closed, Broken, Open };

    // Scans a quoted text from `from` up to `stop` (at most the end): Closed at
    // the closing quote, Broken at a "<" or the end of the text, else Open at
    // stop. Returns where it stopped; entity is set on an "&".
    const Char* ScanQuote(Char quote, const Char* from, const Char* stop, bool& entity,
                             QuoteScan& scan) const
    {
        const Char* p = from;
        if constexpr (sizeof(Char) == 1)
            p = SkipPlainBytes(quote, p, stop, entity);
        for (; p < stop; ++p) {
            if (!(ClassOf(*p) & kCharInQuote))
                continue;
            if (*p == quote) {
                scan = QuoteScan::Closed;
                return p;
            }
            if (*p == L'<') {
                scan = QuoteScan::Broken;
                return p;
            }
            entity |= *p == L'&';
        }
        scan = stop == m_end ? QuoteScan::Broken : QuoteScan::Open;
        return stop;
    }

    // Passes over the bytes before the first quote of that kind or "<", sixteen
    // at a time; entity is set on an "&" passed over. The rest is left to
    // the loop that looks at each.
    static const Char* SkipPlainBytes(Char quote, const Char* p, const Char* stop, bool& entity)
    {
#if defined(__SSE2__)
        const __m128i quotes = _mm_set1_epi8(static_cast<char>(quote));
        const __m128i opens = _mm_set1_epi8('<');
        const __m128i ampersands = _mm_set1_epi8('&');
        while (stop - p >= 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const unsigned ends = static_cast<unsigned>(
                _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, quotes), _mm_cmpeq_epi8(bytes, opens))));
            const unsigned entities = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, ampersands)));
            if (ends != 0) {
                const unsigned at = static_cast<unsigned>(__builtin_ctz(ends));
                entity |= (entities & ((1u << at) - 1u)) != 0;
                return p + at;
            }
            entity |= entities != 0;
            p += 16;
        }
#else
        (void)quote;
        (void)stop;
        (void)entity;
#endif
        return p;
    }

    // ScanQuote for a piece of a long text: the C library searches a piece
    // for each of the three characters faster than a loop looks at each
    // character once, while the piece stays in the cache.
    const Char* SearchQuote(Char quote, const Char* from, const Char* stop, bool& entity,
                               QuoteScan& scan) const
    {
        const size_t n = static_cast<size_t>(stop - from);
        const Char* closing = FindUnit(from, quote, n);
        const Char* const end = closing ? closing : stop;
        if (const Char* open = FindUnit(from, Char('<'), static_cast<size_t>(end - from))) {
            scan = QuoteScan::Broken;
            return open;
        }
        entity |= FindUnit(from, Char('&'), static_cast<size_t>(end - from)) != nullptr;
        if (closing) {
            scan = QuoteScan::Closed;
            return closing;
        }
        scan = stop == m_end ? QuoteScan::Broken : QuoteScan::Open;
        return stop;
    }

    // A quote runs to the next same quote; a "<" or the end first makes it plain text.
    bool QuotedToken(Char quote, Token& token)
    {
        bool entity = false;
        QuoteScan scan = QuoteScan::Broken;
        const Char* const p = ScanQuote(quote, m_pos + 1, m_end, entity, scan);
        if (scan != QuoteScan::Closed)
            return false;
        token.kind = TokenKind::Quoted;
        token.length = static_cast<size_t>(p + 1 - m_pos);
        token.plain = !entity;
        m_pos = p + 1;
        return true;
    }

    Token& TextToken(Token& token)
    {
        token.kind = TokenKind::Text;
        const Char* p = m_pos;
        for (; p < m_end; ++p) {
            const uint8_t charClass = ClassOf(*p);
            if (charClass == 0 || charClass == kCharInQuote)
                continue;
            if ((charClass & kCharEndsText) || ((charClass & kCharSlash) && p + 1 < m_end && p[1] == L'>'))
                break;
            if (charClass & kCharBlank) {
                token.length = static_cast<size_t>(p - m_pos);
                m_pos = p + 1;
                return token;
            }
        }
        // The first character always belongs to the token, whatever it is.
        if (p == m_pos)
            ++p;
        token.length = static_cast<size_t>(p - m_pos);
        m_pos = p;
        return token;
    }

    const Char* m_end;
    const Char* m_pos;
};

// The pull reader's tokenizer, over wide text.
class XmlTokenizer : public XmlTokenizerOf<wchar_t> {
public:
    using XmlTokenizerOf<wchar_t>::XmlTokenizerOf;
};

// ---------------------------------------------------------------------------
// Parser

// What the tree parser may do to the library's handles: parse a text of
// either kind into a tree, and keep the element whose content was streamed.
class XmlParser {
public:
    template <class Char>
    static XmlNode Parse(const Char* text, size_t length, const wchar_t* expectedRoot, XmlResults& out,
                         XmlStreamedContent* streamed);
    // The wrapper of the parsed text; the empty handle after a fatal error.
    template <class Char>
    static XmlNode ParseTree(const Char* text, size_t length, const XmlLimits& limits, XmlResults& out,
                             XmlStreamedContent* streamed);

    static void KeepStreamed(XmlStreamedContent& streamed, XmlElement* element)
    {
        streamed.m_element = XmlNode(element);
    }
};

// Char: wchar_t, or unsigned char for the bytes of a Windows-1252 file,
// parsed as they stand and widened only where the tree keeps them.
template <class Char>
class XmlTreeParser : private XmlTokenizerOf<Char> {
    using Tokenizer = XmlTokenizerOf<Char>;
    using typename Tokenizer::Token;
    using typename Tokenizer::TokenKind;
    using typename Tokenizer::QuoteScan;
    using Tokenizer::NextToken;
    using Tokenizer::SkipBlanks;
    using Tokenizer::ScanQuote;
    using Tokenizer::SearchQuote;
    using Tokenizer::m_end;
    using Tokenizer::m_pos;

public:
    // The text must be within limits.bytes (as wide characters): the tree
    // may take what the bounds leave beside it and beside what a read takes
    // besides its text and its tree.
    XmlTreeParser(const Char* text, size_t length, XmlArena& arena, XmlStreamedContent* streamed,
              const XmlLimits& limits)
        : Tokenizer(text, text + length), m_arena(arena), m_text(text), m_streamed(streamed),
          m_nodesLeft(limits.nodes), m_treeBytes(TreeBytes(length, limits))
    {
        m_collectingBytes = CollectingBytes(m_children) + CollectingBytes(m_texts) +
                            CollectingBytes(m_clearSections) + CollectingBytes(m_order) + CollectingBytes(m_attributes);
    }

    static uint64_t TreeBytes(size_t length, const XmlLimits& limits)
    {
        const uint64_t beside = length * sizeof(wchar_t) + BesideTextAndTree(limits);
        return beside < limits.bytes ? limits.bytes - beside : 0;
    }

    XmlError Parse(XmlElement* wrapper)
    {
        ParseElement(wrapper, 0);
        return m_error;
    }

    // Whether the parse stopped at the document's bounds.
    bool StoppedForSize() const { return m_tooLarge && m_error == XmlErrorTooLarge; }

    // The place an error is reported at: the mark for an unmatched end tag,
    // else where the parser stopped.
    void Locate(XmlResults& results) const
    {
        const Char* stop = (m_error == XmlErrorUnmatchedEndTag) ? m_mark : m_pos;
        int32_t line = 1;
        int32_t column = 1;
        for (const Char* p = m_text; p < stop; ++p) {
            if (*p == L'\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        results.line = line;
        results.column = column;
    }

private:
    enum class Outcome { Complete, Stop, Content };

    Outcome Fail(XmlError error)
    {
        m_error = error;
        return Outcome::Stop;
    }

    // The error of a document beyond its bounds, marked as one of size.
    XmlError TooLarge()
    {
        m_tooLarge = true;
        return XmlErrorTooLarge;
    }

    // What a vector that collects content takes: its room, the room of its
    // next growth beside it when it is full, and the copy of its items that
    // their element gets in the arena.
    template <class T>
    static uint64_t CollectingBytes(const std::vector<T>& items)
    {
        const uint64_t capacity = items.capacity();
        const uint64_t growth = items.size() == capacity ? std::max<uint64_t>(2 * capacity, 1) : 0;
        return (capacity + growth + items.size()) * sizeof(T);
    }

    // A name in the set of a tag's attribute names: the set's node (link,
    // view, hash and the allocator's header) and its bucket; the buckets
    // of the next rehash take twice the room beside them.
    static constexpr uint64_t kNameNodeBytes = 64;

    uint64_t NameSetBytes() const
    {
        return m_attributeNames.size() * kNameNodeBytes + 3 * m_attributeNames.bucket_count() * sizeof(void*);
    }

    // A change to one of the vectors that collect content; the running count
    // of what they take follows it, so that the bounds' check, made for
    // every item, does not sum them all again.
    template <class T, class Change>
    void Collect(std::vector<T>& items, Change change)
    {
        const uint64_t before = CollectingBytes(items);
        change(items);
        m_collectingBytes = m_collectingBytes - before + CollectingBytes(items);
    }

    // One item added at the end. Below its capacity (less one: a full vector
    // counts its next growth) the vector takes one item's copy more.
    template <class T, class... Args>
    void CollectBack(std::vector<T>& items, Args&&... args)
    {
        if (items.size() + 1 < items.capacity()) {
            items.emplace_back(std::forward<Args>(args)...);
            m_collectingBytes += sizeof(T);
            return;
        }
        Collect(items, [&](std::vector<T>& all) { all.emplace_back(std::forward<Args>(args)...); });
    }

    // The room the content collected for the elements still open takes,
    // and the names of the start tag being read.
    uint64_t CollectedBytes() const
    {
        return m_collectingBytes + NameSetBytes();
    }

    // Whether the tree may still take n characters besides what it holds.
    bool HasRoom(size_t characters) const
    {
        const uint64_t used = m_arena.Used() + m_streamedBytes + CollectedBytes();
        return used <= m_treeBytes && characters <= (m_treeBytes - used) / sizeof(wchar_t);
    }

    // One more item of the tree, with room for n characters; false when the
    // document goes beyond its bounds. An item's own record is counted at the
    // next one: it is small, the characters that precede it are not.
    bool Take(size_t characters)
    {
        if (m_nodesLeft == 0)
            return false;
        --m_nodesLeft;
        return HasRoom(characters);
    }

    // Whether the start tag being read already has an attribute of that name
    // (the name as the tree keeps it, in the arena: the set below keeps a
    // view of it). A tag mostly has a few: beyond those the names go into a
    // set, so that a tag of very many attributes is not compared pair by pair.
    bool IsRepeatedAttribute(const wchar_t* name, size_t length)
    {
        constexpr size_t kFew = 16;
        if (m_attributes.size() < kFew) {
            for (const XmlAttributeData& attribute : m_attributes) {
                if (EqualNoCase(name, length, attribute.Name()) && attribute.Name()[length] == 0)
                    return true;
            }
            return false;
        }
        if (m_attributeNames.empty()) {
            for (const XmlAttributeData& attribute : m_attributes)
                m_attributeNames.insert(attribute.Name());
        }
        return !m_attributeNames.insert(std::wstring_view(name, length)).second;
    }

    Outcome ParseElement(XmlElement* element, int32_t depth)
    {
        if (m_firstCall) {
            m_firstCall = false;
        } else {
            const Outcome tag = ParseStartTag(element);
            if (tag != Outcome::Content)
                return tag;
            const Outcome streamed = StreamContent(element);
            if (streamed != Outcome::Content)
                return streamed;
        }
        return ParseCollectedContent(element, depth);
    }

    // The first element of the streamed content's name is offered to it; when
    // it takes the content (Complete), the element stays in the tree with no
    // content. Content that is not of the reader's plain form is left to the
    // tree (Content); content beyond the budget is refused at once (Stop):
    // its tree and the objects read from it would take more than the reader's
    // objects, which already went beyond the bounds.
    Outcome StreamContent(XmlElement* element)
    {
        if (!m_streamed || m_streamOffered || element->declaration ||
            !EqualNoCase(element->name.get(), m_streamed->GetElementName()))
            return Outcome::Content;
        m_streamOffered = true;
        if constexpr (std::is_same_v<Char, wchar_t>)
            return StreamWith(element, XmlPullReader(m_pos, m_end));
        else
            return Outcome::Content; // the pull reader reads wide text only
    }

    Outcome StreamWith(XmlElement* element, XmlPullReader reader)
    {
        const uint64_t used = m_arena.Used() + CollectedBytes();
        reader.SetBudget(m_nodesLeft, used <= m_treeBytes ? m_treeBytes - used : 0);
        if (!m_streamed->Read(reader)) {
            m_streamed->Discard();
            if (reader.WentBeyondBudget()) {
                m_pos = reader.GetPosition();
                return Fail(TooLarge());
            }
            return Outcome::Content;
        }
        m_nodesLeft -= reader.GetNodesTaken();
        m_streamedBytes += reader.GetBytesTaken();
        m_pos = reader.GetPosition();
        XmlParser::KeepStreamed(*m_streamed, element);
        return Outcome::Complete;
    }

    // Where the content of the element being parsed starts in the shared
    // arrays below. The content is collected there and moved into the element
    // once, in arrays of the exact size, whatever way the element ends: growing
    // and then shrinking each element's own arrays cost most of a parse.
    struct ContentStart {
        size_t children = 0;
        size_t texts = 0;
        size_t clearSections = 0;
        size_t order = 0;
    };

    Outcome ParseCollectedContent(XmlElement* element, int32_t depth)
    {
        const ContentStart outer = m_start;
        m_start = {m_children.size(), m_texts.size(), m_clearSections.size(), m_order.size()};
        const Outcome outcome = ParseContent(element, depth);
        MoveTail(m_children, m_start.children, element->children);
        MoveTail(m_texts, m_start.texts, element->texts);
        MoveTail(m_clearSections, m_start.clearSections, element->clearSections);
        if (element->IsMixed())
            MoveTail(m_order, m_start.order, element->order);
        else
            // One kind: its array holds the order.
            Collect(m_order, [this](std::vector<int32_t>& order) { order.resize(m_start.order); });
        m_start = outer;
        return outcome;
    }

    template <class T>
    void MoveTail(std::vector<T>& from, size_t start, XmlTreeArray<T>& to)
    {
        to.Fill(m_arena, from.data() + start, from.data() + from.size());
        Collect(from, [start](std::vector<T>& items) {
            items.erase(items.begin() + static_cast<std::ptrdiff_t>(start), items.end());
        });
    }

    // A copy of text[0, n) in the arena.
    XmlTreeText CopyText(const Char* text, size_t n)
    {
        wchar_t* copy = m_arena.AllocateText(n);
        CopyWide(text, n, copy);
        copy[n] = 0;
        return ArenaText(copy);
    }

    // An element's name in the arena. A document repeats a few names many
    // times: a name met lately is shared, not copied once more. Parsed names
    // are never written to; renaming an element gives it a name of its own.
    XmlTreeText ElementName(const Char* name, size_t length)
    {
        for (const RecentName& recent : m_recentNames) {
            if (recent.length == length && recent.text && SameUnits(recent.text, name, length))
                return ArenaText(recent.text);
        }
        XmlTreeText copy = CopyText(name, length);
        m_recentNames[m_nextRecentName] = {copy.get(), length};
        m_nextRecentName = (m_nextRecentName + 1) % kRecentNames;
        return copy;
    }

    // The name, a zero, and for a value the decoded value and a zero, in one
    // piece of the arena.
    XmlError CollectAttribute(const Char* name, size_t nameLength, const Char* value, size_t valueLength,
                              bool plainValue = false)
    {
        size_t decodedLength = valueLength;
        if (value && !plainValue && !EntityDecoder::DecodedLength(value, valueLength, decodedLength))
            return XmlErrorUnknownEntity;
        if (!Take(nameLength + decodedLength + 2))
            return TooLarge();
        wchar_t* text = m_arena.AllocateText(nameLength + (value ? decodedLength + 1 : 0));
        CopyWide(name, nameLength, text);
        text[nameLength] = 0;
        // Compared as the tree keeps it; a repeat fails the parse and its tree.
        if (IsRepeatedAttribute(text, nameLength))
            return XmlErrorRepeatedAttribute;
        wchar_t* decoded = nullptr;
        if (value) {
            decoded = text + nameLength + 1;
            EntityDecoder::DecodeInto(value, valueLength, decodedLength, decoded);
        }
        CollectBack(m_attributes, ArenaText(text), decoded);
        return XmlErrorNone;
    }

    void AddOrder(XmlContentKind kind, size_t count, size_t start)
    {
        const int32_t entry = static_cast<int32_t>(count - start) * 4 + kind;
        CollectBack(m_order, entry);
    }

    XmlError AddValuelessAttribute(XmlElement* element, const Token& name, bool closing)
    {
        size_t length = name.length;
        if (closing && element->declaration) {
            if (length > 0 && name.start[length - 1] == L'?')
                --length;
            if (length == 0)
                return XmlErrorNone;
        }
        return CollectAttribute(name.start, length, nullptr, 0);
    }

    // The start tag's attributes are collected first and then moved into the
    // element in one allocation of the exact size.
    Outcome ParseStartTag(XmlElement* element)
    {
        Collect(m_attributes, [](std::vector<XmlAttributeData>& attributes) { attributes.clear(); });
        m_attributeNames.clear();
        const Outcome outcome = ParseAttributes(element);
        element->attributes.Fill(m_arena, m_attributes.data(), m_attributes.data() + m_attributes.size());
        return outcome;
    }

    Outcome ParseAttributes(XmlElement* element)
    {
        enum class State { ExpectName, AfterName, AfterEquals } state = State::ExpectName;
        Token name;
        for (;;) {
            if (state == State::AfterName) {
                // Mostly the name is followed by "=" and a quoted value: both
                // are taken at once, with the tokens the steps below would give.
                switch (QuotedAttribute(name)) {
                case Quick::Taken: state = State::ExpectName; continue;
                case Quick::Failed: return Fail(m_quickError);
                case Quick::NotQuoted: state = State::AfterEquals; break;
                case Quick::NoValue: break;
                }
            }
            const Token token = NextToken();
            const bool closes = token.kind == TokenKind::TagEnd || token.kind == TokenKind::ShortEnd;
            const Outcome closedOutcome = token.kind == TokenKind::TagEnd ? Outcome::Content : Outcome::Complete;
            switch (state) {
            case State::ExpectName:
                if (token.kind == TokenKind::Text) {
                    name = token;
                    state = State::AfterName;
                } else if (closes) {
                    return closedOutcome;
                } else {
                    return Fail(XmlErrorUnexpectedToken);
                }
                break;
            case State::AfterName:
                if (token.kind == TokenKind::Text) {
                    if (const XmlError error = AddValuelessAttribute(element, name, false))
                        return Fail(error);
                    name = token;
                } else if (closes) {
                    if (const XmlError error = AddValuelessAttribute(element, name, true))
                        return Fail(error);
                    return closedOutcome;
                } else if (token.kind == TokenKind::Equals) {
                    state = State::AfterEquals;
                } else {
                    return Fail(XmlErrorUnexpectedToken);
                }
                break;
            case State::AfterEquals:
                if (token.kind != TokenKind::Text && token.kind != TokenKind::Quoted)
                    return Fail(XmlErrorUnexpectedToken);
                if (const XmlError error = AddAttribute(element, name, token))
                    return Fail(error);
                state = State::ExpectName;
                break;
            }
        }
    }

    // Failed: the error is in m_quickError.
    enum class Quick { Taken, Failed, NotQuoted, NoValue };

    Quick QuickFailure(XmlError error)
    {
        m_quickError = error;
        return Quick::Failed;
    }

    // The value is scanned in pieces this long that stay in the cache.
    static constexpr size_t kScanPiece = 4096;

    const Char* PieceEnd(const Char* from) const
    {
        return static_cast<size_t>(m_end - from) > kScanPiece ? from + kScanPiece : m_end;
    }

    // After an attribute's name: "=" and a quoted value, collected. NoValue:
    // no "=" follows and nothing was read; NotQuoted: the "=" was read and
    // the value, which stands next, is no quoted text.
    Quick QuotedAttribute(const Token& name)
    {
        const Char* p = SkipBlanks(m_pos);
        if (p >= m_end || *p != L'=')
            return Quick::NoValue;
        p = SkipBlanks(p + 1);
        if (p >= m_end || (*p != L'"' && *p != L'\''))
            return Quick::NoValue;
        m_pos = p;
        const Char quote = *p;
        const Char* const value = p + 1;
        bool entity = false;
        QuoteScan scan = QuoteScan::Broken;
        const Char* const stop = ScanQuote(quote, value, PieceEnd(value), entity, scan);
        if (scan == QuoteScan::Open)
            return LongQuotedAttribute(name, quote, value, stop, entity);
        if (scan == QuoteScan::Broken)
            return Quick::NotQuoted;
        m_pos = stop + 1;
        const XmlError error =
            CollectAttribute(name.start, name.length, value, static_cast<size_t>(stop - value), !entity);
        return error == XmlErrorNone ? Quick::Taken : QuickFailure(error);
    }

    // A value longer than a piece is copied into the arena piece by piece as
    // it is scanned: a large value is read from memory once, not once to find
    // its end and once more to copy it. It is at most the rest of the text:
    // room for that is set aside, and what it leaves is given back. When the
    // document's bounds leave less room than that, the value's end is found
    // first, so that a value beyond them is refused before it is copied.
    Quick LongQuotedAttribute(const Token& name, Char quote, const Char* value, const Char* scanned,
                              bool entity)
    {
        if (!Take(0))
            return QuickFailure(TooLarge());
        size_t most = static_cast<size_t>(m_end - value);
        if (!HasRoom(name.length + most + 2)) {
            bool anyEntity = entity;
            QuoteScan scan = QuoteScan::Open;
            const Char* p = scanned;
            while (scan == QuoteScan::Open)
                p = SearchQuote(quote, p, PieceEnd(p), anyEntity, scan);
            if (scan == QuoteScan::Broken)
                return Quick::NotQuoted;
            most = static_cast<size_t>(p - value);
            if (!HasRoom(name.length + most + 2))
                return QuickFailure(TooLarge());
        }
        wchar_t* const text = m_arena.BeginText(name.length + 1 + most + 1);
        CopyWide(name.start, name.length, text);
        text[name.length] = 0;
        wchar_t* const out = text + name.length + 1;
        CopyWide(value, static_cast<size_t>(scanned - value), out);
        QuoteScan scan = QuoteScan::Open;
        const Char* p = scanned;
        while (scan == QuoteScan::Open) {
            const Char* const stop = SearchQuote(quote, p, PieceEnd(p), entity, scan);
            CopyWide(p, static_cast<size_t>(stop - p), out + (p - value));
            p = stop;
        }
        if (scan == QuoteScan::Broken) {
            m_arena.EndText(text, 0);
            return Quick::NotQuoted;
        }
        m_pos = p + 1;
        const size_t length = static_cast<size_t>(p - value);
        size_t decodedLength = length;
        if (entity) {
            if (!EntityDecoder::DecodedLength(out, length, decodedLength)) {
                m_arena.EndText(text, 0);
                return QuickFailure(XmlErrorUnknownEntity);
            }
            // Decoded where it stands: every entity is longer than its character.
            EntityDecoder::DecodeInto(out, length, decodedLength, out);
        }
        out[decodedLength] = 0;
        if (IsRepeatedAttribute(text, name.length)) {
            m_arena.EndText(text, 0);
            return QuickFailure(XmlErrorRepeatedAttribute);
        }
        m_arena.EndText(text, name.length + 1 + decodedLength + 1);
        CollectBack(m_attributes, ArenaText(text), out);
        return Quick::Taken;
    }

    XmlError AddAttribute(XmlElement* element, const Token& name, const Token& value)
    {
        const Char* start = value.start;
        size_t length = value.length;
        if (element->declaration && length > 0 && start[length - 1] == L'?')
            --length;
        if (value.kind == TokenKind::Quoted) {
            ++start;
            length -= 2;
        }
        return CollectAttribute(name.start, name.length, start, length, value.plain);
    }

    // Adds the text pending since textStart up to end, with trailing blanks cut,
    // to the content of the element being parsed.
    XmlError FlushText(const Char*& textStart, const Char* end)
    {
        if (!textStart)
            return XmlErrorNone;
        const Char* start = textStart;
        textStart = nullptr;
        while (end > start && IsBlank(end[-1]))
            --end;
        const size_t length = static_cast<size_t>(end - start);
        // Decoded wherever it stands, before a comment or CDATA section too: the
        // writer escapes every text, and an undecoded one would grow on each save.
        size_t decodedLength = 0;
        if (!EntityDecoder::DecodedLength(start, length, decodedLength))
            return XmlErrorUnknownEntity;
        if (!Take(decodedLength))
            return TooLarge();
        wchar_t* text = m_arena.AllocateText(decodedLength);
        EntityDecoder::DecodeInto(start, length, decodedLength, text);
        AddOrder(XmlKindText, m_texts.size(), m_start.texts);
        CollectBack(m_texts, ArenaText(text));
        return XmlErrorNone;
    }

    // An end tag matches when the element's name starts its text and a
    // separator follows.
    static bool EndTagMatches(const XmlElement* element, const Char* endTag)
    {
        if (!element->name)
            return false;
        // The text is zero-terminated, so a shorter end tag stops at a mismatch.
        const wchar_t* name = element->name.get();
        for (; *name; ++name, ++endTag) {
            if (FoldCase(*name) != FoldCase(WideOf(*endTag)))
                return false;
        }
        const Char after = *endTag;
        return IsBlank(after) || after == L'/' || after == L'<' || after == L'=' || after == L'>';
    }

    Outcome ParseContent(XmlElement* element, int32_t depth)
    {
        const Char* textStart = nullptr;
        for (;;) {
            const Token token = NextToken();
            switch (token.kind) {
            case TokenKind::Text:
            case TokenKind::Quoted:
            case TokenKind::TagEnd:
            case TokenKind::Equals:
            case TokenKind::ShortEnd:
                if (!textStart)
                    textStart = token.start;
                break;
            case TokenKind::TagStart:
            case TokenKind::DeclarationStart: {
                if (const XmlError error = FlushText(textStart, token.start))
                    return Fail(error);
                const Outcome outcome = ParseChild(element, token.kind == TokenKind::DeclarationStart, depth);
                if (outcome != Outcome::Content)
                    return outcome;
                break;
            }
            case TokenKind::EndTagStart:
                if (const XmlError error = FlushText(textStart, token.start))
                    return Fail(error);
                return ParseEndTag(element);
            case TokenKind::ClearTag:
                if (const XmlError error = FlushText(textStart, token.start))
                    return Fail(error);
                if (const XmlError error = ParseClearSection(*token.clearTag))
                    return Fail(error);
                break;
            case TokenKind::End:
                if (element->parent && !element->declaration) {
                    m_error = XmlErrorUnmatchedEndTag;
                    m_mark = m_pos;
                }
                return Outcome::Stop;
            }
        }
    }

    // Parses a child element; Content means this element goes on.
    Outcome ParseChild(XmlElement* element, bool declaration, int32_t depth)
    {
        const Token name = NextToken();
        if (name.kind != TokenKind::Text)
            return Fail(XmlErrorMissingStartTagName);
        if (depth >= kXmlMaxDepth)
            return Fail(XmlErrorUnexpectedToken);
        if (!Take(name.length))
            return Fail(TooLarge());
        // The writer closes a declaration with "?>": a "?" that ends its name is
        // that closing, which would otherwise grow by one on every save.
        size_t nameLength = name.length;
        if (declaration && nameLength > 0 && name.start[nameLength - 1] == L'?')
            --nameLength;
        XmlElement* child = NewParsedChild(element, ElementName(name.start, nameLength), declaration);
        if (ParseElement(child, depth + 1) == Outcome::Stop)
            return Outcome::Stop;
        if (!m_pendingEndTag)
            return Outcome::Content;
        if (!element->name)
            return Fail(XmlErrorEndTagClosesNothing);
        if (EndTagMatches(element, m_pendingEndTag))
            m_pendingEndTag = nullptr;
        return Outcome::Complete;
    }

    Outcome ParseEndTag(XmlElement* element)
    {
        const Token name = NextToken();
        if (name.kind != TokenKind::Text)
            return Fail(XmlErrorMissingEndTagName);
        if (NextToken().kind != TokenKind::TagEnd)
            return Fail(XmlErrorMissingEndTagName);
        if (!EndTagMatches(element, name.start)) {
            m_error = XmlErrorUnmatchedEndTag;
            m_mark = m_pos;
            m_pendingEndTag = name.start;
        }
        return Outcome::Complete;
    }

    XmlError ParseClearSection(const ClearTag& tag)
    {
        const Char* found = std::search(m_pos, m_end, tag.closing, tag.closing + tag.closingLength);
        if (found == m_end)
            return XmlErrorUnmatchedClearTagEnd;
        if (!Take(static_cast<size_t>(found - m_pos)))
            return TooLarge();
        AddOrder(XmlKindClearSection, m_clearSections.size(), m_start.clearSections);
        XmlClearSectionData section{CopyText(m_pos, static_cast<size_t>(found - m_pos)), &tag};
        Collect(m_clearSections,
                [&section](std::vector<XmlClearSectionData>& sections) { sections.push_back(std::move(section)); });
        m_pos = found + tag.closingLength;
        return XmlErrorNone;
    }

    XmlElement* NewParsedChild(XmlElement* parent, XmlTreeText name, bool declaration)
    {
        XmlElement* child = NewArenaElement(m_arena);
        child->name = std::move(name);
        child->declaration = declaration;
        child->parent = parent;
        child->references = 1;
        AddOrder(XmlKindChild, m_children.size(), m_start.children);
        CollectBack(m_children, child);
        return child;
    }

    struct RecentName {
        wchar_t* text = nullptr;
        size_t length = 0;
    };
    static constexpr size_t kRecentNames = 8;
    RecentName m_recentNames[kRecentNames];
    size_t m_nextRecentName = 0;
    std::vector<XmlAttributeData> m_attributes;
    std::unordered_set<std::wstring_view, NoCaseHash, NoCaseEqual> m_attributeNames;
    XmlError m_quickError = XmlErrorNone;
    std::vector<XmlElement*> m_children;
    std::vector<XmlTreeText> m_texts;
    std::vector<XmlClearSectionData> m_clearSections;
    std::vector<int32_t> m_order;
    // What the five vectors above take, as CollectingBytes counts each.
    uint64_t m_collectingBytes = 0;
    ContentStart m_start;
    XmlArena& m_arena;
    const Char* m_text;
    const Char* m_mark = nullptr;
    // Start of an end tag that closed an inner element but names an outer one.
    const Char* m_pendingEndTag = nullptr;
    bool m_firstCall = true;
    XmlError m_error = XmlErrorNone;
    bool m_tooLarge = false;
    XmlStreamedContent* m_streamed;
    bool m_streamOffered = false;
    uint64_t m_nodesLeft;
    const uint64_t m_treeBytes;
    // What the streamed content took, as its reader estimated it.
    uint64_t m_streamedBytes = 0;
};

// ---------------------------------------------------------------------------
// Pull reader

XmlPullReader::Event XmlPullReader::Next()
{
    using Kind = XmlTokenizer::TokenKind;
    XmlTokenizer tokens(m_pos, m_end);
    const XmlTokenizer::Token openingToken = tokens.NextToken();
    const Kind opening = openingToken.kind;
    const XmlTokenizer::Token name = tokens.NextToken();
    m_attributes.clear();
    m_valuesUsed = 0;
    Event event = Event::Irregular;
    if ((opening == Kind::TagStart || opening == Kind::EndTagStart) && name.kind == Kind::Text) {
        m_name = name.start;
        m_nameLength = name.length;
        if (opening == Kind::EndTagStart)
            event = tokens.NextToken().kind == Kind::TagEnd ? Event::EndTag : Event::Irregular;
        else
            event = ReadAttributes(tokens);
    }
    // The blanks before the tag are no part of what a reader keeps of it.
    if ((event == Event::StartTag || event == Event::EmptyTag) && !Charge(openingToken.start, tokens.Position()))
        event = Event::Irregular;
    m_pos = tokens.Position();
    return event;
}

bool XmlPullReader::TakeBytes(uint64_t bytes)
{
    if (bytes > m_bytesLeft)
        return false;
    m_bytesLeft -= bytes;
    m_bytesTaken += bytes;
    return true;
}

// What a reader keeps of a tag is taken as twice its characters and an
// object's worth of bookkeeping: the values it stores, and the maps and
// vectors that hold them.
bool XmlPullReader::Charge(const wchar_t* tagStart, const wchar_t* tagEnd)
{
    constexpr uint64_t kBookkeeping = 128;
    const uint64_t bytes = 2 * sizeof(wchar_t) * static_cast<uint64_t>(tagEnd - tagStart) + kBookkeeping;
    if (m_nodesLeft == 0 || bytes > m_bytesLeft) {
        m_beyondBudget = true;
        return false;
    }
    --m_nodesLeft;
    m_bytesLeft -= bytes;
    ++m_nodesTaken;
    m_bytesTaken += bytes;
    return true;
}

// name="value" pairs up to the tag's end; the tree parser's other forms of
// attribute are irregular here.
XmlPullReader::Event XmlPullReader::ReadAttributes(XmlTokenizer& tokens)
{
    using Kind = XmlTokenizer::TokenKind;
    for (;;) {
        const XmlTokenizer::Token name = tokens.NextToken();
        if (name.kind == Kind::TagEnd)
            return Event::StartTag;
        if (name.kind == Kind::ShortEnd)
            return Event::EmptyTag;
        XmlTokenizer::Token value;
        if (name.kind != Kind::Text || !tokens.NextQuotedValue(value) ||
            !AddAttribute(name.start, name.length, value.start + 1, value.length - 2, value.plain))
            return Event::Irregular;
    }
}

// A tag of many attributes, or one that names an attribute twice, is left to
// the tree parser, which checks repeats of many names at once and reports them.
bool XmlPullReader::AddAttribute(const wchar_t* name, size_t nameLength, const wchar_t* value, size_t valueLength,
                                 bool plain)
{
    constexpr size_t kMostAttributes = 16;
    if (m_attributes.size() >= kMostAttributes)
        return false;
    for (const Attribute& attribute : m_attributes) {
        if (attribute.nameLength == nameLength && EqualNoCase(attribute.name, nameLength, name))
            return false;
    }
    size_t decodedLength = valueLength;
    if (!plain && !EntityDecoder::DecodedLength(value, valueLength, decodedLength))
        return false;
    const size_t offset = m_valuesUsed;
    const size_t needed = offset + decodedLength + 1;
    // The values, their room before it grew, and the copies a reader makes
    // of one on its way into a property (a string, the property's value):
    // a tag whose values would go beyond the budget is not decoded at all.
    constexpr uint64_t kValueCopies = 4;
    if (uint64_t(needed) * sizeof(wchar_t) * kValueCopies > m_bytesLeft) {
        m_beyondBudget = true;
        return false;
    }
    if (needed > m_valuesSize) {
        const size_t size = std::max(needed, 2 * m_valuesSize + 64);
        std::unique_ptr<wchar_t[]> values(new wchar_t[size]);
        std::wmemcpy(values.get(), m_values.get(), offset);
        m_values = std::move(values);
        m_valuesSize = size;
    }
    EntityDecoder::DecodeInto(value, valueLength, decodedLength, m_values.get() + offset);
    m_valuesUsed = needed;
    m_attributes.push_back({name, nameLength, offset});
    return true;
}

namespace {

// Names mostly stand as the reader expects them: equal characters are
// passed over before any folding.
bool SameName(const wchar_t* name, size_t length, const wchar_t* expected, size_t expectedLength)
{
    if (length != expectedLength)
        return false;
    size_t same = 0;
    while (same < length && name[same] == expected[same])
        ++same;
    return same == length || EqualNoCase(name + same, length - same, expected + same);
}

} // namespace

bool XmlPullReader::NameIs(const wchar_t* name, size_t length) const
{
    return SameName(m_name, m_nameLength, name, length);
}

const wchar_t* XmlPullReader::GetAttribute(const wchar_t* name, size_t length) const
{
    for (const Attribute& attribute : m_attributes) {
        if (SameName(attribute.name, attribute.nameLength, name, length))
            return m_values.get() + attribute.value;
    }
    return nullptr;
}

namespace {

// The candidate's first descendant of the expected name, entering declarations.
XmlElement* FindExpectedRoot(XmlElement* candidate, const wchar_t* expected)
{
    XmlElement* level = candidate;
    size_t i = 0;
    while (i < level->children.size()) {
        XmlElement* child = level->children[i];
        if (EqualNoCase(child->name.get(), expected))
            return child;
        if (child->declaration) {
            level = child;
            i = 0;
        } else {
            ++i;
        }
    }
    return nullptr;
}

} // namespace

namespace {

// Whether the streamed element is the one a reader of the tree would find:
// the root's first child of that name.
bool StreamedWhereReadersLook(const XmlNode& root, const XmlStreamedContent& streamed)
{
    return !root.IsEmpty() && root.GetChildNode(streamed.GetElementName()) == streamed.GetElement();
}

} // namespace

XmlNode XmlNode::ParseString(const wchar_t* text, const wchar_t* expectedRoot, XmlResults* results,
                             XmlStreamedContent* streamed)
{
    return ParseString(text, text ? std::wcslen(text) : 0, expectedRoot, results, streamed);
}

XmlNode XmlNode::ParseString(const wchar_t* text, size_t length, const wchar_t* expectedRoot,
                             XmlResults* results, XmlStreamedContent* streamed)
{
    XmlResults local;
    XmlResults& out = results ? *results : local;
    if (streamed) {
        XmlNode root = Parse(text, length, expectedRoot, out, streamed);
        if (streamed->m_element.IsEmpty())
            return root;
        if (out.error == XmlErrorNone && StreamedWhereReadersLook(root, *streamed))
            return root;
        // A document with errors or the element in an odd place: the tree
        // alone tells what it holds.
        streamed->Discard();
        streamed->m_element = XmlNode();
    }
    return Parse(text, length, expectedRoot, out, nullptr);
}

XmlNode XmlNode::Parse(const wchar_t* text, size_t length, const wchar_t* expectedRoot, XmlResults& out,
                       XmlStreamedContent* streamed)
{
    return XmlParser::Parse(text, length, expectedRoot, out, streamed);
}

XmlNode XmlNode::ParseTree(const wchar_t* text, size_t length, const XmlLimits& limits, XmlResults& out,
                           XmlStreamedContent* streamed)
{
    return XmlParser::ParseTree(text, length, limits, out, streamed);
}

template <class Char>
XmlNode XmlParser::Parse(const Char* text, size_t length, const wchar_t* expectedRoot, XmlResults& out,
                         XmlStreamedContent* streamed)
{
    if (!text) {
        out = {XmlErrorNoElements, 0, 0};
        return XmlNode();
    }
    const XmlLimits limits = GetXmlLimits();
    if (length > limits.bytes / sizeof(wchar_t)) {
        out = {XmlErrorTooLarge, 0, 0, true};
        return XmlNode();
    }
    XmlNode wrapper;
    try {
        wrapper = ParseTree(text, length, limits, out, streamed);
    } catch (const std::bad_alloc&) {
        // The partial tree went with its arena: a handle to it is forgotten, not released.
        if (streamed) {
            streamed->m_element.m_element = nullptr;
            streamed->Discard();
        }
        out = {XmlErrorTooLarge, 0, 0, true};
        return XmlNode();
    }
    if (wrapper.IsEmpty())
        return XmlNode();

    const XmlElement* w = wrapper.m_element;
    const bool single = w->children.size() == 1 && w->texts.empty() && w->clearSections.empty() &&
                        w->attributes.empty();
    XmlNode candidate = single ? XmlNode(w->children[0]) : wrapper;
    wrapper = XmlNode(); // the candidate, when a child, becomes a top element
    if (!expectedRoot || !*expectedRoot || EqualNoCase(candidate.GetName(), expectedRoot))
        return candidate;
    XmlElement* found = FindExpectedRoot(candidate.m_element, expectedRoot);
    if (!found) {
        out = {XmlErrorFirstTagNotFound, 0, 0};
        return XmlNode();
    }
    return XmlNode(found);
}

template <class Char>
XmlNode XmlParser::ParseTree(const Char* text, size_t length, const XmlLimits& limits, XmlResults& out,
                             XmlStreamedContent* streamed)
{
    // About the text's own size: the blocks grow when a document needs more.
    // Until the parse ends the arena is held here: when memory runs out, the
    // partial tree, carved from it alone, goes with it at once.
    std::unique_ptr<XmlArena> arena(new XmlArena(length * sizeof(wchar_t)));
    XmlElement* const wrapper = NewArenaElement(*arena);
    XmlTreeParser<Char> parser(text, length, *arena, streamed, limits);
    const XmlError error = parser.Parse(wrapper);
    arena.release(); // its elements hold it from here on
    XmlNode tree(wrapper);
    out.error = error;
    out.tooLarge = parser.StoppedForSize();
    if (error != XmlErrorNone)
        parser.Locate(out);
    if (error != XmlErrorNone && error != XmlErrorUnmatchedEndTag)
        return XmlNode();
    return tree;
}

XmlNode XmlNode::ParseString(const wxString& text, const wxString& expectedRoot, XmlResults* results)
{
    return ParseString(text.wc_str(), expectedRoot.wc_str(), results);
}

namespace {

// How a file's text is encoded, told by its first bytes: UTF-16LE with a
// byte-order mark, or recognised without one (8-bit text never holds zero
// bytes, UTF-16LE of Latin text does), else Windows-1252, which also reads
// UTF-8 byte by byte (an UTF-8 byte-order mark is skipped).
struct FileEncoding {
    bool utf16 = false;
    size_t skip = 0; // bytes of the byte-order mark

    FileEncoding(const unsigned char* first, size_t read, uint64_t length)
    {
        if (read >= 2 && first[0] == 0xFF && first[1] == 0xFE) {
            utf16 = true;
            skip = 2;
        } else if (read >= 2 && length % 2 == 0 && first[0] != 0 && first[1] == 0) {
            utf16 = true;
        } else if (read >= 3 && first[0] == 0xEF && first[1] == 0xBB && first[2] == 0xBF) {
            skip = 3;
        }
    }

    // The most wide characters the file's bytes decode to: every character
    // of an 8-bit text takes four bytes once widened.
    uint64_t MostCharacters(uint64_t length) const { return utf16 ? (length - skip) / 2 : length - skip; }
};

// A UTF-16 file's bytes are read and decoded a piece at a time into the wide
// text, which gets its room once: the bytes are never held whole beside it.
// The text ends at its first NUL.
class FileTextReader {
public:
    static constexpr size_t kPiece = size_t(64) << 10;

    FileTextReader(wxFile& file, const FileEncoding& encoding, size_t mostCharacters)
        : m_file(file), m_encoding(encoding), m_text(new wchar_t[mostCharacters + 1]),
          m_piece(new unsigned char[kPiece + 4])
    {
    }

    // False when the file could not be read to its end.
    bool Read()
    {
        m_file.Seek(static_cast<wxFileOffset>(m_encoding.skip));
        size_t carried = 0;
        for (;;) {
            const ssize_t got = m_file.Read(m_piece.get() + carried, kPiece);
            if (got < 0)
                return false;
            const size_t available = carried + static_cast<size_t>(got);
            const bool last = got == 0;
            if (DecodeUtf16(available, last, carried))
                break;
            if (last)
                break;
        }
        m_text[m_length] = 0;
        return true;
    }

    std::unique_ptr<wchar_t[]> TakeText() { return std::move(m_text); }
    size_t Length() const { return m_length; }

private:
    // True at the text's end (a NUL unit). Behind the decoded units stay an
    // odd byte and, before more bytes, a high surrogate whose partner may
    // follow; carried says how many, moved to the piece's start.
    bool DecodeUtf16(size_t available, bool last, size_t& carried)
    {
        const unsigned char* const bytes = m_piece.get();
        size_t units = available / 2;
        for (size_t i = 0; i < units; ++i) {
            if (bytes[2 * i] == 0 && bytes[2 * i + 1] == 0) {
                m_length += lm::DecodeUtf16LE(bytes, 2 * i, m_text.get() + m_length);
                return true;
            }
        }
        if (!last && units > 0 && bytes[2 * units - 1] >= 0xD8 && bytes[2 * units - 1] < 0xDC)
            --units;
        m_length += lm::DecodeUtf16LE(bytes, 2 * units, m_text.get() + m_length);
        carried = available - 2 * units;
        std::memmove(m_piece.get(), bytes + 2 * units, carried);
        return false;
    }

    wxFile& m_file;
    const FileEncoding m_encoding;
    std::unique_ptr<wchar_t[]> m_text;
    std::unique_ptr<unsigned char[]> m_piece;
    size_t m_length = 0;
};

// A Windows-1252 file's bytes behind the byte-order mark, read whole up to
// the first NUL and zero-terminated there: they are parsed as they stand,
// and only what the tree keeps of them is widened. Null when the file could
// not be read.
std::unique_ptr<unsigned char[]> ReadFileBytes(wxFile& file, const FileEncoding& encoding, size_t most,
                                               size_t& length)
{
    std::unique_ptr<unsigned char[]> bytes(new unsigned char[most + 1]);
    file.Seek(static_cast<wxFileOffset>(encoding.skip));
    size_t read = 0;
    while (read < most) {
        const ssize_t got = file.Read(bytes.get() + read, most - read);
        if (got < 0)
            return nullptr;
        if (got == 0)
            break;
        read += static_cast<size_t>(got);
    }
    const void* const nul = std::memchr(bytes.get(), 0, read);
    length = nul ? static_cast<size_t>(static_cast<const unsigned char*>(nul) - bytes.get()) : read;
    // Like a wide text, the bytes end in a zero that the parser may look at.
    bytes[length] = 0;
    return bytes;
}

} // namespace

XmlNode XmlNode::ParseFile(const wxString& fileName, const wxString& expectedRoot, XmlResults* results)
{
    XmlResults local;
    XmlResults& out = results ? *results : local;
    out = XmlResults();
    wxLogNull quiet; // failures are reported through the results
    wxFile file;
    if (!wxFile::Exists(fileName) || !file.Open(fileName, wxFile::read)) {
        out.error = XmlErrorFileNotFound;
        return XmlNode();
    }
    const wxFileOffset length = file.Length();
    if (length <= 0) {
        out.error = length == 0 ? XmlErrorNoData : XmlErrorFileNotFound;
        return XmlNode();
    }
    unsigned char first[3] = {};
    const ssize_t firstRead = file.Read(first, sizeof first);
    const FileEncoding encoding(first, firstRead > 0 ? static_cast<size_t>(firstRead) : 0,
                                static_cast<uint64_t>(length));
    // The wide text and a piece of the file are what reading takes before
    // the tree: a file whose text alone would go beyond the bounds is
    // refused before it is read.
    const uint64_t characters = encoding.MostCharacters(static_cast<uint64_t>(length));
    const XmlLimits limits = GetXmlLimits();
    if ((characters + 1) * sizeof(wchar_t) + BesideTextAndTree(limits) > limits.bytes) {
        out.error = XmlErrorTooLarge;
        out.tooLarge = true;
        return XmlNode();
    }
    if (!encoding.utf16) {
        std::unique_ptr<unsigned char[]> bytes;
        size_t bytesLength = 0;
        try {
            bytes = ReadFileBytes(file, encoding, static_cast<size_t>(characters), bytesLength);
        } catch (const std::bad_alloc&) {
            out.error = XmlErrorTooLarge;
            out.tooLarge = true;
            return XmlNode();
        }
        if (!bytes) {
            out.error = XmlErrorFileNotFound;
            return XmlNode();
        }
        return XmlParser::Parse(bytes.get(), bytesLength, expectedRoot.wc_str(), out, nullptr);
    }
    std::unique_ptr<wchar_t[]> text;
    size_t textLength = 0;
    try {
        FileTextReader reader(file, encoding, static_cast<size_t>(characters));
        if (!reader.Read()) {
            out.error = XmlErrorFileNotFound;
            return XmlNode();
        }
        textLength = reader.Length();
        text = reader.TakeText();
    } catch (const std::bad_alloc&) {
        out.error = XmlErrorTooLarge;
        out.tooLarge = true;
        return XmlNode();
    }
    return ParseString(text.get(), textLength, expectedRoot.wc_str(), &out);
}

XmlNode XmlNode::OpenFile(const wxString& fileName, const wxString& expectedRoot, XmlResults* results)
{
    XmlResults local;
    XmlResults& out = results ? *results : local;
    XmlNode node = ParseFile(fileName, expectedRoot, &out);
    if (out.error == XmlErrorNone)
        return node;
    wxString message = wxString::Format(wxT("XML Parsing error inside file '%s'.\n%s\nAt line %i, column %i.\n"),
                                        fileName, GetErrorText(out), out.line, out.column);
    if (out.error == XmlErrorFirstTagNotFound)
        message += wxT("First Tag should be '") + expectedRoot + wxT("'.\n");
    ShowMessageDialog(nullptr, message.Left(2000), wxT("XML Parsing error"), MD_ICON_ERROR | MD_OK);
    return XmlNode();
}

const wchar_t* XmlNode::GetErrorText(const XmlResults& results)
{
    if (results.tooLarge)
        return L"Error: document too large to read";
    return GetErrorText(results.error);
}

const wchar_t* XmlNode::GetErrorText(int32_t error)
{
    if (error < 0 || error >= static_cast<int32_t>(sizeof(kErrorTexts) / sizeof(kErrorTexts[0])))
        return L"Unknown";
    return kErrorTexts[error];
}

// ---------------------------------------------------------------------------
// Writer: the tree is written through the streaming writer, in one pass.

namespace {

void WriteElementTo(const XmlElement* element, XmlWriter& out);

// The start tag and the content; the element stays open in the writer.
void WriteOpenElementTo(const XmlElement* element, XmlWriter& out)
{
    out.StartElement(element->name.get(), element->declaration);
    for (const XmlAttributeData& attribute : element->attributes)
        out.Attribute(attribute.Name(), attribute.Value());
    const int32_t count = element->ContentCount();
    for (int32_t position = 0; position < count; ++position) {
        const int32_t entry = element->OrderEntry(position);
        const size_t index = static_cast<size_t>(entry >> 2);
        switch (entry & 3) {
        case XmlKindChild: WriteElementTo(element->children[index], out); break;
        case XmlKindText: out.Text(element->texts[index].get()); break;
        case XmlKindClearSection: {
            const XmlClearSectionData& section = element->clearSections[index];
            out.ClearSection(section.tag->opening, section.value.get(), section.tag->closing);
            break;
        }
        default: break;
        }
    }
}

void WriteElementTo(const XmlElement* element, XmlWriter& out)
{
    WriteOpenElementTo(element, out);
    out.EndElement();
}

XmlWriter FormatElement(const XmlElement* element, bool formatted)
{
    XmlWriter writer(formatted);
    WriteElementTo(element, writer);
    return writer;
}

} // namespace

void XmlNode::WriteTo(XmlWriter& writer) const
{
    if (m_element)
        WriteElementTo(m_element, writer);
}

void XmlNode::WriteOpenTo(XmlWriter& writer) const
{
    if (m_element)
        WriteOpenElementTo(m_element, writer);
}

wxString XmlNode::CreateString() const
{
    if (!m_element)
        return wxString();
    const XmlWriter writer = FormatElement(m_element, true);
    return wxString(writer.GetText().data(), writer.GetText().size());
}

XmlOwnedText XmlNode::CreateText(bool formatted, int32_t* length) const
{
    if (length)
        *length = 0;
    if (!m_element)
        return nullptr;
    size_t written = 0;
    XmlOwnedText text = FormatElement(m_element, formatted).TakeText(&written);
    if (length)
        *length = static_cast<int32_t>(written);
    return text;
}

XmlError XmlNode::SaveFile(const wxString& fileName, bool formatted) const
{
    // Encoded piece by piece: the text of a large document is not copied once more.
    std::string encoded("\xFF\xFE", 2);
    if (!IsDeclaration())
        lm::AppendUtf16LE(encoded, kXmlDeclarationLine, std::wcslen(kXmlDeclarationLine));
    if (m_element) {
        const XmlWriter writer = FormatElement(m_element, formatted);
        lm::AppendUtf16LE(encoded, writer.GetText().data(), writer.GetText().size());
    }

    AtomicFile file;
    if (!file.Open(fileName))
        return XmlErrorFileOpenForWriting;
    if (!file.Write(encoded.data(), encoded.size()) || !file.Commit())
        return XmlErrorFileWrite;
    return XmlErrorNone;
}

// ---------------------------------------------------------------------------
// Handles and reading

XmlNode::XmlNode(XmlElement* element) : m_element(element) { Retain(m_element); }

XmlNode::XmlNode(const XmlNode& other) : m_element(other.m_element) { Retain(m_element); }

XmlNode::XmlNode(XmlNode&& other) noexcept : m_element(other.m_element) { other.m_element = nullptr; }

XmlNode& XmlNode::operator=(const XmlNode& other)
{
    Retain(other.m_element);
    Release(m_element);
    m_element = other.m_element;
    return *this;
}

XmlNode& XmlNode::operator=(XmlNode&& other) noexcept
{
    if (this != &other) {
        Release(m_element);
        m_element = other.m_element;
        other.m_element = nullptr;
    }
    return *this;
}

XmlNode::~XmlNode() { Release(m_element); }

XmlNode XmlNode::CreateTopNode(const wchar_t* name) { return CreateTopNode(XmlCopyText(name), false); }

XmlNode XmlNode::CreateTopNode(XmlOwnedText name, bool declaration)
{
    auto* element = new XmlElement;
    element->name = HeapText(std::move(name));
    element->declaration = declaration;
    return XmlNode(element);
}

uint64_t XmlNode::GetDocumentBytes() const { return m_element && m_element->arena ? m_element->arena->Used() : 0; }

const wchar_t* XmlNode::GetName() const { return m_element ? m_element->name.get() : nullptr; }

XmlNode XmlNode::GetParent() const { return m_element ? XmlNode(m_element->parent) : XmlNode(); }

bool XmlNode::IsDeclaration() const { return m_element && m_element->declaration; }

int32_t XmlNode::CountChildNodes() const { return m_element ? m_element->KindCount(XmlKindChild) : 0; }

int32_t XmlNode::CountChildNodes(const wchar_t* name) const
{
    if (!m_element)
        return 0;
    return static_cast<int32_t>(std::count_if(m_element->children.begin(), m_element->children.end(),
                                              [name](const XmlElement* c) { return EqualNoCase(c->name.get(), name); }));
}

int32_t XmlNode::CountTexts() const { return m_element ? m_element->KindCount(XmlKindText) : 0; }

int32_t XmlNode::CountClearSections() const { return m_element ? m_element->KindCount(XmlKindClearSection) : 0; }

int32_t XmlNode::GetAttributeCount() const
{
    return m_element ? static_cast<int32_t>(m_element->attributes.size()) : 0;
}

int32_t XmlNode::CountContent() const { return m_element ? GetAttributeCount() + m_element->ContentCount() : 0; }

XmlNode XmlNode::GetChildNode(int32_t index) const
{
    if (!m_element || index < 0 || index >= CountChildNodes())
        return XmlNode();
    return XmlNode(m_element->children[index]);
}

XmlNode XmlNode::GetChildNode(const wchar_t* name, int32_t* position) const
{
    return FindChildByAttribute(name, nullptr, nullptr, position);
}

XmlNode XmlNode::GetChildNode(const wchar_t* name, int32_t index) const
{
    int32_t position = 0;
    for (XmlNode child = GetChildNode(name, &position); !child.IsEmpty(); child = GetChildNode(name, &position)) {
        if (index-- == 0)
            return child;
    }
    return XmlNode();
}

// A following search starts directly behind the match, so that adjacent
// matches are all found.
XmlNode XmlNode::FindChildByAttribute(const wchar_t* name, const wchar_t* attributeName,
                                      const wchar_t* attributeValue, int32_t* position) const
{
    if (!m_element)
        return XmlNode();
    const int32_t count = CountChildNodes();
    for (int32_t i = std::max(position ? *position : 0, 0); i < count; ++i) {
        XmlNode child(m_element->children[i]);
        if (!EqualNoCase(child.GetName(), name))
            continue;
        if (attributeName) {
            if (!child.HasAttribute(attributeName))
                continue;
            if (attributeValue && !EqualNoCase(child.GetAttribute(attributeName), attributeValue))
                continue;
        }
        if (position)
            *position = i + 1;
        return child;
    }
    return XmlNode();
}

const wchar_t* XmlNode::GetAttribute(const wchar_t* name, int32_t* position) const
{
    const int32_t count = GetAttributeCount();
    for (int32_t i = std::max(position ? *position : 0, 0); i < count; ++i) {
        const XmlAttributeData& attribute = m_element->attributes[i];
        if (EqualNoCase(attribute.Name(), name)) {
            if (position)
                *position = i + 1;
            return attribute.Value();
        }
    }
    return nullptr;
}

const wchar_t* XmlNode::GetAttribute(const wchar_t* name, int32_t index) const
{
    const int32_t count = GetAttributeCount();
    for (int32_t i = 0; i < count; ++i) {
        const XmlAttributeData& attribute = m_element->attributes[i];
        if (EqualNoCase(attribute.Name(), name) && index-- == 0)
            return attribute.Value();
    }
    return nullptr;
}

bool XmlNode::HasAttribute(const wchar_t* name) const
{
    const int32_t count = GetAttributeCount();
    for (int32_t i = 0; i < count; ++i) {
        if (EqualNoCase(m_element->attributes[i].Name(), name))
            return true;
    }
    return false;
}

XmlAttribute XmlNode::GetAttributeEntry(int32_t index) const
{
    if (index < 0 || index >= GetAttributeCount())
        return XmlAttribute();
    const XmlAttributeData& attribute = m_element->attributes[index];
    return {attribute.Name(), attribute.Value()};
}

const wchar_t* XmlNode::GetAttributeName(int32_t index) const { return GetAttributeEntry(index).name; }

const wchar_t* XmlNode::GetAttributeValue(int32_t index) const { return GetAttributeEntry(index).value; }

const wchar_t* XmlNode::GetText(int32_t index) const
{
    if (index < 0 || index >= CountTexts())
        return nullptr;
    return m_element->texts[index].get();
}

XmlClearSection XmlNode::GetClearSection(int32_t index) const
{
    if (index < 0 || index >= CountClearSections())
        return XmlClearSection();
    const XmlClearSectionData& section = m_element->clearSections[index];
    return {section.value.get(), section.tag->opening, section.tag->closing};
}

XmlContentItem XmlNode::GetContentItem(int32_t index) const
{
    XmlContentItem item;
    if (!m_element || index < 0 || index >= CountContent())
        return item;
    const int32_t attributes = GetAttributeCount();
    if (index < attributes) {
        item.kind = XmlKindAttribute;
        item.attribute = GetAttributeEntry(index);
        return item;
    }
    const int32_t entry = m_element->OrderEntry(index - attributes);
    item.kind = static_cast<XmlContentKind>(entry & 3);
    switch (item.kind) {
    case XmlKindChild: item.child = GetChildNode(entry >> 2); break;
    case XmlKindText: item.text = GetText(entry >> 2); break;
    case XmlKindClearSection: item.clearSection = GetClearSection(entry >> 2); break;
    default: break;
    }
    return item;
}

int32_t XmlNode::TextOrderIndex(int32_t index) const
{
    return m_element ? OrderPosition(m_element, XmlKindText, index) : -1;
}

namespace {

// Index of the text that is this very pointer (the first when text is null); -1 when none.
int32_t IndexOfText(const XmlTreeArray<XmlTreeText>& texts, const wchar_t* text)
{
    for (size_t i = 0; i < texts.size(); ++i) {
        if (!text || texts[i].get() == text)
            return static_cast<int32_t>(i);
    }
    return -1;
}

int32_t IndexOfSection(const XmlTreeArray<XmlClearSectionData>& sections, const wchar_t* value)
{
    for (size_t i = 0; i < sections.size(); ++i) {
        if (!value || sections[i].value.get() == value)
            return static_cast<int32_t>(i);
    }
    return -1;
}

} // namespace

int32_t XmlNode::TextOrderIndex(const wchar_t* text) const
{
    if (!m_element)
        return -1;
    const int32_t index = IndexOfText(m_element->texts, text);
    return index < 0 ? -1 : OrderPosition(m_element, XmlKindText, index);
}

int32_t XmlNode::ClearSectionOrderIndex(int32_t index) const
{
    return m_element ? OrderPosition(m_element, XmlKindClearSection, index) : -1;
}

int32_t XmlNode::ClearSectionOrderIndex(const wchar_t* value) const
{
    if (!m_element)
        return -1;
    const int32_t index = IndexOfSection(m_element->clearSections, value);
    return index < 0 ? -1 : OrderPosition(m_element, XmlKindClearSection, index);
}

int32_t XmlNode::ChildOrderIndex(int32_t index) const
{
    return m_element ? OrderPosition(m_element, XmlKindChild, index) : -1;
}

int32_t XmlNode::ChildOrderIndex(const XmlNode& child) const
{
    if (!m_element)
        return -1;
    const auto& children = m_element->children;
    const auto it = std::find(children.begin(), children.end(), child.m_element);
    if (it == children.end())
        return -1;
    return OrderPosition(m_element, XmlKindChild, static_cast<int32_t>(it - children.begin()));
}

int32_t XmlNode::ChildOrderIndex(const wchar_t* name, int32_t index) const
{
    return ChildOrderIndex(GetChildNode(name, index));
}

// ---------------------------------------------------------------------------
// Editing

XmlNode XmlNode::AddChild(const wchar_t* name) { return AddChild(XmlCopyText(name), false, -1); }

XmlNode XmlNode::AddChild(const wchar_t* name, bool declaration, int32_t position)
{
    return AddChild(XmlCopyText(name), declaration, position);
}

XmlNode XmlNode::AddChild(XmlOwnedText name, bool declaration, int32_t position)
{
    if (!m_element)
        return XmlNode();
    return XmlNode(NewChild(m_element, std::move(name), declaration, position));
}

bool XmlNode::AdoptChild(XmlNode node, int32_t position)
{
    XmlElement* child = node.m_element;
    if (!m_element || !child || child == m_element)
        return false;
    for (const XmlElement* up = m_element->parent; up; up = up->parent) {
        if (up == child)
            return false; // would make the tree a cycle
    }
    if (XmlElement* former = child->parent) {
        auto& siblings = former->children;
        const int32_t index = static_cast<int32_t>(std::find(siblings.begin(), siblings.end(), child) - siblings.begin());
        former->RemoveContent(XmlKindChild, index);
        siblings.erase(siblings.begin() + index);
    } else {
        Retain(child); // the new parent's reference
    }
    child->parent = m_element;
    const int32_t index = m_element->InsertContent(XmlKindChild, position);
    m_element->children.insert(m_element->children.begin() + index, child);
    return true;
}

XmlAttribute XmlNode::AddAttribute(const wchar_t* name, const wchar_t* value)
{
    if (!m_element)
        return XmlAttribute();
    m_element->attributes.emplace_back(name, std::wstring::npos, value, std::wstring::npos);
    return GetAttributeEntry(GetAttributeCount() - 1);
}

bool XmlNode::AddText(const wchar_t* text, int32_t position) { return AddText(XmlCopyText(text), position); }

bool XmlNode::AddText(XmlOwnedText text, int32_t position)
{
    if (!m_element || !text || !text[0])
        return false;
    const int32_t index = m_element->InsertContent(XmlKindText, position);
    m_element->texts.insert(m_element->texts.begin() + index, HeapText(std::move(text)));
    return true;
}

bool XmlNode::AddClearSection(const wchar_t* value, const wchar_t* openingTag, const wchar_t* closingTag,
                              int32_t position)
{
    return AddClearSection(XmlCopyText(value), openingTag, closingTag, position);
}

bool XmlNode::AddClearSection(XmlOwnedText value, const wchar_t* openingTag, const wchar_t* /*closingTag*/,
                              int32_t position)
{
    if (!m_element)
        return false;
    if (!value)
        value = XmlCopyText(L"");
    const int32_t index = m_element->InsertContent(XmlKindClearSection, position);
    m_element->clearSections.insert(m_element->clearSections.begin() + index,
                                    {HeapText(std::move(value)), &ClearTagByOpening(openingTag)});
    return true;
}

void XmlNode::SetName(const wchar_t* name) { SetName(XmlCopyText(name)); }

void XmlNode::SetName(XmlOwnedText name)
{
    if (m_element)
        m_element->name = HeapText(std::move(name));
}

namespace {

int32_t FindAttributeByName(const XmlTreeArray<XmlAttributeData>& attributes, const wchar_t* name)
{
    for (size_t i = 0; i < attributes.size(); ++i) {
        if (EqualNoCase(attributes[i].Name(), name))
            return static_cast<int32_t>(i);
    }
    return -1;
}

int32_t FindAttributeByEntry(const XmlTreeArray<XmlAttributeData>& attributes, const XmlAttribute& entry)
{
    for (size_t i = 0; i < attributes.size(); ++i) {
        if (attributes[i].Name() == entry.name && entry.name)
            return static_cast<int32_t>(i);
    }
    return -1;
}

} // namespace

void XmlNode::ReplaceAttribute(int32_t index, const wchar_t* value, const wchar_t* newName)
{
    if (!m_element)
        return;
    if (index < 0 || index >= GetAttributeCount()) {
        AddAttribute(newName, value);
        return;
    }
    XmlAttributeData& attribute = m_element->attributes[index];
    attribute = XmlAttributeData(newName ? newName : attribute.Name(), std::wstring::npos, value, std::wstring::npos);
}

void XmlNode::ReplaceAttribute(const XmlAttribute& entry, const wchar_t* value, const wchar_t* newName)
{
    if (!m_element)
        return;
    const int32_t index = FindAttributeByEntry(m_element->attributes, entry);
    ReplaceAttribute(index, value, (index < 0 && !newName) ? entry.name : newName);
}

void XmlNode::ReplaceAttribute(const wchar_t* oldName, const wchar_t* value, const wchar_t* newName)
{
    if (!m_element)
        return;
    const int32_t index = FindAttributeByName(m_element->attributes, oldName);
    ReplaceAttribute(index, value, (index < 0 && !newName) ? oldName : newName);
}

bool XmlNode::RemoveAttribute(int32_t index)
{
    if (index < 0 || index >= GetAttributeCount())
        return false;
    m_element->attributes.erase(m_element->attributes.begin() + index);
    return true;
}

bool XmlNode::RemoveAttribute(const XmlAttribute& entry)
{
    return m_element && RemoveAttribute(FindAttributeByEntry(m_element->attributes, entry));
}

bool XmlNode::RemoveAttribute(const wchar_t* name)
{
    return m_element && RemoveAttribute(FindAttributeByName(m_element->attributes, name));
}

void XmlNode::ReplaceText(int32_t index, const wchar_t* text)
{
    if (!m_element)
        return;
    if (index < 0 || index >= CountTexts())
        AddText(text);
    else
        m_element->texts[index] = HeapText(XmlCopyText(text));
}

void XmlNode::ReplaceText(const wchar_t* oldText, const wchar_t* text)
{
    if (m_element)
        ReplaceText(oldText ? IndexOfText(m_element->texts, oldText) : -1, text);
}

bool XmlNode::RemoveText(int32_t index)
{
    if (index < 0 || index >= CountTexts())
        return false;
    m_element->RemoveContent(XmlKindText, index);
    m_element->texts.erase(m_element->texts.begin() + index);
    return true;
}

bool XmlNode::RemoveText(const wchar_t* oldText)
{
    return m_element && oldText && RemoveText(IndexOfText(m_element->texts, oldText));
}

void XmlNode::ReplaceClearSection(int32_t index, const wchar_t* value)
{
    if (!m_element)
        return;
    if (index < 0 || index >= CountClearSections())
        AddClearSection(value, kClearTags[0].opening, kClearTags[0].closing);
    else
        m_element->clearSections[index].value = HeapText(XmlCopyText(value ? value : L""));
}

void XmlNode::ReplaceClearSection(const XmlClearSection& entry, const wchar_t* value)
{
    ReplaceClearSection(entry.value, value);
}

void XmlNode::ReplaceClearSection(const wchar_t* oldValue, const wchar_t* value)
{
    if (m_element)
        ReplaceClearSection(oldValue ? IndexOfSection(m_element->clearSections, oldValue) : -1, value);
}

bool XmlNode::RemoveClearSection(int32_t index)
{
    if (index < 0 || index >= CountClearSections())
        return false;
    m_element->RemoveContent(XmlKindClearSection, index);
    m_element->clearSections.erase(m_element->clearSections.begin() + index);
    return true;
}

bool XmlNode::RemoveClearSection(const XmlClearSection& entry) { return RemoveClearSection(entry.value); }

bool XmlNode::RemoveClearSection(const wchar_t* oldValue)
{
    return m_element && oldValue && RemoveClearSection(IndexOfSection(m_element->clearSections, oldValue));
}

// ---------------------------------------------------------------------------
// Base64

namespace {

const char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int Base64Value(wchar_t c)
{
    if (c >= L'A' && c <= L'Z')
        return c - L'A';
    if (c >= L'a' && c <= L'z')
        return c - L'a' + 26;
    if (c >= L'0' && c <= L'9')
        return c - L'0' + 52;
    if (c == L'+')
        return 62;
    if (c == L'/')
        return 63;
    return -1;
}

// Decodes into out (at most size bytes; out may be null to only check).
// Returns the error (0, or the warning 20) and the bytes written.
XmlError DecodeBase64(const wchar_t* text, uint8_t* out, int32_t size, int32_t& written)
{
    written = 0;
    uint32_t group = 0;
    int32_t inGroup = 0;
    int32_t padding = 0;
    const wchar_t* p = text;
    for (; *p && *p != L'='; ++p) {
        if (IsBlank(*p))
            continue;
        const int value = Base64Value(*p);
        if (value < 0)
            return XmlErrorBase64IllegalChar;
        group = (group << 6) | static_cast<uint32_t>(value);
        if (++inGroup < 4)
            continue;
        if (written + 3 > size)
            return XmlErrorBase64BufferTooSmall;
        out[written++] = static_cast<uint8_t>(group >> 16);
        out[written++] = static_cast<uint8_t>(group >> 8);
        out[written++] = static_cast<uint8_t>(group);
        group = 0;
        inGroup = 0;
    }
    for (; *p; ++p) {
        if (*p == L'=')
            ++padding;
    }
    if (inGroup == 0)
        return XmlErrorNone;
    // A last group of 2 or 3 characters still holds 1 or 2 whole bytes.
    const int32_t bytes = inGroup - 1;
    if (written + bytes > size)
        return XmlErrorBase64BufferTooSmall;
    group <<= 6 * (4 - inGroup);
    for (int32_t i = 0; i < bytes; ++i)
        out[written++] = static_cast<uint8_t>(group >> (16 - 8 * i));
    return (inGroup + padding == 4 && bytes > 0) ? XmlErrorNone : XmlErrorBase64Truncated;
}

} // namespace

int32_t XmlBase64::TextLength(int32_t count, bool lineBreaks)
{
    return (count - 1) / 3 * 4 + 5 + (lineBreaks ? count / 54 : 0);
}

const wchar_t* XmlBase64::ToText(const uint8_t* bytes, int32_t count, bool lineBreaks)
{
    m_text.clear();
    m_text.reserve(static_cast<size_t>(std::max(TextLength(count, lineBreaks), 0)));
    int32_t groups = 0;
    for (int32_t i = 0; i < count; i += 3) {
        const int32_t n = std::min(3, count - i);
        uint32_t group = static_cast<uint32_t>(bytes[i]) << 16;
        if (n > 1)
            group |= static_cast<uint32_t>(bytes[i + 1]) << 8;
        if (n > 2)
            group |= bytes[i + 2];
        for (int32_t k = 0; k < 4; ++k)
            m_text += (k <= n) ? wchar_t(kBase64Alphabet[(group >> (18 - 6 * k)) & 63]) : L'=';
        if (lineBreaks && ++groups % 18 == 0)
            m_text += L'\n';
    }
    return m_text.c_str();
}

int32_t XmlBase64::ByteCount(const wchar_t* text, XmlError* error)
{
    int32_t characters = 0;
    int32_t padding = 0;
    for (const wchar_t* p = text; p && *p; ++p) {
        if (*p == L'=') {
            ++characters;
            ++padding;
        } else if (Base64Value(*p) >= 0) {
            ++characters;
            padding = 0;
        }
    }
    if (error)
        *error = (characters % 4 != 0) ? XmlErrorBase64Length : XmlErrorNone;
    return (characters - padding) * 3 / 4;
}

bool XmlBase64::ToBytes(const wchar_t* text, uint8_t* buffer, int32_t size, XmlError* error, int32_t* written)
{
    int32_t count = 0;
    const XmlError result = text ? DecodeBase64(text, buffer, buffer ? size : 0, count) : XmlErrorNone;
    if (error)
        *error = result;
    if (written)
        *written = count;
    return result == XmlErrorNone || result == XmlErrorBase64Truncated;
}

const uint8_t* XmlBase64::ToBytes(const wchar_t* text, int32_t* size, XmlError* error)
{
    const int32_t capacity = ByteCount(text) + 3;
    m_bytes.assign(static_cast<size_t>(capacity), 0);
    int32_t written = 0;
    const bool ok = ToBytes(text, m_bytes.data(), capacity, error, &written);
    if (size)
        *size = ok ? written : 0;
    return (ok && written > 0) ? m_bytes.data() : nullptr;
}

} // namespace lmx
