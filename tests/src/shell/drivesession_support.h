// Opening a fake drive the way a user does: the program is given its COM
// name and reads the drive until the document is ready.
#pragma once

class AppSession;
class DravonDeviceDocument;

namespace lmx {
class DocManager;
}

namespace lmtest {

// The one first-family document the session opened for "COM<port>", once it
// is ready; null when none opened or it did not get ready in time.
DravonDeviceDocument* OpenReadyDravonDrive(AppSession& session, lmx::DocManager& manager, int comPort);

} // namespace lmtest
