/*
 * Shows a document's recording with the offline control panel beside the diagram. Both panels get
 * the same recording pointer on construction, null if there is no document, and SetDocument takes
 * it away from both when the document goes.
 */
#include "src/scope/oscilloscopepage.h"

#include "src/documents/inverterdocument.h"
#include "src/scope/oscilloscopecontrolpanel.h"
#include "src/scope/oscilloscopediagrampanel.h"

#include <wx/sizer.h>

OscilloscopePage::OscilloscopePage(InverterDocument* document, wxWindow* parent, const wxString& name)
    : MainPanel(document, parent, name)
{
    lmx::ScopeData* data = document ? document->GetScopeData() : nullptr;
    m_controlPanel = new OscilloscopeControlPanelOffline(data, document, this);
    m_diagramPanel = new OscilloscopeDiagramPanel(data, document, this);
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    // Proportion 0 keeps the control panel at its own width; the diagram takes all remaining
    // width.
    sizer->Add(m_controlPanel, 0, wxEXPAND);
    sizer->Add(m_diagramPanel, 1, wxEXPAND);
    SetSizer(sizer);
    m_controlPanel->Show();
}

void OscilloscopePage::SetDocument(InverterDocument* document)
{
    MainPanel::SetDocument(document);
    m_diagramPanel->SetDocument(document);
    // The recording belongs to the document: without it the panels let go of it.
    if (!document) {
        m_diagramPanel->SetScopeData(nullptr);
        m_controlPanel->DetachScopeData();
    }
}
