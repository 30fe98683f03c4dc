// The dialog that writes one language's parameter texts into a first-family
// drive as the drive's names of its parameters, over a connection of its own.
#pragma once

#include "common.wx/lmxparameterobject.h"
#include "src/kit/accessparametersdialog.h"

#include <wx/string.h>

#include <cstdint>

class InverterDocument;
class wxWindow;

class WriteLanguageTextDialog : public AccessParametersDialog {
public:
    WriteLanguageTextDialog(wxWindow* parent, lmx::ParameterObjectVector* texts, const std::wstring& portText);

    // Successful replies go on to the document as well; null for none.
    void SetForwardTarget(InverterDocument* document) { m_document = document; }

protected:
    lmx::ParameterObjectVector* GetParameterVector() override;
    bool DoTransferStep() override;
    wxString GetTitleText() override;

private:
    void OnParameterSet(wxCommandEvent& event);

    lmx::ParameterObjectVector* m_texts;
    InverterDocument* m_document = nullptr;
};

// Writes the labels of the listed ids over a port: the given one, the
// document's own, or one the user chooses (wxID_CANCEL when none). The
// document's connection is closed meanwhile and opened again afterwards.
// The access level is the caller's and is not used here.
int ShowWriteLanguageTextDialog(wxWindow* parent, InverterDocument* document, lmx::ParameterObjectVector* texts,
                                lmx::ParameterIdList ids, uint8_t accessLevel, wxString portText);
