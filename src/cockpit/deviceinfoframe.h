// A drive's identification and information values as control items in two
// grids, one above the other, in a frame of their own.
#pragma once

#include "src/shell/inverterdocviewframe.h"

#include <vector>

class ControlItem;
class InverterDocument;
class wxGridSizer;
class wxPanel;

namespace deviceinfo {

// The parameter whose value is requested when the frame opens.
constexpr lmx::ParameterId kFirstRequestId = 0x40000;
// Shown only while its value is not 0.
constexpr lmx::ParameterId kOptionalInfoId = 0x700C1;
// Shown only for the vendor whose drives carry it.
constexpr lmx::ParameterId kVendorInfoId = 0x5000C;

// The upper grid's ids for the brand's vendor text; hasOptionalInfo adds 0x700C1.
std::vector<lmx::ParameterId> UpperIds(const wxString& vendor, bool hasOptionalInfo);
const std::vector<lmx::ParameterId>& LowerIds();

} // namespace deviceinfo

class DeviceInfoFrame : public InverterDocViewFrame {
public:
    enum : int { AddToSideBarId = 6001, ManualsId = 6002, FirstManualId = 6003, ExitId = 5006 };

    DeviceInfoFrame(InverterDocument* doc, wxView* view, wxWindow* parent, wxWindowID id, const wxString& title,
                    const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                    long style = kStyle, const wxString& name = wxT("frame"));
    ~DeviceInfoFrame() override;

    // The view's maker of this frame.
    static lmx::DocViewFrame* Make(InverterDocument* doc, wxView* view, wxWindow* parent, const wxString& caption);

    // The items follow the frame to the new document.
    void SetDocument(wxDocument* doc) override;

    const std::vector<ControlItem*>& GetItems() const { return m_items; }
    wxPanel* GetPanel() const { return m_panel; }
    wxGridSizer* GetUpperGrid() const { return m_upperGrid; }
    wxGridSizer* GetLowerGrid() const { return m_lowerGrid; }

private:
    // Fixed size: no resize border, no maximise box.
    static constexpr long kStyle = wxCAPTION | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxCLOSE_BOX | wxCLIP_CHILDREN;

    void BuildMenus();
    void BuildPanel();
    void AddIds(wxGridSizer* grid, const std::vector<lmx::ParameterId>& ids);
    void AddId(wxGridSizer* grid, lmx::ParameterId id);

    void OnContextMenu(wxContextMenuEvent& event);
    void OnAddToSideBar(wxCommandEvent& event);
    void OnExit(wxCommandEvent& event);

    wxPanel* m_panel = nullptr;
    wxGridSizer* m_upperGrid = nullptr;
    wxGridSizer* m_lowerGrid = nullptr;
    std::vector<ControlItem*> m_items;
    int m_contextItem = -1;

    wxDECLARE_CLASS(DeviceInfoFrame);
    wxDECLARE_EVENT_TABLE();
};
