/*
 * Builds the recording's menu items and carries out saving, CSV export and comment editing for one
 * document. AppendMenuItems is static and only fills a menu; the handlers live in an object that
 * binds them to the top-level window when constructed and unbinds them when destroyed. Each
 * command fetches the recording afresh through the current document, asks the user through the
 * scope prompts, and then hands over to the installed saver, WriteScopeCsv or the recording
 * itself. Update events keep save and export disabled until the recording is finished.
 */
#include "src/scope/oscilloscopemenu.h"

#include "common.wx/lmxrestext.h"
#include "common.wx/lmxscopedata.h"
#include "common.wx/lmxscopefile.h"
#include "common.wx/lmxstandardtexts.h"
#include "common.wx/lmxwildcards.h"
#include "common.wx/lmxwindowpos.h"
#include "src/base/appservices.h"
#include "src/base/brandtexts.h"
#include "src/documents/inverterdocument.h"
#include "src/scope/scopeexport.h"
#include "src/scope/scopeprompts.h"

#include <wx/config.h>
#include <wx/menu.h>

#include <utility>

// Class information without dynamic creation, as the class has no default constructor.
wxIMPLEMENT_CLASS(OscilloscopeMenu, wxEvtHandler);

// A recording the program makes can always be read back from its file.
static_assert(OscilloscopeMenu::kScopeRecords <= static_cast<int>(lmx::kScopeFileMaxRecords),
              "a file must hold what the oscilloscope records");

namespace {

lmx::ResTextMenu g_textExportImage(wxT("Oscilloscope"), wxT("export image"), wxT("Export &image file"));
lmx::ResTextMenu g_helpExportImage(wxT("Oscilloscope"), wxT("help export image"),
                                   wxT("Export current diagram as image file"));
lmx::ResTextMenu g_textExportData(wxT("Oscilloscope"), wxT("export data"), wxT("Export &data file"));
lmx::ResTextMenu g_helpExportData(wxT("Oscilloscope"), wxT("help export data"), wxT("Export current data"));
lmx::ResTextMenu g_textAddComment(wxT("Oscilloscope"), wxT("add comment"), wxT("&Add comment"));
lmx::ResTextMenu g_helpAddComment(wxT("Oscilloscope"), wxT("help add comment"), wxT("Add comment"));
lmx::ResText g_titleScopeData(wxT("OscilloscopeFrame"), wxT("title.scopeData"), wxT("Select scope data file"));
lmx::ResText g_titleSaveData(wxT("Oscilloscope"), wxT("title.save data"), wxT("Select data file"));
lmx::ResText g_messageAddComment(wxT("Oscilloscope"), wxT("message.add comment"), wxT("Enter comment"));
lmx::ResText g_titleAddComment(wxT("Oscilloscope"), wxT("title.add comment"), wxT("Add Comment"));

const wxChar* const kPathsGroup = wxT("/Paths");
const wxChar* const kPathScopeDataKey = wxT("PathScopeData");
// These two are stored as settings of the window, not under kPathsGroup like the scope file
// directory.
const wxChar* const kPathDataFilesKey = wxT("PathDataFiles");
const wxChar* const kLogFilterKey = wxT("LogFilter");

// A function-local static exists from the first call on, so a saver can be installed at any point
// of program start. It is empty until SetScopeFileSaver fills it.
OscilloscopeMenu::ScopeFileSaver& ScopeFileSaverHook()
{
    static OscilloscopeMenu::ScopeFileSaver saver;
    return saver;
}

// False for null and for objects of another class. The class check comes first, so the cast result
// can be used without a test of its own.
bool IsDeviceDocument(wxObject* document)
{
    if (!document || !document->IsKindOf(wxCLASSINFO(InverterDocument)))
        return false;
    return dynamic_cast<InverterDocument*>(document)->HasDevicePort();
}

// The configuration store's "Paths" group; the toolkit creates the default store when there is none.
wxString ReadScopeDataPath()
{
    wxString path;
    lmx::ReadConfigText(*wxConfigBase::Get(), wxString(kPathsGroup) + wxT("/") + kPathScopeDataKey, path);
    return path;
}

void WriteScopeDataPath(const wxString& path)
{
    wxConfigBase::Get()->Write(wxString(kPathsGroup) + wxT("/") + kPathScopeDataKey, path);
}

} // namespace

// The image item is only appended here; BindHandlers ties no handler to kIdExportImage.
wxMenu* OscilloscopeMenu::AppendMenuItems(wxObject* document, wxMenu* menu)
{
    if (!menu)
        menu = new wxMenu;
    // Leaving the item out is all that withholds the command: BindHandlers binds its handler
    // whatever the document is.
    if (IsDeviceDocument(document))
        menu->Append(kIdSaveScopeData, lmx::stdtext::MenuFileSaveOscilloscopeData.GetText(), lmx::stdtext::HelpTextFileSaveOscilloscopeData.GetText());
    menu->Append(kIdExportImage, g_textExportImage.GetText(), g_helpExportImage.GetText());
    menu->Append(kIdExportData, g_textExportData.GetText(), g_helpExportData.GetText());
    menu->Append(kIdAddComment, g_textAddComment.GetText(), g_helpAddComment.GetText());
    return menu;
}

// The given window serves as dialog parent and as key for the window settings, while the handlers
// sit on its top-level parent. That parent is kept in m_boundWindow because the destructor must
// unbind from the same window, which therefore has to be still alive then.
OscilloscopeMenu::OscilloscopeMenu(wxWindow* window, InverterDocument* document)
    : m_window(window), m_boundWindow(lmx::GetTopLevelParent(window)), m_document(document)
{
    BindHandlers(true);
}

OscilloscopeMenu::~OscilloscopeMenu()
{
    BindHandlers(false);
}

// Unbind finds a handler only by the same event type, method, object and id, so the two lists must
// stay in step: a handler added to one belongs in the other as well.
void OscilloscopeMenu::BindHandlers(bool bind)
{
    if (!m_boundWindow)
        return;
    if (bind) {
        m_boundWindow->Bind(wxEVT_MENU, &OscilloscopeMenu::OnSaveScopeData, this, kIdSaveScopeData);
        m_boundWindow->Bind(wxEVT_MENU, &OscilloscopeMenu::OnExportData, this, kIdExportData);
        m_boundWindow->Bind(wxEVT_MENU, &OscilloscopeMenu::OnAddComment, this, kIdAddComment);
        m_boundWindow->Bind(wxEVT_UPDATE_UI, &OscilloscopeMenu::OnUpdateSaveScopeData, this, kIdSaveScopeData);
        m_boundWindow->Bind(wxEVT_UPDATE_UI, &OscilloscopeMenu::OnUpdateExportData, this, kIdExportData);
    } else {
        m_boundWindow->Unbind(wxEVT_MENU, &OscilloscopeMenu::OnSaveScopeData, this, kIdSaveScopeData);
        m_boundWindow->Unbind(wxEVT_MENU, &OscilloscopeMenu::OnExportData, this, kIdExportData);
        m_boundWindow->Unbind(wxEVT_MENU, &OscilloscopeMenu::OnAddComment, this, kIdAddComment);
        m_boundWindow->Unbind(wxEVT_UPDATE_UI, &OscilloscopeMenu::OnUpdateSaveScopeData, this, kIdSaveScopeData);
        m_boundWindow->Unbind(wxEVT_UPDATE_UI, &OscilloscopeMenu::OnUpdateExportData, this, kIdExportData);
    }
}

// An empty saver is allowed; OnSaveScopeData tests for it before the call. Passing the returned
// saver back in restores the earlier state.
OscilloscopeMenu::ScopeFileSaver OscilloscopeMenu::SetScopeFileSaver(ScopeFileSaver saver)
{
    return std::exchange(ScopeFileSaverHook(), std::move(saver));
}

// Null without a document. Every command and update event comes through here with the same fixed
// size, and nothing in this class deletes the result, since the document owns the recording.
lmx::ScopeData* OscilloscopeMenu::GetScopeData() const
{
    return m_document ? m_document->CreateScopeData(kScopeRecords, kScopeChannels) : nullptr;
}

void OscilloscopeMenu::OnSaveScopeData(wxCommandEvent&)
{
    lmx::FileWildcard filter;
    filter.Add(brand::Text(brand::kScopeFiles), brand::Text(brand::kScopeFileExtension), 0);
    scope::SaveFileRequest request;
    request.parent = m_window;
    request.message = g_titleScopeData.GetText();
    request.directory = ReadScopeDataPath();
    request.wildcard = filter;
    const scope::SaveFileAnswer answer = scope::AskSaveFile(request);
    if (!answer.ok)
        return;
    // Remembered as soon as the user has confirmed, so the next dialog starts here even if saving
    // fails.
    WriteScopeDataPath(answer.directory);
    if (m_document && ScopeFileSaverHook())
        ScopeFileSaverHook()(*m_document, answer.path);
}

// An empty recording ends the command before the user is asked for a file.
void OscilloscopeMenu::OnExportData(wxCommandEvent&)
{
    const lmx::ScopeData* data = GetScopeData();
    if (!data || data->GetNoOfSamples() == 0)
        return;
    lmx::FileWildcard filters;
    // The order matters: GetCsvSeparator picks the separator by filter index, and index 0 means
    // TAB, so the tab-separated filter must stay first.
    filters.AddExcelCsvTab();
    filters.AddCsv();
    filters.AddText();
    scope::SaveFileRequest request;
    request.parent = m_window;
    request.message = g_titleSaveData.GetText();
    request.wildcard = filters;
    int32_t filterIndex = 0;
    lmx::ReadWindowSetting(m_window, kPathDataFilesKey, request.directory);
    lmx::ReadWindowSetting(m_window, kLogFilterKey, filterIndex);
    request.filterIndex = filterIndex;
    const scope::SaveFileAnswer answer = scope::AskSaveFile(request);
    if (!answer.ok)
        return;
    // Directory and filter are stored before the export runs and so outlast a failed write; a
    // cancelled dialog changes neither.
    lmx::WriteWindowSetting(m_window, kPathDataFilesKey, answer.directory);
    lmx::WriteWindowSetting(m_window, kLogFilterKey, static_cast<int32_t>(answer.filterIndex));
    wxString errorText;
    if (!scope::WriteScopeCsv(*data, answer.path, scope::GetCsvSeparator(answer.filterIndex), errorText))
        ReportError(m_window, errorText);
}

// Edits the one comment of the recording: the dialog starts with the present text and OK replaces
// it, even with an empty one. No update handler covers this item, so it does not wait for the
// finished state.
void OscilloscopeMenu::OnAddComment(wxCommandEvent&)
{
    lmx::ScopeData* data = GetScopeData();
    if (!data)
        return;
    scope::TextRequest request;
    request.parent = m_window;
    request.message = g_messageAddComment.GetText();
    request.caption = g_titleAddComment.GetText();
    request.text = data->GetComment();
    const scope::TextAnswer answer = scope::AskText(request);
    if (answer.ok)
        data->SetComment(answer.text);
}

void OscilloscopeMenu::EnableWhenFinished(wxUpdateUIEvent& event) const
{
    // Without a document the event is left untouched and the item keeps its present state; with a
    // document but no recording it is disabled.
    if (!m_document)
        return;
    const lmx::ScopeData* data = GetScopeData();
    event.Enable(data && data->GetState() == lmx::ScopeData::StateFinished);
}

void OscilloscopeMenu::OnUpdateSaveScopeData(wxUpdateUIEvent& event)
{
    EnableWhenFinished(event);
}

void OscilloscopeMenu::OnUpdateExportData(wxUpdateUIEvent& event)
{
    EnableWhenFinished(event);
}
