// The fake drive as the README offers it for trying the program by hand: the
// program opens it on its COM alias, the user goes through the task bar with
// the mouse, and the windows show what the drive holds.
#include "src/base/appservices.h"
#include "src/documents/dravondevicedocument.h"
#include "src/kit/mainpanel.h"
#include "src/shell/appsession.h"
#include "src/shell/mainframe/mainframe.h"
#include "src/shell/mainframe/menurules.h"
#include "tests/src/shell/drivesession_support.h"
#include "tests/support/eventpump.h"
#include "tests/support/screenshot.h"
#include "tests/support/xevents.h"
#include "tools/fakedrive/drivetables.h"

#include "common.wx/lmxstatusbar.h"

#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <gtest/gtest.h>

namespace {

using lmtest::Settle;

constexpr int kComPort = 7;

// The first shown window under the root whose label is the text.
wxWindow* FindLabelled(wxWindow* root, const wxString& label)
{
    for (wxWindow* child : root->GetChildren()) {
        if (!child->IsShownOnScreen())
            continue;
        if (child->GetLabel() == label)
            return child;
        if (wxWindow* found = FindLabelled(child, label))
            return found;
    }
    return nullptr;
}

void ClickOn(wxWindow* window)
{
    wxUIActionSimulator mouse;
    const wxRect rect = window->GetScreenRect();
    mouse.MouseMove(rect.GetLeft() + rect.GetWidth() / 2, rect.GetTop() + rect.GetHeight() / 2);
    lmtest::DispatchXEvents();
    mouse.MouseClick();
    lmtest::DispatchXEvents();
}

class FakeDriveWindows : public lmtest::DriveSessionTest {
protected:
    DravonDeviceDocument* OpenCompleteDrive()
    {
        if (!m_drive.StartPty(kComPort))
            return nullptr;
        m_drive.AddBusAddress({});
        fakedrive::SetCompleteDrive(m_drive);
        return lmtest::OpenReadyDravonDrive(*m_session, *m_manager, kComPort);
    }
};

// The drive opens ready on its cockpit with the motor's ratings; its
// parameter groups carry the device texts' names; the task bar offers what a
// drive of its kind has, and the Parameter button shows its parameters.
TEST_F(FakeDriveWindows, TheWindowsShowWhatTheDriveHolds)
{
    DravonDeviceDocument* doc = OpenCompleteDrive();
    ASSERT_NE(doc, nullptr) << m_messages.LastMessage();
    auto* frame = dynamic_cast<MainFrame*>(doc->GetDocumentWindow());
    ASSERT_NE(frame, nullptr);
    frame->Raise();
    auto* statusBar = dynamic_cast<lmx::StatusBar*>(frame->GetStatusBar());
    ASSERT_NE(statusBar, nullptr);
    wxTextCtrl* state = nullptr;
    // The one-second timer reads the state word.
    ASSERT_TRUE(lmtest::DispatchXEventsUntil(
        [&] {
            state = statusBar->GetTextCtrl(field::DeviceState);
            return state != nullptr && state->GetValue() == wxT("Ready");
        },
        400))
        << (state ? state->GetValue() : wxString(wxT("no state field")));
    EXPECT_EQ(frame->GetCurrentPageName(), wxT("Schematic"));
    // The cockpit's table of ratings has the drive's values to show.
    const struct {
        lmx::ParameterId id;
        double value;
        const wchar_t* name;
        const wchar_t* number;
    } held[] = {{0x20014, 9.0, L"Speed", L" 1.001"},
                      {0x20144, 400.0, L"Rated voltage", L"33.001"},
                      {0x20146, 2.5, L"Rated current", L"33.002"},
                      {0x20149, 1450.0, L"Rated speed", L"33.003"}};
    for (const auto& parameter : held) {
        SCOPED_TRACE(parameter.name);
        InverterParameterObjectVector* vector = doc->GetParameterVector();
        EXPECT_DOUBLE_EQ(vector->GetPropertyDouble(parameter.id, wxT("value"), -1.0), parameter.value);
        EXPECT_EQ(vector->GetPropertyText(parameter.id, wxT("label"), wxString()), parameter.name);
        EXPECT_EQ(vector->GetPropertyText(parameter.id, wxT("dravon_id"), wxString()), parameter.number);
    }
    lmtest::SaveScreenshot(frame, wxT("fakedrive_cockpit"));

    for (unsigned group : doc->GetFilterGroups(false))
        EXPECT_FALSE(doc->GetFilterGroupName(static_cast<int>(group)).StartsWith(wxT("group "))) << group;
    EXPECT_EQ(doc->GetFilterGroupName(1), wxT("Basic settings"));
    EXPECT_EQ(doc->GetFilterGroupName(33), wxT("Motor data"));

    for (const wxChar* offered : {wxT("Cockpit"), wxT("Parameter"), wxT("Control")})
        EXPECT_NE(FindLabelled(frame, offered), nullptr) << offered;
    wxWindow* parameters = FindLabelled(frame, wxT("Parameter"));
    ASSERT_NE(parameters, nullptr);
    ClickOn(parameters);
    wxWindow* all = nullptr;
    ASSERT_TRUE(lmtest::DispatchXEventsUntil([&] { return (all = FindLabelled(frame, wxT("All Parameters"))); }));
    EXPECT_NE(FindLabelled(frame, wxT("Basic settings")), nullptr);
    ClickOn(all);
    EXPECT_TRUE(lmtest::DispatchXEventsUntil([frame] { return frame->GetCurrentPageName() != wxT("Schematic"); }))
        << frame->GetCurrentPageName();
    lmtest::SaveScreenshot(frame, wxT("fakedrive_parameter"));
    EXPECT_EQ(m_messages.Count(), 0u) << m_messages.LastMessage();

    // A drive of its kind offers its lookup table and its own oscilloscope;
    // the fake drive holds neither, so both pages open empty, without a message.
    const struct {
        const wchar_t* button;
        const wchar_t* page;
    } pages[] = {{L"Lookup Table", L"LUT"}, {L"Oscilloscope", L"Scope"}};
    for (const auto& page : pages) {
        SCOPED_TRACE(page.button);
        wxWindow* button = FindLabelled(frame, page.button);
        ASSERT_NE(button, nullptr);
        ClickOn(button);
        EXPECT_TRUE(lmtest::DispatchXEventsUntil([&] { return frame->GetCurrentPageName() == page.page; }))
            << frame->GetCurrentPageName();
        lmtest::SaveScreenshot(frame, wxString(wxT("fakedrive_")) + page.page);
    }
    EXPECT_EQ(m_messages.Count(), 0u) << m_messages.LastMessage();
}

} // namespace
