/*
 * Runs a cockpit screen as a modal dialog and opens further dialogs from it. The runner registered
 * at program start makes the main frame's full path relative to the screens folder, because the
 * constructor puts that folder in front again. A timer then drives the panel's value requests for
 * as long as the dialog lives. Text commands sent by the screen arrive in OnTextCommand, which
 * nests a parameter dialog or another screen on the same document.
 */
#include "src/cockpit/schematicdialog.h"

#include "src/cockpit/parameterdialog.h"
#include "src/cockpit/schematicfile.h"
#include "src/cockpit/schematicmainpanel.h"
#include "src/comm/invertercommand.h"
#include "src/documents/inverterdocument.h"
#include "src/kit/mainframehooks.h"

#include "common.wx/lmxcommandevent.h"
#include "common.wx/lmxrestext.h"
#include "common.wx/lmxwindowpos.h"

#include <wx/app.h>
#include <wx/filename.h>
#include <wx/sizer.h>

wxIMPLEMENT_CLASS(SchematicDialog, wxDialog);

// clang-format off
wxBEGIN_EVENT_TABLE(SchematicDialog, wxDialog)
    EVT_COMMAND(wxID_ANY, lmxEVT_COMMAND_TEXT, SchematicDialog::OnTextCommand)
    EVT_TIMER(wxID_ANY, SchematicDialog::OnValueTimer)
wxEND_EVENT_TABLE()
// clang-format on

namespace {

const wxSize kInitialSize(850, 600);

// The main frame hands over a screen's full path inside "schematics".
const bool g_registered = [] {
    MainFrameHooks::RegisterDialogRunner(MainFrameHooks::DialogKind::Schematic,
                                    [](wxWindow* frame, InverterDocument* doc, const wxString& path) {
                                        wxFileName relative(path);
                                        relative.MakeRelativeTo(lmx::GetProgramDataDir() + wxT("/") +
                                                                schematic::kScreensFolder);
                                        SchematicDialog dialog(doc, relative.GetFullPath(), frame, wxID_ANY,
                                                               wxString(), wxDefaultPosition, wxDefaultSize,
                                                               wxDEFAULT_FRAME_STYLE, wxT("frame"));
                                        // Blocks until the user closes the screen; the dialog and
                                        // its panel are destroyed when the runner returns.
                                        dialog.ShowModal();
                                    });
    return true;
}();

} // namespace

SchematicDialog::SchematicDialog(InverterDocument* doc, const wxString& screenFile, wxWindow* parent, wxWindowID id,
                                 const wxString& title, const wxPoint& pos, const wxSize& size, long style,
                                 const wxString& name)
    : wxDialog(parent, id, title, pos, size, style, name), m_document(doc), m_valueTimer(this)
{
    lmx::SetAppIcon(this);
    wxString relative = screenFile;
    // Names may be written with backslashes; the path is put together with forward slashes
    // throughout.
    relative.Replace(wxT("\\"), wxT("/"));
    m_panel = new SchematicMainPanel(wxString(schematic::kScreensFolder) + wxT("/") + relative, doc, this,
                                     wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, wxT("panel"));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    // The sizer holds the panel's host window, not the panel itself, so it is the host that fills
    // the dialog.
    sizer->Add(m_panel->GetHostWindow(), 1, wxEXPAND);
    SetSizer(sizer);
    m_panel->Show();
    m_panel->SetFocus();
    // Only the default dialog name is replaced. The runner and nested screens pass "frame", which
    // stays as it is.
    if (GetName() == wxDialogNameStr)
        SetName(wxT("Schematic"));
    // The title takes the panel's name, so the panel must exist by now. A title given by the
    // caller is kept.
    if (GetTitle().empty()) {
        SetTitle((doc ? doc->GetUserReadableName() : wxString()) + wxT(" - ") + m_panel->GetName() + wxT(" : ") +
                 (wxTheApp ? wxTheApp->GetAppDisplayName() : wxString()));
    }
    // Replaces the size passed in. It comes before the restore so that a remembered size can take
    // its place.
    SetSize(kInitialSize);
    lmx::RestoreWindowState(this);
    // Started last, when the panel that each tick uses is complete.
    m_valueTimer.Start(kValueRequestIntervalMs);
}

SchematicDialog::~SchematicDialog()
{
    // No tick may reach the panel during teardown, and the state has to be saved while the window
    // still exists.
    m_valueTimer.Stop();
    lmx::SaveWindowState(this);
}

void SchematicDialog::RequestValues()
{
    // The tick goes on while the document is offline, so requests resume by themselves once it is
    // online again.
    if (m_document && m_document->IsOnline() && m_panel)
        m_panel->RequestValues();
}

void SchematicDialog::OnValueTimer(wxTimerEvent&)
{
    RequestValues();
}

void SchematicDialog::OnTextCommand(wxCommandEvent& event)
{
    const lmx::CommandString command(event.GetString());
    // Both commands take exactly one argument; a text with none or several is ignored, as is any
    // other command name.
    if (command.GetArgumentCount() != 1)
        return;
    // "parameter(3)" opens filter group 3 and holds this handler until that dialog is closed.
    if (command.GetName() == TextCommand::kParameter) {
        ParameterDialog dialog(m_document, command.GetLongArgument(), this, wxID_ANY, wxString(), wxDefaultPosition,
                               wxDefaultSize, 0, wxT("frame"));
        dialog.ShowModal();
    } else if (command.GetName() == TextCommand::kSchematic) {
        // Blanks around the file name are removed, so "schematic( pump.xml )" opens "pump.xml".
        // The name is relative to the screens folder, not to the current screen.
        SchematicDialog dialog(m_document, command.GetArgument(0, wxString()).Strip(wxString::both), this, wxID_ANY,
                               wxString(), wxDefaultPosition, wxDefaultSize, wxDEFAULT_FRAME_STYLE, wxT("frame"));
        dialog.ShowModal();
    }
}
