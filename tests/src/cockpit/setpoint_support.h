// Working the manual-control items the way an operator does: the override
// box, the start / stop buttons, the slider's thumb and keys on the slider;
// and a first-family document whose thread talks to the fake drive.
#pragma once

#include "src/cockpit/controlmainpanel.h"
#include "src/comm/deviceport.h"
#include "src/comm/dravonsimulator.h"
#include "src/comm/zspdatatypes.h"
#include "src/comm/zsptableops.h"
#include "src/documents/dravondocument.h"
#include "src/base/appservices.h"
#include "tests/src/comm/zspdrive_support.h"
#include "tests/support/controlwarninganswer.h"
#include "tests/support/eventpump.h"
#include "tests/support/messagerecorder.h"

#include "common.wx/lmxcheckbox.h"

#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/tglbtn.h>

#include <gtest/gtest.h>

#include <memory>
#include <utility>

namespace setpointtest {

// The drive's tables of the remote word and of the PC set-point.
constexpr uint16_t kRemoteTable = 186;
constexpr uint16_t kSetpointTable = 108;

inline void Tick(lmx::CheckBox* box)
{
    wxCheckBox* inner = box->GetInnerCheckBox();
    inner->SetValue(!inner->GetValue());
    wxCommandEvent event(wxEVT_CHECKBOX, inner->GetId());
    event.SetEventObject(inner);
    event.SetInt(inner->GetValue());
    inner->GetEventHandler()->ProcessEvent(event);
    lmtest::Settle();
}

inline void Click(wxToggleButton* button)
{
    button->SetValue(!button->GetValue());
    wxCommandEvent event(wxEVT_TOGGLEBUTTON, button->GetId());
    event.SetEventObject(button);
    event.SetInt(button->GetValue());
    button->GetEventHandler()->ProcessEvent(event);
    lmtest::Settle();
}

// The thumb moved to the position, as the slider reports a drag; nothing is delivered yet.
inline void Drag(wxSlider* slider, int position, wxEventType type = wxEVT_SCROLL_THUMBTRACK)
{
    slider->SetValue(position);
    wxScrollEvent event(type, slider->GetId(), position, wxHORIZONTAL);
    event.SetEventObject(slider);
    slider->GetEventHandler()->ProcessEvent(event);
}

// A key pressed on the slider; whether the slider's own handling was left to run.
inline bool Press(wxSlider* slider, int key, bool ctrl = false, bool shift = false)
{
    wxKeyEvent event(wxEVT_KEY_DOWN);
    event.m_keyCode = key;
    event.SetControlDown(ctrl);
    event.SetShiftDown(shift);
    event.SetEventObject(slider);
    const bool handled = slider->GetEventHandler()->ProcessEvent(event);
    lmtest::Settle();
    return !handled;
}

// A first-family document on the simulator's port whose running thread talks to
// the harness's fake drive: the simulator's model follows the commands that go
// to the drive too.
template <class Thread>
void OpenSimulatorPortDocument(zsptest::DriveHarness& harness, Thread*& thread,
                               std::unique_ptr<DravonDocument>& document)
{
    harness.StartDrive(1, 0x0390);
    auto connection = std::make_unique<zsptest::TestConnection>();
    harness.Connect(*connection);
    thread = new Thread(std::move(connection));
    ASSERT_EQ(thread->Start(), wxTHREAD_NO_ERROR);
    ASSERT_TRUE(thread->WaitUntilRunning(100, 10));
    document = std::make_unique<DravonDocument>();
    document->SetDevicePort(DevicePort(wxT("simulator.zsp:")));
    document->AttachComThread(thread);
}

// A set-point the control page shows, added to the document at 0: within -100
// to 100 and, when not 0, at least 10 either way.
inline void AddSetpointValue(InverterDocument& document, lmx::ParameterId id)
{
    document.AddControlValue(0, id, lm::Variant(0.0));
    const std::pair<const wchar_t*, double> range[] = {
        {L"limit_lo", -100}, {L"min value neg", -10}, {L"min value pos", 10}, {L"limit_hi", 100}};
    for (const auto& [key, bound] : range)
        document.GetParameterVector()->SetProperty(id, key, lm::Variant(bound),
                                                   lmx::PropertyMap::SetMode::AssignOrCreate, nullptr);
}

// The manual control and the PC set-point, each with that range; the
// set-point controller is not started.
inline void AddManualControlValues(InverterDocument& document, lmx::ParameterId manualControl,
                                   lmx::ParameterId setpoint)
{
    for (lmx::ParameterId id : {manualControl, setpoint})
        AddSetpointValue(document, id);
    document.GetParameterVector()->SetProperty(manualControl, wxT("spc is started"), lm::Variant(false),
                                               lmx::PropertyMap::SetMode::AssignOrCreate, nullptr);
}

// The document's control page, added below what the frame's sizer holds, and
// the frame shown.
inline ControlMainPanel* ShowControlPage(InverterDocument* document, wxFrame* frame)
{
    auto* page = new ControlMainPanel(document, frame);
    frame->GetSizer()->Add(page->GetHostWindow(), 1, wxEXPAND);
    page->Show();
    frame->Show();
    frame->Layout();
    lmtest::Settle();
    return page;
}

// The frame and the document closed, and the simulator's model of the motor
// back at rest for the next test.
inline void CloseSimulatorPortDocument(wxFrame* frame, std::unique_ptr<DravonDocument>& document)
{
    if (frame)
        frame->Destroy();
    lmtest::Settle();
    document.reset();
    DravonSimulator::GetInstance().SetManualOverride(false);
    DravonSimulator::GetInstance().SetRunning(false);
}

// The page's item that shows the value, as the kind asked for; null if there
// is none or it is of another kind.
template <typename Kind> Kind* ItemOf(ControlMainPanel* page, lmx::ParameterId id)
{
    for (ControlItem* item : page->GetItems())
        if (item->GetValueId() == id)
            return dynamic_cast<Kind*>(item);
    return nullptr;
}

// A first-family document on the simulator's port whose thread, of class
// Thread, talks to the harness's fake drive, holding the manual control and
// the PC set-point, opened by a user allowed to take manual control; the
// warning before manual control is answered with Continue. The test makes the
// frame and the control page.
template <class Thread>
class ManualControlDocument : public zsptest::DriveHarness {
public:
    // The control page's item that shows the value, as the kind asked for.
    template <typename Kind>
    Kind* ItemOf(lmx::ParameterId id) const
    {
        return setpointtest::ItemOf<Kind>(page, id);
    }

protected:
    void OpenDocument(lmx::ParameterId manualControl, lmx::ParameterId setpoint)
    {
        SetAccessLevel(4);
        OpenSimulatorPortDocument(*this, thread, document);
        ASSERT_TRUE(document);
        AddManualControlValues(*document, manualControl, setpoint);
    }
    void CloseDocument()
    {
        CloseSimulatorPortDocument(frame, document);
        SetAccessLevel(2);
    }

    // The motor runs on the program's command, as far as the drive heard: the
    // remote word with the run bit, or a set-point other than 0.
    bool DriveRuns() const
    {
        const fakedrive::Bytes remote = m_drive.Table(kRemoteTable);
        const fakedrive::Bytes setpoint = m_drive.Table(kSetpointTable);
        const bool remoteRuns = remote.size() >= 4 && ZSP::GetLE32(remote.data()) == ZSP::kRemoteControlCode + 1;
        const bool setpointRuns = setpoint.size() >= 4 && ZSP::BitsToFloat(ZSP::GetLE32(setpoint.data())) != 0.0f;
        return remoteRuns || setpointRuns;
    }

    lmtest::MessageRecorder messages{wxID_FORWARD};
    lmtest::ControlWarningAnswer warning;
    Thread* thread = nullptr;
    std::unique_ptr<DravonDocument> document;
    wxFrame* frame = nullptr;
    ControlMainPanel* page = nullptr;
};

} // namespace setpointtest
