// The self-commissioning of a drive's motor: a wizard that waits until the drive
// is released and the motor stands still, sends the one command that starts the
// drive's motor identification, follows the drive's state word while it measures
// and initialises, and has the document read the changed values again.
#pragma once

#include "common.wx/lmxparameterobject.h"
#include "src/comm/invertercomthread.h"

#include <wx/timer.h>
#include <wx/wizard.h>

#include <array>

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

    SelfCommissioning(InverterDocument* document, wxWindow* parent, const wxString& title, const wxBitmap& bitmap);
    ~SelfCommissioning() override;

    InverterDocument* GetInverterDocument() const { return m_document; }
    wxWizardPageSimple* GetPage(Page page) const { return m_pages[page]; }
    const wxString& GetErrorText() const { return m_errorText; }
    // Ends on the Error page with the text.
    void ShowError(const wxString& text);
    void ShowPageForward(Page page);
    // Keeps the state word (and the standstill value) fresh and notices a lost connection.
    void OnTick();

private:
    void OnTimer(wxTimerEvent& event);

    InverterDocument* m_document;
    std::array<wxWizardPageSimple*, PageCount> m_pages{};
    wxString m_errorText;
    wxTimer m_timer;
    // Revoked on every thread when the window goes: replies may still be on their way.
    ReplyReceiverRevoker m_replyRevoker{this};

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(SelfCommissioning);

public:
    SelfCommissioning();
};

// Runs the wizard over the parent from its first page; true when it ended with
// Finish on its last page.
bool RunSelfCommissioning(InverterDocument* document, wxWindow* parent);
