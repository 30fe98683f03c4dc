// Feeds arbitrary text to the XML parser (as 8-bit characters or as UTF-16LE),
// writes every tree it accepts back out and parses that again; also feeds the
// same bytes to the file reader and the base64 decoder. An 8-bit file, which
// is parsed as bytes, must give the tree and the error of its widened text.
#include "common.wx/lmxxmlparser.h"
#include "core/lmwstring.h"
#include "fuzz/fuzztext.h"

#include <wx/filename.h>
#include <wx/init.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <cwctype>
#include <string>

namespace {

wxString TempPath()
{
    static const wxString path = wxFileName::CreateTempFileName(wxT("fuzz-xml"));
    return path;
}

bool IsPlainName(const wchar_t* name)
{
    for (const wchar_t* c = name; c && *c; ++c) {
        if (std::wcschr(L"\"'?!<>=/&", *c) || std::iswspace(static_cast<wint_t>(*c)))
            return false;
    }
    return true;
}

// An element named like a clear tag ("<PRE>", "<Script>") without attributes
// is written as that tag's opening, which reads back as a clear section.
bool IsClearTagName(const wchar_t* name)
{
    return name && (wcscasecmp(name, L"PRE") == 0 || wcscasecmp(name, L"Script") == 0);
}

// A name the parser tolerates but XML does not know (a quote, "?" or "!" in
// it), of an element or of an attribute, is written as it is and reads back as
// something else.
bool HasPlainNames(const lmx::XmlNode& node)
{
    if (!IsPlainName(node.GetName()) || IsClearTagName(node.GetName()))
        return false;
    // A declaration left open ("<?a>") is written closed, and what it held
    // then stands beside it.
    if (node.IsDeclaration() && node.CountContent() > node.GetAttributeCount())
        return false;
    for (int32_t i = 0; i < node.GetAttributeCount(); ++i) {
        if (!IsPlainName(node.GetAttributeName(i)))
            return false;
    }
    for (int32_t i = 0; i < node.CountChildNodes(); ++i) {
        if (!HasPlainNames(node.GetChildNode(i)))
            return false;
    }
    return true;
}

// The formatted writer indents between the items of an element; where texts
// and child elements are mixed, that indentation reads back as part of a text.
bool HasMixedContent(const lmx::XmlNode& node)
{
    const bool texts = node.CountTexts() + node.CountClearSections() > 0;
    for (int32_t i = 0; i < node.CountChildNodes(); ++i) {
        if (texts || HasMixedContent(node.GetChildNode(i)))
            return true;
    }
    return false;
}

// Whatever the parser accepts is written and parsed again. For a document (a
// named element) that parses without error, the parse of the written text must
// write the very same text, so that no load and save changes it; formatted,
// only where no element mixes texts and elements. (Names are written as they
// are, so a tolerated name such as one holding a quote need not read back.)
void WriteBack(const lmx::XmlNode& node)
{
    if (node.IsEmpty())
        return;
    const bool document = node.GetName() && *node.GetName() && HasPlainNames(node);
    for (bool formatted : {false, true}) {
        const lmx::XmlOwnedText written = node.CreateText(formatted);
        lmx::XmlResults results;
        const lmx::XmlNode again = lmx::XmlNode::ParseString(written.get(), nullptr, &results);
        if (!document || results.error != lmx::XmlErrorNone || (formatted && HasMixedContent(node)))
            continue;
        const lmx::XmlOwnedText rewritten = again.CreateText(formatted);
        fuzz::Require(std::wcscmp(written.get(), rewritten.get()) == 0);
    }
    for (int32_t i = 0; i < node.CountContent() + 1; ++i)
        node.GetContentItem(i);
}

// The widened text of a file the reader takes for 8-bit (no UTF-16 mark or
// pattern): behind an UTF-8 byte-order mark, up to the first NUL.
bool EightBitText(const uint8_t* data, size_t size, std::wstring& text)
{
    if ((size >= 2 && data[0] == 0xFF && data[1] == 0xFE) || (size >= 2 && size % 2 == 0 && data[0] != 0 && data[1] == 0))
        return false;
    const size_t skip = size >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF ? 3 : 0;
    const std::wstring widened = lm::DecodeCp1252(reinterpret_cast<const char*>(data) + skip, size - skip);
    text = widened.substr(0, widened.find(L'\0'));
    return true;
}

// The same error at the same place and the same tree.
void RequireSameParse(const lmx::XmlNode& file, const lmx::XmlResults& fileResults, const std::wstring& text)
{
    lmx::XmlResults results;
    const lmx::XmlNode node = lmx::XmlNode::ParseString(text.c_str(), text.size(), nullptr, &results);
    fuzz::Require(results.error == fileResults.error && results.line == fileResults.line &&
                  results.column == fileResults.column && results.tooLarge == fileResults.tooLarge);
    fuzz::Require(node.IsEmpty() == file.IsEmpty());
    if (!node.IsEmpty())
        fuzz::Require(std::wcscmp(node.CreateText(false).get(), file.CreateText(false).get()) == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static wxInitializer wx;
    if (size == 0)
        return 0;
    const uint8_t mode = data[0]; // bit 0: UTF-16LE units instead of one character per byte
    const std::wstring text = fuzz::WideText(data + 1, size - 1, mode & 1);

    lmx::XmlResults results;
    WriteBack(lmx::XmlNode::ParseString(text.c_str(), (mode & 2) ? L"device" : nullptr, &results));

    lmx::XmlBase64 coder;
    int32_t count = 0;
    coder.ToBytes(text.c_str(), &count);

    if (mode & 4) {
        FILE* out = std::fopen(TempPath().utf8_str(), "wb");
        if (!out)
            return 0;
        std::fwrite(data + 1, 1, size - 1, out);
        std::fclose(out);
        const lmx::XmlNode file = lmx::XmlNode::ParseFile(TempPath(), wxString(), &results);
        std::wstring eightBit;
        if (size > 1 && EightBitText(data + 1, size - 1, eightBit))
            RequireSameParse(file, results, eightBit);
        WriteBack(file);
    }
    return 0;
}
