// The command line of the program: switches and options after "-" or "--",
// file and port arguments, and the batch work they ask for.
#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

class wxCmdLineParser;

// The batch work of the command line; the main frame carries it out.
struct BatchRequest {
    bool reset = false;
    wxString mmiLanguage;
    wxString exportFile;
    wxString updateFile;
    wxString eolFile;
    wxArrayString downloadFiles;

    bool IsEmpty() const;
};

struct CommandLineOptions {
    bool batch = false;
    bool quiet = false;
    wxString language;
    wxString interfaceOption;
    // In command-line order; empty when "-d" hands them to the batch request instead.
    wxArrayString fileArguments;
    BatchRequest batchRequest;
};

// The console line that opens a batch run ("Switch to batch mode").
wxString GetBatchModeText();

// Declares the switches, options and the file parameter, described in the current language.
void DescribeCommandLine(wxCmdLineParser& parser);
// Reads a parsed command line. False when start-up ends here: "-?" gives out the usage.
bool ReadCommandLine(wxCmdLineParser& parser, CommandLineOptions& options);
