/*
 * Implements a field that shows a value with its unit and is edited through a popup, first for
 * plain text, then as a template for double, int and unsigned int. A key or double click leads to
 * ShowEditPopup, which asks virtual methods for the help text and validator; the answer comes back
 * through TakePopupAnswer to ApplyEditText, which also is virtual. The number kinds keep m_value
 * beside the label and rebuild the label from it in SetValue. Overloads chosen by the value type
 * hold what differs between them, and limits and display form come from the property map.
 */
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
#include <wx/dc.h>

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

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

// Character events report Ctrl with a letter as the letter's place in the alphabet, and V is the
// 22nd.
constexpr int KeyCtrlV = 22;

// The result is empty when the clipboard cannot be opened, holds no text or does not deliver it;
// HandleFieldKey treats these cases alike. The locker closes the clipboard on return.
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

// The order must match the members of EventTypes and is not the order of the definitions above.
// The object stands after those definitions so that the event types have their numbers when it is
// built.
const PopupFieldCtrl::EventTypes TextWithUnitEvents{lmxEVT_TEXT_WITH_UNIT_CONFIRMED, lmxEVT_TEXT_WITH_UNIT_CHANGED,
                                                     lmxEVT_TEXT_WITH_UNIT_EDIT_STARTED,
                                                     lmxEVT_TEXT_WITH_UNIT_CANCELLED};

} // namespace

// Without a unit the result is one blank, which still keeps the value off the right edge.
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

// Reads the whole text as one integer and writes value only on success. Range checks for narrower
// types are left to the caller.
bool ParseWholeInteger(const wxString& text, int base, int64_t& value)
{
    if (base == 16) {
        // The popup's validator reads the hexadecimal form the same way.
        uint64_t bits = 0;
        if (!ParseHexadecimalBits(text, bits))
            return false;
        // Bit patterns with the top bit set become negative: sixteen F digits give -1, which is
        // how FormatValue writes a signed -1.
        value = static_cast<int64_t>(bits);
        return true;
    }
    // wcstoll would skip leading blanks by itself, so they have to be refused here.
    if (text.empty() || wxIsspace(text[0]))
        return false;
    const std::wstring wide = text.ToStdWstring();
    wchar_t* end = nullptr;
    // wcstoll sets errno on overflow but does not clear it on success, so an older ERANGE would
    // make a good number fail.
    errno = 0;
    const long long parsed = std::wcstoll(wide.c_str(), &end, base);
    if (errno == ERANGE || end != wide.c_str() + wide.size())
        return false;
    value = parsed;
    return true;
}

// ---------------------------------------------------------------------------

wxIMPLEMENT_DYNAMIC_CLASS(TextWithUnitCtrl, wxControl);

TextWithUnitCtrl::TextWithUnitCtrl() : PopupFieldCtrl(TextWithUnitEvents), m_textValidator(new TextValidator()) {}

// The position argument is not used; the base is created at the default position.
TextWithUnitCtrl::TextWithUnitCtrl(wxWindow* parent, wxWindowID id, const wxString& value, const wxString& unit,
                                   const PropertyMap& properties, const wxPoint&, const wxSize& size, long style,
                                   const wxString& name)
    : PopupFieldCtrl(TextWithUnitEvents, properties, parent, id, wxDefaultPosition, size, style, wxDefaultValidator,
                     name),
      m_textValidator(new TextValidator()),
      m_unitBackgroundColour(*wxWHITE),
      m_unitTextColour(*wxBLACK)
{
    // The base method is called directly because SetUnit below updates the tool tip and repaints
    // once, when both label and unit are set.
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

// This only stores the property. Limits are read again for each edit, but a number's label is
// formatted in SetValue, so a changed precision or hexadecimal flag shows with the next value.
bool TextWithUnitCtrl::SetProperty(const wxString& key, const lm::Variant& value, PropertyMap::SetMode mode)
{
    return MutableProperties().Set(key, value, mode);
}

TextValidator* TextWithUnitCtrl::GetValueValidator()
{
    return m_textValidator.get();
}

// Puts the limits, if there are any, after the help text property. A property of another type than
// string counts as no help text.
wxString TextWithUnitCtrl::JoinHelpText(const wxString& limits) const
{
    wxString help;
    if (GetProperties().GetType(KeyHelpText) == lm::Variant::kString)
        help = GetProperties().GetString(KeyHelpText, wxString());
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

// Both forms are kept: the popup gets the plain unit, while painting and measuring use the padded
// text.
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

// The unit is painted with its own background field, so both must change together or the unit
// would keep the old colour behind it.
bool TextWithUnitCtrl::SetBackgroundColour(const wxColour& colour)
{
    m_unitBackgroundColour = colour;
    return PopupFieldCtrl::SetBackgroundColour(colour);
}

void TextWithUnitCtrl::UpdateToolTip()
{
    const wxString text = GetLabel() + m_unitText;
    const int textWidth = lmx::GetTextExtent(this, text).GetWidth();
    // The tip appears once the text needs more than 90 percent of the width: a control 200 wide
    // shows it from a text width of 181. An unchanged tip is not set again.
    if (GetSize().GetWidth() * 90 / 100 < textWidth) {
        if (GetToolTipText() != text)
            SetToolTip(text);
    } else {
        UnsetToolTip();
    }
}

// The text may be the current value, a pasted text or a single typed character. True says only
// that the popup was opened; what the user enters arrives through TakePopupAnswer.
bool TextWithUnitCtrl::ShowEditPopup(const wxString& text, bool selectAll)
{
    if (!BeginEdit())
        return false;
    TextEditWithUnitPopupWindow::Options options;
    options.value = text;
    options.unit = m_unit;
    options.helpText = GetEditHelpText();
    options.hasHelpText = !options.helpText.empty();
    options.selectAll = selectAll;
    m_editStartText = text;
    // The offset is the one DrawContent stored at its last run, so the popup lies over the painted
    // client area.
    const wxPoint origin = ClientToScreen(wxPoint(m_clientOriginX, m_clientOriginY));
    TextEditWithUnitPopupWindow::Popup(options, this, origin, GetClientSize(), *GetValueValidator(),
                                       wxT("lmxTextEditWithUnitPopupWindow"));
    return true;
}

void TextWithUnitCtrl::DescribeEvent(wxCommandEvent& event)
{
    event.SetEventObject(this);
}

wxString TextWithUnitCtrl::TextToCopy() const
{
    return GetLabel();
}

void TextWithUnitCtrl::OpenPopupOnDoubleClick()
{
    ShowEditPopup(GetEditText(), true);
}

// F2 edits the current text with everything selected. Pasted or typed text replaces the current
// one and opens unselected, so that further typing does not wipe it out.
void TextWithUnitCtrl::HandleFieldKey(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    switch (key) {
    case KeyCtrlV: {
        const wxString text = ReadClipboardText();
        if (!text.empty())
            ShowEditPopup(text, false);
        else
            event.Skip();
        return;
    }
    case WXK_F2:
        ShowEditPopup(GetEditText(), true);
        return;
    default:
        break;
    }
    const wxChar c = TypedCharacter(event);
    // Keys that type no character are passed on, so that other handlers can still use them.
    if (!c) {
        event.Skip();
        return;
    }
    // A character the validator refuses is swallowed: no popup opens and the event is not skipped.
    // For numbers, GetValueValidator first applies the current properties, so the test follows
    // them.
    if (GetValueValidator()->IsValidChar(c))
        ShowEditPopup(wxString(c), false);
}

// Draws value and unit as one right-aligned group. The two fonts may differ in height, so both
// texts are aligned at their lower edge: with client height 30, value height 16 and unit height
// 12, top is 7, the value starts at 7, the unit at 11, and both end at 23.
void TextWithUnitCtrl::DrawContent(wxDC& dc, const wxRect& client)
{
    const wxString label = GetLabel();
    dc.SetFont(GetFont());
    const int valueHeight = dc.GetTextExtent(wxT(" ")).GetHeight();
    const int valueWidth = dc.GetTextExtent(label).GetWidth();
    dc.SetFont(m_unitFont);
    const int unitHeight = dc.GetTextExtent(wxT(" ")).GetHeight();
    const int unitWidth = dc.GetTextExtent(m_unitText).GetWidth();

    const int lineHeight = std::max(unitHeight, valueHeight);
    const int top = (client.height - lineHeight) / 2;
    // In a client 100 wide, a unit of 20 and a value of 50 put the value at 30 and the unit at 80.
    // A value of 90 starts at 0, so its beginning stays visible and the unit is cut off instead.
    const int valueX = std::max(0, client.width - unitWidth - valueWidth);
    m_unitX = valueX + valueWidth;
    m_clientHeight = client.height;
    m_clientOriginX = client.x;
    m_clientOriginY = client.y;

    SetTextColours(dc, m_unitTextColour, m_unitBackgroundColour);
    dc.DrawText(m_unitText, m_unitX, top + lineHeight - unitHeight);

    dc.SetFont(GetFont());
    SetTextColours(dc, GetForegroundColour(), GetBackgroundColour());
    dc.DrawText(label, valueX, top + lineHeight - valueHeight);
}

// The virtual call makes the number kinds parse the text. For them false means that the text was
// no valid number or did not change the value.
bool TextWithUnitCtrl::TakePopupAnswer(const lm::Variant& value)
{
    return ApplyEditText(wxString(value.ToString()));
}

// ---------------------------------------------------------------------------

namespace {

// What the number kinds do differently, chosen by the type of their value.

// The double kind is created as asked; the integer kinds take their own id and
// the signed kind also its own size and style.
struct Creation {
    wxWindowID id;
    wxSize size;
    long style;
};

// The unnamed first argument only selects the overload by its type; its value is not read.
// InitialValue works the same way.
Creation CreationOf(double, wxWindowID id, const wxSize& size, long style)
{
    return {id, size, style};
}

Creation CreationOf(int, wxWindowID, const wxSize&, long)
{
    return {Int32WithUnitCtrl::DefaultId, wxDefaultSize, wxTE_PROCESS_ENTER};
}

Creation CreationOf(unsigned int, wxWindowID, const wxSize& size, long)
{
    return {UInt32WithUnitCtrl::DefaultId, size, 0};
}

// A double can mark "no value yet" with NaN; the integer kinds have no such value and start at 0.
double InitialValue(double)
{
    return std::numeric_limits<double>::quiet_NaN();
}

template <typename Integer>
Integer InitialValue(Integer)
{
    return 0;
}

double ReadLimit(const PropertyMap& props, const wxString& key, double defaultValue)
{
    return props.GetDouble(key, defaultValue);
}

int ReadLimit(const PropertyMap& props, const wxString& key, int defaultValue)
{
    return props.GetLong(key, defaultValue);
}

// The type of the default value selects the accessor. Unsigned limits need their own, because
// 4294967295 does not fit a signed 32-bit number.
unsigned int ReadLimit(const PropertyMap& props, const wxString& key, unsigned int defaultValue)
{
    return props.GetULong(key, defaultValue);
}

double ReadTolerable(const PropertyMap& props, double defaultValue)
{
    return props.GetDouble(KeyTolerable, defaultValue);
}

// Both integer kinds read the tolerable value as a signed number.
template <typename Integer>
Integer ReadTolerable(const PropertyMap& props, Integer defaultValue)
{
    // An unsigned default survives the way through the signed type: 3000000000 becomes -1294967296
    // and is cast back to 3000000000.
    return static_cast<Integer>(props.GetLong(KeyTolerable, static_cast<int32_t>(defaultValue)));
}

// SameValue reads the same two properties with the same defaults. Change both places together, or
// the popup and the control would compare with different tolerances.
void UpdateForm(TextValidatorDouble& validator, const PropertyMap& props)
{
    validator.SetEpsilons(props.GetDouble(KeyEpsilonRel, DBL_EPSILON), props.GetDouble(KeyEpsilonAbs, DBL_MIN));
}

template <typename IntegerValidator>
void UpdateForm(IntegerValidator& validator, const PropertyMap& props)
{
    validator.SetHexadecimal(props.GetBool(KeyHex, false));
}

wxString LimitsText(double min, double max, double tolerable, const wxString& unitText, const PropertyMap& props)
{
    return FormatDoubleLimits(unitText, min, max, tolerable, props.GetLong(KeyPrec, -1));
}

// The integer kinds do not pass their properties on, so the hexadecimal flag has no influence on
// how the limits are written.
wxString LimitsText(int min, int max, int tolerable, const wxString& unitText, const PropertyMap&)
{
    return FormatLongLimits(min, max, tolerable, unitText);
}

wxString LimitsText(unsigned int min, unsigned int max, unsigned int tolerable, const wxString& unitText,
                    const PropertyMap&)
{
    return FormatULongLimits(min, max, tolerable, unitText);
}

wxString FormatValue(double value, const PropertyMap& props)
{
    return FormatDouble(value, props.GetLong(KeyPrec, -1), -1, wxString(), wxT(" "), wxString(), wxString());
}

// In hexadecimal the signed kind shows its value sign-extended to 64 bits.
template <typename Integer>
wxString FormatValue(Integer value, const PropertyMap& props)
{
    // The step through int64_t extends the sign: an int of -1 gives sixteen F digits, while an
    // unsigned 4294967295 gives eight. The "prec" property serves as the digit count here.
    if (props.GetBool(KeyHex, false))
        return FormatHexWithSuffix(static_cast<uint64_t>(static_cast<int64_t>(value)), props.GetLong(KeyPrec, -1));
    return wxString(std::to_string(value));
}

// The popup opens with the automatic form of the double; the integer kinds
// open with what they show.
wxString EditTextOf(double value, const wxString&)
{
    // The "prec" property is left out on purpose of the edit text: a value shown rounded would
    // otherwise lose digits when it is edited.
    return FormatDoublePlain(value, -1, -1);
}

template <typename Integer>
wxString EditTextOf(Integer, const wxString& label)
{
    return label;
}

bool ParseValue(const wxString& text, const PropertyMap&, double& value)
{
    return text.ToDouble(&value);
}

// Display, edit text and parsing share one form, so that an edited hexadecimal
// text parses back. A decimal text is read with the popup validator's radix
// rule ("0x" hexadecimal, a leading 0 octal): the value stored is then the one
// the validator checked against the limits.
template <typename Integer>
bool ParseValue(const wxString& text, const PropertyMap& props, Integer& value)
{
    int64_t parsed = 0;
    // Base 0 lets the prefix decide: "10" gives 10, "010" gives 8 and "0x10" gives 16. With the
    // hexadecimal flag "10" gives 16.
    if (!ParseWholeInteger(text, props.GetBool(KeyHex, false) ? 16 : 0, parsed))
        return false;
    // The comparison is made in 64 bits, so -1 is refused for the unsigned kind instead of
    // wrapping to 4294967295.
    if (parsed < std::numeric_limits<Integer>::min() || parsed > std::numeric_limits<Integer>::max())
        return false;
    value = static_cast<Integer>(parsed);
    return true;
}

bool SameValue(double a, double b, const PropertyMap& props)
{
    return lm::AlmostEqual(a, b, props.GetDouble(KeyEpsilonRel, DBL_EPSILON), props.GetDouble(KeyEpsilonAbs, DBL_MIN));
}

template <typename Integer>
bool SameValue(Integer a, Integer b, const PropertyMap&)
{
    return a == b;
}

} // namespace

template <typename Value, typename Validator>
NumberWithUnitCtrl<Value, Validator>::NumberWithUnitCtrl()
    : m_value(InitialValue(Value())), m_validator(std::make_unique<Validator>())
{
}

// The value text only becomes the label and is not parsed. m_value keeps its initial value until
// SetValue runs, directly or through an accepted edit.
template <typename Value, typename Validator>
NumberWithUnitCtrl<Value, Validator>::NumberWithUnitCtrl(wxWindow* parent, wxWindowID id, const wxString& value,
                                                         const wxString& unit, const PropertyMap& properties,
                                                         const wxPoint& position, const wxSize& size, long style,
                                                         const wxString& name)
    : TextWithUnitCtrl(parent, CreationOf(Value(), id, size, style).id, value, unit, properties, position,
                       CreationOf(Value(), id, size, style).size, CreationOf(Value(), id, size, style).style, name),
      m_value(InitialValue(Value())),
      m_validator(std::make_unique<Validator>())
{
}

template <typename Value, typename Validator>
NumberWithUnitCtrl<Value, Validator>::~NumberWithUnitCtrl() = default;

// Sets up the validator again on each call, because properties may have changed since the last
// edit. The control keeps ownership of the returned object.
template <typename Value, typename Validator>
TextValidator* NumberWithUnitCtrl<Value, Validator>::GetValueValidator()
{
    const PropertyMap& props = GetProperties();
    // The lower default is lowest(), since min() of a double is the smallest positive normal
    // number and would shut out zero and negative values.
    m_validator->SetRange(ReadLimit(props, KeyMin, std::numeric_limits<Value>::lowest()),
                          ReadLimit(props, KeyMax, std::numeric_limits<Value>::max()));
    // Without this test a missing property would set 0 as the tolerable value.
    if (props.HasKey(KeyTolerable))
        m_validator->SetTolerable(ReadTolerable(props, Value()));
    UpdateForm(*m_validator, props);
    return m_validator.get();
}

template <typename Value, typename Validator>
wxString NumberWithUnitCtrl<Value, Validator>::GetEditHelpText()
{
    const PropertyMap& props = GetProperties();
    const Value min = ReadLimit(props, KeyMin, std::numeric_limits<Value>::lowest());
    const Value max = ReadLimit(props, KeyMax, std::numeric_limits<Value>::max());
    // A missing tolerable value is passed as the minimum, which is a limit already.
    return JoinHelpText(LimitsText(min, max, ReadTolerable(props, min), GetUnitText(), props));
}

template <typename Value, typename Validator>
wxString NumberWithUnitCtrl<Value, Validator>::GetEditText()
{
    return EditTextOf(m_value, GetLabel());
}

template <typename Value, typename Validator>
bool NumberWithUnitCtrl<Value, Validator>::ApplyEditText(const wxString& text)
{
    Value parsed = 0;
    // Numbers are compared, not texts: in decimal mode "0x10" entered over 16 changes nothing. The
    // label stays as it is when the text is rejected or the value is the same.
    if (!ParseValue(text, GetProperties(), parsed) || SameValue(parsed, m_value, GetProperties()))
        return false;
    SetValue(parsed);
    return true;
}

// Stores the value without checking it against the limits, then rebuilds the label, which also
// updates the tool tip and repaints.
template <typename Value, typename Validator>
void NumberWithUnitCtrl<Value, Validator>::SetValue(Value value)
{
    m_value = value;
    SetLabel(FormatValue(value, GetProperties()));
}

// The template's methods are defined only in this source file, so another number kind needs an
// instantiation here besides its overloads above.
template class NumberWithUnitCtrl<double, TextValidatorDouble>;
template class NumberWithUnitCtrl<int, TextValidatorInt>;
template class NumberWithUnitCtrl<unsigned int, TextValidatorUnsignedInt>;

// The three tables add no handlers; they only chain to the one of TextWithUnitCtrl, which is also
// named as the base for run-time class information in place of the template.
wxBEGIN_EVENT_TABLE(DoubleWithUnitCtrl, TextWithUnitCtrl)
wxEND_EVENT_TABLE()
wxIMPLEMENT_DYNAMIC_CLASS(DoubleWithUnitCtrl, TextWithUnitCtrl);

wxBEGIN_EVENT_TABLE(Int32WithUnitCtrl, TextWithUnitCtrl)
wxEND_EVENT_TABLE()
wxIMPLEMENT_DYNAMIC_CLASS(Int32WithUnitCtrl, TextWithUnitCtrl);

wxBEGIN_EVENT_TABLE(UInt32WithUnitCtrl, TextWithUnitCtrl)
wxEND_EVENT_TABLE()
wxIMPLEMENT_DYNAMIC_CLASS(UInt32WithUnitCtrl, TextWithUnitCtrl);

} // namespace lmx
