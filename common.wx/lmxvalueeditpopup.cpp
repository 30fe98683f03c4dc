/*
 * Lets the user type one value over the field being edited and hands the text on only when it
 * passes validation. Options, given directly or read from properties, feed BuildControls, which
 * creates the text field, the unit, the buttons and an error row that starts hidden. A
 * confirmation goes through SendResult to Validate, which sets the message and has LayOut show or
 * hide the error row; later text changes can run Validate again. The kept selection is separate
 * state: it is recorded when the popup selects text or places the caret, and put back when the
 * text field takes the focus.
 */
#include "common.wx/lmxvalueeditpopup.h"

#include "common.wx/lmxtextvalidator.h"
#include "common.wx/lmxwindowpos.h"

#include <wx/dc.h>
#include <wx/image.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace lmx {

namespace {

// Text fields lower than this get the small button pictures.
constexpr int kLargeButtonHeight = 22;

// A white square with a red border and a black exclamation mark.
wxBitmap ErrorIcon()
{
    constexpr int width = 16;
    constexpr int height = 14;
    wxImage image(width, height);
    image.SetRGB(wxRect(0, 0, width, height), 0xFF, 0x00, 0x00);
    image.SetRGB(wxRect(2, 2, width - 4, height - 4), 0xFF, 0xFF, 0xFF);
    // The mark is two pixels wide, in columns 7 and 8. With a height of 14 the loop covers rows 3
    // to 10 and leaves out row 9, so rows 3 to 8 form the stroke and row 10 the dot.
    for (int y = 3; y < height - 3; ++y) {
        if (y == height - 5)
            continue;
        image.SetRGB(wxRect(width / 2 - 1, y, 2, 1), 0x00, 0x00, 0x00);
    }
    return wxBitmap(image);
}

} // namespace

wxIMPLEMENT_DYNAMIC_CLASS(TextEditWithUnitPopupWindow, PopupWindow);

// Text changes are command events and travel up from the field to this table. Key and focus events
// do not propagate to the parent, so BuildControls binds those on the text field itself.
wxBEGIN_EVENT_TABLE(TextEditWithUnitPopupWindow, FieldPopupWindow)
    EVT_SHOW(TextEditWithUnitPopupWindow::OnShow)
    EVT_TEXT(TextEditWithUnitPopupWindow::TextId, TextEditWithUnitPopupWindow::OnTextChanged)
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

// Builds no controls, so m_text, m_message and m_messageRow stay null; GetMessage and OnShow test
// for that.
TextEditWithUnitPopupWindow::TextEditWithUnitPopupWindow() = default;

TextEditWithUnitPopupWindow::TextEditWithUnitPopupWindow(const Options& options, wxWindow* parent, wxWindowID id,
                                                         const wxPoint& position, const wxSize& size, long style,
                                                         const wxValidator& validator, const wxString& name)
    : FieldPopupWindow(parent, id, position, style, name)
{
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
    // The unit takes its width out of the edited field's width, so both together cover the field:
    // with a field 120 wide and a unit of 30, the text gets 90. An empty unit gives 0, m_unit
    // stays null, and the text gets the full width.
    const int unitWidth = options.unit.empty() ? 0 : lmx::GetTextExtent(this, options.unit).x;
    // The style flags let Enter and Tab reach the field as keys instead of being used up by
    // default handling and dialog navigation, so that OnTextKey sees them.
    m_text = new wxTextCtrl(this, TextId, options.value, wxDefaultPosition, wxSize(size.x - unitWidth, size.y),
                            wxBORDER_NONE | wxWANTS_CHARS | wxTE_PROCESS_ENTER | wxTE_PROCESS_TAB, validator,
                            wxT("text"));
    const int height = m_text->GetSize().y;
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    // The border of one pixel on the left leaves room for the frame, which LayOut draws one pixel
    // outside the text field.
    row->Add(m_text, 0, wxLEFT, 1);
    if (unitWidth != 0) {
        m_unit = new wxStaticText(this, UnitId, options.unit, wxDefaultPosition, wxSize(unitWidth, height),
                                  wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE, wxT("staticText"));
        // The unit reads like part of the field it stands in.
        m_unit->SetBackgroundColour(m_text->GetBackgroundColour());
        m_unit->SetForegroundColour(m_text->GetForegroundColour());
        row->Add(m_unit, 0, wxALIGN_CENTRE_VERTICAL | wxRIGHT, Gap);
    } else {
        row->AddSpacer(Gap);
    }
    AddButtons(row, height, kLargeButtonHeight);

    // The field keeps its text when the focus leaves it; keys steer the popup.
    m_text->Bind(wxEVT_KILL_FOCUS, [](wxFocusEvent&) {});
    m_text->Bind(wxEVT_KEY_DOWN, &TextEditWithUnitPopupWindow::OnTextKey, this);
    m_text->Bind(wxEVT_SET_FOCUS, &TextEditWithUnitPopupWindow::OnTextFocus, this);
    if (options.selectAll)
        m_text->SelectAll();
    else
        m_text->SetInsertionPointEnd();
    // Must follow the selection calls above: OnShow later restores what is recorded here, not what
    // the field then reports.
    KeepSelection();

    StartRows(row);
    m_messageRow = new wxBoxSizer(wxHORIZONTAL);
    auto* icon = new wxStaticBitmap(this, wxID_ANY, ErrorIcon(), wxDefaultPosition, wxDefaultSize, 0,
                                    wxT("staticBitmap"));
    icon->SetBackgroundColour(*wxRED);
    m_messageRow->Add(icon, 0, wxALIGN_CENTRE_VERTICAL | wxLEFT, 2);
    m_messageRow->AddSpacer(Gap);
    m_message = new wxStaticText(this, wxID_ANY, wxT("!"), wxDefaultPosition, wxDefaultSize, 0, wxT("staticText"));
    m_message->SetBackgroundColour(*wxRED);
    m_message->SetForegroundColour(*wxWHITE);
    m_messageRow->Add(m_message, 0, wxALIGN_CENTRE_VERTICAL);
    AddRow(m_messageRow);
    if (options.hasHelpText)
        AddHelpText(options.helpText);
    FinishRows();
    // Matches the initial m_messageShown of false. The row exists from the start, so showing an
    // error later needs no new controls, just a change of visibility in LayOut.
    MainSizer()->Show(m_messageRow, false);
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
    // The other Popup overloads all end here. The popup has already been shown when the pointer is
    // returned, and as a child window it is destroyed with its parent at the latest.
    auto* popup = new TextEditWithUnitPopupWindow(options, parent, id, position, size, style, validator, name);
    ShowWithResultHandler(popup, resultHandler);
    return popup;
}

wxString TextEditWithUnitPopupWindow::GetMessage() const
{
    return m_message ? m_message->GetLabel() : wxString();
}

// Applies the key that opened the popup. With "12.5" in the field, typing 7 leaves "7" with the
// caret after it, while F2 keeps "12.5" and selects it. Both paths record the new selection, since
// otherwise the focus handling would put back the one from BuildControls.
void TextEditWithUnitPopupWindow::HandleStartingKey(const wxKeyEvent& event)
{
    if (event.GetKeyCode() == WXK_F2) {
        m_text->SelectAll();
        KeepSelection();
        return;
    }
    const wxChar c = event.GetUnicodeKey();
    // Keys that produce no character, such as the arrows, leave text and selection as they are.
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

wxWindow* TextEditWithUnitPopupWindow::GetField() const
{
    return m_text;
}

void TextEditWithUnitPopupWindow::FocusField()
{
    FocusTextKeepingSelection(true);
}

// Brings the visible rows, the popup's size and the frame into line with m_messageShown. The order
// matters: the row's visibility decides the size, and the frame is taken from control positions
// that are valid only after fitting.
void TextEditWithUnitPopupWindow::LayOut()
{
    wxBoxSizer* mainSizer = MainSizer();
    if (!mainSizer)
        return;
    if (mainSizer->IsShown(m_messageRow) != m_messageShown) {
        mainSizer->Show(m_messageRow, m_messageShown);
        Refresh(true);
    }
    FitOverAnchor();

    m_frameRect = m_text->GetRect();
    // The frame lies one pixel outside text and unit. A text field at x 1 with width 80 gives a
    // frame from 0 to 81; a unit from 81 to 110 moves the right edge to 111.
    m_frameRect.Inflate(1);
    if (m_unit)
        m_frameRect.SetRight(m_unit->GetRect().GetRight() + 1);
    Refresh();
}

// Checks the current text and updates the error row as a side effect, returning true when the text
// is acceptable. A field without a TextValidator accepts any text. The label is set before LayOut
// so that the popup is fitted to the new message.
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

// Confirms with the text as typed, not as a converted number; turning it into a value is left to
// the receiver. An invalid text is not confirmed, and the error row tells why.
void TextEditWithUnitPopupWindow::SendResult(int32_t closingCode)
{
    if (Validate())
        Confirm(lm::Variant(m_text->GetValue().ToStdWstring()), closingCode);
    else
        LayOut();
}

// Gives the text field the focus without losing the selection. The flag is set before SetFocus
// because the focus event may arrive during that call or later; the direct SetSelection covers the
// time until the deferred one in OnTextFocus runs.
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
    // Deferred until pending events are handled, so it comes after the toolkit's own select-all.
    // The flag is cleared first, which leaves later focus changes, such as a click into the text,
    // alone.
    CallAfter([this] { m_text->SetSelection(m_keptFrom, m_keptTo); });
}

void TextEditWithUnitPopupWindow::OnShow(wxShowEvent& event)
{
    // GTK may have selected the whole text already when the window took the focus.
    if (event.IsShown() && m_text)
        FocusTextKeepingSelection(false);
    event.Skip();
}

void TextEditWithUnitPopupWindow::OnTextKey(wxKeyEvent& event)
{
    HandleFieldKey(event, true);
}

void TextEditWithUnitPopupWindow::OnTextChanged(wxCommandEvent&)
{
    // The event table is in force before BuildControls has assigned m_text, so a text event sent
    // during the field's creation would find it null.
    if (!m_text)
        return;
    const auto* validator = dynamic_cast<TextValidator*>(m_text->GetValidator());
    // While typing, a new error appears at once only for a text that is too long, since more
    // typing cannot mend that. Other errors are not raised here, so a half-typed number is not
    // flagged. Once a message is shown, each change is checked, and the row vanishes as soon as
    // the text is valid.
    const bool tooLong = validator && validator->GetValidationResult(m_text->GetValue()) == TextValidator::ResultTooLong;
    if (m_messageShown || tooLong)
        Validate();
}

void TextEditWithUnitPopupWindow::PaintOverBackground(wxDC& dc)
{
    // The rectangle is empty until LayOut has run. Just the brush is set here, so the outline uses
    // the pen the dc already has.
    if (m_frameRect.width > 0 && m_frameRect.height > 0) {
        dc.SetBrush(wxBrush(m_text->GetBackgroundColour()));
        dc.DrawRectangle(m_frameRect);
    }
    if (MainSizer() && MainSizer()->IsShown(m_messageRow)) {
        // Fills the gap between icon and message, whose own backgrounds are red too, and reaches
        // two pixels above and below them to form one continuous band.
        wxRect band(m_messageRow->GetPosition(), m_messageRow->GetSize());
        band.Inflate(0, 2);
        dc.SetPen(*wxRED_PEN);
        dc.SetBrush(*wxRED_BRUSH);
        dc.DrawRectangle(band);
    }
}

} // namespace lmx
