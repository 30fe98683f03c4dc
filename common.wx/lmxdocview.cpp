#include "common.wx/lmxdocview.h"

#include "common.wx/lmxfiledialog.h"
#include "common.wx/lmxversion.h"
#include "common.wx/lmxwildcards.h"

#include <wx/app.h>
#include <wx/config.h>
#include <wx/filedlg.h>
#include <wx/filename.h>

#include <algorithm>

namespace lmx {

namespace {

const wxString kRecentFilesPath = wxT("/LastRun/Files");
// How far each further main frame is moved from the one before.
constexpr int kCascadeStep = 30;

std::vector<DocFrame*>& OpenFrames()
{
    static std::vector<DocFrame*> frames;
    return frames;
}

wxConfigBase* RecentFilesConfig()
{
    wxConfigBase* config = wxConfigBase::Get();
    if (config)
        config->SetPath(kRecentFilesPath);
    return config;
}

wxString AppDisplayName()
{
    return wxTheApp ? wxTheApp->GetAppDisplayName() : wxString();
}

// Disables the command while the current document forbids it; otherwise the
// manager's own rule decides.
void UpdateSaveCommand(wxDocManager& manager, wxUpdateUIEvent& event, bool Document::*allowed)
{
    const Document* doc = dynamic_cast<Document*>(manager.GetCurrentDocument());
    if (doc && !(doc->*allowed))
        event.Enable(false);
    else
        event.Skip();
}

// "Description (filter)|filter" of one template, as the file dialogs list it.
wxString TemplateFilter(const wxDocTemplate& docTemplate)
{
    return docTemplate.GetDescription() + wxT(" (") + docTemplate.GetFileFilter() + wxT(")|") +
           docTemplate.GetFileFilter();
}

void AppendFilter(wxString& wildcard, const wxDocTemplate& docTemplate)
{
    if (!wildcard.empty())
        wildcard << wxT('|');
    wildcard << TemplateFilter(docTemplate);
}

// The document's own template first, then the other visible ones that make the same kind of document.
wxString SaveFilters(wxDocTemplate& own)
{
    wxString wildcard = TemplateFilter(own);
    wxDocManager* manager = own.GetDocumentManager();
    if (!manager || !own.GetDocClassInfo())
        return wildcard;
    for (wxObjectList::compatibility_iterator node = manager->GetTemplates().GetFirst(); node; node = node->GetNext()) {
        auto* other = static_cast<wxDocTemplate*>(node->GetData());
        if (other != &own && other->IsVisible() && other->GetDocClassInfo() == own.GetDocClassInfo() &&
            other->GetViewClassInfo() == own.GetViewClassInfo())
            AppendFilter(wildcard, *other);
    }
    return wildcard;
}

} // namespace

wxIMPLEMENT_DYNAMIC_CLASS(DocManager, wxDocManager);
wxIMPLEMENT_DYNAMIC_CLASS(Document, wxDocument);
wxIMPLEMENT_DYNAMIC_CLASS(DocFrame, wxDocParentFrame);
wxIMPLEMENT_ABSTRACT_CLASS(DocViewFrame, wxFrame);

wxBEGIN_EVENT_TABLE(DocManager, wxDocManager)
    EVT_UPDATE_UI(wxID_SAVE, DocManager::OnUpdateSave)
    EVT_UPDATE_UI(wxID_SAVEAS, DocManager::OnUpdateSaveAs)
wxEND_EVENT_TABLE()

DocManager::DocManager() : wxDocManager(0, true)
{
    if (wxConfigBase* config = RecentFilesConfig())
        FileHistoryLoad(*config);
}

DocManager::~DocManager()
{
    if (wxConfigBase* config = RecentFilesConfig())
        FileHistorySave(*config);
}

wxString DocManager::MakeFrameTitle(wxDocument* doc)
{
    const wxString appAndVersion = AppDisplayName() + wxT(" ") + GetProgramVersion();
    if (!doc)
        return appAndVersion;
    // Marked as every view frame of the document is while it holds unsaved changes.
    return doc->GetUserReadableName() + (doc->IsModified() ? wxT("*") : wxT("")) + wxT(" - ") + appAndVersion;
}

void DocManager::SetFileDialogTitles(const wxString& open, const wxString& saveAs)
{
    m_openTitle = open;
    m_saveAsTitle = saveAs;
}

wxDocTemplate* DocManager::SelectDocumentPath(wxDocTemplate** templates, int noTemplates, wxString& path, long,
                                              bool)
{
    wxString wildcard;
    std::vector<wxDocTemplate*> listed;
    for (int i = 0; i < noTemplates; ++i) {
        if (templates[i]->IsVisible()) {
            AppendFilter(wildcard, *templates[i]);
            listed.push_back(templates[i]);
        }
    }
    wxFileDialog dialog(wxTheApp ? wxTheApp->GetTopWindow() : nullptr, m_openTitle, GetLastDirectory(), wxString(),
                        wildcard, wxFD_OPEN | wxFD_FILE_MUST_EXIST, wxDefaultPosition, wxDefaultSize,
                        wxT("filedlg"));
    MatchFileTypesIgnoringCase(dialog);
    path.clear();
    if (dialog.ShowModal() != wxID_OK || dialog.GetPath().empty())
        return nullptr;
    path = dialog.GetPath();
    SetLastDirectory(wxFileName(path).GetPath());
    const int index = dialog.GetFilterIndex();
    wxDocTemplate* chosen = index >= 0 && static_cast<size_t>(index) < listed.size() ? listed[index] : nullptr;
    if (chosen && chosen->FileMatchesTemplate(path))
        return chosen;
    return FindTemplateForPath(path);
}

void DocManager::OnUpdateSave(wxUpdateUIEvent& event)
{
    UpdateSaveCommand(*this, event, &Document::saveAllowed);
}

void DocManager::OnUpdateSaveAs(wxUpdateUIEvent& event)
{
    UpdateSaveCommand(*this, event, &Document::saveAsAllowed);
}

Document::Document() : wxDocument(nullptr) {}

bool Document::SaveAs()
{
    wxDocTemplate* docTemplate = GetDocumentTemplate();
    if (!docTemplate)
        return false;
    auto* manager = dynamic_cast<DocManager*>(GetDocumentManager());
    const wxString title = manager ? manager->GetSaveAsTitle() : wxString(wxT("Save As"));
    wxString folder = docTemplate->GetDirectory();
    if (folder.empty())
        folder = wxFileName(GetFilename()).GetPath();
    if (folder.empty() && GetDocumentManager())
        folder = GetDocumentManager()->GetLastDirectory();
    const wxString wildcard = SaveFilters(*docTemplate);
    wxFileDialog dialog(GetDocumentWindow(), title, folder, wxFileName(GetFilename()).GetFullName(), wildcard,
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT, wxDefaultPosition, wxDefaultSize, wxT("filedlg"));
    MatchFileTypesIgnoringCase(dialog);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    const wxString path = CompleteSavePath(GetDocumentWindow(), dialog.GetPath(), wildcard, dialog.GetFilterIndex());
    if (path.empty() || !OnSaveDocument(path))
        return false;
    SetTitle(wxFileName(path).GetFullName());
    SetFilename(path, true);
    // Only a name the template recognises can be opened again from the recent files.
    if (docTemplate->FileMatchesTemplate(path) && GetDocumentManager())
        GetDocumentManager()->AddFileToHistory(path);
    return true;
}

wxBEGIN_EVENT_TABLE(DocFrame, wxDocParentFrame)
    EVT_ACTIVATE(DocFrame::OnActivate)
wxEND_EVENT_TABLE()

DocFrame::DocFrame()
{
    OpenFrames().push_back(this);
}

DocFrame::DocFrame(wxDocManager* manager, wxFrame* parent, wxWindowID id, const wxString& title,
                   const wxPoint& pos, const wxSize& size, long style, const wxString& name)
    : wxDocParentFrame(manager, parent, id, title, pos, size, style, name)
{
    OpenFrames().push_back(this);
}

DocFrame::~DocFrame()
{
    if (m_view)
        m_view->SetFrame(nullptr);
    std::vector<DocFrame*>& frames = OpenFrames();
    frames.erase(std::remove(frames.begin(), frames.end(), this), frames.end());
}

void DocFrame::SetDocument(wxDocument* doc)
{
    m_document = doc;
    if (doc) {
        if (wxDocManager* manager = GetDocumentManager())
            SetTitle(manager->MakeFrameTitle(doc));
        return;
    }
    if (OpenFrames().size() > 1 && !m_closing) {
        m_closing = true;
        Close(false);
    }
}

void DocFrame::Cascade()
{
    const int others = static_cast<int>(OpenFrames().size()) - 1;
    if (others < 1)
        return;
    Move(GetPosition() + wxPoint(others * kCascadeStep, others * kCascadeStep));
}

const std::vector<DocFrame*>& DocFrame::GetFrames()
{
    return OpenFrames();
}

DocFrame* DocFrame::FindFrameWithoutDocument()
{
    for (DocFrame* frame : OpenFrames()) {
        if (!frame->HasDocument())
            return frame;
    }
    return nullptr;
}

void DocFrame::OnActivate(wxActivateEvent& event)
{
    // The toolkit's handling runs too; the manager learns the current view.
    event.Skip();
    if (m_view)
        m_view->Activate(event.GetActive());
}

wxBEGIN_EVENT_TABLE(DocViewFrame, wxFrame)
    EVT_ACTIVATE(DocViewFrame::OnActivate)
    EVT_MENU(wxID_EXIT, DocViewFrame::OnExit)
wxEND_EVENT_TABLE()

DocViewFrame::DocViewFrame(wxDocument* doc, wxView* view, wxWindow* parent, wxWindowID id, const wxString& caption,
                           const wxPoint& pos, const wxSize& size, long style, const wxString& name)
    : wxFrame(parent, id, caption, pos, size, style, name), m_document(doc), m_view(view), m_caption(caption)
{
    if (m_view) {
        m_view->SetFrame(this);
        m_view->OnChangeFilename();
    }
}

DocViewFrame::~DocViewFrame()
{
    if (m_view)
        m_view->SetFrame(nullptr);
}

void DocViewFrame::SetLabel(const wxString& label)
{
    SetTitle(label + wxT(" - ") + m_caption + wxT(" : ") + AppDisplayName());
}

void DocViewFrame::SetCaption(const wxString& caption)
{
    m_caption = caption;
    if (m_view)
        m_view->OnChangeFilename();
}

void DocViewFrame::OnActivate(wxActivateEvent& event)
{
    event.Skip();
    if (m_view)
        m_view->Activate(event.GetActive());
}

void DocViewFrame::OnExit(wxCommandEvent&)
{
    // Ends this view only, not the application.
    if (m_view)
        m_view->Close(true);
    else
        Close(false);
}

} // namespace lmx
