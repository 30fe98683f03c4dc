/*
 * Parts a frame from its document and its view without leaving pointers behind, and computes
 * parameter ids. The close handler ends in SetDocument(nullptr), which unregisters the frame; the
 * destructor does the same for a document still attached.
 */
#include "src/kit/inverterdocviewframe.h"

#include "src/documents/inverterdocument.h"

#include <wx/thread.h>

wxIMPLEMENT_ABSTRACT_CLASS(InverterDocViewFrame, lmx::DocViewFrame);

wxBEGIN_EVENT_TABLE(InverterDocViewFrame, lmx::DocViewFrame)
    EVT_CLOSE(InverterDocViewFrame::OnCloseWindow)
wxEND_EVENT_TABLE()

InverterDocViewFrame::InverterDocViewFrame(InverterDocument* doc, wxView* view, wxWindow* parent, wxWindowID,
                                           const wxString& title, const wxPoint&, const wxSize&, long style,
                                           const wxString& name)
    : lmx::DocViewFrame(doc, view, parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, style, name)
{
}

InverterDocViewFrame::~InverterDocViewFrame()
{
    if (InverterDocument* document = GetInverterDocument())
        document->UnregisterListener(this);
    // Otherwise the view would keep a pointer to a deleted frame.
    if (wxView* view = GetView())
        view->SetFrame(nullptr);
}

InverterDocument* InverterDocViewFrame::GetInverterDocument() const
{
    return dynamic_cast<InverterDocument*>(GetDocument());
}

void InverterDocViewFrame::SetDocument(wxDocument* doc)
{
    wxASSERT(wxIsMainThread());
    // Must precede the base call, after which GetInverterDocument no longer returns the old
    // document.
    if (InverterDocument* document = GetInverterDocument())
        document->UnregisterListener(this);
    lmx::DocViewFrame::SetDocument(doc);
}

void InverterDocViewFrame::OnCloseWindow(wxCloseEvent&)
{
    if (wxView* view = GetView()) {
        // The view destroys its frame when it agrees to close.
        if (view->Close(true))
            delete view;
    } else {
        // Destroy normally defers the deletion of a top-level window, so the SetDocument call
        // below still has a live frame.
        Destroy();
    }
    // Also when the view refused: the frame hears nothing more from the document.
    SetDocument(nullptr);
}

lmx::ParameterId MakeParameterId(int group, int index)
{
    // Group 2 and index 5 give 0x00020005. The mask keeps a large or negative index from spilling
    // into the group bits.
    return (static_cast<lmx::ParameterId>(group) << 16) | (static_cast<lmx::ParameterId>(index) & 0xFFFFu);
}

lmx::ParameterId ReplaceIdGroup(lmx::ParameterId id, int group, int newGroup)
{
    if ((id >> 16) != static_cast<lmx::ParameterId>(group))
        return id;
    return MakeParameterId(newGroup, static_cast<int>(id & 0xFFFFu));
}

lmx::ParameterId DataSet2IdToParameterId(lmx::ParameterId id)
{
    // 0x00100005 becomes 0x00020005, while 0x00030005 comes back unchanged.
    return ReplaceIdGroup(id, 16, 2);
}
