// The system's own versions of the toolkit's stock-item functions. Linked into
// the program, they take the place of the toolkit's, so the toolkit's buttons,
// menus and dialogs label the common buttons with the system's resource texts
// and follow the user's language.
#include "common.wx/lmxstandardtexts.h"

#include <wx/accel.h>
#include <wx/debug.h>
#include <wx/defs.h>
#include <wx/intl.h>
#include <wx/utils.h>
#include <wx/stockitem.h>

namespace {

// A row carries one of two sources: a resource text, held by address and read at lookup time
// rather than when the table is built, or an English text passed to wxGetTranslation.
// LabelWithMnemonic takes the resource text when both are set and needs at least one of them
// non-null.
struct StockLabel {
    wxWindowID id;
    const lmx::ResText* text;
    const wchar_t* english;
};

// Being listed here is what makes an id a stock id for wxIsStockID. The English texts double as
// translation keys, so a changed letter, ampersand or dot no longer finds its catalogue entry.
// Should an id appear twice, the first row wins.
const StockLabel kStockLabels[] = {
    {wxID_CLOSE, &lmx::stdtext::ButtonClose, nullptr},
    {wxID_SAVE, &lmx::stdtext::ButtonSave, nullptr},
    {wxID_UNDO, &lmx::stdtext::ButtonUndo, nullptr},
    {wxID_OK, &lmx::stdtext::ButtonOk, nullptr},
    {wxID_CANCEL, &lmx::stdtext::ButtonCancel, nullptr},
    {wxID_APPLY, &lmx::stdtext::ButtonApply, nullptr},
    {wxID_YES, &lmx::stdtext::ButtonYes, nullptr},
    {wxID_NO, &lmx::stdtext::ButtonNo, nullptr},
    {wxID_FORWARD, &lmx::stdtext::ButtonNext, nullptr},
    {wxID_BACKWARD, &lmx::stdtext::ButtonBack, nullptr},
    {wxID_OPEN, nullptr, L"&Open"},
    {wxID_NEW, nullptr, L"&New"},
    {wxID_SAVEAS, nullptr, L"Save &As..."},
    {wxID_EXIT, nullptr, L"&Quit"},
    {wxID_REDO, nullptr, L"&Redo"},
    {wxID_HELP, nullptr, L"&Help"},
    {wxID_PRINT, nullptr, L"&Print"},
    {wxID_PREVIEW, nullptr, L"Print previe&w"},
    {wxID_ABOUT, nullptr, L"&About"},
    {wxID_PREFERENCES, nullptr, L"&Preferences"},
    {wxID_EDIT, nullptr, L"&Edit"},
    {wxID_CUT, nullptr, L"Cu&t"},
    {wxID_COPY, nullptr, L"&Copy"},
    {wxID_PASTE, nullptr, L"&Paste"},
    {wxID_CLEAR, nullptr, L"&Clear"},
    {wxID_FIND, nullptr, L"&Find"},
    {wxID_SELECTALL, nullptr, L"Select all"},
    {wxID_DELETE, nullptr, L"&Delete"},
    {wxID_REPLACE, nullptr, L"Rep&lace"},
    {wxID_PROPERTIES, nullptr, L"&Properties"},
    {wxID_FILE, nullptr, L"&File"},
    {wxID_ADD, nullptr, L"Add"},
    {wxID_REMOVE, nullptr, L"Remove"},
    {wxID_UP, nullptr, L"&Up"},
    {wxID_DOWN, nullptr, L"&Down"},
    {wxID_HOME, nullptr, L"&Home"},
    {wxID_REFRESH, nullptr, L"Refresh"},
    {wxID_STOP, nullptr, L"&Stop"},
    {wxID_INDEX, nullptr, L"&Index"},
    {wxID_BOLD, nullptr, L"&Bold"},
    {wxID_ITALIC, nullptr, L"&Italic"},
    {wxID_JUSTIFY_CENTER, nullptr, L"Centered"},
    {wxID_JUSTIFY_FILL, nullptr, L"Justified"},
    {wxID_JUSTIFY_RIGHT, nullptr, L"Align Right"},
    {wxID_JUSTIFY_LEFT, nullptr, L"Align Left"},
    {wxID_UNDERLINE, nullptr, L"&Underline"},
    {wxID_INDENT, nullptr, L"Indent"},
    {wxID_UNINDENT, nullptr, L"&Unindent"},
    {wxID_ZOOM_100, nullptr, L"&Actual Size"},
    {wxID_ZOOM_FIT, nullptr, L"Zoom to &Fit"},
    {wxID_ZOOM_IN, nullptr, L"Zoom &In"},
    {wxID_ZOOM_OUT, nullptr, L"Zoom &Out"},
    {wxID_UNDELETE, nullptr, L"Undelete"},
    {wxID_REVERT_TO_SAVED, nullptr, L"Revert to Saved"},
};

// The key is the bare letter; wxGetStockAccelerator adds the Ctrl modifier to it.
struct StockAccelerator {
    wxWindowID id;
    char key;
};

// An id may have a label without a row here; wxGetStockLabel then adds no shortcut.
const StockAccelerator kStockAccelerators[] = {
    {wxID_OPEN, 'O'}, {wxID_NEW, 'N'},  {wxID_SAVE, 'S'},  {wxID_HELP, 'H'},    {wxID_CUT, 'X'},
    {wxID_COPY, 'C'}, {wxID_PASTE, 'V'}, {wxID_FIND, 'F'}, {wxID_REPLACE, 'R'},
};

struct StockHelp {
    wxWindowID id;
    const wchar_t* text;
};

// An id without a row gets an empty help text. Like the English labels, these strings are the
// lookup keys for translation.
const StockHelp kStockHelpStrings[] = {
    {wxID_CLOSE, L"Close current document"},
    {wxID_SAVE, L"Save current document"},
    {wxID_SAVEAS, L"Save current document with a different filename"},
    {wxID_EXIT, L"Quit this program"},
    {wxID_UNDO, L"Undo last action"},
    {wxID_REDO, L"Redo last action"},
    {wxID_ABOUT, L"Show about dialog"},
    {wxID_CUT, L"Cut selection"},
    {wxID_COPY, L"Copy selection"},
    {wxID_PASTE, L"Paste selection"},
    {wxID_DELETE, L"Delete selection"},
    {wxID_REPLACE, L"Replace selection"},
};

const StockLabel* FindStockLabel(wxWindowID id)
{
    // The result points into the constant table, so it stays valid for the whole run and must not
    // be freed.
    for (const StockLabel& label : kStockLabels) {
        if (label.id == id)
            return &label;
    }
    return nullptr;
}

// The label with its mnemonic; empty for an id outside the tables.
wxString LabelWithMnemonic(wxWindowID id)
{
    const StockLabel* label = FindStockLabel(id);
    if (!label)
        return wxString();
    // wxGetTranslation hands back the English text when the catalogue has no entry, so a listed id
    // still gets a label.
    return label->text ? label->text->GetText() : wxGetTranslation(label->english);
}

} // namespace

bool wxIsStockID(wxWindowID id)
{
    return FindStockLabel(id) != nullptr;
}

bool wxIsStockLabel(wxWindowID id, const wxString& label)
{
    // An empty label passes for any id, even one outside the table.
    if (label.empty())
        return true;
    const wxString stock = LabelWithMnemonic(id);
    // Both spellings count: for wxID_OPEN, untranslated, "&Open" and "Open" match. For an unknown
    // id both are empty, so a non-empty label fails.
    wxString withoutMnemonic = stock;
    withoutMnemonic.Replace(wxT("&"), wxEmptyString);
    return label == stock || label == withoutMnemonic;
}

wxString wxGetStockLabel(wxWindowID id, long flags)
{
    wxString label = LabelWithMnemonic(id);
    wxCHECK_MSG(!label.empty(), label, wxT("invalid stock item ID"));
    // Stripping has to come before the shortcut is added: wxStripMenuCodes also cuts a label at
    // its tab, which would take the shortcut away again.
    if (!(flags & wxSTOCK_WITH_MNEMONIC))
        label = wxStripMenuCodes(label);
    if (flags & wxSTOCK_WITH_ACCELERATOR) {
        const wxAcceleratorEntry accelerator = wxGetStockAccelerator(id);
        // With both flags wxID_OPEN gives, untranslated, "&Open", a tab and "Ctrl+O". wxID_CLOSE
        // has no accelerator row, so its entry is not OK and the label stays as it is.
        if (accelerator.IsOk())
            label << wxT('\t') << accelerator.ToString();
    }
    return label;
}

wxAcceleratorEntry wxGetStockAccelerator(wxWindowID id)
{
    for (const StockAccelerator& accelerator : kStockAccelerators) {
        if (accelerator.id == id)
            return wxAcceleratorEntry(wxACCEL_CTRL, accelerator.key, id);
    }
    // A default entry has no key, so IsOk is false on it; callers must test that before using the
    // result.
    return wxAcceleratorEntry();
}

wxString wxGetStockHelpString(wxWindowID id, wxStockHelpStringClient client)
{
    // Clients other than menus get an empty text without a search.
    if (client != wxSTOCK_MENU)
        return wxString();
    for (const StockHelp& help : kStockHelpStrings) {
        if (help.id == id)
            return wxGetTranslation(help.text);
    }
    return wxString();
}

#ifdef __WXGTK20__
// No common button becomes a toolkit stock button: the toolkit would show its
// own text for it, in the desktop's language, instead of the system's label
// (the wizard's Next button read "Forward").
const char* wxGetStockGtkID(wxWindowID)
{
    return nullptr;
}
#endif
