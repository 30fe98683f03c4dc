/*
 * Turns an attribute map into a panel's colours, size and position, and runs the drag of its value
 * id. The free functions do the arithmetic on the attributes, and the class applies the results in
 * screen coordinates, which lets a container pass an origin without knowing the item's parent.
 * ApplyScale resizes before it places, because the anchor offset depends on the item's size.
 * GetAnchorOrigin reverses PlaceByAnchor. A drag runs to its end inside OnDragStart, and one from
 * the side bar that ends nowhere is reported to the parent by a posted event.
 */
#include "src/cockpit/controlitem.h"

#include "src/cockpit/controlitemscaling.h"
#include "src/comm/zspvalueids.h"
#include "src/documents/documentkeys.h"
#include "src/documents/inverterdocument.h"
#include "src/params/inverterparameterobjectvector.h"

#include "common.wx/lmxwindowpos.h"

#include <wx/dcclient.h>
#include <wx/dnd.h>

#include <algorithm>
#include <cmath>

wxDEFINE_EVENT(cockpitEVT_ITEM_DROPPED_OUTSIDE, wxCommandEvent);

wxIMPLEMENT_CLASS(ControlItem, wxPanel);

wxBEGIN_EVENT_TABLE(ControlItem, wxPanel)
    EVT_COMMAND(wxID_ANY, lmxEVT_DRAG_START, ControlItem::OnDragStart)
wxEND_EVENT_TABLE()

namespace controlitem {

namespace {

bool Holds(const wxString& text, const wxChar* word)
{
    return text.Contains(word);
}

int Scaled(int32_t value, double scale)
{
    // At scale 1.0 a value of 40000 becomes 32767 and -40000 becomes -32767.
    return std::clamp(TruncateToInt(value * scale), -kLargestExtent, kLargestExtent);
}

} // namespace

// For x = 100, y = 50, scale 2 and a 40 × 20 item the unshifted point is (200, 100). Anchor
// "center" gives (180, 90), "bottom center" (180, 80), "right center" (160, 90), "bottom right"
// (160, 80), and an empty anchor leaves (200, 100).
wxPoint AnchoredPosition(const lmx::PropertyMap& attributes, double scale, const wxSize& size)
{
    const int w = size.x;
    const int h = size.y;
    int x = Scaled(attributes.GetLong(wxT("x"), 0), scale);
    int y = Scaled(attributes.GetLong(wxT("y"), 0), scale);
    const wxString anchor = attributes.GetString(wxT("anchor"), wxString());
    if (anchor == wxT("center"))
        return wxPoint(x - w / 2, y - h / 2);
    // Next to another word, "center" applies to the axis that word leaves open: across for top and
    // bottom, down for left and right. The words are searched for as substrings, so their order
    // and separators don't matter; "bottom" wins over "top" and "right" over "left".
    const bool center = Holds(anchor, wxT("center"));
    if (Holds(anchor, wxT("bottom"))) {
        y -= h;
        if (center)
            x -= w / 2;
    } else if (Holds(anchor, wxT("top")) && center) {
        x -= w / 2;
    }
    if (Holds(anchor, wxT("right"))) {
        x -= w;
        if (center)
            y -= h / 2;
    } else if (Holds(anchor, wxT("left")) && center) {
        y -= h / 2;
    }
    return wxPoint(x, y);
}

bool ScaledSize(const lmx::PropertyMap& attributes, double scale, wxSize& size)
{
    // The size is left untouched here, so callers may use it only when the result is true.
    if (attributes.GetString(wxT("scaling"), wxString()) == wxT("no"))
        return false;
    // A missing width or height counts as 0.
    size = wxSize(Scaled(attributes.GetLong(wxT("width"), 0), scale), Scaled(attributes.GetLong(wxT("height"), 0), scale));
    return true;
}

wxString BackgroundMode(const lmx::PropertyMap& attributes)
{
    return attributes.GetStringStrict(wxT("background"), wxT("inherit"));
}

bool IsManualControlId(lmx::ParameterId id)
{
    return InverterParameterObjectVector::IdGroup(id) == documentkeys::kGroupControl;
}

} // namespace controlitem

ControlItem::ControlItem(const lmx::PropertyMap& attributes, InverterDocument* doc, wxWindow* parent, wxWindowID id,
                         const wxPoint& pos, const wxSize& size, long style, const wxString& name)
    : wxPanel(parent, id, pos, size, style | wxTAB_TRAVERSAL, name),
      m_attributes(attributes),
      m_parameterId(attributes.GetULong(wxT("paramobjid"), 0)),
      m_needsRequest(ZSP::NeedsValueRequest(m_parameterId)),
      m_document(doc),
      m_dragMonitor(this)
{
    ApplyBackground();
    // Mouse events on a child window don't travel up to its parent, so a derived kind has to add
    // its own child windows as well.
    AddDragWindow(this);
}

ControlItem::~ControlItem()
{
    // Child windows still attached are destroyed later, by the wxWindow destructor, so the monitor
    // lets go of them while they exist. Leaving the document's lists keeps it from notifying a
    // destroyed item.
    m_dragMonitor.RemoveAllWindows();
    if (m_document)
        m_document->UnregisterListener(this);
    m_document = nullptr;
}

void ControlItem::ApplyBackground()
{
    const wxString mode = controlitem::BackgroundMode(m_attributes);
    wxWindow* parent = GetParent();
    if (mode == wxT("inherit") || mode == wxT("transparent")) {
        // The parent's colours are copied once; a later change of the parent's colours does not
        // reach the item through this code.
        SetBackgroundColour(parent->GetBackgroundColour());
        SetForegroundColour(parent->GetForegroundColour());
        // With wxBG_STYLE_PAINT the system doesn't erase the background, so a transparent item has
        // to draw its whole area in its paint handler.
        SetBackgroundStyle(mode == wxT("inherit") ? wxBG_STYLE_SYSTEM : wxBG_STYLE_PAINT);
        return;
    }
    // Other text is read as a colour name or specification; if wxColour can't parse it, the panel
    // keeps its default colour.
    const wxColour colour(mode);
    if (colour.IsOk())
        SetBackgroundColour(colour);
}

void ControlItem::GetControlValue(lm::Variant& value) const
{
    value = lm::Variant();
}

void ControlItem::UpdateFromParameter(const lm::Variant&) {}

void ControlItem::RequestValue()
{
    if (m_needsRequest && m_document)
        m_document->RequestValue(m_parameterId);
}

void ControlItem::SetDocument(InverterDocument* doc)
{
    // The old document is reachable only through m_document, so the item leaves it before the
    // pointer changes. This happens even when the same document is passed again, so a listening
    // kind must register after each call.
    if (m_document)
        m_document->UnregisterListener(this);
    m_document = doc;
}

lmx::ParameterId ControlItem::GetValueId() const
{
    // Read from the attributes on each call, so a change made through GetAttributes takes effect
    // at once.
    return m_attributes.GetULong(wxT("valueid"), 0);
}

bool ControlItem::IsTransparent() const
{
    return controlitem::BackgroundMode(m_attributes) == wxT("transparent");
}

int ControlItem::GetValueTextWidth()
{
    // Measured in the item's current font, so the width changes with the font.
    return lmx::GetTextExtent(this, wxT("88.888 ")).x;
}

int ControlItem::GetLabelTextWidth()
{
    return lmx::GetTextExtent(this, wxT("MMMMMMMMM")).x;
}

void ControlItem::AddDragWindow(wxWindow* window)
{
    if (!m_dragMonitor.HasWindow(window))
        m_dragMonitor.AddWindow(window);
}

void ControlItem::ApplyScale(double scale, int originX, int originY)
{
    wxSize size;
    if (controlitem::ScaledSize(m_attributes, scale, size))
        SetSize(size);
    PlaceByAnchor(scale, originX, originY);
}

void ControlItem::PlaceByAnchor(double scale, int originX, int originY)
{
    const wxPoint offset = controlitem::AnchoredPosition(m_attributes, scale, GetSize());
    const wxPoint screen(originX + offset.x, originY + offset.y);
    // Move expects coordinates relative to the parent; an item without a parent is placed by the
    // screen point itself.
    Move(GetParent() ? GetParent()->ScreenToClient(screen) : screen);
}

wxPoint ControlItem::GetAnchorOrigin(double scale)
{
    const wxPoint screen = GetParent() ? GetParent()->ClientToScreen(GetPosition()) : GetPosition();
    const wxPoint offset = controlitem::AnchoredPosition(m_attributes, scale, GetSize());
    // An item at screen (300, 200) with an offset of (180, 90) has its origin at (120, 110). The
    // result fits PlaceByAnchor only for the same scale and item size.
    return screen - offset;
}

void ControlItem::DrawSelectionFrame()
{
    DrawMark(wxPen(*wxBLUE, 1, wxPENSTYLE_DOT), *wxTRANSPARENT_BRUSH);
}

void ControlItem::DrawHatching()
{
    DrawMark(wxPen(*wxRED, 1, wxPENSTYLE_SOLID), wxBrush(*wxRED, wxBRUSHSTYLE_BDIAGONAL_HATCH));
}

void ControlItem::DrawMark(const wxPen& pen, const wxBrush& brush)
{
    // Draws straight onto the window outside a paint event, and nothing records the mark, so it
    // has to be drawn again after each repaint.
    wxClientDC dc(this);
    dc.SetPen(pen);
    dc.SetBrush(brush);
    dc.DrawRectangle(wxPoint(0, 0), GetClientSize());
    dc.SetPen(wxNullPen);
    dc.SetBrush(wxNullBrush);
}

wxDragResult ControlItem::RunDrag(lmx::DataObjectZSPNativeID& data, int flags)
{
    wxDropSource source(data, this);
    return source.DoDragDrop(flags);
}

void ControlItem::OnDragStart(wxCommandEvent&)
{
    const lmx::ParameterId valueId = GetValueId();
    if (valueId == 0 || valueId == controlitem::kNoDragId)
        return;
    // An item without a "layout" text counts as "left", hence not as a side bar item. The side bar
    // offers a move by default, other places only a copy.
    const bool fromSideBar = m_attributes.GetStringStrict(wxT("layout"), wxT("left")) == wxT("sidebar");
    // DoDragDrop returns only when the drag is over but handles events meanwhile; the flag lets
    // code that runs during that time recognise the dragged item.
    m_dragging = true;
    lmx::DataObjectZSPNativeID data(valueId);
    const wxDragResult result = RunDrag(data, fromSideBar ? wxDrag_DefaultMove : wxDrag_CopyOnly);
    m_dragging = false;
    Refresh();
    Update();
    // Only the side bar's own items leave it when dropped nowhere; an item of a
    // screen or frame stays where it is.
    if (result == wxDragNone && fromSideBar && GetParent()) {
        // Posted rather than processed at once, so the parent's handler runs after this method has
        // returned and the item is no longer in use here. Only wxDragNone leads here; wxDragCancel
        // posts nothing.
        wxCommandEvent dropped(cockpitEVT_ITEM_DROPPED_OUTSIDE, static_cast<int>(valueId));
        dropped.SetEventObject(this);
        wxPostEvent(GetParent(), dropped);
    }
}
