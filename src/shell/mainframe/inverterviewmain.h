// The main view: through it a document occupies a main frame, which shows the
// document's pages and follows its updates and file name.
#pragma once

#include <wx/docview.h>

class InverterViewMain : public wxView {
public:
    InverterViewMain() = default;

    void OnDraw(wxDC* dc) override;
    void OnUpdate(wxView* sender, wxObject* hint) override;
    void OnClosingDocument() override;
    void OnChangeFilename() override;
    bool OnCreate(wxDocument* doc, long flags) override;
    bool Close(bool deleteWindow = true) override;

private:
    wxDECLARE_DYNAMIC_CLASS(InverterViewMain);
};
