// The container of device, motor, update and scope files: a plain signature,
// a file-kind header, then a zip archive with one UTF-16 entry whose every
// byte is XORed with the kind's key.
#pragma once

#include "common.wx/lmxatomicfile.h"
#include "common.wx/lmxxmlparser.h"
#include "common.wx/lmxxmlwriter.h"

#include <wx/arrstr.h>
#include <wx/filename.h>
#include <wx/string.h>

#include <cstddef>
#include <cstdint>
#include <memory>

// The description of one file kind.
class lmxEncodedFile {
public:
    struct Result {
        int32_t code = 0;
        // The system error code of the failing file operation (or the XML
        // library's code for CodeXmlParse); 0 when there is none.
        uint32_t detail = 0;
    };

    enum Code : int32_t {
        CodeOk = 0,
        CodeCreate = 1,
        CodeWrite = 2,
        CodeOpen = 3,
        CodeRead = 4,
        CodeNotFound = 5,
        CodeNotAFile = 6,
        CodeSize = 7,
        CodeType = 8,
        CodeHeader = 9,
        CodeZipEntry = 10,
        CodeZipSize = 11,
        CodeBufferSize = 12,
        CodeXmlParse = 13,
        // The file, its entry or the document it holds is beyond the bound of
        // what a read may take (E10503 with the words "too large").
        CodeTooLarge = 14,
    };

    // The scramble key of a kind by its header text; the default key for any
    // other header. Files exist with these keys: they never change.
    static uint8_t KeyForHeader(const wxString& header);
    // An entry that states it inflates to more than this is refused
    // (CodeTooLarge) before anything is read of it; real documents are a few megabytes.
    static constexpr uint32_t kMaxEntrySize = 256u * 1024u * 1024u;

    // The defaults: no header, signature "lmXDPV1", entry "file.xml", root
    // element "Device", type value "Unknown", the default key.
    lmxEncodedFile();
    explicit lmxEncodedFile(const lmxEncodedFile* other);
    // A kind: its header text, type value and key.
    lmxEncodedFile(const wxString& header, const wxString& typeValue, uint8_t key);
    lmxEncodedFile(const lmxEncodedFile&) = default;
    lmxEncodedFile& operator=(const lmxEncodedFile&) = default;
    virtual ~lmxEncodedFile() = default;

    const wxString& GetHeaderText() const { return m_header; }
    const wxString& GetSignature() const { return m_signature; }
    wxString GetEntryName() const;
    wxString GetRootName() const;
    wxString GetTypeValue() const;
    wxString GetTypeAttributeName(const wxString& fallback) const;
    uint8_t GetKey() const { return m_key; }
    void SetRootName(const wxString& name) { m_rootName = name; }

    // The text into a string: the decoded text and the string's copy of it
    // stay within the XML reader's bound of the bytes (GetXmlLimits).
    static Result Read(const wxString& fileName, const lmxEncodedFile& description, wxString& text);
    static Result Read(const wxFileName& fileName, const lmxEncodedFile& description, wxString& text);
    // The same text decoded into a buffer of its own, length units and a
    // terminator: a large file is decoded once, without a copy into a string.
    // The file is read a piece at a time, never whole. A text longer than
    // maxLength characters, or a file longer than their bytes, is refused
    // (CodeTooLarge) before room for it is taken.
    static Result Read(const wxString& fileName, const lmxEncodedFile& description, std::unique_ptr<wchar_t[]>& text,
                       size_t& length, size_t maxLength = SIZE_MAX);
    // Replaces the file only once the new one is completely on the disk.
    static Result Write(const wxString& fileName, const lmxEncodedFile& description, const wxString& text);
    static Result Write(const wxFileName& fileName, const lmxEncodedFile& description, const wxString& text);
    static Result Write(const wxString& fileName, const lmxEncodedFile& description, const wchar_t* text,
                        size_t length);
    // index: the first of the headers that the file's header begins with; -1 when none.
    static Result GetFileType(const wxString& fileName, const wxArrayString& headers, int32_t& index);
    static Result ReadHeaderTexts(const wxString& fileName, size_t signatureLength, wxString& signature,
                                  size_t headerLength, wxString& header);
    static Result ReadHeaderTexts(const wxFileName& fileName, size_t signatureLength, wxString& signature,
                                  size_t headerLength, wxString& header);
    static Result ReadSignature(const wxString& fileName, size_t length, wxString& signature);
    static Result ReadSignature(const wxFileName& fileName, size_t length, wxString& signature);
    static Result CheckSignature(const wxString& fileName, const wxString& expected, size_t headerLength,
                                 wxString& header);
    static Result CheckSignature(const wxFileName& fileName, const wxString& expected, size_t headerLength,
                                 wxString& header);
    static wxString GetErrorText(const wxString& fileName, int32_t code, uint32_t detail);
    // CodeOk for an existing file, CodeNotAFile for a folder or other object, else CodeNotFound.
    static int32_t CheckFile(const wxString& fileName);

private:
    wxString m_header;
    wxString m_signature;
    wxString m_entryName;
    wxString m_spare; // copied with the description, read by nobody
    wxString m_rootName;
    wxString m_typeValue;
    wxString m_typeAttributeName;
    uint8_t m_key;
};

// A description with an XML document.
class lmxEncodedXMLFile : public lmxEncodedFile {
public:
    explicit lmxEncodedXMLFile(const lmxEncodedFile& description);

    // The document becomes one element named GetRootName() with "type" = GetTypeValue().
    void Reset();
    // A document beyond the XML reader's bounds is refused as CodeTooLarge
    // and Reset. After a container failure the document is Reset; after an XML failure
    // (CodeXmlParse, detail = the XML code) it is what the parser left, and
    // the line and column tell where. streamed (may be null) takes its
    // element's content straight from the text (see XmlNode::ParseString).
    Result Read(const wxString& fileName, lmx::XmlStreamedContent* streamed = nullptr);
    Result Write(const wxString& fileName);
    // Streamed writing: a writer that holds the document's root element open
    // after its own content, so that more content goes into it without a
    // tree; Write(fileName, writer) closes what is open and writes the file.
    lmx::XmlWriter BeginWrite() const;
    Result Write(const wxString& fileName, lmx::XmlWriter& writer) const;
    static wxString GetErrorText(const wxString& fileName, int32_t code, uint32_t detail);

    lmx::XmlNode& GetDocument() { return m_document; }
    const lmx::XmlNode& GetDocument() const { return m_document; }
    int32_t GetErrorLine() const { return m_line; }
    int32_t GetErrorColumn() const { return m_column; }

private:
    lmx::XmlNode m_document;
    int32_t m_line = 0;
    int32_t m_column = 0;
};

namespace lmx {

// base with the folders of relative appended and its name and extension,
// normalised in every way but case.
wxFileName CombineFileName(const wxFileName& base, const wxFileName& relative);

bool HasUtf16Bom(const void* bytes, size_t length);
bool HasUtf8Bom(const void* bytes, size_t length);

} // namespace lmx
