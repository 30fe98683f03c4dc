/*
 * Tests texts that register themselves under a type, a group and a key, and can then be
 * translated, filled in and looked up, along with helpers for XML and resource paths. The global
 * texts register during construction, so look-ups find them from the first test on, and a
 * destroyed text leaves the registry. The tests share this registry and the resources folder
 * setting; the translation and folder tests put back what they change.
 */
#include "common.wx/lmxrestext.h"
#include "common.wx/lmxstandardtexts.h"

#include <wx/filename.h>
#include <wx/stdpaths.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Texts are global objects that stay registered for the whole run, as in the program.
lmx::ResText g_placeholders(wxT("ResTextTest"), wxT("placeholders"), wxT("$1/$2"));
// $10 is here to show that it is taken as $1 followed by a 0.
lmx::ResText g_repeated(wxT("ResTextTest"), wxT("repeated"), wxT("$1 $1 $3 $10"));
// Every ampersand drops out of the key, the doubled one too, which leaves "Status".
lmx::ResTextStatus g_status(wxT("ResTextTest"), wxT("&&St&atus"), wxT("ready"));
lmx::ResText g_translated(wxT("ResTextTest"), wxT("translated"), wxT("default"));
// Shares group and key with g_status, so only the type tells the two apart in a look-up.
lmx::ResText g_sameKeyAsStatus(wxT("ResTextTest"), wxT("Status"), wxT("plain text"));
lmx::ResText g_emptyGroup(wxT(""), wxT("key"), wxT("found with an empty group"));
lmx::ResText g_pipedGroup(wxT("a|b"), wxT("c"), wxT("group holds a bar"));

} // namespace

TEST(ResText, KindsReportTheirTextType)
{
    // Assigning to pointers of the specific classes checks at compile time which class each
    // standard text has; the loop then checks the type name it reports.
    lmx::ResTextError* error = &lmx::stdtext::ReadLangErrorFields;
    lmx::ResTextMenu* menu = &lmx::stdtext::MenuFileExit;
    lmx::ResTextButton* button = &lmx::stdtext::ButtonCancel;
    const struct {
        const lmx::ResText* text;
        const wchar_t* type;
    } cases[] = {
        {&g_placeholders, L"Text"}, {error, L"Error"}, {menu, L"Menu"}, {button, L"Button"}, {&g_status, L"Status"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.text->GetTextType(), c.type);
}

TEST(ResText, AmpersandsLeaveTheKeyButNotTheDefault)
{
    EXPECT_EQ(g_status.GetKey(), wxT("Status"));
    EXPECT_EQ(lmx::stdtext::ButtonYesToAll.GetKey(), wxT("Yes to All"));
    EXPECT_EQ(lmx::stdtext::ButtonCancel.GetText(), wxT("&Cancel"));
    EXPECT_EQ(lmx::stdtext::MenuFileExit.GetKey(), wxT("file.exit"));
}

TEST(ResText, TranslationReplacesTheDefaultUntilEmptied)
{
    EXPECT_EQ(g_translated.GetText(), wxT("default"));
    g_translated.SetTranslation(wxT("Vorgabe"));
    EXPECT_EQ(g_translated.GetText(), wxT("Vorgabe"));
    // The translation has no placeholder, so the argument is dropped.
    EXPECT_EQ(g_translated.Format(wxT("x")), wxT("Vorgabe"));
    // An empty translation counts as none, which also returns the shared global to its starting
    // state.
    g_translated.SetTranslation(wxEmptyString);
    EXPECT_EQ(g_translated.GetText(), wxT("default"));
}

TEST(ResText, FormatFillsEachPlaceholderInTurn)
{
    // Placeholders are replaced one after another over the whole text, inserted parts included: $1
    // gives "a$2b/$2", then $2 gives "aXb/X". An argument that contains its own placeholder is not
    // expanded again, as the next line shows.
    EXPECT_EQ(g_placeholders.Format(wxT("a$2b"), wxT("X")), wxT("aXb/X"));
    EXPECT_EQ(g_placeholders.Format(wxT("$1")), wxT("$1/$2"));
    EXPECT_EQ(g_repeated.Format(wxT("x")), wxT("x x $3 x0"));
    EXPECT_EQ(g_repeated.Format(wxT("x"), wxT("y")), wxT("x x $3 x0"));
    EXPECT_EQ(g_repeated.Format(wxT("x"), wxT("y"), wxT("z")), wxT("x x z x0"));
    // "$4/$2" becomes "$4/2" with the second argument, the third finds nothing, and the fourth
    // gives "four/2".
    EXPECT_EQ(g_placeholders.Format(wxT("$4"), wxT("2"), wxT("3"), wxT("four")), wxT("four/2"));
    EXPECT_EQ(lmx::stdtext::ReadLangErrorFields.Format(wxT("7")), wxT("E10103 Format error in line 7: too few fields!"));
}

TEST(ResText, ResourceTextIsFoundByTypeGroupAndStoredKey)
{
    EXPECT_EQ(lmx::GetResourceText(wxT("Status"), wxT("ResTextTest"), wxT("Status")), wxT("ready"));
    EXPECT_EQ(lmx::GetResourceText(wxT("Text"), wxT("ResTextTest"), wxT("Status")), wxT("plain text"));
    // The type is compared with case. A look-up that fails returns the three parts joined by bars.
    EXPECT_EQ(lmx::GetResourceText(wxT("status"), wxT("ResTextTest"), wxT("Status")), wxT("status|ResTextTest|Status"));
}

// A text held by a window or a fixture goes before the program ends: a
// look-up after it meets only the texts that are still there.
TEST(ResText, ATextThatWentIsNoLongerFound)
{
    auto held = std::make_unique<lmx::ResText>(wxT("ResTextTest"), wxT("held"), wxT("while it lives"));
    EXPECT_EQ(lmx::GetResourceText(wxT("Text"), wxT("ResTextTest"), wxT("held")), wxT("while it lives"));
    // Kept only to compare addresses; it must not be dereferenced once held is reset.
    const lmx::ResText* gone = held.get();
    held.reset();
    const std::vector<lmx::ResText*>& registry = lmx::GetResTextRegistry();
    // Stops the test on failure, because the look-ups below would otherwise walk over a pointer to
    // a deleted text.
    ASSERT_EQ(std::count(registry.begin(), registry.end(), gone), 0);
    EXPECT_EQ(lmx::GetResourceText(wxT("Text"), wxT("ResTextTest"), wxT("held")), wxT("Text|ResTextTest|held"));
    EXPECT_EQ(lmx::GetResourceText(wxT("Status"), wxT("ResTextTest"), wxT("Status")), wxT("ready"));
}

TEST(ResText, ResourceReferencesResolve)
{
    // The prefix must match in case and have something after it, or the input comes back
    // unchanged. The type ends at the first bar and the key starts after the last, so "Text|a|b|c"
    // means group "a|b" and key "c". With one bar the group is empty, and with none the single
    // word serves as type and key. A name that is not found comes back without the prefix.
    const struct {
        const wchar_t* input;
        const wchar_t* expected;
    } cases[] = {
        {L"resource:Menu|Application|file.exit", L"E&xit"},
        {L"resource:Status|ResTextTest|Status", L"ready"},
        {L"resource:", L"resource:"},
        {L"resource", L"resource"},
        {L"Resource:Menu|Application|file.exit", L"Resource:Menu|Application|file.exit"},
        {L"plain text", L"plain text"},
        {L"resource:Text|key", L"found with an empty group"},
        {L"resource:Text|nokey", L"Text||nokey"},
        {L"resource:Menu", L"Menu||Menu"},
        {L"resource:Text|a|b|c", L"group holds a bar"},
        {L"resource:Text|ResTextTest|translated:x", L"Text|ResTextTest|translated:x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lmx::ResolveResourceText(c.input), c.expected) << wxString(c.input).utf8_str().data();
}

TEST(ResText, DynamicTextsAreFoundByTheKeyAsPassed)
{
    EXPECT_EQ(lmx::FindDynamicResText(wxT("Custom"), wxT("k&ey")), nullptr);
    lmx::ResText* created = lmx::GetDynamicResText(wxT("Custom"), wxT("k&ey"), wxT("custom default"));
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->GetKey(), wxT("key"));
    EXPECT_EQ(created->GetTextType(), wxT("Text"));
    EXPECT_EQ(lmx::GetResourceText(wxT("Text"), wxT("Custom"), wxT("key")), wxT("custom default"));
    // The search compares with the stored key, so the "&" form creates a second text.
    EXPECT_EQ(lmx::FindDynamicResText(wxT("Custom"), wxT("key")), created);
    EXPECT_EQ(lmx::GetDynamicResText(wxT("Custom"), wxT("key"), wxT("other")), created);
    EXPECT_NE(lmx::GetDynamicResText(wxT("Custom"), wxT("k&ey"), wxT("again")), created);
}

TEST(ResText, EscapeXml)
{
    // The ampersands of the new entities must not be escaped in turn, or "<" would end as
    // "&amp;lt;".
    EXPECT_EQ(lmx::EscapeXml(wxT("a<b & c>d")), wxT("a&lt;b &amp; c&gt;d"));
    EXPECT_EQ(lmx::EscapeXml(wxT("a\tb\nc")), wxT("a&#09;b&#10;c"));
    // Input that is already escaped is escaped once more, and quotes stay as they are.
    EXPECT_EQ(lmx::EscapeXml(wxT("&gt; \"'")), wxT("&amp;gt; \"'"));
}

TEST(ResText, ResourcesFolderLiesBesideTheProgram)
{
    const wxString programDir = wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetPath();
    EXPECT_EQ(lmx::GetResourcesDir(), programDir + wxT("/resources"));
    EXPECT_EQ(lmx::GetResourceFilePath(wxT("app.ico")), programDir + wxT("/resources/app.ico"));

    // The trailing slash is dropped, so joining a file name gives exactly one separator.
    lmx::SetResourcesDir(wxT("/tmp/elsewhere/"));
    EXPECT_EQ(lmx::GetResourcesDir(), wxT("/tmp/elsewhere"));
    EXPECT_EQ(lmx::GetResourceFilePath(wxT("text.csv")), wxT("/tmp/elsewhere/text.csv"));
    // An empty folder restores the default, which also keeps the changed path from reaching later
    // tests.
    lmx::SetResourcesDir(wxEmptyString);
    EXPECT_EQ(lmx::GetResourcesDir(), programDir + wxT("/resources"));
}

TEST(ResText, InstalledProgramFolderIsNamedOnlyForAProgramInABinFolder)
{
    struct Case {
        const wchar_t* program;
        const wchar_t* kind;
        const wchar_t* folder;
    };
    // The last folder must be exactly "bin"; "binaries" does not count. It is replaced by the
    // kind, and the program's name is added: "/usr/bin/x" with "lib" gives "/usr/lib/x". With
    // "/bin" the result starts at the root, and elsewhere it is empty.
    const Case cases[] = {
        {L"/opt/tool/bin/dravonpc", L"share", L"/opt/tool/share/dravonpc"},
        {L"/usr/bin/dravonpc", L"lib", L"/usr/lib/dravonpc"},
        {L"/bin/dravonpc", L"lib", L"/lib/dravonpc"},
        {L"/home/user/build/dravonpc", L"lib", L""},
        {L"/home/user/binaries/dravonpc", L"share", L""},
        {L"/dravonpc", L"share", L""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lmx::GetInstalledProgramFolder(c.program, c.kind), wxString(c.folder)) << c.program;
}
