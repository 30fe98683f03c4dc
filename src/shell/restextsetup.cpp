/*
 * Defines the installer's texts as objects at namespace scope, so their constructors run during
 * static initialisation without a call from other code. Each object hands three strings to the
 * base constructor, the last being the text itself, and reports the type "Setup" through the one
 * override. Nothing here refers to the objects by name: constructing them is their whole use.
 */
#include "src/shell/restextsetup.h"

wxString ResTextSetup::GetTextType() const
{
    return wxT("Setup");
}

namespace {

// "{#extension}" is filled by the installer and stays in every translation.
ResTextSetup g_setupName(wxT("CustomMessages"), wxT("name"), wxT("english"));
ResTextSetup g_setupKey(wxT("CustomMessages"), wxT("key"), wxT("en"));
ResTextSetup g_setupTasksGroupIcons(wxT("CustomMessages"), wxT("tasks_group_icons"), wxT("Icons"));
ResTextSetup g_setupTasksStartMenu(wxT("CustomMessages"), wxT("tasks_startMenu"), wxT("Create start menu"));
ResTextSetup g_setupTasksDesktop(wxT("CustomMessages"), wxT("tasks_desktop"), wxT("Create a desktop icon"));
ResTextSetup g_setupTasksGroupAssoc(wxT("CustomMessages"), wxT("tasks_group_assoc"), wxT("Associations"));
// With the extension "abc" the text reads "Associate .abc* files"; the dot and the star stand
// outside the placeholder.
ResTextSetup g_setupTasksAssoc(wxT("CustomMessages"), wxT("tasks_assoc"), wxT("Associate .{#extension}* files"));
ResTextSetup g_setupTasksGroupFiles(wxT("CustomMessages"), wxT("tasks_group_files"), wxT("Files"));
ResTextSetup g_setupTasksSampleFiles(wxT("CustomMessages"), wxT("tasks_sampleFiles"), wxT("Copy sample files"));
ResTextSetup g_setupTasksGroupDriver(wxT("CustomMessages"), wxT("tasks_group_driver"), wxT("Driver"));
ResTextSetup g_setupTasksDriver(wxT("CustomMessages"), wxT("tasks_driver"), wxT("Install CP210x VCP driver for USB-RS485 converter"));
ResTextSetup g_setupFileName(wxT("CustomMessages"), wxT("fileName"), wxT("file"));
ResTextSetup g_setupFileNameMotor(wxT("CustomMessages"), wxT("fileName_motor"), wxT("motor file"));
ResTextSetup g_setupFileNameDownload(wxT("CustomMessages"), wxT("fileName_download"), wxT("parameter download file"));
ResTextSetup g_setupFileNameScope(wxT("CustomMessages"), wxT("fileName_scope"), wxT("oscilloscope file"));

} // namespace
