// What the pages and dialogs of the views offer the main frame. The views'
// own code registers its makers here when the program loads; the main frame
// asks for them by kind and shows nothing for a kind without one. So a view
// never needs to know the main frame, and the main frame only the kinds.
#pragma once

#include <wx/string.h>

#include <functional>

class InverterDocument;
class MainPanel;
class wxMenu;
class wxWindow;

class MainFrameHooks {
public:
    // Pages made for the main frame's centre pane (document, parent, argument).
    enum class PageKind { Parameter, ErrorState, Control, LookupTable };
    using PageMaker = std::function<MainPanel*(InverterDocument*, wxWindow*, int)>;
    static void RegisterPageMaker(PageKind kind, PageMaker maker);
    // Empty when no maker is registered for the kind.
    static PageMaker GetPageMaker(PageKind kind);

    // The modal dialogs that text commands and pages open (parent, document,
    // argument): the parameter id as text, the full path of a cockpit screen
    // inside "schematics", nothing for self-commissioning.
    enum class DialogKind { Parameter, Schematic, SelfCommissioning };
    using DialogRunner = std::function<void(wxWindow*, InverterDocument*, const wxString&)>;
    static void RegisterDialogRunner(DialogKind kind, DialogRunner runner);
    static DialogRunner GetDialogRunner(DialogKind kind);

    // The main frame's Parameter menu for a document.
    using DocumentMenuMaker = std::function<wxMenu*(InverterDocument*)>;
    static void RegisterParameterMenuMaker(DocumentMenuMaker maker);
    static const DocumentMenuMaker& GetParameterMenuMaker();
};
