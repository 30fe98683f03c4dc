// The lookup-table editor: one panel that shows a first-family drive's lookup
// table as the document holds it, reads it from the drive and writes it back as
// one block; shown in a frame of its own or as a page of the main frame.
#pragma once

#include "common.wx/lmxclock.h"
#include "src/kit/inverterdocviewframe.h"
#include "src/kit/mainpanelwithgradient.h"

#include <wx/panel.h>
#include <wx/timer.h>

#include <vector>

class InverterDocument;
class wxButton;
class wxGrid;
class wxTextCtrl;

class LookupTablePanel : public wxPanel {
public:
    enum : int {
        NotificationId = 6001,
        HeaderGridId = 6002,
        TableValuesGridId = 6003,
        PointsGridId = 6004,
        ReadId = 6005,
        WriteId = 6006,
        TimerId = 6007,
        WriteReplyId = 6008
    };
    // The full editor from this access level on; below it a short header.
    static constexpr int kFullLayoutLevel = 4;
    static constexpr int kTimerMs = 200;

    LookupTablePanel(InverterDocument* document, wxWindow* parent, const wxString& name);
    ~LookupTablePanel() override;

    // Leaves the old document's notifications and keeps the new one (null: none).
    virtual void SetDocument(InverterDocument* document);
    InverterDocument* GetDocument() const { return m_document; }

    // The row label of a points row: the first point's label up to its last "_".
    static wxString PointsRowLabel(const wxString& firstPointLabel);

    // Null where the layout has no such control.
    wxGrid* GetHeaderGrid() const { return m_headerGrid; }
    wxGrid* GetTableValuesGrid() const { return m_tableValuesGrid; }
    wxGrid* GetPointsGrid() const { return m_pointsGrid; }
    wxTextCtrl* GetFirstListText() const { return m_firstList; }
    wxTextCtrl* GetSecondListText() const { return m_secondList; }
    wxButton* GetReadButton() const { return m_readButton; }
    wxButton* GetWriteButton() const { return m_writeButton; }
    lmx::ClockTimer& GetTimer() { return m_timer; }
    const std::vector<float>& GetLoadedPoints() const { return m_points; }

private:
    void BuildControls();
    void BuildHeaderGrid(wxSizer* sizer, bool full);
    void BuildTableValuesGrid(wxSizer* sizer);
    void BuildPointsGrid(wxSizer* sizer);
    wxTextCtrl* BuildListBox(wxSizer* sizer, const wxString& caption);
    void BuildButtons(wxSizer* sizer);
    wxGrid* MakeGrid(wxSizer* sizer, int id, int rows, int columns);

    void LoadPoints();
    void Reload();
    void RefreshHeader();
    void RefreshTableValues();
    void RefreshPoints();
    void RefreshList(wxTextCtrl* text, lmx::ParameterId first, lmx::ParameterId last);
    void FollowOnlineState();

    void OnRead(wxCommandEvent& event);
    void OnWrite(wxCommandEvent& event);
    void OnTimer(wxTimerEvent& event);
    void OnNotification(wxCommandEvent& event);
    void OnWriteReply(wxCommandEvent& event);

    InverterDocument* m_document;
    bool m_full;
    wxGrid* m_headerGrid = nullptr;
    wxGrid* m_tableValuesGrid = nullptr;
    wxGrid* m_pointsGrid = nullptr;
    wxTextCtrl* m_firstList = nullptr;
    wxTextCtrl* m_secondList = nullptr;
    wxButton* m_readButton = nullptr;
    wxButton* m_writeButton = nullptr;
    lmx::ClockTimer m_timer;
    std::vector<float> m_points;
    // A Write's answer is awaited: the panel listens for it once.
    bool m_writeAwaited = false;

    wxDECLARE_EVENT_TABLE();
};

// The editor in a document view frame of its own.
class LookupTableFrame : public InverterDocViewFrame {
public:
    LookupTableFrame(InverterDocument* document, wxView* view, wxWindow* parent, const wxString& title);
    ~LookupTableFrame() override;

    void SetDocument(wxDocument* document) override;
    LookupTablePanel* GetPanel() const { return m_panel; }

private:
    void OnExit(wxCommandEvent& event);

    LookupTablePanel* m_panel = nullptr;

    wxDECLARE_EVENT_TABLE();
};

// The editor as a page of the main frame.
class LookupTableMainPanel : public MainPanelWithGradient {
public:
    LookupTableMainPanel(InverterDocument* document, wxWindow* parent, const wxString& name);

    void SetDocument(InverterDocument* document) override;
    // The editor reads only on the user's Read.
    void RequestValues() override {}
    LookupTablePanel* GetPanel() const { return m_panel; }

private:
    LookupTablePanel* m_panel = nullptr;
};

// The view's lookup-table frame and the main frame's lookup-table page open
// this editor; done once at start-up.
void RegisterLookupTableEditor();
