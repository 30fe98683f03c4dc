// The document/view layer every document, main frame and view frame derives
// from: a document manager that keeps the recent files and builds main-frame
// titles, a document that can forbid saving, main frames that hold one
// document each, and frames that show one view of a document.
#pragma once

#include <wx/docview.h>
#include <wx/frame.h>

#include <vector>

namespace lmx {

class DocManager : public wxDocManager {
public:
    // Loads the recent files from "/LastRun/Files" of the configuration store.
    DocManager();
    // Saves the recent files there.
    ~DocManager() override;

    // "<document> - <application> <version>" ("<document>*" while it holds unsaved
    // changes), or without a document "<application> <version>".
    wxString MakeFrameTitle(wxDocument* doc) override;

    // The titles of the manager's open and save-as file dialogs.
    void SetFileDialogTitles(const wxString& open, const wxString& saveAs);
    const wxString& GetOpenTitle() const { return m_openTitle; }
    const wxString& GetSaveAsTitle() const { return m_saveAsTitle; }

    // The open dialog under the manager's title. A file chosen under a filter
    // whose template does not take it (the all-files entry) opens through the
    // template its path matches.
    wxDocTemplate* SelectDocumentPath(wxDocTemplate** templates, int noTemplates, wxString& path, long flags,
                                      bool save = false) override;

private:
    void OnUpdateSave(wxUpdateUIEvent& event);
    void OnUpdateSaveAs(wxUpdateUIEvent& event);

    wxString m_openTitle = wxT("Open File");
    wxString m_saveAsTitle = wxT("Save As");

    wxDECLARE_DYNAMIC_CLASS(DocManager);
    wxDECLARE_EVENT_TABLE();
};

class Document : public wxDocument {
public:
    Document();

    // False disables File Save (Save As) while this document is current.
    bool saveAllowed = true;
    bool saveAsAllowed = true;

    // The save dialog under the manager's save-as title, offering the filters
    // of the templates that make this kind of document; a name typed without
    // an extension gets the chosen filter's.
    bool SaveAs() override;

private:
    wxDECLARE_DYNAMIC_CLASS(Document);
};

// A main window: holds at most one document and its main view. Every main frame
// is listed in creation order while it exists.
class DocFrame : public wxDocParentFrame {
public:
    DocFrame();
    DocFrame(wxDocManager* manager, wxFrame* parent, wxWindowID id, const wxString& title,
             const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
             long style = wxDEFAULT_FRAME_STYLE, const wxString& name = wxASCII_STR(wxFrameNameStr));
    ~DocFrame() override;

    // With a document the title follows it; losing the document closes the
    // frame unless it is the last main frame.
    virtual void SetDocument(wxDocument* doc);
    virtual void SetView(wxView* view) { m_view = view; }

    wxDocument* GetDocument() const { return m_document; }
    wxView* GetView() const { return m_view; }
    bool HasDocument() const { return m_document != nullptr; }
    bool HasView() const { return m_view != nullptr; }
    bool IsClosing() const { return m_closing; }

    // Detaches the frame from its document manager (null) before the manager goes away.
    void SetDocManager(wxDocManager* manager) { m_docManager = manager; }

    // Moves the frame 30 pixels right and down for every other open main frame.
    void Cascade();

    static const std::vector<DocFrame*>& GetFrames();
    static DocFrame* FindFrameWithoutDocument();

protected:
    // Drops the document pointer alone: the frame neither closes nor changes its look.
    void ForgetDocument() { m_document = nullptr; }

private:
    void OnActivate(wxActivateEvent& event);

    wxDocument* m_document = nullptr;
    wxView* m_view = nullptr;
    bool m_closing = false;

    wxDECLARE_DYNAMIC_CLASS(DocFrame);
    wxDECLARE_EVENT_TABLE();
};

// A top-level frame that shows one view of a document, titled
// "<document> - <caption> : <application>".
class DocViewFrame : public wxFrame {
public:
    DocViewFrame(wxDocument* doc, wxView* view, wxWindow* parent, wxWindowID id, const wxString& caption,
                 const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                 long style = wxDEFAULT_FRAME_STYLE, const wxString& name = wxASCII_STR(wxFrameNameStr));
    ~DocViewFrame() override;

    // The view hands over the document's readable name ("*" appended while modified).
    void SetLabel(const wxString& label) override;
    void SetCaption(const wxString& caption);

    virtual void SetDocument(wxDocument* doc) { m_document = doc; }
    virtual void SetView(wxView* view) { m_view = view; }
    // Frames with a status bar fill it here.
    virtual void UpdateStatusBar() {}

    wxDocument* GetDocument() const { return m_document; }
    wxView* GetView() const { return m_view; }
    bool HasDocument() const { return m_document != nullptr; }
    bool HasView() const { return m_view != nullptr; }

private:
    void OnActivate(wxActivateEvent& event);
    void OnExit(wxCommandEvent& event);

    wxDocument* m_document;
    wxView* m_view;
    wxString m_caption;

    wxDECLARE_ABSTRACT_CLASS(DocViewFrame);
    wxDECLARE_EVENT_TABLE();
};

} // namespace lmx
