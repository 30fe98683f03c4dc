// Waits for work another thread does in real time.
#pragma once

#include "common.wx/lmxthread.h"

#include <functional>

namespace lmtest {

// Looks for done every millisecond of real time, for up to two seconds: a
// thread's own steps take real time. A caller that waits for a thread to end
// moves the program's clock on in done, so that no wait of the thread holds it.
inline bool WaitForThreadUntil(const std::function<bool()>& done)
{
    for (int i = 0; i < 2000; ++i) {
        if (done())
            return true;
        lmx::Thread::Sleep(1);
    }
    return done();
}

} // namespace lmtest
