// A drive's identification and information values as control items in two
// grids, one above the other, in a frame of their own.
#pragma once

#include "src/cockpit/itempanelframe.h"

#include <vector>

class wxGridSizer;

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

class DeviceInfoFrame : public ItemPanelFrame {
public:
    enum : int { ManualsId = 6002, FirstManualId = 6003 };

    DeviceInfoFrame(InverterDocument* doc, wxView* view, wxWindow* parent, wxWindowID id, const wxString& title,
                    const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                    long style = kStyle, const wxString& name = wxT("frame"));
    // Saved here, while the window still answers with this class's name, under which its state is kept.
    ~DeviceInfoFrame() override;

    // The view's maker of this frame.
    static lmx::DocViewFrame* Make(InverterDocument* doc, wxView* view, wxWindow* parent, const wxString& caption);

    wxGridSizer* GetUpperGrid() const { return m_upperGrid; }
    wxGridSizer* GetLowerGrid() const { return m_lowerGrid; }

private:
    void BuildPanel();
    void AddIds(wxGridSizer* grid, const std::vector<lmx::ParameterId>& ids);
    void AddId(wxGridSizer* grid, lmx::ParameterId id);

    wxGridSizer* m_upperGrid = nullptr;
    wxGridSizer* m_lowerGrid = nullptr;

    wxDECLARE_CLASS(DeviceInfoFrame);
};
