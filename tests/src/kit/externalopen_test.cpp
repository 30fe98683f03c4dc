/*
 * Checks which web addresses and files are passed on to the desktop's xdg-open, and in what form.
 * The fixture puts a recording launcher in place of the real one, so that OpenWebAddress and
 * OpenFile run in full without starting a program.
 */
#include "src/kit/externalopen.h"

#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

namespace {

// Records what would be started instead of starting it.
class ExternalOpenTest : public testing::Test {
protected:
    // The launcher captures this fixture, so the destructor has to take it out again before the
    // fixture goes.
    ExternalOpenTest()
    {
        external::SetLauncher([this](const std::vector<wxString>& arguments) {
            started.push_back(arguments);
            return true;
        });
    }
    ~ExternalOpenTest() override { external::SetLauncher({}); }

    std::vector<std::vector<wxString>> started;
};

TEST_F(ExternalOpenTest, OnlyHttpAndHttpsAddressesReachTheBrowser)
{
    // The scheme decides, in upper or lower case; text without one is refused, and so is text that
    // looks like an option. The space in the second address must stay inside a single argument.
    struct Row {
        const wchar_t* address;
        bool opens;
    };
    const Row rows[] = {
        {L"http://vendor.example", true},   {L"HTTPS://vendor.example/a b", true},
        {L"file:///etc/passwd", false},     {L"javascript:alert(1)", false},
        {L"-e touch /tmp/x", false},        {L"", false},
        {L"vendor.example", false},         {L"ftp://vendor.example", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.address);
        started.clear();
        EXPECT_EQ(external::OpenWebAddress(row.address), row.opens);
        EXPECT_EQ(started.size(), row.opens ? 1u : 0u);
        if (row.opens) {
            EXPECT_EQ(started[0], (std::vector<wxString>{wxT("xdg-open"), wxString(row.address)}));
        }
    }
}

TEST_F(ExternalOpenTest, AFileOpensByItsFullPathAndOnlyWhenItExists)
{
    lmtest::TempDir dir;
    // The space and the semicolon would split this name if a shell read it.
    const std::string manual = dir.File("manual; rm -rf x.pdf");
    ASSERT_TRUE(lmtest::WriteFileBytes(manual, "%PDF"));
    EXPECT_TRUE(external::OpenFile(wxString(manual)));
    // The name travels as one argument, never through a shell.
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0], (std::vector<wxString>{wxT("xdg-open"), wxString(manual)}));

    started.clear();
    // A missing file and a bare name both return false, and neither may reach the launcher.
    EXPECT_FALSE(external::OpenFile(wxString(dir.File("missing.pdf"))));
    EXPECT_FALSE(external::OpenFile(wxT("manual.pdf")));
    EXPECT_TRUE(started.empty());
}

} // namespace
