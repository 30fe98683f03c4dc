// A cockpit screen: the background picture of a screen file with the control
// items it lists placed on it, scaled to the room its host window gives.
#pragma once

#include "src/kit/mainpanel.h"

#include <wx/bitmap.h>
#include <wx/image.h>

#include <vector>

class ControlItem;
class wxScrolledWindow;

namespace schematic {
struct Control;
}

class SchematicMainPanel : public MainPanel {
public:
    // The menu commands the panel answers.
    static constexpr int kReloadId = 6001;
    static constexpr int kGridId = 6002;
    static constexpr int kFixedScaleId = 6003;
    // A control lying on an earlier item becomes that item's child, down to
    // this many items deep; deeper, it goes on the nearest item above that
    // may still take it (or the panel). Every idle pass sends each window an
    // update event that climbs through all its parents: a chain of items each
    // on the one before (a row of texts) would cost the square of its length
    // at every pass, and keep the program busy.
    static constexpr size_t kMaxNesting = 8;

    // schematicFile is relative to the program's data folder ("schematics/cockpit.xml");
    // an empty name gives an empty screen.
    SchematicMainPanel(const wxString& schematicFile, InverterDocument* doc, wxWindow* parent,
                       wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                       const wxSize& size = wxDefaultSize, long style = 0,
                       const wxString& name = wxT("SchematicMainPanel"));
    // Creation by class name: builds no window.
    SchematicMainPanel() = default;

    void RequestValues() override;
    void SetDocument(InverterDocument* doc) override;
    wxWindow* GetHostWindow() override;
    // The host goes, and the panel with it: no empty host is left behind.
    bool Destroy() override;
    bool NeedsUpdate() const override { return m_needsUpdate; }

    const wxString& GetSchematicFile() const { return m_givenFile; }
    const wxString& GetLoadedFile() const { return m_loadedFile; }
    const std::vector<ControlItem*>& GetItems() const { return m_items; }
    double GetScale() const { return m_scale; }
    bool IsGridShown() const { return m_grid; }
    bool IsScaleFixed() const { return m_fixedScale; }
    bool HasPicture() const { return m_picture.IsOk(); }

    // Fits picture and items to the host window's size (only with automatic scaling).
    void Rescale();

private:
    void LoadSchematic();
    void CreateControls(const std::vector<schematic::Control>& controls);
    void CreateControl(const schematic::Control& control);
    // The index of the item a control at the position goes on; the count of items for the panel.
    size_t ChooseParent(const wxPoint& position) const;
    void DestroyItems();
    void ShowInvalidControl(const wxString& type, const wxString& reason);

    void OnPaint(wxPaintEvent& event);
    void OnHostSize(wxSizeEvent& event);
    void OnReload(wxCommandEvent& event);
    void OnGrid(wxCommandEvent& event);
    void OnFixedScale(wxCommandEvent& event);
    void OnContextMenu(wxContextMenuEvent& event);

    wxScrolledWindow* m_host = nullptr;
    wxString m_givenFile;
    wxString m_loadedFile;
    std::vector<ControlItem*> m_items;
    // Where each item was placed, in the panel's coordinates at the scale it was made at.
    std::vector<wxRect> m_itemAreas;
    // How many items deep each item lies (1: on the panel).
    std::vector<size_t> m_itemDepths;
    bool m_needsUpdate = false;
    wxImage m_picture;
    // The picture as drawn, made once for each scale rather than at every paint.
    wxBitmap m_scaledPicture;
    bool m_autoScale = false;
    double m_scale = 1.0;
    double m_minScale = 0.5;
    double m_maxScale = 2.0;
    bool m_grid = false;
    wxColour m_gridColour{96, 96, 96};
    bool m_fixedScale = false;

    wxDECLARE_DYNAMIC_CLASS(SchematicMainPanel);
    wxDECLARE_EVENT_TABLE();
};
