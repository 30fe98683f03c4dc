/*
 * Creates a page hidden under its parent and ties it to a document until it is detached or
 * destroyed.
 */
#include "src/kit/mainpanel.h"

#include "src/documents/inverterdocument.h"

wxIMPLEMENT_ABSTRACT_CLASS(MainPanel, wxPanel);

MainPanel::MainPanel(InverterDocument* doc, wxWindow* parent, const wxString& name) : m_document(nullptr)
{
    Create(doc, parent, name);
}

bool MainPanel::Create(InverterDocument* doc, wxWindow* parent, const wxString& name)
{
    if (!wxPanel::Create(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                         wxTAB_TRAVERSAL | wxFULL_REPAINT_ON_RESIZE, name))
        return false;
    m_document = doc;
    Hide();
    return true;
}

MainPanel::~MainPanel()
{
    // In a destructor this runs MainPanel's own SetDocument; an override in a derived class is no
    // longer reached.
    SetDocument(nullptr);
}

void MainPanel::SetDocument(InverterDocument* doc)
{
    if (m_document)
        m_document->UnregisterListener(this);
    m_document = doc;
}
