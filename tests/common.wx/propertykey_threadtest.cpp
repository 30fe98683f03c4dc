#include "common.wx/lmxpropertymap.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Threads that make the same keys at once get one shared text for each, and
// lists made in one thread are read, copied and freed in another.
TEST(PropertyKeyThreads, ThreadsShareKeysAndHandListsOver)
{
    constexpr int kThreads = 4;
    constexpr int kKeys = 300;
    constexpr int kRounds = 20;
    std::atomic<bool> go{false};
    std::atomic<int> mismatches{0};
    std::vector<lmx::PropertyMap> made(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            while (!go)
                std::this_thread::yield();
            for (int round = 0; round < kRounds; ++round) {
                lmx::PropertyMap map;
                for (int k = 0; k < kKeys; ++k) {
                    // Keys every thread makes, and keys of this thread alone.
                    const wxString key = k % 2 == 0 ? wxString::Format(wxT("common %d"), k)
                                                    : wxString::Format(wxT("thread %d key %d"), t, k);
                    map.SetLong(key, k);
                }
                for (int k = 0; k < kKeys; k += 2) {
                    if (map.GetLong(wxString::Format(wxT("common %d"), k), -1) != k)
                        ++mismatches;
                }
                if (round == kRounds - 1)
                    made[t] = map;
            }
        });
    }
    go = true;
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches, 0);
    for (int t = 1; t < kThreads; ++t) {
        ASSERT_EQ(made[t].GetCount(), static_cast<size_t>(kKeys));
        // One text per common key, unless an earlier test of this process filled the table.
        const lmx::PropertyKey& key = made[t].GetAt(0)->GetPropertyKey();
        const lmx::PropertyKey& first = made[0].GetAt(0)->GetPropertyKey();
        if (key.IsShared() && first.IsShared()) {
            EXPECT_EQ(key.GetText(), first.GetText());
        }
        EXPECT_EQ(key.ToString(), first.ToString());
        EXPECT_EQ(made[t].GetAt(1)->GetKey(), wxString::Format(wxT("thread %d key 1"), t));
    }
    // Lists made by the threads are copied and freed here.
    lmx::PropertyMap merged;
    for (const lmx::PropertyMap& map : made)
        merged.Merge(map, lmx::PropertyMap::SetMode::AssignOrCreate);
    made.clear();
    EXPECT_EQ(merged.GetCount(), static_cast<size_t>(kKeys / 2 + kThreads * kKeys / 2));
}

} // namespace
