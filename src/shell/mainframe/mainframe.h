// The program's main window. It shows at most one document (a drive connection
// or a file) and follows it: the connection page while the drive connects, the
// document's cockpit once its data are complete, and the welcome page when the
// document closes, after which it waits for the next document. Its centre pane
// shows one page at a time.
#pragma once

#include "common.wx/lmxclock.h"
#include "common.wx/lmxdocview.h"
#include "common.wx/lmxparameterobject.h"
#include "src/kit/mainframehooks.h"

#include <wx/arrstr.h>
#include <wx/aui/framemanager.h>
#include <wx/timer.h>

#include <functional>
#include <vector>

struct BatchRequest;
struct MenuFacts;
struct MenuItemSpec;
class DevicePort;
class InverterDocument;
class MainPanel;
class TemporaryDrive;
class wxCheckBox;
class wxFileHistory;
class wxMenu;
class wxToolBar;

// The page makers and dialog runners it shows come through MainFrameHooks.
class MainFrame : public lmx::DocFrame, public MainFrameHooks {
public:
    // Creation by class name; builds no window.
    MainFrame();
    MainFrame(wxDocManager* manager, const wxString& title);
    ~MainFrame() override;

    // The first main frame without a document, else a new one placed 30 pixels
    // right and down per open frame. Not shown here.
    static MainFrame* FindOrCreate(wxDocManager* manager);

    // Attaches (null: detaches) the document; leaving the last document shows the welcome page.
    void SetDocument(wxDocument* doc) override;
    InverterDocument* GetInverterDocument() const;

    // Follows the document's connection state; called on every update of the main view.
    void UpdateFromDocument();
    // Builds the frame for a document whose data are complete.
    void OnDocumentReady();

    void ShowWelcomePage();
    void ShowEmptySchematicPage();
    void ShowDocumentSchematicPage();
    void ShowConnectPage();
    void ShowLogPage();
    void RemovePage();
    MainPanel* GetCurrentPage() const { return m_currentPage; }
    // The pane name of the current page ("Schematic", "Connect", "Log"); empty without one.
    wxString GetCurrentPageName() const;

    // Asks the frames of the document's other views to close, in view order,
    // and stops at the first that refuses.
    void CloseViewFrames();

    // Opens a document for the port text, remembers it for the next port
    // choice ("FilterSelect") and keeps no port of its kind in the file history.
    void OpenPort(const wxString& portText);
    // Removes every file-history entry that begins with the port text's keyword
    // (the part before its first ':').
    static void RemovePortKindFromHistory(wxFileHistory& history, const wxString& portText);

    // The command line's batch work; the application keeps it.
    void SetBatchOptions(BatchRequest* request) { m_batchRequest = request; }
    BatchRequest* GetBatchRequest() const { return m_batchRequest; }

    // ---- Batch work and the drive operations it runs (mainframebatch.cpp) ----
    // Runs the command line's work once: the firmware update, the downloads
    // (firmware, update, device and motor files), the error acknowledgement,
    // the language texts, the device-data export and the end-of-line report,
    // each announced on the log page. In batch mode a failing step sets exit
    // code 1 and closes the frame; a successful run closes it too.
    void ExecuteBatch();
    // Acknowledges the drive's error over a connection of its own; wxID_OK
    // only when the drive confirmed the acknowledgement in time.
    int ResetDeviceError(wxString portText);
    // Writes one language's parameter texts into the drive as its names.
    int WriteLanguageText(const wxString& languageCode, const wxString& languageName, wxString portText);
    // Reads the whole drive and saves it: "::" plain XML of every parameter,
    // ":#:" plain XML of parameters and MMI data, ":d:" a parameter-update
    // file, else a device file.
    int ExportDeviceData(const wxString& fileName, wxString portText);
    // Reads the drive's identity and appends it to the report file.
    int WriteEolReport(const wxString& fileName, wxString portText);

    // ---- File commands (mainframefiles.cpp) ----
    // Writes a device, motor or parameter-update file into a drive; wxID_CANCEL
    // when the file cannot be used, else the write dialog's result.
    int DownloadFile(const wxString& path, wxString portText);

    // Menus and tool bar (the rules are in menurules.h).
    void ShowSelectionMenu();
    void HideSelectionMenu();
    void ShowAdministrationMenu();
    void HideAdministrationMenu();
    void ShowParameterMenu();
    void HideParameterMenu();
    void ShowScopeMenu();
    void HideScopeMenu();
    // Shows and enables the items that follow the document, then the command states.
    void UpdateMenuStates();
    // Enables the device commands by the families' availability and the connection; runs every second.
    void UpdateCommandStates();
    void BuildToolBar();
    // Keeps the AutoWrite state in the window settings and destroys the tool bar.
    void RemoveToolBar();
    wxCheckBox* GetAutoWriteBox() const { return m_autoWriteBox; }
    // The status-bar field 6044 with the name of the user's access level, at the right end.
    void ShowAccessLevelField();

    // The parameter menu for a document comes from its own frame's code
    // (MainFrameHooks); without one no menu is shown. The oscilloscope menu is
    // the oscilloscope's own.

    // What the menu rules know about this frame and its document.
    MenuFacts GetMenuFacts() const;

    void OnInternalIdle() override;

    // The title without a document: the application's name and the program version.
    static wxString MakePlainTitle();

    // ---- Pages, side bar, views and tools (mainframetextcommands.cpp, mainframeviews.cpp) ----
    // Pages whose panels come from other windows' code (MainFrameHooks);
    // without a maker the page is not shown.
    void ShowParameterPage(int group);
    void ShowScopePage();
    void ShowActualValuesPage();
    void ShowErrorStatePage();
    void ShowControlPage();
    void ShowLookupTablePage();
    const wxString& GetLastPageCommand() const { return m_lastPageCommand; }

    // The modal dialogs that text commands open come from the cockpit's code (MainFrameHooks).

    // The side bar ("My Controls") comes from its own code, which registers
    // how it is made and how it takes a parameter; without them there is none.
    struct SideBarMaker {
        std::function<wxWindow*(MainFrame*, InverterDocument*)> create;
        std::function<void(wxWindow*, lmx::ParameterId)> addParameterControl;
        // Asked on every refresh tick before the page.
        std::function<void(wxWindow*)> requestValues;
        // Before the side bar is destroyed: it saves its items and leaves the document.
        std::function<void(wxWindow*)> detachDocument;
    };
    static void RegisterSideBarMaker(SideBarMaker maker);
    static const SideBarMaker& GetSideBarMaker();
    // Makes the side bar anew, when My Controls is checked and enabled.
    void ShowSideBar();
    void HideSideBar();
    // Widens the side bar's pane to its content when it is narrower.
    void FitSideBarPane();
    wxWindow* GetSideBar() const { return m_sideBar; }
    const wxString& GetSideBarName() const { return m_sideBarName; }

    // Brings the document's view of that type forward (restored when
    // minimised), or creates it; nothing without a document.
    void ShowView(const wxString& viewType, int frameType);
    void ShowParameterView(const wxString& viewType, int mode);
    bool IsScopePageShown() const;
    // Asks the document's first online oscilloscope frame to close; false when it refuses or there is none.
    bool CloseOnlineScopeFrames();
    // Places the oscilloscope's control panel (online for a drive, offline for a
    // file) in the task bar while the oscilloscope page is shown.
    void ShowScopeControlPanel();
    // An oscilloscope file: its task bar is the oscilloscope control pane.
    bool IsOscilloscopeDocument() const;

    // The valid lines of the developer tools list; messages go to the parent.
    static wxArrayString ReadToolList(wxWindow* parent);
    const wxArrayString& GetToolLines() const { return m_toolLines; }
    // Writes the firmware of the S-record file into a drive: the file is checked
    // first; an empty port text takes the document's port or asks for one. The
    // document's own connection is suspended meanwhile. A version text ("2.10")
    // skips a drive that has it and asks before a downgrade. wxID_OK after a
    // complete update or when none was needed.
    int UpdateFirmware(const wxString& srecPath, const wxString& version = wxString(), wxString portText = wxString());

    // ---- Extra, Window and Help commands (mainframeextra.cpp) ----
    // Replaces this frame by a new one that takes over its document, view,
    // size, position, Window check marks and page; the old frame closes.
    void RecreateFrame(bool raise);
    // The task bar ("Tasks") comes from its own code, which registers how it
    // is made; without a maker there is none.
    using TaskBarMaker = std::function<wxWindow*(MainFrame*, InverterDocument*)>;
    static void RegisterTaskBarMaker(TaskBarMaker maker);
    // Makes the task bar anew, when Taskbar is checked and enabled.
    void ShowTaskBar();
    void HideTaskBar();
    wxWindow* GetTaskBar() const { return m_taskBar; }

protected:
    // File Close, Save and Save As act on this frame's document, never on
    // another frame's document that the manager holds as current.
    bool TryBefore(wxEvent& event) override;

private:
    void BuildMenuBar();
    wxMenu* BuildFileMenu();
    wxMenu* BuildDeviceMenu();
    wxMenu* BuildExtraMenu();
    wxMenu* BuildWindowMenu();
    wxMenu* BuildHelpMenu();
    void RestoreWindowSettings();
    void SaveWindowSettings();
    void InsertTableMenu(wxMenu*& slot, const std::vector<MenuItemSpec>& items, const wxString& title,
                         const wxString& afterTitle);
    void ShowDocumentMenu(wxMenu*& slot, const DocumentMenuMaker& maker, const wxString& title);
    void HideDocumentMenu(wxMenu*& slot, const wxString& title);
    // Widens the frame (or drops the tool texts) so that every tool is in sight.
    void FitToolBar(wxToolBar* toolBar);
    void AddToolBarEntries(wxToolBar* toolBar, const MenuFacts& facts);
    void ShowDeviceStateField();
    void ShowAutoWriteState();
    bool IsDisconnectToolPressed() const;
    void ShowPage(MainPanel* page, const wxString& paneName);
    void ShowFailure();
    void ShowConnectionInStatusBar();

    void OnClose(wxCloseEvent& event);
    void OnExitCommand(wxCommandEvent& event);
    void OnFileClose(wxCommandEvent& event);
    void OnFileSave(wxCommandEvent& event);
    void OnFileSaveAs(wxCommandEvent& event);
    // A file inside the program's own folder, such as the simulator's.
    static bool IsShippedFile(const wxString& path);
    // The same kind of file in the user's documents folder, under a name of its own.
    static wxString ProposedCopyOfShippedFile(const wxString& path);
    void OnUpdateFileClose(wxUpdateUIEvent& event);
    void OnUpdateFileSave(wxUpdateUIEvent& event);
    void OnUpdateFileSaveAs(wxUpdateUIEvent& event);
    void OnUpdateFactorySettings(wxUpdateUIEvent& event);
    void OnUpdateReset(wxUpdateUIEvent& event);
    void OnUpdateNeedsDocument(wxUpdateUIEvent& event);
    void OnTimer(wxTimerEvent& event);
    void OnAutoWriteBox(wxCommandEvent& event);
    void OnTextCommand(wxCommandEvent& event);
    void OnShowActualValues(wxCommandEvent& event);
    void OnShowControl(wxCommandEvent& event);
    void OnShowDeviceInfo(wxCommandEvent& event);
    void OnShowErrorState(wxCommandEvent& event);
    void OnShowOscilloscope(wxCommandEvent& event);
    void OnShowLookupTable(wxCommandEvent& event);
    void OnShowParameters(wxCommandEvent& event);
    void OnShowParameterAdministration(wxCommandEvent& event);
    void OnShowMMIAdministration(wxCommandEvent& event);
    void OnPaneClose(wxAuiManagerEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnTool(wxCommandEvent& event);
    void ShowRegisteredPage(PageKind kind, int argument, const wxString& paneName);
    void RunDialog(DialogKind kind, const wxString& argument);
    void ShowSideBarForCommand();
    void ConnectPortOfCommand(const wxString& portText);
    void LeaveScopePage();
    // Adds a side pane at its placement; the layout stored under layoutKey
    // then replaces placement, sizes and state, and look (caption, buttons,
    // docking flags, best size) is applied last, so it always wins.
    void AddSidePane(wxWindow* window, wxAuiPaneInfo placement, const wxString& layoutKey,
                     const std::function<void(wxAuiPaneInfo&)>& look);
    // Stores the pane's layout under layoutKey while the pane is shown, then detaches it.
    void RemoveSidePane(wxWindow* window, const wxString& layoutKey);
    void RunTool(size_t index);
    void OnFirmwareUpdate(wxCommandEvent& event);
    // Tells that the simulator offers no firmware update; wxID_CANCEL.
    int RefuseFirmwareUpdateOnTheSimulator();
    // The drive's version against the file's; false when the update is not to run.
    bool IsFirmwareUpdateWanted(const wxString& version, const wxString& portText, int& result);
    // The parameter-update file beside a firmware file, written after the update in a batch run.
    int DownloadUpdateFileOf(const wxString& srecPath, const wxString& portText);
    void OnLanguageTextDownload(wxCommandEvent& event);
    // In batch mode a failed step ends the run: exit code 1 and the frame closes.
    bool CheckBatchStep(int result);
    void CloseAfterBatch();
    void RunBatchSteps();
    // While the batch steps run, a close is noted and held: true then.
    bool HoldCloseDuringBatch();
    // The program's other main windows, in the order they were opened.
    std::vector<MainFrame*> OtherMainFrames() const;
    // Connects the operation's own drive on the port (asked for when empty).
    bool ConnectOwnDrive(TemporaryDrive& drive, wxString portText);
    // A port of the second family cannot serve an operation on a drive of its
    // own: it is named (E137) before anything is sent; true when refused.
    bool RefuseSecondFamilyPort(const wxString& portText);
    // The batch run's port: refused (and named) when it is a second-family port
    // or this window holds a second-family document.
    bool RefuseBatchPort(const wxString& portText);
    void ReportSecondFamilyPort(const DevicePort& port);
    // The port of an operation on a drive of its own: the one given, else the
    // one the user chooses; empty when none was chosen or the port is refused.
    wxString PortOfOwnDrive(wxString portText);
    void AnnounceBatchStep(const wxString& line);
    bool RunBatchDownloads(const wxString& portText);

    // File commands (mainframefiles.cpp).
    void OnFileDownload(wxCommandEvent& event);
    void OnSaveMotorFile(wxCommandEvent& event);
    void OnSaveParameterUpdateFile(wxCommandEvent& event);
    void OnSaveEtherCatFile(wxCommandEvent& event);
    void OnExportXmlAll(wxCommandEvent& event);
    void OnExportXml(wxCommandEvent& event);
    void OnExportRawFile(wxCommandEvent& event);
    void OnCheckDeviceTexts(wxCommandEvent& event);
    void OnImportParameters(wxCommandEvent& event);
    // A save dialog over the frame; the chosen path (its folder stored under
    // the key) or empty.
    wxString ChooseSaveFile(const wxString& title, const wxString& wildcard, const wxString& folderKey);
    void ExportXml(bool all);

    // Device commands (mainframedevice.cpp).
    void OnConnect(wxCommandEvent& event);
    void OnDisconnectMenu(wxCommandEvent& event);
    void OnDisconnectTool(wxCommandEvent& event);
    // Shows the connection as disconnected (the menu item checked, the tool
    // pressed, its helps offering a reconnection) or connected, and acts on it.
    void SetDisconnected(bool disconnected);
    void OnReadAll(wxCommandEvent& event);
    // A read that followed the connect and did not end: the connect ends; false otherwise.
    bool EndConnectRead(InverterDocument* document);
    void OnWrite(wxCommandEvent& event);
    // A port of the drive family (0 either) from the port dialog seeded with
    // the last port opened; empty when the user chose none.
    wxString ChoosePort(int family);
    void OnFactorySettings(wxCommandEvent& event);

    // Download and the second-family retry (mainframedownload.cpp).
    void OnDownload(wxCommandEvent& event);
    // The application's first-family drive template.
    wxDocTemplate* FindDriveTemplate() const;
    // After a file was written into a drive, a new drive document with the
    // written parameters takes the file's place in this frame and connects.
    void ReplaceByDriveDocument(InverterDocument* fileDocument, const lmx::ParameterIdList& written,
                                const wxString& port);
    void OnRetryWithSecondFamily(wxCommandEvent& event);
    // The user's consent to a return to factory settings, after saving the
    // document's edits when asked to.
    bool ConfirmFactorySettings(InverterDocument* document);
    // Writes the firmware's factory-settings file into the drive.
    void WriteFactorySettingsFile(InverterDocument* document);
    void OnAutoWrite(wxCommandEvent& event);
    void OnCloseDeviceAndFile(wxCommandEvent& event);
    void OnReset(wxCommandEvent& event);
    // The drive's answer to the reset: one it refused leaves it unchanged, and the user is told so.
    void OnResetReply(wxCommandEvent& event);
    void OnCommissioning(wxCommandEvent& event);
    // The document when it is a drive that is ready, with a view; else null.
    InverterDocument* GetReadyDrive() const;
    // The timer's request of the drive's state word and active data set.
    void RequestDeviceState();
    void OnRefreshTick(wxCommandEvent& event);
    // Registers for the notifications of activity and of the state word.
    void ListenToDeviceState();
    void OnDocumentNotification(wxCommandEvent& event);

    // Extra, Window and Help commands (mainframeextra.cpp).
    void BindExtraCommands();
    void OnLanguage(wxCommandEvent& event);
    void OnAccessLevel(wxCommandEvent& event);
    void OnProfinetName(wxCommandEvent& event);
    void OnBluetoothName(wxCommandEvent& event);
    void OnToggleSideBar(wxCommandEvent& event);
    void OnToggleTaskBar(wxCommandEvent& event);
    void OnCloseAll(wxCommandEvent& event);
    void OnManual(wxCommandEvent& event);
    void OnAbout(wxCommandEvent& event);
    void OnAmortisation(wxCommandEvent& event);
    void OnManualOverrideFieldDoubleClick(wxMouseEvent& event);
    // Connects the manual-override notice, which the document adds, to its double click.
    void ConnectManualOverrideField();

    bool m_firstIdle = true;
    bool m_closing = false;
    wxMenu* m_recentFilesMenu = nullptr;
    wxMenu* m_selectionMenu = nullptr;
    wxMenu* m_administrationMenu = nullptr;
    wxMenu* m_scopeMenu = nullptr;
    wxMenu* m_parameterMenu = nullptr;
    // Entry i belongs to the Help menu's command 8073 + i.
    wxArrayString m_manualFiles;
    // Line i of the developer tools list belongs to the Extra menu's command 8178 + i.
    wxArrayString m_toolLines;
    wxCheckBox* m_autoWriteBox = nullptr;
    lmx::ClockTimer m_refreshTimer;
    // The drive's read waits until no other transfer runs modally.
    bool m_readAllPending = false;
    MainPanel* m_currentPage = nullptr;
    wxString m_currentPageName;
    wxAuiManager m_auiManager;
    int m_lastConnectionState = 0;
    BatchRequest* m_batchRequest = nullptr;
    bool m_batchStarted = false;
    bool m_batchRunning = false;
    bool m_closeHeld = false;
    // The step being run, and those of a run in the window that did not succeed.
    wxString m_batchStepLine;
    wxArrayString m_batchStepsNotDone;
    wxString m_lastPageCommand;
    wxWindow* m_sideBar = nullptr;
    wxString m_sideBarName;
    wxWindow* m_taskBar = nullptr;

    wxDECLARE_DYNAMIC_CLASS(MainFrame);
    wxDECLARE_EVENT_TABLE();
};
