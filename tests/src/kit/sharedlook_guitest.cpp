/*
 * Pins the colours, fonts and image paths that the shared look functions hand out. Colours are
 * compared as text through Str, and the row's name or channel number is printed when one differs.
 * Fonts and the data set 2 paths are also compared by address, because repeated calls must give
 * the same object and not just an equal one.
 */
#include "src/kit/sharedlook.h"

#include "src/base/appservices.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Turns a colour into CSS text, so a failed comparison prints something readable: {255, 216, 0}
// becomes rgb(255, 216, 0).
std::string Str(const wxColour& colour)
{
    return colour.GetAsString(wxC2S_CSS_SYNTAX).ToStdString();
}

TEST(SharedLook, ColoursOfTheValueStates)
{
    struct Case {
        const char* name;
        wxColour (*get)();
        wxColour expected;
    };
    const Case cases[] = {
        {"value", GetValueColour, {0, 0, 0}},
        {"outdated", GetOutdatedValueColour, {144, 144, 144}},
        {"modified device", GetModifiedDeviceValueColour, {255, 0, 0}},
        {"modified file", GetModifiedFileValueColour, {0, 0, 0}},
        {"editable", GetEditableBackgroundColour, {255, 255, 255}},
        {"read-only", GetReadOnlyBackgroundColour, {232, 232, 232}},
        {"data set 1 differs", GetDataSet1DifferenceColour, {229, 233, 255}},
        {"data set 2 differs", GetDataSet2DifferenceColour, {255, 235, 191}},
        {"compare differs", GetCompareValueDiffersColour, {255, 216, 0}},
        {"no compare value", GetNoCompareValueColour, {255, 246, 204}},
        {"out of limits", GetOutOfLimitsColour, {255, 0, 0}},
        {"message cell", GetMessageCellColour, {255, 255, 0}},
    };
    for (const Case& c : cases) {
        wxColour colour = c.get();
        EXPECT_EQ(Str(colour), Str(c.expected)) << c.name;
        EXPECT_EQ(colour.Alpha(), 255) << c.name;
        // The caller's copy is its own.
        colour.Set(1, 2, 3);
        EXPECT_EQ(Str(c.get()), Str(c.expected)) << c.name;
    }
}

TEST(SharedLook, ChannelColours)
{
    // Channels 0 to 3 have a colour of their own. 4 is the first index past them and the largest
    // unsigned value the last; both must fall back to black.
    const std::pair<unsigned, wxColour> cases[] = {{0, {224, 0, 0}},
                                                   {1, {0, 0, 255}},
                                                   {2, {0, 224, 0}},
                                                   {3, {208, 176, 32}},
                                                   {4, {0, 0, 0}},
                                                   {std::numeric_limits<unsigned>::max(), {0, 0, 0}}};
    for (const auto& c : cases)
        EXPECT_EQ(Str(GetChannelColour(c.first)), Str(c.second)) << c.first;
}

TEST(SharedLook, FontsOfModifiedValues)
{
    const wxFont* device = GetModifiedDeviceValueFont();
    const wxFont* file = GetModifiedFileValueFont();
    // Stops the test on a null font, since the checks below dereference both pointers.
    ASSERT_TRUE(device && file);
    EXPECT_NE(device, file); // two objects, so the kinds can be told apart
    EXPECT_TRUE(*device == *file);
    EXPECT_EQ(device->GetStyle(), wxFONTSTYLE_ITALIC);
    EXPECT_EQ(device->GetWeight(), wxFONTWEIGHT_BOLD);
    // The size is taken from the platform's normal font, so no fixed number would hold on every
    // machine.
    EXPECT_EQ(device->GetPointSize(), wxNORMAL_FONT->GetPointSize());
    // A second call gives the same pointer, so a caller can recognise the kind by comparing
    // pointers.
    EXPECT_EQ(GetModifiedDeviceValueFont(), device);
    EXPECT_EQ(GetNormalFont(), wxNORMAL_FONT);
}

TEST(SharedLook, DataSetImagePaths)
{
    const wxString& inactive2 = GetDataSet2ImagePath(false);
    EXPECT_EQ(inactive2, GetResourcePath(wxT("DataSet2_inactive.png")));
    const wxString& active2 = GetDataSet2ImagePath(true);
    EXPECT_EQ(active2, GetResourcePath(wxT("DataSet2.png")));
    // The functions return references, and each state keeps its own address across calls, even
    // after the other state was asked for.
    EXPECT_EQ(&GetDataSet2ImagePath(false), &inactive2);
    EXPECT_EQ(&GetDataSet2ImagePath(true), &active2);
    EXPECT_EQ(GetDataSet1ImagePath(true), GetResourcePath(wxT("DataSet1.png")));
    EXPECT_EQ(GetDataSet1ImagePath(false), GetResourcePath(wxT("DataSet1_inactive.png")));
}

} // namespace
