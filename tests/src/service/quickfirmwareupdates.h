// Firmware updates as the window tests run them: the update's fixed waits cut
// to a few milliseconds, and links that give up on a reply after 300 ms, not
// the library's 1.3 s; both as they were again when the object goes.
#pragma once

#include "src/comm/dravoncomthread.h"
#include "src/service/firmwareupdatedialog.h"
#include "tests/src/comm/zspdrive_support.h"

#include <memory>

namespace lmtest {

class QuickFirmwareUpdates {
public:
    QuickFirmwareUpdates() : m_savedDelays(FirmwareUpdateDialog::GetDefaultDelays())
    {
        FirmwareUpdateDialog::Delays delays;
        delays.afterResetMs = delays.afterStartMs = delays.afterDisconnectMs = delays.withoutConnectionMs = 5;
        FirmwareUpdateDialog::SetDefaultDelays(delays);
        FirmwareUpdateDialog::SetThreadMaker(
            [] { return new DravonComThread(std::make_unique<zsptest::ShortTimeoutConnection>()); });
    }
    ~QuickFirmwareUpdates()
    {
        FirmwareUpdateDialog::SetThreadMaker({});
        FirmwareUpdateDialog::SetDefaultDelays(m_savedDelays);
    }
    QuickFirmwareUpdates(const QuickFirmwareUpdates&) = delete;
    QuickFirmwareUpdates& operator=(const QuickFirmwareUpdates&) = delete;

private:
    FirmwareUpdateDialog::Delays m_savedDelays;
};

} // namespace lmtest
