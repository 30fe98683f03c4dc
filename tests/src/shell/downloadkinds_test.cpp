#include "src/shell/downloadkinds.h"

#include <gtest/gtest.h>

namespace {

TEST(DownloadKinds, EachKindWritesItsGroupsAtItsLevel)
{
    struct Case {
        DownloadKind kind;
        int applicationLevel;
        int32_t fileLevel;
        int selectionLevel;
        std::vector<uint32_t> groups;
        int deviceAccessLevel;
        int family;
    };
    const Case cases[] = {
        {DownloadKind::Device, 2, 5, 2, {2, 24, 25}, 0, 1},
        {DownloadKind::Device, 5, 5, 5, {2, 24, 25}, 0, 1},
        // Motor files go in at level 3 as motor data, whatever the user's level.
        {DownloadKind::Motor, 2, 5, 3, {2, 24, 25}, 1, 1},
        {DownloadKind::Motor, 5, 0, 3, {2, 24, 25}, 1, 1},
        // An update file brings its own level.
        {DownloadKind::ParameterUpdate, 2, 5, 5, {2, 14, 24, 25}, 2, 1},
        {DownloadKind::ParameterUpdate, 5, 2, 2, {2, 14, 24, 25}, 0, 1},
        {DownloadKind::ParameterUpdate, 2, 3, 3, {2, 14, 24, 25}, 1, 1},
        {DownloadKind::ParameterUpdate, 2, 300, 255, {2, 14, 24, 25}, 2, 1},
        {DownloadKind::ParameterUpdate, 2, -7, 0, {2, 14, 24, 25}, 0, 1},
        {DownloadKind::SecondFamilyDevice, 3, 5, 3, {2}, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        SCOPED_TRACE(c.fileLevel);
        const DownloadValues values = GetDownloadValues(c.kind, c.applicationLevel, c.fileLevel);
        EXPECT_EQ(values.selectionLevel, c.selectionLevel);
        EXPECT_EQ(values.groups, c.groups);
        EXPECT_EQ(values.deviceAccessLevel, c.deviceAccessLevel);
        EXPECT_EQ(values.family, c.family);
    }
}

} // namespace
