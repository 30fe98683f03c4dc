// Feeds arbitrary text (8-bit or UTF-16LE) to the parameter-list reader twice:
// streamed while the document is parsed, and from the tree. Both must give the
// same vector, refusals, result and parse errors, and the streamed document
// must hold what the tree holds, with the list left empty.
#include "common.wx/lmxparameterxml.h"

#include "tests/support/vectortext.h"

#include <wx/init.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// Mode bit 0: UTF-16LE units instead of one character per byte; bit 1: the
// root is looked for by name, as files do.
std::wstring Text(const uint8_t* data, size_t size, bool utf16)
{
    std::wstring text;
    if (utf16) {
        for (size_t i = 0; i + 1 < size; i += 2)
            text += static_cast<wchar_t>(data[i] | (data[i + 1] << 8));
    } else {
        text.assign(data, data + size);
    }
    return text.substr(0, text.find(L'\0'));
}

void Check(bool same)
{
    if (!same)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static wxInitializer wx;
    if (size == 0)
        return 0;
    const std::wstring text = Text(data + 1, size - 1, data[0] & 1);
    const wchar_t* rootName = (data[0] & 2) ? L"device" : nullptr;

    lmx::XmlResults treeResults;
    const lmx::XmlNode tree = lmx::XmlNode::ParseString(text.c_str(), rootName, &treeResults);
    lmx::ParameterObjectVector fromTree;
    int32_t treeRefused = 0;
    const bool treeRead = lmx::ReadParameterObjectVectorXML(tree, fromTree, &treeRefused);

    lmx::XmlResults streamResults;
    lmx::ParameterObjectVector streamed;
    lmx::ParameterListReader list(streamed);
    const lmx::XmlNode document = lmx::XmlNode::ParseString(text.c_str(), rootName, &streamResults, list.Streamed());
    int32_t streamRefused = 0;
    const bool streamRead = list.Finish(document, &streamRefused);

    Check(streamRead == treeRead && streamRefused == treeRefused);
    Check(streamResults.error == treeResults.error && streamResults.line == treeResults.line &&
          streamResults.column == treeResults.column);
    Check(testsupport::VectorText(streamed) == testsupport::VectorText(fromTree));
    Check(document.IsEmpty() == tree.IsEmpty());
    if (!list.GetElement().IsEmpty()) {
        Check(list.GetElement().CountContent() == list.GetElement().GetAttributeCount());
        Check(document.CountChildNodes() == tree.CountChildNodes() && document.CountContent() == tree.CountContent());
    }
    return 0;
}
