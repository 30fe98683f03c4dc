// A session of the program with one document on the stand-in library's
// standard second-family drive, opened as the user opens it by name and
// waited for until it is ready; the stand-in's own calls at hand.
#pragma once

#include "src/base/appservices.h"
#include "src/documents/inverterdocument.h"
#include "src/kit/inverterview.h"
#include "src/paramviews/parameterframe.h"
#include "src/shell/appsession.h"
#include "src/shell/mainframe/mainframe.h"
#include "tests/src/shell/brandoverride_support.h"
#include "tests/src/shell/explorer_support.h"
#include "tests/support/closedocuments.h"
#include "tests/support/eventpump.h"
#include "tests/support/loadedlibrary.h"
#include "tools/axlebridge/axsim.h"

#include "common.wx/lmxdocview.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace lmtest {

class SecondFamilySession : public testing::Test {
protected:
    static inline const wxString kDrivePort = wxT("serial.axleassist:COM1[1]");

    void SetUp() override
    {
        ASSERT_TRUE(m_library.IsLoaded()) << m_library.Error();
        ASSERT_EQ(Sim<decltype(AxSim_Reset)>("AxSim_Reset")(), 0);
        m_brand.OfferSecondFamily();
        SetAccessLevel(3);
        m_session = std::make_unique<AppSession>(m_manager.get());
        m_session->OpenFileArguments(wxArrayString(1, kDrivePort));
        ASSERT_TRUE(WaitForTheDrive());
    }
    void TearDown() override
    {
        lmtest::DiscardAndCloseAllDocuments(*m_manager);
        m_session.reset();
        m_manager.reset();
        SetAccessLevel(2);
    }

    template <typename Function>
    Function* Sim(const char* name) const
    {
        return m_library.Bind<Function>(name);
    }

    // The one document, ready on the drive, with its main frame.
    bool WaitForTheDrive()
    {
        const wxDocVector documents = m_manager->GetDocumentsVector();
        m_document = documents.size() == 1 ? dynamic_cast<InverterDocument*>(documents.front()) : nullptr;
        if (m_document == nullptr)
            return false;
        const bool ready = explorer::WaitOnClock(
            [&] { return m_document->GetConnectionState() == InverterDocument::StateReady && Frame() != nullptr; },
            30000);
        Quiet();
        return ready;
    }
    MainFrame* Frame() const { return dynamic_cast<MainFrame*>(m_document->GetDocumentWindow()); }
    // Lets the program finish what the last step started.
    virtual void Quiet() { lmtest::Settle(); }

    // The stand-in's log of the calls that act on the drive, one
    // "Call(arguments) -> result" line each.
    std::string ActionLog() const
    {
        const auto getLog = Sim<decltype(AxSim_GetActionLog)>("AxSim_GetActionLog");
        std::string text(static_cast<size_t>(getLog(nullptr, 0)) + 1, '\0');
        getLog(text.data(), static_cast<int32_t>(text.size()));
        return text.c_str();
    }
    // The lines of that log that begin with the text.
    std::vector<std::string> ActionLogLines(const char* beginning) const
    {
        std::istringstream lines(ActionLog());
        std::vector<std::string> found;
        for (std::string line; std::getline(lines, line);)
            if (line.rfind(beginning, 0) == 0)
                found.push_back(line);
        return found;
    }

    // A menu command of the document's main frame, as the user picks it.
    void Command(int id)
    {
        wxCommandEvent command(wxEVT_MENU, id);
        command.SetEventObject(Frame());
        Frame()->GetEventHandler()->ProcessEvent(command);
    }
    // The document's parameter window, where it is open.
    ParameterFrame* ParameterWindow() const
    {
        wxView* view = m_document->FindView(InverterViewParameter::GetModeName(0));
        return view != nullptr ? dynamic_cast<ParameterFrame*>(view->GetFrame()) : nullptr;
    }

    lmtest::LoadedLibrary m_library{lmtest::BesideTestProgram("libAxlebridge.so")};
    lmtest::BrandOverride m_brand;
    std::unique_ptr<lmx::DocManager> m_manager = std::make_unique<lmx::DocManager>();
    std::unique_ptr<AppSession> m_session;
    InverterDocument* m_document = nullptr;
};

}  // namespace lmtest
