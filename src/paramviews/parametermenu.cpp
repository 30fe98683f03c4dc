/*
 * Builds the menu entries for parameter files and carries out the compare commands. A chosen file
 * passes through three stages: its marker gives the kind, the kind is checked against the
 * document's family, and the matching format reads it into a temporary parameter vector that is
 * then given to the document. The factory settings skip the first two stages and go straight to
 * LoadCompareFile. A ParameterMenu object only connects the compare commands to the top-level
 * window of its page, for as long as the object lives.
 */
#include "src/paramviews/parametermenu.h"

#include "src/paramviews/parametergrid.h"

#include "src/documents/documentbusycursor.h"
#include "src/documents/dravonfileformat.h"
#include "src/documents/errortexts.h"
#include "src/documents/inverterdocument.h"
#include "src/family2/solmaraparameterobjectvector.h"
#include "src/family2/solmaraparametertemplates.h"
#include "src/params/dravonparameterobjectvector.h"
#include "src/params/dravonparametertemplates.h"
#include "src/kit/programfacts.h"
#include "src/base/brandtexts.h"
#include "src/kit/mainframehooks.h"
#include "src/kit/menutexts.h"

#include "common.wx/lmxencodedfile.h"
#include "common.wx/lmxmessagedialog.h"
#include "common.wx/lmxrestext.h"
#include "common.wx/lmxstandardtexts.h"
#include "common.wx/lmxwildcards.h"
#include "common.wx/lmxwindowpos.h"

#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/menu.h>

#include <memory>
#include <optional>

wxIMPLEMENT_DYNAMIC_CLASS(ParameterMenu, wxEvtHandler);

namespace {

lmx::ResText g_textCompareTitle(wxT("ParameterFrame"), wxT("title.comparedlg"), wxT("Select compare file"));
const wxChar* const kComparePathKey = wxT("PathCompareParameter");

// The file kinds a compare accepts, by the marker at the file's start; the
// first three belong to the first family, the last to the second.
enum CompareKind : int32_t { MotorFile = 0, DeviceFile = 1, UpdateFile = 2, SecondFamilyFile = 3 };

// The order must stay that of CompareKind, because the kind that GetFileType reports for this list
// is used as a value of that enum.
wxArrayString CompareMarkers()
{
    wxArrayString markers;
    markers.Add(kDravonMotorFileMarker);
    markers.Add(kDravonDeviceFileMarker);
    markers.Add(kDravonParameterUpdateFileMarker);
    markers.Add(kSolmaraFileMarker);
    return markers;
}

// A kind outside the enum gives null, and CompareWithChosenFile dereferences the result, so
// AcceptsKind has to run first.
std::unique_ptr<lmxEncodedFile> CompareFormat(CompareKind kind)
{
    switch (kind) {
    case MotorFile:
        return std::make_unique<DravonMotorFileFormat>();
    case DeviceFile:
        return std::make_unique<DravonDeviceFileFormat>();
    case UpdateFile:
        return std::make_unique<DravonParameterUpdateFileFormat>();
    case SecondFamilyFile:
        return std::make_unique<SolmaraFileFormat>();
    }
    return nullptr;
}

bool AcceptsKind(const InverterDocument& document, int32_t kind, const wxString& path)
{
    // Both second-family variants carry the same marker: the extension tells
    // them apart, as for a download, so that one never takes the other's values.
    if (kind == SecondFamilyFile)
        return document.IsSolmara() && brand::IsEVariantFile(path) == document.IsSolmaraE();
    // The range covers the three first-family kinds, 0 to 2, so the initial -1 of
    // CompareWithChosenFile is refused too.
    return kind >= MotorFile && kind <= UpdateFile && document.IsDravon();
}

wxString Pattern(const wxChar* extensionKey)
{
    return brand::Text(extensionKey);
}

// The wildcard only narrows what the dialog lists. Whether a file fits is decided afterwards from
// its marker and AcceptsKind, since a user can also type another name.
lmx::FileWildcard CompareWildcard(const InverterDocument& document)
{
    lmx::FileWildcard wildcard;
    if (document.IsSolmaraStandard()) {
        wildcard.Add(brand::Text(brand::kFiles2), Pattern(brand::kFileExtension2), 0);
    } else if (document.IsSolmaraE()) {
        wildcard.Add(brand::Text(brand::kFiles3), Pattern(brand::kFileExtension3), 0);
    } else {
        wxString allText = lmx::GetResourceText(wxT("Text"), wxT("Application"), wxT("all files"));
        // The resource text carries $1 where the brand name belongs.
        allText.Replace(wxT("$1"), brand::Text(brand::kName));
        wildcard.Add(allText, Pattern(brand::kFileExtension), Pattern(brand::kMotorFileExtension),
                     Pattern(brand::kDownloadFileExtension));
        wildcard.Add(brand::Text(brand::kFiles), Pattern(brand::kFileExtension), 1);
        wildcard.Add(brand::Text(brand::kMotorFiles), Pattern(brand::kMotorFileExtension), 2);
        wildcard.Add(brand::Text(brand::kDownloadFiles), Pattern(brand::kDownloadFileExtension), 3);
    }
    return wildcard;
}

// A null template accepts nothing, so a program without that family moves on to the next choice in
// MakeCompareVector.
bool TemplateAccepts(wxDocTemplate* docTemplate, const wxString& fileName)
{
    return docTemplate && docTemplate->FileMatchesTemplate(fileName);
}

// The parameter vector and template set of the family whose files have that name.
struct CompareVector {
    // Declared before the parameters so that it is destroyed after them: the vector is given a raw
    // pointer to these templates.
    std::unique_ptr<InverterParameterTemplates> templates;
    std::unique_ptr<InverterParameterObjectVector> parameters;
};

// The family is chosen from the file name alone, without asking the document. Both second-family
// variants use the same vector class and differ only in their templates; a name that neither
// template accepts, or a program without facts, ends in the first family.
CompareVector MakeCompareVector(const wxString& fileName)
{
    CompareVector made;
    const ProgramFacts* facts = GetProgramFacts();
    if (facts && TemplateAccepts(facts->GetSecondFamilyTemplate(), fileName)) {
        made.parameters = std::make_unique<SolmaraParameterObjectVector>();
        made.templates = std::make_unique<SolmaraParameterTemplates>();
    } else if (facts && TemplateAccepts(facts->GetSecondFamilyVariantTemplate(), fileName)) {
        made.parameters = std::make_unique<SolmaraParameterObjectVector>();
        made.templates = std::make_unique<SolmaraEParameterTemplates>();
    } else {
        made.parameters = std::make_unique<DravonParameterObjectVector>();
        made.templates = std::make_unique<DravonParameterTemplates>();
    }
    // Returning the struct moves only the owning pointers, so the address given to the vector here
    // stays valid.
    made.parameters->SetTemplates(made.templates.get());
    return made;
}

// The main frame's Parameter menu is made of these entries.
const bool g_registered = [] {
    MainFrameHooks::RegisterParameterMenuMaker(
        [](InverterDocument* document) { return ParameterMenu::CreateMenu(document, nullptr); });
    return true;
}();

} // namespace

// Menu commands are handled at the top-level window, so the handlers go there. That window is
// remembered for the destructor; without one, nothing is bound and the object stays passive.
ParameterMenu::ParameterMenu(wxWindow* window, InverterDocument* document) : m_window(window), m_document(document)
{
    m_boundOn = window ? lmx::GetTopLevelParent(window) : nullptr;
    if (!m_boundOn)
        return;
    m_boundOn->Bind(wxEVT_MENU, &ParameterMenu::OnWithFile, this, kWithFileId);
    m_boundOn->Bind(wxEVT_MENU, &ParameterMenu::OnWithFactorySettings, this, kWithFactorySettingsId);
    m_boundOn->Bind(wxEVT_MENU, &ParameterMenu::OnOff, this, kOffId);
    m_boundOn->Bind(wxEVT_UPDATE_UI, &ParameterMenu::OnUpdateWithFactorySettings, this, kWithFactorySettingsId);
    m_boundOn->Bind(wxEVT_UPDATE_UI, &ParameterMenu::OnUpdateOff, this, kOffId);
}

// wxWidgets finds the entry to remove by event type, method, handler and id, so each call must
// repeat its Bind from the constructor exactly. A command added there needs its counterpart here.
ParameterMenu::~ParameterMenu()
{
    if (!m_boundOn)
        return;
    m_boundOn->Unbind(wxEVT_MENU, &ParameterMenu::OnWithFile, this, kWithFileId);
    m_boundOn->Unbind(wxEVT_MENU, &ParameterMenu::OnWithFactorySettings, this, kWithFactorySettingsId);
    m_boundOn->Unbind(wxEVT_MENU, &ParameterMenu::OnOff, this, kOffId);
    m_boundOn->Unbind(wxEVT_UPDATE_UI, &ParameterMenu::OnUpdateWithFactorySettings, this, kWithFactorySettingsId);
    m_boundOn->Unbind(wxEVT_UPDATE_UI, &ParameterMenu::OnUpdateOff, this, kOffId);
}

// The entries for a second data set and the factory settings appear only for the first family. For
// the second family with compare, the result is the export entry and a compare submenu with the
// file, off and copy-to-value entries. Each submenu belongs to the menu it is appended to.
void ParameterMenu::AppendTo(wxMenu* menu, bool withCompare, bool firstFamily)
{
    if (!menu)
        return;
    menu->Append(kExportId, menutext::FileExport.GetText(), menutext::HelpFileExport.GetText());
    if (firstFamily) {
        auto* dataSets = new wxMenu;
        ParameterGrid::AppendCopyAllValueToValue2Item(dataSets);
        ParameterGrid::AppendCopyAllValue2ToValueItem(dataSets);
        menu->Append(kDataSetsId, menutext::ParaDataSets.GetText(), dataSets);
    }
    if (!withCompare)
        return;
    auto* compare = new wxMenu;
    compare->Append(kWithFileId, menutext::ParaWithFile.GetText(), menutext::HelpParaWithFile.GetText());
    if (firstFamily)
        compare->Append(kWithFactorySettingsId, menutext::ParaWithFactSettings.GetText(),
                        menutext::HelpParaWithFactSettings.GetText());
    compare->Append(kOffId, menutext::ParaOff.GetText(), menutext::HelpParaOff.GetText());
    compare->AppendSeparator();
    ParameterGrid::AppendCopyAllCompareToValueItem(compare);
    if (firstFamily)
        ParameterGrid::AppendCopyAllCompare2ToValue2Item(compare);
    menu->Append(kCompareId, menutext::ParaCompare.GetText(), compare);
}

// Appends to the given menu, or to a new one that the caller must take over. Without a document
// the menu is built as for the second family.
wxMenu* ParameterMenu::CreateMenu(InverterDocument* document, wxMenu* menu)
{
    if (!menu)
        menu = new wxMenu;
    AppendTo(menu, true, document && document->IsDravon());
    return menu;
}

void ParameterMenu::SelectCompareFile(wxWindow* window, InverterDocument* document)
{
    if (!document)
        return;
    const lmx::FileWildcard wildcard = CompareWildcard(*document);
    wxString folder;
    // The dialog opens in the folder that CompareWithChosenFile stored last; the folder stays
    // empty without a window to read the setting from.
    if (window)
        lmx::ReadWindowSetting(window, kComparePathKey, folder);
    wxFileDialog dialog(window, g_textCompareTitle.GetText(), folder, wxString(), wildcard,
                        wxFD_OPEN | wxFD_FILE_MUST_EXIST, wxDefaultPosition, wxDefaultSize, wxT("filedlg"));
    lmx::MatchFileTypesIgnoringCase(dialog);
    if (dialog.ShowModal() != wxID_OK)
        return;
    CompareWithChosenFile(window, document, dialog.GetPath());
}

void ParameterMenu::CompareWithChosenFile(wxWindow* window, InverterDocument* document, const wxString& path)
{
    if (!document)
        return;
    // The folder is stored before the file is checked, so even a refused file determines where the
    // next dialog opens.
    if (window)
        lmx::WriteWindowSetting(window, kComparePathKey, wxFileName(path).GetPath());
    int32_t kind = -1;
    const lmxEncodedFile::Result result = lmxEncodedFile::GetFileType(path, CompareMarkers(), kind);
    if (result.code != lmxEncodedFile::CodeOk) {
        lmx::ShowErrorMessage(window, lmxEncodedFile::GetErrorText(path, result.code, result.detail));
        return;
    }
    if (!AcceptsKind(*document, kind, path)) {
        lmx::ShowErrorMessage(window, lmx::stdtext::ErrorFileType.Format(path));
        return;
    }
    const std::unique_ptr<lmxEncodedFile> format = CompareFormat(static_cast<CompareKind>(kind));
    // The pointer cannot be null here, because AcceptsKind lets through only the kinds 0 to 3 and
    // CompareFormat has a format for each.
    LoadCompareFile(window, document, path, *format);
}

// The format is fixed to the first family's device file and no marker is checked beforehand. An
// empty file name is ignored by LoadCompareFile without a message.
void ParameterMenu::CompareWithFactorySettings(wxWindow* window, InverterDocument* document)
{
    if (document)
        LoadCompareFile(window, document, document->GetFactorySettingsFile(), DravonDeviceFileFormat());
}

void ParameterMenu::LoadCompareFile(wxWindow* window, InverterDocument* document, const wxString& fileName,
                                    const lmxEncodedFile& format)
{
    if (fileName.empty() || !document)
        return;
    // Held in an optional so that the busy cursor can be ended before a message box waits for the
    // user. On success it lasts until the compare values have been set.
    std::optional<DocumentBusyCursor> busy(std::in_place);
    CompareVector compare = MakeCompareVector(fileName);
    lmxEncodedXMLFile file(format);
    lmxEncodedFile::Result read;
    const bool listRead = compare.parameters->ReadFile(file, fileName, read);
    // A file error is tested first because it has a text of its own. The second check covers a
    // read that reports no file error but still yields no parameter list.
    if (read.code != lmxEncodedFile::CodeOk) {
        busy.reset();
        lmx::ShowErrorMessage(window, lmxEncodedXMLFile::GetErrorText(fileName, read.code, read.detail));
        return;
    }
    if (!listRead) {
        busy.reset();
        lmx::ShowErrorMessage(window, GetApplicationText(wxT("E1401")));
        return;
    }
    // Reached only after both checks, so a failed read leaves the document's earlier compare
    // values in place.
    document->SetCompareValues(*compare.parameters);
}

void ParameterMenu::OnWithFile(wxCommandEvent&)
{
    SelectCompareFile(m_window, m_document);
}

void ParameterMenu::OnWithFactorySettings(wxCommandEvent&)
{
    CompareWithFactorySettings(m_window, m_document);
}

void ParameterMenu::OnOff(wxCommandEvent&)
{
    if (m_document)
        m_document->ClearCompareValues();
}

void ParameterMenu::OnUpdateWithFactorySettings(wxUpdateUIEvent& event)
{
    // The file is looked up again at each UI update, so the entry follows the file when it appears
    // or disappears while the window is open.
    event.Enable(m_document && wxFileName::FileExists(m_document->GetFactorySettingsFile()));
}

void ParameterMenu::OnUpdateOff(wxUpdateUIEvent& event)
{
    // Switching off is offered only while there are compare values to clear.
    event.Enable(m_document && m_document->HasCompareValues());
}
