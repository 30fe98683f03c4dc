/*
 * Shows one selected value as text and turns keys, double clicks and popup answers into changes of
 * it. The value and the list lie in the properties; UpdateText derives the text from them, and
 * DrawContent paints only that stored text. OpenPopup writes its options into the same properties
 * and hands them to ChoicePopupWindow, whose answer TakePopupAnswer passes to SetValue. Code that
 * changes the properties directly must call UpdateText and Refresh for the change to be seen.
 */
#include "common.wx/lmxchoicectrl.h"

#include "common.wx/lmxchoicepopup.h"
#include "common.wx/lmxcsvstring.h"
#include "common.wx/lmxdrawutil.h"
#include "common.wx/lmxpopupwindow.h"
#include "common.wx/lmxvaluetable.h"

#include <wx/dc.h>

wxDEFINE_EVENT(lmxEVT_CHOICE_CTRL_CONFIRMED, wxCommandEvent);
wxDEFINE_EVENT(lmxEVT_CHOICE_CTRL_CHANGED, wxCommandEvent);
wxDEFINE_EVENT(lmxEVT_CHOICE_CTRL_EDIT_STARTED, wxCommandEvent);
wxDEFINE_EVENT(lmxEVT_CHOICE_CTRL_CANCELLED, wxCommandEvent);

namespace lmx {

namespace {

const wxChar* const KeyValue = wxT("value");
const wxChar* const KeyChoiceList = wxT("choice_list");
const wxChar* const KeyValueTable = wxT("value_table");
const wxChar* const KeyTemplate = wxT("value_table_generate_template");
const wxChar* const KeyDropDown = wxT("show_drop_down_list");
const wxChar* const KeyStartKey = wxT("choice_start_key");
const wxChar* const ChoiceSeparator = wxT(",");

constexpr int TextMargin = 3;
constexpr int TextAlignment = wxALIGN_CENTER_VERTICAL;

// Must stay below the event definitions: objects in one source file are initialised in order, and
// this one reads the four event types.
const PopupFieldCtrl::EventTypes ChoiceEvents{lmxEVT_CHOICE_CTRL_CONFIRMED, lmxEVT_CHOICE_CTRL_CHANGED,
                                              lmxEVT_CHOICE_CTRL_EDIT_STARTED, lmxEVT_CHOICE_CTRL_CANCELLED};

wxArrayString SplitChoices(const wxString& text)
{
    wxArrayString choices;
    CsvString::Split(text, choices, ChoiceSeparator, DefaultCsvQuote());
    return choices;
}

// Must use the same separator and quote as SplitChoices, since both work on the same property.
lm::Variant JoinChoices(const wxArrayString& choices)
{
    return lm::Variant(CsvString::Join(choices, ChoiceSeparator, DefaultCsvQuote()).ToStdWstring());
}

} // namespace

wxIMPLEMENT_DYNAMIC_CLASS(ChoiceCtrl, wxControl);

ChoiceCtrl::ChoiceCtrl() : PopupFieldCtrl(ChoiceEvents) {}

ChoiceCtrl::ChoiceCtrl(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size, long style,
                       const wxValidator& validator, const wxString& name)
    : PopupFieldCtrl(ChoiceEvents, PropertyMap(), parent, id, position, size, style, validator, name)
{
    FinishConstruction();
}

ChoiceCtrl::ChoiceCtrl(const wxArrayString& choices, wxWindow* parent, wxWindowID id, const wxPoint& position,
                       const wxSize& size, long style, const wxValidator& validator, const wxString& name)
    : ChoiceCtrl(parent, id, position, size, style, validator, name)
{
    // The delegated constructor has finished by now, so the list goes into a control that is
    // already set up.
    SetChoices(choices);
}

ChoiceCtrl::ChoiceCtrl(const PropertyMap& properties, wxWindow* parent, wxWindowID id, const wxPoint& position,
                       const wxSize& size, long style, const wxValidator& validator, const wxString& name)
    : PopupFieldCtrl(ChoiceEvents, properties, parent, id, position, size, style, validator, name)
{
    FinishConstruction();
}

void ChoiceCtrl::FinishConstruction()
{
    // With this style the toolkit does not erase the background before a paint event, so painting
    // has to cover the whole client area.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetBackgroundColour(*wxWHITE);
    SetForegroundColour(*wxBLACK);
    UpdateText();
}

int32_t ChoiceCtrl::GetValue() const
{
    return GetProperties().GetLong(KeyValue, 0);
}

bool ChoiceCtrl::SetValue(int32_t value)
{
    bool changed = false;
    // The properties are written only for a different value, and a refused write counts as no
    // change. Refresh may come before UpdateText because it only requests a later paint.
    if (value != GetValue() && MutableProperties().SetLong(KeyValue, value)) {
        Refresh();
        changed = true;
    }
    // Also run for an unchanged value, as the list or table behind it may have changed.
    UpdateText();
    return changed;
}

void ChoiceCtrl::SetChoices(const wxArrayString& choices)
{
    MutableProperties().Set(KeyChoiceList, JoinChoices(choices), PropertyMap::SetMode::AssignOrCreate);
    // An old position would point at an unrelated text of the new list.
    MutableProperties().SetLong(KeyValue, 0);
    UpdateText();
    Refresh();
}

void ChoiceCtrl::AppendChoice(const wxString& text)
{
    // The list is split and joined again so that the new text gets the same quoting treatment as
    // the others.
    wxArrayString choices = SplitChoices(GetProperties().GetStringStrict(KeyChoiceList, wxString()));
    choices.Add(text);
    MutableProperties().Set(KeyChoiceList, JoinChoices(choices), PropertyMap::SetMode::AssignOrCreate);
}

void ChoiceCtrl::ClearChoices()
{
    // Leaves the key in place with an empty text; the value and the shown text are not touched.
    MutableProperties().Set(KeyChoiceList, lm::Variant(std::wstring()), PropertyMap::SetMode::AssignOrCreate);
}

void ChoiceCtrl::UpdateText()
{
    const int32_t value = GetValue();
    // A value table takes precedence over a choice list when both are present.
    if (GetProperties().HasKey(KeyValueTable)) {
        const ValueTable table(GetProperties().GetStringStrict(KeyValueTable, wxString()));
        m_shownText = table.GetDisplayText(value, GetProperties().GetStringStrict(KeyTemplate, wxString()));
        return;
    }
    // With three choices, value 1 shows the second text, while 3 and -1 (4294967295 unsigned) show
    // nothing.
    const wxArrayString choices = SplitChoices(GetProperties().GetStringStrict(KeyChoiceList, wxString()));
    // Compared unsigned, a negative value lies beyond the end.
    m_shownText = static_cast<uint32_t>(value) < choices.size() ? choices[value] : wxString();
}

bool ChoiceCtrl::OpenPopup(bool dropDown, const wxString& startText)
{
    if (IsReadOnly())
        return false;
    PropertyMap& properties = MutableProperties();
    properties.SetBool(KeyDropDown, dropDown);
    // The key is removed when there is no start text, or the one from an earlier opening would
    // choose the entry again.
    if (!startText.empty())
        properties.Set(KeyStartKey, lm::Variant(startText.ToStdWstring()), PropertyMap::SetMode::AssignOrCreate);
    else
        properties.Remove(KeyStartKey);
    BeginEdit();
    ChoicePopupWindow::Popup(properties, this, ClientToScreen(wxPoint(0, 0)), GetClientSize());
    return true;
}

void ChoiceCtrl::DescribeEvent(wxCommandEvent& event)
{
    event.SetInt(GetValue());
}

wxString ChoiceCtrl::TextToCopy() const
{
    return m_shownText;
}

void ChoiceCtrl::OpenPopupOnDoubleClick()
{
    OpenPopup(true, wxString());
}

void ChoiceCtrl::HandleFieldKey(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    switch (key) {
    case WXK_F2:
        OpenPopup(false, wxString());
        return;
    case WXK_F4:
        OpenPopup(true, wxString());
        return;
    default:
        break;
    }
    // A typed character opens the popup and becomes its start key; other keys are skipped so that
    // default handling still sees them.
    if (const wxChar c = TypedCharacter(event))
        OpenPopup(false, wxString(c));
    else
        event.Skip();
}

void ChoiceCtrl::DrawContent(wxDC& dc, const wxRect& client)
{
    dc.SetFont(GetFont());
    SetTextColours(dc, GetForegroundColour(), GetBackgroundColour());
    wxRect textRect = client;
    DeflateRect(textRect, TextMargin, 0, TextMargin, 0);
    // Cuts a long text off at the margins instead of letting it run to the edge.
    wxDCClipper clip(dc, textRect);
    dc.DrawLabel(m_shownText, wxNullBitmap, textRect, TextAlignment);
}

void ChoiceCtrl::MoveFocus(bool forward)
{
    Navigate((forward ? wxNavigationKeyEvent::IsForward : wxNavigationKeyEvent::IsBackward) |
             wxNavigationKeyEvent::FromTab);
}

bool ChoiceCtrl::TakePopupAnswer(const lm::Variant& value)
{
    // The answer is a table value or a list position, just what "value" holds, so it needs no
    // conversion.
    return SetValue(value.GetLong(0));
}

} // namespace lmx
