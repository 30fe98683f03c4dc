/*
 * Checks that a scoped locale switch in one thread does not reach another thread that is
 * formatting at the same time. Both threads take the same German locale, wait for a common start
 * and count wrong texts, which the main thread compares with zero after joining them.
 */
#include "core/lmclocale.h"
#include "core/lmformat.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// One thread formats in German while another switches itself to "C" again and
// again: neither sees the other's locale.
TEST(ScopedCLocaleThreads, SwitchIsPrivateToTheThread)
{
    const locale_t german = newlocale(LC_ALL_MASK, "de_DE.UTF-8", static_cast<locale_t>(nullptr));
    if (!german)
        FAIL() << "de_DE.UTF-8 is not installed (the install step provides it)";

    constexpr int kRounds = 2000;
    // Holding both threads until this is set makes their loops overlap.
    std::atomic<bool> go{false};
    std::atomic<int> germanMismatches{0};
    std::atomic<int> cMismatches{0};

    std::thread germanThread([&] {
        uselocale(german);
        while (!go)
            std::this_thread::yield();
        for (int i = 0; i < kRounds; ++i)
            if (lm::DoubleToString(0.1) != L"0,1")
                ++germanMismatches;
        uselocale(LC_GLOBAL_LOCALE);
    });
    std::thread cThread([&] {
        uselocale(german);
        while (!go)
            std::this_thread::yield();
        for (int i = 0; i < kRounds; ++i) {
            lm::ScopedCLocale cLocale(LC_NUMERIC);
            if (lm::DoubleToString(0.1) != L"0.1")
                ++cMismatches;
        }
        uselocale(LC_GLOBAL_LOCALE);
    });
    go = true;
    germanThread.join();
    cThread.join();
    // Both threads have returned to the global locale and ended, so nobody uses the shared locale
    // object any more.
    freelocale(german);

    EXPECT_EQ(germanMismatches, 0);
    EXPECT_EQ(cMismatches, 0);
    EXPECT_EQ(lm::DoubleToString(0.1), L"0.1") << "the process locale is untouched";
}

} // namespace
