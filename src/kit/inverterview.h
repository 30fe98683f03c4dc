// The views that attach windows to a document: the view of one device frame of a kind
// (control, actual values, device information, error state, oscilloscope,
// lookup table) and the view of a parameter frame. Views are found again by
// their names.
#pragma once

#include <wx/docview.h>

class InverterDocument;
namespace lmx {
class DocViewFrame;
}

// A view that owns its frame: it gives the frame the focus when activated,
// refreshes the frame's status bar on updates and destroys the frame when it
// closes; the document stays open.
class InverterFrameView : public wxView {
public:
    void OnActivateView(bool activate, wxView* activeView, wxView* deactiveView) override;
    void OnDraw(wxDC* dc) override;
    void OnUpdate(wxView* sender, wxObject* hint) override;
    void OnClosingDocument() override;
    bool OnClose(bool deleteWindow) override;

protected:
    // Makes the frame the view's, shows it when asked and activates the view;
    // false without a frame.
    bool AttachFrame(lmx::DocViewFrame* frame, bool show = true);

private:
    wxDECLARE_ABSTRACT_CLASS(InverterFrameView);
};

class InverterView : public InverterFrameView {
public:
    enum FrameType { Control = 0, ActualValues = 1, DeviceInfo = 2, ErrorState = 3, Oscilloscope = 4, LookupTable = 5 };

    explicit InverterView(int frameType) : m_frameType(frameType) {}

    bool OnCreate(wxDocument* doc, long flags) override;

    int GetFrameType() const { return m_frameType; }
    // "control", "actValues", "deviceInfo", "errState", "oscilOnline", "LookupTable"; empty for other kinds.
    static wxString GetKindName(int frameType);

    // Makes the frame of a kind for a document: (document, view, parent, caption).
    // The frame windows register their makers; a kind without one creates no frame.
    using FrameMaker = lmx::DocViewFrame* (*)(InverterDocument*, wxView*, wxWindow*, const wxString&);
    static void RegisterFrameMaker(int frameType, FrameMaker maker);
    // The registered maker of a kind; null when there is none.
    static FrameMaker GetFrameMaker(int frameType);

private:
    int m_frameType;

    wxDECLARE_ABSTRACT_CLASS(InverterView);
};

class InverterViewParameter : public InverterFrameView {
public:
    explicit InverterViewParameter(int mode = 0) : m_mode(mode) {}

    bool OnCreate(wxDocument* doc, long flags) override;

    int GetMode() const { return m_mode; }
    // "para", "paraAdmin", "MMIAdmin", else "InverterViewParameter".
    static wxString GetModeName(int mode);

    // Makes the parameter frame: (mode, second argument, document, view, parent, caption).
    using FrameMaker = lmx::DocViewFrame* (*)(int, int, InverterDocument*, wxView*, wxWindow*, const wxString&);
    static void RegisterFrameMaker(FrameMaker maker);

private:
    int m_mode;
    // Handed to the frame; always -1.
    int m_secondArgument = -1;

    wxDECLARE_DYNAMIC_CLASS(InverterViewParameter);
};

// A view of the kind created for the document (also when it made no frame);
// the caller adds it to the document.
InverterView* CreateInverterView(InverterDocument* document, int frameType);
InverterViewParameter* CreateParameterView(InverterDocument* document, int mode);
