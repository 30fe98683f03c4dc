#include "common.wx/lmxparameterxml.h"

#include "common.wx/lmxparameterkeys.h"
#include "core/lmnumbertext.h"

#include <algorithm>
#include <cwchar>
#include <new>

namespace lmx {

namespace {

// The attribute's text in the tree, or the empty text: read in place, never copied.
const wchar_t* AttributeView(const XmlNode& node, const wchar_t* name)
{
    const wchar_t* value = node.GetAttribute(name);
    return value ? value : L"";
}

// A "property" element's three attributes stored as every reader of lists
// stores them: the value read by its type name, the key assigned or created;
// false when the list refused it.
bool StoreProperty(PropertyMap& properties, const wchar_t* key, const wchar_t* typeName, const wchar_t* valueText)
{
    return properties.Set(key, std::wcslen(key), lm::Variant::FromTypeAndText(typeName, valueText),
                          PropertyMap::SetMode::AssignOrCreate);
}

// The value as a property's text: a text value is handed out in place, a number is
// formatted into the caller's buffer, a null value is the empty text.
const wchar_t* ValueText(const lm::Variant& value, lm::NumberTextBuffer& buffer)
{
    if (value.GetKind() == lm::Variant::kKindText)
        return value.GetText() ? value.GetText() : L"";
    lm::NumberToText(value, buffer);
    return buffer;
}

// About what a parameter and a property take in the formatted text, so that a
// whole list is given its room at once rather than grown step by step. A few
// parameters spread over the vector stand for all: a device's parameters carry
// about the same properties, and counting them all would take a pass of its
// own, while a single one could be an outlier.
constexpr size_t kParameterCharacters = 48;
constexpr size_t kPropertyCharacters = 72;
constexpr size_t kSampledParameters = 16;

size_t EstimatedLength(const ParameterObjectVector& vector, const ParameterIdList* ids)
{
    const size_t count = vector.GetCount();
    if (count == 0)
        return 0;
    const size_t samples = std::min(count, kSampledParameters);
    size_t properties = 0;
    for (size_t i = 0; i < samples; ++i)
        properties += vector.GetAt(i * count / samples)->GetProperties().GetCount();
    const size_t written = ids ? std::min(ids->size(), count) : count;
    return written * kParameterCharacters + written * properties / samples * kPropertyCharacters;
}

// The list is written straight into the text, element by element.
void StreamPropertyMap(XmlWriter& writer, const PropertyMap& properties)
{
    if (properties.IsEmpty())
        return;
    writer.StartElement(kXmlPropertyMap);
    lm::NumberTextBuffer number;
    for (size_t i = 0; i < properties.GetCount(); ++i) {
        const Property* entry = properties.GetAt(i);
        writer.StartElement(kXmlProperty);
        writer.Attribute(kXmlPropertyKey, entry->GetKeyText());
        writer.Attribute(kXmlPropertyType, lm::Variant::TypeNameText(entry->GetType()));
        writer.Attribute(kXmlPropertyValue, ValueText(entry->GetValue(), number));
        writer.EndElement();
    }
    writer.EndElement();
}

class ParameterObjectXMLStreamWriter : public ParameterObjectWriter {
public:
    explicit ParameterObjectXMLStreamWriter(XmlWriter& writer) : m_writer(writer) {}
    bool IsOk() override { return true; }
    bool WriteId(const wxString& idText) override
    {
        m_writer.Attribute(kXmlParameterId, idText.wc_str());
        return true;
    }
    bool WriteProperties(const PropertyMap& properties) override
    {
        StreamPropertyMap(m_writer, properties);
        return true;
    }
    bool Finish() override { return true; }

private:
    XmlWriter& m_writer;
};

// One object writer serves every parameter: each is an element opened when
// its writer is handed out and closed when it comes back.
class ParameterObjectVectorXMLStreamWriter : public ParameterObjectVectorWriter {
public:
    explicit ParameterObjectVectorXMLStreamWriter(XmlWriter& writer) : m_writer(writer), m_objectWriter(writer) {}
    bool Begin() override
    {
        m_writer.StartElement(kXmlParameterList);
        return true;
    }
    ParameterObjectWriter* CreateObjectWriter() override
    {
        m_writer.StartElement(kXmlParameter);
        return &m_objectWriter;
    }
    bool ReleaseObjectWriter(ParameterObjectWriter*) override
    {
        m_writer.EndElement();
        return true;
    }
    bool End() override
    {
        m_writer.EndElement();
        return true;
    }

private:
    XmlWriter& m_writer;
    ParameterObjectXMLStreamWriter m_objectWriter;
};

// Room for count objects, or for fewer: the room is only an estimate (a
// list whose short first object is followed by a long run of blanks promises
// many more objects than it holds), and what it takes counts against the
// bounds like what is read. It takes at most half of what the read may still
// take, so that the objects it is for still fit. Returns the bytes it took.
uint64_t ReserveWithinBudget(ParameterObjectVector& vector, size_t count, uint64_t bytesLeft)
{
    while (count > vector.GetCount() && vector.ReserveBytes(count) > bytesLeft / 2)
        count = vector.GetCount() + (count - vector.GetCount()) / 2;
    if (count <= vector.GetCount())
        return 0;
    const uint64_t bytes = vector.ReserveBytes(count);
    vector.Reserve(count);
    return bytes;
}

} // namespace

// ---- Writing ----

bool WriteParameterObjectVectorXML(XmlWriter& writer, const ParameterObjectVector& vector,
                                   const ParameterIdList* ids)
{
    writer.Reserve(EstimatedLength(vector, ids));
    ParameterObjectVectorXMLStreamWriter streamWriter(writer);
    return streamWriter.Write(vector, ids);
}

// ---- Reading ----

wxString ParameterObjectXMLReader::Attribute(const wchar_t* name) const { return wxString(AttributeView(m_node, name)); }

bool ParameterObjectXMLReader::ReadId(wxString& text)
{
    text = Attribute(kXmlParameterId);
    return true;
}

bool ParameterObjectXMLReader::ReadValueText(wxString& text)
{
    text = Attribute(kXmlParameterValue);
    return true;
}

bool ParameterObjectXMLReader::ReadTypeName(wxString& text)
{
    text = Attribute(kXmlParameterType);
    return true;
}

bool ParameterObjectXMLReader::ReadProperties(PropertyMap& properties)
{
    ReadPropertyMap(m_node, properties, &m_refused);
    return true;
}

namespace {

// What a reader keeps of an element, as the pull reader takes it for a tag:
// twice its characters and an object's worth of bookkeeping.
uint64_t ElementBytes(const XmlNode& element)
{
    constexpr uint64_t kBookkeeping = 128;
    size_t characters = std::wcslen(element.GetName());
    for (int32_t i = 0; i < element.GetAttributeCount(); ++i) {
        const XmlAttribute attribute = element.GetAttributeEntry(i);
        characters += std::wcslen(attribute.name) + (attribute.value ? std::wcslen(attribute.value) : 0) + 4;
    }
    return 2 * sizeof(wchar_t) * characters + kBookkeeping;
}

// A parameter element with its property map and properties.
uint64_t ParameterBytes(const XmlNode& parameter)
{
    uint64_t bytes = ElementBytes(parameter);
    const XmlNode map = parameter.GetChildNode(kXmlPropertyMap);
    if (map.IsEmpty())
        return bytes;
    bytes += ElementBytes(map);
    for (int32_t i = 0; i < map.CountChildNodes(); ++i)
        bytes += ElementBytes(map.GetChildNode(i));
    return bytes;
}

} // namespace

ParameterObjectVectorXMLReader::ParameterObjectVectorXMLReader(const XmlNode& parent)
    : m_root(parent.GetChildNode(kXmlParameterList))
{
    const uint64_t bound = GetXmlLimits().bytes;
    const uint64_t document = parent.GetDocumentBytes();
    m_bytesLeft = document < bound ? bound - document : 0;
}

bool ParameterObjectVectorXMLReader::TakeBytes(uint64_t bytes)
{
    if (bytes > m_bytesLeft)
        return false;
    m_bytesLeft -= bytes;
    return true;
}

bool ParameterObjectVectorXMLReader::Begin()
{
    if (m_root.IsEmpty())
        return false;
    m_position = 0;
    return true;
}

ParameterObjectReader* ParameterObjectVectorXMLReader::NextObjectReader()
{
    if (m_root.IsEmpty())
        return nullptr;
    XmlNode next = m_root.GetChildNode(kXmlParameter, &m_position);
    if (next.IsEmpty())
        return nullptr;
    // Beyond the bounds, as when memory runs out: every reader of a list
    // refuses the whole list then.
    if (!TakeBytes(ParameterBytes(next)))
        throw std::bad_alloc();
    m_objectReader.SetNode(std::move(next));
    return &m_objectReader;
}

int32_t ParameterObjectVectorXMLReader::CountObjects() const { return m_root.CountChildNodes(); }

int32_t ParameterObjectVectorXMLReader::GetRefusedCount() const
{
    return ParameterObjectVectorReader::GetRefusedCount() + m_objectReader.GetRefusedCount();
}

bool ReadParameterObjectVectorXML(XmlNode parent, ParameterObjectVector& vector, int32_t* refused)
{
    ParameterObjectVectorXMLReader reader(parent);
    reader.TakeBytes(ReserveWithinBudget(vector, vector.GetCount() + static_cast<size_t>(reader.CountObjects()),
                                         reader.GetBytesLeft()));
    const bool ok = reader.Read(vector);
    if (refused)
        *refused = reader.GetRefusedCount();
    return ok;
}

// ---- Reading straight from the text ----

namespace {

using Event = XmlPullReader::Event;

template <size_t N>
bool IsStartOf(Event event, const XmlPullReader& reader, const wchar_t (&name)[N])
{
    return (event == Event::StartTag || event == Event::EmptyTag) && reader.NameIs(name);
}

template <size_t N>
bool IsEndOf(Event event, const XmlPullReader& reader, const wchar_t (&name)[N])
{
    return event == Event::EndTag && reader.NameIs(name);
}

template <size_t N>
const wchar_t* PulledAttribute(const XmlPullReader& reader, const wchar_t (&name)[N])
{
    const wchar_t* value = reader.GetAttribute(name);
    return value ? value : L"";
}

// One "parameter" element read from the pull reader: its attributes when its
// start tag is read, its property map when asked for or at Finish. Every form
// the tree reader would read differently makes it irregular.
class ParameterObjectPullReader : public ParameterObjectReader {
public:
    explicit ParameterObjectPullReader(XmlPullReader& reader) : m_reader(reader) {}

    void Begin(bool hasContent)
    {
        m_id = PulledAttribute(m_reader, kXmlParameterId);
        m_type = PulledAttribute(m_reader, kXmlParameterType);
        m_value = PulledAttribute(m_reader, kXmlParameterValue);
        m_contentLeft = hasContent;
    }

    bool IsOk() override { return true; }
    bool ReadId(wxString& text) override
    {
        text = m_id;
        return true;
    }
    bool ReadValueText(wxString& text) override
    {
        text = m_value;
        return true;
    }
    bool ReadTypeName(wxString& text) override
    {
        text = m_type;
        return true;
    }
    bool ReadProperties(PropertyMap& properties) override
    {
        ReadContent(&properties);
        return true;
    }
    // Reads what ReadProperties did not; false when the element was irregular.
    bool Finish() override
    {
        ReadContent(nullptr);
        return !m_irregular;
    }

    int32_t GetRefusedCount() const { return m_refused; }

private:
    // Nothing, or one property map, then the parameter's end tag.
    void ReadContent(PropertyMap* properties)
    {
        if (!m_contentLeft)
            return;
        m_contentLeft = false;
        Event event = m_reader.Next();
        if (IsStartOf(event, m_reader, kXmlPropertyMap)) {
            if (event == Event::StartTag && !ReadPropertyElements(properties)) {
                m_irregular = true;
                return;
            }
            event = m_reader.Next();
        }
        m_irregular |= !IsEndOf(event, m_reader, kXmlParameter);
    }

    // The "property" elements up to the map's end tag, each stored as the tree
    // reader stores it; a list read only to pass over it has none stored.
    // Objects of one file mostly have as many properties as the one before, so
    // that many are given room at once.
    bool ReadPropertyElements(PropertyMap* properties)
    {
        if (properties)
            properties->Reserve(properties->GetCount() + m_lastMapSize);
        m_lastMapSize = 0;
        for (;;) {
            const Event event = m_reader.Next();
            if (IsEndOf(event, m_reader, kXmlPropertyMap))
                return true;
            if (!IsStartOf(event, m_reader, kXmlProperty))
                return false;
            ++m_lastMapSize;
            if (properties && !StoreProperty(*properties, PulledAttribute(m_reader, kXmlPropertyKey),
                                             PulledAttribute(m_reader, kXmlPropertyType),
                                             PulledAttribute(m_reader, kXmlPropertyValue)))
                ++m_refused;
            if (event == Event::StartTag && !IsEndOf(m_reader.Next(), m_reader, kXmlProperty))
                return false;
        }
    }

    XmlPullReader& m_reader;
    wxString m_id;
    wxString m_type;
    wxString m_value;
    bool m_contentLeft = false;
    bool m_irregular = false;
    int32_t m_refused = 0;
    size_t m_lastMapSize = 0;
};

// The "parameter" elements up to the list's end tag.
class ParameterObjectVectorPullReader : public ParameterObjectVectorReader {
public:
    ParameterObjectVectorPullReader(XmlPullReader& reader, ParameterObjectVector& vector, const wchar_t* end)
        : m_reader(reader), m_objectReader(reader), m_vector(vector), m_end(end)
    {
    }

    ParameterObjectReader* NextObjectReader() override
    {
        ReserveAfterTheFirstObject();
        const Event event = m_reader.Next();
        if (IsStartOf(event, m_reader, kXmlParameter)) {
            m_objectReader.Begin(event == Event::StartTag);
            return &m_objectReader;
        }
        m_ended = IsEndOf(event, m_reader, kXmlParameterList);
        return nullptr;
    }
    // False unless the list ended with its own end tag.
    bool End() override { return m_ended; }
    int32_t GetRefusedCount() const override
    {
        return ParameterObjectVectorReader::GetRefusedCount() + m_objectReader.GetRefusedCount();
    }

private:
    // The objects of a file are alike: the first one's length tells about how
    // many the rest of the text holds, so that the vector and its index are
    // given their room once instead of growing step by step.
    void ReserveAfterTheFirstObject()
    {
        const wchar_t* position = m_reader.GetPosition();
        if (!m_firstStart) {
            m_firstStart = position;
            return;
        }
        if (m_reserved)
            return;
        m_reserved = true;
        const size_t length = static_cast<size_t>(position - m_firstStart);
        if (length > 0)
            m_reader.TakeBytes(ReserveWithinBudget(
                m_vector, m_vector.GetCount() + static_cast<size_t>(m_end - position) / length + 1,
                m_reader.GetBytesLeft()));
    }

    XmlPullReader& m_reader;
    ParameterObjectPullReader m_objectReader;
    ParameterObjectVector& m_vector;
    const wchar_t* m_end;
    const wchar_t* m_firstStart = nullptr;
    bool m_reserved = false;
    bool m_ended = false;
};

} // namespace

const wchar_t* ParameterListReader::GetElementName() const { return kXmlParameterList; }

bool ParameterListReader::Read(XmlPullReader& reader)
{
    ParameterObjectVectorPullReader listReader(reader, m_vector, reader.GetEnd());
    const bool read = listReader.Read(m_vector);
    m_refused = listReader.GetRefusedCount();
    return read;
}

void ParameterListReader::Discard()
{
    m_vector.Clear();
    m_refused = 0;
}

bool ParameterListReader::Finish(const XmlNode& document, int32_t* refused)
{
    if (GetElement().IsEmpty())
        return ReadParameterObjectVectorXML(document, m_vector, refused);
    if (refused)
        *refused = m_refused;
    return true;
}

int32_t ReadPropertyMap(XmlNode element, PropertyMap& properties, int32_t* refused)
{
    const XmlNode map = element.GetChildNode(kXmlPropertyMap);
    if (map.IsEmpty())
        return 0;
    properties.Reserve(properties.GetCount() + static_cast<size_t>(map.CountChildNodes()));
    int32_t visited = 0;
    int32_t position = 0;
    for (XmlNode property = map.GetChildNode(kXmlProperty, &position); !property.IsEmpty();
         property = map.GetChildNode(kXmlProperty, &position)) {
        ++visited;
        if (!StoreProperty(properties, AttributeView(property, kXmlPropertyKey),
                           AttributeView(property, kXmlPropertyType), AttributeView(property, kXmlPropertyValue)) &&
            refused)
            ++*refused;
    }
    return visited;
}

} // namespace lmx
