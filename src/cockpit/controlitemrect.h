// A transparent click area on a cockpit screen that shows nothing but its frame.
#pragma once

#include "src/cockpit/controlitemclickable.h"

class ControlItemRect : public ControlItemClickable {
public:
    ControlItemRect(const lmx::PropertyMap& attributes, InverterDocument* doc, wxWindow* parent, wxWindowID id,
                    const wxPoint& pos, const wxSize& size, long style, const wxString& name);

private:
    wxDECLARE_CLASS(ControlItemRect);
};
