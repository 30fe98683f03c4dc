/*
 * Splits a line into field values and joins values back into a line under one set of quoting and
 * escaping rules. Reading runs from Split through GetNextFieldUnmangled to GetNextField, which
 * cuts out the raw text while a position travels along the line; the raw text is then unquoted and
 * unescaped. Writing escapes a value with Mangle before QuoteIfNeeded wraps it, since outer quotes
 * added earlier would be doubled as well. DetectSeparator steps in where no separator is given.
 */
#include "common.wx/lmxcsvstring.h"

#include <wx/intl.h>

namespace lmx {

namespace {

const wxUniChar kByteOrderMark = 0xFEFF;
// The same mark as it looks when the two bytes of a unit were read in the wrong order.
const wxUniChar kSwappedByteOrderMark = 0xFFFE;
const wxString kCandidates = wxT(",;\t");
// TAB is left out because it can be the separator: skipping it would swallow empty fields between
// two TABs.
const wxString kBlanks = wxT(" \n\r");

bool IsByteOrderMark(wxUniChar c)
{
    return c == kByteOrderMark || c == kSwappedByteOrderMark;
}

// The quote is compared as one character; a quote text of another length never matches.
bool IsQuoteChar(wxUniChar c, const wxString& quote)
{
    return quote.length() == 1 && c == quote[0];
}

// An empty text never matches, so with an empty separator the rest of the line is one field.
bool StartsWithAt(const wxString& line, size_t position, const wxString& what)
{
    return !what.empty() && line.compare(position, what.length(), what) == 0;
}

// True when any character of `chars` occurs in text.
bool ContainsAnyOf(const wxString& text, const wxString& chars)
{
    return !chars.empty() && text.find_first_of(chars) != wxString::npos;
}

// For x; "a,b" the left scan steps over the blank and finds the semicolon. For "a,b";c the right
// scan passes the comma inside the quotes and finds the semicolon.
wxString SeparatorOutsideQuotes(const wxString& line, size_t firstQuote, const wxString& quote)
{
    // Left of the quoted part, over blanks.
    size_t left = firstQuote;
    while (left > 0 && line[left - 1] == wxT(' '))
        --left;
    if (left > 0 && kCandidates.Find(line[left - 1]) != wxNOT_FOUND)
        return wxString(line[left - 1]);

    // Right of it: the first non-blank outside quotes decides.
    bool inside = false;
    for (size_t i = firstQuote; i < line.length(); ++i) {
        const wxUniChar c = line[i];
        if (IsQuoteChar(c, quote)) {
            inside = !inside;
            continue;
        }
        if (inside || c == wxT(' '))
            continue;
        if (kCandidates.Find(c) != wxNOT_FOUND)
            return wxString(c);
        break;
    }
    return wxString();
}

} // namespace

bool IsAsciiLetter(wxUniChar c)
{
    return (c >= wxT('A') && c <= wxT('Z')) || (c >= wxT('a') && c <= wxT('z'));
}

wxString DefaultCsvQuote()
{
    return wxGetTranslation(wxT("\""));
}

CsvString::CsvString() : m_separator(wxT(",")), m_quote(DefaultCsvQuote()) {}

// Detection takes the parameter quote, because m_quote is declared after m_separator and is not
// yet constructed here.
CsvString::CsvString(const wxString& line, const wxString& separator, const wxString& quote)
    : m_separator(separator.empty() ? DetectSeparator(line, quote) : separator), m_quote(quote)
{
    Split(line, m_fields, m_separator, m_quote);
}

CsvString::CsvString(const wxArrayString& fields, const wxString& separator, const wxString& quote)
    : m_fields(fields), m_separator(separator), m_quote(quote)
{
}

wxString CsvString::Join() const
{
    return Join(m_fields, m_separator, m_quote);
}

wxString CsvString::Join(const wxString& separator, const wxString& quote)
{
    m_separator = separator;
    m_quote = quote;
    return Join();
}

// Each round moves position forward, which ends the loop. An empty line gives no fields, and "a,"
// gives "a" and an empty one.
void CsvString::Split(const wxString& line, wxArrayString& fields, wxString separator, const wxString& quote)
{
    fields.Clear();
    if (separator.empty())
        separator = DetectSeparator(line, quote);
    size_t position = 0;
    while (position < line.length())
        fields.Add(GetNextFieldUnmangled(line, position, separator, quote));
}

wxString CsvString::Join(const wxArrayString& fields, const wxString& separator, const wxString& quote)
{
    wxString line;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += separator;
        line += QuoteIfNeeded(Mangle(fields[i], quote), separator, quote);
    }
    return line;
}

// In "a,,b" three calls return "a", an empty field and "b", leaving position at 1, 2 and 4.
wxString CsvString::GetNextField(const wxString& line, size_t& position, const wxString& separator,
                                 const wxString& quote)
{
    const size_t length = line.length();
    SkipChars(line, position, kBlanks);
    // The separator that ended the previous field.
    if (StartsWithAt(line, position, separator))
        position += separator.length();
    if (position >= length) {
        position = length;
        return wxString();
    }

    const size_t start = position;
    bool inside = false;
    while (position < length && (inside || !StartsWithAt(line, position, separator))) {
        if (IsQuoteChar(line[position], quote))
            inside = !inside;
        ++position;
    }
    // The quote never closed, so the scan ran to the end of the line: the field is empty and
    // nothing is left to read.
    if (inside)
        return wxString();
    wxString field = line.substr(start, position - start);
    SkipChars(line, position, kBlanks);
    return field;
}

wxString CsvString::GetNextFieldUnmangled(const wxString& line, size_t& position, const wxString& separator,
                                          const wxString& quote)
{
    wxString field = GetNextField(line, position, separator, quote);
    // Blanks after a closing quote must go first, or the field would not end with the quote.
    field.Trim(true);
    if (!quote.empty() && field.length() >= 2 * quote.length() && field.StartsWith(quote) && field.EndsWith(quote))
        field = field.substr(quote.length(), field.length() - 2 * quote.length());
    field = Unmangle(field, quote);
    // This comes after Unmangle because an escaped TAB also begins with a backslash: removed
    // earlier, \t5 would read as "t5".
    if (field.StartsWith(wxT("\\")))
        field.erase(0, 1);
    return field;
}

// Line feeds stay as they are; QuoteIfNeeded protects them by quoting the field.
wxString CsvString::Mangle(const wxString& value, const wxString& quote)
{
    wxString mangled = value;
    if (!quote.empty())
        mangled.Replace(quote, quote + quote);
    mangled.Replace(wxT("\t"), wxT("\\t"));
    return mangled;
}

wxString CsvString::Unmangle(const wxString& field, const wxString& quote)
{
    wxString value = field;
    value.Replace(wxT("\\n"), wxT("\n"));
    value.Replace(wxT("\\t"), wxT("\t"));
    if (!quote.empty())
        value.Replace(quote + quote, quote);
    return value;
}

// The separator is searched as a set of characters, so any one of them causes quoting.
wxString CsvString::QuoteIfNeeded(const wxString& value, const wxString& separator, const wxString& quote)
{
    if (ContainsAnyOf(value, separator) || ContainsAnyOf(value, quote) || ContainsAnyOf(value, wxT("\n'")))
        return quote + value + quote;
    return value;
}

// "007" becomes \007, and GetNextFieldUnmangled drops that backslash again.
wxString CsvString::MarkTextField(const wxString& value)
{
    if (!value.empty() && !IsAsciiLetter(value[0]))
        return wxT("\\") + value;
    return value;
}

wxString CsvString::DetectSeparator(const wxString& line, const wxString& quote)
{
    wxString present;
    for (wxUniChar candidate : kCandidates) {
        if (line.Find(candidate) != wxNOT_FOUND)
            present += candidate;
    }
    if (present.length() == 1)
        return present;

    if (!quote.empty()) {
        const size_t firstQuote = line.find(quote[0]);
        if (quote.length() == 1 && firstQuote != wxString::npos) {
            const wxString found = SeparatorOutsideQuotes(line, firstQuote, quote);
            if (!found.empty())
                return found;
        }
    }
    // With several candidates and no answer from the quotes, TAB wins over semicolon and semicolon
    // over comma: "1,5;2,5" splits at the semicolon.
    if (line.Find(wxT('\t')) != wxNOT_FOUND)
        return wxT("\t");
    if (line.Find(wxT(';')) != wxNOT_FOUND)
        return wxT(";");
    return wxString();
}

// A doubled quote flips the state twice and so leaves it unchanged.
bool CsvString::EndsInsideQuotes(const wxString& line, const wxString& quote)
{
    bool inside = false;
    for (wxUniChar c : line) {
        if (IsQuoteChar(c, quote))
            inside = !inside;
    }
    return inside;
}

void CsvString::SkipChars(const wxString& line, size_t& position, const wxString& chars)
{
    // A byte-order mark counts only at the very start, where it would otherwise become part of the
    // first field.
    if (position == 0 && !line.empty() && IsByteOrderMark(line[0]))
        position = 1;
    while (position < line.length() && chars.Find(line[position]) != wxNOT_FOUND)
        ++position;
}

} // namespace lmx
