#include "src/cockpit/controlwarningdialog.h"

#include "common.wx/lmxmessagedialog.h"
#include "common.wx/lmxrestext.h"
#include "common.wx/lmxstandardtexts.h"

#include <wx/defs.h>

namespace {

lmx::ResText g_textTitle(wxT("WarnManControl"), wxT("title"), wxT("Manual Control"));
lmx::ResText g_textMessage(
    wxT("WarnManControl"), wxT("message"),
    wxT("Please make sure that no danger is caused by the drive, before activating manual control!\n\n"
        "- Drive settings will be changed.\n- The drive may be charged.\n- The drive may start.\n"
        "- External devices like brakes or braking resistors might be activated.\n"
        "- After switching off manual control settings are reverted. This might cause a restart of the drive!"));

} // namespace

int ShowControlWarningDialog(wxWindow* parent)
{
    // Esc answers with the second button, Cancel.
    const int answer = lmx::ShowMessageDialogFourButtons(
        parent, g_textMessage.GetText(), g_textTitle.GetText(), lmx::MD_ICON_WARNING | lmx::MD_ESCAPE_BUTTON2,
        wxID_FORWARD, lmx::stdtext::ButtonContinue.GetText(), wxID_CANCEL, lmx::stdtext::ButtonCancel.GetText(), 0, wxString(), 0,
        wxString());
    return answer == wxID_FORWARD ? wxID_FORWARD : wxID_CANCEL;
}
