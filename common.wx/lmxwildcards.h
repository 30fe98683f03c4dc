// Wildcard texts for file dialogs, with the file-type names as resource texts,
// and one integer per filter that maps the chosen filter index back.
#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

#include <cstdint>
#include <vector>

class wxFileDialog;

namespace lmx {

class FileWildcard {
public:
    FileWildcard() = default;

    // One filter with the pattern of one extension; the id is given back for its index.
    void Add(const wxString& description, const wxString& extension, int32_t id);
    void Add(const wxString& description, const wxString& extension1, const wxString& extension2);
    void Add(const wxString& description, const wxString& extension1, const wxString& extension2,
             const wxString& extension3);
    // False (and nothing added) for an empty array.
    bool Add(const wxString& description, const wxArrayString& extensions);

    void AddAllFiles();
    void AddExcelCsvSemicolon(int32_t id);
    void AddExcelCsvTab();
    void AddCsv();
    void AddText();
    void AddXml();
    // BMP, TIFF, GIF, PNG and JPEG; false for any other bitmap type.
    bool AddImageType(int bitmapType);

    int GetCount() const { return static_cast<int>(m_ids.size()); }
    // The id of a filter; the PNG bitmap type for an index beyond the filters.
    int GetBitmapType(int filterIndex) const;
    void Clear();

    const wxString& GetText() const { return m_text; }
    // Passed wherever a file dialog expects its wildcard string.
    operator const wxString&() const { return m_text; }

private:
    void AddFilter(const wxString& description, const wxArrayString& extensions, int32_t id);

    wxString m_text;
    std::vector<int32_t> m_ids;
};

// The extension of the filter's first pattern of the form "*.ext" whose
// extension holds no wildcard; empty for a filter without one ("*", "*.*") and
// for an index outside the filters.
wxString FilterExtension(const wxString& wildcard, int filterIndex);

// GTK compares filter patterns case-sensitively; this lets each filter of the
// dialog also match names in any letter case ("VALUES.CSV" for "*.csv"). The
// wildcard text the dialog shows and returns stays as it was.
void MatchFileTypesIgnoringCase(wxFileDialog& dialog);

} // namespace lmx
