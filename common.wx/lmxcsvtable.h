// CSV text held in memory, built row by row or read line by line.
#pragma once

#include "common.wx/lmxcsvstring.h"

namespace lmx {

// Interface of an in-memory CSV table, holding the three texts that shape it. By default these are
// a comma, a line feed and DefaultCsvQuote.
class CsvTable {
public:
    CsvTable();
    CsvTable(const wxString& separator, const wxString& lineEnd, const wxString& quote);
    virtual ~CsvTable() = default;

    virtual void Clear() = 0;
    virtual void AddField(const wxString& value) = 0;
    virtual void NewLine() = 0;
    virtual void AddRow(const CsvString& row) = 0;
    virtual wxString GetText() const = 0;
    virtual bool ReadFields(wxArrayString& fields) = 0;
    virtual wxString ReadLine() = 0;

    // The setters affect later calls only; text already held is not rewritten.
    void SetSeparator(const wxString& separator) { m_separator = separator; }
    void SetLineEnd(const wxString& lineEnd) { m_lineEnd = lineEnd; }
    void SetQuote(const wxString& quote) { m_quote = quote; }

protected:
    wxString m_separator;
    // Written as a whole after a row, but skipped as a set of single characters when reading.
    wxString m_lineEnd;
    wxString m_quote;
};

// Keeps all rows in one string: writing appends at its end, while reading moves its own position
// forward.
class CsvTableSequential : public CsvTable {
public:
    CsvTableSequential() = default;
    explicit CsvTableSequential(const wxString& text);
    CsvTableSequential(const wxString& separator, const wxString& lineEnd, const wxString& quote);
    CsvTableSequential(const wxString& text, const wxString& separator, const wxString& lineEnd, const wxString& quote);

    void Clear() override;
    void AddField(const wxString& value) override;
    void NewLine() override;
    void AddRow(const CsvString& row) override;
    wxString GetText() const override { return m_text; }
    bool ReadFields(wxArrayString& fields) override;
    // The next line; a line end inside quotes does not end it.
    wxString ReadLine() override;

    bool AtEnd() const { return m_readPosition >= m_text.length(); }

private:
    wxString m_text;
    size_t m_readPosition = 0;
    // True while the current row has no field yet, so that AddField puts separators only between
    // fields.
    bool m_atRowStart = true;
};

} // namespace lmx
