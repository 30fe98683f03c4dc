/*
 * Asks the safety question before manual control and returns the answer as a button id. A start-up
 * initializer installs RunControlWarningDialog with the document dialogs. ShowControlWarningDialog
 * goes through whatever runner is installed there instead of opening the dialog itself, so a
 * runner set by SetControlWarningDialog takes effect without a change to the callers. Inside the
 * dialog, the tick box governs the forward button, and each button ends the modal loop with its
 * own id.
 */
#include "src/cockpit/controlwarningdialog.h"

#include "src/documents/documentdialogs.h"
#include "common.wx/lmxdrawutil.h"
#include "common.wx/lmxrestext.h"
#include "common.wx/lmxstandardtexts.h"
#include "common.wx/lmxwindowpos.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>

#include <utility>

namespace {

lmx::ResText g_textTitle(wxT("WarnManControl"), wxT("title"), wxT("Manual Control"));
lmx::ResText g_textMessage(
    wxT("WarnManControl"), wxT("message"),
    wxT("Please make sure that no danger is caused by the drive, before activating manual control!\n\n"
        "- Drive settings will be changed.\n- The drive may be charged.\n- The drive may start.\n"
        "- External devices like brakes or braking resistors might be activated.\n"
        "- After switching off manual control settings are reverted. This might cause a restart of the drive!"));
lmx::ResText g_textSecurity(wxT("WarnManControl"), wxT("security"),
                            wxT("I have read and understood the safety instructions"));

constexpr int kBorder = 10;
// The box is created with this id and its event is bound by it, so the two uses must stay the
// same.
constexpr int kCheckBoxId = 0;
constexpr int kCopyId = 5032;

// One modal run of the question. The constructor builds the contents before it binds the events,
// and the result is the id given to EndModal.
class ControlWarningDialog : public wxDialog {
public:
    explicit ControlWarningDialog(wxWindow* parent)
        : wxDialog(parent, wxID_ANY, g_textTitle.GetText(), wxDefaultPosition, wxDefaultSize,
                   wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX, wxT("dialog"))
    {
        BuildContents();
        lmx::WidenDialog(this);
        lmx::PlaceNearParent(this);
        lmx::SetAppIcon(this);
        Bind(wxEVT_CHECKBOX, &ControlWarningDialog::OnCheckBox, this, kCheckBoxId);
        // The popup menu below is shown by this dialog and sends its command here.
        Bind(wxEVT_MENU, [](wxCommandEvent&) { CopyText(); }, kCopyId);
        // GTK gives dialogs no system menu: its Copy item lives in a context menu.
        Bind(wxEVT_CONTEXT_MENU, [this](wxContextMenuEvent&) {
            wxMenu menu;
            menu.Append(kCopyId, lmx::stdtext::MenuEditCopy.GetText());
            PopupMenu(&menu);
        });
        // Escape and the close box give Cancel.
        SetEscapeId(wxID_CANCEL);
    }

private:
    void BuildContents()
    {
        auto* main = new wxBoxSizer(wxVERTICAL);
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        auto* texts = new wxBoxSizer(wxVERTICAL);
        auto* icon = new wxStaticBitmap(this, wxID_ANY, wxArtProvider::GetBitmap(wxART_WARNING, wxART_MESSAGE_BOX),
                                        wxDefaultPosition, wxDefaultSize, 0, wxT("staticBitmap"));
        // On a screen no larger than a PDA's the icon goes above the texts instead of beside them,
        // which leaves the whole row to the message.
        if (wxSystemSettings::GetScreenType() <= wxSYS_SCREEN_PDA)
            main->Add(icon, 0, wxLEFT | wxRIGHT | wxTOP, kBorder);
        else
            row->Add(icon, 0);
        texts->Add(CreateTextSizer(g_textMessage.GetText()), 0, wxLEFT | wxALIGN_CENTER_HORIZONTAL, kBorder);
        texts->AddSpacer(20);
        m_check = new wxCheckBox(this, kCheckBoxId, g_textSecurity.GetText(), wxDefaultPosition, wxDefaultSize, 0,
                                 wxDefaultValidator, wxT("check"));
        texts->Add(m_check, 0, wxALL, kBorder);
        row->Add(texts, 1);
        main->Add(row, 1, wxALL, kBorder);
        auto* buttons = new wxBoxSizer(wxHORIZONTAL);
        // The button starts disabled to match the unticked box; from then on OnCheckBox keeps the
        // two in step.
        AddButton(buttons, wxID_FORWARD, lmx::stdtext::ButtonContinue.GetText())->Disable();
        AddButton(buttons, wxID_CANCEL, lmx::stdtext::ButtonCancel.GetText());
        main->Add(buttons, 0, wxALL, kBorder);
        SetSizer(main);
        main->SetSizeHints(this);
    }

    wxButton* AddButton(wxSizer* sizer, int id, const wxString& label)
    {
        auto* button = new wxButton(this, id, label);
        sizer->Add(button, 0, wxALL, kBorder);
        // wxDialog does not end by itself on wxID_FORWARD as it does on OK or Cancel, so the
        // result is given explicitly. The id is captured by value because the handler outlives
        // this call.
        Bind(wxEVT_BUTTON, [this, id](wxCommandEvent&) { EndModal(id); }, id);
        // Buttons hold the focus, and their key events do not reach the dialog.
        button->Bind(wxEVT_KEY_UP, &ControlWarningDialog::OnKeyUp, this);
        return button;
    }

    void OnKeyUp(wxKeyEvent& event)
    {
        const int key = event.GetKeyCode();
        // Plain Ctrl+C copies the message. The test is made when the key goes up, so Ctrl must
        // still be held as C is released. Other keys are skipped on to the button's normal
        // handling.
        if (IsEnabled() && (key == 'c' || key == 'C') && event.ControlDown() && !event.ShiftDown() &&
            !event.AltDown()) {
            CopyText();
            return;
        }
        event.Skip();
    }

    void OnCheckBox(wxCommandEvent&)
    {
        // The state is copied from the box and not just switched on, so taking the tick away
        // disables the button again.
        if (auto* forward = dynamic_cast<wxButton*>(FindWindow(wxID_FORWARD)))
            forward->Enable(m_check->GetValue());
    }

    // Copies the warning message alone, without the title or the text of the tick box. It is
    // static because it needs nothing from the dialog.
    static void CopyText() { lmx::SetClipboardText(g_textMessage.GetText()); }

    wxCheckBox* m_check = nullptr;
};

} // namespace

namespace {

// The dialog lives on the stack: it is destroyed on return, after ShowModal has given back the id.
int RunControlWarningDialog(wxWindow* parent)
{
    ControlWarningDialog dialog(parent);
    return dialog.ShowModal();
}

// The documents ask through this dialog before manual control.
const bool g_installed = [] {
    documentdialogs::InstallControlWarning(RunControlWarningDialog);
    return true;
}();

} // namespace

int ShowControlWarningDialog(wxWindow* parent)
{
    // Whatever the runner answers other than wxID_FORWARD counts as Cancel. A runner that returns
    // 0 or wxID_OK therefore does not let the caller go on.
    return documentdialogs::ControlWarningDialog(parent) == wxID_FORWARD ? wxID_FORWARD : wxID_CANCEL;
}

void SetControlWarningDialog(ControlWarningDialogRunner runner)
{
    // An empty runner is replaced by the real dialog here, before installing, so that
    // ShowControlWarningDialog still has something to call.
    documentdialogs::InstallControlWarning(runner ? std::move(runner)
                                                  : ControlWarningDialogRunner(RunControlWarningDialog));
}
