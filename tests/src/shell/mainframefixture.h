// A document manager with a test template, and drive documents of the test
// family that open with a main frame as the program opens them; shared by the
// main frame's window tests.
#pragma once

#include "src/base/appservices.h"
#include "src/kit/inverterview.h"
#include "src/shell/mainframe/inverterviewmain.h"
#include "src/shell/mainframe/mainframe.h"
#include "tests/support/closedocuments.h"
#include "tests/support/eventpump.h"
#include "tests/support/testfamilydocument.h"
#include "tests/support/testpaths.h"

#include "common.wx/lmxdocview.h"
#include "common.wx/lmxrestext.h"
#include "common.wx/lmxversion.h"

#include <wx/app.h>

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <utility>

namespace lmtest {

class MainFrameTest : public testing::Test {
protected:
    MainFrameTest()
    {
        // The tool bar's pictures come from the shipped resources.
        lmx::SetResourcesDir(wxString::FromUTF8(SourceResourcesDir()));
        manager = std::make_unique<lmx::DocManager>();
        // Documents reach their manager through their template.
        docTemplate = new wxDocTemplate(manager.get(), wxT("test"), wxT("*.tst"), wxEmptyString, wxT("tst"),
                                        wxT("Test"), wxT("Inverter View"), nullptr, CLASSINFO(InverterViewMain));
    }
    ~MainFrameTest() override
    {
        lmtest::DiscardAndCloseAllDocuments(*manager);
        manager.reset();
        lmx::SetResourcesDir(wxString());
        SetAccessLevel(2);
    }

    // A drive document on the port, opened as its template opens it: the main view attaches a main frame.
    TestFamilyDocument* OpenDocument(const wxString& port = wxT("serial.zsp:COM3"))
    {
        auto* doc = new TestFamilyDocument;
        doc->SetDocumentTemplate(docTemplate);
        doc->SetFilename(port, false);
        doc->SetDevicePort(DevicePort(port));
        manager->AddDocument(doc);
        auto* view = new InverterViewMain;
        view->SetDocument(doc);
        view->OnCreate(doc, 0);
        Settle();
        return doc;
    }

    static MainFrame* FrameOf(wxDocument* doc)
    {
        return dynamic_cast<MainFrame*>(doc->GetFirstView()->GetFrame());
    }

    static void Enter(TestFamilyDocument* doc, InverterDocument::ConnectionState state)
    {
        doc->SetState(state);
        doc->UpdateAllViews();
        Settle();
    }

    // Gives the parameters values that every access level may write.
    static void SetWritableValues(TestFamilyDocument* doc,
                                  std::initializer_list<std::pair<lmx::ParameterId, unsigned long>> values)
    {
        for (const auto& [id, value] : values) {
            doc->GetParameterVector()->SetProperty(id, wxT("pwl_wr"), lm::Variant(int32_t{0}),
                                                   lmx::PropertyMap::SetMode::AssignOrCreate, nullptr);
            doc->GetParameterVector()->SetValueULong(id, value, nullptr);
        }
    }

    static wxString PlainTitle() { return wxT("DRAVONpc ") + lmx::GetProgramVersion(); }

    std::unique_ptr<lmx::DocManager> manager;
    wxDocTemplate* docTemplate;
};

} // namespace lmtest
