/*
 * Opens a parameter view as a frame filled by one ParameterGrid and registers its own factory for
 * such views. During program start the module hands Make to InverterViewParameter; a later call of
 * Make builds the frame, whose constructor loads the grid according to the view mode, and then
 * shows it. The grid must let go of the document before the document goes, so both SetDocument
 * with null and the destructor detach it.
 */
#include "src/paramviews/parametergridframe.h"

#include "common.wx/lmxwindowpos.h"
#include "src/documents/inverterdocument.h"
#include "src/paramviews/parametergrid.h"
#include "src/shell/inverterview.h"

#include <wx/module.h>
#include <wx/sizer.h>

ParameterGridFrame::ParameterGridFrame(int viewMode, InverterDocument* document, wxView* view, wxWindow* parent,
                                       const wxString& caption)
    : lmx::DocViewFrame(document, view, parent, wxID_ANY, caption, wxDefaultPosition, wxSize(800, 500),
                        wxDEFAULT_FRAME_STYLE, InverterViewParameter::GetModeName(viewMode))
{
    m_grid = new ParameterGrid(this, wxID_ANY);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_grid, 1, wxEXPAND);
    SetSizer(sizer);
    switch (viewMode) {
    case 1:
        m_grid->InitParAdmin(document, InverterDocument::kAllParameters);
        break;
    case 3:
        m_grid->InitMMIAdmin(document, InverterDocument::kAllParameters);
        break;
    default:
        m_grid->InitParValue(document, InverterDocument::kAllParameters);
        break;
    }
    lmx::RestoreWindowState(this);
}

ParameterGridFrame::~ParameterGridFrame()
{
    // Child windows are destroyed only after this body, in the base destructors, so m_grid can
    // still be used here.
    lmx::SaveWindowState(this);
    // The document may be closing: the grid leaves it before it goes.
    m_grid->SetDocument(nullptr);
}

void ParameterGridFrame::SetDocument(wxDocument* doc)
{
    // Only null is passed on to the grid; a new document does not refill it, since the constructor
    // alone loads the list.
    lmx::DocViewFrame::SetDocument(doc);
    if (m_grid && !doc)
        m_grid->SetDocument(nullptr);
}

lmx::DocViewFrame* ParameterGridFrame::Make(int viewMode, int, InverterDocument* document, wxView* view,
                                            wxWindow* parent, const wxString& caption)
{
    if (!document)
        return nullptr;
    auto* frame = new ParameterGridFrame(viewMode, document, view, parent, caption);
    frame->Show();
    return frame;
}

namespace {

// Parameter views get this frame from the start of the program.
class ParameterGridFrameModule : public wxModule {
public:
    bool OnInit() override
    {
        InverterViewParameter::RegisterFrameMaker(&ParameterGridFrame::Make);
        return true;
    }
    void OnExit() override {}

private:
    wxDECLARE_DYNAMIC_CLASS(ParameterGridFrameModule);
};

// wxWidgets finds and creates modules through their class information, so without this macro
// OnInit would not run.
wxIMPLEMENT_DYNAMIC_CLASS(ParameterGridFrameModule, wxModule);

} // namespace
