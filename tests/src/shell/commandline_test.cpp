/*
 * Checks how the program's arguments become a CommandLineOptions. Parse runs the two halves in the
 * order the code needs: DescribeCommandLine teaches the wx parser the switches, the parser reads
 * the text, and ReadCommandLine copies the result into the options. The tests then look at the
 * fields, at the nested BatchRequest and at whether start-up goes on.
 */
#include "src/shell/commandline.h"

#include <wx/cmdline.h>

#include <gtest/gtest.h>

namespace {

// Parses the arguments as the program would; the parser's result (0 parsed,
// -1 help, > 0 errors) and whether start-up goes on.
struct Parsed {
    // These defaults stand when parsing fails, because ReadCommandLine is then not called: goesOn
    // stays false and the options stay as constructed.
    int parseResult = 0;
    bool goesOn = false;
    CommandLineOptions options;
};

Parsed Parse(const wxString& arguments)
{
    wxCmdLineParser parser;
    DescribeCommandLine(parser);
    parser.SetCmdLine(arguments);
    Parsed parsed;
    // The argument false keeps the parser from showing its usage text when the arguments are
    // wrong.
    parsed.parseResult = parser.Parse(false);
    if (parsed.parseResult == 0)
        parsed.goesOn = ReadCommandLine(parser, parsed.options);
    return parsed;
}

// Puts a bar between the items, so one comparison checks count, order and content: a and b give
// "a|b", and an empty list gives an empty text.
wxString Join(const wxArrayString& list)
{
    wxString joined;
    for (const wxString& item : list)
        joined += (joined.empty() ? wxT("") : wxT("|")) + item;
    return joined;
}

} // namespace

TEST(CommandLine, FilesAndPortsStayInOrder)
{
    const Parsed parsed = Parse(wxT("/tmp/a.drv COM7 com b.drvmot"));
    ASSERT_EQ(parsed.parseResult, 0);
    EXPECT_TRUE(parsed.goesOn);
    // Ports are not sorted out at this stage: COM7 and the bare word com stay among the file
    // arguments, in the order typed.
    EXPECT_EQ(Join(parsed.options.fileArguments), wxT("/tmp/a.drv|COM7|com|b.drvmot"));
    EXPECT_TRUE(parsed.options.batchRequest.IsEmpty());
}

TEST(CommandLine, SwitchesAndOptionsFillTheirFields)
{
    struct Case {
        const wxChar* arguments;
        bool batch, quiet, reset;
        const wxChar* language;
        const wxChar* interfaceOption;
    };
    // Each row names the fields that must change and, through false or an empty text, those that
    // must not. Short and long forms are mixed, and a long option takes its value after an equals
    // sign.
    const Case cases[] = {
        {wxT("-b"), true, false, false, wxT(""), wxT("")},
        {wxT("--batch -q"), true, true, false, wxT(""), wxT("")},
        {wxT("-r"), false, false, true, wxT(""), wxT("")},
        {wxT("-l de_DE"), false, false, false, wxT("de_DE"), wxT("")},
        {wxT("--language=fr_FR"), false, false, false, wxT("fr_FR"), wxT("")},
        {wxT("-i COM3 --quiet"), false, true, false, wxT(""), wxT("COM3")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const Parsed parsed = Parse(c.arguments);
        ASSERT_EQ(parsed.parseResult, 0);
        EXPECT_TRUE(parsed.goesOn);
        EXPECT_EQ(parsed.options.batch, c.batch);
        EXPECT_EQ(parsed.options.quiet, c.quiet);
        EXPECT_EQ(parsed.options.batchRequest.reset, c.reset);
        EXPECT_EQ(parsed.options.language, c.language);
        EXPECT_EQ(parsed.options.interfaceOption, c.interfaceOption);
    }
}

TEST(CommandLine, BatchWorkGoesIntoTheRequest)
{
    const Parsed parsed = Parse(wxT("-m de -x out.xml -u fw.s19 -e eol.txt"));
    ASSERT_EQ(parsed.parseResult, 0);
    const BatchRequest& request = parsed.options.batchRequest;
    EXPECT_EQ(request.mmiLanguage, wxT("de"));
    EXPECT_EQ(request.exportFile, wxT("out.xml"));
    EXPECT_EQ(request.updateFile, wxT("fw.s19"));
    EXPECT_EQ(request.eolFile, wxT("eol.txt"));
    EXPECT_FALSE(request.IsEmpty());
}

TEST(CommandLine, DownloadSwitchTakesTheParametersAsDownloadFiles)
{
    // The switch -d carries no value of its own. It turns the free parameters a and b into
    // download files, which is why fileArguments ends up empty, and it does not switch batch mode
    // on.
    const Parsed parsed = Parse(wxT("-d a b"));
    ASSERT_EQ(parsed.parseResult, 0);
    EXPECT_TRUE(parsed.options.fileArguments.empty());
    EXPECT_EQ(Join(parsed.options.batchRequest.downloadFiles), wxT("a|b"));
    EXPECT_FALSE(parsed.options.batch);
}

TEST(CommandLine, HelpEndsStartUp)
{
    const Parsed parsed = Parse(wxT("-?"));
    // Help counts as a successful parse here, result 0 and not -1. It is ReadCommandLine that
    // returns false and so ends start-up.
    ASSERT_EQ(parsed.parseResult, 0);
    EXPECT_FALSE(parsed.goesOn);
}

TEST(CommandLine, UnknownSwitchesAndMissingValuesAreRefused)
{
    // The last argument is a known option, refused because its value is missing.
    for (const wxChar* arguments : {wxT("-z"), wxT("--nothing"), wxT("-l")}) {
        SCOPED_TRACE(arguments);
        EXPECT_GT(Parse(arguments).parseResult, 0);
    }
}

TEST(CommandLine, ASlashStartsNoSwitch)
{
    // A path such as /tmp/a.drv begins with a slash, so a slash must not introduce a switch: /b
    // stays a file argument.
    const Parsed parsed = Parse(wxT("/b"));
    ASSERT_EQ(parsed.parseResult, 0);
    EXPECT_FALSE(parsed.options.batch);
    EXPECT_EQ(Join(parsed.options.fileArguments), wxT("/b"));
}

TEST(CommandLine, AnEmptyRequestHasNothingToDo)
{
    BatchRequest request;
    EXPECT_TRUE(request.IsEmpty());
    request.downloadFiles.Add(wxT("x"));
    EXPECT_FALSE(request.IsEmpty());
}
