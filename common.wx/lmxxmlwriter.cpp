#include "common.wx/lmxxmlwriter.h"

#include <algorithm>
#include <cwchar>
#include <utility>

namespace lmx {

namespace {

// Writing escapes the entity table's characters, and also carriage returns,
// in attribute values the double quote, and a blank at either end of a text
// (which the reader would drop): without them a value would not survive a
// save and a load.
const wchar_t* EscapeFor(wchar_t c, bool attributeValue, bool edgeOfText, size_t& length)
{
    switch (c) {
    case L' ':
        if (edgeOfText) {
            length = 5;
            return L"&#32;";
        }
        return nullptr;
    case L'&': length = 5; return L"&amp;";
    case L'<': length = 4; return L"&lt;";
    case L'>': length = 4; return L"&gt;";
    case L'\t': length = 5; return L"&#09;";
    case L'\n': length = 5; return L"&#10;";
    case L'\r': length = 5; return L"&#13;";
    case L'"':
        if (attributeValue) {
            length = 5;
            return L"&#34;";
        }
        return nullptr;
    default: return nullptr;
    }
}

// Every character that may need an entity is at most '>'; the others are
// copied without a look at the table.
constexpr wchar_t kHighestEscaped = L'>';

constexpr size_t kFirstRoom = 4096;

} // namespace

XmlWriter::XmlWriter(bool formatted) : m_formatted(formatted)
{
    m_open.reserve(16);
    m_names.reserve(256);
}

XmlWriter::XmlWriter(XmlWriter&& other) noexcept
    : m_buffer(std::move(other.m_buffer)), m_capacity(std::exchange(other.m_capacity, 0)),
      m_length(std::exchange(other.m_length, 0)), m_open(std::move(other.m_open)),
      m_names(std::move(other.m_names)), m_formatted(other.m_formatted)
{
}

XmlWriter& XmlWriter::operator=(XmlWriter&& other) noexcept
{
    m_open = std::move(other.m_open);
    m_names = std::move(other.m_names);
    m_buffer = std::move(other.m_buffer);
    m_capacity = std::exchange(other.m_capacity, 0);
    m_length = std::exchange(other.m_length, 0);
    m_formatted = other.m_formatted;
    return *this;
}

void XmlWriter::Reserve(size_t characters)
{
    if (characters > m_capacity - m_length)
        Grow(characters);
}

// Doubles, so that the copies made by growing add up to about the final size.
void XmlWriter::Grow(size_t n)
{
    const size_t capacity = std::max({m_length + n, 2 * m_capacity, kFirstRoom});
    std::unique_ptr<wchar_t[]> grown(new wchar_t[capacity]);
    if (m_length)
        std::wmemcpy(grown.get(), m_buffer.get(), m_length);
    m_buffer = std::move(grown);
    m_capacity = capacity;
}

std::unique_ptr<wchar_t[]> XmlWriter::TakeText(size_t* length)
{
    *Room(1) = L'\0';
    if (length)
        *length = m_length;
    m_capacity = 0;
    m_length = 0;
    return std::move(m_buffer);
}

void XmlWriter::StartElement(const wchar_t* name, bool declaration)
{
    int32_t depth = 0;
    if (!m_open.empty()) {
        BeginContent(false);
        const Open& parent = m_open.back();
        depth = parent.kind == Kind::Element ? parent.depth + 1 : parent.depth;
    }
    Open open;
    open.depth = depth;
    open.nameOffset = m_names.size();
    if (!name) {
        open.kind = Kind::Group;
        m_open.push_back(open);
        return;
    }
    open.nameLength = std::wcslen(name);
    m_names.insert(m_names.end(), name, name + open.nameLength);
    open.kind = declaration ? Kind::Declaration : Kind::Element;
    open.tagOpen = true;
    Indent(depth);
    Put(L'<');
    if (declaration)
        Put(L'?');
    Put(name, open.nameLength);
    m_open.push_back(open);
}

void XmlWriter::Attribute(const wchar_t* name, const wchar_t* value)
{
    if (m_open.empty() || !m_open.back().tagOpen || !name || !*name)
        return;
    Put(L' ');
    Put(name, std::wcslen(name));
    if (!value)
        return;
    Put(L"=\"", 2);
    PutEscaped(value, true);
    Put(L'"');
}

void XmlWriter::Text(const wchar_t* text)
{
    if (m_open.empty()) {
        if (text)
            PutEscaped(text, false);
        return;
    }
    BeginContent(true);
    Open& open = m_open.back();
    if (open.contentCount == 1) {
        open.heldText = text;
        open.holdsText = true;
    } else {
        WriteTextOnOwnLine(text, open.depth);
    }
}

void XmlWriter::ClearSection(const wchar_t* openingTag, const wchar_t* value, const wchar_t* closingTag)
{
    int32_t depth = -1;
    if (!m_open.empty()) {
        BeginContent(false);
        depth = m_open.back().depth;
    }
    Indent(depth + 1);
    for (const wchar_t* part : {openingTag, value, closingTag}) {
        if (part)
            Put(part, std::wcslen(part));
    }
    NewLine();
}

void XmlWriter::EndElement()
{
    if (m_open.empty())
        return;
    Open open = m_open.back();
    m_open.pop_back();
    if (open.kind == Kind::Element)
        WriteEndTag(open);
    else if (open.tagOpen)
        CloseStartTag(open, false);
    else if (open.holdsText && open.heldText)
        PutEscaped(open.heldText, false);
    m_names.resize(open.nameOffset);
}

void XmlWriter::WriteEndTag(const Open& open)
{
    if (open.contentCount == 0) {
        Put(L"/>", 2);
    } else {
        if (open.holdsText) {
            if (open.heldText)
                PutEscaped(open.heldText, false);
        } else {
            Indent(open.depth);
        }
        Put(L"</", 2);
        Put(m_names.data() + open.nameOffset, open.nameLength);
        Put(L'>');
    }
    NewLine();
}

void XmlWriter::EndAll()
{
    while (!m_open.empty())
        EndElement();
}

// A first text is held back: alone, it stays on the start tag's line; with
// more content it gets a line of its own like every other item.
void XmlWriter::BeginContent(bool isText)
{
    Open& open = m_open.back();
    if (open.contentCount == 0) {
        if (open.tagOpen)
            CloseStartTag(open, isText);
    } else if (open.holdsText) {
        if (open.kind == Kind::Element)
            NewLine();
        WriteTextOnOwnLine(open.heldText, open.depth);
        open.holdsText = false;
        open.heldText = nullptr;
    }
    ++open.contentCount;
}

// An element's start tag ends its line unless a lone text follows on it; a
// declaration always ends its line.
void XmlWriter::CloseStartTag(Open& open, bool keepLine)
{
    open.tagOpen = false;
    if (open.kind == Kind::Declaration) {
        Put(L"?>", 2);
        NewLine();
        return;
    }
    Put(L'>');
    if (!keepLine)
        NewLine();
}

void XmlWriter::WriteTextOnOwnLine(const wchar_t* text, int32_t depth)
{
    if (!text || !*text)
        return;
    Indent(depth + 1);
    PutEscaped(text, false);
    NewLine();
}

// One pass over the text: a value can be tens of megabytes.
void XmlWriter::PutEscaped(const wchar_t* text, bool attributeValue)
{
    const wchar_t* run = text;
    const wchar_t* p = text;
    for (; *p; ++p) {
        if (*p > kHighestEscaped)
            continue;
        size_t length = 0;
        const bool edgeOfText = !attributeValue && (p == text || p[1] == L'\0');
        const wchar_t* entity = EscapeFor(*p, attributeValue, edgeOfText, length);
        if (!entity)
            continue;
        Put(run, static_cast<size_t>(p - run));
        Put(entity, length);
        run = p + 1;
    }
    Put(run, static_cast<size_t>(p - run));
}

void XmlWriter::Indent(int32_t n)
{
    if (!m_formatted || n <= 0)
        return;
    std::char_traits<wchar_t>::assign(Room(static_cast<size_t>(n)), static_cast<size_t>(n), L' ');
    m_length += static_cast<size_t>(n);
}

void XmlWriter::NewLine()
{
    if (m_formatted)
        Put(L'\n');
}

} // namespace lmx
