/*
 * Builds a see-through click area: the constructor adds wxTRANSPARENT_WINDOW to the caller's style
 * and leaves the clicking to ControlItemClickable, while the factory entry supplies the style that
 * lets Return and Enter through.
 */
#include "src/cockpit/controlitemrect.h"

#include "src/cockpit/controlitemfactory.h"

wxIMPLEMENT_CLASS(ControlItemRect, ControlItemClickable);

ControlItemRect::ControlItemRect(const lmx::PropertyMap& attributes, InverterDocument* doc, wxWindow* parent,
                                 wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                                 const wxString& name)
    : ControlItemClickable(attributes, doc, parent, id, pos, size, style | wxTRANSPARENT_WINDOW, name)
{
    Layout();
    SetCreated();
}

namespace {
// A click area takes Return and Enter itself.
const ControlItemFactoryWithStyle<ControlItemRect, wxWANTS_CHARS> g_rectFactory(wxT("Rect"));
} // namespace
