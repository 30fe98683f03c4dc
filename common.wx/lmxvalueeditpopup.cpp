#include "common.wx/lmxvalueeditpopup.h"

#include "common.wx/lmxtextsizer.h"
#include "common.wx/lmxtextvalidator.h"
#include "common.wx/lmxwindowpos.h"

#include <wx/bmpbuttn.h>
#include <wx/dcclient.h>
#include <wx/image.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cstdlib>

namespace lmx {

namespace {

constexpr int kGap = 5;
// Text fields lower than this get the small button pictures.
constexpr int kLargeButtonHeight = 22;
constexpr int kSmallPicture = 10;
constexpr int kLargePicture = 16;
const wxColour kConfirmGreen(0x00, 0xC0, 0x00);
const wxColour kCancelRed(0xFF, 0x00, 0x00);

wxImage TransparentImage(int width, int height)
{
    wxImage image(width, height);
    image.InitAlpha();
    std::fill_n(image.GetAlpha(), width * height, wxALPHA_TRANSPARENT);
    return image;
}

void SetPixel(wxImage& image, int x, int y, const wxColour& colour)
{
    if (x < 0 || y < 0 || x >= image.GetWidth() || y >= image.GetHeight())
        return;
    image.SetRGB(x, y, colour.Red(), colour.Green(), colour.Blue());
    image.SetAlpha(x, y, wxALPHA_OPAQUE);
}

// A line two pixels thick (the pixel below each point doubles it).
void DrawThickLine(wxImage& image, wxPoint from, wxPoint to, const wxColour& colour)
{
    const int steps = std::max(std::abs(to.x - from.x), std::abs(to.y - from.y));
    for (int i = 0; i <= steps; ++i) {
        const int x = from.x + (to.x - from.x) * i / std::max(steps, 1);
        const int y = from.y + (to.y - from.y) * i / std::max(steps, 1);
        SetPixel(image, x, y, colour);
        SetPixel(image, x, y + 1, colour);
    }
}

wxBitmap CheckMark(int size)
{
    wxImage image = TransparentImage(size, size);
    const wxPoint knee(size * 2 / 5, size - 3);
    DrawThickLine(image, wxPoint(1, size / 2 - 1), knee, kConfirmGreen);
    DrawThickLine(image, knee, wxPoint(size - 2, 1), kConfirmGreen);
    return wxBitmap(image);
}

wxBitmap Cross(int size)
{
    wxImage image = TransparentImage(size, size);
    DrawThickLine(image, wxPoint(1, 0), wxPoint(size - 2, size - 2), kCancelRed);
    DrawThickLine(image, wxPoint(size - 2, 0), wxPoint(1, size - 2), kCancelRed);
    return wxBitmap(image);
}

// A white square with a red border and a black exclamation mark.
wxBitmap ErrorIcon()
{
    constexpr int width = 16;
    constexpr int height = 14;
    wxImage image = TransparentImage(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool border = x < 2 || y < 2 || x >= width - 2 || y >= height - 2;
            SetPixel(image, x, y, border ? *wxRED : *wxWHITE);
        }
    }
    for (int y = 3; y < height - 3; ++y) {
        if (y == height - 5)
            continue;
        SetPixel(image, width / 2 - 1, y, *wxBLACK);
        SetPixel(image, width / 2, y, *wxBLACK);
    }
    return wxBitmap(image);
}

} // namespace

wxBitmap PopupConfirmPicture(int size)
{
    return CheckMark(size);
}

wxBitmap PopupCancelPicture(int size)
{
    return Cross(size);
}

wxIMPLEMENT_DYNAMIC_CLASS(TextEditWithUnitPopupWindow, PopupWindow);

wxBEGIN_EVENT_TABLE(TextEditWithUnitPopupWindow, PopupWindow)
    EVT_BUTTON(TextEditWithUnitPopupWindow::CancelButtonId, TextEditWithUnitPopupWindow::OnCancelButton)
    EVT_BUTTON(TextEditWithUnitPopupWindow::ConfirmButtonId, TextEditWithUnitPopupWindow::OnConfirm)
    EVT_SHOW(TextEditWithUnitPopupWindow::OnShow)
    EVT_TEXT(TextEditWithUnitPopupWindow::TextId, TextEditWithUnitPopupWindow::OnTextChanged)
    EVT_PAINT(TextEditWithUnitPopupWindow::OnPaint)
wxEND_EVENT_TABLE()

TextEditWithUnitPopupWindow::Options TextEditWithUnitPopupWindow::OptionsFromProperties(const PropertyMap& properties)
{
    const auto text = [&](const wxString& key) {
        return properties.HasType(key, lm::Variant::kString) ? properties.GetString(key, wxString()) : wxString();
    };
    Options options;
    options.value = text(wxT("value"));
    options.unit = text(wxT("unit"));
    options.selectAll =
        properties.HasType(wxT("selectall"), lm::Variant::kBool) && properties.GetBool(wxT("selectall"), false);
    options.hasHelpText = properties.HasKey(wxT("helptext"));
    options.helpText = text(wxT("helptext"));
    return options;
}

TextEditWithUnitPopupWindow::TextEditWithUnitPopupWindow() = default;

TextEditWithUnitPopupWindow::TextEditWithUnitPopupWindow(const Options& options, wxWindow* parent, wxWindowID id,
                                                         const wxPoint& position, const wxSize& size, long style,
                                                         const wxValidator& validator, const wxString& name)
    : PopupWindow(parent, id, position, style, name)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetForegroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_INFOTEXT));
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_INFOBK));
    BuildControls(options, size, validator);
}

TextEditWithUnitPopupWindow::TextEditWithUnitPopupWindow(const PropertyMap& properties, wxWindow* parent,
                                                         wxWindowID id, const wxPoint& position, const wxSize& size,
                                                         long style, const wxValidator& validator,
                                                         const wxString& name)
    : TextEditWithUnitPopupWindow(OptionsFromProperties(properties), parent, id, position, size, style, validator,
                                  name)
{
}

void TextEditWithUnitPopupWindow::BuildControls(const Options& options, const wxSize& size,
                                                const wxValidator& validator)
{
    const int unitWidth = options.unit.empty() ? 0 : lmx::GetTextExtent(this, options.unit).x;
    m_text = new wxTextCtrl(this, TextId, options.value, wxDefaultPosition, wxSize(size.x - unitWidth, size.y),
                            wxBORDER_NONE | wxWANTS_CHARS | wxTE_PROCESS_ENTER | wxTE_PROCESS_TAB, validator,
                            wxT("text"));
    const int height = m_text->GetSize().y;
    const int picture = height < kLargeButtonHeight ? kSmallPicture : kLargePicture;
    const long buttonStyle = wxBORDER_SIMPLE | wxBU_AUTODRAW;
    auto* confirm = new wxBitmapButton(this, ConfirmButtonId, CheckMark(picture), wxDefaultPosition,
                                       wxSize(height, height), buttonStyle, wxDefaultValidator, wxT("button"));
    auto* cancel = new wxBitmapButton(this, CancelButtonId, Cross(picture), wxDefaultPosition,
                                      wxSize(height, height), buttonStyle, wxDefaultValidator, wxT("button"));

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(m_text, 0, wxLEFT, 1);
    if (unitWidth != 0) {
        m_unit = new wxStaticText(this, UnitId, options.unit, wxDefaultPosition, wxSize(unitWidth, height),
                                  wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE, wxT("staticText"));
        // The unit reads like part of the field it stands in.
        m_unit->SetBackgroundColour(m_text->GetBackgroundColour());
        m_unit->SetForegroundColour(m_text->GetForegroundColour());
        row->Add(m_unit, 0, wxALIGN_CENTRE_VERTICAL | wxRIGHT, kGap);
    } else {
        row->AddSpacer(kGap);
    }
    row->Add(confirm);
    row->Add(cancel);

    // The field keeps its text when the focus leaves it; keys steer the popup.
    m_text->Bind(wxEVT_KILL_FOCUS, [](wxFocusEvent&) {});
    m_text->Bind(wxEVT_KEY_DOWN, &TextEditWithUnitPopupWindow::OnTextKey, this);
    m_text->Bind(wxEVT_SET_FOCUS, &TextEditWithUnitPopupWindow::OnTextFocus, this);
    if (options.selectAll)
        m_text->SelectAll();
    else
        m_text->SetInsertionPointEnd();
    KeepSelection();

    m_mainSizer = new wxBoxSizer(wxVERTICAL);
    m_mainSizer->AddSpacer(kGap);
    m_mainSizer->Add(row, 0, wxEXPAND | wxLEFT | wxRIGHT, kGap);
    m_messageRow = new wxBoxSizer(wxHORIZONTAL);
    auto* icon = new wxStaticBitmap(this, wxID_ANY, ErrorIcon(), wxDefaultPosition, wxDefaultSize, 0,
                                    wxT("staticBitmap"));
    icon->SetBackgroundColour(*wxRED);
    m_messageRow->Add(icon, 0, wxALIGN_CENTRE_VERTICAL | wxLEFT, 2);
    m_messageRow->AddSpacer(kGap);
    m_message = new wxStaticText(this, wxID_ANY, wxT("!"), wxDefaultPosition, wxDefaultSize, 0, wxT("staticText"));
    m_message->SetBackgroundColour(*wxRED);
    m_message->SetForegroundColour(*wxWHITE);
    m_messageRow->Add(m_message, 0, wxALIGN_CENTRE_VERTICAL);
    m_mainSizer->Add(m_messageRow, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, kGap);
    if (options.hasHelpText)
        m_mainSizer->Add(CreateTextSizer(this, options.helpText), 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, kGap);
    m_mainSizer->AddSpacer(kGap);
    SetSizer(m_mainSizer);
    m_mainSizer->Show(m_messageRow, false);
}

TextEditWithUnitPopupWindow* TextEditWithUnitPopupWindow::Popup(const Options& options, wxWindow* parent,
                                                                const wxPoint& position, const wxSize& size,
                                                                const wxValidator& validator, const wxString& name)
{
    return Popup(nullptr, options, parent, wxID_ANY, position, size, wxBORDER_NONE, validator, name);
}

TextEditWithUnitPopupWindow* TextEditWithUnitPopupWindow::Popup(const PropertyMap& properties, wxWindow* parent,
                                                                const wxPoint& position, const wxSize& size,
                                                                const wxValidator& validator, const wxString& name)
{
    return Popup(OptionsFromProperties(properties), parent, position, size, validator, name);
}

TextEditWithUnitPopupWindow* TextEditWithUnitPopupWindow::Popup(wxEvtHandler* resultHandler,
                                                                const PropertyMap& properties, wxWindow* parent,
                                                                wxWindowID id, const wxPoint& position,
                                                                const wxSize& size, long style,
                                                                const wxValidator& validator, const wxString& name)
{
    return Popup(resultHandler, OptionsFromProperties(properties), parent, id, position, size, style, validator,
                 name);
}

TextEditWithUnitPopupWindow* TextEditWithUnitPopupWindow::Popup(wxEvtHandler* resultHandler,
                                                                const Options& options, wxWindow* parent,
                                                                wxWindowID id, const wxPoint& position,
                                                                const wxSize& size, long style,
                                                                const wxValidator& validator, const wxString& name)
{
    auto* popup = new TextEditWithUnitPopupWindow(options, parent, id, position, size, style, validator, name);
    if (resultHandler)
        popup->SetResultHandler(resultHandler);
    popup->Show();
    return popup;
}

wxString TextEditWithUnitPopupWindow::GetMessage() const
{
    return m_message ? m_message->GetLabel() : wxString();
}

void TextEditWithUnitPopupWindow::SetAnchor(const wxPoint& screenPosition)
{
    m_anchor = screenPosition;
    LayOut();
}

void TextEditWithUnitPopupWindow::HandleStartingKey(const wxKeyEvent& event)
{
    if (event.GetKeyCode() == WXK_F2) {
        m_text->SelectAll();
        KeepSelection();
        return;
    }
    const wxChar c = event.GetUnicodeKey();
    if (c == WXK_NONE)
        return;
    m_text->SetValue(wxString(c));
    m_text->SetInsertionPointEnd();
    KeepSelection();
}

void TextEditWithUnitPopupWindow::KeepSelection()
{
    m_text->GetSelection(&m_keptFrom, &m_keptTo);
}

void TextEditWithUnitPopupWindow::LayOut()
{
    if (!m_mainSizer)
        return;
    if (m_mainSizer->IsShown(m_messageRow) != m_messageShown) {
        m_mainSizer->Show(m_messageRow, m_messageShown);
        Refresh(true);
    }
    m_mainSizer->SetSizeHints(this);
    Layout();

    // wx's own record of the child position: GTK places children only later.
    const wxPoint textOnScreen = ClientToScreen(m_text->GetPosition());
    if (textOnScreen != m_anchor)
        Move(GetPosition() + (m_anchor - textOnScreen));
    FitWindowIntoDisplay(this, GetParent());

    m_frameRect = m_text->GetRect();
    m_frameRect.Inflate(1);
    if (m_unit)
        m_frameRect.SetRight(m_unit->GetRect().GetRight() + 1);
    Refresh();
}

bool TextEditWithUnitPopupWindow::Validate()
{
    const wxString text = m_text->GetValue();
    const auto* validator = dynamic_cast<TextValidator*>(m_text->GetValidator());
    const int result = validator ? validator->GetValidationResult(text) : TextValidator::ResultOk;
    m_message->SetLabel(result == TextValidator::ResultOk ? wxString() : TextValidator::GetResultText(result));
    m_messageShown = result != TextValidator::ResultOk;
    LayOut();
    return !m_messageShown;
}

void TextEditWithUnitPopupWindow::SendResult(int32_t closingCode)
{
    if (Validate())
        Confirm(lm::Variant(m_text->GetValue().ToStdWstring()), closingCode);
    else
        LayOut();
}

void TextEditWithUnitPopupWindow::FocusTextKeepingSelection(bool takeCurrent)
{
    if (takeCurrent)
        m_text->GetSelection(&m_keptFrom, &m_keptTo);
    m_restoreSelection = true;
    m_text->SetFocus();
    m_text->SetSelection(m_keptFrom, m_keptTo);
}

void TextEditWithUnitPopupWindow::OnTextFocus(wxFocusEvent& event)
{
    event.Skip();
    if (!m_restoreSelection)
        return;
    // GTK selects the whole entry when it receives the focus, after this event.
    m_restoreSelection = false;
    CallAfter([this] { m_text->SetSelection(m_keptFrom, m_keptTo); });
}

void TextEditWithUnitPopupWindow::OnShow(wxShowEvent& event)
{
    // GTK may have selected the whole text already when the window took the focus.
    if (event.IsShown() && m_text)
        FocusTextKeepingSelection(false);
    event.Skip();
}

void TextEditWithUnitPopupWindow::OnConfirm(wxCommandEvent&)
{
    FocusTextKeepingSelection(true);
    SendResult(ConfirmedByEnter);
}

void TextEditWithUnitPopupWindow::OnCancelButton(wxCommandEvent&)
{
    Cancel();
}

void TextEditWithUnitPopupWindow::OnTextKey(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    const bool closeKey = key == WXK_F4 && (event.ControlDown() || event.AltDown());
    if (key == WXK_ESCAPE || closeKey) {
        Cancel();
    } else if (key == WXK_RETURN || key == WXK_NUMPAD_ENTER) {
        SendResult(ConfirmedByEnter);
    } else if (key == WXK_TAB) {
        SendResult(event.ShiftDown() ? ConfirmedByShiftTab : ConfirmedByTab);
        return;
    }
    event.Skip();
}

void TextEditWithUnitPopupWindow::OnTextChanged(wxCommandEvent&)
{
    if (!m_text)
        return;
    const auto* validator = dynamic_cast<TextValidator*>(m_text->GetValidator());
    const bool tooLong = validator && validator->GetValidationResult(m_text->GetValue()) == TextValidator::ResultTooLong;
    if (m_messageShown || tooLong)
        Validate();
}

void TextEditWithUnitPopupWindow::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    const wxPen outline(GetForegroundColour());
    dc.SetPen(outline);
    dc.SetBrush(wxBrush(GetBackgroundColour()));
    dc.DrawRectangle(wxPoint(0, 0), GetClientSize());
    if (m_frameRect.width > 0 && m_frameRect.height > 0) {
        dc.SetBrush(wxBrush(m_text->GetBackgroundColour()));
        dc.DrawRectangle(m_frameRect);
    }
    if (m_mainSizer && m_mainSizer->IsShown(m_messageRow)) {
        wxRect band(m_messageRow->GetPosition(), m_messageRow->GetSize());
        band.Inflate(0, 2);
        dc.SetPen(*wxRED_PEN);
        dc.SetBrush(*wxRED_BRUSH);
        dc.DrawRectangle(band);
    }
}

} // namespace lmx
