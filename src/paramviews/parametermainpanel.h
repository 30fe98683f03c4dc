// The main frame's page for one parameter filter group of its document: a
// header with the group's picture and name (and, for the motor group of a
// connected drive, the button that starts the self-commissioning) above a
// value grid of the group. Its context menu offers the parameter-file entries.
#pragma once

#include "src/kit/mainpanelwithgradient.h"
#include "src/paramviews/parametermenu.h"

#include <memory>

class ParameterGrid;
class wxContextMenuEvent;
class wxSizeEvent;
class wxSizerItem;

class ParameterMainPanel : public MainPanelWithGradient {
public:
    static constexpr int kCommissioningId = 6047;
    // The event id under which the page hears from its document.
    static constexpr int kNotificationId = 6048;
    // The filter group of the motor parameters, whose page starts the self-commissioning.
    static constexpr int kMotorGroup = 33;

    ParameterMainPanel(int filterGroup, InverterDocument* document, wxWindow* parent, wxWindowID id = wxID_ANY,
                       const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                       const wxString& name = wxT("panel"));
    ~ParameterMainPanel() override;

    // The grid asks for its values itself.
    void RequestValues() override {}

    int GetFilterGroup() const { return m_filterGroup; }
    ParameterGrid* GetGrid() const { return m_grid; }
    wxWindow* GetTitle() const { return m_title; }
    ParameterMenu& GetParameterMenu() { return *m_parameterMenu; }
    // The parameter-file entries for the page's document, as the context menu shows them.
    wxMenu* CreateContextMenu() const;

private:
    void BuildContent();
    void AddGroupPicture(wxSizer* header);
    void OnCommissioning(wxCommandEvent& event);
    void OnContextMenu(wxContextMenuEvent& event);
    void OnNotification(wxCommandEvent& event);
    // The side margins give way before the grid's columns do.
    void OnSize(wxSizeEvent& event);

    std::unique_ptr<ParameterMenu> m_parameterMenu;
    wxSizerItem* m_headerItem = nullptr;
    wxSizerItem* m_gridItem = nullptr;
    int m_filterGroup;
    ParameterGrid* m_grid = nullptr;
    wxWindow* m_title = nullptr;

    wxDECLARE_ABSTRACT_CLASS(ParameterMainPanel);
};
