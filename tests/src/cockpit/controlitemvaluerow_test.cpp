// The attributes of the labelled value row and the age of an edited device value.
#include "src/cockpit/controlitemedit.h"
#include "src/cockpit/controlitemvaluerow.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

constexpr auto kAssign = lmx::PropertyMap::SetMode::AssignOrCreate;

lmx::PropertyMap With(const wchar_t* key, const lm::Variant& value)
{
    lmx::PropertyMap attributes;
    attributes.Set(key, value, kAssign);
    return attributes;
}

} // namespace

TEST(ValueRowAttributes, OnlyTheirOwnTypeCounts)
{
    using valuerow::Layout;
    EXPECT_EQ(valuerow::ReadLayout(lmx::PropertyMap()), Layout::Left);
    EXPECT_EQ(valuerow::ReadLayout(With(L"layout", lm::Variant(L"left"))), Layout::Left);
    EXPECT_EQ(valuerow::ReadLayout(With(L"layout", lm::Variant(L"sidebar"))), Layout::Sidebar);
    for (const wchar_t* other : {L"Sidebar", L"LEFT", L"", L"top"})
        EXPECT_EQ(valuerow::ReadLayout(With(L"layout", lm::Variant(other))), Layout::Unknown) << other;
    // A layout that is no text is not read at all.
    EXPECT_EQ(valuerow::ReadLayout(With(L"layout", lm::Variant(int32_t{1}))), Layout::Left);

    EXPECT_EQ(valuerow::ReadDisplayedProperty(lmx::PropertyMap()), wxT("value"));
    EXPECT_EQ(valuerow::ReadDisplayedProperty(With(L"displayed property", lm::Variant(L"value_2"))), wxT("value_2"));
    EXPECT_EQ(valuerow::ReadDisplayedProperty(With(L"displayed property", lm::Variant(2.0))), wxT("value"));

    EXPECT_FALSE(valuerow::ReadReadOnly(lmx::PropertyMap()));
    EXPECT_TRUE(valuerow::ReadReadOnly(With(L"readonly", lm::Variant(true))));
    // Screen files give every attribute as text; such a "readonly" leaves the item writable.
    EXPECT_FALSE(valuerow::ReadReadOnly(With(L"readonly", lm::Variant(L"true"))));

    EXPECT_EQ(valuerow::ReadLabel(With(L"label", lm::Variant(L"Speed")), wxT("x")), wxT("Speed"));
    EXPECT_EQ(valuerow::ReadLabel(With(L"label", lm::Variant(3.0)), wxT("x")), wxT("x"));
}

TEST(EditValueAge, CurrentForTwoSecondsAndGreyedByOneTimerAfter2050Ms)
{
    constexpr uint64_t kNow = 1'700'000'000'000;
    constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
    const struct {
        const char* what;
        bool hasStamp;
        uint64_t stamp;
        bool outdated;
        int recheckMs;
    } cases[] = {
        {"stamped now", true, kNow, false, 2050},
        {"2000 ms old", true, kNow - 2000, false, 50},
        {"2001 ms old", true, kNow - 2001, true, 0},
        {"a day old", true, kNow - 86'400'000, true, 0},
        {"stamp 0", true, 0, true, 0},
        // The time stamp lies ahead of the clock: no period beyond 2050 ms.
        {"in the future", true, kNow + 10'000'000'000, false, 2050},
        {"the largest stamp", true, kMax, false, 2050},
        // Without a time stamp the value stays current and nothing is timed.
        {"no stamp", false, 0, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const editvalue::Freshness freshness = editvalue::JudgeFreshness(c.hasStamp, c.stamp, kNow);
        EXPECT_EQ(freshness.outdated, c.outdated);
        EXPECT_EQ(freshness.recheckMs, c.recheckMs);
    }
}
