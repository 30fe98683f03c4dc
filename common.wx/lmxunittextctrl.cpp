#include "common.wx/lmxunittextctrl.h"

#include "common.wx/lmxdrawutil.h"
#include "common.wx/lmxnumberformat.h"
#include "common.wx/lmxpopupwindow.h"
#include "common.wx/lmxtextvalidator.h"
#include "common.wx/lmxvalueeditpopup.h"
#include "common.wx/lmxwindowpos.h"
#include "core/lmtolerance.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/dcclient.h>
#include <wx/settings.h>

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <limits>

wxDEFINE_EVENT(lmxEVT_TEXT_WITH_UNIT_EDIT_STARTED, wxCommandEvent);
wxDEFINE_EVENT(lmxEVT_TEXT_WITH_UNIT_CHANGED, wxCommandEvent);
wxDEFINE_EVENT(lmxEVT_TEXT_WITH_UNIT_CONFIRMED, wxCommandEvent);
wxDEFINE_EVENT(lmxEVT_TEXT_WITH_UNIT_CANCELLED, wxCommandEvent);

namespace lmx {

namespace {

const wxChar* const KeyHelpText = wxT("helptext");
const wxChar* const KeyPrec = wxT("prec");
const wxChar* const KeyHex = wxT("display int as hex");
const wxChar* const KeyMin = wxT("minvalue");
const wxChar* const KeyMax = wxT("maxvalue");
const wxChar* const KeyTolerable = wxT("value_tolerable");
const wxChar* const KeyEpsilonAbs = wxT("epsilon_abs");
const wxChar* const KeyEpsilonRel = wxT("epsilon_rel");

constexpr int KeyCtrlC = 3;
constexpr int KeyCtrlV = 22;

wxString ReadClipboardText()
{
    wxString text;
    wxClipboardLocker locker;
    if (!locker)
        return text;
    if (wxTheClipboard->IsSupported(wxDF_UNICODETEXT) || wxTheClipboard->IsSupported(wxDF_TEXT)) {
        wxTextDataObject data;
        if (wxTheClipboard->GetData(data))
            text = data.GetText();
    }
    return text;
}

void WriteClipboardText(const wxString& text)
{
    wxClipboardLocker locker;
    if (!!locker)
        wxTheClipboard->SetData(new wxTextDataObject(text));
}

} // namespace

wxString MakeUnitText(const wxString& unit)
{
    if (unit.empty())
        return wxT(" ");
    return FormatUnit(unit, wxT(" "), wxT(" "));
}

wxString FormatHexWithSuffix(uint64_t bits, int digits)
{
    return FormatHexUInt64(digits, bits, wxString(), wxT("h"));
}

bool ParseWholeInteger(const wxString& text, int base, int64_t& value)
{
    if (base == 16) {
        // The popup's validator reads the hexadecimal form the same way.
        uint64_t bits = 0;
        if (!ParseHexadecimalBits(text, bits))
            return false;
        value = static_cast<int64_t>(bits);
        return true;
    }
    if (text.empty() || wxIsspace(text[0]))
        return false;
    const std::wstring wide = text.ToStdWstring();
    wchar_t* end = nullptr;
    errno = 0;
    const long long parsed = std::wcstoll(wide.c_str(), &end, base);
    if (errno == ERANGE || end != wide.c_str() + wide.size())
        return false;
    value = parsed;
    return true;
}

// ---------------------------------------------------------------------------

wxIMPLEMENT_DYNAMIC_CLASS(TextWithUnitCtrl, wxControl);

wxBEGIN_EVENT_TABLE(TextWithUnitCtrl, wxControl)
    EVT_MOUSE_EVENTS(TextWithUnitCtrl::OnMouse)
    EVT_MAGNIFY(TextWithUnitCtrl::OnMouse)
    EVT_CHAR(TextWithUnitCtrl::OnChar)
    EVT_PAINT(TextWithUnitCtrl::OnPaint)
    EVT_KILL_FOCUS(TextWithUnitCtrl::OnKillFocus)
    EVT_SET_FOCUS(TextWithUnitCtrl::OnSetFocus)
    EVT_ERASE_BACKGROUND(TextWithUnitCtrl::OnEraseBackground)
    EVT_POPUP_WINDOW_CANCEL(wxID_ANY, TextWithUnitCtrl::OnPopupCancel)
    EVT_POPUP_WINDOW_OK(wxID_ANY, TextWithUnitCtrl::OnPopupOK)
wxEND_EVENT_TABLE()

TextWithUnitCtrl::TextWithUnitCtrl() : m_textValidator(new TextValidator()) {}

TextWithUnitCtrl::TextWithUnitCtrl(wxWindow* parent, wxWindowID id, const wxString& value, const wxString& unit,
                                   const PropertyMap& properties, const wxPoint&, const wxSize& size, long style,
                                   const wxString& name)
    : wxControl(parent, id, wxDefaultPosition, size,
                (style & wxTE_PROCESS_ENTER) ? (style | wxWANTS_CHARS) : style, wxDefaultValidator, name),
      m_properties(properties),
      m_textValidator(new TextValidator()),
      m_backgroundColour(*wxWHITE),
      m_unitBackgroundColour(*wxWHITE),
      m_unitTextColour(*wxBLACK),
      m_disabledBackgroundColour(212, 208, 200, 255),
      m_disabledTextColour(wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT))
{
    wxControl::SetLabel(value);
    SetUnit(unit);
    wxControl::SetBackgroundColour(*wxWHITE);
    SetForegroundColour(*wxBLACK);
    if (wxWindow* top = GetTopLevelParent(this)) {
        SetFont(top->GetFont());
        m_unitFont = top->GetFont();
    } else {
        m_unitFont = GetFont();
    }
}

TextWithUnitCtrl::~TextWithUnitCtrl() = default;

bool TextWithUnitCtrl::SetProperties(const PropertyMap& properties, PropertyMap::SetMode mode)
{
    return m_properties.Merge(properties, mode);
}

bool TextWithUnitCtrl::SetProperty(const wxString& key, const lm::Variant& value, PropertyMap::SetMode mode)
{
    return m_properties.Set(key, value, mode);
}

TextValidator* TextWithUnitCtrl::GetValueValidator()
{
    return m_textValidator.get();
}

wxString TextWithUnitCtrl::JoinHelpText(const wxString& limits) const
{
    wxString help;
    if (m_properties.GetType(KeyHelpText) == lm::Variant::kString)
        help = m_properties.GetString(KeyHelpText, wxString());
    if (!limits.empty()) {
        AppendIfNotEmpty(help, wxT("\n"));
        help += limits;
    }
    return help;
}

wxString TextWithUnitCtrl::GetEditHelpText()
{
    return JoinHelpText(wxString());
}

wxString TextWithUnitCtrl::GetEditText()
{
    return GetLabel();
}

bool TextWithUnitCtrl::ApplyEditText(const wxString& text)
{
    if (text == m_editStartText)
        return false;
    SetLabel(text);
    return true;
}

void TextWithUnitCtrl::SetLabel(const wxString& text)
{
    wxControl::SetLabel(text);
    UpdateToolTip();
    Refresh();
}

void TextWithUnitCtrl::SetUnit(const wxString& unit)
{
    m_unit = unit;
    m_unitText = MakeUnitText(unit);
    UpdateToolTip();
    Refresh();
}

void TextWithUnitCtrl::SetLabelAndUnit(const wxString& text, const wxString& unit)
{
    SetLabel(text);
    SetUnit(unit);
}

void TextWithUnitCtrl::SetUnitFont(const wxFont& font)
{
    m_unitFont = font;
    Refresh();
}

void TextWithUnitCtrl::SetUnitTextColour(const wxColour& colour)
{
    m_unitTextColour = colour;
    Refresh();
}

void TextWithUnitCtrl::SetDisabledBackgroundColour(const wxColour& colour)
{
    m_disabledBackgroundColour = colour;
    Refresh();
}

void TextWithUnitCtrl::SetDisabledTextColour(const wxColour& colour)
{
    m_disabledTextColour = colour;
    Refresh();
}

bool TextWithUnitCtrl::SetBackgroundColour(const wxColour& colour)
{
    m_backgroundColour = colour;
    m_unitBackgroundColour = colour;
    return wxControl::SetBackgroundColour(colour);
}

bool TextWithUnitCtrl::Enable(bool enable)
{
    const bool changed = wxControl::Enable(enable);
    if (changed)
        Refresh();
    return changed;
}

wxSize TextWithUnitCtrl::DoGetBestSize() const
{
    const wxSize extent = lmx::GetTextExtent(const_cast<TextWithUnitCtrl*>(this), wxT("MMMMMM"));
    return wxSize(100, extent.GetHeight() + 10);
}

void TextWithUnitCtrl::UpdateToolTip()
{
    const wxString text = GetLabel() + m_unitText;
    const int textWidth = lmx::GetTextExtent(this, text).GetWidth();
    if (GetSize().GetWidth() * 90 / 100 < textWidth) {
        if (GetToolTipText() != text)
            SetToolTip(text);
    } else {
        UnsetToolTip();
    }
}

void TextWithUnitCtrl::PostToParent(wxEventType type)
{
    wxWindow* parent = GetParent();
    if (!parent)
        return;
    wxCommandEvent event(type, GetId());
    event.SetEventObject(this);
    wxPostEvent(parent, event);
}

void TextWithUnitCtrl::MoveFocus(bool forward)
{
    wxKeyEvent tab(wxEVT_CHAR);
    tab.m_keyCode = WXK_TAB;
    tab.SetShiftDown(!forward);
    HandleNavigationKey(this, tab);
}

bool TextWithUnitCtrl::ShowEditPopup(const wxString& text, bool selectAll)
{
    if (m_readOnly)
        return false;
    PostToParent(lmxEVT_TEXT_WITH_UNIT_EDIT_STARTED);
    TextEditWithUnitPopupWindow::Options options;
    options.value = text;
    options.unit = m_unit;
    options.helpText = GetEditHelpText();
    options.hasHelpText = !options.helpText.empty();
    options.selectAll = selectAll;
    m_editStartText = text;
    const wxPoint origin = ClientToScreen(wxPoint(m_clientOriginX, m_clientOriginY));
    TextEditWithUnitPopupWindow::Popup(options, this, origin, GetClientSize(), *GetValueValidator(),
                                       wxT("lmxTextEditWithUnitPopupWindow"));
    return true;
}

void TextWithUnitCtrl::OnMouse(wxMouseEvent& event)
{
    if (!IsEnabled()) {
        event.Skip();
        return;
    }
    if (event.LeftDClick())
        ShowEditPopup(GetEditText(), true);
    if (event.ButtonDown())
        SetFocus();
    if (event.GetEventType() == wxEVT_MOUSEWHEEL)
        event.Skip();
}

void TextWithUnitCtrl::OnChar(wxKeyEvent& event)
{
    if (!IsEnabled()) {
        event.Skip();
        return;
    }
    const int key = event.GetKeyCode();
    switch (key) {
    case KeyCtrlC:
        WriteClipboardText(GetLabel());
        event.Skip();
        return;
    case KeyCtrlV: {
        const wxString text = ReadClipboardText();
        if (!text.empty())
            ShowEditPopup(text, false);
        else
            event.Skip();
        return;
    }
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
        if (!m_readOnly)
            PostToParent(lmxEVT_TEXT_WITH_UNIT_CONFIRMED);
        HandleNavigationKey(this, event);
        return;
    case WXK_TAB:
    case WXK_UP:
    case WXK_DOWN:
        HandleNavigationKey(this, event);
        return;
    case WXK_F2:
        ShowEditPopup(GetEditText(), true);
        return;
    default:
        break;
    }
    if (key < 32 || key == 127 || key >= 300) {
        event.Skip();
        return;
    }
    if (GetValueValidator()->IsValidChar(key))
        ShowEditPopup(wxString(wxUniChar(static_cast<unsigned>(key))), false);
}

void TextWithUnitCtrl::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    const SavedDC saved = SaveDC(dc);
    const wxSize client = GetClientSize();
    const wxPoint origin = GetClientAreaOrigin();
    const bool enabled = IsEnabled();
    const wxColour& fill = enabled ? m_backgroundColour : m_disabledBackgroundColour;
    dc.SetBrush(wxBrush(fill));
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.DrawRectangle(origin.x, origin.y, client.x, client.y);

    const wxString label = GetLabel();
    dc.SetFont(GetFont());
    const int valueHeight = dc.GetTextExtent(wxT(" ")).GetHeight();
    const int valueWidth = dc.GetTextExtent(label).GetWidth();
    dc.SetFont(m_unitFont);
    const int unitHeight = dc.GetTextExtent(wxT(" ")).GetHeight();
    const int unitWidth = dc.GetTextExtent(m_unitText).GetWidth();

    const int lineHeight = std::max(unitHeight, valueHeight);
    const int top = (client.y - lineHeight) / 2;
    const int valueX = std::max(0, client.x - unitWidth - valueWidth);
    m_unitX = valueX + valueWidth;
    m_clientHeight = client.y;
    m_clientOriginX = origin.x;
    m_clientOriginY = origin.y;

    dc.SetBackgroundMode(wxBRUSHSTYLE_SOLID);
    dc.SetTextForeground(enabled ? m_unitTextColour : m_disabledTextColour);
    dc.SetTextBackground(enabled ? m_unitBackgroundColour : m_disabledBackgroundColour);
    dc.DrawText(m_unitText, m_unitX, top + lineHeight - unitHeight);

    dc.SetFont(GetFont());
    dc.SetTextForeground(enabled ? GetForegroundColour() : m_disabledTextColour);
    dc.SetTextBackground(enabled ? GetBackgroundColour() : m_disabledBackgroundColour);
    dc.DrawText(label, valueX, top + lineHeight - valueHeight);
    RestoreDC(dc, saved);

    if (m_hasFocus)
        DrawFocusRect(dc, wxRect(origin.x, origin.y, client.x, client.y));
}

void TextWithUnitCtrl::OnKillFocus(wxFocusEvent&)
{
    m_hasFocus = false;
    Refresh();
}

void TextWithUnitCtrl::OnSetFocus(wxFocusEvent&)
{
    m_hasFocus = true;
    Refresh();
}

void TextWithUnitCtrl::OnEraseBackground(wxEraseEvent&) {}

void TextWithUnitCtrl::OnPopupCancel(PopupWindowCancelEvent&)
{
    Refresh();
    PostToParent(lmxEVT_TEXT_WITH_UNIT_CANCELLED);
}

void TextWithUnitCtrl::OnPopupOK(PopupWindowOKEvent& event)
{
    const wxString text(event.GetValue().ToString());
    const bool changed = ApplyEditText(text);
    Refresh();
    PostToParent(changed ? lmxEVT_TEXT_WITH_UNIT_CHANGED : lmxEVT_TEXT_WITH_UNIT_CONFIRMED);
    if (GetParent())
        MoveFocus(event.GetClosingCode() != PopupWindow::ConfirmedByShiftTab);
}

// ---------------------------------------------------------------------------

wxBEGIN_EVENT_TABLE(DoubleWithUnitCtrl, TextWithUnitCtrl)
wxEND_EVENT_TABLE()
wxIMPLEMENT_DYNAMIC_CLASS(DoubleWithUnitCtrl, TextWithUnitCtrl);

DoubleWithUnitCtrl::DoubleWithUnitCtrl()
    : m_value(std::numeric_limits<double>::quiet_NaN()), m_validator(new TextValidatorDouble())
{
}

DoubleWithUnitCtrl::DoubleWithUnitCtrl(wxWindow* parent, wxWindowID id, const wxString& value,
                                       const wxString& unit, const PropertyMap& properties,
                                       const wxPoint& position, const wxSize& size, long style,
                                       const wxString& name)
    : TextWithUnitCtrl(parent, id, value, unit, properties, position, size, style, name),
      m_value(std::numeric_limits<double>::quiet_NaN()),
      m_validator(new TextValidatorDouble(std::numeric_limits<double>::lowest(),
                                          std::numeric_limits<double>::max(), DBL_EPSILON, DBL_MIN))
{
}

DoubleWithUnitCtrl::~DoubleWithUnitCtrl() = default;

TextValidator* DoubleWithUnitCtrl::GetValueValidator()
{
    const PropertyMap& props = Properties();
    m_validator->SetRange(props.GetDouble(KeyMin, std::numeric_limits<double>::lowest()),
                          props.GetDouble(KeyMax, std::numeric_limits<double>::max()));
    if (props.HasKey(KeyTolerable))
        m_validator->SetTolerable(props.GetDouble(KeyTolerable, 0.0));
    m_validator->SetEpsilons(props.GetDouble(KeyEpsilonRel, DBL_EPSILON), props.GetDouble(KeyEpsilonAbs, DBL_MIN));
    return m_validator.get();
}

wxString DoubleWithUnitCtrl::GetEditHelpText()
{
    const PropertyMap& props = Properties();
    const double min = props.GetDouble(KeyMin, std::numeric_limits<double>::lowest());
    const double max = props.GetDouble(KeyMax, std::numeric_limits<double>::max());
    const double tolerable = props.GetDouble(KeyTolerable, min);
    return JoinHelpText(FormatDoubleLimits(GetUnitText(), min, max, tolerable, props.GetLong(KeyPrec, -1)));
}

wxString DoubleWithUnitCtrl::GetEditText()
{
    return FormatDoublePlain(m_value, -1, -1);
}

bool DoubleWithUnitCtrl::ApplyEditText(const wxString& text)
{
    double parsed = 0;
    if (!text.ToDouble(&parsed))
        return false;
    const PropertyMap& props = Properties();
    if (lm::AlmostEqual(parsed, m_value, props.GetDouble(KeyEpsilonRel, DBL_EPSILON),
                        props.GetDouble(KeyEpsilonAbs, DBL_MIN)))
        return false;
    SetValue(parsed);
    return true;
}

void DoubleWithUnitCtrl::SetValue(double value)
{
    m_value = value;
    SetLabel(FormatDouble(value, Properties().GetLong(KeyPrec, -1), -1, wxString(), wxT(" "), wxString(),
                          wxString()));
}

// ---------------------------------------------------------------------------

wxBEGIN_EVENT_TABLE(Int32WithUnitCtrl, TextWithUnitCtrl)
wxEND_EVENT_TABLE()
wxIMPLEMENT_DYNAMIC_CLASS(Int32WithUnitCtrl, TextWithUnitCtrl);

Int32WithUnitCtrl::Int32WithUnitCtrl() : m_validator(new TextValidatorInt()) {}

Int32WithUnitCtrl::Int32WithUnitCtrl(wxWindow* parent, wxWindowID, const wxString& value, const wxString& unit,
                                     const PropertyMap& properties, const wxPoint& position, const wxSize&, long,
                                     const wxString& name)
    : TextWithUnitCtrl(parent, DefaultId, value, unit, properties, position, wxDefaultSize, wxTE_PROCESS_ENTER,
                       name),
      m_validator(new TextValidatorInt(std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()))
{
}

Int32WithUnitCtrl::~Int32WithUnitCtrl() = default;

TextValidator* Int32WithUnitCtrl::GetValueValidator()
{
    const PropertyMap& props = Properties();
    m_validator->SetRange(props.GetLong(KeyMin, std::numeric_limits<int32_t>::min()),
                          props.GetLong(KeyMax, std::numeric_limits<int32_t>::max()));
    m_validator->SetHexadecimal(props.GetBool(KeyHex, false));
    if (props.HasKey(KeyTolerable))
        m_validator->SetTolerable(props.GetLong(KeyTolerable, 0));
    return m_validator.get();
}

wxString Int32WithUnitCtrl::GetEditHelpText()
{
    const PropertyMap& props = Properties();
    const int32_t min = props.GetLong(KeyMin, std::numeric_limits<int32_t>::min());
    const int32_t max = props.GetLong(KeyMax, std::numeric_limits<int32_t>::max());
    return JoinHelpText(FormatLongLimits(min, max, props.GetLong(KeyTolerable, min), GetUnitText()));
}

wxString Int32WithUnitCtrl::GetEditText()
{
    return GetLabel();
}

bool Int32WithUnitCtrl::ApplyEditText(const wxString& text)
{
    int64_t parsed = 0;
    if (!ParseWholeInteger(text, Properties().GetBool(KeyHex, false) ? 16 : 10, parsed))
        return false;
    if (parsed < std::numeric_limits<int32_t>::min() || parsed > std::numeric_limits<int32_t>::max())
        return false;
    if (parsed == m_value)
        return false;
    SetValue(static_cast<int>(parsed));
    return true;
}

void Int32WithUnitCtrl::SetValue(int value)
{
    m_value = value;
    const PropertyMap& props = Properties();
    if (props.GetBool(KeyHex, false))
        SetLabel(FormatHexWithSuffix(static_cast<uint64_t>(static_cast<int64_t>(value)), props.GetLong(KeyPrec, -1)));
    else
        SetLabel(wxString::Format(wxT("%d"), value));
}

// ---------------------------------------------------------------------------

wxBEGIN_EVENT_TABLE(UInt32WithUnitCtrl, TextWithUnitCtrl)
wxEND_EVENT_TABLE()
wxIMPLEMENT_DYNAMIC_CLASS(UInt32WithUnitCtrl, TextWithUnitCtrl);

UInt32WithUnitCtrl::UInt32WithUnitCtrl() : m_validator(new TextValidatorUnsignedInt()) {}

UInt32WithUnitCtrl::UInt32WithUnitCtrl(wxWindow* parent, wxWindowID, const wxString& value,
                                       const wxString& unit, const PropertyMap& properties,
                                       const wxPoint& position, const wxSize& size, long, const wxString& name)
    : TextWithUnitCtrl(parent, DefaultId, value, unit, properties, position, size, 0, name),
      m_validator(new TextValidatorUnsignedInt(0, std::numeric_limits<uint32_t>::max()))
{
}

UInt32WithUnitCtrl::~UInt32WithUnitCtrl() = default;

TextValidator* UInt32WithUnitCtrl::GetValueValidator()
{
    const PropertyMap& props = Properties();
    m_validator->SetRange(props.GetULong(KeyMin, 0), props.GetULong(KeyMax, std::numeric_limits<uint32_t>::max()));
    m_validator->SetHexadecimal(props.GetBool(KeyHex, false));
    if (props.HasKey(KeyTolerable))
        m_validator->SetTolerable(static_cast<uint32_t>(props.GetLong(KeyTolerable, 0)));
    return m_validator.get();
}

wxString UInt32WithUnitCtrl::GetEditHelpText()
{
    const PropertyMap& props = Properties();
    const uint32_t min = props.GetULong(KeyMin, 0);
    const uint32_t max = props.GetULong(KeyMax, std::numeric_limits<uint32_t>::max());
    const uint32_t tolerable = props.HasKey(KeyTolerable) ? static_cast<uint32_t>(props.GetLong(KeyTolerable, 0)) : min;
    return JoinHelpText(FormatULongLimits(min, max, tolerable, GetUnitText()));
}

wxString UInt32WithUnitCtrl::GetEditText()
{
    return GetLabel();
}

// Display, edit text and parsing share one form, so that an edited hexadecimal
// text parses back.
bool UInt32WithUnitCtrl::ApplyEditText(const wxString& text)
{
    int64_t parsed = 0;
    if (!ParseWholeInteger(text, Properties().GetBool(KeyHex, false) ? 16 : 10, parsed))
        return false;
    if (parsed < 0 || parsed > std::numeric_limits<uint32_t>::max())
        return false;
    if (parsed == m_value)
        return false;
    SetValue(static_cast<unsigned int>(parsed));
    return true;
}

void UInt32WithUnitCtrl::SetValue(unsigned int value)
{
    m_value = value;
    const PropertyMap& props = Properties();
    if (props.GetBool(KeyHex, false))
        SetLabel(FormatHexWithSuffix(value, props.GetLong(KeyPrec, -1)));
    else
        SetLabel(wxString::Format(wxT("%u"), value));
}

} // namespace lmx
