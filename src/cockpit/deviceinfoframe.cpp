/*
 * Shows a drive's identification values as control items in two grids with a line between them. A
 * start-up initializer registers Make with the inverter view, and the constructor sets up status
 * bar, menus and window state before it builds the panel. The candidate ids come first, chosen by
 * the vendor text and the value of one parameter; AddId then leaves out those that the drive lacks
 * or that cannot be read. Which cells exist is settled while the panel is built.
 */
#include "src/cockpit/deviceinfoframe.h"

#include "src/cockpit/controlitem.h"
#include "src/documents/inverterdocument.h"
#include "src/base/brandtexts.h"
#include "src/kit/inverterview.h"
#include "src/cockpit/mainpanelwithcontrolitems.h"

#include "common.wx/lmxparameterkeys.h"
#include "common.wx/lmxrestext.h"
#include "common.wx/lmxstandardtexts.h"
#include "common.wx/lmxwindowpos.h"

#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/statusbr.h>

namespace {

lmx::ResTextMenu g_textFileMenu(wxT("DeviceInfoFrame"), wxT("File"), wxT("&Device Info"));

// The vendor whose drives carry 0x5000C.
const wxChar* const kVendorWithInfo = wxT("HALBEK");

constexpr int kVerticalGap = 5;
constexpr int kHorizontalGap = 10;
constexpr int kLineBorder = 5;

// The view of the kind "device information" opens this frame.
const bool g_registered = [] {
    InverterView::RegisterFrameMaker(InverterView::DeviceInfo, &DeviceInfoFrame::Make);
    return true;
}();

} // namespace

namespace deviceinfo {

std::vector<lmx::ParameterId> UpperIds(const wxString& vendor, bool hasOptionalInfo)
{
    // The order of the ids is the order of the cells, since a two-column grid fills row by row.
    // With neither conditional id the list has 25 entries, with both it has 27.
    std::vector<lmx::ParameterId> ids{0x50020};
    // The comparison is exact, including upper and lower case; a vendor text that differs in one
    // letter gives the list without this id.
    if (vendor == kVendorWithInfo)
        ids.push_back(kVendorInfoId);
    for (lmx::ParameterId id : {0x50001, 0x50002, 0xC0001, 0xC0003, 0x50003, 0xC0002, 0x50004, 0x50005, 0x5000A,
                                0x50006, 0x50008, 0x50009, 0x50007, 0x50032, 0x50033, 0x50034, 0x50035, 0x50037,
                                0x50038, 0x50039, 0x5003A, 0x5003B, 0x5003C})
        ids.push_back(id);
    if (hasOptionalInfo)
        ids.push_back(kOptionalInfoId);
    ids.push_back(0x1400B3);
    return ids;
}

const std::vector<lmx::ParameterId>& LowerIds()
{
    // Built on the first call and kept, so the returned reference stays valid for later callers.
    static const std::vector<lmx::ParameterId> ids{0x40001, 0x40002, 0x40003, 0x40004, 0x40005, 0x40006, 0x40007};
    return ids;
}

} // namespace deviceinfo

wxIMPLEMENT_CLASS(DeviceInfoFrame, ItemPanelFrame);

DeviceInfoFrame::DeviceInfoFrame(InverterDocument* doc, wxView* view, wxWindow* parent, wxWindowID id,
                                 const wxString& title, const wxPoint& pos, const wxSize& size, long style,
                                 const wxString& name)
    : ItemPanelFrame(doc, view, parent, id, title, pos, size, style, name)
{
    SetStatusBar(new wxStatusBar(this, wxID_ANY, wxSTB_DEFAULT_STYLE, wxT("statusBar")));
    BuildMenus(g_textFileMenu.GetText(), ManualsId, FirstManualId);
    lmx::RestoreWindowState(this);
    BuildPanel();
}

DeviceInfoFrame::~DeviceInfoFrame()
{
    lmx::SaveWindowState(this);
}

lmx::DocViewFrame* DeviceInfoFrame::Make(InverterDocument* doc, wxView* view, wxWindow* parent,
                                         const wxString& caption)
{
    return new DeviceInfoFrame(doc, view, parent, wxID_ANY, caption);
}

void DeviceInfoFrame::BuildPanel()
{
    // CreatePanel sets m_panel, the parent of the line and the items below, so it has to run
    // before them.
    wxBoxSizer* frameSizer = CreatePanel();

    auto* panelSizer = new wxBoxSizer(wxVERTICAL);
    m_upperGrid = new wxGridSizer(2, kVerticalGap, kHorizontalGap);
    m_lowerGrid = new wxGridSizer(2, kVerticalGap, kHorizontalGap);
    panelSizer->Add(m_upperGrid, 0, wxEXPAND | wxALL, 0);
    panelSizer->Add(new wxStaticLine(m_panel, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLI_HORIZONTAL,
                                     wxT("staticLine")),
                    0, wxEXPAND | wxTOP | wxBOTTOM, kLineBorder);
    panelSizer->Add(m_lowerGrid, 0, wxEXPAND | wxALL, 0);

    InverterDocument* document = GetInverterDocument();
    if (document)
        document->RequestValue(deviceinfo::kFirstRequestId);
    // Without a document this is false, and the optional id is left out. The value is read once
    // here, so a later change adds no cell to an open frame.
    const bool hasOptionalInfo =
        document && document->GetPropertyULong(deviceinfo::kOptionalInfoId, lmx::kKeyValue, 0) != 0;
    AddIds(m_upperGrid, deviceinfo::UpperIds(brand::Text(brand::kVendor), hasOptionalInfo));
    AddIds(m_lowerGrid, deviceinfo::LowerIds());

    m_panel->SetSizer(panelSizer);
    SetSizer(frameSizer);
    // Keeps the user from making the frame smaller than its cells need, so it comes after both
    // grids are filled.
    frameSizer->SetSizeHints(this);
    Layout();
}

void DeviceInfoFrame::AddIds(wxGridSizer* grid, const std::vector<lmx::ParameterId>& ids)
{
    for (lmx::ParameterId id : ids)
        AddId(grid, id);
}

void DeviceInfoFrame::AddId(wxGridSizer* grid, lmx::ParameterId id)
{
    // Without a document both grids stay empty, and the frame shows just the line between them.
    InverterDocument* document = GetInverterDocument();
    // A missing or unreadable value leaves no cell: the next one moves up.
    if (!document || !document->ParameterExists(id) || !document->IsParameterReadable(id))
        return;
    document->RequestValue(id);
    // m_items goes along so that the base frame can reach the item for its context menu and on a
    // change of document.
    itemcolumn::AddParameterItem(m_panel, grid, id, document, m_items);
}
