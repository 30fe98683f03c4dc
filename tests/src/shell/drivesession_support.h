// Opening a fake drive the way a user does: the program is given its COM
// name and reads the drive until the document is ready.
#pragma once

#include "tests/support/messagerecorder.h"
#include "tools/fakedrive/fakedrive.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class AppSession;
class DravonDeviceDocument;
class MainFrame;
class wxDocument;
class wxString;

namespace lmx {
class DocManager;
}

namespace lmtest {

// The first-family document when the manager still holds it, else null: a
// document that closed itself is never reached through a pointer kept from
// before.
DravonDeviceDocument* StillOpen(lmx::DocManager& manager, const wxDocument* document);

// The one first-family document the session opened for "COM<port>", once it
// is ready; null when none opened or it did not get ready in time.
DravonDeviceDocument* OpenReadyDravonDrive(AppSession& session, lmx::DocManager& manager, int comPort);

// A program session at access level 3 on a fake first-family drive (a GDS
// drive with firmware 3.91) that the program opens on its COM alias. The
// message recorder is the first member, so it outlives every window and
// document the session closes.
class DriveSessionTest : public testing::Test {
protected:
    DriveSessionTest();
    ~DriveSessionTest() override;

    // Serves the drive on COM<comPort>, ready to answer a connect.
    bool StartDrive(int comPort);
    // The program opens the started drive and reads it until it is ready.
    DravonDeviceDocument* OpenDrive();
    // Serves a drive with a whole parameter set on COM<comPort> and opens it
    // ready: the document, else null.
    DravonDeviceDocument* OpenCompleteDrive(int comPort);
    // Serves a drive with a whole parameter set on COM<comPort>, prepared as
    // StartDrive prepares it, and opens it ready: its main frame, else null.
    MainFrame* OpenWholeDriveFrame(int comPort);
    // The program opens the file as a user does: the frame of the one
    // document it opened, else null.
    MainFrame* OpenFile(const wxString& path);
    // Closes every document and the session; a fixture whose documents use
    // things it owns itself calls it before they go.
    void CloseSession();
    // The drive served on COM<comPort> and opened, the user takes manual
    // control of it, confirming the warning, and starts the motor: the
    // document once the drive received the run word (its log then cleared),
    // else null.
    DravonDeviceDocument* OpenDriveRunningUnderControl(int comPort);
    // The same on a drive already open.
    DravonDeviceDocument* RunUnderControl(DravonDeviceDocument* document);
    // The remote words the drive received, as "run", "stop" or "release".
    std::vector<std::string> RemoteWords() const;

    // The on/off item of manual control and the drive's table of remote words.
    static constexpr uint32_t kRemoteOnOff = 0xD005E;
    static constexpr uint16_t kRemoteTable = 186;

    static constexpr uint8_t kBoardTypeGDS = 3;
    static constexpr uint16_t kFirmwareWord = 0x0391;

    lmtest::MessageRecorder m_messages;
    fakedrive::FakeDrive m_drive;
    std::unique_ptr<lmx::DocManager> m_manager;
    std::unique_ptr<AppSession> m_session;

private:
    int m_comPort = 0;
};

} // namespace lmtest
