// The dialog that makes a second-family drive restore its default parameter
// set over a connection of its own, showing the drive-support library's
// progress while the drive works.
#pragma once

#include "common.wx/lmxclock.h"
#include "src/kit/accessparametersdialog.h"

#include <wx/timer.h>

class InverterDocument;

class ResetParameterSetDialog : public AccessParametersDialog {
public:
    static constexpr int kProgressIntervalMs = 250;

    ResetParameterSetDialog(wxWindow* parent, InverterDocument* document, const std::wstring& portText);
    ~ResetParameterSetDialog() override;

protected:
    lmx::ParameterObjectVector* GetParameterVector() override;
    bool DoTransferStep() override;
    wxString GetTitleText() override;
    // Every 250 ms: the library's progress of the reset under way.
    void OnProgressTimer(wxTimerEvent& event);

private:
    void OnResetReply(wxCommandEvent& event);

    // Not a forward target: only the subject of the dialog's texts.
    InverterDocument* m_document;
    lmx::ClockTimer m_progressTimer;
};

// wxID_ABORT without a document, else the dialog's result: wxID_OK when the
// drive confirmed the reset, wxID_CANCEL after an error, Abort or a failed
// connection, wxID_ABORT when no reply came after Abort. The document is taken
// off its connection for the while and reconnected afterwards, whatever the result.
int ShowResetParameterSetDialog(wxWindow* parent, InverterDocument* document);
