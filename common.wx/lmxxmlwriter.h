// The system's XML text writer: elements, attributes, texts and raw sections
// are written in document order, in one pass, into one growing wide text. The
// document tree is written through it too, so a document streamed from other
// data and the same document built as a tree give the very same text.
//
// Formatted text puts every element on a line of its own, indented one blank
// per level; an element whose only content is one text keeps it on its line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace lmx {

class XmlWriter {
public:
    explicit XmlWriter(bool formatted);
    XmlWriter(XmlWriter&& other) noexcept;
    XmlWriter& operator=(XmlWriter&& other) noexcept;

    // Opens an element. A null name opens a group that writes no tags of its
    // own: its content stands at its level. A declaration ("<?name ...?>")
    // holds content at its own level and writes no end tag. The writer keeps
    // its own copy of the name, so the caller's may be a temporary.
    void StartElement(const wchar_t* name, bool declaration = false);
    // Only while the start tag is still open; a null value writes the bare
    // name, an empty or null name writes nothing.
    void Attribute(const wchar_t* name, const wchar_t* value);
    // A text must stay valid until the next call: whether it stands on a line
    // of its own depends on what follows it. Null or empty texts write
    // nothing, but still count as content.
    void Text(const wchar_t* text);
    // A raw section written unchanged between its tags.
    void ClearSection(const wchar_t* openingTag, const wchar_t* value, const wchar_t* closingTag);
    // Closes the innermost open element; nothing when none is open.
    void EndElement();
    // Closes every open element.
    void EndAll();

    int32_t OpenCount() const { return static_cast<int32_t>(m_open.size()); }
    // Room for about this many more characters, so that a writer that knows
    // roughly how much it writes spares the growing.
    void Reserve(size_t characters);
    // The text so far; it stays valid until the next call.
    std::wstring_view GetText() const { return std::wstring_view(m_buffer.get(), m_length); }
    // The text, zero-terminated, handed over without a copy; the writer starts
    // afresh. length (when given) receives its length in characters.
    std::unique_ptr<wchar_t[]> TakeText(size_t* length = nullptr);

private:
    enum class Kind : uint8_t { Element, Declaration, Group };

    struct Open {
        // The name's place in m_names.
        size_t nameOffset = 0;
        size_t nameLength = 0;
        int32_t depth = 0;
        Kind kind = Kind::Element;
        bool tagOpen = false;
        int32_t contentCount = 0;
        // A first text, held until it is known whether it stays alone.
        const wchar_t* heldText = nullptr;
        bool holdsText = false;
    };

    // Called before each content item of the innermost element.
    void BeginContent(bool isText);
    void CloseStartTag(Open& open, bool keepLine);
    // The end of an element: "/>" when it has no content, else its end tag.
    void WriteEndTag(const Open& open);
    void WriteTextOnOwnLine(const wchar_t* text, int32_t depth);
    void PutEscaped(const wchar_t* text, bool attributeValue);
    // The text grows in a buffer of its own, never filled ahead, so that the
    // many small pieces are plain copies rather than appends that each check
    // and grow.
    wchar_t* Room(size_t n)
    {
        if (n > m_capacity - m_length)
            Grow(n);
        return m_buffer.get() + m_length;
    }
    void Grow(size_t n);
    void Put(const wchar_t* text, size_t n)
    {
        std::char_traits<wchar_t>::copy(Room(n), text, n);
        m_length += n;
    }
    void Put(wchar_t c)
    {
        *Room(1) = c;
        ++m_length;
    }
    void Indent(int32_t n);
    void NewLine();

    std::unique_ptr<wchar_t[]> m_buffer;
    size_t m_capacity = 0;
    size_t m_length = 0;
    std::vector<Open> m_open;
    // The names of the open elements, one after another: the end tags are
    // written from here. It grows to the deepest nesting's length and is then
    // reused, so opening an element allocates nothing.
    std::vector<wchar_t> m_names;
    bool m_formatted;
};

} // namespace lmx
