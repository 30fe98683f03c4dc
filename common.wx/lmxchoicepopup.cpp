#include "common.wx/lmxchoicepopup.h"

#include "common.wx/lmxcsvstring.h"
#include "common.wx/lmxtextsizer.h"
#include "common.wx/lmxvalueeditpopup.h"
#include "common.wx/lmxwindowpos.h"

#include <wx/bmpbuttn.h>
#include <wx/choice.h>
#include <wx/dcclient.h>
#include <wx/settings.h>
#include <wx/sizer.h>

#include <limits>

#ifdef __WXGTK__
#include <dlfcn.h>
#endif

namespace lmx {

namespace {

constexpr int kGap = 5;
// Choice boxes lower than this get the small button pictures.
constexpr int kLargeButtonHeight = 23;
constexpr int kSmallPicture = 10;
constexpr int kLargePicture = 16;

// An entry of another type than text counts as an empty text.
wxString TextOf(const PropertyMap& properties, const wxString& key)
{
    return properties.GetStringStrict(key, wxString());
}

// The first entry that begins with the prefix, or wxNOT_FOUND.
int FindPrefix(const wxArrayString& texts, const wxString& prefix, bool ignoreCase)
{
    const wxString wanted = ignoreCase ? prefix.Upper() : prefix;
    for (size_t i = 0; i < texts.size(); ++i) {
        const wxString text = ignoreCase ? texts[i].Upper() : texts[i];
        if (text.StartsWith(wanted))
            return static_cast<int>(i);
    }
    return wxNOT_FOUND;
}

int SelectionIfValid(const wxArrayString& texts, int32_t position)
{
    return position >= 0 && static_cast<size_t>(position) < texts.size() ? position : wxNOT_FOUND;
}

#ifdef __WXGTK__
// GTK's headers are not part of the build; the toolkit has loaded GTK, so its
// functions are looked up by name. A choice box's handle is its GtkComboBox.
template <typename Function> Function GtkFunction(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_DEFAULT, name));
}
#endif

} // namespace

wxIMPLEMENT_DYNAMIC_CLASS(ChoicePopupWindow, PopupWindow);

wxBEGIN_EVENT_TABLE(ChoicePopupWindow, PopupWindow)
    EVT_BUTTON(ChoicePopupWindow::CancelButtonId, ChoicePopupWindow::OnCancelButton)
    EVT_BUTTON(ChoicePopupWindow::ConfirmButtonId, ChoicePopupWindow::OnConfirm)
    EVT_SHOW(ChoicePopupWindow::OnShow)
    EVT_ACTIVATE(ChoicePopupWindow::OnActivate)
    EVT_PAINT(ChoicePopupWindow::OnPaint)
wxEND_EVENT_TABLE()

ChoicePopupWindow::Entries ChoicePopupWindow::EntriesFromProperties(const PropertyMap& properties)
{
    Entries entries;
    const int32_t value = properties.GetLong(wxT("value"), 0);
    if (properties.HasKey(wxT("value_table"))) {
        entries.fromValueTable = true;
        entries.valueTable.Parse(TextOf(properties, wxT("value_table")));
        entries.valueTable.Limit(properties.GetLong(wxT("limit_lo"), std::numeric_limits<int32_t>::min()),
                                 properties.GetLong(wxT("limit_hi"), std::numeric_limits<int32_t>::max()));
        // The current value is always offered, even outside the limits.
        entries.valueTable.Add(value, wxString());
        entries.valueTable.GetDisplayTexts(entries.texts, TextOf(properties, wxT("value_table_generate_template")));
        entries.selection = entries.valueTable.GetIndex(value);
        return entries;
    }
    if (properties.HasKey(wxT("choice_list"))) {
        CsvString::Split(TextOf(properties, wxT("choice_list")), entries.texts, wxT(","), DefaultCsvQuote());
        int32_t position = value;
        if (properties.HasKey(wxT("choice_start_key"))) {
            const int found = FindPrefix(entries.texts, TextOf(properties, wxT("choice_start_key")), true);
            if (found != wxNOT_FOUND)
                position = found;
        }
        entries.selection = SelectionIfValid(entries.texts, position);
        return entries;
    }
    entries.texts.Add(wxString(properties.GetValue(wxT("value")).ToString()));
    entries.selection = SelectionIfValid(entries.texts, value);
    return entries;
}

ChoicePopupWindow::ChoicePopupWindow() = default;

ChoicePopupWindow::ChoicePopupWindow(const PropertyMap& properties, wxWindow* parent, wxWindowID id,
                                     const wxPoint& position, const wxSize& size, long style, const wxString& name)
    : PopupWindow(parent, id, position, style, name), m_anchor(position)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetForegroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_INFOTEXT));
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_INFOBK));
    BuildControls(properties, size);
    LayOut();
}

void ChoicePopupWindow::BuildControls(const PropertyMap& properties, const wxSize& size)
{
    Entries entries = EntriesFromProperties(properties);
    m_valueTable = std::move(entries.valueTable);
    m_valueTableMode = entries.fromValueTable;

    m_choice = new wxChoice(this, ChoiceId, wxDefaultPosition, size, entries.texts,
                            wxBORDER_NONE | wxWANTS_CHARS | wxTE_PROCESS_ENTER | wxTE_PROCESS_TAB,
                            wxDefaultValidator, wxT("choice"));
    const int height = m_choice->GetSize().y;
    const int picture = height < kLargeButtonHeight ? kSmallPicture : kLargePicture;
    const long buttonStyle = wxBORDER_SIMPLE | wxBU_AUTODRAW;
    auto* confirm = new wxBitmapButton(this, ConfirmButtonId, PopupConfirmPicture(picture), wxDefaultPosition,
                                       wxSize(height, height), buttonStyle, wxDefaultValidator, wxT("button"));
    auto* cancel = new wxBitmapButton(this, CancelButtonId, PopupCancelPicture(picture), wxDefaultPosition,
                                      wxSize(height, height), buttonStyle, wxDefaultValidator, wxT("button"));

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(m_choice, 0, wxLEFT, 1);
    row->AddSpacer(kGap);
    row->Add(confirm);
    row->Add(cancel);
    m_choice->Bind(wxEVT_KEY_DOWN, &ChoicePopupWindow::OnChoiceKey, this);

    m_mainSizer = new wxBoxSizer(wxVERTICAL);
    m_mainSizer->AddSpacer(kGap);
    m_mainSizer->Add(row, 0, wxEXPAND | wxLEFT | wxRIGHT, kGap);
    const wxString helpText = TextOf(properties, wxT("helptext"));
    if (!helpText.empty())
        m_mainSizer->Add(CreateTextSizer(this, helpText), 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, kGap);

    m_choice->SetSelection(entries.selection);
    m_openDropDownList = properties.GetBool(wxT("show_drop_down_list"), false);

    m_mainSizer->AddSpacer(kGap);
    SetSizer(m_mainSizer);
}

ChoicePopupWindow* ChoicePopupWindow::Popup(const PropertyMap& properties, wxWindow* parent,
                                            const wxPoint& position, const wxSize& size)
{
    return Popup(nullptr, properties, parent, wxID_ANY, position, size, wxBORDER_NONE,
                 wxT("lmxChoicePopupWindowNameStr"));
}

ChoicePopupWindow* ChoicePopupWindow::Popup(wxEvtHandler* resultHandler, const PropertyMap& properties,
                                            wxWindow* parent, wxWindowID id, const wxPoint& position,
                                            const wxSize& size, long style, const wxString& name)
{
    auto* popup = new ChoicePopupWindow(properties, parent, id, position, size, style, name);
    if (resultHandler)
        popup->SetResultHandler(resultHandler);
    popup->Show();
    return popup;
}

void ChoicePopupWindow::SetAnchor(const wxPoint& screenPosition)
{
    m_anchor = screenPosition;
    LayOut();
}

void ChoicePopupWindow::HandleStartingKey(const wxKeyEvent& event)
{
    const wxChar c = event.GetUnicodeKey();
    if (c == WXK_NONE || !m_choice)
        return;
    const int found = FindPrefix(m_choice->GetStrings(), wxString(c), false);
    if (found != wxNOT_FOUND)
        m_choice->SetSelection(found);
}

void ChoicePopupWindow::LayOut()
{
    if (!m_mainSizer)
        return;
    m_mainSizer->SetSizeHints(this);
    Layout();

    // wx's own record of the child position: GTK places children only later. The
    // popup has no frame, and a hidden one cannot ask the server for its client origin.
    const wxPoint choiceOnScreen = GetPosition() + GetClientAreaOrigin() + m_choice->GetPosition();
    if (choiceOnScreen != m_anchor)
        Move(GetPosition() + (m_anchor - choiceOnScreen));
    FitWindowIntoDisplay(this, GetParent());
    Refresh();
}

void ChoicePopupWindow::SendResult(int32_t closingCode)
{
    const int position = m_choice ? m_choice->GetSelection() : 0;
    const int32_t value = m_valueTableMode ? m_valueTable.GetValue(static_cast<size_t>(position)) : position;
    Confirm(lm::Variant(value), closingCode);
}

void ChoicePopupWindow::OpenDropDownList()
{
#ifdef __WXGTK__
    using PopupFunction = void (*)(void*);
    auto popup = GtkFunction<PopupFunction>("gtk_combo_box_popup");
    if (popup && m_choice && m_choice->GetHandle())
        popup(m_choice->GetHandle());
#endif
}

bool ChoicePopupWindow::IsListShown() const
{
#ifdef __WXGTK__
    using GetProperties = void (*)(void*, const char*, ...);
    auto get = GtkFunction<GetProperties>("g_object_get");
    int shown = 0; // a gboolean
    if (get && m_choice && m_choice->GetHandle())
        get(m_choice->GetHandle(), "popup-shown", &shown, nullptr);
    return shown != 0;
#else
    return false;
#endif
}

void ChoicePopupWindow::OnActivate(wxActivateEvent& event)
{
    // GTK's list takes the keyboard while it is open, which deactivates the
    // popup; the popup stays, as a native list's opening leaves it on Windows.
    if (!event.GetActive() && IsListShown())
        return;
    event.Skip();
}

void ChoicePopupWindow::OnShow(wxShowEvent& event)
{
    if (event.IsShown() && m_choice) {
        m_choice->SetFocus();
        if (m_openDropDownList) {
            m_openDropDownList = false;
            // The list opens only after the popup has appeared on the screen.
            CallAfter(&ChoicePopupWindow::OpenDropDownList);
        }
    }
    event.Skip();
}

void ChoicePopupWindow::OnConfirm(wxCommandEvent&)
{
    if (m_choice)
        m_choice->SetFocus();
    SendResult(ConfirmedByEnter);
}

void ChoicePopupWindow::OnCancelButton(wxCommandEvent&)
{
    Cancel();
}

void ChoicePopupWindow::OnChoiceKey(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    if (key == WXK_ESCAPE || (key == WXK_F4 && event.AltDown())) {
        Cancel();
    } else if (key == WXK_RETURN || key == WXK_NUMPAD_ENTER) {
        SendResult(ConfirmedByEnter);
    } else if (key == WXK_TAB) {
        SendResult(event.ShiftDown() ? ConfirmedByShiftTab : ConfirmedByTab);
        return;
    }
    event.Skip();
}

void ChoicePopupWindow::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    dc.SetPen(wxPen(GetForegroundColour()));
    dc.SetBrush(wxBrush(GetBackgroundColour()));
    dc.DrawRectangle(wxPoint(0, 0), GetClientSize());
}

} // namespace lmx
