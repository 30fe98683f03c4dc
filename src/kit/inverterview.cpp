/*
 * Creates views for a document and gives each one a frame built by a registered maker function.
 * OnCreate names the view, picks the maker by kind or, for parameter views, the single one there
 * is, and hands the result to AttachFrame. Makers must therefore be registered before a view is
 * created. On closing, the view and its frame are separated first and the frame is destroyed
 * afterwards.
 */
#include "src/kit/inverterview.h"

#include "src/documents/inverterdocument.h"

#include "common.wx/lmxdocview.h"
#include "common.wx/lmxinternalerror.h"
#include "common.wx/lmxrestext.h"

#include <array>

namespace {

struct FrameKind {
    const wxChar* viewName;
    lmx::ResText caption;
};

// Indexed by InverterView::FrameType, so the order here must follow that enum, and the table in
// FrameMakers needs the same length.
std::array<FrameKind, 6> g_kinds{{
    {wxT("control"), {wxT("ControlFrame"), wxT("Name"), wxT("Control")}},
    {wxT("actValues"), {wxT("ActualValuesFrame"), wxT("Name"), wxT("Actual Values")}},
    {wxT("deviceInfo"), {wxT("DeviceInfoFrame"), wxT("Name"), wxT("Device Info")}},
    {wxT("errState"), {wxT("ErrorStateFrame"), wxT("Name"), wxT("Error")}},
    {wxT("oscilOnline"), {wxT("OscilloscopeFrame"), wxT("Name"), wxT("Oscilloscope")}},
    {wxT("LookupTable"), {wxT("LookupTableFrame"), wxT("Name"), wxT("Lookup Table")}},
}};

std::array<InverterView::FrameMaker, 6>& FrameMakers()
{
    // Built on first use, so a maker can be registered during static initialisation, whichever
    // source file is initialised first.
    static std::array<InverterView::FrameMaker, 6> makers{};
    return makers;
}

InverterViewParameter::FrameMaker& ParameterFrameMaker()
{
    static InverterViewParameter::FrameMaker maker = nullptr;
    return maker;
}

bool IsKnownKind(int frameType)
{
    // The lower bound matters as well: callers cast the value to size_t, which would turn -1 into
    // a huge index.
    return frameType >= 0 && frameType < static_cast<int>(g_kinds.size());
}

// The frame of the document's first view: device frames stay above their main frame.
wxWindow* FirstViewFrame(wxDocument* doc)
{
    // A document without views, or whose first view has no frame yet, gives a null parent.
    wxView* first = doc ? doc->GetFirstView() : nullptr;
    return first ? first->GetFrame() : nullptr;
}

} // namespace

wxIMPLEMENT_ABSTRACT_CLASS(InverterFrameView, wxView);
wxIMPLEMENT_ABSTRACT_CLASS(InverterView, InverterFrameView);
wxIMPLEMENT_DYNAMIC_CLASS(InverterViewParameter, InverterFrameView);

void InverterFrameView::OnActivateView(bool activate, wxView*, wxView*)
{
    if (activate && GetFrame())
        GetFrame()->SetFocus();
}

void InverterFrameView::OnDraw(wxDC*) {}

void InverterFrameView::OnUpdate(wxView*, wxObject*)
{
    // A view whose frame was never made or is already gone is passed over.
    if (auto* frame = dynamic_cast<lmx::DocViewFrame*>(GetFrame()))
        frame->UpdateStatusBar();
}

void InverterFrameView::OnClosingDocument() {}

bool InverterFrameView::AttachFrame(lmx::DocViewFrame* frame, bool show)
{
    if (!frame)
        return false;
    SetFrame(frame);
    if (show)
        frame->Show();
    Activate(true);
    return true;
}

bool InverterFrameView::OnClose(bool deleteWindow)
{
    // The frame stays attached and open when its deletion was not asked for.
    if (!deleteWindow)
        return true;
    auto* frame = dynamic_cast<lmx::DocViewFrame*>(GetFrame());
    if (!frame)
        return true;
    // Both directions are cut before Destroy, because the frame may outlive the view and its
    // destructor still asks for view and document. For an InverterDocViewFrame, SetDocument also
    // ends its registration with the document. A second OnClose finds no frame and simply agrees.
    SetFrame(nullptr);
    frame->SetView(nullptr);
    frame->SetDocument(nullptr);
    frame->Destroy();
    return true;
}

wxString InverterView::GetKindName(int frameType)
{
    return IsKnownKind(frameType) ? wxString(g_kinds[static_cast<size_t>(frameType)].viewName) : wxString();
}

void InverterView::RegisterFrameMaker(int frameType, FrameMaker maker)
{
    if (IsKnownKind(frameType))
        FrameMakers()[static_cast<size_t>(frameType)] = maker;
}

InverterView::FrameMaker InverterView::GetFrameMaker(int frameType)
{
    return IsKnownKind(frameType) ? FrameMakers()[static_cast<size_t>(frameType)] : nullptr;
}

bool InverterView::OnCreate(wxDocument* doc, long)
{
    SetDocument(doc);
    auto* document = dynamic_cast<InverterDocument*>(doc);
    if (!document)
        return false;
    if (!IsKnownKind(m_frameType)) {
        lmx::ReportDefaultCase(m_frameType, "src/inverterview", __LINE__);
        // An unknown kind still gets a name, though no frame.
        SetViewName(wxT("InverterView"));
        return false;
    }
    const FrameKind& kind = g_kinds[static_cast<size_t>(m_frameType)];
    SetViewName(kind.viewName);
    FrameMaker maker = FrameMakers()[static_cast<size_t>(m_frameType)];
    // A kind without a maker passes null on, so AttachFrame answers false and the view remains,
    // named but without a frame.
    return AttachFrame(maker ? maker(document, this, FirstViewFrame(doc), kind.caption.GetText()) : nullptr);
}

wxString InverterViewParameter::GetModeName(int mode)
{
    switch (mode) {
    case 0:
        return wxT("para");
    case 1:
        return wxT("paraAdmin");
    case 3:
        return wxT("MMIAdmin");
    // Mode 2 has no name of its own and ends up here too.
    default:
        return wxT("InverterViewParameter");
    }
}

void InverterViewParameter::RegisterFrameMaker(FrameMaker maker)
{
    ParameterFrameMaker() = maker;
}

bool InverterViewParameter::OnCreate(wxDocument* doc, long)
{
    SetDocument(doc);
    // Named before the document and the maker are checked, so the view carries its mode name even
    // when no frame comes about.
    SetViewName(GetModeName(m_mode));
    FrameMaker maker = ParameterFrameMaker();
    auto* document = dynamic_cast<InverterDocument*>(doc);
    // The parameter frame shows itself.
    return AttachFrame(
        maker && document ? maker(m_mode, m_secondArgument, document, this, FirstViewFrame(doc), wxString()) : nullptr,
        false);
}

InverterView* CreateInverterView(InverterDocument* document, int frameType)
{
    auto* view = new InverterView(frameType);
    // The result is dropped and the view returned regardless; a caller can tell from GetFrame
    // whether a window was made.
    view->OnCreate(document, 0);
    return view;
}

InverterViewParameter* CreateParameterView(InverterDocument* document, int mode)
{
    auto* view = new InverterViewParameter(mode);
    view->OnCreate(document, 0);
    return view;
}
