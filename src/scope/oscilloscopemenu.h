// The commands that act on one document's recording: save it as an
// oscilloscope file, export its samples as CSV and add a comment. The image
// export shares the menu but belongs to the diagram panel.
#pragma once

#include <wx/event.h>
#include <wx/string.h>

#include <functional>

class InverterDocument;
class wxMenu;
class wxObject;
class wxWindow;

namespace lmx {
class ScopeData;
}

class OscilloscopeMenu : public wxEvtHandler {
public:
    enum : int {
        kIdSaveScopeData = 6018,
        kIdExportImage = 6019,
        kIdExportData = 6020,
        kIdAddComment = 6021,
    };
    // The size of the recording every oscilloscope window asks its document for.
    static constexpr int kScopeRecords = 393216;
    static constexpr int kScopeChannels = 4;

    // Appends the items to menu (a new menu, owned by the caller, when null):
    // 6018 only for the document of a connected or simulated drive, then 6019,
    // 6020 and 6021.
    static wxMenu* AppendMenuItems(wxObject* document, wxMenu* menu);

    // Binds the commands on the top-level parent of window.
    OscilloscopeMenu(wxWindow* window, InverterDocument* document);
    ~OscilloscopeMenu() override;
    OscilloscopeMenu(const OscilloscopeMenu&) = delete;
    OscilloscopeMenu& operator=(const OscilloscopeMenu&) = delete;

    void SetDocument(InverterDocument* document) { m_document = document; }
    InverterDocument* GetDocument() const { return m_document; }

    // Writes the document's recording as an encoded oscilloscope file and
    // reports its own failures; false on failure.
    using ScopeFileSaver = std::function<bool(InverterDocument& document, const wxString& path)>;
    // The program installs the document's service here; returns the saver it replaces.
    static ScopeFileSaver SetScopeFileSaver(ScopeFileSaver saver);

    void OnSaveScopeData(wxCommandEvent& event);
    void OnExportData(wxCommandEvent& event);
    void OnAddComment(wxCommandEvent& event);
    void OnUpdateSaveScopeData(wxUpdateUIEvent& event);
    void OnUpdateExportData(wxUpdateUIEvent& event);

private:
    lmx::ScopeData* GetScopeData() const;
    void EnableWhenFinished(wxUpdateUIEvent& event) const;
    void BindHandlers(bool bind);

    wxWindow* m_window;
    wxWindow* m_boundWindow;
    InverterDocument* m_document;

    wxDECLARE_CLASS(OscilloscopeMenu);
};
