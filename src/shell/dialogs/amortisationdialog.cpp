/*
 * Offers the choices of an XML list in three dependent combo boxes and opens the device file of
 * the chosen one as a document. Filling goes one way: the load decides the machines, and both
 * decide the powers. OK hands each choice that matches the three texts to OpenChoice, which
 * resolves its file names, remembers the parameter files in m_customFiles and installs a temporary
 * hook. Through that hook ApplyToDocument sets up the new document; the side bar commands follow
 * once CreateDocument has returned it.
 */
#include "src/shell/dialogs/amortisationdialog.h"

#include "src/comm/invertercommand.h"
#include "src/documents/dravondevicedocument.h"
#include "src/documents/errortexts.h"
#include "src/documents/inverterdocument.h"
#include "src/kit/datapath.h"
#include "src/kit/externalopen.h"
#include "src/shell/dravonpc.h"

#include "common.wx/lmxcommandevent.h"
#include "common.wx/lmxlanguage.h"
#include "common.wx/lmxmessagedialog.h"
#include "common.wx/lmxnumberparse.h"
#include "common.wx/lmxrestext.h"
#include "common.wx/lmxstandardtexts.h"
#include "common.wx/lmxwindowpos.h"
#include "common.wx/lmxxmlparser.h"
#include "core/lmclocale.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/docview.h>
#include <wx/filename.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace {

constexpr lmx::MessageStyle kErrorBoxStyle = lmx::MD_ICON_ERROR | lmx::MD_CLOSE;
constexpr int kBorder = 10;
constexpr int kGap = 5;
constexpr int kMaximumWidth = 1000;
const wxChar* const kFolder = wxT("custom1");
const wxChar* const kCustomParameterFile = wxT("customparameter.xml");
const wxChar* const kScreen = wxT("schematics/amortisation.xml");
const wxChar* const kSideBarName = wxT("AmortisationSidebar");

wxString DialogText(const wxString& key)
{
    return lmx::GetResourceText(wxT("Text"), wxT("AOpenDlg"), key);
}

wxString Decimal(int value)
{
    return wxString::Format(wxT("%d"), value);
}

// Element and attribute names count in any letter case.
lmx::XmlNode FindChild(const lmx::XmlNode& node, const wxString& name)
{
    // The first match counts. Without one the caller gets an empty node, which it has to test with
    // IsEmpty.
    for (int32_t i = 0; i < node.CountChildNodes(); ++i) {
        const lmx::XmlNode child = node.GetChildNode(i);
        if (!child.IsEmpty() && wxString(child.GetName()).IsSameAs(name, false))
            return child;
    }
    return lmx::XmlNode();
}

wxString Attribute(const lmx::XmlNode& node, const wxString& name)
{
    for (int32_t i = 0; i < node.GetAttributeCount(); ++i) {
        if (wxString(node.GetAttributeName(i)).IsSameAs(name, false))
            return node.GetAttributeValue(i);
    }
    return wxString();
}

// Load and machine type pass through the resource texts, and the results are what the boxes show
// and what later comparisons use. The file names stay as written and are checked only when the
// choice is opened. An absent attribute reads as an empty string.
QuarnAmortisationChoice ReadChoice(const lmx::XmlNode& node)
{
    QuarnAmortisationChoice choice;
    choice.load = lmx::ResolveResourceText(Attribute(node, wxT("load")));
    choice.machineType = lmx::ResolveResourceText(Attribute(node, wxT("type")));
    choice.file = Attribute(node, wxT("file"));
    choice.machineParameterFile = Attribute(node, wxT("machineparameter"));
    choice.loadParameterFile = Attribute(node, wxT("loadparameter"));
    // Stays in force until the return, so it covers both reading the number and writing the text:
    // a power of 7.5 becomes "7.50 kW".
    const lm::ScopedCLocale cLocale;
    choice.power = lmx::ParseDouble(Attribute(node, wxT("power")), 0);
    choice.powerText = wxString::Format(wxT("%.2f kW"), choice.power);
    return choice;
}

// Appends the text unless the box holds it already in any letter case.
void AppendOnce(wxComboBox* box, const wxString& text)
{
    for (unsigned i = 0; i < box->GetCount(); ++i) {
        if (box->GetString(i).IsSameAs(text, false))
            return;
    }
    box->Append(text);
}

// SetSelection sends no selection event, so whoever calls this has to fill the next box itself.
void SelectFirst(wxComboBox* box)
{
    if (box->GetCount() > 0)
        box->SetSelection(0);
}

// Runs the dialog's installation for the next simulated device document only.
class AmortisationCustomInit : public DravonDocumentProcessor {
public:
    explicit AmortisationCustomInit(QuarnAmortisationDialog* dialog) : m_dialog(dialog) {}
    // Hands the document back to the dialog that installed the hook.
    void Process(DravonDeviceDocument* document) override
    {
        if (m_dialog)
            m_dialog->ApplyToDocument(document);
    }

private:
    QuarnAmortisationDialog* m_dialog;
};

} // namespace

const std::array<int, 8> QuarnAmortisationDialog::kSideBarIds = {0xD005B,  0x110006, 0x110007, 0x110001,
                                                                  0x110002, 0x110003, 0x110004, 0x110034};

wxString GetAmortisationFolder()
{
    return lmx::GetProgramDataDir() + wxT("/") + kFolder;
}

// Only a parse error fills *error, and error may be null. A missing file, or one without a
// "Choices" element, gives an empty list and no message.
std::vector<QuarnAmortisationChoice> ReadAmortisationChoices(const wxString& path, wxString* error)
{
    std::vector<QuarnAmortisationChoice> choices;
    if (!wxFileName::FileExists(path))
        return choices;
    lmx::XmlResults results;
    const lmx::XmlNode root = lmx::XmlNode::ParseFile(path, wxT("Amortisation"), &results);
    if (results.error != lmx::XmlErrorNone || root.IsEmpty()) {
        if (error)
            *error = FindApplicationText(wxT("E1001"))
                         ->Format(path, Decimal(results.line), Decimal(results.column),
                                  wxString(lmx::XmlNode::GetErrorText(results)));
        return choices;
    }
    const lmx::XmlNode list = FindChild(root, wxT("Choices"));
    for (int32_t i = 0; !list.IsEmpty() && i < list.CountChildNodes(); ++i) {
        const lmx::XmlNode child = list.GetChildNode(i);
        // Other elements in the list are passed over, and the choices keep the order of the file,
        // which is also the order in the boxes.
        if (!child.IsEmpty() && wxString(child.GetName()).IsSameAs(wxT("choice"), false))
            choices.push_back(ReadChoice(child));
    }
    return choices;
}

wxIMPLEMENT_ABSTRACT_CLASS(QuarnAmortisationDialog, wxDialog);

// clang-format off
wxBEGIN_EVENT_TABLE(QuarnAmortisationDialog, wxDialog)
    EVT_BUTTON(wxID_HELP, QuarnAmortisationDialog::OnHelp)
    EVT_BUTTON(wxID_OK, QuarnAmortisationDialog::OnOk)
    EVT_COMBOBOX(ID_LOAD, QuarnAmortisationDialog::OnLoadSelected)
    EVT_COMBOBOX(ID_MACHINE, QuarnAmortisationDialog::OnMachineSelected)
wxEND_EVENT_TABLE()
// clang-format on

QuarnAmortisationDialog::QuarnAmortisationDialog(wxWindow* parent, const wxString& title, const wxString& name)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxMINIMIZE_BOX | wxRESIZE_BORDER | wxCLIP_CHILDREN, name)
{
    CreateControls();
    SetTitle(DialogText(wxT("Title")));
    lmx::SetAppIcon(this);
    lmx::EnsureWidthForLabel(this);
    lmx::PlaceNearParent(this);
    // Comes last because reading the list can show an error box, which needs the finished dialog
    // as its parent. It also needs the boxes that CreateControls makes.
    FillLoadChoices();
}

void QuarnAmortisationDialog::CreateControls()
{
    auto* grid = new wxFlexGridSizer(2, kGap, kGap);
    grid->AddGrowableCol(1);
    // The box is passed as a reference to the member pointer, so each call both adds a row and
    // sets m_load, m_machine or m_power.
    const auto addRow = [&](const wxString& key, int id, wxComboBox*& box) {
        grid->Add(new wxStaticText(this, wxID_ANY, DialogText(key)), 0,
                  wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
        box = new wxComboBox(this, id, wxString(), wxDefaultPosition, wxDefaultSize, wxArrayString());
        grid->Add(box, 1, wxEXPAND | wxALL, kBorder);
    };
    addRow(wxT("load"), ID_LOAD, m_load);
    addRow(wxT("machine"), ID_MACHINE, m_machine);
    addRow(wxT("power"), ID_POWER, m_power);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(this, wxID_HELP, lmx::stdtext::MenuHelpHelp.GetText()), 0, wxALL, kBorder);
    buttons->Add(new wxButton(this, wxID_OK, lmx::stdtext::ButtonOk.GetText()), 0, wxALL, kBorder);
    buttons->Add(new wxButton(this, wxID_CANCEL, lmx::stdtext::ButtonCancel.GetText()), 0, wxALL, kBorder);

    auto* box = new wxBoxSizer(wxVERTICAL);
    box->Add(grid, 1, wxEXPAND);
    box->Add(buttons, 0, wxEXPAND);
    SetSizerAndFit(box);
    // The greatest height equals the smallest one, so the user can change only the width, up to
    // kMaximumWidth.
    SetMaxSize(wxSize(kMaximumWidth, GetMinSize().GetHeight()));
}

void QuarnAmortisationDialog::LoadChoices()
{
    wxString error;
    m_choices = ReadAmortisationChoices(GetAmortisationFolder() + wxT("/choices.xml"), &error);
    if (!error.empty())
        lmx::ShowErrorMessage(this, error, nullptr, kErrorBoxStyle);
}

void QuarnAmortisationDialog::FillLoadChoices()
{
    if (!m_load)
        return;
    LoadChoices();
    for (const QuarnAmortisationChoice& choice : m_choices)
        AppendOnce(m_load, choice.load);
    // The selection must stand before the machines are filled, because FillMachineChoices reads
    // the text of the load box.
    SelectFirst(m_load);
    FillMachineChoices();
}

void QuarnAmortisationDialog::FillMachineChoices()
{
    if (!m_load || !m_machine)
        return;
    // Entries of the previous load have to go first. Several choices may share a machine type and
    // differ in power; AppendOnce lists that type once.
    m_machine->Clear();
    for (const QuarnAmortisationChoice& choice : m_choices) {
        if (choice.load == m_load->GetValue())
            AppendOnce(m_machine, choice.machineType);
    }
    SelectFirst(m_machine);
    // The selected machine has just changed without an event, so the powers are filled here too.
    FillPowerChoices();
}

void QuarnAmortisationDialog::FillPowerChoices()
{
    if (!m_load || !m_machine || !m_power)
        return;
    m_power->Clear();
    for (const QuarnAmortisationChoice& choice : m_choices) {
        // Both texts must fit. For a load with the choices A 5.5, A 7.5 and B 11, machine A offers
        // "5.50 kW" and "7.50 kW".
        if (choice.load == m_load->GetValue() && choice.machineType == m_machine->GetValue())
            m_power->Append(choice.powerText);
    }
    SelectFirst(m_power);
}

void QuarnAmortisationDialog::OnLoadSelected(wxCommandEvent&)
{
    FillMachineChoices();
}

void QuarnAmortisationDialog::OnMachineSelected(wxCommandEvent&)
{
    FillPowerChoices();
}

// Closes the dialog only when at least one document opened. If no choice fits the typed texts, or
// opening fails, it stays open for another try.
void QuarnAmortisationDialog::OnOk(wxCommandEvent&)
{
    bool opened = false;
    // The boxes are editable: what the user typed counts.
    const wxString load = m_load->GetValue();
    const wxString machine = m_machine->GetValue();
    const wxString power = m_power->GetValue();
    // The loop runs over a copy, so it stays valid even if m_choices changes while a document is
    // being opened.
    for (const QuarnAmortisationChoice& choice : std::vector<QuarnAmortisationChoice>(m_choices)) {
        // OpenChoice stands left of the "||" so that it is called for every match. The other way
        // round, the first success would keep later matches from opening.
        if (choice.load == load && choice.machineType == machine && choice.powerText == power)
            opened = OpenChoice(choice.file, choice.machineParameterFile, choice.loadParameterFile) || opened;
    }
    if (opened)
        EndModal(wxID_OK);
}

bool QuarnAmortisationDialog::CheckCustomFile(const wxString& name, wxString* path)
{
    // An optional file that is not named passes the check, and *path stays as it was.
    if (name.empty())
        return true;
    // Names come from the add-on's data: they stay inside its folder.
    const wxString full = ResolvePathInside(GetAmortisationFolder(), name);
    if (full.empty() || !wxFileName::FileExists(full)) {
        // A name that ResolvePathInside refused has no full path, so the message shows the folder
        // and the name as written.
        const wxString shown = full.empty() ? GetAmortisationFolder() + wxT("/") + name : full;
        lmx::ShowErrorMessage(this, FindApplicationText(wxT("E1003"))->Format(shown), nullptr, kErrorBoxStyle);
        return false;
    }
    if (path)
        *path = full;
    return true;
}

bool QuarnAmortisationDialog::OpenChoice(const wxString& file, const wxString& machineParameterFile,
                                         const wxString& loadParameterFile)
{
    wxString path;
    // The empty name needs its own test, since CheckCustomFile accepts it; without a device file
    // there is nothing to open.
    if (file.empty() || !CheckCustomFile(file, &path))
        return false;
    // The path that passed the check is the one loaded (a backslash in the
    // name is a folder separator there).
    const wxString names[] = {kCustomParameterFile, machineParameterFile, loadParameterFile};
    // An unnamed parameter file passes with an empty path, which clears the slot of an earlier
    // choice. A file that is not found is reported, but the device file opens all the same.
    for (size_t i = 0; i < m_customFiles.size(); ++i) {
        wxString checked;
        if (CheckCustomFile(names[i], &checked))
            m_customFiles[i] = checked;
    }

    // The hook is a local object and the document class keeps only its address. It must be set
    // before CreateDocument and removed before this method returns, or a later document would call
    // an object that is gone.
    AmortisationCustomInit hook(this);
    DravonDeviceDocument::SetDocumentProcessor(&hook);
    wxDocManager* manager = GetDocManager();
    wxDocument* document = manager ? manager->CreateDocument(path, wxDOC_SILENT) : nullptr;
    // The hook lives only for this opening, whether it ran or not.
    DravonDeviceDocument::SetDocumentProcessor(nullptr);
    if (!document)
        return false;
    // Another kind of document still counts as opened, but its frame gets no side bar commands.
    if (auto* inverterDocument = dynamic_cast<InverterDocument*>(document))
        PostSideBarCommands(inverterDocument);
    return true;
}

void QuarnAmortisationDialog::PostSideBarCommands(InverterDocument* document)
{
    wxView* view = document->GetFirstView();
    wxWindow* frame = view ? view->GetFrame() : nullptr;
    if (!frame)
        return;
    // Posted events wait in the frame's queue and are handled in the order of posting: first the
    // side bar's name, then its entries one by one. wxPostEvent copies the event, so a temporary
    // will do.
    wxPostEvent(frame, lmxCommandEvent(MakeTextCommandWithText(TextCommand::kSetSideBarName, kSideBarName)));
    for (int id : kSideBarIds)
        wxPostEvent(frame, lmxCommandEvent(MakeTextCommand(TextCommand::kAddToSideBar, id)));
}

void QuarnAmortisationDialog::ApplyToDocument(InverterDocument* document)
{
    if (!document)
        return;
    document->SetSchematicFile(wxFileName(kScreen));
    for (const wxString& path : m_customFiles) {
        // Slots of parameter files that were not named are empty. The others load in the order
        // general, machine, load.
        if (path.empty())
            continue;
        wxFileName relative(path);
        // The stored path is absolute, while the document gets it relative to the program data
        // folder, for example "custom1/customparameter.xml".
        relative.MakeRelativeTo(lmx::GetProgramDataDir());
        document->LoadCustomParameters(this, relative);
    }
}

void QuarnAmortisationDialog::OnHelp(wxCommandEvent&)
{
    const wxString base = GetAmortisationFolder() + wxT("/help/amortisation.");
    // The current language is tried first and English second: with the id "de",
    // "amortisation.de.html" comes before "amortisation.en.html". Only the first existing file is
    // opened; if there is none, the button does nothing.
    for (const wxString& language : {lmx::GetLanguageId(), wxString(wxT("en"))}) {
        const wxString path = base + language + wxT(".html");
        if (wxFileName::FileExists(path)) {
            external::OpenFile(path);
            return;
        }
    }
}
