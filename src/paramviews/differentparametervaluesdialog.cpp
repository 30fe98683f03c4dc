/*
 * Asks whether to save although the listed parameters differ, and registers that question with the
 * documents while the program's static objects are set up. ShowDifferentParameterValuesDialog is
 * the entry: an installed message handler gets the question as a plain request, otherwise a modal
 * dialog lists the ids in a ParameterGrid. Both ways end in wxID_OK or wxID_CANCEL. The document
 * is borrowed and may be null, in which case the grid gets no ids.
 */
#include "src/paramviews/differentparametervaluesdialog.h"

#include "src/documents/documentdialogs.h"
#include "common.wx/lmxmessagehook.h"
#include "common.wx/lmxrestext.h"
#include "common.wx/lmxstandardtexts.h"
#include "common.wx/lmxwindowpos.h"
#include "src/documents/inverterdocument.h"
#include "src/paramviews/parametergrid.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace {

lmx::ResText g_textTitle(wxT("DifferentValuesDialog"), wxT("title"), wxT("Different parameter values"));
lmx::ResText g_textMessage(wxT("DifferentValuesDialog"), wxT("message"),
                           wxT("Value 1 and 2 are different on following parameters:"));

constexpr int kBorder = 10;

} // namespace

// An object made by class name comes from the default constructor, which does not run
// BuildContents, so its GetGrid() gives null.
wxIMPLEMENT_DYNAMIC_CLASS(DifferentParameterValuesDialog, wxDialog);

wxBEGIN_EVENT_TABLE(DifferentParameterValuesDialog, wxDialog)
    EVT_CONTEXT_MENU(DifferentParameterValuesDialog::OnContextMenu)
wxEND_EVENT_TABLE()

DifferentParameterValuesDialog::DifferentParameterValuesDialog(InverterDocument* document,
                                                               const lmx::ParameterIdList& ids, wxWindow* parent,
                                                               const wxString& name)
    : wxDialog(parent, wxID_ANY, g_textTitle.GetText(), wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxCLOSE_BOX | wxSYSTEM_MENU | wxMAXIMIZE_BOX | wxRESIZE_BORDER, name),
      m_document(document), m_ids(ids)
{
    BuildContents();
    // Must follow BuildContents, whose SetSizerAndFit sizes the window to its contents; 400 by 600
    // then stands unless the next call restores a stored size.
    SetSize(400, 600);
    lmx::RestoreWindowState(this);
}

DifferentParameterValuesDialog::~DifferentParameterValuesDialog()
{
    // Has to happen here, while the window still exists; the base class destructor takes it down
    // afterwards.
    lmx::SaveWindowState(this);
    m_document = nullptr;
}

void DifferentParameterValuesDialog::BuildContents()
{
    lmx::SetAppIcon(this);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(this, wxID_ANY, g_textMessage.GetText(), wxDefaultPosition, wxDefaultSize, 0,
                                wxT("staticText")),
               0, wxEXPAND | wxALL, kBorder);
    m_grid = new ParameterGrid(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, wxT("panel"));
    if (m_document)
        m_grid->InitIdList(m_document, m_ids);
    m_grid->SetMinSize(wxSize(100, 100));
    m_grid->SetFocus();
    sizer->Add(m_grid, 1, wxEXPAND | wxALL, kBorder);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    // wxDialog itself ends the modal loop for these two ids, so no button handler is needed.
    buttons->Add(new wxButton(this, wxID_OK, lmx::stdtext::ButtonSave.GetText()), 0, wxALL, kBorder);
    buttons->Add(new wxButton(this, wxID_CANCEL, lmx::stdtext::ButtonCancel.GetText()), 0, wxALL, kBorder);
    sizer->Add(buttons, 0, wxALIGN_RIGHT);
    SetSizerAndFit(sizer);
    Layout();
}

// Context-menu requests of the children end here.
void DifferentParameterValuesDialog::OnContextMenu(wxContextMenuEvent&) {}

namespace {

// The documents ask through this dialog.
const bool g_installed = [] {
    documentdialogs::InstallDifferentValues(&ShowDifferentParameterValuesDialog);
    return true;
}();

} // namespace

int ShowDifferentParameterValuesDialog(InverterDocument* document, const lmx::ParameterIdList& ids,
                                       wxWindow* parent)
{
    if (lmx::HasMessageBoxHandler()) {
        lmx::MessageBoxRequest request;
        request.parent = parent;
        request.caption = g_textTitle.GetText();
        request.message = g_textMessage.GetText();
        // Without a document the ids stand in as hexadecimal text, such as 20034 for 0x20034.
        for (lmx::ParameterId id : ids)
            request.details.Add(document ? document->GetParameterName(id) : wxString::Format(wxT("%X"), id));
        request.hasDetails = !ids.empty();
        request.buttons = {{wxID_OK, lmx::stdtext::ButtonSave.GetText()},
                           {wxID_CANCEL, lmx::stdtext::ButtonCancel.GetText()}};
        // Preset so that a handler that leaves answer alone counts as Cancel.
        int answer = wxID_CANCEL;
        lmx::RouteMessageBox(request, answer);
        return answer == wxID_OK ? wxID_OK : wxID_CANCEL;
    }
    DifferentParameterValuesDialog dialog(document, ids, parent);
    // The dialog is destroyed on return, so its window state is saved after Cancel as well as
    // after Save.
    return dialog.ShowModal() == wxID_OK ? wxID_OK : wxID_CANCEL;
}
