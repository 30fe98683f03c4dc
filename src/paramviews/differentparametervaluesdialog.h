// The question before a motor or update file is saved whose parameters hold
// different values in the drive's two data sets: it lists them in a grid and
// asks whether to go on.
#pragma once

#include "common.wx/lmxparameterobjectvector.h"

#include <wx/dialog.h>

class InverterDocument;
class ParameterGrid;

class DifferentParameterValuesDialog : public wxDialog {
public:
    // Creation by class name: an empty dialog.
    DifferentParameterValuesDialog() = default;
    // The dialog keeps its size and position under its configuration path,
    // which uses the class name for the name "frame" that callers give.
    DifferentParameterValuesDialog(InverterDocument* document, const lmx::ParameterIdList& ids, wxWindow* parent,
                                   const wxString& name = wxT("frame"));
    ~DifferentParameterValuesDialog() override;

    ParameterGrid* GetGrid() const { return m_grid; }

private:
    void BuildContents();
    void OnContextMenu(wxContextMenuEvent& event);

    InverterDocument* m_document = nullptr;
    ParameterGrid* m_grid = nullptr;
    lmx::ParameterIdList m_ids;

    wxDECLARE_DYNAMIC_CLASS(DifferentParameterValuesDialog);
    wxDECLARE_EVENT_TABLE();
};

// wxID_OK when the user chose Save; Cancel, Esc and the close box give
// wxID_CANCEL. Where no person may be asked (a message handler is installed),
// the handler answers in the dialog's place.
int ShowDifferentParameterValuesDialog(InverterDocument* document, const lmx::ParameterIdList& ids,
                                       wxWindow* parent);
