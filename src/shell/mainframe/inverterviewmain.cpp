/*
 * Ties a document to a MainFrame: creating the view finds or makes a frame and hands it the
 * document and the view, updates are forwarded to that frame, and closing the view clears both
 * links again.
 */
#include "src/shell/mainframe/inverterviewmain.h"

#include "src/shell/mainframe/mainframe.h"

wxIMPLEMENT_DYNAMIC_CLASS(InverterViewMain, wxView);

// wxView demands this override; the frame's page panels show the document, so there is nothing to
// draw.
void InverterViewMain::OnDraw(wxDC*) {}

void InverterViewMain::OnUpdate(wxView*, wxObject*)
{
    if (auto* frame = dynamic_cast<MainFrame*>(GetFrame()))
        frame->UpdateFromDocument();
}

void InverterViewMain::OnClosingDocument() {}

void InverterViewMain::OnChangeFilename()
{
    wxWindow* frame = GetFrame();
    wxDocManager* manager = GetDocumentManager();
    if (frame && manager)
        frame->SetLabel(manager->MakeFrameTitle(GetDocument()));
}

bool InverterViewMain::OnCreate(wxDocument* doc, long)
{
    SetDocument(doc);
    SetViewName(wxT("InverterViewMain"));
    MainFrame* frame = MainFrame::FindOrCreate(doc->GetDocumentManager());
    SetFrame(frame);
    frame->Show();
    Activate(true);
    frame->SetDocument(doc);
    frame->SetView(this);
    return true;
}

bool InverterViewMain::Close(bool deleteWindow)
{
    if (!OnClose(deleteWindow))
        return false;
    // Both links are cleared before the update, which then finds no document and restores the
    // plain title. A frame that is itself closing ignores that update.
    if (auto* frame = dynamic_cast<MainFrame*>(GetFrame())) {
        frame->SetView(nullptr);
        frame->SetDocument(nullptr);
        frame->UpdateFromDocument();
    }
    return true;
}
