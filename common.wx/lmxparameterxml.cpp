#include "common.wx/lmxparameterxml.h"

#include "common.wx/lmxparameterkeys.h"
#include "core/lmnumbertext.h"

#include <algorithm>

namespace lmx {

namespace {

// The attribute's text in the tree, or the empty text: read in place, never copied.
const wchar_t* AttributeView(const XmlNode& node, const wchar_t* name)
{
    const wchar_t* value = node.GetAttribute(name);
    return value ? value : L"";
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
        writer.Attribute(kXmlPropertyKey, entry->GetKey().wc_str());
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

ParameterObjectVectorXMLReader::ParameterObjectVectorXMLReader(const XmlNode& parent)
    : m_root(parent.GetChildNode(kXmlParameterList))
{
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
    vector.Reserve(vector.GetCount() + static_cast<size_t>(reader.CountObjects()));
    const bool ok = reader.Read(vector);
    if (refused)
        *refused = reader.GetRefusedCount();
    return ok;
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
        lm::Variant value = lm::Variant::FromTypeAndText(AttributeView(property, kXmlPropertyType),
                                                         AttributeView(property, kXmlPropertyValue));
        wxString key(AttributeView(property, kXmlPropertyKey));
        if (!properties.Set(std::move(key), std::move(value), PropertyMap::SetMode::AssignOrCreate) && refused)
            ++*refused;
    }
    return visited;
}

} // namespace lmx
