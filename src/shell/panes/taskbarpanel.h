// The main frame's navigation pane for its document: a column of collapsible
// groups (Cockpit, Parameter, Lookup Table, Actual Values, Error, Control,
// Oscilloscope), each shown only when the document offers what it opens.
// Expanding a group asks the main frame for the matching page; the Parameter
// group lists the document's filter groups, each opening the page of one
// group. The online oscilloscope's control panel can sit below the groups.
#pragma once

#include <wx/scrolwin.h>

#include <cstdint>
#include <set>
#include <vector>

class InverterDocument;
namespace lmx {
class TaskBar;
class TaskBarItemGroup;
}

class TaskBarPanel : public wxScrolledWindow {
public:
    // Group ids in the order the groups are added.
    enum GroupId : int {
        kCockpitId = 7047,
        kParameterId = 7048,
        kLookupTableId = 7049,
        kActualValuesId = 7050,
        kErrorId = 7051,
        kControlId = 7052,
        kOscilloscopeId = 7053,
    };
    // Parameter entry i has the id kFirstEntryId + i; there are at most kMaxEntries.
    static constexpr int kFirstEntryId = 7054;
    static constexpr int kLastEntryId = 7154;
    static constexpr int kMaxEntries = kLastEntryId - kFirstEntryId + 1;
    // The event id under which the panel hears from its document.
    static constexpr int kNotificationId = 7046;

    // Creation by class name: builds no window.
    TaskBarPanel();
    TaskBarPanel(InverterDocument* document, wxWindow* parent, wxWindowID id = wxID_ANY,
                 const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                 const wxString& name = wxT("TaskBarPanel"));
    ~TaskBarPanel() override;

    // Expanding makes the Oscilloscope group the expanded one without a page
    // command (the page is shown already); collapsing it then shows the empty page.
    void ExpandOscilloscope(bool expand);
    void ExpandParameter();
    // The embedded control panel below the groups; false when one is there
    // already (attach), none is there (detach) or the panel has no sizer.
    bool AttachScopePanel(wxWindow* panel);
    bool DetachScopePanel(bool relayout);
    wxWindow* GetScopePanel() const { return m_scopePanel; }
    // Leaves the document: unregisters and drops the control panel.
    void DetachDocument();
    void SetLayoutKey(const wxString& key) { m_layoutKey = key; }
    const wxString& GetLayoutKey() const { return m_layoutKey; }

    lmx::TaskBar* GetTaskBar() const { return m_taskBar; }
    // The task-bar item number of a group, 0 when the group is not shown.
    int GetItemNumber(GroupId id) const;
    lmx::TaskBarItemGroup* GetParameterGroup() const;
    const std::vector<int32_t>& GetEntryGroups() const { return m_entryGroups; }

protected:
    wxSize DoGetBestSize() const override;

private:
    struct GroupSlot {
        GroupId id;
        int number;
    };

    void BuildContent();
    void AddGroups();
    bool IsGroupShown(GroupId id) const;
    void RenewParameterEntries();
    void ReportGroupTooHigh(int32_t filterGroup);
    void Relayout();
    void AdjustPaneSize();
    void PostPageCommand(const wxString& command);
    void OnGroupChanged(wxCommandEvent& event);
    void OnEntry(wxCommandEvent& event);
    void OnNotification(wxCommandEvent& event);

    InverterDocument* m_document = nullptr;
    lmx::TaskBar* m_taskBar = nullptr;
    int m_lastExpanded = 0;
    std::vector<GroupSlot> m_groups;
    wxWindow* m_scopePanel = nullptr;
    wxString m_layoutKey;
    std::vector<int32_t> m_entryGroups;
    // The panel serves one document: the groups of it already reported as too many.
    std::set<int32_t> m_groupsReportedTooHigh;

    wxDECLARE_DYNAMIC_CLASS(TaskBarPanel);
};
