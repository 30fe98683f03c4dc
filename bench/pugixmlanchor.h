// pugixml as the anchor of the XML benchmarks: parsing wide text and writing a tree
// back as wide text, the same way for every benchmark that compares against it.
#pragma once

#include <pugixml.hpp>

#include <string>

class PugiWideWriter : public pugi::xml_writer {
public:
    void write(const void* data, size_t size) override { m_text.append(static_cast<const char*>(data), size); }
    std::string m_text;
};

inline bool PugiParseWide(pugi::xml_document& document, const std::wstring& text)
{
    return document.load_buffer(text.data(), text.size() * sizeof(wchar_t), pugi::parse_default,
                                pugi::encoding_wchar);
}

// The indented wide text of the document, as bytes.
inline std::string PugiWriteWide(const pugi::xml_document& document)
{
    PugiWideWriter writer;
    document.save(writer, " ", pugi::format_default, pugi::encoding_wchar);
    return std::move(writer.m_text);
}
