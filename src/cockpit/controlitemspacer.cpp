/*
 * Builds a window that is only a background colour: the constructor sets it and marks the item
 * created at once, since there is no parameter to look up and no child window to make.
 */
#include "src/cockpit/controlitemspacer.h"

#include "src/cockpit/controlitemfactory.h"

wxIMPLEMENT_CLASS(ControlItemSpacer, ControlItem);

ControlItemSpacer::ControlItemSpacer(const lmx::PropertyMap& attributes, InverterDocument* doc, wxWindow* parent,
                                     wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                                     const wxString& name)
    : ControlItem(attributes, doc, parent, id, pos, size, style, name)
{
    SetBackgroundColour(wxColour(220, 223, 229, wxALPHA_OPAQUE));
    Layout();
    SetCreated();
}

namespace {
const ControlItemFactoryOf<ControlItemSpacer> g_spacerFactory(wxT("Spacer"));
} // namespace
