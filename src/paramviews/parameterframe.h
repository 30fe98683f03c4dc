// The document window of a drive's parameters: a parameter grid in one of four
// modes (values, selection, parameter administration, MMI administration)
// with a File menu, a Device menu for reading and writing, a tool bar from the
// tool table with a group filter and, for the value list, an automatic-write
// switch. At developer level the administration modes add entries by number
// and import them from a semicolon-separated definition file.
#pragma once

#include "src/kit/inverterdocviewframe.h"
#include "src/paramviews/parametermenu.h"

#include <cstdint>

class InverterDocument;
class ParameterGrid;
class wxCheckBox;
class wxPanel;
namespace lmx {
class ComboBox;
}

class ParameterFrame : public InverterDocViewFrame {
public:
    enum FrameType : int { ParValue = 0, ParAdmin = 1, ParSelect = 2, MMIAdmin = 3 };

    enum Id : int {
        kReadId = 6003,
        kWriteId = 6004,
        kAutoWriteMenuId = 6005,
        kGroupBoxId = 6047,
        kNewEntryId = 6048,
        kImportId = 6049,
        kAutoWriteBoxId = 6051,
        kManualsId = 6052,
        kFirstManualId = 6053,
        kNotificationId = 6154,
    };

    ParameterFrame(FrameType mode, int group, InverterDocument* document, wxView* view, wxWindow* parent,
                   const wxString& title, const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                   long style = wxDEFAULT_FRAME_STYLE, const wxString& name = wxT("frame"));
    ~ParameterFrame() override;

    // The window name a mode gives the frame ("ParValue", "ParAdmin", "ParSelect", "MMIAdmin").
    static wxString GetWindowName(FrameType mode);
    // The parameter view's frame maker.
    static lmx::DocViewFrame* Make(int mode, int group, InverterDocument* document, wxView* view, wxWindow* parent,
                                   const wxString& title);

    void OnInternalIdle() override;
    void SetDocument(wxDocument* doc) override;
    void UpdateStatusBar() override;

    FrameType GetMode() const { return m_mode; }
    int GetGroup() const { return m_group; }
    ParameterGrid* GetGrid() const { return m_grid; }
    lmx::ComboBox* GetGroupBox() const { return m_groupBox; }
    wxCheckBox* GetAutoWriteBox() const { return m_autoWriteBox; }

    void RefreshGroupChoices();
    void RefreshGrid();
    // Widens the window, once, so that every column and its heading show whole
    // (within the screen's width).
    void WidenToColumns();

    // ---- Administration import ----
    // The entry group a definition file fills in this mode: 2 (parameters),
    // 14 (MMI entries) or 0 (the mode imports nothing).
    int GetImportGroup() const;
    // Imports the file into the document and refills the grid; the result is
    // always false (callers do not use it).
    bool ImportFile(const wxString& path);
    // What follows the user's choice of a definition file: the folder is kept
    // as "ImportPath", the file imported and the group choices refreshed.
    void ImportChosenFile(const wxString& path);

private:
    void BuildMenuBar();
    void BuildFileMenu(wxMenuBar* menuBar, InverterDocument& document);
    void BuildDeviceMenu(wxMenuBar* menuBar, InverterDocument& document);
    void BuildToolBar();
    void Rebuild();
    void LoadGroupSelection();
    // Selects the group in the group box, or all when no item holds it, and
    // takes the box's value as the group.
    void SelectGroupInBox();
    // Sizes the group box to its longest entry, so that the chosen group's name shows whole.
    void FitGroupBoxToItsEntries();
    void ShowAutoWrite(bool on);
    void SwitchAutoWrite(bool on);

    void OnExit(wxCommandEvent& event);
    void OnRead(wxCommandEvent& event);
    void OnWrite(wxCommandEvent& event);
    void OnAutoWriteMenu(wxCommandEvent& event);
    void OnAutoWriteCheck(wxCommandEvent& event);
    void OnImport(wxCommandEvent& event);
    void OnNewEntry(wxCommandEvent& event);
    void OnGroupSelected(wxCommandEvent& event);
    void OnDocumentNotification(wxCommandEvent& event);

    // Checks the typed number and creates the entry; the error text when it is refused.
    wxString AddNewEntry(const wxString& text);

    ParameterMenu m_parameterMenu;
    wxPanel* m_panel = nullptr;
    ParameterGrid* m_grid = nullptr;
    FrameType m_mode;
    int m_group;
    bool m_firstIdle = true;
    bool m_widenedToColumns = false;
    lmx::ComboBox* m_groupBox = nullptr;
    wxCheckBox* m_autoWriteBox = nullptr;

    wxDECLARE_ABSTRACT_CLASS(ParameterFrame);
    wxDECLARE_EVENT_TABLE();
};
