/*
 * Runs a table of version sets through FilterIdsByVersion and checks both its return value and the
 * id list it edits in place. Each row starts from a fresh copy of one of two fixed lists, picked
 * by version kind, so rows do not depend on each other. A false return goes with an untouched
 * list, while true can also mean that nothing had to be removed.
 */
#include "src/paramviews/writeparametersdialog.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using writeparameters::FilterIdsByVersion;
using writeparameters::VersionKind;

// Which parameters a second-family drive of a given version takes: ids of
// other groups always stay, and so do the lowest numbers of every hundred.
TEST(WriteVersionFilter, LeavesOutWhatTheDrivesVersionDoesNotTake)
{
    // Standard: the number within each hundred decides (indexes 9, 14, 15, 50,
    // 51, 119 and -5).
    const std::vector<uint32_t> standard = {0x20009, 0x2000E, 0x2000F, 0x20032, 0x20033, 0x20077,
                                            0x2FFFB, 0x70058, 0xE0060};
    // E: the hundreds digit decides (indexes 205, 310, 450, 680, 799, 905, 1105 (element 1:
    // digit 1) and 122).
    const std::vector<uint32_t> e = {0x200CD, 0x20136, 0x201C2, 0x202A8, 0x2031F, 0x20389, 0x20451, 0x2007A,
                                     0x50000};
    // `versions` is positional: the row names call its entries a, b and, for E, c. `kept` is the
    // whole expected list in input order, not just the survivors of group 2.
    struct Case {
        const char* name;
        VersionKind kind;
        std::vector<int32_t> versions;
        int accessLevel;
        bool result;
        std::vector<uint32_t> kept;
    };
    // An id holds the group above its low 16 bits, which are the index: 0x20077 is group 2, index
    // 119. With {151, 150} it goes, since 119 counts as 19 within its hundred and 19 is at least
    // 15; index 14 stays.
    const std::vector<Case> cases = {
        {"standard, a = b + 100: nothing removed", VersionKind::Standard, {250, 150}, 2, true, standard},
        {"standard, a = b: numbers above 50 removed", VersionKind::Standard, {150, 150}, 2, true,
         {0x20009, 0x2000E, 0x2000F, 0x20032, 0x20077, 0x2FFFB, 0x70058, 0xE0060}},
        {"standard, a differs: numbers from 15 removed too", VersionKind::Standard, {151, 150}, 2, true,
         {0x20009, 0x2000E, 0x2FFFB, 0x70058, 0xE0060}},
        {"standard, level 3: nothing removed", VersionKind::Standard, {151, 150}, 3, true, standard},
        {"standard, one value: too few", VersionKind::Standard, {150}, 2, false, standard},
        {"E, a = c: nothing removed", VersionKind::E, {7, 8, 7}, 2, true, e},
        {"E, a = b: hundreds 6, 7 and 9 removed", VersionKind::E, {7, 7, 9}, 2, true,
         {0x200CD, 0x20136, 0x201C2, 0x20451, 0x2007A, 0x50000}},
        {"E, a differs from b and c: hundreds 2 to 5 and 8 removed too", VersionKind::E, {7, 8, 9}, 2, true,
         {0x20451, 0x2007A, 0x50000}},
        {"E, level 4: nothing removed", VersionKind::E, {7, 8, 9}, 4, true, e},
        {"E, two values: too few", VersionKind::E, {7, 8}, 2, false, e},
        {"a source of neither kind has no versions", VersionKind::Neither, {1, 2, 3}, 2, false, standard},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint32_t> ids = c.kind == VersionKind::E ? e : standard;
        EXPECT_EQ(FilterIdsByVersion(ids, c.versions, c.kind, c.accessLevel), c.result);
        // Also checked when false is expected, so a rejected call must not have dropped ids.
        EXPECT_EQ(ids, c.kept);
    }
}

} // namespace
