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
class ControlItemRectFactory : public ControlItemFactory {
public:
    using ControlItemFactory::ControlItemFactory;
    ControlItem* Create(const lmx::PropertyMap& attributes, InverterDocument* doc, wxWindow* parent, wxWindowID id,
                        const wxPoint& pos, const wxSize& size, long style, const wxString& name) const override
    {
        return new ControlItemRect(attributes, doc, parent, id, pos, size, style | wxWANTS_CHARS, name);
    }
};

const ControlItemRectFactory g_rectFactory(wxT("Rect"));

} // namespace
