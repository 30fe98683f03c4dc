// The dialogs that read values from a drive into its document under a
// progress bar: the document's read list over its own connection, the
// identity values, and the operating-panel (MMI) entries over a connection of
// the dialog's own. Each reply that is accepted is posted on to the document,
// which stores it; the dialogs store nothing themselves.
#pragma once

#include "common.wx/lmxclock.h"
#include "src/kit/accessparametersdialog.h"

class InverterDocument;

#include <wx/timer.h>

// Reads the listed ids one after the other over a borrowed thread.
class ReadParametersDialog : public AccessParametersDialog {
public:
    ReadParametersDialog(wxWindow* parent, InverterDocument* document, InverterComThread* thread);

protected:
    lmx::ParameterObjectVector* GetParameterVector() override;
    bool DoTransferStep() override;
    wxString GetTitleText() override;

private:
    void OnDravonValue(wxCommandEvent& event);
    void OnSolmaraValue(wxCommandEvent& event);
    // A value reply of either family; only the first family's drives skip
    // a value they do not offer (result 40).
    void HandleReply(wxCommandEvent& event, uint32_t id, int result, bool notAvailableSkips);

    InverterDocument* m_document;
};

// Reads a second-family drive's whole parameter list with one command over a
// borrowed thread, showing the drive-support library's progress meanwhile.
class ReadParameterListDialog : public AccessParametersDialog {
public:
    static constexpr int kProgressIntervalMs = 250;

    ReadParameterListDialog(wxWindow* parent, InverterDocument* document, InverterComThread* thread);
    ~ReadParameterListDialog() override;

protected:
    lmx::ParameterObjectVector* GetParameterVector() override;
    bool DoTransferStep() override;
    wxString GetTitleText() override;

private:
    void OnValueList(wxCommandEvent& event);
    void OnProgressTimer(wxTimerEvent& event);

    InverterDocument* m_document;
    lmx::ClockTimer m_progressTimer;
};

// Reads the operating-panel entries by index until the drive reports the end
// of its list, over a connection of its own on a port.
class ReadMMIDataDialog : public AccessParametersDialog {
public:
    ReadMMIDataDialog(wxWindow* parent, InverterDocument* document, const std::wstring& portText);

protected:
    lmx::ParameterObjectVector* GetParameterVector() override;
    bool DoTransferStep() override;
    wxString GetTitleText() override;
    // The position counts entry indexes; the id list is not consulted.
    uint32_t GetCurrentId() const override;

private:
    void OnValue(wxCommandEvent& event);

    InverterDocument* m_document;
};

// Each returns wxID_ABORT without a document, else the dialog's result:
// wxID_OK when everything was read (the document is then told the read is
// complete, except for the MMI entries), wxID_CANCEL after Abort, a failure
// the user aborted, a failure in batch mode or a failed connection, and
// wxID_ABORT when no reply came after Abort.
int ShowReadParametersDialog(wxWindow* parent, InverterDocument* document);
// A second-family drive's parameter list; no end notice follows.
int ShowReadParameterListDialog(wxWindow* parent, InverterDocument* document);
// The identity values and the whole identification groups.
int ShowReadDeviceDataDialog(wxWindow* parent, InverterDocument* document);
// The document is taken off its connection for the while.
int ShowReadMMIDataDialog(wxWindow* parent, InverterDocument* document);
