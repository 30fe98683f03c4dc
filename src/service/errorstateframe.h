// The two hosts of the error history panel: a document view frame of its own,
// which refreshes at the interval the user picks on its tool bar, and the
// main frame's error page, which the main frame refreshes.
#pragma once

#include "src/kit/inverterdocviewframe.h"
#include "src/kit/mainpanelwithgradient.h"

class ErrorStatePanel;
class wxPanel;

class ErrorStateFrame : public InverterDocViewFrame {
public:
    enum : int {
        HistoryMenuId = 6001,
        RefreshTimerId = 6002,
        StateWordChangedId = 6003,
        CycleDoneId = 6004,
        ManualsId = 6005,
        FirstManualId = 6006,
        StateFieldId = 6043,
    };

    ErrorStateFrame(InverterDocument* doc, wxView* view, wxWindow* parent, const wxString& title,
                    const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                    const wxString& name = wxT("frame"));
    ~ErrorStateFrame() override;

    void SetDocument(wxDocument* doc) override;
    void UpdateStatusBar() override;

    ErrorStatePanel* GetErrorStatePanel() const { return m_errorPanel; }
    bool IsHistoryShown() const { return m_showHistory; }

    // The maker the error-state view uses.
    static lmx::DocViewFrame* Make(InverterDocument* doc, wxView* view, wxWindow* parent, const wxString& title);

private:
    void BuildStatusBar();
    void BuildMenus();
    void BuildPanel();
    void BuildToolBar();
    void RestoreHistoryState();
    // The frame's height times the factor, its width kept.
    void ScaleHeight(double factor);
    void ShowActualState();

    void OnExit(wxCommandEvent& event);
    void OnShowHistory(wxCommandEvent& event);
    void OnRefreshTimer(wxCommandEvent& event);
    void OnStateWordChanged(wxCommandEvent& event);
    void OnCycleDone(wxCommandEvent& event);

    wxPanel* m_panel = nullptr;
    ErrorStatePanel* m_errorPanel = nullptr;
    bool m_historyMenu = false;
    bool m_showHistory = true;

    wxDECLARE_ABSTRACT_CLASS(ErrorStateFrame);
    wxDECLARE_EVENT_TABLE();
};

// The main frame's "Error / Warning" page.
class ErrorStateMainPanel : public MainPanelWithGradient {
public:
    // Only for creation by class name.
    ErrorStateMainPanel() = default;
    ErrorStateMainPanel(InverterDocument* doc, wxWindow* parent, const wxString& name = wxT("panel"));
    ~ErrorStateMainPanel() override;

    void SetDocument(InverterDocument* doc) override;
    bool NeedsUpdate() const override { return true; }
    void RequestValues() override;

    ErrorStatePanel* GetErrorStatePanel() const { return m_errorPanel; }

private:
    void BuildPage();

    ErrorStatePanel* m_errorPanel = nullptr;

    wxDECLARE_DYNAMIC_CLASS(ErrorStateMainPanel);
};
