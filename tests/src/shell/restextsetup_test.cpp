/*
 * Looks up the installer's texts by key, all under the same two names, Setup and CustomMessages,
 * and compares each with its exact English wording.
 */
#include "src/shell/restextsetup.h"

#include <gtest/gtest.h>

TEST(InstallerTexts, AreRegisteredAsSetupTexts)
{
    // The row for tasks_assoc expects {#extension} literally, so the lookup has to hand the
    // placeholder back unexpanded.
    const struct {
        const wchar_t* key;
        const wchar_t* text;
    } cases[] = {
        {L"name", L"english"},
        {L"key", L"en"},
        {L"tasks_group_icons", L"Icons"},
        {L"tasks_startMenu", L"Create start menu"},
        {L"tasks_desktop", L"Create a desktop icon"},
        {L"tasks_group_assoc", L"Associations"},
        {L"tasks_assoc", L"Associate .{#extension}* files"},
        {L"tasks_group_files", L"Files"},
        {L"tasks_sampleFiles", L"Copy sample files"},
        {L"tasks_group_driver", L"Driver"},
        {L"tasks_driver", L"Install CP210x VCP driver for USB-RS485 converter"},
        {L"fileName", L"file"},
        {L"fileName_motor", L"motor file"},
        {L"fileName_download", L"parameter download file"},
        {L"fileName_scope", L"oscilloscope file"},
    };
    // A mismatch does not end the loop, so one run reports every row that differs.
    for (const auto& c : cases)
        EXPECT_EQ(lmx::GetResourceText(wxT("Setup"), wxT("CustomMessages"), c.key), c.text);
}
