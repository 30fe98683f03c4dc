// The tools that tool bars take by name: each row names the command the tool
// sends, its picture in the "resources" folder and its three texts (label,
// tool tip and status-bar help). A handle is a plain row number; an unknown
// name gives the empty fallback row, which adds nothing.
#pragma once

#include <wx/bitmap.h>
#include <wx/string.h>
#include <wx/toolbar.h>

class ToolTableEntry {
public:
    explicit ToolTableEntry(const wxString& name);

    bool IsValid() const { return m_row != 0; }
    wxString GetName() const;
    int GetId() const;
    // The picture's full path in the resources folder; empty for the fallback row.
    wxString GetBitmapPath() const;
    // The picture loaded anew; empty, with the error box, when its file is missing or unreadable.
    wxBitmap GetBitmap() const;
    // A single blank for a row without a label.
    wxString GetLabel() const;
    wxString GetShortHelp() const;
    wxString GetLongHelp() const;

    // Adds the row's tool of that kind when the row is valid and its picture loads.
    void AddTo(wxToolBar* toolbar, wxItemKind kind = wxITEM_NORMAL) const;

private:
    int m_row = 0;
};
