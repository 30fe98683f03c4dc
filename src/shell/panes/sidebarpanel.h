// The main frame's "My Controls" pane: a column of control items the user puts
// there (Add to sidebar, drag and drop), sorts and removes, kept per window
// name and drive kind in the settings. It can log the values of all its items
// into a CSV file once per refresh cycle and shows the drive's active errors
// at its foot.
#pragma once

#include "common.wx/lmxcsvfile.h"
#include "common.wx/lmxparameterobject.h"
#include "src/cockpit/controlitem.h"

#include <wx/dnd.h>
#include <wx/panel.h>
#include <wx/scrolwin.h>

#include <functional>
#include <vector>

class ControlItem;
class InverterDocument;
class SideBarPanel;
class wxButton;

// Takes parameter ids dragged over the side bar and hands them to it.
class ZSPDropTarget : public wxDropTarget {
public:
    explicit ZSPDropTarget(SideBarPanel* sideBar);

    wxDragResult OnEnter(wxCoord x, wxCoord y, wxDragResult def) override;
    wxDragResult OnDragOver(wxCoord x, wxCoord y, wxDragResult def) override;
    void OnLeave() override;
    wxDragResult OnData(wxCoord x, wxCoord y, wxDragResult def) override;

private:
    SideBarPanel* m_sideBar;
};

namespace sidebar {

// What the file dialog of a new value log is asked to show.
struct LogFileRequest {
    wxString title;
    wxString folder;
    wxString wildcard;
    int filterIndex = 0;
};
// The chosen file and file type; false when the user cancelled.
using LogFileChooser = std::function<bool(wxWindow* parent, const LogFileRequest& request, wxString& path,
                                          int& filterIndex)>;
// Replaces the file dialog (tests answer it themselves); null restores the dialog.
void SetLogFileChooser(LogFileChooser chooser);

// The ids a first-family side bar named "SideBar" starts with.
const std::vector<lmx::ParameterId>& FirstFamilyDefaultIds();

} // namespace sidebar

class SideBarPanel : public wxScrolled<wxPanel>, public ControlItemList {
public:
    // The longest item list the settings keep: a stored count beyond it comes
    // from a damaged file and is refused.
    static constexpr int32_t kLargestStoredCount = 1000;

    enum : int {
        MoveUpId = 6900,
        MoveDownId = 6901,
        MoveTopId = 6902,
        MoveBottomId = 6903,
        RemoveId = 6904,
        NotificationId = 6905,
        LogButtonId = 6906,
    };

    // Only for creation by class name.
    SideBarPanel();
    SideBarPanel(InverterDocument* doc, wxWindow* parent, wxWindowID id = wxID_ANY,
                 const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                 const wxString& name = wxT("SideBar"));
    ~SideBarPanel() override;

    // Adds an item for the value id at the end; false while logging (with
    // E300), for 0, for an id shown already, or when no item can be made.
    bool AddParameter(lmx::ParameterId valueId);
    // Every item asks for its value, the error list for the error words, and
    // last the document for the end-of-cycle mark that writes a log line.
    void RequestValues();
    // Saves the item list and leaves the document; a running log goes on.
    void DetachDocument();
    void UpdateLayout() override;
    void ScrollToEnd() override;
    // A new name is another item list: the items go, the stored ones come.
    void SetName(const wxString& name) override;

    // Drag and drop, as the drop target reports it.
    wxDragResult DragOver(wxCoord x, wxCoord y, wxDragResult suggested);
    void EndDrag(bool restore);
    wxDragResult DropId(lmx::ParameterId valueId, wxCoord x, wxCoord y, wxDragResult suggested);

    // The value log: the file dialog, then StartLog; StopLog ends it.
    void ToggleLog();
    // Creates the log file at the path and writes its header; false (and a
    // message) when the file cannot be created.
    bool StartLog(const wxString& path, int filterIndex);
    void StopLog();
    bool IsLogging() const { return m_logging; }

    // The context menu's rules and actions for the item at index.
    bool HasSelectableAbove(int index) const;
    bool HasSelectableBelow(int index) const;
    void MoveItem(int from, int to);
    void RemoveItem(int index);
    // Index of the item whose rows contain y; -1 when none.
    int FindItemAtY(int y) const;

    InverterDocument* GetDocument() const { return m_document; }
    const std::vector<ControlItem*>& GetItems() const { return m_items; }
    ControlItem* GetErrorItem() const { return m_errorItem; }
    wxButton* GetLogButton() const { return m_logButton; }
    int GetSelectedIndex() const { return m_selectedIndex; }
    int GetDropIndex() const { return m_dropIndex; }
    int GetDragSourceIndex() const { return m_dragSourceIndex; }
    // The settings keys' prefix: empty for the first family, else the drive's type text.
    wxString GetSettingsPrefix() const;

private:
    void BuildContent();
    void AddErrorItem();
    // Whether a stored item count can be read: 0..kLargestStoredCount.
    static bool IsStorableCount(int32_t count);
    void LoadSettings();
    void SaveSettings();
    void InsertItem(ControlItem* item, int index);
    ControlItem* TakeItem(int index);
    ControlItem* MakeItem(lmx::ParameterId valueId);
    int FindItemByValueId(lmx::ParameterId valueId) const;
    bool HasSelectableItem() const;
    void EnableLogButton();
    void FitPane();
    void RefreshItems();
    // One column of the log: the value an item showed when the log started.
    struct LogColumn {
        lmx::ParameterId parameterId;
        wxString key;
    };
    void WriteLogHeader();
    void WriteLogLine();
    // Ends the log; false when the file could not be completed.
    bool CloseLog();
    void FlushLogLine();
    void ShowLogWriteError();
    wxString FormatLogValue(const LogColumn& column) const;
    void RemoveAllItems();
    int MoveTarget(int command, int index) const;

    void OnContextMenu(wxContextMenuEvent& event);
    void OnMoveCommand(wxCommandEvent& event);
    void OnRemove(wxCommandEvent& event);
    void OnNotification(wxCommandEvent& event);
    void OnLogButton(wxCommandEvent& event);
    void OnMouse(wxMouseEvent& event);
    void OnItemDroppedOutside(wxCommandEvent& event);

    InverterDocument* m_document = nullptr;
    std::vector<ControlItem*> m_items;
    wxSizer* m_itemsSizer = nullptr;
    int m_selectedIndex = -1;
    bool m_building = false;
    bool m_logging = false;
    lmx::CsvFileSequential m_logFile;
    std::vector<LogColumn> m_logColumns;
    wxButton* m_logButton = nullptr;
    ControlItem* m_errorItem = nullptr;
    int m_dropIndex = -1;
    int m_dragSourceIndex = -1;

    wxDECLARE_DYNAMIC_CLASS(SideBarPanel);
    wxDECLARE_EVENT_TABLE();
};
