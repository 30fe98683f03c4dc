/*
 * Builds the "description (patterns)|patterns" text that wxWidgets file dialogs take, and takes
 * such texts apart again. Each added filter extends the text and appends one id to a parallel
 * list, so the index a dialog reports can be turned back into an id, which for image filters is
 * the bitmap type. The free functions start from a finished text: one finds the extension
 * belonging to a filter index, the other adds case-insensitive patterns to a live GTK dialog. Both
 * count the parts between the bars, so a description must not contain "|" itself.
 */
#include "common.wx/lmxwildcards.h"

#include "common.wx/lmxrestext.h"

#include <wx/filedlg.h>
#include <wx/gdicmn.h>

#ifdef __WXGTK__
#include <dlfcn.h>
#endif

namespace lmx {

namespace {

const wxString kFilterSeparator = wxT("|");
const wxString kPatternSeparator = wxT("|");
const wxString kExtensionSeparator = wxT(";");
const wxString kPatternPrefix = wxT("*.");
const wxString kPatternsOpen = wxT(" (");
const wxString kPatternsClose = wxT(")");

// Must stay above the texts below: objects at namespace scope are initialized in the order of
// their definition, and each constructor is handed this group.
const wxString kGroup = wxT("Application");
ResText g_excelAsciiCsvFilter(kGroup, wxT("fileexcelasciicsv.filter"), wxT("Excel CSV (; separated) files"));
ResText g_excelUnicodeCsvFilter(kGroup, wxT("fileexcelunicodecsv.filter"), wxT("Excel CSV (Tab separated) files"));
ResText g_excelCsvExtension(kGroup, wxT("fileexcelcsv.extension"), wxT("csv"));
ResText g_csvFilter(kGroup, wxT("filecsv.filter"), wxT("CSV text files"));
ResText g_csvExtension(kGroup, wxT("filecsv.extension"), wxT("csv"));
ResText g_txtFilter(kGroup, wxT("filetxt.filter"), wxT("Text files"));
ResText g_txtExtension(kGroup, wxT("filetxt.extension"), wxT("txt"));
ResText g_xmlFilter(kGroup, wxT("filexml.filter"), wxT("XML EXtensible Markup Language files"));
ResText g_xmlExtension(kGroup, wxT("filexml.extension"), wxT("xml"));
ResText g_pngFilter(kGroup, wxT("filepng.filter"), wxT("PNG Portale network graphics files"));
ResText g_pngExtension(kGroup, wxT("filepng.extension"), wxT("png"));
ResText g_bmpFilter(kGroup, wxT("filebmp.filter"), wxT("BMP Windows bitmap files"));
ResText g_bmpExtension(kGroup, wxT("filebmp.extension"), wxT("bmp"));
ResText g_jpgFilter(kGroup, wxT("filejpg.filter"), wxT("JPG files"));
ResText g_jpgExtension(kGroup, wxT("filejpg.extension"), wxT("jpg"));
ResText g_tifFilter(kGroup, wxT("filetif.filter"), wxT("Tagged image file format files"));
ResText g_tifExtension(kGroup, wxT("filetif.extension"), wxT("tif"));
ResText g_gifFilter(kGroup, wxT("filegif.filter"), wxT("GIF files"));
ResText g_gifExtension(kGroup, wxT("filegif.extension"), wxT("gif"));
ResText g_allFilter(kGroup, wxT("fileall.filter"), wxT("All files"));

// Refers to the texts instead of copying them, so GetText is called only when a filter is added.
struct ImageType {
    int bitmapType;
    const ResText& filter;
    const ResText& extension;
};

const ImageType kImageTypes[] = {
    {wxBITMAP_TYPE_BMP, g_bmpFilter, g_bmpExtension},  {wxBITMAP_TYPE_TIFF, g_tifFilter, g_tifExtension},
    {wxBITMAP_TYPE_GIF, g_gifFilter, g_gifExtension},  {wxBITMAP_TYPE_PNG, g_pngFilter, g_pngExtension},
    {wxBITMAP_TYPE_JPEG, g_jpgFilter, g_jpgExtension},
};

wxArrayString Extensions(std::initializer_list<wxString> list)
{
    wxArrayString extensions;
    for (const wxString& extension : list)
        extensions.Add(extension);
    return extensions;
}

} // namespace

// Each Add overload ends here, which keeps the text and the id list in step: one filter, one id.
// "CSV text files" with "csv" appends "CSV text files (*.csv)|*.csv"; the extensions "a" and "b"
// give the pattern list "*.a;*.b".
void FileWildcard::AddFilter(const wxString& description, const wxArrayString& extensions, int32_t id)
{
    wxString patterns;
    for (const wxString& extension : extensions) {
        if (!patterns.empty())
            patterns += kExtensionSeparator;
        patterns += kPatternPrefix + extension;
    }
    // Only between filters: a leading bar would add an empty first part and shift the pairs of
    // description and patterns.
    if (!m_text.empty())
        m_text += kFilterSeparator;
    m_text += description + kPatternsOpen + patterns + kPatternsClose + kPatternSeparator + patterns;
    m_ids.push_back(id);
}

void FileWildcard::Add(const wxString& description, const wxString& extension, int32_t id)
{
    AddFilter(description, Extensions({extension}), id);
}

void FileWildcard::Add(const wxString& description, const wxString& extension1, const wxString& extension2)
{
    AddFilter(description, Extensions({extension1, extension2}), 0);
}

void FileWildcard::Add(const wxString& description, const wxString& extension1, const wxString& extension2,
                       const wxString& extension3)
{
    AddFilter(description, Extensions({extension1, extension2, extension3}), 0);
}

bool FileWildcard::Add(const wxString& description, const wxArrayString& extensions)
{
    // Without an extension the filter would have an empty pattern list.
    if (extensions.empty())
        return false;
    AddFilter(description, extensions, 0);
    return true;
}

void FileWildcard::AddAllFiles()
{
    // The star is treated like an extension and gets the usual prefix, so the pattern is "*.*".
    Add(g_allFilter.GetText(), wxT("*"), 0);
}

void FileWildcard::AddExcelCsvSemicolon(int32_t id)
{
    Add(g_excelAsciiCsvFilter.GetText(), g_excelCsvExtension.GetText(), id);
}

void FileWildcard::AddExcelCsvTab()
{
    Add(g_excelUnicodeCsvFilter.GetText(), g_excelCsvExtension.GetText(), 0);
}

void FileWildcard::AddCsv()
{
    Add(g_csvFilter.GetText(), g_csvExtension.GetText(), 0);
}

void FileWildcard::AddText()
{
    Add(g_txtFilter.GetText(), g_txtExtension.GetText(), 0);
}

void FileWildcard::AddXml()
{
    Add(g_xmlFilter.GetText(), g_xmlExtension.GetText(), 0);
}

bool FileWildcard::AddImageType(int bitmapType)
{
    for (const ImageType& type : kImageTypes) {
        if (type.bitmapType == bitmapType) {
            // The bitmap type serves as the filter's id, which is what lets GetBitmapType return
            // it for the chosen index.
            Add(type.filter.GetText(), type.extension.GetText(), bitmapType);
            return true;
        }
    }
    return false;
}

// Returns the id as it was stored, so the result is a bitmap type only for filters added with one;
// a filter added with id 0 gives 0. The PNG fallback also covers a negative index such as
// wxNOT_FOUND.
int FileWildcard::GetBitmapType(int filterIndex) const
{
    if (filterIndex < 0 || filterIndex >= GetCount())
        return wxBITMAP_TYPE_PNG;
    return m_ids[static_cast<size_t>(filterIndex)];
}

void FileWildcard::Clear()
{
    // Both go together: a leftover id would shift the index of filters added later.
    m_text.clear();
    m_ids.clear();
}

namespace {

// "*.csv" becomes "*.[cC][sS][vV]".
wxString CaseInsensitivePattern(const wxString& pattern)
{
    wxString result;
    for (wxUniChar c : pattern) {
        const wxString lower = wxString(c).Lower();
        const wxString upper = wxString(c).Upper();
        // Characters without letter case, such as "*", "." and digits, have equal forms and stay
        // as they are.
        result += lower == upper ? wxString(c) : wxT("[") + lower + upper + wxT("]");
    }
    return result;
}

// The pattern lists of a wildcard text, one per filter.
std::vector<wxArrayString> FilterPatterns(const wxString& wildcard)
{
    std::vector<wxArrayString> filters;
    // The 0 turns off wxSplit's escape character, so a backslash in the text is kept as an
    // ordinary character.
    const wxArrayString parts = wxSplit(wildcard, wxT('|'), 0);
    // Descriptions sit at even positions and pattern lists at odd ones: "A|*.a|B|*.b;*.c" gives
    // {"*.a"} and {"*.b", "*.c"}. A last description without patterns is ignored.
    for (size_t i = 1; i < parts.size(); i += 2)
        filters.push_back(wxSplit(parts[i], wxT(';'), 0));
    return filters;
}

} // namespace

wxString FilterExtension(const wxString& wildcard, int filterIndex)
{
    const std::vector<wxArrayString> filters = FilterPatterns(wildcard);
    if (filterIndex < 0 || static_cast<size_t>(filterIndex) >= filters.size())
        return wxString();
    // StartsWith puts the rest after "*." into extension, so the result has no dot. For
    // "*.*;*.jpg" the first pattern leaves "*" and is passed over, and "jpg" is returned.
    for (const wxString& pattern : filters[static_cast<size_t>(filterIndex)]) {
        wxString extension;
        if (pattern.StartsWith(wxT("*."), &extension) && !extension.empty() &&
            extension.find_first_of(wxT("*?")) == wxString::npos)
            return extension;
    }
    return wxString();
}

void MatchFileTypesIgnoringCase(wxFileDialog& dialog)
{
#ifdef __WXGTK__
    // GTK's headers are not part of the build; the toolkit has loaded GTK, so its
    // functions are looked up by name.
    struct GSList {
        // The nodes come from GLib, so the order and types of these two members must match its own
        // list node.
        void* data;
        GSList* next;
    };
    using ListFilters = GSList* (*)(void*);
    using AddPattern = void (*)(void*, const char*);
    using FreeList = void (*)(GSList*);
    auto listFilters = reinterpret_cast<ListFilters>(dlsym(RTLD_DEFAULT, "gtk_file_chooser_list_filters"));
    auto addPattern = reinterpret_cast<AddPattern>(dlsym(RTLD_DEFAULT, "gtk_file_filter_add_pattern"));
    auto freeList = reinterpret_cast<FreeList>(dlsym(RTLD_DEFAULT, "g_slist_free"));
    void* chooser = dialog.GetHandle();
    // If a function cannot be found or the dialog has no native handle yet, its filters stay as
    // they are; call this only once the dialog has been created.
    if (!listFilters || !addPattern || !freeList || !chooser)
        return;

    GSList* gtkFilters = listFilters(chooser);
    const std::vector<wxArrayString> patterns = FilterPatterns(dialog.GetWildcard());
    size_t index = 0;
    // Filters and pattern lists are paired by position, and the walk ends with the shorter of the
    // two. The new patterns are added beside those the filter already has.
    for (GSList* node = gtkFilters; node && index < patterns.size(); node = node->next, ++index) {
        for (const wxString& pattern : patterns[index])
            addPattern(node->data, CaseInsensitivePattern(pattern).utf8_str());
    }
    // Frees only the list nodes, which belong to the caller; the filters themselves still belong
    // to the dialog.
    freeList(gtkFilters);
#else
    (void)dialog;
#endif
}

} // namespace lmx
