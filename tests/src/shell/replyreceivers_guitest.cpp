// Every kind of window that asks a drive's communication thread for a reply,
// closed while the reply is on its way: the fake drive answers late, the
// window is gone when the thread posts, and nothing reaches it (under
// AddressSanitizer a post to it would be a use after free).
#include "src/cockpit/controlitemerror.h"
#include "src/cockpit/controlitemfactory.h"
#include "src/kit/readparametersdialog.h"
#include "tests/src/comm/connecteddrive_support.h"
#include "tests/src/comm/dravonthreadtest_support.h"
#include "tests/support/eventpump.h"
#include "tests/support/messagerecorder.h"

#include "common.wx/lmxparameterkeys.h"

#include <wx/button.h>
#include <wx/frame.h>

#include <gtest/gtest.h>

#include <functional>

namespace {

constexpr auto kAssign = lmx::PropertyMap::SetMode::AssignOrCreate;
// Longer than a window takes to go, shorter than the thread waits for a reply.
constexpr int kLateReplyMs = 400;

void Click(wxWindow* button)
{
    ASSERT_NE(button, nullptr);
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->ProcessWindowEvent(click);
}

class WindowsGoneBeforeTheirReply : public testing::Test, public zsptest::ConnectedDriveHarness {
protected:
    void SetUp() override
    {
        ConnectDocument({{zsptest::MakeParameter(0x45, "Drive", 5.0f)}});
        ASSERT_FALSE(HasFatalFailure());
        // The error words the error list shows; one error, so Reset is offered.
        for (lmx::ParameterId id : {0x70075u, 0x70076u, 0x70077u, 0x7008Du}) {
            m_document->GetParameterVector()->Create(id, nullptr);
            m_document->GetParameterVector()->SetProperty(id, lmx::kKeyValue, lm::Variant(uint32_t(0)), kAssign,
                                                         nullptr);
        }
        m_document->GetParameterVector()->SetProperty(0x70077, lmx::kKeyValue, lm::Variant(uint32_t(1)), kAssign,
                                                     nullptr);
        m_drive.SetFault({fakedrive::Fault::LateReply, kLateReplyMs, -1});
    }
    void TearDown() override { DisconnectDocument(); }

    lmtest::MessageRecorder m_messages;
};

// How a window of one kind is opened on the document and made to ask.
struct AskingWindow {
    const char* name;
    std::function<wxWindow*(wxFrame* frame, InverterDocument* document)> open;
    std::function<void(wxWindow* window)> ask;
};

const AskingWindow kAskingWindows[] = {
    {"error list: Reset",
     [](wxFrame* frame, InverterDocument* document) -> wxWindow* {
         lmx::PropertyMap attributes;
         attributes.Set(wxT("layout"), lm::Variant(std::wstring(L"left")), kAssign);
         attributes.Set(wxT("paramobjid"), lm::Variant(uint32_t(0x70077)), kAssign);
         return CreateControlItem(wxT("ListCtrlError"), attributes, document, frame, wxID_ANY, wxDefaultPosition,
                                  wxDefaultSize, 0, wxT("ControlItem"));
     },
     [](wxWindow* window) { Click(static_cast<ControlItemError*>(window)->GetResetButton()); }},
    {"read dialog on the document's thread",
     [](wxFrame* frame, InverterDocument* document) -> wxWindow* {
         auto* dialog = new ReadParametersDialog(frame, document, document->GetComThread());
         dialog->GetIdList() = {0x20045};
         return dialog;
     },
     // Shown, the dialog starts its transfer and asks for the first value.
     [](wxWindow* window) { window->Show(); }},
};

TEST_F(WindowsGoneBeforeTheirReply, NoReplyReachesAWindowClosedWhileItWasOnItsWay)
{
    for (const AskingWindow& kind : kAskingWindows) {
        SCOPED_TRACE(kind.name);
        m_drive.ClearLog();
        auto* frame = new wxFrame(nullptr, wxID_ANY, wxString::FromUTF8(kind.name), wxDefaultPosition,
                                  wxSize(520, 360));
        frame->Show();
        wxWindow* window = kind.open(frame, m_document.get());
        ASSERT_NE(window, nullptr);
        lmtest::Settle();
        kind.ask(window);
        EXPECT_TRUE(lmtest::YieldUntil([this] { return !m_drive.Requests().empty(); }, 2000));
        // The user closes the window before the drive has answered.
        frame->Close(true);
        lmtest::Settle();
        // The thread gets the late answer and posts it; the events are handled.
        lmtest::YieldUntil([] { return false; }, 3 * kLateReplyMs);
        lmtest::Settle();
    }
    EXPECT_EQ(m_messages.Count(), 0u) << m_messages.LastMessage();
}

} // namespace
