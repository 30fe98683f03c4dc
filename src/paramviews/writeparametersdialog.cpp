#include "src/paramviews/writeparametersdialog.h"

#include "common.wx/lmxrestext.h"
#include "src/comm/connectionsuspender.h"
#include "src/comm/dravoncommands.h"
#include "src/comm/dravoncomthread.h"
#include "src/comm/dravonreplyevents.h"
#include "src/comm/zspvalueids.h"
#include "src/documents/errortexts.h"
#include "src/documents/inverterdocument.h"
#include "src/params/dravonparameterobjectvector.h"
#include "src/service/lookuptableblock.h"

#include <wx/defs.h>

#include <memory>

namespace {

lmx::ResText g_textWriting(wxT("WriteParametersDlg"), wxT("writing"), wxT("Writing parameters"));
lmx::ResText g_textWriteError(wxT("WriteParametersDlg"), wxT("errormsg"), wxT("Writing parameter failed!\n$1"));

constexpr int kResultNotAvailable = 40;
constexpr unsigned kGroupParameter = 2;
constexpr unsigned kGroupMMI = 14;

unsigned IdGroup(uint32_t id)
{
    return id >> 16;
}

int RunWriteParametersDialog(InverterDocument* document, wxWindow* parent, const WriteParametersRequest& request)
{
    ConnectionSuspender suspender(nullptr);
    std::unique_ptr<WriteParametersDialog> dialog;
    if (document != nullptr && document->IsOnline()) {
        suspender.TakeComThread(document);
        dialog = std::make_unique<WriteParametersDialog>(parent, request.parameters, document,
                                                         suspender.GetComThread(), request.accessLevel,
                                                         request.deviceAccessLevel);
    } else {
        std::wstring port = request.portText.ToStdWstring();
        if (port.empty())
            port = suspender.SelectPort(parent, FindApplicationText(wxT("ConnectDlgTitle"))->GetText(),
                                        FindApplicationText(wxT("ConnectDlgComPort"))->GetText(), request.family, 0);
        if (port.empty())
            return wxID_CANCEL;
        dialog = std::make_unique<WriteParametersDialog>(parent, request.parameters, port, request.accessLevel,
                                                         request.deviceAccessLevel);
    }
    dialog->GetIdList().assign(request.ids.begin(), request.ids.end());
    const int result = dialog->ShowModal();
    if (request.written != nullptr)
        request.written->assign(dialog->GetWrittenIds().begin(), dialog->GetWrittenIds().end());
    dialog.reset();
    return result;
}

WriteParametersDialogFunction& DialogInUse()
{
    static WriteParametersDialogFunction dialog = RunWriteParametersDialog;
    return dialog;
}

} // namespace

WriteParametersDialog::WriteParametersDialog(wxWindow* parent, InverterParameterObjectVector* source,
                                             const std::wstring& portText, int32_t writeFlag, int32_t recordKind)
    : AccessParametersDialog(parent, portText), m_source(source), m_writeFlag(writeFlag), m_recordKind(recordKind)
{
    BindReplies();
}

WriteParametersDialog::WriteParametersDialog(wxWindow* parent, InverterParameterObjectVector* source,
                                             InverterDocument* document, InverterComThread* thread,
                                             int32_t writeFlag, int32_t recordKind)
    : AccessParametersDialog(parent, thread), m_source(source), m_document(document), m_writeFlag(writeFlag),
      m_recordKind(recordKind)
{
    BindReplies();
}

void WriteParametersDialog::BindReplies()
{
    Connect(wxID_ANY, DravonParameterSetWxEvent::EventType,
            wxCommandEventHandler(WriteParametersDialog::OnDravonParameterSet));
}

lmx::ParameterObjectVector* WriteParametersDialog::GetParameterVector()
{
    return m_source;
}

wxString WriteParametersDialog::GetTitleText()
{
    return g_textWriting.GetText();
}

bool WriteParametersDialog::DoTransferStep()
{
    if (!AdvanceToWritableId())
        return false;
    auto* thread = dynamic_cast<DravonComThread*>(GetComThread());
    auto* source = dynamic_cast<DravonParameterObjectVector*>(m_source);
    if (thread == nullptr || source == nullptr)
        return false;
    const uint32_t id = m_ids[m_position];
    switch (IdGroup(id)) {
    case kGroupParameter: {
        ZSP::ParameterRecord record;
        return source->ExportParameter(id, record) &&
               DravonSendSetParameter(thread, record, m_writeFlag, m_recordKind);
    }
    case kGroupMMI: {
        ZSP::MMIRecord record;
        return source->ExportMMIData(id, record) && DravonSendSetMMIData(thread, record, m_recordKind);
    }
    default:
        if (id == lookuptable::kBlockId)
            return SendLookupTable(thread, source);
        // The table's other ids are parts of the block sent for its first id.
        return false;
    }
}

bool WriteParametersDialog::SendLookupTable(DravonComThread* thread, const DravonParameterObjectVector* source)
{
    lookuptable::Block block{};
    lmx::ParameterId refusedId = 0;
    if (!lookuptable::BuildBlock(source, block, refusedId)) {
        // Nothing is sent; the refusal comes back as the block's reply would.
        DravonParameterSetWxEvent reply = lookuptable::MakeRefusalReply(source, refusedId);
        AddPendingEvent(reply);
        return true;
    }
    return lookuptable::QueueOnThread(thread, block);
}

void WriteParametersDialog::OnDravonParameterSet(wxCommandEvent& event)
{
    const ZSP::ValueBlock* block = CurrentWriteReply(event, g_textWriteError);
    if (block == nullptr)
        return;
    if (block->GetResult() == 0)
        AcceptCurrent(event, m_document);
    else if (block->GetResult() == kResultNotAvailable)
        SkipCurrent();
    else
        FailCurrent(block->GetResult(), g_textWriteError);
}

int ShowWriteParametersDialog(InverterDocument* document, wxWindow* parent, const WriteParametersRequest& request)
{
    return DialogInUse()(document, parent, request);
}

void SetWriteParametersDialog(WriteParametersDialogFunction dialog)
{
    DialogInUse() = dialog ? std::move(dialog) : WriteParametersDialogFunction(RunWriteParametersDialog);
}
