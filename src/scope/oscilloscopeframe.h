// The oscilloscope's own document frames: the control panel on the left, the
// diagram on the right, an "Oscilloscope" and an "Edit" menu, and the place on
// the screen the user left it at. A scope file opens in the offline frame, a
// connected or simulated drive in the online one. The frames only borrow the
// recording; the document owns it.
#pragma once

#include "src/kit/inverterdocviewframe.h"

#include <functional>

class InverterDocument;
class OscilloscopeControlPanel;
class OscilloscopeDiagramPanel;

namespace lmx {
class ScopeData;
}

class OscilloscopeFrame : public InverterDocViewFrame {
public:
    // The frame's size from the height its panels need: 3/2 of it wide, and
    // for the online frame (heightInQuarters 5) 5/4 of it high; integer division.
    static wxSize SizeFromFittedHeight(int fittedHeight, int heightInQuarters);

    OscilloscopeFrame(InverterDocument* document, wxView* view, wxWindow* parent, wxWindowID id,
                      const wxString& title, const wxPoint& pos = wxDefaultPosition,
                      const wxSize& size = wxDefaultSize, long style = wxDEFAULT_FRAME_STYLE,
                      const wxString& name = wxT("frame"));

    // The focus goes to the control panel when there is one.
    void SetFocus() override;
    // Leaves the old document; without a new one the panels let go of the recording.
    void SetDocument(wxDocument* doc) override;
    // The online frame's panel writes its settings, so that panels made later start from them.
    virtual void SaveControlSettings() {}

    OscilloscopeDiagramPanel* GetDiagramPanel() const { return m_diagramPanel; }
    OscilloscopeControlPanel* GetControlPanel() const { return m_controlPanel; }
    lmx::ScopeData* GetScopeData() const { return m_scopeData; }

protected:
    using ControlPanelMaker = std::function<OscilloscopeControlPanel*(lmx::ScopeData*, InverterDocument*, wxWindow*)>;

    // Takes the recording from the document, makes the panels, sizes the
    // frame (see SizeFromFittedHeight) and puts it where it was last left.
    // Without a recording the frame stays empty. Called by the concrete frames
    // once they are complete, so that the settings are found under their names.
    void BuildWindows(const ControlPanelMaker& makeControlPanel, int heightInQuarters);
    void OnCloseWindow(wxCloseEvent& event);

private:
    void CreateMenuBar();
    void CreatePanels(const ControlPanelMaker& makeControlPanel);

    void OnCopy(wxCommandEvent& event);
    void OnExit(wxCommandEvent& event);

    OscilloscopeDiagramPanel* m_diagramPanel = nullptr;
    lmx::ScopeData* m_scopeData = nullptr;
    OscilloscopeControlPanel* m_controlPanel = nullptr;

    wxDECLARE_ABSTRACT_CLASS(OscilloscopeFrame);
    wxDECLARE_EVENT_TABLE();
};

// The recording of an oscilloscope file.
class OscilloscopeFrameOffline : public OscilloscopeFrame {
public:
    OscilloscopeFrameOffline(InverterDocument* document, wxView* view, wxWindow* parent, wxWindowID id,
                             const wxString& title, const wxPoint& pos = wxDefaultPosition,
                             const wxSize& size = wxDefaultSize, long style = wxDEFAULT_FRAME_STYLE,
                             const wxString& name = wxT("frame"));
    ~OscilloscopeFrameOffline() override;

private:
    wxDECLARE_ABSTRACT_CLASS(OscilloscopeFrameOffline);
    wxDECLARE_EVENT_TABLE();
};

// The recorder of a connected or simulated drive.
class OscilloscopeFrameOnline : public OscilloscopeFrame {
public:
    OscilloscopeFrameOnline(InverterDocument* document, wxView* view, wxWindow* parent, wxWindowID id,
                            const wxString& title, const wxPoint& pos = wxDefaultPosition,
                            const wxSize& size = wxDefaultSize, long style = wxDEFAULT_FRAME_STYLE,
                            const wxString& name = wxT("frame"));
    ~OscilloscopeFrameOnline() override;

    // The control panel follows the frame's document.
    void SetDocument(wxDocument* doc) override;
    // Saving and exporting the recording are offered only once it is finished.
    void UpdateStatusBar() override;
    void SaveControlSettings() override;

private:
    wxDECLARE_ABSTRACT_CLASS(OscilloscopeFrameOnline);
    wxDECLARE_EVENT_TABLE();
};
