// pugixml as the anchor of the XML benchmarks, the same way for every
// benchmark that compares against it: parsing the wide text our library reads
// and writing a tree back as wide text, which includes pugixml's own
// conversion between wide text and UTF-8, and the same document's UTF-8 text,
// which pugixml reads and writes without converting.
#pragma once

#include <pugixml.hpp>

#include <string>

class PugiByteWriter : public pugi::xml_writer {
public:
    void write(const void* data, size_t size) override { m_text.append(static_cast<const char*>(data), size); }
    std::string m_text;
};

inline bool PugiParseWide(pugi::xml_document& document, const std::wstring& text)
{
    return document.load_buffer(text.data(), text.size() * sizeof(wchar_t), pugi::parse_default,
                                pugi::encoding_wchar);
}

inline bool PugiParseUtf8(pugi::xml_document& document, const std::string& text)
{
    return document.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
}

// The UTF-8 text of a wide text, made once before the timing.
inline std::string Utf8Of(const std::wstring& text)
{
    return pugi::as_utf8(text);
}

// The indented wide text of the document, as bytes.
inline std::string PugiWriteWide(const pugi::xml_document& document)
{
    PugiByteWriter writer;
    document.save(writer, " ", pugi::format_default, pugi::encoding_wchar);
    return std::move(writer.m_text);
}

// The indented UTF-8 text of the document.
inline std::string PugiWriteUtf8(const pugi::xml_document& document)
{
    PugiByteWriter writer;
    document.save(writer, " ", pugi::format_default, pugi::encoding_utf8);
    return std::move(writer.m_text);
}
