// The self-commissioning of a drive's motor: a wizard that waits until the drive
// is released and the motor stands still, sends the one command that starts the
// drive's motor identification, follows the drive's state word while it measures
// and initialises, and has the document read the changed values again.
#pragma once

#include "common.wx/lmxclock.h"
#include "common.wx/lmxparameterobject.h"

#include <wx/timer.h>
#include <wx/wizard.h>

#include <array>
#include <chrono>
#include <functional>
#include <memory>

class FreshInputGate;
class InverterDocument;
class wxWindow;

namespace selfcom {

enum class Family { None, First, Second };

Family FamilyOf(const InverterDocument* document);

// What the drive's state word (and, first family, the standstill value) means
// to the wizard. Every check is false for a document of neither family.
bool IsReady(Family family, unsigned long state);
bool IsReleaseMissing(Family family, unsigned long state);
bool IsFault(Family family, unsigned long state);
bool IsBackToRelease(Family family, unsigned long state);
bool IsStandstill(Family family, unsigned long state, double standstillValue);
bool IsMeasuring(Family family, unsigned long state);
bool HasMeasurementFailed(Family family, unsigned long state);
bool IsFinished(Family family, unsigned long state);

// What the drive is in as far as the wizard knows; every message of a run that
// fails or is cancelled after the start was sent says it.
enum class DriveState {
    Unchanged,        // no start reached the drive: nothing runs
    StartUnconfirmed, // the start was sent; whether the drive took it is not known
    StartTaken,       // the drive took the start; no measurement seen yet
    Measuring,        // the drive was seen measuring; it measures on without the wizard
    NotMeasuring,     // the drive took the start but showed no measurement in its time
    Failed,           // the drive ended the measurement with a fault
    Initialising,     // the measurement is over; the drive initialises its parameters
    Finished,         // the drive finished; the run is complete
};

// The words for the state in a message; empty for a finished run.
wxString DriveStateText(DriveState state);

constexpr lmx::ParameterId kStateWordId = 0x70058;
constexpr lmx::ParameterId kStandstillId = 0x6004A;
constexpr lmx::ParameterId kDeviceErrorId = 0x70077;

} // namespace selfcom

class SelfCommissioning : public wxWizard {
public:
    enum Page { Intro, Release, Standstill, Start, ProcessActivate, ProcessActive, ProcessReset, Done, Error, PageCount };
    static constexpr int kTimerId = 6000;
    static constexpr int kNotificationId = 7233;
    static constexpr int kTickMilliseconds = 500;
    // A second-family drive that shows no measurement this long after the
    // start was accepted is taken not to have started one.
    static constexpr std::chrono::seconds kTimeToStartMeasuring{10};
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    SelfCommissioning(InverterDocument* document, wxWindow* parent, const wxString& title, const wxBitmap& bitmap);
    ~SelfCommissioning() override;

    InverterDocument* GetInverterDocument() const { return m_document; }
    wxWizardPageSimple* GetPage(Page page) const { return m_pages[page]; }
    // The Error page's text: what went wrong and what the drive is in.
    const wxString& GetErrorText() const { return m_errorText; }
    selfcom::DriveState GetDriveState() const { return m_driveState; }
    void SetDriveState(selfcom::DriveState state) { m_driveState = state; }
    // Ends on the Error page with the failure and what the drive is in.
    void ShowError(const wxString& failure);
    // On the Error page, a drive that may have taken the start is watched:
    // a measurement it shows afterwards is still followed.
    bool IsWatchingForMeasurement() const;
    // The one message of a run that ended without Finish and without the
    // Error page while the drive may be doing something; empty when none is due.
    wxString EndingMessage() const;
    void ShowPageForward(Page page);
    // The wizard itself, not the user, moves to another page.
    bool IsChangingPageItself() const { return m_changingPageItself; }
    // Keeps the state word (and the standstill value) fresh and notices a lost connection.
    void OnTick();
    // The ticks and the pages' registrations with the document end with the
    // run: the wizard may outlive it (deleted when idle) and the document with it.
    void EndModal(int returnCode) override;

    std::chrono::steady_clock::time_point Now() const;
    void SetClock(Clock clock) { m_clock = std::move(clock); }
    // Input that began before a page was shown, to be kept off that page's controls.
    FreshInputGate& InputGate() { return *m_inputGate; }

private:
    void OnTimer(wxTimerEvent& event);

    InverterDocument* m_document;
    std::array<wxWizardPageSimple*, PageCount> m_pages{};
    wxString m_errorText;
    selfcom::DriveState m_driveState = selfcom::DriveState::Unchanged;
    bool m_changingPageItself = false;
    lmx::ClockTimer m_timer;
    Clock m_clock;
    std::unique_ptr<FreshInputGate> m_inputGate;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(SelfCommissioning);

public:
    SelfCommissioning();
};

// Runs the wizard over the parent from its first page; true when it ended with
// Finish on its last page.
bool RunSelfCommissioning(InverterDocument* document, wxWindow* parent);
