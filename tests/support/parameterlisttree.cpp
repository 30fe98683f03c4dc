/*
 * Streams a parameter list to XML text, then parses that text to move the list into an existing
 * tree.
 */
#include "tests/support/parameterlisttree.h"

#include "common.wx/lmxparameterkeys.h"

namespace lmtest {

std::wstring StreamedParameterList(const lmx::ParameterObjectVector& vector, const lmx::ParameterIdList* ids,
                                   bool formatted, const wchar_t* root)
{
    lmx::XmlWriter writer(formatted);
    writer.StartElement(root);
    const bool written = lmx::WriteParameterObjectVectorXML(writer, vector, ids);
    writer.EndAll();
    return written ? std::wstring(writer.GetText()) : std::wstring();
}

bool AddParameterList(lmx::XmlNode parent, const lmx::ParameterObjectVector& vector, const lmx::ParameterIdList* ids)
{
    const std::wstring text = StreamedParameterList(vector, ids);
    const lmx::XmlNode parsed = lmx::XmlNode::ParseString(text.c_str());
    // The wrapping root element is left behind and only the list goes to parent. Empty text means
    // the write failed, and parent then stays untouched.
    return !text.empty() && parent.AdoptChild(parsed.GetChildNode(lmx::kXmlParameterList));
}

} // namespace lmtest
