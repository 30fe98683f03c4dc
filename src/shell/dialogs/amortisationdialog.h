// The customer's amortisation add-on in the folder "custom1" beside the
// program: the user picks a load, a machine type and a motor power from the
// folder's "choices.xml"; the prepared device file of that choice opens as a
// document, gets the add-on's cockpit screen and custom parameters, and its
// frame's side bar is filled with the add-on's values.
#pragma once

#include <wx/dialog.h>

#include <array>
#include <vector>

class InverterDocument;
class wxComboBox;

struct QuarnAmortisationChoice {
    wxString load;
    wxString machineType;
    double power = 0;
    wxString powerText;
    wxString file;
    wxString machineParameterFile;
    wxString loadParameterFile;
};

// The add-on's folder beside the program.
wxString GetAmortisationFolder();
// Reads the choice list; a missing file gives none. A file that cannot be
// parsed gives none and the E1001 text in *error.
std::vector<QuarnAmortisationChoice> ReadAmortisationChoices(const wxString& path, wxString* error);

class QuarnAmortisationDialog : public wxDialog {
public:
    enum { ID_LOAD = 6047, ID_MACHINE = 6048, ID_POWER = 6049 };
    // The parameters the add-on shows in the side bar, in their order.
    static const std::array<int, 8> kSideBarIds;

    QuarnAmortisationDialog(wxWindow* parent, const wxString& title, const wxString& name);

    const std::vector<QuarnAmortisationChoice>& GetChoices() const { return m_choices; }
    // Opens the device file of a choice with the add-on's screen and custom
    // parameters; true when a document opened.
    bool OpenChoice(const wxString& file, const wxString& machineParameterFile, const wxString& loadParameterFile);
    // Installs the add-on's screen and remembered custom parameters into the new document.
    void ApplyToDocument(InverterDocument* document);

private:
    void CreateControls();
    void LoadChoices();
    void FillLoadChoices();
    void FillMachineChoices();
    void FillPowerChoices();
    // The full path of a name inside the add-on's folder; empty (with E1003
    // shown) when it is not an existing file there. An empty name is fine.
    bool CheckCustomFile(const wxString& name, wxString* path = nullptr);
    void PostSideBarCommands(InverterDocument* document);

    void OnHelp(wxCommandEvent& event);
    void OnOk(wxCommandEvent& event);
    void OnLoadSelected(wxCommandEvent& event);
    void OnMachineSelected(wxCommandEvent& event);

    wxComboBox* m_load = nullptr;
    wxComboBox* m_machine = nullptr;
    wxComboBox* m_power = nullptr;
    // "customparameter.xml" once found, the machine's and the load's parameter files.
    std::array<wxString, 3> m_customFiles;
    std::vector<QuarnAmortisationChoice> m_choices;

    wxDECLARE_ABSTRACT_CLASS(QuarnAmortisationDialog);
    wxDECLARE_EVENT_TABLE();
};
