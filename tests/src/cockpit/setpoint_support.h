// Working the set-point items the way an operator does: the override box,
// the start / stop buttons, the slider's thumb and keys on the slider.
#pragma once

#include "tests/support/eventpump.h"

#include "common.wx/lmxcheckbox.h"

#include <wx/checkbox.h>
#include <wx/slider.h>
#include <wx/tglbtn.h>

namespace setpointtest {

inline void Tick(lmx::CheckBox* box)
{
    wxCheckBox* inner = box->GetInnerCheckBox();
    inner->SetValue(!inner->GetValue());
    wxCommandEvent event(wxEVT_CHECKBOX, inner->GetId());
    event.SetEventObject(inner);
    event.SetInt(inner->GetValue());
    inner->GetEventHandler()->ProcessEvent(event);
    lmtest::Settle();
}

inline void Click(wxToggleButton* button)
{
    button->SetValue(!button->GetValue());
    wxCommandEvent event(wxEVT_TOGGLEBUTTON, button->GetId());
    event.SetEventObject(button);
    event.SetInt(button->GetValue());
    button->GetEventHandler()->ProcessEvent(event);
    lmtest::Settle();
}

// The thumb moved to the position, as the slider reports a drag; nothing is delivered yet.
inline void Drag(wxSlider* slider, int position, wxEventType type = wxEVT_SCROLL_THUMBTRACK)
{
    slider->SetValue(position);
    wxScrollEvent event(type, slider->GetId(), position, wxHORIZONTAL);
    event.SetEventObject(slider);
    slider->GetEventHandler()->ProcessEvent(event);
}

// A key pressed on the slider; whether the slider's own handling was left to run.
inline bool Press(wxSlider* slider, int key, bool ctrl = false, bool shift = false)
{
    wxKeyEvent event(wxEVT_KEY_DOWN);
    event.m_keyCode = key;
    event.SetControlDown(ctrl);
    event.SetShiftDown(shift);
    event.SetEventObject(slider);
    const bool handled = slider->GetEventHandler()->ProcessEvent(event);
    lmtest::Settle();
    return !handled;
}

} // namespace setpointtest
