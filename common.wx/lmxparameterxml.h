// The XML form of parameter vectors and property lists:
//   <parameterlist>
//     <parameter id="#00020058">
//       <property-map>
//         <property key="value" type="long" value="5"/>
// Older files also carry the value as "type" and "value" attributes of <parameter>.
#pragma once

#include "common.wx/lmxparameterobjectvector.h"
#include "common.wx/lmxxmlparser.h"
#include "common.wx/lmxxmlwriter.h"

namespace lmx {

class ParameterObjectXMLReader : public ParameterObjectReader {
public:
    void SetNode(XmlNode node) { m_node = std::move(node); }
    bool IsOk() override { return true; }
    bool ReadId(wxString& text) override;
    bool ReadValueText(wxString& text) override;
    bool ReadTypeName(wxString& text) override;
    bool ReadProperties(PropertyMap& properties) override;
    bool Finish() override { return true; }

    // Properties that ReadProperties could not store, since construction.
    int32_t GetRefusedCount() const { return m_refused; }

private:
    wxString Attribute(const wchar_t* name) const;

    XmlNode m_node;
    int32_t m_refused = 0;
};

class ParameterObjectVectorXMLReader : public ParameterObjectVectorReader {
public:
    // Takes the parent's first "parameterlist" child; none leaves the reader empty.
    explicit ParameterObjectVectorXMLReader(const XmlNode& parent);
    bool Begin() override;
    ParameterObjectReader* NextObjectReader() override;
    // The list's child elements: the most objects the list can hold.
    int32_t CountObjects() const;
    // Values of old-style attributes and properties alike.
    int32_t GetRefusedCount() const override;
    // What the objects built from the tree may take, which lives beside them:
    // the bytes the bounds leave beside the document.
    uint64_t GetBytesLeft() const { return m_bytesLeft; }
    bool TakeBytes(uint64_t bytes);

private:
    XmlNode m_root;
    ParameterObjectXMLReader m_objectReader;
    int32_t m_position = 0;
    uint64_t m_bytesLeft;
};

// Reads a document's parameter list into a vector: streamed straight from the
// text while the parser builds the rest of the document, when the vector is
// empty and the list is in the plain form the writers give; else from the
// tree. Either way the vector ends as ReadParameterObjectVectorXML leaves it:
//   ParameterListReader list(vector);
//   XmlNode root = XmlNode::ParseString(text, rootName, &results, list.Streamed());
//   bool read = list.Finish(root, &refused);
class ParameterListReader : public XmlStreamedContent {
public:
    explicit ParameterListReader(ParameterObjectVector& vector) : m_vector(vector) {}
    // What to hand the parser: null when the vector holds objects already.
    XmlStreamedContent* Streamed() { return m_vector.GetCount() == 0 ? this : nullptr; }
    // After the parse: reads the list from the tree unless it was streamed.
    // False without a list or for a parameter without a valid id.
    bool Finish(const XmlNode& document, int32_t* refused = nullptr);

    const wchar_t* GetElementName() const override;
    bool Read(XmlPullReader& reader) override;
    void Discard() override;

private:
    ParameterObjectVector& m_vector;
    int32_t m_refused = 0;
};

// Streams the "parameterlist" element of the listed ids (every id for none) at
// the writer's position. Lists are written this way only: a document tree
// that needs one parses the written text.
bool WriteParameterObjectVectorXML(XmlWriter& writer, const ParameterObjectVector& vector,
                                   const ParameterIdList* ids);
// refused (when given) receives how many values and properties could not be stored.
bool ReadParameterObjectVectorXML(XmlNode parent, ParameterObjectVector& vector, int32_t* refused = nullptr);

// Reads the element's first "property-map" child with mode AssignOrCreate; returns how
// many "property" elements it visited, and adds to *refused those that Set refused.
int32_t ReadPropertyMap(XmlNode element, PropertyMap& properties, int32_t* refused = nullptr);

} // namespace lmx
