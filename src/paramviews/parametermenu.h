// The parameter-file entries that the main frame's menu bar, the parameter
// frame's File menu and the parameter group page's context menu share: export
// of the shown table, the data-set copies and comparing the document with a
// parameter file or with the drive's factory settings. A ParameterMenu is no
// menu itself: it owns the compare commands and binds them on the top-level
// window of the window it serves, so that they work from whichever menu shows
// the entries. The export and copy entries are handled by the parameter grid.
#pragma once

#include <wx/event.h>

class InverterDocument;
class lmxEncodedFile;
class wxMenu;
class wxWindow;

class ParameterMenu : public wxEvtHandler {
public:
    enum Id : int {
        kExportId = 6010,
        kDataSetsId = 6022,
        kCompareId = 6033,
        kWithFileId = 6034,
        kWithFactorySettingsId = 6035,
        kOffId = 6036,
    };

    ParameterMenu(wxWindow* window = nullptr, InverterDocument* document = nullptr);
    ~ParameterMenu() override;

    void SetDocument(InverterDocument* document) { m_document = document; }
    InverterDocument* GetDocument() const { return m_document; }

    // Export, for the first family the data-set copies, and with compare the compare entries.
    static void AppendTo(wxMenu* menu, bool withCompare, bool firstFamily);
    // The entries for the document into the menu (a new one when none is given).
    static wxMenu* CreateMenu(InverterDocument* document, wxMenu* menu = nullptr);

    // Asks for a parameter file of the document's family and loads it as compare values.
    static void SelectCompareFile(wxWindow* window, InverterDocument* document);
    // What follows the user's choice of a file: its folder is kept for the
    // next choice, and the file is loaded as compare values when its kind (by
    // the marker at its start) belongs to the document's family; else the
    // user is told why not.
    static void CompareWithChosenFile(wxWindow* window, InverterDocument* document, const wxString& path);
    static void CompareWithFactorySettings(wxWindow* window, InverterDocument* document);
    // Reads the file with the format and makes its values the document's
    // compare values; errors are shown over the window and change nothing.
    static void LoadCompareFile(wxWindow* window, InverterDocument* document, const wxString& fileName,
                                const lmxEncodedFile& format);

private:
    void OnWithFile(wxCommandEvent& event);
    void OnWithFactorySettings(wxCommandEvent& event);
    void OnOff(wxCommandEvent& event);
    void OnUpdateWithFactorySettings(wxUpdateUIEvent& event);
    void OnUpdateOff(wxUpdateUIEvent& event);

    wxWindow* m_window = nullptr;
    InverterDocument* m_document = nullptr;
    // The window the commands are bound on; null when nothing was bound.
    wxWindow* m_boundOn = nullptr;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(ParameterMenu);
};
