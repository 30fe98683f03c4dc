// The manual-control warning as the user meets it: Continue only after the
// safety box is ticked, every other ending is Cancel, and the warning text
// can be copied.
#include "src/cockpit/controlwarningdialog.h"
#include "tests/support/eventpump.h"
#include "tests/support/modaldriver.h"
#include "tests/support/screenshot.h"

#include "common.wx/lmxdrawutil.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/frame.h>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Drives the modal manual-control warning from inside its own event loop and checks the answer it
// returns. A test passes a step to Run, which hands it to a ModalDriver and then blocks in
// ShowControlWarningDialog; the step acts on the open dialog through SetTicked, KeyUp and button
// presses, and the answer comes back once the dialog has ended. The last test installs a
// replacement answer function instead, so it needs no step.
constexpr int kContinue = 5106;
constexpr int kCancel = 5101;

// Changing a wxCheckBox with SetValue sends no event, so the checkbox event is built and processed
// here by hand; without it the dialog would not learn of the change. ProcessEvent runs the
// handlers before it returns, so the caller can check the result at once.
void SetTicked(wxDialog* dialog, bool ticked)
{
    auto* check = dynamic_cast<wxCheckBox*>(dialog->FindWindow(wxT("check")));
    ASSERT_NE(check, nullptr);
    check->SetValue(ticked);
    wxCommandEvent event(wxEVT_CHECKBOX, check->GetId());
    event.SetEventObject(check);
    event.SetInt(ticked);
    check->GetEventHandler()->ProcessEvent(event);
}

// A missing button counts as disabled, so a wrong id fails the checks that expect true.
bool ContinueEnabled(wxDialog* dialog)
{
    wxWindow* button = dialog->FindWindow(kContinue);
    return button && button->IsEnabled();
}

// Only Ctrl and Shift are taken over from the modifiers; the key is fixed to C.
void KeyUp(wxWindow* window, int modifiers)
{
    wxKeyEvent event(wxEVT_KEY_UP);
    event.m_keyCode = 'C';
    event.m_controlDown = (modifiers & wxMOD_CONTROL) != 0;
    event.m_shiftDown = (modifiers & wxMOD_SHIFT) != 0;
    event.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(event);
}

class ControlWarningDialogTest : public testing::Test {
protected:
    ControlWarningDialogTest()
    {
        parent = new wxFrame(nullptr, wxID_ANY, wxT("parent"), wxPoint(50, 50), wxSize(300, 200));
        parent->Show();
        Settle();
    }
    ~ControlWarningDialogTest() override
    {
        parent->Destroy();
        Settle();
    }

    // The driver must exist before the dialog opens, because ShowControlWarningDialog does not
    // return until the dialog has ended. It stays alive for that whole call.
    int Run(lmtest::ModalDriver::Step step)
    {
        lmtest::ModalDriver driver({std::move(step)});
        return ShowControlWarningDialog(parent);
    }

    static void Settle() { lmtest::Settle(); }

    wxFrame* parent;
};

TEST_F(ControlWarningDialogTest, ContinueFollowsTheSafetyBoxAndCopiesTheWarning)
{
    wxString message;
    const int answer = Run([&message](wxDialog* dialog) {
        EXPECT_EQ(dialog->GetTitle(), wxT("Manual Control"));
        EXPECT_FALSE(ContinueEnabled(dialog));
        // Ticks, unticks and ticks again, so both directions are tested and the box ends ticked,
        // which Continue needs further down.
        for (bool ticked : {true, false, true}) {
            SetTicked(dialog, ticked);
            EXPECT_EQ(ContinueEnabled(dialog), ticked);
        }
        wxWindow* cancel = dialog->FindWindow(kCancel);
        // The marker text shows whether a copy took place: it has to survive Ctrl+Shift+C and be
        // replaced by plain Ctrl+C.
        lmx::SetClipboardText(wxT("before"));
        KeyUp(cancel, wxMOD_CONTROL | wxMOD_SHIFT);
        EXPECT_EQ(lmx::GetClipboardText(), wxT("before"));
        KeyUp(cancel, wxMOD_CONTROL);
        message = lmx::GetClipboardText();
        // The context menu's "C&opy" puts the same text there.
        lmx::SetClipboardText(wxT("before"));
        wxCommandEvent copy(wxEVT_MENU, 5032);
        dialog->GetEventHandler()->ProcessEvent(copy);
        EXPECT_EQ(lmx::GetClipboardText(), message);
        lmtest::SaveScreenshot(dialog, wxT("controlwarningdialog"));
        lmtest::PressButton(dialog, kContinue);
    });
    EXPECT_EQ(answer, kContinue);
    EXPECT_TRUE(message.StartsWith(wxT("Please make sure that no danger is caused by the drive"))) << message;
    EXPECT_TRUE(message.EndsWith(wxT("This might cause a restart of the drive!"))) << message;
}

TEST_F(ControlWarningDialogTest, EveryOtherEndingIsCancel)
{
    struct Case {
        const char* name;
        std::function<void(wxDialog*)> end;
    };
    const Case cases[] = {
        {"Cancel", [](wxDialog* dialog) { lmtest::PressButton(dialog, kCancel); }},
        {"Escape",
         [](wxDialog* dialog) {
             wxKeyEvent escape(wxEVT_CHAR_HOOK);
             escape.m_keyCode = WXK_ESCAPE;
             escape.SetEventObject(dialog);
             dialog->GetEventHandler()->ProcessEvent(escape);
         }},
        {"close box", [](wxDialog* dialog) { dialog->Close(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto end = c.end;
        // The dialog itself ends with Cancel; the driver's watchdog would end it with -1.
        bool ended = false;
        int code = 0;
        EXPECT_EQ(Run([end, &ended, &code](wxDialog* dialog) {
                      // With the box ticked Continue is available, so the Cancel answer must come
                      // from the way the dialog ends.
                      SetTicked(dialog, true);
                      end(dialog);
                      ended = !dialog->IsModal();
                      code = dialog->GetReturnCode();
                  }),
                  kCancel);
        EXPECT_TRUE(ended);
        EXPECT_EQ(code, kCancel);
    }
}

TEST_F(ControlWarningDialogTest, TestsMayAnswerInTheDialogsPlace)
{
    wxWindow* asked = nullptr;
    SetControlWarningDialog([&asked](wxWindow* window) {
        asked = window;
        return kContinue;
    });
    EXPECT_EQ(ShowControlWarningDialog(parent), kContinue);
    EXPECT_EQ(asked, parent);
    // Any answer but Continue counts as Cancel.
    SetControlWarningDialog([](wxWindow*) { return wxID_OK; });
    EXPECT_EQ(ShowControlWarningDialog(parent), kCancel);
    // The replacement is set through a free function and would outlive this test, so an empty
    // function removes it.
    SetControlWarningDialog({});
}

} // namespace
