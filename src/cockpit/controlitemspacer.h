// An empty coloured rectangle that keeps a place free in a list or on a
// screen; it shows no value and takes no focus.
#pragma once

#include "src/cockpit/controlitem.h"

class ControlItemSpacer : public ControlItem {
public:
    ControlItemSpacer(const lmx::PropertyMap& attributes, InverterDocument* doc, wxWindow* parent, wxWindowID id,
                      const wxPoint& pos, const wxSize& size, long style, const wxString& name);

    bool AcceptsFocus() const override { return false; }
    bool NeedsUpdate() const override { return false; }

protected:
    wxSize DoGetBestSize() const override { return wxSize(100, 30); }

private:
    wxDECLARE_CLASS(ControlItemSpacer);
};
