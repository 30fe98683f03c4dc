// A drive's identification data and actual values as columns of control
// items: in a frame of their own, refreshed at the interval the user picks on
// its tool bar, and as a page of the main frame, refreshed by the main frame.
#pragma once

#include "src/kit/inverterdocviewframe.h"
#include "src/cockpit/mainpanelwithcontrolitems.h"

#include <wx/string.h>

#include <cstddef>
#include <vector>

class ControlItem;
class InverterDocument;
class wxBoxSizer;
class wxScrolledWindow;

namespace actualvalues {

// The fixed identification columns; kGap marks the empty space in a column.
constexpr lmx::ParameterId kGap = 0;
const std::vector<lmx::ParameterId>& FirstColumn();
const std::vector<lmx::ParameterId>& SecondColumn();
// The frame: two columns of (n + 1) / 2, or three of (n + 2) / 3 when that is
// more than 15; the last takes what is left, empty ones included.
std::vector<size_t> FrameColumnSizes(size_t count);
// The values as listed: every actual value, the error words as one error list
// at the place of the first of them.
std::vector<unsigned> ListedValueIds(const std::vector<unsigned>& actualIds);
// The page: columns of at most 500, none for no values.
std::vector<size_t> PageColumnSizes(size_t count);
// The tick that asks the document that a round of requests is through.
constexpr lmx::ParameterId kRoundId = 0x10004;

} // namespace actualvalues

class ActualValuesFrame : public InverterDocViewFrame {
public:
    enum : int { AddToSideBarId = 6001, RefreshTimerId = 6002, NotificationId = 6003, ManualsId = 6004, FirstManualId = 6005 };

    ActualValuesFrame(InverterDocument* doc, wxView* view, wxWindow* parent, const wxString& title,
                      const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                      const wxString& name = wxT("frame"));
    ~ActualValuesFrame() override;

    void SetDocument(wxDocument* doc) override;
    void UpdateStatusBar() override;
    void OnInternalIdle() override;

    const std::vector<ControlItem*>& GetItems() const { return m_items; }
    wxBoxSizer* GetRowSizer() const { return m_rowSizer; }
    wxScrolledWindow* GetPanel() const { return m_panel; }
    // The index of the first item whose rectangle holds the point of the
    // panel's client area; -1 over no item.
    int FindItemAt(const wxPoint& point) const;
    // Every item asks for its value, then the document for the round's end.
    void RefreshValues();

private:
    void BuildMenus();
    void BuildToolBar();
    void BuildPanel();
    void AddItem(wxBoxSizer* column, lmx::ParameterId id);
    void AddActualValueColumns();

    void OnContextMenu(wxContextMenuEvent& event);
    void OnExit(wxCommandEvent& event);
    void OnRefreshTimer(wxCommandEvent& event);
    void OnAddToSideBar(wxCommandEvent& event);
    void OnParameterNotification(wxCommandEvent& event);

    wxScrolledWindow* m_panel = nullptr;
    bool m_firstRefresh = true;
    std::vector<ControlItem*> m_items;
    int m_selectedItem = -1;
    wxBoxSizer* m_rowSizer = nullptr;

    wxDECLARE_ABSTRACT_CLASS(ActualValuesFrame);
    wxDECLARE_EVENT_TABLE();
};

class ActualValuesMainPanel : public MainPanelWithControlItems {
public:
    // Only for creation by class name.
    ActualValuesMainPanel() = default;
    ActualValuesMainPanel(InverterDocument* doc, wxWindow* parent, const wxString& name);

    bool NeedsUpdate() const override { return true; }

private:
    void BuildPage();

    wxDECLARE_DYNAMIC_CLASS(ActualValuesMainPanel);
};
