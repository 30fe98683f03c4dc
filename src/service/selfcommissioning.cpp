/*
 * Guides the user through a measurement of the motor by the drive, as a wizard that checks the
 * preconditions, sends the start and follows the run to its end. A timer in the wizard requests
 * the drive's state; the document then notifies the page shown, which has registered for it, and
 * the page moves the wizard on or back through ShowPageForward. The checks in namespace selfcom
 * turn the raw state word into a meaning for each drive family. The wizard also keeps a DriveState
 * that tells how far the start command got. Error and closing messages are composed from it, so a
 * page must set it before it calls ShowError.
 */
#include "src/service/selfcommissioning.h"

#include "common.wx/lmxclock.h"

#include "src/base/appservices.h"
#include "src/base/brandtexts.h"
#include "src/comm/commresults.h"
#include "src/comm/dravonreplyevents.h"
#include "src/comm/invertercomthread.h"
#include "src/documents/inverterdocument.h"
#include "src/family2/solmarareplyevents.h"
#include "src/kit/freshinputgate.h"
#include "src/kit/mainframehooks.h"
#include "src/service/serviceoutcome.h"

#include "common.wx/lmxinternalerror.h"
#include "common.wx/lmxrestext.h"
#include "common.wx/lmxstandardtexts.h"
#include "common.wx/lmxtextsizer.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <initializer_list>

namespace {

const wxChar* const kGroup = wxT("SelfComm");
// The source named in the report of a document of neither family.
constexpr const char* kSourceName = "src/selfcommissioning";

lmx::ResText g_textTitle(kGroup, wxT("title"), wxT("Self Commissioning"));
lmx::ResText g_textIntro(kGroup, wxT("intro"),
                         wxT("The $1 Self Commissioning is a process that automatically sets the motor parameters.\n"
                             "It will start the inverter and measure the connected motor to identify its "
                             "parameters.\n\nThis wizard will guide you through this process."));
lmx::ResText g_textRelease(kGroup, wxT("release"),
                           wxT("To allow for measurement the inverter must be in state $1, \nthus the release input "
                               "must be asserted."));
lmx::ResText g_textAssertRelease(kGroup, wxT("assertrelease"), wxT("Please assert the release input!"));
lmx::ResText g_textErrorRelease(kGroup, wxT("errorrelease"), wxT("Please clear faults!"));
lmx::ResText g_textUnknownState(kGroup, wxT("unknownstate"), wxT("Self commissioning not possible for this state"));
lmx::ResText g_textStandstill(kGroup, wxT("standstill"), wxT("Correct measurement is possible in standstill only."));
lmx::ResText g_textStandstillOk(kGroup, wxT("standstillok"), wxT("Please make sure that the motor doesn't rotate."));
lmx::ResText g_textAssertStandstill(kGroup, wxT("assertstandstill"), wxT("Please switch off the inverter!"));
lmx::ResText g_textStart(kGroup, wxT("start"),
                         wxT("The $1 Self Commissioning is ready to start. This will activate the inverter output!\n"
                             "It, too, might cause the motor to turn!\n\nPlease press button \"$2\" to start."));
lmx::ResText g_textActivating(kGroup, wxT("activating"), wxT("Activating measurement ...\n\nPlease stand by."));
lmx::ResText g_textActive(kGroup, wxT("active"), wxT("Measurement active ...\n\nPlease stand by."));
lmx::ResText g_textInit(kGroup, wxT("init"), wxT("Initializing parameters ...\n\nPlease stand by."));
lmx::ResText g_textDone(kGroup, wxT("done"), wxT("The $1 Self Commissioning is finished successfully."));
lmx::ResText g_textErrorActivate(kGroup, wxT("error activate"), wxT("ERROR:\nThe $1 Self Commissioning cannot be activated."));
lmx::ResText g_textErrorConnection(kGroup, wxT("error connection"), wxT("ERROR:\nThe connection to the device is lost!"));
lmx::ResText g_textCancelled(kGroup, wxT("cancelled"), wxT("The $1 Self Commissioning was cancelled."));
// What the drive is in, said after every failure or cancel once the start may have reached it.
lmx::ResText g_textStateUnchanged(kGroup, wxT("state unchanged"),
                                  wxT("The drive is unchanged: no measurement was started."));
lmx::ResText g_textStateStartUnconfirmed(
    kGroup, wxT("state start unconfirmed"),
    wxT("The start command was sent but not confirmed: the drive may be measuring the motor."));
lmx::ResText g_textStateStartTaken(
    kGroup, wxT("state start taken"),
    wxT("The drive took the start command: it may be measuring the motor; the outcome is not known here."));
lmx::ResText g_textStateMeasuring(kGroup, wxT("state measuring"),
                                  wxT("The drive goes on measuring the motor; the outcome is not known here."));
lmx::ResText g_textStateNotMeasuring(kGroup, wxT("state not measuring"),
                                     wxT("The drive took the start command but shows no measurement."));
lmx::ResText g_textStateFailed(kGroup, wxT("state failed"), wxT("The drive stopped the measurement with this fault."));
lmx::ResText g_textStateInitialising(kGroup, wxT("state initialising"),
                                     wxT("The measurement is over: the drive is initialising its motor parameters."));

// Gold backs the requests to assert the release or switch off the inverter; light red backs the
// fault and unknown-state messages.
const wxColour kGold(255, 215, 0);
const wxColour kLightRed(255, 64, 64);

wxString BrandName()
{
    return brand::Text(brand::kName);
}

// Searches below this wizard only, so a button with the same standard id in another window is not
// found. The result may be null, which the callers test.
wxWindow* WizardButton(wxWizard* wizard, int id)
{
    return wxWindow::FindWindowById(id, wizard);
}

// The start did not lead to a measurement.
void ShowActivateError(SelfCommissioning* wizard)
{
    wizard->ShowError(g_textErrorActivate.Format(BrandName()));
}

void EnableButton(wxWizard* wizard, int id, bool enable)
{
    if (wxWindow* button = WizardButton(wizard, id))
        button->Enable(enable);
}

// ---- Pages ----

// A page of the wizard: its text, the button labels when it is shown, and its
// registrations with the document, dropped when it is left, cancelled or destroyed.
class SelfComPage : public wxWizardPageSimple {
public:
    // The document is taken from the wizard here, so the wizard must have set its own pointer
    // before it makes a page. The Error page passes an empty text, because its message is known
    // only when it is shown.
    SelfComPage(SelfCommissioning* wizard, const wxString& text)
        : wxWizardPageSimple(wizard), m_wizard(wizard), m_document(wizard->GetInverterDocument())
    {
        m_sizer = new wxBoxSizer(wxVERTICAL);
        if (!text.empty())
            m_sizer->Add(lmx::CreateTextSizer(this, text), 0, wxALL, 5);
        SetSizer(m_sizer);
        Bind(wxEVT_WIZARD_PAGE_CHANGED, &SelfComPage::OnChanged, this);
        Bind(wxEVT_WIZARD_PAGE_CHANGING, &SelfComPage::OnLeaving, this);
        // Cancel runs through the same handler as a page change, so Leaving is called on either
        // way out.
        Bind(wxEVT_WIZARD_CANCEL, &SelfComPage::OnLeaving, this);
        Bind(wxEVT_TEXT_ENTER, &SelfComPage::OnNotification, this, SelfCommissioning::kNotificationId);
    }
    ~SelfComPage() override { Unregister(); }

    // Leaves the document's notifications; also when the run ends, as the
    // wizard may be destroyed after its document is gone.
    void Unregister()
    {
        // The flag makes repeated calls harmless. After EndModal has unregistered the pages, the
        // call from the destructor finds it cleared and does not touch the document, which may be
        // gone by then.
        if (m_registered && Document())
            Document()->UnregisterListener(this);
        m_registered = false;
    }

protected:
    // The hooks for a derived page: Entered runs once the page is shown and its buttons are
    // labelled, Leaving on a step in either direction or a cancel, and Notified with the id of the
    // parameter that was reported.
    virtual void Entered() {}
    virtual void Leaving() {}
    virtual void Notified(lmx::ParameterId /*id*/) {}
    // False keeps the page shown: the user's step forward is refused.
    virtual bool MayGoForward() { return true; }

    SelfCommissioning* Wizard() const { return m_wizard; }
    InverterDocument* Document() const { return m_document; }
    selfcom::Family Family() const { return selfcom::FamilyOf(Document()); }
    unsigned long StateWord() const
    {
        // Without a document this gives 0, which is also the second family's ready word. No check
        // is fooled, because Family() is then None and matches nothing.
        return Document() ? Document()->GetPropertyULong(selfcom::kStateWordId, wxT("value"), 0) : 0;
    }
    double StandstillValue() const
    {
        // The fallback is -1.0 and not 0.0, because the first family's standstill check takes 0.0
        // as a motor at rest.
        return Document() ? Document()->GetPropertyDouble(selfcom::kStandstillId, wxT("value"), -1.0) : -1.0;
    }
    bool IsReady() const { return selfcom::IsReady(Family(), StateWord()); }
    bool IsAtStandstill() const { return selfcom::IsStandstill(Family(), StateWord(), StandstillValue()); }
    // A notification or reply can arrive when the wizard has already moved on; handlers that
    // change the page ask this first.
    bool IsCurrent() const { return m_wizard->GetCurrentPage() == this; }
    wxBoxSizer* PageSizer() const { return m_sizer; }

    void Register(std::initializer_list<lmx::ParameterId> ids)
    {
        if (!Document())
            return;
        // Each parameter is registered under the same event id. OnNotification tells them apart by
        // the parameter id carried in the event's int.
        for (lmx::ParameterId id : ids)
            Document()->RegisterListener(this, SelfCommissioning::kNotificationId, id);
        m_registered = true;
    }
    void EnableNext(bool enable) { EnableButton(m_wizard, wxID_FORWARD, enable); }
    // Cancel stays usable. The wizard's buttons are shared by its pages, so a page that disables
    // Next has to enable it again when it is left, or the page after it would inherit the disabled
    // button.
    void DisableBackAndNext()
    {
        EnableButton(m_wizard, wxID_BACKWARD, false);
        EnableButton(m_wizard, wxID_FORWARD, false);
    }
    // A document of neither family has no states to follow: the fault is reported, nothing changes.
    bool CheckFamily(int line) const
    {
        if (Family() != selfcom::Family::None)
            return true;
        lmx::ReportDefaultCase(0, kSourceName, line);
        return false;
    }

private:
    // wxWizard writes its own text on the Next button when it shows a page, so the program's
    // labels are put back after each change. A page without a next page gets Finish; from
    // ProcessActivate on that is the case for each of them.
    void Relabel()
    {
        if (wxWindow* cancel = WizardButton(m_wizard, wxID_CANCEL))
            cancel->SetLabel(lmx::stdtext::ButtonCancel.GetText());
        if (wxWindow* next = WizardButton(m_wizard, wxID_FORWARD))
            next->SetLabel(GetNext() ? lmx::stdtext::ButtonNext.GetText() : lmx::stdtext::ButtonFinish.GetText());
        if (wxWindow* back = WizardButton(m_wizard, wxID_BACKWARD))
            back->SetLabel(lmx::stdtext::ButtonBack.GetText());
    }
    void OnChanged(wxWizardEvent& event)
    {
        // Labels come before Entered, so that a page can still alter its buttons there and have
        // the last word.
        Relabel();
        Entered();
        event.Skip();
    }
    void OnLeaving(wxWizardEvent& event)
    {
        // Only a step forward can be refused; Back and Cancel go through. A refused step returns
        // before Leaving, so the page keeps its registrations and goes on following the drive.
        if (event.GetEventType() == wxEVT_WIZARD_PAGE_CHANGING && event.GetDirection() && !MayGoForward()) {
            event.Veto();
            return;
        }
        Leaving();
        // Skipping lets the event travel on to other handlers, the wizard's own among them.
        event.Skip();
    }
    void OnNotification(wxCommandEvent& event) { Notified(static_cast<lmx::ParameterId>(event.GetInt())); }

    SelfCommissioning* m_wizard;
    // The wizard's document, kept here: a page leaves it when the wizard is
    // already gone and only its window part is destroying its pages.
    InverterDocument* m_document;
    wxBoxSizer* m_sizer = nullptr;
    bool m_registered = false;
};

// A message line under the page's text: set only when it changes, so it never flickers.
class MessageLine {
public:
    // Must be called before Show, Clear or Text, which use the control made here. The control is a
    // child of the page, which destroys it.
    void Create(wxWindow* page, wxSizer* sizer)
    {
        m_page = page;
        m_text = new wxStaticText(page, wxID_ANY, wxString());
        sizer->Add(m_text, 0, wxEXPAND | wxTOP | wxBOTTOM, 20);
    }
    void Show(const wxString& text, const wxColour& colour)
    {
        // Only the text is compared, so the same text in another colour would be ignored. Each
        // message therefore needs one fixed colour.
        if (m_text->GetLabel() == text)
            return;
        m_text->SetLabel(text);
        m_text->SetBackgroundColour(colour);
        m_text->Refresh();
    }
    void Clear()
    {
        if (!m_text->GetLabel().empty())
            Show(wxString(), m_page->GetBackgroundColour());
    }
    wxStaticText* Text() const { return m_text; }

private:
    wxWindow* m_page = nullptr;
    wxStaticText* m_text = nullptr;
};

wxString Padded(const lmx::ResText& text)
{
    // The blanks let the coloured background reach a little beyond the words on both sides.
    return wxT(" ") + text.GetText() + wxT(" ");
}

class SelfComPageRelease : public SelfComPage {
public:
    explicit SelfComPageRelease(SelfCommissioning* wizard)
        : SelfComPage(wizard, g_textRelease.Format(ReadyStateName(wizard->GetInverterDocument())))
    {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        InverterDocument* document = wizard->GetInverterDocument();
        const wxString label = document ? document->GetParameterLabel(selfcom::kStateWordId) : wxString();
        row->Add(new wxStaticText(this, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL | wxALL, 20);
        m_stateField = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, wxTE_READONLY);
        row->Add(m_stateField, 1, wxALIGN_CENTER_VERTICAL | wxALL, 20);
        PageSizer()->Add(row, 0, wxEXPAND);
        m_message.Create(this, PageSizer());
    }

    void RefreshState()
    {
        const selfcom::Family family = Family();
        const unsigned long state = StateWord();
        // Next follows the drive's state on each refresh, so it is disabled again if the drive
        // stops being ready while the page is shown.
        EnableNext(selfcom::IsReady(family, state));
        // The same word can mean different things: 2 asks a first-family user in gold to assert
        // the release, but tells a second-family user in red to clear faults. A word that fits
        // none of the checks, or a document of neither family, ends in the last branch.
        if (selfcom::IsReady(family, state))
            m_message.Clear();
        else if (selfcom::IsReleaseMissing(family, state))
            m_message.Show(Padded(g_textAssertRelease), kGold);
        else if (selfcom::IsFault(family, state))
            m_message.Show(Padded(g_textErrorRelease), kLightRed);
        else
            m_message.Show(Padded(g_textUnknownState), kLightRed);
        if (Document())
            Document()->ShowActualState(m_stateField);
    }

private:
    // Static because the constructor calls it to build the base class's text, before the page
    // itself exists.
    static wxString ReadyStateName(InverterDocument* document)
    {
        if (!document)
            return wxT("?");
        // 0 and 3 are the ready words that IsReady compares with; the two places must agree, or
        // the page would name a state other than the one it waits for.
        return document->GetIndexText(selfcom::FamilyOf(document) == selfcom::Family::Second ? 0 : 3);
    }
    void Entered() override
    {
        // A document of neither family is not followed: the page shows the unknown-state message
        // and Next stays disabled.
        if (Family() != selfcom::Family::None)
            Register({selfcom::kStateWordId});
        // Shows what the document already holds, so the page does not stay blank until the next
        // notification.
        RefreshState();
    }
    void Leaving() override
    {
        Unregister();
        // Needed in both directions: the user may have gone back to the Intro page, which does not
        // touch Next itself.
        EnableNext(true);
    }
    void Notified(lmx::ParameterId id) override
    {
        if (id == selfcom::kStateWordId)
            RefreshState();
    }

    wxTextCtrl* m_stateField = nullptr;
    MessageLine m_message;
};

class SelfComPageStandstill : public SelfComPage {
public:
    explicit SelfComPageStandstill(SelfCommissioning* wizard) : SelfComPage(wizard, g_textStandstill.GetText())
    {
        m_message.Create(this, PageSizer());
    }

    void RefreshState()
    {
        // What counts as standstill depends on the family: a value of its own for the first, the
        // state word for the second.
        const bool standstill = IsAtStandstill();
        EnableNext(standstill);
        if (standstill)
            m_message.Show(g_textStandstillOk.GetText(), GetBackgroundColour());
        else
            m_message.Show(Padded(g_textAssertStandstill), kGold);
    }

private:
    void Entered() override
    {
        // Both ids are needed in either family: the state word also tells when the drive is no
        // longer ready and the wizard must return to the Release page.
        Register({selfcom::kStandstillId, selfcom::kStateWordId});
        RefreshState();
    }
    void Leaving() override
    {
        Unregister();
        EnableNext(true);
    }
    void Notified(lmx::ParameterId id) override
    {
        // The second family tells standstill by its state word, so that word refreshes the page too.
        if (id == selfcom::kStandstillId || (id == selfcom::kStateWordId && Family() == selfcom::Family::Second))
            RefreshState();
        // The second family has one word, 0, for both ready and standstill, so any other word
        // sends the wizard back to the Release page. In the first family the two are separate: a
        // turning motor keeps this page shown as long as the state word stays 3.
        if (IsCurrent() && id == selfcom::kStateWordId && !IsReady())
            Wizard()->ShowPageForward(SelfCommissioning::Release);
    }

    MessageLine m_message;
};

class SelfComPageStart : public SelfComPage {
public:
    explicit SelfComPageStart(SelfCommissioning* wizard)
        : SelfComPage(wizard, g_textStart.Format(BrandName(), wxStripMenuCodes(lmx::stdtext::ButtonNext.GetText())))
    {
    }

private:
    // Next starts the drive's output: only a click or key made on this page
    // counts, never the rest of a double click or a held key from the page before.
    void Entered() override
    {
        Wizard()->InputGate().Guard();
        Register({selfcom::kStandstillId, selfcom::kStateWordId});
    }
    void Leaving() override
    {
        // Opened again on leaving, so that the gate concerns input on this page only.
        Wizard()->InputGate().Open();
        Unregister();
    }
    bool MayGoForward() override
    {
        // ShowPageForward raises the same event, also marked as a forward step. Without the first
        // test, stale input could veto the wizard's own move back to Release or Standstill.
        return Wizard()->IsChangingPageItself() || !Wizard()->InputGate().SawStaleInput();
    }
    void Notified(lmx::ParameterId id) override
    {
        if (!IsCurrent() || !CheckFamily(__LINE__))
            return;
        const selfcom::Family family = Family();
        if (family == selfcom::Family::First) {
            // The first family reports the two conditions in separate parameters, so each id is
            // checked only for its own condition.
            if (id == selfcom::kStateWordId && !IsReady())
                Wizard()->ShowPageForward(SelfCommissioning::Release);
            else if (id == selfcom::kStandstillId && !IsAtStandstill())
                Wizard()->ShowPageForward(SelfCommissioning::Standstill);
            return;
        }
        if (id != selfcom::kStateWordId)
            return;
        // The second family has just the state word: 7 returns to Release, 0 keeps the page, and
        // any other word returns to Standstill.
        if (selfcom::IsBackToRelease(family, StateWord()))
            Wizard()->ShowPageForward(SelfCommissioning::Release);
        else if (!IsAtStandstill())
            Wizard()->ShowPageForward(SelfCommissioning::Standstill);
    }
};

// Sends the start: the one command the wizard ever sends to the drive.
class SelfComPageProcessActivate : public SelfComPage {
public:
    explicit SelfComPageProcessActivate(SelfCommissioning* wizard) : SelfComPage(wizard, g_textActivating.GetText())
    {
        // One page serves both families: each answers the start with an event type of its own, and
        // both handlers pass the result code to Answered.
        Bind(wxEventTypeTag<wxCommandEvent>(DravonStartSelfComReplyWxEvent::EventType),
             &SelfComPageProcessActivate::OnStartReply, this);
        Bind(wxEventTypeTag<wxCommandEvent>(SolmaraParameterSetWxEvent::EventType),
             &SelfComPageProcessActivate::OnParameterSetReply, this);
    }

private:
    void Entered() override
    {
        DisableBackAndNext();
        // Set before sending, so that a run broken off from here on is reported as possibly
        // measuring. It is taken back only if the command could not be sent.
        Wizard()->SetDriveState(selfcom::DriveState::StartUnconfirmed);
        // A start that cannot even be sent would leave the user on a page without a way on.
        if (!Document() || !Document()->StartSelfCommissioning(this)) {
            // Must come before ShowActivateError, which puts the text for the current state into
            // the message.
            Wizard()->SetDriveState(selfcom::DriveState::Unchanged);
            ShowActivateError(Wizard());
        }
    }
    // Nothing to unregister: this page waits for a reply event and never registers with the
    // document.
    void Leaving() override { EnableNext(true); }
    void OnStartReply(wxCommandEvent& event)
    {
        Answered(static_cast<DravonStartSelfComReplyWxEvent&>(event).GetResult());
    }
    void OnParameterSetReply(wxCommandEvent& event)
    {
        Answered(static_cast<SolmaraParameterSetWxEvent&>(event).GetResult());
    }
    void Answered(int32_t result)
    {
        // A reply that comes after the page was left changes nothing. If a lost link has led to
        // the Error page meanwhile, the state stays StartUnconfirmed, and that page keeps watching
        // for a measurement.
        if (!IsCurrent())
            return;
        if (result == 0) {
            // A result of 0 only says that the drive accepted the command. Whether it measures is
            // decided on the next page, from the state word.
            Wizard()->SetDriveState(selfcom::DriveState::StartTaken);
            Wizard()->ShowPageForward(SelfCommissioning::ProcessActive);
            return;
        }
        // A reply lost or garbled on the line leaves open whether the drive
        // took the start: only the drive's own refusal leaves it unchanged.
        Wizard()->SetDriveState(CommResult::OutcomeIsUnknown(result) ? selfcom::DriveState::StartUnconfirmed
                                                                      : selfcom::DriveState::Unchanged);
        ShowActivateError(Wizard());
    }

    // The start's reply comes to this page; revoked on every thread when the
    // page goes with the wizard, as the reply may still be on its way.
    ReplyReceiverRevoker m_replyRevoker{this};
};

// A page that waits on the drive's state word with Back and Next disabled.
class SelfComStateWaitPage : public SelfComPage {
public:
    using SelfComPage::SelfComPage;

protected:
    // Waiting runs once on entry, after the registration. StateChanged runs for each later
    // notification of the state word, with the family already checked not to be None.
    virtual void Waiting() {}
    virtual void StateChanged(selfcom::Family family, unsigned long state) = 0;

private:
    void Entered() override
    {
        DisableBackAndNext();
        Register({selfcom::kStateWordId});
        Waiting();
    }
    void Leaving() override
    {
        // The buttons were disabled on entry; Next is handed back enabled to whichever page
        // follows.
        EnableNext(true);
        Unregister();
    }
    void Notified(lmx::ParameterId id) override
    {
        if (IsCurrent() && id == selfcom::kStateWordId && CheckFamily(__LINE__))
            StateChanged(Family(), StateWord());
    }
};

class SelfComPageProcessActive : public SelfComStateWaitPage {
public:
    explicit SelfComPageProcessActive(SelfCommissioning* wizard) : SelfComStateWaitPage(wizard, g_textActive.GetText())
    {
    }

private:
    void Waiting() override
    {
        // A drive that already measures when the page opens counts as seen.
        m_seenMeasuring = selfcom::IsMeasuring(Family(), StateWord());
        if (m_seenMeasuring)
            Wizard()->SetDriveState(selfcom::DriveState::Measuring);
        // The time limit in StateChanged counts from here, and afresh each time the page is
        // entered, also when the Error page leads back to it.
        m_shownAt = Wizard()->Now();
    }
    void StateChanged(selfcom::Family family, unsigned long state) override
    {
        const bool measuring = selfcom::IsMeasuring(family, state);
        // Has to come first: a fault word is also a word that does not mean measuring, so the next
        // test would take a failed run for a completed one. In the first family 4 followed by 5
        // ends in the error, while 4 followed by 3 goes on to ProcessReset.
        if (selfcom::HasMeasurementFailed(family, state)) {
            const long error = Document()->GetPropertyLong(selfcom::kDeviceErrorId, wxT("value"), 0);
            Wizard()->SetDriveState(selfcom::DriveState::Failed);
            Wizard()->ShowError(Document()->GetDeviceErrorText(static_cast<unsigned>(error)));
            return;
        }
        // The end is recognised only after a measurement was seen, because before it starts the
        // drive also shows words that do not mean measuring.
        if (m_seenMeasuring && !measuring) {
            Wizard()->SetDriveState(selfcom::DriveState::Initialising);
            Wizard()->ShowPageForward(SelfCommissioning::ProcessReset);
            return;
        }
        // This cannot turn true back into false: that case has just returned above.
        m_seenMeasuring = measuring;
        if (measuring)
            Wizard()->SetDriveState(selfcom::DriveState::Measuring);
        // A second-family drive that shows no measurement for this long has not
        // started one: the run must not end as finished.
        if (family == selfcom::Family::Second && !measuring &&
            Wizard()->Now() - m_shownAt >= SelfCommissioning::kTimeToStartMeasuring) {
            // The limit is tested only when a notification arrives, so it can be passed somewhat
            // late. The first family has no limit here: its run waits until the drive measures,
            // shows a fault or the user cancels.
            Wizard()->SetDriveState(selfcom::DriveState::NotMeasuring);
            ShowActivateError(Wizard());
        }
    }

    // Set once a measurement was observed on this page; its end is then the first word that means
    // neither measuring nor a fault.
    bool m_seenMeasuring = false;
    std::chrono::steady_clock::time_point m_shownAt;
};

class SelfComPageProcessReset : public SelfComStateWaitPage {
public:
    explicit SelfComPageProcessReset(SelfCommissioning* wizard) : SelfComStateWaitPage(wizard, g_textInit.GetText()) {}

private:
    void StateChanged(selfcom::Family family, unsigned long state) override
    {
        // Looked at only when a notification comes: Waiting is not overridden, so a finishing word
        // already stored on entry does not end the page by itself.
        if (selfcom::IsFinished(family, state)) {
            Wizard()->SetDriveState(selfcom::DriveState::Finished);
            Wizard()->ShowPageForward(SelfCommissioning::Done);
        }
    }
};

class SelfComPageDone : public SelfComPage {
public:
    explicit SelfComPageDone(SelfCommissioning* wizard) : SelfComPage(wizard, g_textDone.Format(BrandName())) {}

private:
    void Entered() override
    {
        // With Back disabled and Cancel hidden, Finish is the only button left, so a completed run
        // cannot be closed as a cancelled one by a button.
        EnableButton(Wizard(), wxID_BACKWARD, false);
        if (wxWindow* cancel = WizardButton(Wizard(), wxID_CANCEL))
            cancel->Hide();
        // The run sets motor parameters in the drive, so the listed values are requested anew for
        // the document.
        if (Document())
            Document()->RequestListedValues();
    }
};

class SelfComPageError : public SelfComPage {
public:
    explicit SelfComPageError(SelfCommissioning* wizard) : SelfComPage(wizard, wxString()) {}

private:
    void Entered() override
    {
        // The page can be shown more than once in a run, with a different message each time, so
        // its contents are rebuilt on each entry.
        DestroyChildren();
        // SetSizer with true deletes the sizer made by the base constructor. PageSizer() still
        // returns that old pointer and must not be used on this page from here on.
        SetSizer(lmx::CreateTextSizer(this, Wizard()->GetErrorText()), true);
        Layout();
        DisableBackAndNext();
        // Followed only while the start may still lead to a measurement. After a refusal or a
        // fault the page is final, and just Cancel is left.
        if (Wizard()->IsWatchingForMeasurement())
            Register({selfcom::kStateWordId});
    }
    void Leaving() override { Unregister(); }
    // A drive that starts measuring after the wizard gave up is followed after all.
    void Notified(lmx::ParameterId id) override
    {
        // Going back to ProcessActive drops the error: that page finds the drive measuring on
        // entry and sets the state to Measuring.
        if (IsCurrent() && id == selfcom::kStateWordId && Wizard()->IsWatchingForMeasurement() &&
            selfcom::IsMeasuring(Family(), StateWord()))
            Wizard()->ShowPageForward(SelfCommissioning::ProcessActive);
    }
};

} // namespace

// ---- The state checks ----

namespace selfcom {

Family FamilyOf(const InverterDocument* document)
{
    if (!document)
        return Family::None;
    if (document->IsDravon())
        return Family::First;
    if (document->IsSolmara())
        return Family::Second;
    return Family::None;
}

namespace {

// The state word that means the check, per family; None never matches.
bool StateIs(Family family, unsigned long state, unsigned long first, unsigned long second)
{
    return (family == Family::First && state == first) || (family == Family::Second && state == second);
}

} // namespace

// A word means nothing without its family: 3 is ready in the first but a missing release in the
// second. Each check therefore takes both.
bool IsReady(Family family, unsigned long state)
{
    return StateIs(family, state, 3, 0);
}

bool IsReleaseMissing(Family family, unsigned long state)
{
    return StateIs(family, state, 2, 3);
}

bool IsFault(Family family, unsigned long state)
{
    return StateIs(family, state, 5, 2);
}

bool IsBackToRelease(Family family, unsigned long state)
{
    // The first family has no such word; its Start page returns to Release as soon as the drive is
    // no longer ready.
    return family == Family::Second && state == 7;
}

bool IsStandstill(Family family, unsigned long state, double standstillValue)
{
    // The comparison is exact, so any other value counts as turning, and so does the -1.0 that
    // StandstillValue gives when it has no document.
    if (family == Family::First)
        return standstillValue == 0.0;
    return family == Family::Second && state == 0;
}

bool IsMeasuring(Family family, unsigned long state)
{
    return StateIs(family, state, 4, 5);
}

// The words are those of IsFault: what the Release page asks the user to clear ends a running
// measurement here.
bool HasMeasurementFailed(Family family, unsigned long state)
{
    return StateIs(family, state, 5, 2);
}

// The first family may end in 2 or 3, the second only in 0, which is why 0 stands in both calls.
// These words also occur before a run, as release missing or ready, so the check tells something
// only after a measurement was seen.
bool IsFinished(Family family, unsigned long state)
{
    return StateIs(family, state, 2, 0) || StateIs(family, state, 3, 0);
}

wxString DriveStateText(DriveState state)
{
    switch (state) {
    case DriveState::Unchanged: return g_textStateUnchanged.GetText();
    case DriveState::StartUnconfirmed: return g_textStateStartUnconfirmed.GetText();
    case DriveState::StartTaken: return g_textStateStartTaken.GetText();
    case DriveState::Measuring: return g_textStateMeasuring.GetText();
    case DriveState::NotMeasuring: return g_textStateNotMeasuring.GetText();
    case DriveState::Failed: return g_textStateFailed.GetText();
    case DriveState::Initialising: return g_textStateInitialising.GetText();
    // A finished run needs no remark about the drive, so its text is empty. There is no default
    // branch, which lets a compiler warn when a new state has no case.
    case DriveState::Finished: break;
    }
    return wxString();
}

} // namespace selfcom

// ---- The wizard ----

wxIMPLEMENT_DYNAMIC_CLASS(SelfCommissioning, wxWizard);

// Called by the class macro above, which creates objects without arguments. It makes no pages and
// starts no timer, so such an object cannot run the wizard.
SelfCommissioning::SelfCommissioning() : m_document(nullptr) {}

SelfCommissioning::SelfCommissioning(InverterDocument* document, wxWindow* parent, const wxString& title,
                                     const wxBitmap& bitmap)
    : wxWizard(parent, wxID_ANY, title, bitmap, wxDefaultPosition, wxDEFAULT_DIALOG_STYLE), m_document(document),
      m_timer(this, kTimerId), m_inputGate(std::make_unique<FreshInputGate>())
{
    // The pages are children of the wizard, which destroys them; the array only gives access by
    // index. Its order has to match the Page values used throughout.
    m_pages[Intro] = new SelfComPage(this, g_textIntro.Format(BrandName()));
    m_pages[Release] = new SelfComPageRelease(this);
    m_pages[Standstill] = new SelfComPageStandstill(this);
    m_pages[Start] = new SelfComPageStart(this);
    m_pages[ProcessActivate] = new SelfComPageProcessActivate(this);
    m_pages[ProcessActive] = new SelfComPageProcessActive(this);
    m_pages[ProcessReset] = new SelfComPageProcessReset(this);
    m_pages[Done] = new SelfComPageDone(this);
    m_pages[Error] = new SelfComPageError(this);
    // Chain links both ways, so Back works among the first four pages.
    wxWizardPageSimple::Chain(m_pages[Intro], m_pages[Release]);
    wxWizardPageSimple::Chain(m_pages[Release], m_pages[Standstill]);
    wxWizardPageSimple::Chain(m_pages[Standstill], m_pages[Start]);
    // Linked forward only: once the start is sent there is no way back to the Start page. The
    // pages after ProcessActivate are not linked at all and are reached only through
    // ShowPageForward.
    m_pages[Start]->SetNext(m_pages[ProcessActivate]);
    // Each page is added, linked or not, so that the wizard is laid out with room for the largest
    // of them.
    for (wxWizardPageSimple* page : m_pages)
        GetPageAreaSizer()->Add(page);
    Bind(wxEVT_TIMER, &SelfCommissioning::OnTimer, this, kTimerId);
    m_timer.Start(kTickMilliseconds);
}

SelfCommissioning::~SelfCommissioning()
{
    m_timer.Stop();
}

void SelfCommissioning::ShowError(const wxString& failure)
{
    // Composed from the drive state at this moment, so callers set that first. The Error page
    // reads the text only on entry: a call while it is already shown does not change what the user
    // sees.
    m_errorText = ServiceOutcomeMessage(failure, selfcom::DriveStateText(m_driveState));
    ShowPageForward(Error);
}

bool SelfCommissioning::IsWatchingForMeasurement() const
{
    using selfcom::DriveState;
    // The states in which the start may have reached the drive but no measurement has been seen
    // yet. In the others the run either never began or has already been seen to measure, fail or
    // end.
    return m_driveState == DriveState::StartUnconfirmed || m_driveState == DriveState::StartTaken ||
           m_driveState == DriveState::NotMeasuring;
}

wxString SelfCommissioning::EndingMessage() const
{
    using selfcom::DriveState;
    // The Error page has said it; a drive nothing reached, or one that
    // finished, needs no word.
    if (GetCurrentPage() == m_pages[Error] || m_driveState == DriveState::Unchanged ||
        m_driveState == DriveState::Finished)
        return wxString();
    // If the link is down when the run is left, that is given as the reason, even if the user
    // pressed Cancel.
    const bool linkLost = m_document && !m_document->IsConnected();
    const wxString failure = linkLost ? g_textErrorConnection.GetText() : g_textCancelled.Format(BrandName());
    return ServiceOutcomeMessage(failure, selfcom::DriveStateText(m_driveState));
}

std::chrono::steady_clock::time_point SelfCommissioning::Now() const
{
    // A clock supplied from outside takes precedence. Only differences between two results are
    // used, so both must come from the same clock.
    return m_clock ? m_clock() : std::chrono::steady_clock::time_point(std::chrono::microseconds(lmx::ClockNowUs()));
}

void SelfCommissioning::ShowPageForward(Page page)
{
    if (GetCurrentPage() == m_pages[page])
        return;
    // Tells the Start page that this change does not come from the user. The flag covers the whole
    // ShowPage call, as the changing event is raised inside it.
    m_changingPageItself = true;
    // The step is marked as forward whichever page is the target, so returns to Release and
    // Standstill go this way too.
    ShowPage(m_pages[page], true);
    m_changingPageItself = false;
}

void SelfCommissioning::EndModal(int returnCode)
{
    // The timer stops and the pages unregister before the modal loop ends, so nothing reaches the
    // document from here once the run is over.
    m_timer.Stop();
    for (wxWizardPageSimple* page : m_pages) {
        // The cast holds because the constructor fills the array only with SelfComPage and classes
        // derived from it.
        if (page)
            static_cast<SelfComPage*>(page)->Unregister();
    }
    wxWizard::EndModal(returnCode);
}

void SelfCommissioning::OnTimer(wxTimerEvent&)
{
    OnTick();
}

void SelfCommissioning::OnTick()
{
    if (!m_document)
        return;
    // These requests keep the wizard moving: the pages wait for notifications and ask for nothing
    // themselves while a run is on. The standstill value is needed for the first family only, as
    // the second tells it by the state word.
    m_document->RequestValue(selfcom::kStateWordId);
    if (selfcom::FamilyOf(m_document) == selfcom::Family::First)
        m_document->RequestValue(selfcom::kStandstillId);
    // A link lost while the drive measures is said on the spot, with what the
    // drive is in; only the pages that end the run have nothing more to say.
    wxWizardPage* current = GetCurrentPage();
    // Without the test for Done, a link dropped after a successful run would replace the success
    // page with an error.
    const bool ended = current == m_pages[Error] || current == m_pages[Done];
    if (!m_document->IsConnected() && !ended)
        ShowError(g_textErrorConnection.GetText());
}

namespace {

// Pages start self-commissioning through the main frame's hooks.
const bool g_registered = [] {
    // Runs during static initialisation, so the hooks must accept registrations that early. The
    // runner drops the result of the call, and the third argument is not used.
    MainFrameHooks::RegisterDialogRunner(MainFrameHooks::DialogKind::SelfCommissioning,
                                         [](wxWindow* parent, InverterDocument* document, const wxString&) {
                                             RunSelfCommissioning(document, parent);
                                         });
    return true;
}();

} // namespace

bool RunSelfCommissioning(InverterDocument* document, wxWindow* parent)
{
    // False also stands for a run that was never started; true means only that the user left the
    // wizard with Finish.
    if (!document)
        return false;
    // The simulator does not measure a motor: the wizard would wait for a
    // measurement that never comes. Nothing is started.
    if (document->IsSimulator()) {
        ReportError(parent, InverterDocument::GetErrorText(InverterDocument::ErrorNotSimulated,
                                                           g_textTitle.GetText() + wxT(":")));
        return false;
    }
    // Stays invalid when the picture is missing or cannot be loaded; the wizard then runs without
    // one.
    wxBitmap bitmap;
    const wxString picture = GetResourcePath(wxT("selfcom.png"));
    if (wxFileName::FileExists(picture)) {
        // Keeps wxWidgets from showing its own message if the image cannot be read; logging
        // resumes at the end of this block.
        wxLogNull quiet;
        wxImage image;
        if (image.LoadFile(picture, wxBITMAP_TYPE_ANY))
            bitmap = wxBitmap(image);
    }
    // Gives, for a drive named "Pump", "Pump - Self Commissioning : " followed by the program's
    // name.
    const wxString title = document->GetUserReadableName() + wxT(" - ") + g_textTitle.GetText() + wxT(" : ") +
                           (wxTheApp ? wxTheApp->GetAppDisplayName() : wxString());
    auto* wizard = new SelfCommissioning(document, parent, title, bitmap);
    // Blocks until the wizard is closed, and returns true only when it was finished and not
    // cancelled.
    const bool finished = wizard->RunWizard(wizard->GetPage(SelfCommissioning::Intro));
    // A run left while the drive may measure says what the drive is in.
    const wxString ending = finished ? wxString() : wizard->EndingMessage();
    // The ending text is fetched before this, while the wizard and its current page still exist,
    // and shown after it.
    wizard->Destroy();
    if (!ending.empty())
        ReportError(parent, ending);
    return finished;
}
