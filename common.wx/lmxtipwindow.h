// A borderless box in tool-tip colours that a control opens near itself to
// show a longer text.
#pragma once

#include <wx/arrstr.h>
#include <wx/window.h>

namespace lmx {

class TipWindow : public wxWindow {
public:
    // rect: the area to keep clear, in the parent's client coordinates; an
    // empty rectangle stands for the parent's whole client area. The tip opens
    // below it (above when there is no room below) and is shown at once. The
    // creator destroys it.
    TipWindow(wxWindow* parent, const wxString& text, wxRect rect);

    const wxArrayString& GetLines() const { return m_lines; }

private:
    void LayOutText(const wxString& text);
    void PlaceNear(wxWindow* parent, wxWindow* topLevel, wxRect rect);
    void OnPaint(wxPaintEvent& event);

    wxArrayString m_lines;
    int m_lineHeight = 0;

    wxDECLARE_ABSTRACT_CLASS(TipWindow);
    wxDECLARE_EVENT_TABLE();
};

} // namespace lmx
