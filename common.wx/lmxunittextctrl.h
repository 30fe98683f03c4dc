// Flat fields that show one value followed by its unit and are edited in the
// value edit popup rather than in place. The base shows a text; three kinds
// keep a double, a signed or an unsigned 32-bit number and format it from
// their properties. Results reach the parent as queued command events.
#pragma once

#include "common.wx/lmxpopupfieldctrl.h"

#include <cstdint>
#include <memory>

namespace lmx {

class TextValidator;
class TextValidatorDouble;
class TextValidatorInt;
class TextValidatorUnsignedInt;

class TextWithUnitCtrl : public PopupFieldCtrl {
public:
    TextWithUnitCtrl();
    TextWithUnitCtrl(wxWindow* parent, wxWindowID id, const wxString& value, const wxString& unit,
                     const PropertyMap& properties, const wxPoint& position = wxDefaultPosition,
                     const wxSize& size = wxDefaultSize, long style = 0,
                     const wxString& name = wxT("TextWithUnitCtrl"));
    ~TextWithUnitCtrl() override;

    virtual bool SetProperty(const wxString& key, const lm::Variant& value, PropertyMap::SetMode mode);
    // Brought up to date from the current properties; owned by the control.
    virtual TextValidator* GetValueValidator();
    virtual wxString GetEditHelpText();
    // The text the popup opens with on double-click and F2.
    virtual wxString GetEditText();
    // Takes a confirmed text; true when the value changed.
    virtual bool ApplyEditText(const wxString& text);

    void SetLabel(const wxString& text) override;
    void SetUnit(const wxString& unit);
    void SetLabelAndUnit(const wxString& text, const wxString& unit);
    void SetUnitFont(const wxFont& font);
    void SetUnitTextColour(const wxColour& colour);
    bool SetBackgroundColour(const wxColour& colour) override;

    // Opens the value edit popup over the control; false when read-only.
    bool ShowEditPopup(const wxString& text, bool selectAll);

    const wxString& GetUnit() const { return m_unit; }
    const wxString& GetUnitText() const { return m_unitText; }
    const wxString& GetEditStartText() const { return m_editStartText; }

protected:
    // "helptext", then the limits text on a line of its own.
    wxString JoinHelpText(const wxString& limits) const;

    void DescribeEvent(wxCommandEvent& event) override;
    wxString TextToCopy() const override;
    void OpenPopupOnDoubleClick() override;
    void HandleFieldKey(wxKeyEvent& event) override;
    bool TakePopupAnswer(const lm::Variant& value) override;
    void DrawContent(wxDC& dc, const wxRect& client) override;

private:
    void UpdateToolTip();

    wxString m_editStartText;
    wxString m_unit;
    wxString m_unitText;
    std::unique_ptr<TextValidator> m_textValidator;
    wxColour m_unitBackgroundColour;
    wxColour m_unitTextColour;
    wxFont m_unitFont;
    int32_t m_unitX = 0;
    int32_t m_clientHeight = 0;
    int32_t m_clientOriginX = 0;
    int32_t m_clientOriginY = 0;

    wxDECLARE_DYNAMIC_CLASS(TextWithUnitCtrl);
};

// The three number kinds: a value of their type, shown as formatted from the
// properties, and a validator of their own type that the properties bring up to
// date. Value is double, int or unsigned int.
template <typename Value, typename Validator>
class NumberWithUnitCtrl : public TextWithUnitCtrl {
public:
    NumberWithUnitCtrl();
    // The signed kind uses none of id, size and style given, the unsigned kind
    // neither id nor style: both always take their own.
    NumberWithUnitCtrl(wxWindow* parent, wxWindowID id, const wxString& value, const wxString& unit,
                       const PropertyMap& properties, const wxPoint& position = wxDefaultPosition,
                       const wxSize& size = wxDefaultSize, long style = 0,
                       const wxString& name = wxT("TextWithUnitCtrl"));
    ~NumberWithUnitCtrl() override;

    TextValidator* GetValueValidator() override;
    wxString GetEditHelpText() override;
    wxString GetEditText() override;
    bool ApplyEditText(const wxString& text) override;

    void SetValue(Value value);
    Value GetValue() const { return m_value; }

private:
    Value m_value;
    std::unique_ptr<Validator> m_validator;
};

extern template class NumberWithUnitCtrl<double, TextValidatorDouble>;
extern template class NumberWithUnitCtrl<int, TextValidatorInt>;
extern template class NumberWithUnitCtrl<unsigned int, TextValidatorUnsignedInt>;

// Its value is NaN until one is set.
class DoubleWithUnitCtrl : public NumberWithUnitCtrl<double, TextValidatorDouble> {
public:
    using NumberWithUnitCtrl::NumberWithUnitCtrl;

private:
    wxDECLARE_DYNAMIC_CLASS(DoubleWithUnitCtrl);
    wxDECLARE_EVENT_TABLE();
};

class Int32WithUnitCtrl : public NumberWithUnitCtrl<int, TextValidatorInt> {
public:
    enum : int { DefaultId = 6049 };
    using NumberWithUnitCtrl::NumberWithUnitCtrl;

private:
    wxDECLARE_DYNAMIC_CLASS(Int32WithUnitCtrl);
    wxDECLARE_EVENT_TABLE();
};

class UInt32WithUnitCtrl : public NumberWithUnitCtrl<unsigned int, TextValidatorUnsignedInt> {
public:
    enum : int { DefaultId = 6057 };
    using NumberWithUnitCtrl::NumberWithUnitCtrl;

private:
    wxDECLARE_DYNAMIC_CLASS(UInt32WithUnitCtrl);
    wxDECLARE_EVENT_TABLE();
};

// The unit as drawn: " unit ", " [unit] " when it begins with a digit, " " without unit.
wxString MakeUnitText(const wxString& unit);
// The hexadecimal form of the integer kinds: upper-case digits, zero-padded to
// digits (< 0: no padding), then "h".
wxString FormatHexWithSuffix(uint64_t bits, int digits);
// Parses a whole text as an integer in the base. Base 16 takes the hexadecimal
// form of ParseHexadecimalBits and gives the 64-bit pattern as a signed number.
bool ParseWholeInteger(const wxString& text, int base, int64_t& value);

} // namespace lmx

wxDECLARE_EVENT(lmxEVT_TEXT_WITH_UNIT_EDIT_STARTED, wxCommandEvent);
wxDECLARE_EVENT(lmxEVT_TEXT_WITH_UNIT_CHANGED, wxCommandEvent);
wxDECLARE_EVENT(lmxEVT_TEXT_WITH_UNIT_CONFIRMED, wxCommandEvent);
wxDECLARE_EVENT(lmxEVT_TEXT_WITH_UNIT_CANCELLED, wxCommandEvent);
