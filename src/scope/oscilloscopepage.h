// The recording of an oscilloscope file as a page of the main frame: the
// control panel on the left, the diagram on the right.
#pragma once

#include "src/shell/mainpanel.h"

class OscilloscopeControlPanel;
class OscilloscopeDiagramPanel;

class OscilloscopePage : public MainPanel {
public:
    // The document must hold its scope data.
    OscilloscopePage(InverterDocument* document, wxWindow* parent, const wxString& name);

    void SetDocument(InverterDocument* document) override;

    OscilloscopeControlPanel* GetControlPanel() const { return m_controlPanel; }
    OscilloscopeDiagramPanel* GetDiagramPanel() const { return m_diagramPanel; }

private:
    OscilloscopeControlPanel* m_controlPanel;
    OscilloscopeDiagramPanel* m_diagramPanel;
};
