// A picture on a cockpit screen (PNG or JPEG beside the screen file),
// optionally rescaled, that fills the item and may serve as a button.
#pragma once

#include "src/cockpit/controlitemclickable.h"

#include <wx/image.h>

class ControlItemImage : public ControlItemClickable {
public:
    ControlItemImage(const lmx::PropertyMap& attributes, InverterDocument* doc, wxWindow* parent, wxWindowID id,
                     const wxPoint& pos, const wxSize& size, long style, const wxString& name);

    const wxImage& GetShownImage() const { return m_shown; }
    const wxImage& GetLoadedImage() const { return m_loaded; }

private:
    // The loaded picture itself at its own size, else resampled to the size.
    void ScaleImage(int width, int height);
    void OnSize(wxSizeEvent& event);
    void OnPaint(wxPaintEvent& event);

    // Shared with every control that names the same picture.
    wxImage m_loaded;
    wxImage m_shown;

    wxDECLARE_CLASS(ControlItemImage);
    wxDECLARE_EVENT_TABLE();
};
