// A test screen for control items on documents the program opens itself:
// the document manager and session, the simulated drive opened the way the
// program opens it, and a frame whose panel carries the items.
#pragma once

#include "src/cockpit/controlitemfactory.h"
#include "src/documents/inverterdocument.h"
#include "src/base/appservices.h"
#include "src/shell/appsession.h"
#include "tests/support/closedocuments.h"
#include "tests/support/eventpump.h"
#include "tests/support/messagerecorder.h"

#include "common.wx/lmxdocview.h"
#include "common.wx/lmxrestext.h"

#include <wx/frame.h>
#include <wx/panel.h>

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace lmtest {

class ItemScreenTest : public testing::Test {
protected:
    ItemScreenTest() : m_manager(std::make_unique<lmx::DocManager>())
    {
        m_session = std::make_unique<AppSession>(m_manager.get());
        SetAccessLevel(2);
    }

    // Before the fixture's own members go (a fake drive among them): the items
    // go before the document they listen to, the documents before the session.
    void TearDown() override
    {
        if (m_screen)
            m_screen->Destroy();
        m_screen = nullptr;
        Settle();
        lmtest::CloseAllDocuments(*m_manager);
        m_session.reset();
        m_manager.reset();
        SetAccessLevel(2);
    }

    // The program's simulated drive, connected; null when it does not connect.
    InverterDocument* OpenSimulator()
    {
        m_session->OpenFileArguments(wxArrayString(1, lmx::GetProgramDataDir() + wxT("/files/@SIMULATOR@.drv")));
        const wxDocVector documents = m_manager->GetDocumentsVector();
        auto* document = documents.size() == 1 ? dynamic_cast<InverterDocument*>(documents.front()) : nullptr;
        if (!document || !DeliverUntil([&] { return document->IsConnected(); }))
            return nullptr;
        return document;
    }

    void MakeScreen(const wxString& title, const wxSize& size)
    {
        m_screen = new wxFrame(nullptr, wxID_ANY, title, wxPoint(60, 60), size);
        m_panel = new wxPanel(m_screen, wxID_ANY);
        m_panel->SetBackgroundColour(wxColour(232, 232, 232));
        m_screen->Show();
        Settle();
    }

    // An item of the kind on the screen's panel, made from the attributes.
    ControlItem* Add(const wxString& key, std::initializer_list<std::pair<const wchar_t*, lm::Variant>> entries,
                     InverterDocument* document)
    {
        lmx::PropertyMap attributes;
        for (const auto& entry : entries)
            attributes.Set(entry.first, entry.second, lmx::PropertyMap::SetMode::AssignOrCreate);
        return CreateControlItem(key, attributes, document, m_panel, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0,
                                 wxT("ControlItem"));
    }
    // The item at its own place and size, at the scale of 1, as a screen lays it out.
    ControlItem* Place(ControlItem* item)
    {
        if (item) {
            const wxPoint origin = m_panel->ClientToScreen(wxPoint(0, 0));
            item->ApplyScale(1.0, origin.x, origin.y);
        }
        return item;
    }
    static lm::Variant Long(int32_t value) { return lm::Variant(value); }
    static lm::Variant Id(uint32_t id) { return lm::Variant(id); }

    MessageRecorder m_messages;
    std::unique_ptr<lmx::DocManager> m_manager;
    std::unique_ptr<AppSession> m_session;
    wxFrame* m_screen = nullptr;
    wxPanel* m_panel = nullptr;
};

} // namespace lmtest
