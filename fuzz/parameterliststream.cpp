// Feeds arbitrary text (8-bit or UTF-16LE) to the parameter-list reader twice:
// streamed while the document is parsed, and from the tree. Both must give the
// same vector, refusals, result and parse errors, and the streamed document
// must hold what the tree holds, with the list left empty.
#include "common.wx/lmxparameterxml.h"
#include "fuzz/fuzztext.h"

#include "tests/support/vectortext.h"

#include <wx/init.h>

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static wxInitializer wx;
    if (size == 0)
        return 0;
    // Mode bit 0: UTF-16LE units instead of one character per byte; bit 1:
    // the root is looked for by name, as files do.
    const std::wstring text = fuzz::WideText(data + 1, size - 1, data[0] & 1);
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

    fuzz::Require(streamRead == treeRead && streamRefused == treeRefused);
    fuzz::Require(streamResults.error == treeResults.error && streamResults.line == treeResults.line &&
          streamResults.column == treeResults.column);
    fuzz::Require(testsupport::VectorText(streamed) == testsupport::VectorText(fromTree));
    fuzz::Require(document.IsEmpty() == tree.IsEmpty());
    if (!list.GetElement().IsEmpty()) {
        fuzz::Require(list.GetElement().CountContent() == list.GetElement().GetAttributeCount());
        fuzz::Require(document.CountChildNodes() == tree.CountChildNodes() && document.CountContent() == tree.CountContent());
    }
    return 0;
}
