// The built program run unattended from the command line against the fake
// drive on the program's COM alias: it carries out the batch work without
// ever waiting for a person and ends with exit code 0, or 1 after a failure.
#include "tests/support/testpaths.h"
#include "tests/src/comm/dravonthreadtest_support.h"
#include "tests/src/comm/zspdrive_support.h"
#include "tests/src/shell/batchfiles_support.h"
#include "tests/src/shell/programcopy_support.h"
#include "tests/src/shell/programrun_support.h"
#include "tests/support/parameterlisttree.h"
#include "tests/support/tempdir.h"

#include "common.wx/lmxencodedfile.h"
#include "common.wx/lmxparameterobjectvector.h"
#include "common.wx/lmxparameterxml.h"
#include "common.wx/lmxxmlparser.h"
#include "src/documents/dravonfileformat.h"
#include "src/params/dravonparameterobjectvector.h"

#include <wx/filefn.h>
#include <wx/utils.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int kExitTimeoutMs = 60000;
constexpr int kComPort = 7;

std::string Console(const lmtest::ProgramRun& run)
{
    return run.Stdout() + run.Stderr();
}

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// A parameter file of the kind with parameter 20 = 42, writable at every level.
std::string WriteParameterFile(const lmtest::ProgramRun& run, const char* name, const lmxEncodedFile& format)
{
    const std::string path = run.HomeFile(name);
    EXPECT_TRUE(lmtest::WriteSpeedFile(path, format));
    return path;
}

// Parameter 20's value as an encoded parameter file of the format holds it.
double SpeedInFile(const std::string& path, const lmxEncodedFile& format)
{
    lmxEncodedXMLFile file(format);
    if (file.Read(wxString::FromUTF8(path)).code != lmxEncodedFile::CodeOk)
        return -1.0;
    DravonParameterObjectVector vector;
    if (!vector.ReadXML(file.GetDocument()))
        return -1.0;
    return vector.GetPropertyDouble(0x20014u, wxT("value"), -1.0);
}

// Reads a plain XML export of the drive's objects.
bool ReadPlainXml(const std::string& xml, lmx::ParameterObjectVector& vector)
{
    const lmx::XmlNode top = lmx::XmlNode::ParseString(wxString::FromUTF8(xml.c_str()), wxString(wxT("DevParameterVector")));
    return !top.IsEmpty() && lmx::ReadParameterObjectVectorXML(top, vector);
}

std::set<uint32_t> GroupsOf(const lmx::ParameterObjectVector& vector)
{
    std::set<uint32_t> groups;
    for (size_t i = 0; i < vector.GetCount(); ++i)
        groups.insert(InverterParameterObjectVector::IdGroup(vector.GetIdAt(i)));
    return groups;
}

class ProgramBatch : public testing::Test {
protected:
    // The drive a user starts by hand (parameter 20 = 9), answering on COM7.
    void StartDrive()
    {
        ASSERT_TRUE(drive.StartPty(kComPort, run.ConfigDir() + "/dravonpc/ports"));
        drive.AddBusAddress({});
        fakedrive::SetCompleteDrive(drive);
    }
    // The fake drive program started as the README shows it, in the run's
    // configuration folder; true once its COM alias is there.
    bool StartDriveProgram(lmtest::ProgramRun& fake)
    {
        fake.SetProgram(lmtest::FakeDrivePath());
        fake.SetEnvironment("XDG_CONFIG_HOME", run.ConfigDir());
        if (!fake.Start({"--pty", "COM7"}))
            return false;
        const std::string alias = run.ConfigDir() + "/dravonpc/ports/COM7";
        for (int waited = 0; waited < kExitTimeoutMs && !std::filesystem::is_symlink(alias); waited += 50)
            wxMilliSleep(50);
        return std::filesystem::is_symlink(alias);
    }
    int RunToEnd(const std::vector<std::string>& arguments)
    {
        EXPECT_TRUE(run.Start(arguments));
        return run.WaitForExit(kExitTimeoutMs);
    }

    lmtest::ProgramRun run;
    fakedrive::FakeDrive drive;
};

// The fake drive program started as the README shows it, in the same
// configuration folder: export, end-of-line report, download, acknowledgement
// and language texts reach it through its COM alias.
TEST_F(ProgramBatch, TheFakeDriveStartedByHandServesTheBatchWork)
{
    lmtest::ProgramRun fake;
    ASSERT_TRUE(StartDriveProgram(fake)) << fake.Stdout() << fake.Stderr();
    const std::string alias = run.ConfigDir() + "/dravonpc/ports/COM7";
    // The README's steps, one after the other against the one drive.
    const std::string exported = run.HomeFile("drive.drv");
    const std::string report = run.HomeFile("eol.txt");
    const std::string download = run.HomeFile("drive.drvdownload");
    // Then the acknowledgement and the English texts: every switch the README names.
    const std::vector<std::vector<std::string>> steps = {{"-x", exported}, {"-e", report},
                                                         {"-x", ":d:" + download}, {"-d", download},
                                                         {"-r"}, {"-m", "en"}};
    for (const std::vector<std::string>& step : steps) {
        SCOPED_TRACE(step[0] + " " + step.back());
        std::vector<std::string> arguments = {"-b", "-q", "-i", "COM7"};
        arguments.insert(arguments.end(), step.begin(), step.end());
        EXPECT_EQ(RunToEnd(arguments), 0) << Console(run);
    }
    EXPECT_DOUBLE_EQ(SpeedInFile(exported, DravonDeviceFileFormat()), 9.0);
    EXPECT_DOUBLE_EQ(SpeedInFile(download, DravonParameterUpdateFileFormat()), 9.0);
    EXPECT_TRUE(Contains(lmtest::ReadFileBytes(report), "DATETIME\t"));
    // It ends on SIGTERM as on Ctrl+C, and takes its alias away.
    ASSERT_EQ(kill(fake.Pid(), SIGTERM), 0);
    EXPECT_EQ(fake.WaitForExit(kExitTimeoutMs), 0) << fake.Stderr();
    EXPECT_FALSE(std::filesystem::is_symlink(alias));
}

size_t Occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// Two device files named beside the work open in two windows: the work runs
// once for the program, and the program ends when it is done; without work
// the run fails once, with one "nothing to do".
TEST_F(ProgramBatch, TwoFilesBesideTheWorkRunItOnceAndTheProgramEnds)
{
    lmtest::ProgramRun fake;
    ASSERT_TRUE(StartDriveProgram(fake)) << fake.Stdout() << fake.Stderr();
    const std::string first = WriteParameterFile(run, "a.drv", DravonDeviceFileFormat());
    const std::string second = WriteParameterFile(run, "b.drv", DravonDeviceFileFormat());
    struct Case {
        std::vector<std::string> work;
        int exitCode;
        const char* once; // the one line the run writes once
    };
    const Case cases[] = {
        {{"-r", "-i", "COM7"}, 0, "Reset error"},
        {{"-e", run.HomeFile("eol.txt"), "-i", "COM7"}, 0, "Save EOL file: '"},
        {{}, 1, "E131 Batch mode without anything to do!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.once);
        std::vector<std::string> arguments = {"-b", "-q"};
        arguments.insert(arguments.end(), c.work.begin(), c.work.end());
        arguments.insert(arguments.end(), {first, second});
        EXPECT_EQ(RunToEnd(arguments), c.exitCode) << Console(run);
        EXPECT_EQ(Occurrences(Console(run), "Switch to batch mode"), 1u) << Console(run);
        EXPECT_EQ(Occurrences(Console(run), c.once), 1u) << Console(run);
        if (c.exitCode == 0) {
            EXPECT_FALSE(Contains(Console(run), "E131")) << Console(run);
        }
    }
    EXPECT_EQ(Occurrences(lmtest::ReadFileBytes(run.HomeFile("eol.txt")), "DATETIME\t"), 1u);
    ASSERT_EQ(kill(fake.Pid(), SIGTERM), 0);
    EXPECT_EQ(fake.WaitForExit(kExitTimeoutMs), 0) << fake.Stderr();
}

TEST_F(ProgramBatch, WithoutWorkInterfaceOrTextsItFails)
{
    struct Case {
        std::vector<std::string> arguments;
        const char* error;
    };
    const Case cases[] = {
        {{"-b"}, "E131 Batch mode without anything to do!"},
        {{"-b", "-r"}, "E130 Interface argument /i=? is missing!"},
        // The shipped device texts are English only.
        {{"-b", "-m", "de", "-i", "COM7"}, "E10100 No language file '*.devicetexts.csv' for language 'de' found!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        lmtest::ProgramRun each;
        ASSERT_TRUE(each.Start(c.arguments));
        EXPECT_EQ(each.WaitForExit(kExitTimeoutMs), 1) << Console(each);
        EXPECT_TRUE(Contains(Console(each), "Switch to batch mode")) << Console(each);
        EXPECT_TRUE(Contains(Console(each), c.error)) << Console(each);
    }
}

// The batch work speaks the first family's protocol: an interface option that
// names a second-family port is refused with the window's word before any
// step sends a byte, and the run fails.
TEST_F(ProgramBatch, ASecondFamilyPortIsRefusedBeforeAnyRequest)
{
    const std::vector<std::vector<std::string>> steps = {
        {"-x", "drive.drv"}, {"-e", "eol.txt"}, {"-r"}, {"-m", "de"}, {"-d", "update.drvdownload"}};
    for (const std::vector<std::string>& step : steps) {
        SCOPED_TRACE(step.front());
        lmtest::ProgramRun each;
        fakedrive::FakeDrive eachDrive;
        ASSERT_TRUE(eachDrive.StartPty(kComPort, each.ConfigDir() + "/dravonpc/ports"));
        zsptest::PrepareForConnect(eachDrive, 3, 0x0391);
        std::vector<std::string> arguments = {"-b", "-i", "serial.axleassist:COM7[1]"};
        for (const std::string& argument : step)
            arguments.push_back(argument == "drive.drv" || argument == "eol.txt" ? each.HomeFile(argument.c_str())
                                                                                  : argument);
        ASSERT_TRUE(each.Start(arguments));
        EXPECT_EQ(each.WaitForExit(kExitTimeoutMs), 1) << Console(each);
        EXPECT_TRUE(Contains(Console(each), "E137 Only a drive of type 'Inverter' can do this, and port "
                                            "'COM7[1]' is set up for a drive of type 'Standard drive'. Nothing was "
                                            "sent."))
            << Console(each);
        EXPECT_TRUE(eachDrive.Requests().empty()) << "bytes reached the drive";
        EXPECT_FALSE(std::filesystem::exists(each.HomeFile("drive.drv")));
    }
}

// Also a drive silent for longer than the reset waits for its connect (and
// its firmware version) takes the acknowledgement queued behind the connect.
TEST_F(ProgramBatch, TheResetAcknowledgesTheDriveError)
{
    for (const int silenceMs : {0, 3000}) {
        SCOPED_TRACE(silenceMs);
        lmtest::ProgramRun each;
        fakedrive::FakeDrive eachDrive;
        ASSERT_TRUE(eachDrive.StartPty(kComPort, each.ConfigDir() + "/dravonpc/ports"));
        zsptest::PrepareForConnect(eachDrive, 3, 0x0391);
        if (silenceMs > 0)
            eachDrive.SetFault({fakedrive::Fault::Silence, silenceMs, 1});
        ASSERT_TRUE(each.Start({"-b", "-r", "-i", "COM7"}));
        EXPECT_EQ(each.WaitForExit(kExitTimeoutMs), 0) << Console(each);
        EXPECT_TRUE(Contains(Console(each), "Reset error")) << Console(each);
        const std::vector<zsptest::Exchange> exchanges = zsptest::ExchangesOf(eachDrive);
        EXPECT_TRUE(std::any_of(exchanges.begin(), exchanges.end(), [](const zsptest::Exchange& exchange) {
            return exchange.op == 'w' && exchange.where == lmtest::kAcknowledgeTable;
        }));
    }
}

TEST_F(ProgramBatch, TheResetOnAPortWithoutADriveFailsAndNamesTheConnectError)
{
    // COM9 has no alias: the port cannot be opened.
    EXPECT_EQ(RunToEnd({"-b", "-r", "-i", "COM9"}), 1) << Console(run);
    EXPECT_TRUE(Contains(Console(run), "E10")) << Console(run);
    // A drive that never answers outlasts the wait for its connect: the
    // acknowledgement fails behind it and the connect error is still named.
    lmtest::ProgramRun silent;
    fakedrive::FakeDrive mute;
    ASSERT_TRUE(mute.StartPty(kComPort, silent.ConfigDir() + "/dravonpc/ports"));
    mute.SetFault({fakedrive::Fault::NoReply, 0, -1});
    ASSERT_TRUE(silent.Start({"-b", "-r", "-i", "COM7"}));
    EXPECT_EQ(silent.WaitForExit(kExitTimeoutMs), 1) << Console(silent);
    EXPECT_TRUE(Contains(Console(silent), "E103 No answer received at serial port 'COM7'!")) << Console(silent);
}

TEST_F(ProgramBatch, AnUpdateFileIsWrittenIntoTheDrive)
{
    StartDrive();
    const std::string file = WriteParameterFile(run, "a.drvdownload", DravonParameterUpdateFileFormat());
    EXPECT_EQ(RunToEnd({"-b", "-d", file, "-i", "COM7"}), 0) << Console(run);
    EXPECT_TRUE(Contains(Console(run), "File download: '" + file + "'")) << Console(run);
    EXPECT_FLOAT_EQ(lmtest::StoredSpeed(drive), 42.0f);
}

TEST_F(ProgramBatch, AFileOfNoKnownTypeFailsAfterTheOthersWereWritten)
{
    StartDrive();
    const std::string file = WriteParameterFile(run, "a.drv", DravonDeviceFileFormat());
    const std::string other = run.HomeFile("c.txt");
    EXPECT_EQ(RunToEnd({"-b", "-d", file, other, "-i", "COM7"}), 1) << Console(run);
    const std::string console = Console(run);
    EXPECT_TRUE(Contains(console, "E132 Invalid file type. File '" + other + "' not downloaded!")) << console;
    EXPECT_LT(console.find("File download: '" + file + "'"), console.find("E132")) << console;
    EXPECT_FLOAT_EQ(lmtest::StoredSpeed(drive), 42.0f);
}

// A batch download checks every value of the file before the first write: a
// value the drive must not get writes nothing, is named with E201 on the
// console and ends the run with exit code 1; a good file is written exactly.
TEST_F(ProgramBatch, ADownloadWithAValueTheDriveMustNotGetWritesNothingAndFails)
{
    struct Case {
        const char* name;
        double value;     // of parameter 21, after parameter 20 in the file
        bool ipv4;
        bool refused;
    };
    const Case cases[] = {
        {"a value beyond the float range", 1e39, false, true},
        {"an address beyond 32 bits", 4294967296.0, true, true},
        {"a negative address", -1.0, true, true},
        {"the highest address", 4294967295.0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lmtest::ProgramRun each;
        fakedrive::FakeDrive eachDrive;
        ASSERT_TRUE(eachDrive.StartPty(kComPort, each.ConfigDir() + "/dravonpc/ports"));
        zsptest::PrepareForConnect(eachDrive, 3, 0x0391);
        lmtest::SetDriveSpeed(eachDrive, 9.0f);

        ZSP::ParameterRecord other = zsptest::MakeParameter(21, "Address", 0.0f);
        if (c.ipv4)
            other.SetUnit(wxT("ipv4"));
        // The drive has both parameters the file writes.
        eachDrive.SetTableRecords(lmtest::kParameterTable,
                                  {{20, zsptest::RecordBytes(zsptest::MakeParameter(20, "Speed", 9.0f))},
                                   {21, zsptest::RecordBytes(other)}});
        const std::string path = each.HomeFile("a.drvdownload");
        ASSERT_TRUE(lmtest::WriteDownloadFile(path, {zsptest::MakeParameter(20, "Speed", 42.0f), other},
                                              {0x20014u, 0x20015u}, 0x20015u, c.value));

        EXPECT_TRUE(each.Start({"-b", "-d", path, "-i", "COM7"}));
        const int exitCode = each.WaitForExit(kExitTimeoutMs);
        const std::string console = each.Stdout() + each.Stderr();
        std::vector<uint32_t> written;
        for (const zsptest::Exchange& exchange : zsptest::ExchangesOf(eachDrive)) {
            if (exchange.op != 'w' || exchange.where != lmtest::kParameterTable ||
                exchange.payload.size() < ZSP::RecordBase::kSize)
                continue;
            ZSP::ParameterRecord record;
            std::copy(exchange.payload.begin(), exchange.payload.begin() + ZSP::RecordBase::kSize, record.Bytes());
            written.push_back(record.GetIndex());
            if (record.GetIndex() == 21) {
                EXPECT_EQ(record.GetDword(ZSP::RecordBase::kValue), 0xFFFFFFFFu);
            }
        }
        if (c.refused) {
            EXPECT_EQ(exitCode, 1) << console;
            EXPECT_TRUE(written.empty()) << written.size() << " records written";
            EXPECT_TRUE(Contains(console, "E201")) << console;
            EXPECT_FLOAT_EQ(lmtest::StoredSpeed(eachDrive), 9.0f);
        } else {
            EXPECT_EQ(exitCode, 0) << console;
            std::sort(written.begin(), written.end());
            EXPECT_EQ(written, (std::vector<uint32_t>{20, 21}));
        }
    }
}

// A batch download reads the drive's own records of what it writes before the
// first write, and compares each value with them as the drive does, in its
// float word without tolerance: a file value beyond the drive's own limit (the
// file's own limits let it through), written after good ones, writes nothing,
// names the parameter with E201 and ends with exit code 1; a good file is
// written as before, in its order, after the reads. A lost or garbled reply to
// a read is asked again; a read that keeps failing refuses the download too.
TEST_F(ProgramBatch, ADownloadIsCheckedAgainstTheDrivesOwnLimitsBeforeItsFirstWrite)
{
    using fakedrive::Fault;
    const std::vector<std::string> refusedAfterTheReads = {"r", "r", "r"};
    const std::vector<std::string> writtenAfterTheReads = {"r", "r", "r", "324", "326", "329"};
    struct Case {
        const char* name;
        double ratedSpeed;     // the file's value, after the rated voltage and current
        float driveLimit;      // the drive's upper limit of the rated speed
        fakedrive::FaultSetting readFault; // of the replies to the rated speed's read
        std::vector<std::string> exchanges;
        const char* named;     // what the console names; null: written, exit 0
    };
    const Case cases[] = {
        {"beyond the drive's own limit", 1450.0, 1000.0f, {}, refusedAfterTheReads, "E201"},
        {"within it", 900.0, 1000.0f, {}, writtenAfterTheReads, nullptr},
        {"beyond it, its read's reply lost once", 1450.0, 1000.0f, {Fault::NoReply, 0, 1},
         {"r", "r", "r", "r"}, "E201"},
        {"within it, its read's reply garbled once", 900.0, 1000.0f, {Fault::BadChecksum, 0, 1},
         {"r", "r", "r", "r", "324", "326", "329"}, nullptr},
        {"its read never answered", 900.0, 1000.0f, {Fault::NoReply, 0, -1}, {"r", "r", "r", "r", "r", "r"},
         "E214"},
        {"one float step past the drive's float limit", 1450.0, 1449.99988f, {}, refusedAfterTheReads, "E201"},
        {"at the drive's float limit", 1449.9998779296875, 1449.99988f, {}, writtenAfterTheReads, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lmtest::ProgramRun each;
        fakedrive::FakeDrive eachDrive;
        ASSERT_TRUE(eachDrive.StartPty(kComPort, each.ConfigDir() + "/dravonpc/ports"));
        eachDrive.AddBusAddress({});
        fakedrive::SetCompleteDrive(eachDrive);
        // The file's own records know no such limit.
        lmtest::SetDriveRatings(eachDrive, c.driveLimit);
        eachDrive.SetRecordReadFault(lmtest::kParameterTable, lmtest::kRatedSpeedSelector, c.readFault);
        const std::string path = each.HomeFile("ratings.drvdownload");
        ASSERT_TRUE(lmtest::WriteRatingsFile(path, c.ratedSpeed));

        EXPECT_TRUE(each.Start({"-b", "-d", path, "-i", "COM7"}));
        const int exitCode = each.WaitForExit(kExitTimeoutMs);
        const std::string console = Console(each);
        EXPECT_EQ(lmtest::ParameterTableExchanges(eachDrive), c.exchanges);
        // Once the first parameter is written, the drive gets nothing but parameter writes.
        bool written = false;
        bool onlyWritesAfterTheFirst = true;
        for (const zsptest::Exchange& exchange : zsptest::ExchangesOf(eachDrive)) {
            const bool write = exchange.op == 'w' && exchange.where == lmtest::kParameterTable &&
                               exchange.payload.size() >= ZSP::RecordBase::kSize;
            if (written && !write)
                onlyWritesAfterTheFirst = false;
            written = written || write;
        }
        if (c.named != nullptr) {
            EXPECT_EQ(exitCode, 1) << console;
            EXPECT_FALSE(written);
            EXPECT_TRUE(Contains(console, c.named)) << console;
            EXPECT_TRUE(Contains(console, "33.003")) << console;
            EXPECT_FALSE(Contains(console, "33.001")) << console;
        } else {
            EXPECT_EQ(exitCode, 0) << console;
            EXPECT_TRUE(onlyWritesAfterTheFirst);
        }
    }
}

// A file naming a parameter the drive does not have (it refuses the read of
// that record) writes nothing: the refused read is asked again three times,
// the parameter is named with E202 before the first write, and the run fails.
TEST_F(ProgramBatch, AParameterTheDriveDoesNotHaveWritesNothing)
{
    StartDrive();
    const std::string path = run.HomeFile("extra.drvdownload");
    ASSERT_TRUE(lmtest::WriteDownloadFile(path, {zsptest::MakeParameter(20, "Speed", 42.0f),
                                                 zsptest::MakeParameter(21, "Extra", 1.0f)},
                                          {0x20014u, 0x20015u}, 0x20014u, 42.0));
    EXPECT_EQ(RunToEnd({"-b", "-d", path, "-i", "COM7"}), 1) << Console(run);
    EXPECT_EQ(lmtest::ParameterTableExchanges(drive), (std::vector<std::string>{"r", "r", "r", "r", "r"}));
    EXPECT_TRUE(Contains(Console(run), "E202")) << Console(run);
    EXPECT_FALSE(Contains(Console(run), "E201")) << Console(run);
    EXPECT_FLOAT_EQ(lmtest::StoredSpeed(drive), 9.0f);
}

// An export of a drive with operating-panel entries, downloaded back at the
// same (default) level: that level's write kind cannot write panel entries, so
// they are left out before the first write and named on the console; the
// parameters are written and the run ends OK.
TEST_F(ProgramBatch, AnExportDownloadedBackAtItsLevelLeavesOutThePanelEntries)
{
    StartDrive();
    lmtest::SetPanelEntries(drive);
    const std::string path = run.HomeFile("drive.drvdownload");
    ASSERT_EQ(RunToEnd({"-b", "-x", ":d:" + path, "-i", "COM7"}), 0) << Console(run);
    drive.ClearLog();
    EXPECT_EQ(RunToEnd({"-b", "-d", path, "-i", "COM7"}), 0) << Console(run);
    const std::string console = Console(run);
    EXPECT_TRUE(lmtest::PanelEntriesWritten(drive).empty());
    EXPECT_TRUE(Contains(console, "MMI data 0:")) << console;
    EXPECT_TRUE(Contains(console, "MMI data 1:")) << console;
    EXPECT_FALSE(Contains(console, "E249")) << console;
    const std::vector<std::string> exchanges = lmtest::ParameterTableExchanges(drive);
    EXPECT_NE(std::find(exchanges.begin(), exchanges.end(), "20"), exchanges.end());
}

// The record writes among the drive's parameter table exchanges, by index, in order.
std::vector<std::string> RecordWrites(const fakedrive::FakeDrive& drive)
{
    std::vector<std::string> writes = lmtest::ParameterTableExchanges(drive);
    writes.erase(std::remove(writes.begin(), writes.end(), "r"), writes.end());
    return writes;
}

// A drive that answers one write "busy" takes it when asked again: the write
// is made once more, the download goes on in its order and the run ends OK.
TEST_F(ProgramBatch, ABusyDriveIsAskedAgainAndTheDownloadEndsOk)
{
    StartDrive();
    drive.SetStrict(true);
    constexpr uint8_t kServiceBusy = 0x86;
    fakedrive::FaultRule busy;
    busy.match.operation = fakedrive::FaultMatch::Operation::Write;
    busy.match.table = lmtest::kParameterTable;
    busy.fault = {fakedrive::Fault::DeviceError, kServiceBusy, 1};
    drive.AddFault(busy);
    const std::string path = run.HomeFile("ratings.drvdownload");
    ASSERT_TRUE(lmtest::WriteRatingsFile(path, 900.0));
    EXPECT_EQ(RunToEnd({"-b", "-d", path, "-i", "COM7"}), 0) << Console(run);
    EXPECT_EQ(RecordWrites(drive), (std::vector<std::string>{"324", "324", "326", "329"}));
    EXPECT_FALSE(Contains(Console(run), "E246")) << Console(run);
}

// An export at an administration level (4, 5) downloaded back at that level
// to the drive it came from ends OK, with exit 0, having written what the
// level can write: parameters and the panel entries the drive takes. The drive
// write-protects its panel entry 0 and says so in the entry's record (a write
// level no access level reaches), so the program never sends it: the export
// leaves it out by its write level, and a file that still holds it (exported
// before the drive protected the entry) has it left out before the first write
// and named on the console.
TEST_F(ProgramBatch, AnExportDownloadedBackAtAnAdministrationLevelLeavesOutTheEntryTheDriveProtects)
{
    struct Case {
        int level;
        bool protectedWhenExported;
    };
    for (const Case& c : {Case{4, true}, Case{5, true}, Case{4, false}, Case{5, false}}) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << ", protected when exported "
                                        << c.protectedWhenExported);
        lmtest::ProgramRun each;
        fakedrive::FakeDrive eachDrive;
        ASSERT_TRUE(eachDrive.StartPty(kComPort, each.ConfigDir() + "/dravonpc/ports"));
        eachDrive.AddBusAddress({});
        fakedrive::SetCompleteDrive(eachDrive);
        eachDrive.SetStrict(true);
        // The sample panel: entry 0 "Panel type", 1 "Contrast" and 2 "Backlight".
        fakedrive::SetPanelEntries(eachDrive, {{0, "Panel type", 1, 0, 1, c.protectedWhenExported},
                                               {1, "Contrast", 5, 0, 10, false},
                                               {2, "Backlight", 1, 0, 1, false}});
        ASSERT_TRUE(lmtest::WriteFileBytes(each.ConfigDir() + "/Inverter.conf",
                                           "[LastRun/App]\nAccessLevel=" + std::to_string(c.level) + "\n"));
        const std::string path = each.HomeFile("drive.drvdownload");
        ASSERT_TRUE(each.Start({"-b", "-x", ":d:" + path, "-i", "COM7"}));
        ASSERT_EQ(each.WaitForExit(kExitTimeoutMs), 0) << Console(each);
        fakedrive::ProtectPanelEntry(eachDrive, 0);
        eachDrive.ClearLog();

        ASSERT_TRUE(each.Start({"-b", "-d", path, "-i", "COM7"}));
        EXPECT_EQ(each.WaitForExit(kExitTimeoutMs), 0) << Console(each);
        const std::string console = Console(each);
        EXPECT_FALSE(Contains(console, "E249")) << console;
        EXPECT_EQ(Contains(console, "MMI data 0:"), !c.protectedWhenExported) << console;
        EXPECT_EQ(RecordWrites(eachDrive), (std::vector<std::string>{"20", "324", "326", "329"}));
        EXPECT_EQ(lmtest::PanelEntriesWritten(eachDrive), (std::vector<unsigned>{1, 2}));
    }
}

// A refused name is asked for again three times: a name the drive
// write-protects goes to it four times, and the language download fails.
TEST_F(ProgramBatch, ARefusedNameIsAskedForAgainThreeTimes)
{
    StartDrive();
    constexpr uint8_t kWriteProtected = 0x89;
    drive.SetTableWriteError(lmtest::kParameterTable, kWriteProtected);
    EXPECT_EQ(RunToEnd({"-b", "-m", "en", "-i", "COM7"}), 1) << Console(run);
    const std::vector<std::string> exchanges = lmtest::ParameterTableExchanges(drive);
    EXPECT_EQ(std::count_if(exchanges.begin(), exchanges.end(), [](const std::string& e) { return e != "r"; }), 4)
        << exchanges.size();
    EXPECT_TRUE(Contains(Console(run), "write protected")) << Console(run);
}

TEST_F(ProgramBatch, TheDriveIsSavedInEveryExportForm)
{
    StartDrive();
    const DravonDeviceFileFormat deviceFile;
    const DravonParameterUpdateFileFormat updateFile;
    struct Case {
        const char* prefix;
        const char* name;
        const lmxEncodedFile* format; // null: plain XML
    };
    std::set<uint32_t> allGroups;
    std::set<uint32_t> someGroups;
    const Case cases[] = {{"", "out.drv", &deviceFile},
                          {"::", "all.xml", nullptr},
                          {":#:", "some.xml", nullptr},
                          {":d:", "out.drvdownload", &updateFile}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lmtest::ProgramRun each;
        fakedrive::FakeDrive eachDrive;
        ASSERT_TRUE(eachDrive.StartPty(kComPort, each.ConfigDir() + "/dravonpc/ports"));
        eachDrive.AddBusAddress({});
        // No operating-panel records but the brand: the drive's answer ends the MMI read at once.
        fakedrive::SetCompleteDrive(eachDrive);
        const std::string target = each.HomeFile(c.name);
        ASSERT_TRUE(each.Start({"-b", "-x", c.prefix + target, "-i", "COM7"}));
        EXPECT_EQ(each.WaitForExit(kExitTimeoutMs), 0) << Console(each);
        EXPECT_TRUE(Contains(Console(each), "Save file: '" + std::string(c.prefix) + target + "'")) << Console(each);
        // What the drive holds is what the file holds.
        if (c.format != nullptr) {
            EXPECT_DOUBLE_EQ(SpeedInFile(target, *c.format), 9.0);
        } else {
            const std::string xml = lmtest::ReadFileBytes(target);
            EXPECT_TRUE(Contains(xml, "<?xml")) << xml.substr(0, 2000);
            DravonParameterObjectVector vector;
            ASSERT_TRUE(ReadPlainXml(xml, vector)) << xml.substr(0, 2000);
            EXPECT_DOUBLE_EQ(vector.GetPropertyDouble(0x20014u, wxT("value"), -1.0), 9.0);
            // "::" holds every object of the drive, ":#:" only parameters and operating-panel data.
            (c.prefix == std::string("::") ? allGroups : someGroups) = GroupsOf(vector);
        }
    }
    // This drive has no operating-panel records: its parameters are all ":#:" finds.
    EXPECT_EQ(someGroups, (std::set<uint32_t>{2}));
    EXPECT_TRUE(std::includes(allGroups.begin(), allGroups.end(), someGroups.begin(), someGroups.end()));
    EXPECT_GT(allGroups.size(), someGroups.size());
}

// The program finds its device texts beside itself: a copy of it whose
// resources hold German texts writes them into the drive.
TEST_F(ProgramBatch, TheChosenLanguagesTextsAreWrittenIntoTheDrive)
{
    StartDrive();
    lmtest::ProgramCopy program;
    ASSERT_TRUE(program.IsReady());
    ASSERT_TRUE(lmtest::WriteGermanDeviceTexts(lmtest::SourceResourcesDir(),
                                               program.TakeOverResource("dravon.devicetexts.csv")));
    run.SetProgram(program.Program());
    EXPECT_EQ(RunToEnd({"-b", "-m", "de", "-i", "COM7"}), 0) << Console(run);
    EXPECT_TRUE(Contains(Console(run), "Switch to batch mode")) << Console(run);
    EXPECT_TRUE(Contains(Console(run), "Language text download: 'de'")) << Console(run);
    // The drive was sent the German name of its record, and holds it with the value untouched.
    const std::vector<zsptest::Exchange> exchanges = zsptest::ExchangesOf(drive);
    EXPECT_TRUE(std::any_of(exchanges.begin(), exchanges.end(), [](const zsptest::Exchange& exchange) {
        return exchange.op == 'w' && exchange.where == lmtest::kParameterTable &&
               Contains(std::string(exchange.payload.begin(), exchange.payload.end()), "Drehzahl");
    }));
    wxString name;
    lmtest::StoredRecord(drive).GetDefaultName(name);
    EXPECT_EQ(name.Trim(), wxT("Drehzahl"));
    EXPECT_FLOAT_EQ(lmtest::StoredSpeed(drive), 9.0f);
}

TEST_F(ProgramBatch, TheEndOfLineReportIsAppended)
{
    StartDrive();
    // An earlier line without its line end is ended before the new lines.
    const std::string report = run.HomeFile("eol.txt");
    ASSERT_TRUE(lmtest::WriteFileBytes(report, "earlier"));
    EXPECT_EQ(RunToEnd({"-b", "-e", report, "-i", "COM7"}), 0) << Console(run);
    const std::string text = lmtest::ReadFileBytes(report);
    ASSERT_TRUE(text.rfind("earlier\r\nDATETIME\t", 0) == 0) << text;
    EXPECT_TRUE(text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0) << text;
    // Every line is a key and its value, ended by CR LF.
    size_t start = std::string("earlier\r\n").size();
    while (start < text.size()) {
        const size_t end = text.find("\r\n", start);
        ASSERT_NE(end, std::string::npos) << text;
        const std::string line = text.substr(start, end - start);
        EXPECT_EQ(line.find('\n'), std::string::npos) << line;
        EXPECT_NE(line.find('\t'), std::string::npos) << line;
        start = end + 2;
    }
    EXPECT_TRUE(Contains(text, "\r\nSOFTWARE\t")) << text;
}

} // namespace
