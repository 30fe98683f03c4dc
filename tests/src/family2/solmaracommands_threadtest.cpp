/*
 * Runs one table of queueing functions against a probed second-family thread. Each row makes its
 * call three times: without a thread, with the row's queue held locked, and after the lock is
 * released; the expected results are false, false and true. The last call proves that the lock
 * caused the refusal before it. Each row names the queue its call depends on: commands, normal
 * requests or high requests. The end of the test covers a missing parameter value.
 */
#include "src/family2/solmaracommands.h"

#include "tests/src/comm/comthreadprobe_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>

namespace {

using namespace zsptest;

// Every queueing function gives up when its queue stays locked (as by a busy
// thread) instead of waiting, and refuses a missing thread.
TEST(SolmaraQueueing, GivesUpWhenTheQueueStaysLockedAndRefusesAMissingThread)
{
    const int16_t word = 1;
    using Queueing = std::function<bool(InverterComThread*)>;
    using QueueLock = std::function<std::mutex&(ProbedThread&)>;
    // The return type has to be spelled out: a lambda without it would return by value, and a
    // mutex cannot be copied.
    const QueueLock commands = [](ProbedThread& p) -> std::mutex& { return LockOf(*p.commands); };
    const QueueLock normal = [](ProbedThread& p) -> std::mutex& { return LockOf(*p.normalRequests); };
    const QueueLock high = [](ProbedThread& p) -> std::mutex& { return LockOf(*p.highRequests); };
    struct Case {
        const char* name;
        Queueing call;
        QueueLock lock;
    };
    const Case cases[] = {
        {"connect", [](InverterComThread* t) { return SolmaraSendConnect(t, L"serial.axleassist:COM3[1]"); },
         commands},
        {"disconnect", [](InverterComThread* t) { return SolmaraSendDisconnect(t, nullptr); }, commands},
        {"parameter list", [](InverterComThread* t) { return SolmaraSendReadParameterList(t, nullptr); }, commands},
        {"set parameter",
         [&](InverterComThread* t) { return SolmaraSendSetParameter(t, 0x20001, &word, nullptr); }, commands},
        {"setpoint", [](InverterComThread* t) { return SolmaraSendSetpoint(t, nullptr, 5.0); }, commands},
        {"remote on", [](InverterComThread* t) { return SolmaraSendRemoteOnOff(t, true, nullptr); }, commands},
        {"defaults", [](InverterComThread* t) { return SolmaraSendRestoreDefaultParamSet(t, nullptr); }, commands},
        {"reset", [](InverterComThread* t) { return SolmaraSendResetDrive(t, nullptr); }, commands},
        {"scope start", [](InverterComThread* t) { return SolmaraSendScopeStart(t, 1000, 10, false, false, false); },
         commands},
        {"scope stop", [](InverterComThread* t) { return SolmaraSendScopeStop(t); }, commands},
        {"value", [](InverterComThread* t) { return SolmaraRequestParameterValue(t, 0x20001); }, normal},
        {"values", [](InverterComThread* t) { return SolmaraRequestValues(t, {0x20001, 0x20002}); }, normal},
        {"all parameters", [](InverterComThread* t) { return SolmaraRequestParameterList(t); }, normal},
        {"high value", [](InverterComThread* t) { return SolmaraRequestParameterValueHigh(t, 0x20001); }, high},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.call(nullptr));
        // A new thread for each row, so entries queued by one row cannot affect the next.
        ProbedThread probed = MakeProbed<SolmaraProbe>();
        {
            // Released at the end of this block, before the call that is expected to succeed.
            LockHolder holder(c.lock(probed));
            EXPECT_FALSE(c.call(probed.thread.get()));
        }
        EXPECT_TRUE(c.call(probed.thread.get()));
    }
    const int16_t* noValue = nullptr;
    ProbedThread probed = MakeProbed<SolmaraProbe>();
    // Here the thread exists and no lock is held, so only the null value can be the reason for the
    // refusal. The check that follows makes sure that no command was queued in spite of the false
    // result.
    EXPECT_FALSE(SolmaraSendSetParameter(probed.thread.get(), 0x20001, noValue, nullptr));
    EXPECT_TRUE(probed.commands->IsEmpty(50));
}

} // namespace
