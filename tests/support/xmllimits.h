// Lowered bounds of the XML reader for the time of a test, so that documents
// beyond them stay small; the bounds before come back at the end.
#pragma once

#include "common.wx/lmxxmlparser.h"

#include <cstdint>
#include <string>

namespace lmtest {

class ScopedXmlLimits {
public:
    explicit ScopedXmlLimits(const lmx::XmlLimits& limits) : m_before(lmx::GetXmlLimits()) { lmx::SetXmlLimits(limits); }
    ~ScopedXmlLimits() { lmx::SetXmlLimits(m_before); }
    ScopedXmlLimits(const ScopedXmlLimits&) = delete;
    ScopedXmlLimits& operator=(const ScopedXmlLimits&) = delete;

private:
    lmx::XmlLimits m_before;
};

// The bounds the tests of oversized documents lower the reader's to: a
// document of a few hundred kilobytes goes beyond them.
constexpr lmx::XmlLimits kSmallXmlLimits = {20000, 1u << 20};

// The three shapes of a document beyond the bounds, as XML to put where a
// file's content goes: very many empty elements, a long run of blanks, and
// one huge attribute value.
enum class OversizedXml { ManyEmptyElements, LongBlankRun, HugeAttribute };

inline std::wstring OversizedXmlText(OversizedXml shape, const lmx::XmlLimits& limits = kSmallXmlLimits)
{
    const size_t characters = static_cast<size_t>(limits.bytes / sizeof(wchar_t));
    switch (shape) {
    case OversizedXml::ManyEmptyElements: {
        std::wstring text;
        for (uint64_t i = 0; i <= limits.nodes; ++i)
            text += L"<e/>";
        return text;
    }
    case OversizedXml::LongBlankRun: return L"<e>" + std::wstring(characters, L' ') + L"</e>";
    case OversizedXml::HugeAttribute: return L"<e v=\"" + std::wstring(characters / 2 + 64, L'x') + L"\"/>";
    }
    return std::wstring();
}

inline const char* OversizedXmlName(OversizedXml shape)
{
    switch (shape) {
    case OversizedXml::ManyEmptyElements: return "ManyEmptyElements";
    case OversizedXml::LongBlankRun: return "LongBlankRun";
    case OversizedXml::HugeAttribute: return "HugeAttribute";
    }
    return "";
}

} // namespace lmtest
