/*
 * Shows a fixed label or one property of a parameter in a static text and sizes the item to it.
 * The constructor decides which: a label with the parameter prefix is parsed into an id and a key,
 * checked against the document and registered for changes. Each notification leads to UpdateText,
 * which formats the value and, when the text differs, refits the item around its anchor with the
 * scale that ApplyScale stored last.
 */
#include "src/cockpit/controlitemtext.h"

#include "src/cockpit/controlitemfactory.h"
#include "src/cockpit/controlitemscaling.h"
#include "src/documents/errortexts.h"
#include "src/documents/inverterdocument.h"

#include "common.wx/lmxled.h"
#include "common.wx/lmxnumberformat.h"
#include "common.wx/lmxparameterkeys.h"
#include "common.wx/lmxrestext.h"

#include <wx/sizer.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

wxIMPLEMENT_CLASS(ControlItemText, ControlItem);

// clang-format off
wxBEGIN_EVENT_TABLE(ControlItemText, ControlItem)
    EVT_TEXT_ENTER(ControlItemText::kNotificationId, ControlItemText::OnParameterChanged)
wxEND_EVENT_TABLE()
// clang-format on

namespace {

const wxChar* const kParameterPrefix = wxT("parameter:");

} // namespace

namespace controlitemtext {

// Splits at the first colon and leaves id and key untouched on failure. The number's own prefix
// chooses its base, so "0x10:unit" gives id 16 and key "unit", while "16" alone gives id 16 and
// key "value". A colon with nothing behind it gives an empty key.
bool ParseParameterReference(const wxString& rest, lmx::ParameterId& id, wxString& key)
{
    const wxString number = rest.BeforeFirst(wxT(':'));
    unsigned long value = 0;
    // Signs are refused before the conversion, which would accept "-1" and wrap it to a huge
    // number. The range test matters where unsigned long has 64 bits: 4294967296 would otherwise
    // be cut down to id 0.
    if (number.empty() || number.StartsWith(wxT("-")) || number.StartsWith(wxT("+")) ||
        !number.ToULong(&value, 0) || value > UINT32_MAX)
        return false;
    id = static_cast<lmx::ParameterId>(value);
    key = rest.Contains(wxT(":")) ? rest.AfterFirst(wxT(':')) : wxString(wxT("value"));
    return true;
}

} // namespace controlitemtext

ControlItemText::ControlItemText(const lmx::PropertyMap& attributes, InverterDocument* doc, wxWindow* parent,
                                 wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                                 const wxString& name)
    : ControlItem(attributes, doc, parent, id, pos, size, style, name)
{
    m_initialPointSize = GetFont().GetPointSize();
    const wxString label = lmx::ResolveResourceText(attributes.GetStringStrict(wxT("label"), wxString()));
    // The prefix is looked for after the text resource is resolved, so a translated text may
    // itself be a parameter reference.
    if (label.StartsWith(kParameterPrefix)) {
        wxString key;
        lmx::ParameterId shownId = 0;
        if (!controlitemtext::ParseParameterReference(label.Mid(wxStrlen(kParameterPrefix)), shownId, key)) {
            SetInvalidLabel(label);
            return;
        }
        // Without a document the reference cannot be checked, so the item gets no text window and
        // is not marked created.
        if (!doc)
            return;
        if (!doc->HasProperty(shownId, key)) {
            SetInvalidLabel(label);
            return;
        }
        m_shownId = shownId;
        m_shownKey = key;
    } else if (label.empty()) {
        SetInvalidLabel(label);
        return;
    }
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    // A parameter item starts with the raw reference as its label; UpdateText below replaces it
    // once font and sizer are in place.
    m_text = new lmx::TransparentStaticText(this, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, 0,
                                            wxT("staticText"));
    sizer->Add(m_text, 0, 0, 0);
    // The font has to be set before the sizer fits the item, because the fit measures the text in
    // that font.
    ApplyFont();
    SetSizerAndFit(sizer);
    Layout();
    if (doc && m_shownId != 0) {
        doc->RegisterListener(this, kNotificationId, m_shownId);
        UpdateText();
    }
    SetCreated();
}

void ControlItemText::SetInvalidLabel(const wxString& label)
{
    // When the text table has no such entry, the message falls back to the bare code followed by
    // the label.
    const lmx::ResText* text = FindApplicationText(wxT("E1006"));
    SetErrorText(text ? text->Format(wxT("Text"), wxT("label"), label) : wxString(wxT("E1006 ")) + label);
}

void ControlItemText::ApplyFont()
{
    const lmx::PropertyMap& attributes = GetAttributes();
    wxFont font = m_text->GetFont();
    const wxString face = attributes.GetString(wxT("fontface"), wxString());
    if (!face.empty())
        font.SetFaceName(face);
    // Zero, a negative number or a missing attribute keeps the font's own size; a larger number is
    // only capped.
    const int32_t pointSize = attributes.GetLong(wxT("fontsize"), 0);
    if (pointSize > 0)
        font.SetPointSize(static_cast<int>(std::min<double>(pointSize, controlitem::kLargestPointSize)));
    // The words are compared exactly: any other spelling keeps the font's own.
    const wxString weight = attributes.GetString(wxT("fontweight"), wxString());
    if (weight == wxT("normal"))
        font.SetWeight(wxFONTWEIGHT_NORMAL);
    else if (weight == wxT("light"))
        font.SetWeight(wxFONTWEIGHT_LIGHT);
    else if (weight == wxT("bold"))
        font.SetWeight(wxFONTWEIGHT_BOLD);
    const wxString fontStyle = attributes.GetString(wxT("fontstyle"), wxString());
    if (fontStyle == wxT("normal"))
        font.SetStyle(wxFONTSTYLE_NORMAL);
    else if (fontStyle == wxT("italic"))
        font.SetStyle(wxFONTSTYLE_ITALIC);
    m_text->SetFont(font);
}

wxString ControlItemText::GetShownText() const
{
    return m_text ? m_text->GetLabel() : wxString();
}

// A whole-number value names its unit as a fractional one does: "400" alone
// does not say volts. Flags, value-table numbers and other keys stay bare.
bool ControlItemText::ShowsUnitOfWholeNumber(const InverterDocument& doc, const lm::Variant& value) const
{
    const bool wholeNumber = value.GetKind() == lm::Variant::kKindSigned || value.GetKind() == lm::Variant::kKindUnsigned;
    return wholeNumber && value.GetType() != lm::Variant::kBool && m_shownKey == lmx::kKeyValue &&
           !doc.HasProperty(m_shownId, lmx::kKeyValueTable);
}

void ControlItemText::UpdateText()
{
    InverterDocument* doc = GetDocument();
    if (!doc || m_shownId == 0 || !m_text)
        return;
    const lm::Variant value = doc->GetPropertyValue(m_shownId, m_shownKey, lm::Variant());
    const wxString unit = doc->GetPropertyText(m_shownId, lmx::kKeyUnit, wxString());
    wxString text;
    if (value.GetKind() == lm::Variant::kKindFloating) {
        // The precision is the parameter's own, with -1 passed when it has none; the unit is
        // joined on by the formatter.
        text = lmx::FormatDouble(doc->GetPropertyDouble(m_shownId, m_shownKey, 0.0),
                                 doc->GetPropertyLong(m_shownId, wxT("prec"), -1), -1, unit, wxT(" "), wxT(" "),
                                 wxString());
    } else {
        // The document's own text serves every value that is not floating. An integer 400 with the
        // unit V becomes "400 V", and an empty unit adds no trailing space.
        text = doc->GetPropertyText(m_shownId, m_shownKey, wxString());
        if (!unit.empty() && ShowsUnitOfWholeNumber(*doc, value))
            text += wxT(" ") + unit;
    }
    // A notification that brings the same text ends here and spares the refit and the move.
    if (m_text->GetLabel() == text)
        return;
    // Has to be read before the new label changes the item's size; PlaceByAnchor then puts the
    // resized item around the same point.
    const wxPoint origin = GetAnchorOrigin(m_lastScale);
    m_text->SetLabel(text);
    FitToText();
    SetSize(m_text->GetSize());
    PlaceByAnchor(m_lastScale, origin.x, origin.y);
}

void ControlItemText::FitToText()
{
    if (wxSizer* sizer = GetSizer()) {
        // Drops the minimum size left by the previous fit, so that a shorter text can shrink the
        // item again.
        SetMinSize(wxDefaultSize);
        sizer->SetSizeHints(this);
    }
    Layout();
}

void ControlItemText::ApplyScale(double scale, int originX, int originY)
{
    const wxSize size = GetSize();
    if (size.x <= 0 || size.y <= 0)
        return;
    if (GetAttributes().GetString(wxT("scaling"), wxString()) != wxT("no") && m_text) {
        wxFont font = m_text->GetFont();
        const double pointSize = GetAttributes().GetLong(wxT("fontsize"), m_initialPointSize);
        // Adding 0.5 before cutting the fraction rounds to the nearest point. Without a font size
        // attribute and with 10 points at construction, a scale of 1.25 gives 13. A scale of 0.5
        // gives 5, which the floor of 7 then replaces.
        double scaled = std::trunc(pointSize * scale + 0.5);
        const double floor = 0.7 * m_initialPointSize;
        if (floor > scaled)
            scaled = std::trunc(floor);
        // A size from the file that no font has is held to one that can be cast and drawn.
        font.SetPointSize(static_cast<int>(std::clamp(scaled, 1.0, controlitem::kLargestPointSize)));
        m_text->SetFont(font);
        FitToText();
    }
    // Stored even when the font was left alone, since UpdateText needs it to find and restore the
    // anchor.
    m_lastScale = scale;
    PlaceByAnchor(scale, originX, originY);
}

void ControlItemText::OnParameterChanged(wxCommandEvent&)
{
    UpdateText();
}

namespace {
const ControlItemFactoryWithStyle<ControlItemText, wxTRANSPARENT_WINDOW> g_textFactory(wxT("Text"));
} // namespace
