// The self-commissioning of a drive's motor: a wizard that waits until the drive
// is released and the motor stands still, sends the one command that starts the
// drive's motor identification, follows the drive's state word while it measures
// and initialises, and has the document read the changed values again.
#pragma once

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
    const wxString& GetErrorText() const { return m_errorText; }
    // Ends on the Error page with the text.
    void ShowError(const wxString& text);
    // The drive did not start measuring in time: the Error page says so, and
    // a measurement the drive shows afterwards is still followed.
    void GiveUpWaitingForMeasurement(const wxString& text);
    bool IsWatchingForMeasurement() const { return m_watchingForMeasurement; }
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
    bool m_watchingForMeasurement = false;
    bool m_changingPageItself = false;
    wxTimer m_timer;
    Clock m_clock;
    std::unique_ptr<FreshInputGate> m_inputGate;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(SelfCommissioning);

public:
    SelfCommissioning();
};

// Runs the wizard over the parent from its first page; true when it ended with
// Finish on its last page.
bool RunSelfCommissioning(InverterDocument* document, wxWindow* parent);
