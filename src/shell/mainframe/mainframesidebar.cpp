// The main frame's side bar is the user's SideBarPanel: made for the frame's
// document, fed with "add2sidebar" ids and refresh ticks, and let go of its
// document before it is destroyed.
#include "src/shell/mainframe/mainframe.h"
#include "src/shell/panes/sidebarpanel.h"

namespace {

SideBarPanel* AsSideBar(wxWindow* window)
{
    return dynamic_cast<SideBarPanel*>(window);
}

const bool g_registered = [] {
    MainFrame::RegisterSideBarMaker(
        {[](MainFrame* frame, InverterDocument* doc) -> wxWindow* {
             return new SideBarPanel(doc, frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxT("panel"));
         },
         [](wxWindow* window, lmx::ParameterId id) {
             if (SideBarPanel* sideBar = AsSideBar(window))
                 sideBar->AddParameter(id);
         },
         [](wxWindow* window) {
             if (SideBarPanel* sideBar = AsSideBar(window))
                 sideBar->RequestValues();
         },
         [](wxWindow* window) {
             if (SideBarPanel* sideBar = AsSideBar(window))
                 sideBar->DetachDocument();
         }});
    return true;
}();

} // namespace
