// A plain window of a document's parameters: one parameter grid in the list
// mode of its view (values, parameter administration or MMI administration).
// It is the parameter view's frame until the full parameter window with its
// tool bar and group filter takes its place.
#pragma once

#include "common.wx/lmxdocview.h"

class InverterDocument;
class ParameterGrid;

class ParameterGridFrame : public lmx::DocViewFrame {
public:
    // viewMode: 0 values, 1 parameter administration, 3 MMI administration.
    ParameterGridFrame(int viewMode, InverterDocument* document, wxView* view, wxWindow* parent,
                       const wxString& caption);
    ~ParameterGridFrame() override;

    ParameterGrid* GetGrid() const { return m_grid; }
    // A view that lets go of its document takes the grid off it at once, while
    // the document still exists.
    void SetDocument(wxDocument* doc) override;

    // The parameter view's frame maker; the frame shows itself.
    static lmx::DocViewFrame* Make(int viewMode, int secondArgument, InverterDocument* document, wxView* view,
                                   wxWindow* parent, const wxString& caption);

private:
    ParameterGrid* m_grid = nullptr;
};
