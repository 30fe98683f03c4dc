#include "src/kit/mainpanel.h"

#include "src/documents/inverterdocument.h"

wxIMPLEMENT_ABSTRACT_CLASS(MainPanel, wxPanel);

MainPanel::MainPanel(InverterDocument* doc, wxWindow* parent, const wxString& name)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxFULL_REPAINT_ON_RESIZE, name),
      m_document(doc)
{
}

MainPanel::~MainPanel()
{
    SetDocument(nullptr);
}

void MainPanel::SetDocument(InverterDocument* doc)
{
    if (m_document)
        m_document->UnregisterListener(this);
    m_document = doc;
}
