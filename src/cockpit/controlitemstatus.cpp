/*
 * Shows the drive's state in a read-only field as large as the item. The constructor fixes the
 * parameter to the state word, makes the field and registers for changes; a notification or a new
 * document then leads to ShowState, which lets the document write into the field. Scaling works
 * from the sizes taken at construction.
 */
#include "src/cockpit/controlitemstatus.h"

#include "src/cockpit/controlitemfactory.h"
#include "src/cockpit/controlitemscaling.h"
#include "src/documents/inverterdocument.h"

#include <wx/textctrl.h>

namespace {

constexpr double kFontFloor = 0.8;

} // namespace

wxIMPLEMENT_CLASS(ControlItemStatus, ControlItem);

ControlItemStatus::ControlItemStatus(const lmx::PropertyMap& attributes, InverterDocument* doc, wxWindow* parent,
                                     wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                                     const wxString& name)
    : ControlItem(attributes, doc, parent, id, controlitem::PlacedPosition(attributes, pos),
                  controlitem::PlacedSize(attributes, size), style, name),
      m_initialPointSize(GetFont().GetPointSize()),
      m_initialSize(GetSize())
{
    if (!GetDocument()) {
        controlitem::CheckDocumentAndParameter(*this, kStateWordId);
        return;
    }
    // The item shows the state word whatever "paramobjid" names.
    SetParameterId(kStateWordId);
    if (!controlitem::CheckDocumentAndParameter(*this, kStateWordId))
        return;
    m_text = new wxTextCtrl(this, wxID_ANY, wxString(), wxPoint(0, 0), GetSize(),
                            wxBORDER_NONE | wxTE_CENTRE | wxTE_READONLY, wxDefaultValidator, wxT("text"));
    // The field covers the whole item, so a drag begins on it and not on the item's own window.
    AddDragWindow(m_text);
    Bind(wxEVT_TEXT_ENTER, &ControlItemStatus::OnNotification, this, NotificationId);
    Register();
    ShowState();
    SetCreated();
}

void ControlItemStatus::Register()
{
    InverterDocument* doc = GetDocument();
    // SetDocument may pass null, and the field is missing when the constructor gave up early;
    // neither case registers a listener.
    if (doc && m_text)
        doc->RegisterListener(this, NotificationId, kStateWordId);
}

void ControlItemStatus::SetDocument(InverterDocument* doc)
{
    // The base class takes the new document first, since Register and ShowState both fetch it with
    // GetDocument.
    ControlItem::SetDocument(doc);
    Register();
    ShowState();
}

void ControlItemStatus::ShowState()
{
    InverterDocument* doc = GetDocument();
    if (doc && m_text && doc->ParameterExists(kStateWordId))
        doc->ShowActualState(m_text);
}

void ControlItemStatus::OnNotification(wxCommandEvent&)
{
    ShowState();
}

void ControlItemStatus::ApplyScale(double scale, int originX, int originY)
{
    // An item without area keeps its place too.
    const wxSize size = GetSize();
    if (size.x <= 0 || size.y <= 0)
        return;
    if (GetAttributes().GetString(wxT("scaling"), wxString()) != wxT("no") && m_text) {
        // Font and size start from their values at construction, not from the current ones, so
        // repeated scaling does not add up.
        const double base = GetAttributes().GetLong(wxT("fontsize"), m_initialPointSize);
        controlitem::ScaleFont(m_text, base, scale, m_initialPointSize, kFontFloor);
        const wxSize scaled = controlitem::ScaledSizeSingle(m_initialSize, scale);
        m_text->SetSize(scaled);
        SetSize(scaled);
    }
    // Runs with scaling switched off too: the item then keeps its size but still moves with the
    // screen.
    PlaceByAnchor(scale, originX, originY);
}

namespace {
const ControlItemFactoryOf<ControlItemStatus> g_statusFactory(wxT("Status"));
} // namespace
