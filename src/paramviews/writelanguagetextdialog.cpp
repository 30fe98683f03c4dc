/*
 * Writes parameter labels into a drive as its names, one id per request.
 * ShowWriteLanguageTextDialog settles the port, fills the id list and runs the dialog modally.
 * Each DoTransferStep call queues at most one name, and OnParameterSet sorts the reply into
 * accepted, skipped or failed. The id list and the position in it are the state that both share.
 */
#include "src/paramviews/writelanguagetextdialog.h"

#include "common.wx/lmxrestext.h"
#include "src/kit/connectionsuspender.h"
#include "src/comm/dravoncommands.h"
#include "src/comm/dravoncomthread.h"
#include "src/comm/dravonreplyevents.h"
#include "src/comm/zspvalueids.h"
#include "src/documents/errortexts.h"
#include "src/documents/inverterdocument.h"
#include "src/paramviews/writeparametersdialog.h"

namespace {

lmx::ResText g_textWriting(wxT("WriteLanguageTextDlg"), wxT("writing"), wxT("Writing language texts"));
lmx::ResText g_textWriteError(wxT("WriteLanguageTextDlg"), wxT("errormsg"), wxT("Writing failed!\n$1"));

// Results after which the drive simply keeps its own name for the id.
constexpr int kResultNoName = 1;
constexpr int kResultNotAvailable = 40;
constexpr int kResultNameNotKept = 4203;

} // namespace

WriteLanguageTextDialog::WriteLanguageTextDialog(wxWindow* parent, lmx::ParameterObjectVector* texts,
                                                 const std::wstring& portText)
    : AccessParametersDialog(parent, portText), m_texts(texts)
{
    Connect(wxID_ANY, DravonParameterSetWxEvent::EventType, wxCommandEventHandler(WriteLanguageTextDialog::OnParameterSet));
}

lmx::ParameterObjectVector* WriteLanguageTextDialog::GetParameterVector()
{
    return m_texts;
}

wxString WriteLanguageTextDialog::GetTitleText()
{
    return g_textWriting.GetText();
}

bool WriteLanguageTextDialog::DoTransferStep()
{
    // With labels missing for the first two of three ids, one call passes both and queues the
    // third. A null text vector gives empty labels throughout, so nothing is sent.
    while (AdvanceToWritableId()) {
        const uint32_t id = m_ids[m_position];
        const wxString label = m_texts != nullptr ? m_texts->GetPropertyText(id, wxT("label"), wxString()) : wxString();
        // A text the language lacks leaves the drive's own name; the others still go.
        if (label.empty()) {
            ++m_position;
            continue;
        }
        return Queued(DravonSendSetName(dynamic_cast<DravonComThread*>(GetComThread()), id, label.ToStdWstring()), id,
                      g_textWriteError);
    }
    // False means that no id is left to send, not that a write failed.
    return false;
}

void WriteLanguageTextDialog::OnParameterSet(wxCommandEvent& event)
{
    const ZSP::ValueBlock* block = CurrentWriteReply(event, g_textWriteError);
    if (block == nullptr)
        return;
    // Result 40 passes over this id alone, while an unlisted one such as 41 goes to FailCurrent
    // with the error text.
    switch (block->GetResult()) {
    case 0:
        AcceptCurrent(event, m_document);
        break;
    case kResultNoName:
    case kResultNotAvailable:
    case kResultNameNotKept:
        SkipCurrent();
        break;
    default:
        FailCurrent(block->GetResult(), g_textWriteError);
        break;
    }
}

int ShowWriteLanguageTextDialog(wxWindow* parent, InverterDocument* document, lmx::ParameterObjectVector* texts,
                                lmx::ParameterIdList ids, uint8_t /*accessLevel*/, wxString portText)
{
    // Declared before the dialog and so destroyed after it: the document's connection comes back
    // only once the dialog is gone.
    ConnectionSuspender suspender(document);
    std::wstring port = portText.ToStdWstring();
    if (port.empty())
        port = writeparameters::ChoosePort(suspender, parent, 0);
    if (port.empty())
        return wxID_CANCEL;
    WriteLanguageTextDialog dialog(parent, texts, port);
    // Without a device port the target stays null, and accepted names are not passed to the
    // document.
    if (document != nullptr && document->HasDevicePort())
        dialog.SetForwardTarget(document);
    dialog.GetIdList().assign(ids.begin(), ids.end());
    return dialog.ShowModal();
}
