/*
 * Declares the command line to the wxWidgets parser and, after the caller has parsed it, copies
 * the result into plain options. DescribeCommandLine has to run before the parse and
 * ReadCommandLine after it, and both must use the same short names. File parameters go to one of
 * two lists, depending on the download switch.
 */
#include "src/shell/commandline.h"

#include "common.wx/lmxrestext.h"
#include "common.wx/lmxstandardtexts.h"

#include <wx/cmdline.h>

namespace {

const wxChar* const kGroup = wxT("CommandLine");

lmx::ResText g_textSwitchBatch(kGroup, wxT("SwitchBatch"), wxT("Start batch"));
lmx::ResText g_textOptionDownload(kGroup, wxT("OptionDownload"), wxT("Switch to download mode"));
lmx::ResText g_textOptionInterface(kGroup, wxT("OptionInterface"), wxT("Set interface for downloads"));
lmx::ResText g_textOptionLanguage(kGroup, wxT("OptionLanguage"), wxT("Set program language"));
lmx::ResText g_textOptionMmiLanguage(kGroup, wxT("OptionMMILanguage"), wxT("Download MMI language to device"));
lmx::ResText g_textSwitchQuiet(kGroup, wxT("SwitchQuiet"), wxT("No message boxes"));
lmx::ResText g_textSwitchReset(kGroup, wxT("SwitchReset"), wxT("Reset error"));
lmx::ResText g_textOptionExport(kGroup, wxT("OptionExport"), wxT("Export file with device data"));
lmx::ResText g_textOptionUpdate(kGroup, wxT("OptionUpdate"), wxT("Download firmware update"));
lmx::ResText g_textOptionEol(kGroup, wxT("OptionEOL"), wxT("Write EOL data to file"));
lmx::ResText g_textSwitchHelp(kGroup, wxT("SwitchHelp"), wxT("Show the command line parameter"));
lmx::ResText g_textSwitchText(kGroup, wxT("SwitchText"), wxT("Write default texts to file"));
lmx::ResText g_textBatchMode(kGroup, wxT("BatchMode"), wxT("Switch to batch mode"));

// Found leaves the string alone when the option is absent, so an empty result stands for "not
// given". BatchRequest::IsEmpty relies on this.
wxString OptionValue(const wxCmdLineParser& parser, const wxChar* name)
{
    wxString value;
    parser.Found(name, &value);
    return value;
}

} // namespace

wxString GetBatchModeText()
{
    return g_textBatchMode.GetText();
}

// The batch switch itself does not count as work: "-b" alone leaves the request empty.
bool BatchRequest::IsEmpty() const
{
    return !reset && mmiLanguage.empty() && exportFile.empty() && updateFile.empty() && eolFile.empty() &&
           downloadFiles.empty();
}

// The descriptions are fetched during this call and kept by the parser, so the language has to be
// chosen beforehand.
void DescribeCommandLine(wxCmdLineParser& parser)
{
    // "/" would swallow absolute paths.
    parser.SetSwitchChars(wxT("-"));
    parser.AddSwitch(wxT("b"), wxT("batch"), g_textSwitchBatch.GetText());
    // A switch and not an option: it takes no value, and the files to download follow as ordinary
    // parameters.
    parser.AddSwitch(wxT("d"), wxT("download"), g_textOptionDownload.GetText());
    parser.AddOption(wxT("i"), wxT("interface"), g_textOptionInterface.GetText());
    parser.AddOption(wxT("l"), wxT("language"), g_textOptionLanguage.GetText());
    parser.AddOption(wxT("m"), wxT("mmi_language"), g_textOptionMmiLanguage.GetText());
    parser.AddSwitch(wxT("q"), wxT("quiet"), g_textSwitchQuiet.GetText());
    parser.AddSwitch(wxT("r"), wxT("reset"), g_textSwitchReset.GetText());
    parser.AddOption(wxT("x"), wxT("export"), g_textOptionExport.GetText());
    parser.AddOption(wxT("u"), wxT("update"), g_textOptionUpdate.GetText());
    parser.AddOption(wxT("e"), wxT("eol"), g_textOptionEol.GetText());
    // Declared without the parser's help flag, so parsing does not print the usage for it;
    // ReadCommandLine does.
    parser.AddSwitch(wxT("?"), wxT("help"), g_textSwitchHelp.GetText());
    // Optional and multiple together allow no file, one or several.
    parser.AddParam(lmx::stdtext::HelpTextFileOpen.GetText(),
                    wxCMD_LINE_VAL_STRING, wxCMD_LINE_PARAM_OPTIONAL | wxCMD_LINE_PARAM_MULTIPLE);
}

bool ReadCommandLine(wxCmdLineParser& parser, CommandLineOptions& options)
{
    // The reference picks the list once for all parameters. With "-d a b" both names land in
    // downloadFiles and fileArguments stays empty; without "-d" it is the other way round.
    wxArrayString& parameters =
        parser.Found(wxT("d")) ? options.batchRequest.downloadFiles : options.fileArguments;
    for (size_t i = 0; i < parser.GetParamCount(); ++i)
        parameters.Add(parser.GetParam(i));
    // Returns before the other options are copied, so after a false result they still hold what
    // the caller passed in.
    if (parser.Found(wxT("?"))) {
        parser.Usage();
        return false;
    }
    options.batch = parser.Found(wxT("b"));
    options.batchRequest.reset = parser.Found(wxT("r"));
    options.quiet = parser.Found(wxT("q"));
    options.language = OptionValue(parser, wxT("l"));
    options.interfaceOption = OptionValue(parser, wxT("i"));
    options.batchRequest.mmiLanguage = OptionValue(parser, wxT("m"));
    options.batchRequest.exportFile = OptionValue(parser, wxT("x"));
    options.batchRequest.updateFile = OptionValue(parser, wxT("u"));
    options.batchRequest.eolFile = OptionValue(parser, wxT("e"));
    return true;
}
