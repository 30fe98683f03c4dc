/*
 * Supplies the common base of the main area's pages, which holds the document pointer, and a white
 * variant that remembers its schematic file.
 */
#include "src/shell/mainpanel.h"

MainPanel::MainPanel(InverterDocument* doc, wxWindow* parent, const wxString& name)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, name), m_document(doc)
{
}

SchematicMainPanel::SchematicMainPanel(InverterDocument* doc, wxWindow* parent, const wxString& schematicFile,
                                       const wxString& name)
    : MainPanel(doc, parent, name), m_schematicFile(schematicFile)
{
    SetBackgroundColour(*wxWHITE);
}
