// Operating a value row the way an operator does.
#pragma once

#include "tests/common.wx/popuptest_support.h"
#include "tests/support/eventpump.h"

#include "common.wx/lmxcheckbox.h"
#include "common.wx/lmxchoicectrl.h"
#include "common.wx/lmxpopupwindow.h"
#include "common.wx/lmxunittextctrl.h"
#include "common.wx/lmxvalueeditpopup.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/textctrl.h>

#include <gtest/gtest.h>

namespace valuerowtest {

// Opens the field's editor, types the text and presses Enter.
inline void TypeAndEnter(lmx::TextWithUnitCtrl* field, const wxString& text)
{
    lmtest::Char(field, WXK_F2);
    auto* popup = lmtest::FindOpenPopup<lmx::TextEditWithUnitPopupWindow>(field);
    ASSERT_NE(popup, nullptr);
    popup->GetTextCtrl()->ChangeValue(text);
    wxKeyEvent enter(wxEVT_KEY_DOWN);
    enter.m_keyCode = WXK_RETURN;
    popup->GetTextCtrl()->ProcessWindowEvent(enter);
    lmtest::Settle();
}

// Chooses the entry in the choice's popup and confirms it with Enter.
inline void Pick(lmx::ChoiceCtrl* choice, int32_t value)
{
    lmtest::ConfirmWith(choice, lm::Variant(value), lmx::PopupWindow::ConfirmedByEnter);
    lmtest::Settle();
}

inline void Click(wxButton* button)
{
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->ProcessWindowEvent(click);
    lmtest::Settle();
}

// Ticks or unticks the box as a click on it would.
inline void Tick(lmx::CheckBox* box, bool on)
{
    wxCheckBox* inner = box->GetInnerCheckBox();
    inner->SetValue(on);
    wxCommandEvent event(wxEVT_CHECKBOX, inner->GetId());
    event.SetInt(on ? 1 : 0);
    event.SetEventObject(inner);
    inner->ProcessWindowEvent(event);
    lmtest::Settle();
}

} // namespace valuerowtest
