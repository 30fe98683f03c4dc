// Cockpit screen files as outside input: names stay inside their folder,
// numbers are checked, and a malformed file gives a clear error.
#include "src/cockpit/schematicfile.h"
#include "src/kit/datapath.h"
#include "tests/support/tempdir.h"

#include <wx/filename.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

using lmtest::TempDir;

wxString Path(const TempDir& dir, const std::string& name = std::string())
{
    return name.empty() ? wxString(dir.Path()) : wxString(dir.File(name));
}

// The results follow from 20 pixels taken off the host's width and height, the smaller of the two
// ratios, and a cut down to tenths before the limits apply. Host 800 x 600 with picture 1000 x 600
// gives 780 / 1000 = 0.78 against 580 / 600 = 0.96, so 0.7; at 1200 x 320 the height decides with
// 300 / 600 = 0.5. The maximum is applied last, so limits of 1.5 and 1.2 end at 1.2. A width of
// 819 leaves 799 / 1000, still 0.7.
TEST(SchematicScale, FitsThePictureByTenthsWithinTheLimits)
{
    struct Case {
        const char* name;
        wxSize host;
        wxSize picture;
        double minScale;
        double maxScale;
        bool fixed;
        double expected;
    };
    const Case cases[] = {
        {"width decides, rounded down to a tenth", {800, 600}, {1000, 600}, 0.5, 2.0, false, 0.7},
        {"raised to the minimum", {800, 600}, {1000, 600}, 0.8, 2.0, false, 0.8},
        {"lowered to the maximum", {3000, 2000}, {500, 300}, 0.5, 2.0, false, 2.0},
        {"height decides", {1200, 320}, {1000, 600}, 0.3, 2.0, false, 0.5},
        {"a fixed scale is 1.0", {800, 600}, {1000, 600}, 0.5, 2.0, true, 1.0},
        {"no room left after the margin", {20, 600}, {1000, 600}, 0.5, 2.0, false, 0.0},
        {"an empty picture", {800, 600}, {0, 600}, 0.5, 2.0, false, 0.0},
        {"a minimum above the maximum gives the maximum", {800, 600}, {1000, 600}, 1.5, 1.2, false, 1.2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(schematic::FitScale(c.host, c.picture, c.minScale, c.maxScale, c.fixed), c.expected);
    }
    // Host sizes within one tenth give exactly the same scale, so the panel does not rescale.
    EXPECT_EQ(schematic::FitScale({800, 600}, {1000, 600}, 0.5, 2.0, false),
              schematic::FitScale({819, 600}, {1000, 600}, 0.5, 2.0, false));
}

TEST(SchematicScale, LimitsFromTheFileAreFinitePositiveAndBounded)
{
    struct Case {
        const char* text;
        double expected;
    };
    // The 0.5 passed below comes back when the text is no usable number: blanks around it are
    // accepted, a decimal comma is not, and zero, negative, nan and inf are refused. Finite values
    // beyond the range move to the nearer bound instead, so 1e300 gives the highest scale while
    // inf gives 0.5.
    const Case cases[] = {
        {"0.8", 0.8},
        {" 1.25 ", 1.25},
        {"", 0.5},
        {"abc", 0.5},
        {"0,8", 0.5},
        {"nan", 0.5},
        {"inf", 0.5},
        {"-1", 0.5},
        {"0", 0.5},
        {"1e300", schematic::kHighestScale},
        {"1e-300", schematic::kLowestScale},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(schematic::ReadScaleLimit(c.text, 0.5), c.expected);
    }
}

TEST(SchematicScale, ScaledPicturesAreNeverEmptyNorUnbounded)
{
    EXPECT_EQ(schematic::ScaledPictureSize({1000, 600}, 0.7), wxSize(700, 420));
    EXPECT_EQ(schematic::ScaledPictureSize({200, 100}, 0.5), wxSize(100, 50));
    // 0.15 x 0.1 pixels would be an empty bitmap, so a side is at least 1. The upper bound works
    // on each side alone: 100000 * 10 is cut to kLargestSide while the height stays 10 * 10 = 100.
    EXPECT_EQ(schematic::ScaledPictureSize({3, 2}, 0.05), wxSize(1, 1));
    EXPECT_EQ(schematic::ScaledPictureSize({100000, 10}, 10.0), wxSize(schematic::kLargestSide, 100));
    EXPECT_EQ(schematic::ScaledPictureSize({10, 10}, std::nan("")), wxSize(1, 1));
    EXPECT_DOUBLE_EQ(schematic::BoundScale(std::numeric_limits<double>::infinity(), 1.0), 1.0);
    EXPECT_DOUBLE_EQ(schematic::BoundScale(-0.5, 1.0), 1.0);
    EXPECT_DOUBLE_EQ(schematic::BoundScale(0.5, 1.0), 0.5);
}

class SchematicFolder : public testing::Test {
protected:
    SchematicFolder()
    {
        wxFileName::Mkdir(Path(dir, "sub"));
        // The content does not matter, since the lookups go by name. Motor.PNG has capitals in
        // name and extension, plate exists as jpg alone, and both exists in two formats to show
        // which one is taken first.
        for (const char* name : {"sub/Motor.PNG", "sub/plate.jpg", "sub/both.png", "sub/both.jpg", "top.xml"})
            lmtest::WriteFileBytes(dir.File(name), "x");
    }
    TempDir dir;
};

TEST_F(SchematicFolder, NamesFromDataStayInsideTheirFolder)
{
    struct Case {
        const char* name;
        const char* expected; // relative to the folder; null: refused
    };
    // A backslash counts as a separator and case is ignored, but the result has the spelling found
    // on the disk. A file that does not exist still gives its path; an empty result means a
    // refused name, so the two can be told apart.
    const Case cases[] = {
        {"sub/Motor.PNG", "sub/Motor.PNG"},
        {"sub\\Motor.PNG", "sub/Motor.PNG"},
        {"SUB/motor.png", "sub/Motor.PNG"},
        {"sub/missing.png", "sub/missing.png"},
        {"../top.xml", nullptr},
        {"sub/../../top.xml", nullptr},
        {"..\\top.xml", nullptr},
        {"/etc/passwd", nullptr},
        {"\\etc\\passwd", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const wxString found = FindPathInside(Path(dir), c.name);
        if (!c.expected) {
            EXPECT_TRUE(found.empty()) << found;
        } else {
            EXPECT_EQ(found, Path(dir, c.expected));
        }
    }
}

TEST_F(SchematicFolder, APictureWithoutExtensionIsTriedAsPngThenJpg)
{
    const wxString folder = Path(dir, "sub");
    EXPECT_EQ(schematic::FindPicture(folder, "both"), Path(dir, "sub/both.png"));
    EXPECT_EQ(schematic::FindPicture(folder, "plate"), Path(dir, "sub/plate.jpg"));
    EXPECT_EQ(schematic::FindPicture(folder, "motor"), Path(dir, "sub/Motor.PNG"));
    // With neither extension found, the path comes back as it was asked for, so a missing picture
    // differs from a refused one.
    EXPECT_EQ(schematic::FindPicture(folder, "nothing"), Path(dir, "sub/nothing"));
    EXPECT_TRUE(schematic::FindPicture(folder, "../top").empty());
}

TEST_F(SchematicFolder, TheLanguageVariantBesideAScreenIsPreferred)
{
    lmtest::WriteFileBytes(dir.File("sub/cockpit.xml"), "x");
    // The variant is looked for anew on each call: the plain file is the answer until
    // cockpit.de_DE.xml exists, and that variant is not taken for en_US.
    EXPECT_EQ(schematic::FindScreenFile(Path(dir), "sub/cockpit.xml", "de_DE"), Path(dir, "sub/cockpit.xml"));
    lmtest::WriteFileBytes(dir.File("sub/cockpit.de_DE.xml"), "x");
    EXPECT_EQ(schematic::FindScreenFile(Path(dir), "sub/cockpit.xml", "de_DE"), Path(dir, "sub/cockpit.de_DE.xml"));
    EXPECT_EQ(schematic::FindScreenFile(Path(dir), "sub/cockpit.xml", "en_US"), Path(dir, "sub/cockpit.xml"));
    EXPECT_TRUE(schematic::FindScreenFile(Path(dir), "../cockpit.xml", "de_DE").empty());
}

class SchematicReader : public testing::Test {
protected:
    // Each call overwrites the same screen.xml in the test's folder, against which picture names
    // are then resolved.
    schematic::Screen Read(const std::string& text)
    {
        lmtest::WriteFileBytes(dir.File("screen.xml"), text);
        return schematic::ReadScreenFile(Path(dir, "screen.xml"));
    }
    TempDir dir;
};

TEST_F(SchematicReader, MalformedFilesGiveTheParserErrorAndNothingElse)
{
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"empty file", ""},
        {"another root", "<screen><description name='a'/></screen>"},
        {"unclosed quote", "<schematic><description name='a></schematic>"},
        {"no tag at all", "just text"},
        {"nesting beyond the bound", std::string(2000, '<') + "schematic"},
        {"deeply nested elements", [] {
             // Built by a loop in place: 1100 levels, none of them closed. This and the 2000
             // brackets above have to end in an error instead of using up the stack.
             std::string text = "<schematic>";
             for (int i = 0; i < 1100; ++i)
                 text += "<a>";
             return text;
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const schematic::Screen screen = Read(c.text);
        EXPECT_FALSE(screen.IsParsed());
        EXPECT_FALSE(screen.IsComplete());
        EXPECT_TRUE(screen.controls.empty());
    }
    const schematic::Screen missing = schematic::ReadScreenFile(Path(dir, "none.xml"));
    EXPECT_FALSE(missing.IsParsed());
    const wxString text = schematic::FormatParseError(wxT("/x/none.xml"), missing.results);
    EXPECT_TRUE(text.StartsWith(wxT("E1001 Error in line 0, column 0 in XML-File '/x/none.xml':\n'"))) << text;
}

TEST_F(SchematicReader, AScreenWithoutDescriptionOrBackgroundIsEmpty)
{
    // The file is well-formed, so IsParsed and IsComplete differ here. The control it contains is
    // dropped, so an incomplete screen leaves nothing to build.
    const schematic::Screen noDescription = Read("<schematic><background src='a.png'/><control type='Text'/></schematic>");
    EXPECT_TRUE(noDescription.IsParsed());
    EXPECT_FALSE(noDescription.hasDescription);
    EXPECT_FALSE(noDescription.IsComplete());
    EXPECT_TRUE(noDescription.controls.empty());

    const schematic::Screen noBackground = Read("<schematic><description name='Plant'/><control type='Text'/></schematic>");
    EXPECT_EQ(noBackground.name, wxT("Plant"));
    EXPECT_FALSE(noBackground.IsComplete());
    EXPECT_TRUE(noBackground.controls.empty());
}

TEST_F(SchematicReader, ReadsBackgroundAndControlsInFileOrder)
{
    // Element and attribute names are matched in any case. Of the two backgrounds the first
    // counts: scaling stays automatic and the picture is sub/pic, not other.png. The unknown
    // element is passed over, which leaves two controls, and maxscale='nan' falls back to the
    // default.
    const schematic::Screen screen = Read(
        "<SCHEMATIC><Description name='Plant'/>"
        "<background SRC='sub\\pic' Scaling='auto' minscale='0.8' maxscale='nan'/>"
        "<background src='other.png' scaling='no'/>"
        "<control type='Image' x='10' y='20' src='a' Background='#FF0000'/>"
        "<other type='Text'/>"
        "<CONTROL Type='Text' label='hi' quietfail='1'/></SCHEMATIC>");
    ASSERT_TRUE(screen.IsComplete());
    EXPECT_EQ(screen.name, wxT("Plant"));
    EXPECT_TRUE(screen.autoScale);
    EXPECT_DOUBLE_EQ(screen.minScale, 0.8);
    EXPECT_DOUBLE_EQ(screen.maxScale, schematic::kDefaultMaxScale);
    EXPECT_EQ(screen.picturePath, Path(dir, "sub/pic"));
    ASSERT_EQ(screen.controls.size(), 2u);

    const schematic::Control& image = screen.controls[0];
    EXPECT_EQ(image.type, wxT("Image"));
    EXPECT_EQ(image.position, wxPoint(10, 20));
    EXPECT_FALSE(image.quietFail);
    // type and x stay among the attributes beside the fields read from them, and basepath holds
    // the path of the screen file itself, not of its folder.
    EXPECT_EQ(image.attributes.GetString(wxT("type"), wxString()), wxT("Image"));
    EXPECT_EQ(image.attributes.GetString(wxT("x"), wxString()), wxT("10"));
    EXPECT_EQ(image.attributes.GetString(wxT("basepath"), wxString()), Path(dir, "screen.xml"));
    // The default background comes first, so that the file's own, under its name as written, is kept beside it.
    EXPECT_EQ(image.attributes.GetString(wxT("background"), wxString()), wxT("transparent"));
    EXPECT_EQ(image.attributes.GetString(wxT("Background"), wxString()), wxT("#FF0000"));

    const schematic::Control& text = screen.controls[1];
    EXPECT_EQ(text.type, wxT("Text"));
    EXPECT_EQ(text.position, wxPoint(-1, -1));
    EXPECT_TRUE(text.quietFail);
}

TEST_F(SchematicReader, APictureNameThatLeavesTheFolderIsRefused)
{
    const schematic::Screen screen =
        Read("<schematic><description name='a'/><background src='../../etc/secret.png'/></schematic>");
    // A refused picture does not make the screen incomplete, so a caller has to look at
    // picturePath as well.
    ASSERT_TRUE(screen.IsComplete());
    EXPECT_TRUE(screen.picturePath.empty());
}

} // namespace
