// The pages of the main frame's centre pane. The frame shows one page at a
// time, docks the page's host window and hands the page its document.
#pragma once

#include <wx/panel.h>

class InverterDocument;

class MainPanel : public wxPanel {
public:
    // The page starts hidden; the frame shows it once it is docked.
    MainPanel(InverterDocument* doc, wxWindow* parent, const wxString& name);
    // Leaves the document's lists, so that no notification reaches a destroyed page.
    ~MainPanel() override;

    // Leaves the old document's lists; null detaches the page from its document.
    virtual void SetDocument(InverterDocument* doc);
    InverterDocument* GetDocument() const { return m_document; }
    // The window the frame docks: the page's own scrolled parent or the page itself.
    virtual wxWindow* GetHostWindow() { return this; }
    // The page wants the periodic value refresh.
    virtual bool NeedsUpdate() const { return false; }
    virtual void RequestValues() {}

protected:
    // For creation by class name: builds no window until Create.
    MainPanel() : m_document(nullptr) {}
    // The constructor's work: the hidden panel under parent, holding the document.
    bool Create(InverterDocument* doc, wxWindow* parent, const wxString& name);

private:
    InverterDocument* m_document;

    wxDECLARE_ABSTRACT_CLASS(MainPanel);
};
