#include "common.wx/lmxchoicectrl.h"

#include "common.wx/lmxchoicepopup.h"
#include "common.wx/lmxcsvstring.h"
#include "common.wx/lmxdrawutil.h"
#include "common.wx/lmxpopupwindow.h"
#include "common.wx/lmxvaluetable.h"
#include "common.wx/lmxwindowpos.h"

#include <wx/dcclient.h>
#include <wx/settings.h>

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

constexpr int KeyCtrlC = 3;
constexpr int TextMargin = 3;
constexpr int TextAlignment = wxALIGN_CENTER_VERTICAL;

// Enter reaches a control only when it asks for every key.
long WithWantedKeys(long style)
{
    return (style & wxTE_PROCESS_ENTER) ? (style | wxWANTS_CHARS) : style;
}

// Keys without a character of their own: control codes, Delete, the mouse
// buttons and modifiers, and the special hardware keys.
bool IsPrintableKey(int key)
{
    return key >= 32 && key != WXK_DELETE && !(key >= WXK_START && key <= WXK_CONTROL) &&
           !(key >= WXK_SPECIAL1 && key <= WXK_SPECIAL20);
}

wxArrayString SplitChoices(const wxString& text)
{
    wxArrayString choices;
    CsvString::Split(text, choices, ChoiceSeparator, DefaultCsvQuote());
    return choices;
}

lm::Variant JoinChoices(const wxArrayString& choices)
{
    return lm::Variant(CsvString::Join(choices, ChoiceSeparator, DefaultCsvQuote()).ToStdWstring());
}

} // namespace

wxIMPLEMENT_DYNAMIC_CLASS(ChoiceCtrl, wxControl);

wxBEGIN_EVENT_TABLE(ChoiceCtrl, wxControl)
    EVT_MOUSE_EVENTS(ChoiceCtrl::OnMouse)
    EVT_MAGNIFY(ChoiceCtrl::OnMouse)
    EVT_CHAR(ChoiceCtrl::OnChar)
    EVT_PAINT(ChoiceCtrl::OnPaint)
    EVT_KILL_FOCUS(ChoiceCtrl::OnKillFocus)
    EVT_SET_FOCUS(ChoiceCtrl::OnSetFocus)
    EVT_ERASE_BACKGROUND(ChoiceCtrl::OnEraseBackground)
    EVT_POPUP_WINDOW_CANCEL(wxID_ANY, ChoiceCtrl::OnPopupCancel)
    EVT_POPUP_WINDOW_OK(wxID_ANY, ChoiceCtrl::OnPopupOK)
wxEND_EVENT_TABLE()

ChoiceCtrl::ChoiceCtrl()
    : m_backgroundColour(*wxWHITE),
      m_disabledBackgroundColour(212, 208, 200),
      m_disabledTextColour(wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT))
{
}

ChoiceCtrl::ChoiceCtrl(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size, long style,
                       const wxValidator& validator, const wxString& name)
    : wxControl(parent, id, position, size, WithWantedKeys(style), validator, name),
      m_backgroundColour(*wxWHITE),
      m_disabledBackgroundColour(212, 208, 200),
      m_disabledTextColour(wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT))
{
    Init();
}

ChoiceCtrl::ChoiceCtrl(const wxArrayString& choices, wxWindow* parent, wxWindowID id, const wxPoint& position,
                       const wxSize& size, long style, const wxValidator& validator, const wxString& name)
    : ChoiceCtrl(parent, id, position, size, style, validator, name)
{
    SetChoices(choices);
}

ChoiceCtrl::ChoiceCtrl(const PropertyMap& properties, wxWindow* parent, wxWindowID id, const wxPoint& position,
                       const wxSize& size, long style, const wxValidator& validator, const wxString& name)
    : wxControl(parent, id, position, size, WithWantedKeys(style), validator, name),
      m_properties(properties),
      m_backgroundColour(*wxWHITE),
      m_disabledBackgroundColour(212, 208, 200),
      m_disabledTextColour(wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT))
{
    Init();
}

void ChoiceCtrl::Init()
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetBackgroundColour(*wxWHITE);
    SetForegroundColour(*wxBLACK);
    UpdateText();
}

bool ChoiceCtrl::Enable(bool enable)
{
    const bool changed = wxControl::Enable(enable);
    if (changed)
        Refresh();
    return changed;
}

bool ChoiceCtrl::SetBackgroundColour(const wxColour& colour)
{
    m_backgroundColour = colour;
    Refresh();
    return wxControl::SetBackgroundColour(colour);
}

bool ChoiceCtrl::SetProperties(const PropertyMap& properties, PropertyMap::SetMode mode)
{
    const bool merged = m_properties.Merge(properties, mode);
    Refresh();
    return merged;
}

int32_t ChoiceCtrl::GetValue() const
{
    return m_properties.GetLong(KeyValue, 0);
}

bool ChoiceCtrl::SetValue(int32_t value)
{
    bool changed = false;
    if (value != GetValue() && m_properties.SetLong(KeyValue, value)) {
        Refresh();
        changed = true;
    }
    UpdateText();
    return changed;
}

void ChoiceCtrl::SetChoices(const wxArrayString& choices)
{
    m_properties.Set(KeyChoiceList, JoinChoices(choices), PropertyMap::SetMode::AssignOrCreate);
    m_properties.SetLong(KeyValue, 0);
    UpdateText();
    Refresh();
}

void ChoiceCtrl::AppendChoice(const wxString& text)
{
    wxArrayString choices = SplitChoices(m_properties.GetStringStrict(KeyChoiceList, wxString()));
    choices.Add(text);
    m_properties.Set(KeyChoiceList, JoinChoices(choices), PropertyMap::SetMode::AssignOrCreate);
}

void ChoiceCtrl::ClearChoices()
{
    m_properties.Set(KeyChoiceList, lm::Variant(std::wstring()), PropertyMap::SetMode::AssignOrCreate);
}

void ChoiceCtrl::SetReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    Refresh();
}

void ChoiceCtrl::SetDisabledBackgroundColour(const wxColour& colour)
{
    m_disabledBackgroundColour = colour;
    Refresh();
}

void ChoiceCtrl::SetDisabledForegroundColour(const wxColour& colour)
{
    m_disabledTextColour = colour;
    Refresh();
}

void ChoiceCtrl::UpdateText()
{
    const int32_t value = GetValue();
    if (m_properties.HasKey(KeyValueTable)) {
        const ValueTable table(m_properties.GetStringStrict(KeyValueTable, wxString()));
        m_shownText = table.GetDisplayText(value, m_properties.GetStringStrict(KeyTemplate, wxString()));
        return;
    }
    const wxArrayString choices = SplitChoices(m_properties.GetStringStrict(KeyChoiceList, wxString()));
    // Compared unsigned, a negative value lies beyond the end.
    m_shownText = static_cast<uint32_t>(value) < choices.size() ? choices[value] : wxString();
}

bool ChoiceCtrl::OpenPopup(bool dropDown, const wxString& startText)
{
    if (m_readOnly)
        return false;
    m_properties.SetBool(KeyDropDown, dropDown);
    if (!startText.empty())
        m_properties.Set(KeyStartKey, lm::Variant(startText.ToStdWstring()), PropertyMap::SetMode::AssignOrCreate);
    else
        m_properties.Remove(KeyStartKey);
    PostToParent(lmxEVT_CHOICE_CTRL_EDIT_STARTED);
    ChoicePopupWindow::Popup(m_properties, this, ClientToScreen(wxPoint(0, 0)), GetClientSize());
    return true;
}

wxSize ChoiceCtrl::DoGetBestSize() const
{
    const wxSize extent = lmx::GetTextExtent(const_cast<ChoiceCtrl*>(this), wxT("MMMMMM"));
    return wxSize(100, extent.GetHeight() + 2 + 8);
}

void ChoiceCtrl::PostToParent(wxEventType type)
{
    wxWindow* parent = GetParent();
    if (!parent)
        return;
    wxCommandEvent event(type, GetId());
    event.SetInt(GetValue());
    wxPostEvent(parent, event);
}

void ChoiceCtrl::OnMouse(wxMouseEvent& event)
{
    if (!IsEnabled()) {
        event.Skip();
        return;
    }
    if (event.LeftDClick())
        OpenPopup(true, wxString());
    else if (event.ButtonDown())
        SetFocus();
    if (event.GetEventType() == wxEVT_MOUSEWHEEL)
        event.Skip();
}

void ChoiceCtrl::OnChar(wxKeyEvent& event)
{
    if (!IsEnabled()) {
        event.Skip();
        return;
    }
    const int key = event.GetKeyCode();
    switch (key) {
    case KeyCtrlC:
        SetClipboardText(m_shownText);
        break;
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
        if (!m_readOnly)
            PostToParent(lmxEVT_CHOICE_CTRL_CONFIRMED);
        HandleNavigationKey(this, event);
        return;
    case WXK_TAB:
    case WXK_UP:
    case WXK_DOWN:
        HandleNavigationKey(this, event);
        return;
    case WXK_F2:
        OpenPopup(false, wxString());
        return;
    case WXK_F4:
        OpenPopup(true, wxString());
        return;
    default:
        break;
    }
    if (IsPrintableKey(key))
        OpenPopup(false, wxString(wxUniChar(static_cast<unsigned>(key))));
    else
        event.Skip();
}

void ChoiceCtrl::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    const SavedDC saved = SaveDC(dc);
    const wxRect client(wxPoint(0, 0), GetClientSize());
    const bool enabled = IsEnabled();
    const wxColour& background = enabled ? m_backgroundColour : m_disabledBackgroundColour;
    dc.SetBrush(wxBrush(background));
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.DrawRectangle(client);

    dc.SetFont(GetFont());
    dc.SetTextForeground(enabled ? GetForegroundColour() : m_disabledTextColour);
    dc.SetTextBackground(enabled ? GetBackgroundColour() : m_disabledBackgroundColour);
    dc.SetBackgroundMode(wxBRUSHSTYLE_SOLID);
    wxRect textRect = client;
    DeflateRect(textRect, TextMargin, 0, TextMargin, 0);
    {
        wxDCClipper clip(dc, textRect);
        dc.DrawLabel(m_shownText, wxNullBitmap, textRect, TextAlignment);
    }
    RestoreDC(dc, saved);

    if (m_hasFocus)
        DrawFocusRect(dc, client);
}

void ChoiceCtrl::OnKillFocus(wxFocusEvent&)
{
    m_hasFocus = false;
    Refresh();
}

void ChoiceCtrl::OnSetFocus(wxFocusEvent&)
{
    m_hasFocus = true;
    Refresh();
}

void ChoiceCtrl::OnEraseBackground(wxEraseEvent&) {}

void ChoiceCtrl::OnPopupCancel(PopupWindowCancelEvent&)
{
    Refresh();
    PostToParent(lmxEVT_CHOICE_CTRL_CANCELLED);
}

void ChoiceCtrl::OnPopupOK(PopupWindowOKEvent& event)
{
    const bool changed = SetValue(event.GetValue().GetLong(0));
    Refresh();
    PostToParent(changed ? lmxEVT_CHOICE_CTRL_CHANGED : lmxEVT_CHOICE_CTRL_CONFIRMED);
    if (GetParent()) {
        const bool forward = event.GetClosingCode() != PopupWindow::ConfirmedByShiftTab;
        Navigate((forward ? wxNavigationKeyEvent::IsForward : wxNavigationKeyEvent::IsBackward) |
                 wxNavigationKeyEvent::FromTab);
    }
}

} // namespace lmx
