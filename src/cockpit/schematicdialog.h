// One cockpit screen in a dialog of its own. Items on the screen open the
// parameter dialog of a filter group ("parameter(n)") and further screens
// ("schematic(file)") as nested dialogs.
#pragma once

#include "common.wx/lmxclock.h"
#include <wx/dialog.h>
#include <wx/timer.h>

class InverterDocument;
class SchematicMainPanel;

class SchematicDialog : public wxDialog {
public:
    // Nothing else asks a dialog's items for values, so it asks them itself
    // at this interval while its document is online.
    static constexpr int kValueRequestIntervalMs = 1000;

    // screenFile is relative to the "schematics" folder.
    SchematicDialog(InverterDocument* doc, const wxString& screenFile, wxWindow* parent, wxWindowID id = wxID_ANY,
                    const wxString& title = wxString(), const wxPoint& pos = wxDefaultPosition,
                    const wxSize& size = wxDefaultSize, long style = wxDEFAULT_DIALOG_STYLE,
                    const wxString& name = wxDialogNameStr);
    ~SchematicDialog() override;

    SchematicMainPanel* GetPanel() const { return m_panel; }
    const lmx::ClockTimer& GetValueTimer() const { return m_valueTimer; }
    // One tick of the value timer: the items ask for values while the document is online.
    void RequestValues();

private:
    void OnTextCommand(wxCommandEvent& event);
    void OnValueTimer(wxTimerEvent& event);

    InverterDocument* m_document;
    SchematicMainPanel* m_panel = nullptr;
    lmx::ClockTimer m_valueTimer;

    wxDECLARE_CLASS(SchematicDialog);
    wxDECLARE_EVENT_TABLE();
};
