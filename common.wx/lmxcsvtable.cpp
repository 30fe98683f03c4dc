/*
 * Builds CSV text by appending to one string and reads it back from a position in the same string.
 * Escaping, quoting and splitting are left to CsvString; the row-start flag decides where
 * separators go.
 */
#include "common.wx/lmxcsvtable.h"

namespace lmx {

CsvTable::CsvTable() : m_separator(wxT(",")), m_lineEnd(wxT("\n")), m_quote(DefaultCsvQuote()) {}

CsvTable::CsvTable(const wxString& separator, const wxString& lineEnd, const wxString& quote)
    : m_separator(separator), m_lineEnd(lineEnd), m_quote(quote)
{
}

CsvTableSequential::CsvTableSequential(const wxString& text) : m_text(text) {}

CsvTableSequential::CsvTableSequential(const wxString& separator, const wxString& lineEnd, const wxString& quote)
    : CsvTable(separator, lineEnd, quote)
{
}

CsvTableSequential::CsvTableSequential(const wxString& text, const wxString& separator, const wxString& lineEnd,
                                       const wxString& quote)
    : CsvTable(separator, lineEnd, quote), m_text(text)
{
}

void CsvTableSequential::Clear()
{
    m_text.clear();
    m_atRowStart = true;
}

void CsvTableSequential::AddField(const wxString& value)
{
    if (!m_atRowStart)
        m_text += m_separator;
    // A line end inside a value must be quoted like a separator.
    m_text += CsvString::QuoteIfNeeded(CsvString::Mangle(value, m_quote), m_separator + m_lineEnd, m_quote);
    m_atRowStart = false;
}

void CsvTableSequential::NewLine()
{
    m_text += m_lineEnd;
    m_atRowStart = true;
}

// A row still open from AddField is ended first, so the new fields do not run on from it.
void CsvTableSequential::AddRow(const CsvString& row)
{
    if (!m_atRowStart)
        NewLine();
    for (const wxString& field : row.GetFields())
        AddField(field);
    NewLine();
}

// At the end of the text fields keeps its old content. An empty m_separator is detected anew for
// each line.
bool CsvTableSequential::ReadFields(wxArrayString& fields)
{
    if (AtEnd())
        return false;
    CsvString::Split(ReadLine(), fields, m_separator, m_quote);
    return true;
}

wxString CsvTableSequential::ReadLine()
{
    CsvString::SkipChars(m_text, m_readPosition, m_lineEnd);
    if (AtEnd())
        return wxString();
    // The line end acts as the separator here, so the quote tracking of GetNextField keeps a
    // quoted line break within its line.
    wxString line = CsvString::GetNextField(m_text, m_readPosition, m_lineEnd, m_quote);
    // Moving past the line ends now lets AtEnd report true right after the last row.
    CsvString::SkipChars(m_text, m_readPosition, m_lineEnd);
    return line;
}

} // namespace lmx
