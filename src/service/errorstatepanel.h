// A drive's faults at a glance: the current error words, and below them the
// chronology of the last errors and the error counters, with a button that
// deletes the history in the drive. Two hosts show it: the error history
// frame and the main frame's error page.
#pragma once

#include "src/comm/invertercomthread.h"
#include "src/service/errorstateentries.h"

#include <wx/panel.h>

#include <vector>

class ControlItem;
class InverterDocument;
class wxBoxSizer;
class wxButton;
class wxListCtrl;
class wxSizerItem;
class wxNotebook;

class ErrorStatePanel : public wxPanel {
public:
    enum : int {
        HistoryListId = 6001,
        CounterListId = 6002,
        NotebookId = 6003,
        ValuesChangedId = 6008,
        DeleteButtonId = 6009,
    };

    ErrorStatePanel(InverterDocument* doc, wxWindow* parent, const wxPoint& pos = wxDefaultPosition,
                    const wxSize& size = wxDefaultSize, long style = 0, const wxString& name = wxT("panel"));
    ~ErrorStatePanel() override;

    // Leaves the old document's lists and hands the new one to the error-word item.
    virtual void SetDocument(InverterDocument* doc);
    InverterDocument* GetDocument() const { return m_document; }
    // Asks the document for everything the panel shows.
    void RequestValues();
    // Shows or hides the history part; it stays hidden where the access level forbids it.
    void SetShowHistory(bool show);
    bool IsHistoryShown() const { return m_showHistory; }
    // Rebuild the lists from the document when what they show changed.
    void RefreshHistory();
    void RefreshCounters();

    ControlItem* GetErrorWordsItem() const { return m_errorWords; }
    wxListCtrl* GetHistoryList() const { return m_historyList; }
    wxListCtrl* GetCounterList() const { return m_counterList; }
    wxNotebook* GetNotebook() const { return m_notebook; }
    wxButton* GetDeleteButton() const { return m_deleteButton; }
    const std::vector<errorstate::ErrorValueColumn>& GetValueColumns() const { return m_valueColumns; }

private:
    void BuildCurrentErrorPart(wxBoxSizer* sizer);
    void BuildHistoryPart(wxBoxSizer* sizer);
    void AddHistoryColumns();
    void AddCounterList();
    // The column headed "Message"; -1 when the list has none.
    int MessageColumn(wxListCtrl* list) const;
    void AddHistoryRow(const errorstate::ErrorHistoryEntry& entry);
    void AddCounterRow(const errorstate::ErrorCounterEntry& entry);
    ControlItem* MakeItem(lmx::ParameterId id);

    void OnValuesChanged(wxCommandEvent& event);
    void OnErrorAckReply(wxCommandEvent& event);
    void OnDeleteHistoryReply(wxCommandEvent& event);
    void OnDelete(wxCommandEvent& event);

    InverterDocument* m_document = nullptr;
    ControlItem* m_errorWords = nullptr;
    ControlItem* m_historyHeaderItem = nullptr;
    wxListCtrl* m_historyList = nullptr;
    wxListCtrl* m_counterList = nullptr;
    wxNotebook* m_notebook = nullptr;
    wxSizerItem* m_notebookItem = nullptr;
    wxBoxSizer* m_mainSizer = nullptr;
    wxBoxSizer* m_historySizer = nullptr;
    wxButton* m_deleteButton = nullptr;
    bool m_historyAllowed = false;
    bool m_showHistory = true;
    bool m_extendedHistory = false;
    std::vector<errorstate::ErrorHistoryEntry> m_shownEntries;
    std::vector<errorstate::ErrorCounterEntry> m_shownCounters;
    std::vector<errorstate::ErrorValueColumn> m_valueColumns;
    // Revoked on every thread when the window goes: replies may still be on their way.
    ReplyReceiverRevoker m_replyRevoker{this};
};
