// A drive session in which the user takes manual control of the drive: the
// warning before control is confirmed without a window.
#pragma once

#include "tests/src/shell/drivesession_support.h"
#include "tests/support/controlwarninganswer.h"

#include <wx/defs.h>

namespace lmtest {

class ControlledDriveSessionTest : public DriveSessionTest {
protected:
    // The documents close while the warning's answer still stands: closing a
    // drive under control may ask again.
    ~ControlledDriveSessionTest() override { CloseSession(); }

    ControlWarningAnswer m_warning{wxID_FORWARD};
};

} // namespace lmtest
