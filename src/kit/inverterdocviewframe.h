// The base of every frame that shows one view of an inverter document. A frame
// registers with its document for notifications; this base makes sure that it
// leaves every listener list when it closes, is destroyed or moves to another
// document, so that nothing the document posts afterwards reaches it.
#pragma once

#include "common.wx/lmxdocview.h"
#include "common.wx/lmxparameterobject.h"

class InverterDocument;

class InverterDocViewFrame : public lmx::DocViewFrame {
public:
    // The window is always created with id -1 at the default place and size;
    // id, pos and size are accepted for the callers' sake only.
    InverterDocViewFrame(InverterDocument* doc, wxView* view, wxWindow* parent, wxWindowID id, const wxString& title,
                         const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                         long style = wxDEFAULT_FRAME_STYLE, const wxString& name = wxASCII_STR(wxFrameNameStr));
    ~InverterDocViewFrame() override;

    // The frame's document when it is an inverter document, else null.
    InverterDocument* GetInverterDocument() const;
    // Leaves the present document's listener lists, then takes the new one.
    void SetDocument(wxDocument* doc) override;

private:
    void OnCloseWindow(wxCloseEvent& event);

    wxDECLARE_ABSTRACT_CLASS(InverterDocViewFrame);
    wxDECLARE_EVENT_TABLE();
};

// (group << 16) | (index & 0xFFFF).
lmx::ParameterId MakeParameterId(int group, int index);
// The same index in newGroup when id belongs to group; else id unchanged.
lmx::ParameterId ReplaceIdGroup(lmx::ParameterId id, int group, int newGroup);
// Ids of group 16 stand for the second data-set value of the group-2
// parameter with the same index.
lmx::ParameterId DataSet2IdToParameterId(lmx::ParameterId id);
