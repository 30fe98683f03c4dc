/*
 * Runs a single reset command in a modal dialog. ShowResetParameterSetDialog takes the document
 * off its connection and shows the dialog, whose transfer step sends the command with the dialog
 * itself as receiver of the reply. Until the reply event arrives, a timer keeps the progress
 * display moving; the reply then finishes the dialog or reports the failure.
 */
#include "src/shell/dialogs/resetparametersetdialog.h"

#include "common.wx/lmxrestext.h"
#include "src/comm/commresults.h"
#include "src/kit/connectionsuspender.h"
#include "src/documents/inverterdocument.h"
#include "src/family2/solmaracommands.h"
#include "src/family2/solmarareplyevents.h"

namespace {

lmx::ResText g_textReset(wxT("ResetParameterSetDlg"), wxT("reset"), wxT("Reset parameter set"));
lmx::ResText g_textResetError(wxT("ResetParameterSetDlg"), wxT("errormsg"), wxT("Reset parameter set failed!\n$1"));

} // namespace

ResetParameterSetDialog::ResetParameterSetDialog(wxWindow* parent, InverterDocument* document,
                                                 const std::wstring& portText)
    : AccessParametersDialog(parent, portText), m_document(document), m_progressTimer(this, NewControlId())
{
    Connect(wxID_ANY, SolmaraRestoreDefaultParamSetReplyWxEvent::EventType,
            wxCommandEventHandler(ResetParameterSetDialog::OnResetReply));
    // Bound to the timer's own id, so that ticks of other timers do not end up in this handler.
    Bind(wxEVT_TIMER, &ResetParameterSetDialog::OnProgressTimer, this, m_progressTimer.GetId());
    m_progressTimer.Start(kProgressIntervalMs);
}

ResetParameterSetDialog::~ResetParameterSetDialog()
{
    m_progressTimer.Stop();
    // Gives back the id that the constructor took with NewControlId.
    UnreserveControlId(m_progressTimer.GetId());
}

lmx::ParameterObjectVector* ResetParameterSetDialog::GetParameterVector()
{
    return m_document != nullptr ? m_document->GetParameterVector() : nullptr;
}

wxString ResetParameterSetDialog::GetTitleText()
{
    return g_textReset.GetText();
}

bool ResetParameterSetDialog::DoTransferStep()
{
    UpdateProgress();
    // FailTransfer runs only when the command could not be sent, and its result then becomes that
    // of the step.
    return SolmaraSendRestoreDefaultParamSet(GetComThread(), this) ||
           FailTransfer(CommResult::kNoThread, wxString(), g_textResetError);
}

void ResetParameterSetDialog::OnProgressTimer(wxTimerEvent&)
{
    // The drive works on its own; only the library can tell how far it is.
    ShowConnectionProgress();
}

void ResetParameterSetDialog::OnResetReply(wxCommandEvent& event)
{
    // Stopped before the test below, so the ticks end even when the reply comes after the dialog
    // has finished.
    m_progressTimer.Stop();
    if (IsFinished())
        return;
    const int result = static_cast<SolmaraRestoreDefaultParamSetReplyWxEvent&>(event).GetResult();
    if (result == 0) {
        // With m_aborted set, even a successful reset is returned as wxID_CANCEL.
        Finish(m_aborted ? wxID_CANCEL : wxID_OK);
        return;
    }
    // One command resets the whole set: there is nothing to retry.
    FailTransfer(result, wxString(), g_textResetError);
}

int ShowResetParameterSetDialog(wxWindow* parent, InverterDocument* document)
{
    if (document == nullptr)
        return wxID_ABORT;
    const std::wstring portText = document->GetDevicePort().ToString().ToStdWstring();
    ResetParameterSetDialog dialog(parent, document, portText);
    // One entry, so that the transfer starts: the command resets the whole set.
    dialog.GetIdList().push_back(0);
    // Lives until ShowModal has returned, which keeps the document off the port while the dialog
    // uses it.
    ConnectionSuspender suspender(document);
    return dialog.ShowModal();
}
