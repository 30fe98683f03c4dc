/*
 * Checks the texts that the toolkit library registers against a fixed table of expected ones. A
 * shared search walks the global registry for a text with a given type, group and key, starting at
 * a chosen position. One test moves that start forward from hit to hit, which proves order as well
 * as presence and default wording; another searches again behind the first hit to rule out
 * duplicates. The last test leaves the table aside and looks up a button text through the public
 * lookup function, once with a known key and once with an unknown one.
 */
#include "common.wx/lmxrestext.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

namespace {

// One expected text. The first three members together form its identity, which is what the search
// compares; the fourth is checked separately once the text is found. The pointers refer to string
// literals, which live as long as the program, so nothing here is owned or freed.
struct StandardText {
    // One of "Text", "Button", "Menu" or "Error" in the table. The group "Application" occurs with
    // all four of them, so type and group are both needed to place a key.
    const wchar_t* textType;
    // The second part of the identity, written exactly as registered. Rows of one group need not
    // be adjacent: "Application" resumes after the "EditCtrl" rows, because the table follows
    // registration order and is not sorted by group.
    const wchar_t* group;
    // The third part of the identity. Spaces, dots and brackets belong to it, as in "help
    // file.save as" or "file.exit(window)". A button's key has no ampersand although its default
    // text has one: key "Ok" goes with "&Ok".
    const wchar_t* key;
    // Compared as a whole, including the ampersand of a mnemonic, the tab before a shortcut as in
    // "&Open\tCTRL+O", and line breaks. Marks such as $1 are compared literally; nothing is filled
    // in for them here.
    const wchar_t* defaultText;
};

// Every text the toolkit library defines, in the order it registers them.
const StandardText kStandardTexts[] = {
    {wxT("Text"), wxT("LanguageSelectDlg"), wxT("Message"), wxT("Available languages:")},
    {wxT("Text"), wxT("LanguageSelectDlg"), wxT("Title"), wxT("Select language")},
    {wxT("Button"), wxT("Application"), wxT("Ok"), wxT("&Ok")},
    {wxT("Button"), wxT("Application"), wxT("Cancel"), wxT("&Cancel")},
    {wxT("Button"), wxT("Application"), wxT("Apply"), wxT("&Apply")},
    {wxT("Button"), wxT("Application"), wxT("Yes"), wxT("&Yes")},
    {wxT("Button"), wxT("Application"), wxT("No"), wxT("&No")},
    {wxT("Button"), wxT("Application"), wxT("Yes to All"), wxT("&Yes to All")},
    {wxT("Button"), wxT("Application"), wxT("No to All"), wxT("&No to All")},
    {wxT("Button"), wxT("Application"), wxT("Abort"), wxT("&Abort")},
    {wxT("Button"), wxT("Application"), wxT("Retry"), wxT("&Retry")},
    {wxT("Button"), wxT("Application"), wxT("Ignore"), wxT("&Ignore")},
    {wxT("Button"), wxT("Application"), wxT("Close"), wxT("&Close")},
    {wxT("Button"), wxT("Application"), wxT("Next"), wxT("&Next")},
    {wxT("Button"), wxT("Application"), wxT("Back"), wxT("&Back")},
    {wxT("Button"), wxT("Application"), wxT("Finish"), wxT("&Finish")},
    {wxT("Button"), wxT("Application"), wxT("Continue"), wxT("&Continue")},
    {wxT("Button"), wxT("Application"), wxT("Undo"), wxT("&Undo")},
    {wxT("Button"), wxT("Application"), wxT("Save"), wxT("&Save")},
    {wxT("Text"), wxT("Application"), wxT("dlgtitle.warning"), wxT("Warning")},
    {wxT("Text"), wxT("Application"), wxT("dlgtitle.notification"), wxT("Notification")},
    {wxT("Text"), wxT("Application"), wxT("dlgtitle.error"), wxT("Error")},
    {wxT("Text"), wxT("Application"), wxT("message.open"), wxT("Open file")},
    {wxT("Text"), wxT("Application"), wxT("message.save"), wxT("Save file")},
    {wxT("Text"), wxT("Application"), wxT("message.saveAs"), wxT("Save as")},
    {wxT("Menu"), wxT("Application"), wxT("file"), wxT("&File")},
    {wxT("Menu"), wxT("Application"), wxT("file.file"), wxT("Recent &Files")},
    {wxT("Menu"), wxT("Application"), wxT("file.open"), wxT("&Open\tCTRL+O")},
    {wxT("Menu"), wxT("Application"), wxT("help file.open"), wxT("Open file")},
    {wxT("Menu"), wxT("Application"), wxT("help file.open_"), wxT("Open file '$1'")},
    {wxT("Menu"), wxT("Application"), wxT("tool.open"), wxT("Open")},
    {wxT("Menu"), wxT("Application"), wxT("help tool.open"), wxT("Open file")},
    {wxT("Menu"), wxT("Application"), wxT("file.close"), wxT("&Close")},
    {wxT("Menu"), wxT("Application"), wxT("help file.close"), wxT("Close file")},
    {wxT("Menu"), wxT("Application"), wxT("file.close all"), wxT("Close &All")},
    {wxT("Menu"), wxT("Application"), wxT("help file.close all"), wxT("Close all files")},
    {wxT("Menu"), wxT("Application"), wxT("file.new"), wxT("&New\tCTRL+N")},
    {wxT("Menu"), wxT("Application"), wxT("help file.new"), wxT("Create new file")},
    {wxT("Menu"), wxT("Application"), wxT("file.save"), wxT("&Save\tCTRL+S")},
    {wxT("Menu"), wxT("Application"), wxT("help file.save"), wxT("Save file")},
    {wxT("Menu"), wxT("Application"), wxT("tool.save"), wxT("Save")},
    {wxT("Menu"), wxT("Application"), wxT("help tool.save"), wxT("Save file")},
    {wxT("Menu"), wxT("Application"), wxT("file.save as"), wxT("Save &As")},
    {wxT("Menu"), wxT("Application"), wxT("help file.save as"), wxT("Save file as")},
    {wxT("Menu"), wxT("Application"), wxT("file.save oscilloscope data"), wxT("Save &oscilloscope data")},
    {wxT("Menu"), wxT("Application"), wxT("help file.save oscilloscope data"), wxT("Save oscilloscope data.")},
    {wxT("Menu"), wxT("Application"), wxT("file.exit"), wxT("E&xit")},
    {wxT("Menu"), wxT("Application"), wxT("help file.exit"), wxT("Exit program")},
    {wxT("Menu"), wxT("Application"), wxT("file.exit(window)"), wxT("E&xit")},
    {wxT("Menu"), wxT("Application"), wxT("help file.exit(window)"), wxT("Exit and close window")},
    {wxT("Menu"), wxT("Application"), wxT("file.print"), wxT("&Print\tCTRL+P")},
    {wxT("Menu"), wxT("Application"), wxT("help file.print"), wxT("Print file")},
    {wxT("Menu"), wxT("Application"), wxT("file.page setup"), wxT("Page Set&up")},
    {wxT("Menu"), wxT("Application"), wxT("help file.page setup"), wxT("Page setup.")},
    {wxT("Menu"), wxT("Application"), wxT("file.preview"), wxT("Print Pre&view")},
    {wxT("Menu"), wxT("Application"), wxT("help file.preview"), wxT("Show print preview")},
    {wxT("Menu"), wxT("Application"), wxT("edit"), wxT("&Edit")},
    {wxT("Menu"), wxT("Application"), wxT("edit.undo"), wxT("&Undo\tCTRL+Z")},
    {wxT("Menu"), wxT("Application"), wxT("help edit.undo"), wxT("Undo the previous edit operation")},
    {wxT("Menu"), wxT("Application"), wxT("edit.redo"), wxT("&Redo")},
    {wxT("Menu"), wxT("Application"), wxT("help edit.redo"), wxT("Reverse the last undo operation")},
    {wxT("Menu"), wxT("Application"), wxT("edit.cut"), wxT("&Cut\tCTRL+X")},
    {wxT("Menu"), wxT("Application"), wxT("help edit.cut"), wxT("Copy the selection to the clipboard and remove it")},
    {wxT("Menu"), wxT("Application"), wxT("edit.copy"), wxT("C&opy\tCTRL+C")},
    {wxT("Menu"), wxT("Application"), wxT("help edit.copy"), wxT("Copy the selection to the clipboard")},
    {wxT("Menu"), wxT("Application"), wxT("edit.paste"), wxT("&Paste\tCTRL+V")},
    {wxT("Menu"), wxT("Application"), wxT("help edit.paste"), wxT("Paste from the clipboard")},
    {wxT("Menu"), wxT("Application"), wxT("edit.find"), wxT("&Find\tCTRL+F")},
    {wxT("Menu"), wxT("Application"), wxT("help edit.find"), wxT("Find text in the current document")},
    {wxT("Menu"), wxT("Application"), wxT("edit.selectall"), wxT("Select &All\tCTRL+A")},
    {wxT("Menu"), wxT("Application"), wxT("help edit.selectall"), wxT("Select all")},
    {wxT("Menu"), wxT("Application"), wxT("edit.delete"), wxT("&Delete")},
    {wxT("Menu"), wxT("Application"), wxT("help edit.delete"), wxT("Delete the selection in the current document")},
    {wxT("Menu"), wxT("Application"), wxT("edit.replace"), wxT("&Replace\tCTRL+H")},
    {wxT("Menu"), wxT("Application"), wxT("help edit.replace"), wxT("Replace text in the current document")},
    {wxT("Menu"), wxT("Application"), wxT("edit.replace all"), wxT("&Replace All")},
    {wxT("Menu"), wxT("Application"), wxT("help edit.replace all"), wxT("Replace all")},
    {wxT("Menu"), wxT("Application"), wxT("extra"), wxT("&Extra")},
    {wxT("Menu"), wxT("Application"), wxT("extra.language"), wxT("&Language")},
    {wxT("Menu"), wxT("Application"), wxT("help extra.language"), wxT("Select Language")},
    {wxT("Menu"), wxT("Application"), wxT("extra.global settings"), wxT("&Settings")},
    {wxT("Menu"), wxT("Application"), wxT("help extra.global settings"), wxT("Edit global settings")},
    {wxT("Menu"), wxT("Application"), wxT("help"), wxT("&Help")},
    {wxT("Menu"), wxT("Application"), wxT("help.help"), wxT("&Help")},
    {wxT("Menu"), wxT("Application"), wxT("help help.help"), wxT("Open application help")},
    {wxT("Menu"), wxT("Application"), wxT("tool.help"), wxT("Help")},
    {wxT("Menu"), wxT("Application"), wxT("help tool.help"), wxT("Open help")},
    {wxT("Menu"), wxT("Application"), wxT("help.about"), wxT("&About $1")},
    {wxT("Menu"), wxT("Application"), wxT("help help.about"), wxT("About this application")},
    {wxT("Menu"), wxT("Application"), wxT("help.contents"), wxT("&Contents")},
    {wxT("Menu"), wxT("Application"), wxT("help help.contents"), wxT("Contents")},
    {wxT("Menu"), wxT("Application"), wxT("help.index"), wxT("&Index")},
    {wxT("Menu"), wxT("Application"), wxT("help help.index"), wxT("Index")},
    {wxT("Menu"), wxT("Application"), wxT("help.search"), wxT("&Search")},
    {wxT("Menu"), wxT("Application"), wxT("help help.search"), wxT("Search")},
    {wxT("Menu"), wxT("Application"), wxT("help.commands"), wxT("&Commands")},
    {wxT("Menu"), wxT("Application"), wxT("help help.commands"), wxT("Commands")},
    {wxT("Menu"), wxT("Application"), wxT("help.procedures"), wxT("&Procedures")},
    {wxT("Menu"), wxT("Application"), wxT("help help.procedures"), wxT("Procedures")},
    {wxT("Menu"), wxT("Application"), wxT("help.context"), wxT("&Context")},
    {wxT("Menu"), wxT("Application"), wxT("help help.context"), wxT("Context")},
    {wxT("Menu"), wxT("Application"), wxT("help.manuals"), wxT("&Manuals")},
    {wxT("Menu"), wxT("Application"), wxT("help help.manuals"), wxT("manuals")},
    {wxT("Error"), wxT("Application"), wxT("error.nocomport"), wxT("No serial port available!")},
    {wxT("Error"), wxT("Application"), wxT("error.system"), wxT("System error #$1 - '$2'.")},
    {wxT("Error"), wxT("Application"), wxT("error.unknown"), wxT("Internal error.")},
    {wxT("Error"), wxT("Application"), wxT("error.file.notfound"), wxT("E10200 File '$1' not found!")},
    {wxT("Error"), wxT("Application"), wxT("error.file.exists"), wxT("E10201 File '$1' already exists!")},
    {wxT("Error"), wxT("Application"), wxT("error.file.create"), wxT("E10202 Unable to create file '$1'!")},
    {wxT("Error"), wxT("Application"), wxT("error.file.open"), wxT("E10203 Unable to open file '$1'!")},
    {wxT("Error"), wxT("Application"), wxT("error.file.read"), wxT("E10204 Unable to read from file '$1'!")},
    {wxT("Error"), wxT("Application"), wxT("error.file.write"), wxT("E10205 Unable to write to file '$1'!")},
    {wxT("Error"), wxT("Application"), wxT("error.file.format"), wxT("E10206 Invalid format. File = '$1'!")},
    {wxT("Error"), wxT("Application"), wxT("error.file.size"), wxT("E10207 Invalid size. File = '$1'!")},
    {wxT("Error"), wxT("Application"), wxT("error.file.type"), wxT("E10208 Invalid type. File = '$1'!")},
    {wxT("Error"), wxT("Application"), wxT("error.file.header1"), wxT("E10209 Invalid file header. File = '$1'!")},
    {wxT("Error"), wxT("Application"), wxT("error.file.header2"), wxT("E10210 Invalid file header. File = '$1'!")},
    {wxT("Error"), wxT("Application"), wxT("error.file.notafile"), wxT("E10211 Incorrect file system object. '$1' is not a file!")},
    {wxT("Error"), wxT("Application"), wxT("error.file.notadir"), wxT("E10212 Incorrect file system object. '$1' is not a directory!")},
    {wxT("Error"), wxT("Application"), wxT("error.file.remove"), wxT("E10213 Unable to remove file '$1'!")},
    {wxT("Error"), wxT("Application"), wxT("error.conf.write"), wxT("E10214 Unable to write configuration entry '$1'.")},
    {wxT("Error"), wxT("Application"), wxT("error.conf.read"), wxT("E10215 Unable to read configuration entry '$1'.")},
    {wxT("Error"), wxT("Application"), wxT("error.conf.value"), wxT("E10216 Incorrect value of configuration entry '$1'. Value = '$2'.")},
    {wxT("Error"), wxT("Application"), wxT("error.conf.type"), wxT("E10217 Incorrect type of configuration entry '$1'. '$2' expected.")},
    {wxT("Text"), wxT("EditCtrl"), wxT("Minimum"), wxT("Min value = $1")},
    {wxT("Text"), wxT("EditCtrl"), wxT("Maximum"), wxT("Max value = $1")},
    {wxT("Text"), wxT("EditCtrl"), wxT("Tolerable"), wxT("Tolerable value = $1")},
    {wxT("Text"), wxT("EditCtrl"), wxT("MaxLen"), wxT("Max length = $1 characters")},
    {wxT("Text"), wxT("Application"), wxT("Test"), wxT("test,.;")},
    {wxT("Error"), wxT("ReadLanguageFile"), wxT("ErrorResource"), wxT("E10100 No language file '*.$1' for language '$2' found!")},
    {wxT("Error"), wxT("ReadLanguageFile"), wxT("ErrorResourceFormat"), wxT("E10101 Resource description invalid: '$1'!")},
    {wxT("Error"), wxT("ReadLanguageFile"), wxT("ErrorFileNotFound"), wxT("E10102 File '$1' not found!")},
    {wxT("Error"), wxT("ReadLanguageFile"), wxT("ErrorFile"), wxT("Errors in file '$1':\n")},
    {wxT("Error"), wxT("ReadLanguageFile"), wxT("ErrorFields"), wxT("E10103 Format error in line $1: too few fields!")},
    {wxT("Error"), wxT("ReadLanguageFile"), wxT("ErrorTextEntry"), wxT("E10104 Line $1: unknown text entry type='$2', domain='$3', key='$4'!")},
    {wxT("Error"), wxT("ReadLanguageFile"), wxT("ErrorDuplicateEntry"), wxT("E10107 Line $1: duplicate text entry type='$2', domain='$3', key='$4'!")},
    {wxT("Error"), wxT("ReadLanguageFile"), wxT("ErrorMissingEntry"), wxT("E10105 Missing entry type='$1', domain='$2', key='$3'!")},
    {wxT("Error"), wxT("ReadLanguageFile"), wxT("ErrorFileFormat"), wxT("E10106 Format error in line $1: invalid format!")},
    {wxT("Error"), wxT("ReadLanguageFile"), wxT("ErrorFileIndex"), wxT("E10108 Format error in line $1: wrong index '$2'!")},
    {wxT("Error"), wxT("ReadLanguageFile"), wxT("ErrorFileUnknownKey"), wxT("E10109 Format error in line $1: unknown key '$2'!")},
    {wxT("Error"), wxT("ReadLanguageFile"), wxT("ErrorFileDupIndex"), wxT("E10110 Format error in line $1: duplicate index!")},
    {wxT("Error"), wxT("ReadLanguageFile"), wxT("ErrorTextTooLong"), wxT("E10113 Line $1: text too long: key='$2', index '$3'!")},
    {wxT("Error"), wxT("ReadLanguageFile"), wxT("ErrorFileTest"), wxT("E10114 Format error!")},
    {wxT("Error"), wxT("WriteLanguageFile"), wxT("ErrorFileExists"), wxT("E10111 File '$1' already exists!")},
    {wxT("Error"), wxT("WriteLanguageFile"), wxT("ErrorFileOpen"), wxT("E10112 Can not open file '$1'!")},
    {wxT("Text"), wxT("WriteLanguageFile"), wxT("FileWritten"), wxT("Text resources written to file '$1'.")},
};

// Registry position of the first text after `from` with this identity; npos when none.
size_t FindFrom(size_t from, const StandardText& wanted)
{
    // Held by reference, so no list is copied for each search. The position returned is an index
    // into this same registry, and it stays meaningful to the caller only while no entry is
    // inserted or removed before it.
    const std::vector<lmx::ResText*>& registry = lmx::GetResTextRegistry();
    // The entry at the start position is itself examined, so a caller who wants to go on behind a
    // hit must pass that hit's position plus one. A start equal to the registry's size is allowed:
    // the loop does not run and the result is npos.
    for (size_t i = from; i < registry.size(); ++i) {
        const lmx::ResText* text = registry[i];
        // All three parts must match. The default text is left out on purpose of the search: a
        // text whose wording has changed is still found, and the caller can then report the wrong
        // wording instead of a missing text.
        if (text->GetTextType() == wanted.textType && text->GetGroup() == wanted.group && text->GetKey() == wanted.key)
            return i;
    }
    // The largest value of size_t, which can't be a valid index. Callers must test for it before
    // they index the registry with the result or add one to it.
    return std::string::npos;
}

} // namespace

// The table has to appear in the registry as a subsequence: further texts may stand between two
// expected ones, but two rows in swapped order fail. A new row therefore has to go into the table
// at the place that matches its registration.
TEST(StandardTexts, EveryTextIsRegisteredInOrderWithItsDefault)
{
    // The first registry position not yet passed. It carries over from row to row and only grows,
    // which is what turns a plain search into a check of the order.
    size_t position = 0;
    for (const StandardText& wanted : kStandardTexts) {
        // Adds the key to each failure message of this pass, since the assertions below would
        // otherwise not tell which row failed. The temporary string lives until the end of this
        // statement, and the trace keeps its own copy of the characters.
        SCOPED_TRACE(wxString(wanted.key).utf8_str().data());
        const size_t found = FindFrom(position, wanted);
        // Ends the test at the first text not found, because npos must not be used as an index
        // below. A text registered earlier than its predecessor in the table also ends up here, as
        // the search no longer looks at the positions already passed.
        ASSERT_NE(found, std::string::npos) << "missing or out of order";
        // A wrong wording is recorded without ending the test, so one run lists every differing
        // default up to the first missing text.
        EXPECT_EQ(lmx::GetResTextRegistry()[found]->GetDefaultText(), wanted.defaultText);
        // Steps behind the hit so that the same entry can't serve two rows. With a hit at 4 the
        // next search starts at 5; if the next text stands at 3, it is not found.
        position = found + 1;
    }
}

// Covers the identities in the table only; a duplicate among other registered texts is not noticed
// here. The order test can't see duplicates either, since it takes the first match and passes over
// whatever lies between two hits.
TEST(StandardTexts, IdentitiesAreUnique)
{
    for (const StandardText& wanted : kStandardTexts) {
        // Starts at 0 for every row, so this test does not depend on the order of the table.
        const size_t first = FindFrom(0, wanted);
        // Without this stop a missing text would pass as unique: npos plus one wraps round to 0,
        // and the second search would again find nothing.
        ASSERT_NE(first, std::string::npos);
        // A text found at 5 is searched for again from 6, and a second one at 40 would make this
        // fail. If the first hit is the last entry, the search starts at the registry's size and
        // returns npos as expected.
        EXPECT_EQ(FindFrom(first + 1, wanted), std::string::npos) << wxString(wanted.key).utf8_str().data();
    }
}

// The key given to the lookup is taken as it stands: an ampersand in it is not stripped, so code
// that passes a button's label instead of its key does not get the button's text.
TEST(StandardTexts, ButtonsAreAddressedWithoutTheirMnemonic)
{
    EXPECT_EQ(lmx::GetResourceText(wxT("Button"), wxT("Application"), wxT("Ok")), wxT("&Ok"));
    // No text has the key "&Ok", so the lookup is expected to answer with the type, group and key
    // it was given, joined by vertical bars. That makes an unknown key visible in place of the
    // text.
    EXPECT_EQ(lmx::GetResourceText(wxT("Button"), wxT("Application"), wxT("&Ok")), wxT("Button|Application|&Ok"));
}
