/*
 * Checks that a colour stored as one 32-bit number is split, from the top byte down, into alpha,
 * red, green and blue.
 */
#include "common.wx/lmxdrawutil.h"
#include "common.wx/lmxpropertymap.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(ColourProperty, ReadsAnARGBIntegerAndGivesTransparentBlackWhenMissing)
{
    lmx::PropertyMap properties;
    properties.Set(wxT("opaque"), lm::Variant(uint32_t{0xFF102030}), lmx::PropertyMap::SetMode::AssignOrCreate);
    // 0x80FF0000 gives alpha 0x80, red 0xFF, green 0 and blue 0.
    properties.Set(wxT("translucent"), lm::Variant(uint32_t{0x80FF0000}), lmx::PropertyMap::SetMode::AssignOrCreate);
    properties.Set(wxT("clear white"), lm::Variant(uint32_t{0x00FFFFFF}), lmx::PropertyMap::SetMode::AssignOrCreate);
    const struct {
        const wchar_t* key;
        wxColour colour;
    } cases[] = {
        {L"opaque", wxColour(0x10, 0x20, 0x30, 0xFF)},
        {L"translucent", wxColour(0xFF, 0x00, 0x00, 0x80)},
        {L"clear white", wxColour(0xFF, 0xFF, 0xFF, 0x00)},
        {L"missing", wxColour(0, 0, 0, 0)},
    };
    for (const auto& c : cases) {
        const wxColour colour = lmx::GetColourPropertyARGB(properties, c.key);
        EXPECT_EQ(colour, c.colour) << c.key;
        // Compared separately, so the check of alpha does not rest on what the equality of two
        // colours takes in.
        EXPECT_EQ(colour.Alpha(), c.colour.Alpha()) << c.key;
    }
}

} // namespace
