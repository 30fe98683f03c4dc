// The firmware update's steps as the drive confirmed them, from the drive
// running under the frame's document to its return to normal mode. Each step
// is taken only on the drive's own answer: the stop of the program's control
// delivered, the restart taken, a link at the boot loader's rate answering
// after that restart, the start taken by the boot loader, every page written,
// normal mode confirmed. What the update may send next, and what the drive is
// in when the update ends early, follow from the last step the drive
// confirmed, never from the rate a link answers at.
#pragma once

#include "common.wx/lmxrestext.h"

#include <wx/string.h>

#include <optional>

class ConnectionSuspender;
class InverterDocument;
class wxWindow;

extern lmx::ResText g_textFirmwareInBootLoader;
extern lmx::ResText g_textFirmwareUnchanged;
extern lmx::ResText g_textFirmwareMayBeInBootLoader;
extern lmx::ResText g_textFirmwareBackInFirmware;
extern lmx::ResText g_textFirmwareUnconfirmed;
extern lmx::ResText g_textFirmwareStartUnconfirmed;
extern lmx::ResText g_textFirmwareStopNotTaken;
extern lmx::ResText g_textFirmwareLinkLost;

class FirmwareSteps {
public:
    enum class Step {
        Running,            // nothing of the update has reached the drive
        StopDelivered,      // the drive took the stop and release of the program's control, or none was owed
        RestartTaken,       // the drive took the restart (or its reply was lost: it may be restarting)
        BootLoaderAnswered, // a link at the boot loader's rate answered
        StartTaken,         // the boot loader took the start: it waits for the pages
        Programming,        // pages are being written
        Programmed,         // every page was written (and read back where verify is on)
        Done,               // the drive confirmed its return to normal mode
        Failed,             // the update ended early; the last confirmed step says what the drive is in
    };

    // What the drive is in as far as the update knows; a failure's message says it.
    enum class DriveState {
        Unchanged,    // nothing that changes the drive reached it
        // it was sent to restart, its firmware untouched, and its boot loader
        // did not confirm the return to the firmware: it may wait there
        MayBeInBootLoader,
        // the boot loader our restart brought up confirmed the return to the
        // firmware before any page was written: it runs its firmware unchanged
        BackInFirmware,
        // the boot loader our restart brought up did not confirm the start:
        // its firmware may be untouched or erased
        StartUnconfirmed,
        InBootLoader, // its boot loader took the start: it waits there
        Unconfirmed,  // every page written, the return to normal mode not confirmed
        Updated,      // the drive confirmed its return to normal mode
    };

    // The command that ends an update on the drive's side, and whether it is
    // sent also when a lost reply closed the link (the command makes it again).
    struct Closing {
        int command;
        bool evenWithoutLink;
    };

    static constexpr int kCommandReset = 0x80;
    static constexpr int kCommandNormalMode = 0;

    // An update on a port that no document holds: no control to give up.
    static FirmwareSteps OnAFreePort();

    // The update takes the drive over from the document (null: none). False,
    // with the user told, when it must not go on: the document's link is lost
    // (the drive cannot be reached, nothing is sent), or the stop and release
    // of the program's control, given before the document let go of the link,
    // did not reach the drive (it may still be running). Where an earlier
    // update of the document left the drive waiting in its boot loader, which
    // answers only the update's own link, the update goes on in both cases,
    // so that running it again reaches the boot loader as its message said;
    // a stop still owed then holds back the restart (MayRestart): a drive
    // found running its firmware is left as it is.
    bool TakeOverFrom(InverterDocument* document, ConnectionSuspender& suspender, wxWindow* parent);
    // Why the update may not restart the drive it found running its firmware;
    // empty where nothing holds the restart back.
    wxString WhyNoRestart() const;

    // Keeps on the document taken over whether the update's end left the
    // drive waiting in its boot loader (the failures whose message says to run
    // the update again) or not; an update that reached nothing changes nothing.
    void TellTheDocumentWhatTheDriveIsIn() const;

    // Only a drive that took the stop of the program's control is restarted.
    bool MayRestart() const { return m_step == Step::StopDelivered; }
    // The restart went; its reply is on its way.
    void RestartSent();
    // The drive took the restart, or its reply is still on its way, and no
    // link at the boot loader's rate answered since: an update that ends now
    // reaches the boot loader first, to send the return to the firmware.
    bool MustReachTheBootLoader() const;
    // The restart's reply; false when the drive refused it: it runs on as it
    // was and the update ends with nothing more sent.
    bool RestartAnswered(int result);
    void LinkAnsweredAtBootLoaderRate();
    // The drive answered the update's link at its firmware's rate: it runs
    // its firmware, whatever an earlier update left it in.
    void LinkAnsweredAtFirmwareRate()
    {
        m_leftInBootLoaderBefore = false;
        m_foundInFirmware = true;
    }
    // The start's reply; true when the boot loader took it. A reply lost or
    // garbled on the line confirms nothing: no restart follows it, and the
    // drive is said to wait in its boot loader only after it took the start.
    bool StartAnswered(int result);
    void ProgrammingBegins();
    void AllPagesWritten();
    void NormalModeConfirmed();
    void Fail();

    // What ends the update on the drive's side after the last confirmed step;
    // none where nothing the update started is left to end.
    std::optional<Closing> ClosingCommand() const;
    Step GetStep() const { return m_step; }
    DriveState GetDriveState() const;
    // The last line of a failure's message; empty after a complete update.
    wxString DriveStateText() const;

private:
    void Reach(Step step);

    // The document the update took the drive over from; null on a free port.
    InverterDocument* m_document = nullptr;
    Step m_step = Step::Running;
    // The last step the drive confirmed; it outlives a failure.
    Step m_reached = Step::Running;
    bool m_restartTaken = false;
    bool m_restartOnItsWay = false;
    // The boot loader our restart brought up confirmed the return to normal
    // mode before any page was written.
    bool m_backInFirmware = false;
    // The start went and its reply was lost or garbled.
    bool m_startUnconfirmed = false;
    // An earlier update of the document left the drive in its boot loader,
    // and this one has not heard it answer in its firmware since: an update
    // that ends before it changed anything leaves it waiting there.
    bool m_leftInBootLoaderBefore = false;
    // The drive answered the update's link in its firmware.
    bool m_foundInFirmware = false;
    // The stop of the program's control did not reach the drive, which an
    // earlier update left in its boot loader: no restart may follow.
    bool m_stopOwed = false;
};
