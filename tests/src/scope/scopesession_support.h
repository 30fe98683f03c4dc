// The program's documents and templates for tests of the oscilloscope frames
// as the user reaches them: a file or a drive is opened the way the program
// opens its command line, the main frame's Oscilloscope command opens the
// document's frame, and the save dialog answers what the test sets.
#pragma once

#include "common.wx/lmxdocview.h"
#include "src/scope/oscilloscopeframe.h"
#include "src/scope/oscilloscopemenu.h"
#include "src/scope/scopeprompts.h"
#include "src/shell/appsession.h"
#include "src/kit/inverterview.h"
#include "src/shell/mainframe/mainframe.h"
#include "src/shell/mainframe/menurules.h"
#include "tests/src/scope/scopewindows_support.h"
#include "tests/support/closedocuments.h"
#include "tests/support/eventpump.h"
#include "tests/support/messagerecorder.h"

#include <gtest/gtest.h>

#include <memory>

namespace scopetest {

class ScopeSessionTest : public testing::Test {
protected:
    ScopeSessionTest() : m_manager(std::make_unique<lmx::DocManager>())
    {
        m_previousSaver = OscilloscopeMenu::SetScopeFileSaver(
            [](InverterDocument& document, const wxString& path) { return document.SaveScopeFile(path); });
        m_previousAsker = scope::SetSaveFileAsker([this](const scope::SaveFileRequest&) { return m_saveAnswer; });
    }

    // Documents close here, while what a derived fixture set up (brand texts,
    // a loaded library) still holds.
    void TearDown() override
    {
        lmtest::CloseAllDocuments(*m_manager);
        scope::SetSaveFileAsker(m_previousAsker);
        OscilloscopeMenu::SetScopeFileSaver(m_previousSaver);
        m_session.reset();
        m_manager.reset();
    }

    // The document the program opens for the argument (a path or a port). The
    // session starts at the first open, so a fixture's brand texts are in place.
    InverterDocument* Open(const wxString& argument)
    {
        if (!m_session)
            m_session = std::make_unique<AppSession>(m_manager.get());
        const size_t before = m_manager->GetDocumentsVector().size();
        m_session->OpenFileArguments(wxArrayString(1, argument));
        const wxDocVector documents = m_manager->GetDocumentsVector();
        return documents.size() == before + 1 ? dynamic_cast<InverterDocument*>(documents.back()) : nullptr;
    }

    // What the user does: the main frame's Oscilloscope command.
    static OscilloscopeFrame* ShowScopeFrame(InverterDocument* document)
    {
        auto* main = dynamic_cast<MainFrame*>(document->GetDocumentWindow());
        if (!main)
            return nullptr;
        wxCommandEvent event(wxEVT_MENU, cmd::Oscilloscope);
        event.SetEventObject(main);
        main->GetEventHandler()->ProcessEvent(event);
        lmtest::Settle();
        return ScopeFrameOf(document);
    }

    // The document's oscilloscope frame, if it has one.
    static OscilloscopeFrame* ScopeFrameOf(wxDocument* document)
    {
        const wxString name = InverterView::GetKindName(InverterView::Oscilloscope);
        for (wxView* view : document->GetViewsVector())
            if (view->GetViewName() == name)
                return dynamic_cast<OscilloscopeFrame*>(view->GetFrame());
        return nullptr;
    }

    ConfigStore m_config;
    lmtest::MessageRecorder m_messages;
    std::unique_ptr<lmx::DocManager> m_manager;
    std::unique_ptr<AppSession> m_session;
    scope::SaveFileAnswer m_saveAnswer;

private:
    OscilloscopeMenu::ScopeFileSaver m_previousSaver;
    scope::SaveFileAsker m_previousAsker;
};

} // namespace scopetest
