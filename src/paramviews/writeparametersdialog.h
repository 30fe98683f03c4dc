// The dialog that writes a parameter set to a drive, as the documents call it.
#pragma once

#include "common.wx/lmxparameterobject.h"
#include "src/shell/accessparametersdialog.h"

#include <wx/string.h>

#include <cstdint>
#include <functional>

class DravonComThread;
class DravonParameterObjectVector;
class InverterDocument;
class InverterParameterObjectVector;
class wxWindow;

// Writes the listed parameters and operating-panel entries of a first-family
// vector into a drive, over a document's borrowed thread or a connection of
// its own on a port. Successful replies go on to the document when there is one.
class WriteParametersDialog : public AccessParametersDialog {
public:
    WriteParametersDialog(wxWindow* parent, InverterParameterObjectVector* source, const std::wstring& portText,
                          int32_t writeFlag, int32_t recordKind);
    WriteParametersDialog(wxWindow* parent, InverterParameterObjectVector* source, InverterDocument* document,
                          InverterComThread* thread, int32_t writeFlag, int32_t recordKind);

    // The ids written, each once, in the order they succeeded.
    const std::vector<uint32_t>& GetWrittenIds() const { return m_doneIds; }

protected:
    lmx::ParameterObjectVector* GetParameterVector() override;
    bool DoTransferStep() override;
    wxString GetTitleText() override;

private:
    void BindReplies();
    // The lookup-table block built from the source; true when queued or refused
    // (a refusal answers as a failed write of the block).
    bool SendLookupTable(DravonComThread* thread, const DravonParameterObjectVector* source);
    void OnDravonParameterSet(wxCommandEvent& event);

    InverterParameterObjectVector* m_source;
    InverterDocument* m_document = nullptr;
    int32_t m_writeFlag;
    int32_t m_recordKind;
};

struct WriteParametersRequest {
    // The vector the values are written from.
    InverterParameterObjectVector* parameters = nullptr;
    lmx::ParameterIdList ids;
    // The access level the ids were selected with.
    uint8_t accessLevel = 0;
    // The access level of the writes on the drive (0, 1 or 2).
    int deviceAccessLevel = 0;
    // Receives the ids that were written; may be null.
    lmx::ParameterIdList* written = nullptr;
    // The drive family the port choice offers: 0 any, 1 first, 2 second.
    int family = 0;
    wxString portText;
};

// Writes over the document's connection when it is connected, else over the
// request's port, else over a port the user chooses; wxID_OK when written.
int ShowWriteParametersDialog(InverterDocument* document, wxWindow* parent, const WriteParametersRequest& request);

using WriteParametersDialogFunction = std::function<int(InverterDocument*, wxWindow*, const WriteParametersRequest&)>;
// Replaces the dialog of every later ShowWriteParametersDialog; empty restores the real one.
void SetWriteParametersDialog(WriteParametersDialogFunction dialog);
