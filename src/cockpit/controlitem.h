// The common base of every cockpit control item: a panel that shows or
// operates one value of a drive, built from a list of attributes. The base
// keeps the attributes, the parameter and the document, places and scales the
// item by its attributes, and lets the user drag the item's value id.
#pragma once

#include "common.wx/lmxdragdata.h"
#include "common.wx/lmxparameterobject.h"
#include "common.wx/lmxpropertymap.h"

#include <wx/dnd.h>
#include <wx/panel.h>

class InverterDocument;

// Posted to an item's parent when a drag of its value id ended where no
// target took it; the event's id is the value id.
wxDECLARE_EVENT(cockpitEVT_ITEM_DROPPED_OUTSIDE, wxCommandEvent);

namespace controlitem {

// Value ids that never start a drag: none, and the error word list.
constexpr lmx::ParameterId kNoDragId = 0x70077;

// Scaled sizes and positions are held within ±this many pixels (the X
// server's own limit), so a screen file cannot make them overflow.
constexpr int kLargestExtent = 32767;

// The item's position relative to its container's origin once the anchor
// point named by "anchor" lies at ("x", "y") × scale, for an item of the size.
wxPoint AnchoredPosition(const lmx::PropertyMap& attributes, double scale, const wxSize& size);
// The size a container's scale gives an item: "width" and "height" × scale,
// truncated; nothing when "scaling" is "no".
bool ScaledSize(const lmx::PropertyMap& attributes, double scale, wxSize& size);
// "background" counts only as text; anything else is "inherit".
wxString BackgroundMode(const lmx::PropertyMap& attributes);

// A manual-control value (group 13: the run command, set-points,
// stimulations): only a user's own action on its control item may write it.
bool IsManualControlId(lmx::ParameterId id);

} // namespace controlitem

// A scrolled list of control items (My Controls): an item whose size changed
// has the list lay out again.
class ControlItemList {
public:
    virtual void UpdateLayout() = 0;
    // Shows the end of the list.
    virtual void ScrollToEnd() = 0;

protected:
    ~ControlItemList() = default;
};

class ControlItem : public wxPanel {
public:
    ControlItem(const lmx::PropertyMap& attributes, InverterDocument* doc, wxWindow* parent, wxWindowID id,
                const wxPoint& pos, const wxSize& size, long style, const wxString& name);
    ~ControlItem() override;

    // The value the operator has set in the item; null in the base.
    virtual void GetControlValue(lm::Variant& value) const;
    // Shows the given value of the item's parameter; the base shows nothing.
    virtual void UpdateFromParameter(const lm::Variant& value);
    // Asks the document for the value when it has to come from the device.
    virtual void RequestValue();
    // Leaves the old document's lists; kinds that listen register with the new one.
    virtual void SetDocument(InverterDocument* doc);
    virtual bool IsSelectable() const { return true; }
    virtual bool NeedsUpdate() const { return true; }
    // Resizes for the container's scale (unless "scaling" is "no") and places by anchor.
    virtual void ApplyScale(double scale, int originX, int originY);
    virtual wxWindow* GetWindow() { return this; }

    const lmx::PropertyMap& GetAttributes() const { return m_attributes; }
    lmx::PropertyMap& GetAttributes() { return m_attributes; }
    InverterDocument* GetDocument() const { return m_document; }
    lmx::ParameterId GetParameterId() const { return m_parameterId; }
    lmx::ParameterId GetValueId() const;

    void SetErrorText(const wxString& text) { m_errorText = text; }
    wxString GetErrorText() const { return m_errorText; }
    void SetCreated() { m_created = true; }
    bool IsCreated() const { return m_created; }
    bool IsTransparent() const;
    bool IsDragging() const { return m_dragging; }

    // Widths that kinds give their value and label fields.
    int GetValueTextWidth();
    int GetLabelTextWidth();

    // A drag of the value id may start on this window too.
    void AddDragWindow(wxWindow* window);

    // origin in screen coordinates; the item's anchor point goes to origin + ("x", "y") × scale.
    void PlaceByAnchor(double scale, int originX, int originY);
    // The origin that PlaceByAnchor would need to put the item where it is now.
    wxPoint GetAnchorOrigin(double scale);

    // Marks containers draw over the item; a refresh removes them.
    void DrawSelectionFrame();
    void DrawHatching();

protected:
    // For kinds that always show one fixed parameter.
    void SetParameterId(lmx::ParameterId id) { m_parameterId = id; }
    // Runs the drag of the value id and returns how it ended.
    virtual wxDragResult RunDrag(lmx::DataObjectZSPNativeID& data, int flags);

private:
    void ApplyBackground();
    // A rectangle over the whole client area.
    void DrawMark(const wxPen& pen, const wxBrush& brush);
    void OnDragStart(wxCommandEvent& event);

    lmx::PropertyMap m_attributes;
    lmx::ParameterId m_parameterId;
    bool m_needsRequest;
    bool m_created = false;
    wxString m_errorText;
    InverterDocument* m_document;
    lmx::DragStartMonitor m_dragMonitor;
    bool m_dragging = false;

    wxDECLARE_CLASS(ControlItem);
    wxDECLARE_EVENT_TABLE();
};
