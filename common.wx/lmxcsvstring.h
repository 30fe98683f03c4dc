// The one CSV dialect of the system: one record, and the routines that split a
// line into fields and join fields into a line.
//
// It differs from common CSV: a field is quoted only when it holds the separator,
// the quote, a line feed or an apostrophe; a TAB inside a field is written as
// backslash and "t"; text fields that do not begin with an ASCII letter get a
// leading backslash; the separator can be detected from a line.
#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

#include <cstddef>

namespace lmx {

bool IsAsciiLetter(wxUniChar c);

// The double quote, as the dialect's default quote text.
wxString DefaultCsvQuote();

class CsvString {
public:
    CsvString();
    // An empty separator is detected from the line first.
    CsvString(const wxString& line, const wxString& separator, const wxString& quote);
    CsvString(const wxArrayString& fields, const wxString& separator, const wxString& quote);

    wxArrayString GetFields() const { return m_fields; }
    void AddField(const wxString& field) { m_fields.Add(field); }
    const wxString& GetSeparator() const { return m_separator; }
    void SetSeparator(const wxString& separator) { m_separator = separator; }
    const wxString& GetQuote() const { return m_quote; }
    void SetQuote(const wxString& quote) { m_quote = quote; }

    wxString Join() const;
    // Stores the separator and quote, then joins.
    wxString Join(const wxString& separator, const wxString& quote);

    static void Split(const wxString& line, wxArrayString& fields, wxString separator, const wxString& quote);
    static wxString Join(const wxArrayString& fields, const wxString& separator, const wxString& quote);
    // The raw field at position; position moves to the separator that ends it.
    static wxString GetNextField(const wxString& line, size_t& position, const wxString& separator,
                                 const wxString& quote);
    // The field's value: unquoted, unescaped, without the text-field backslash.
    static wxString GetNextFieldUnmangled(const wxString& line, size_t& position, const wxString& separator,
                                          const wxString& quote);
    static wxString Mangle(const wxString& value, const wxString& quote);
    static wxString Unmangle(const wxString& field, const wxString& quote);
    static wxString QuoteIfNeeded(const wxString& value, const wxString& separator, const wxString& quote);
    // The text-field rule: a backslash before a value that does not begin with an ASCII letter.
    static wxString MarkTextField(const wxString& value);
    // ",", ";" or TAB; empty when the line gives no hint.
    static wxString DetectSeparator(const wxString& line, const wxString& quote);
    static bool EndsInsideQuotes(const wxString& line, const wxString& quote);
    static void SkipChars(const wxString& line, size_t& position, const wxString& chars);

private:
    wxArrayString m_fields;
    wxString m_separator;
    wxString m_quote;
};

} // namespace lmx
