// A file never starts anything: a second-family device file saved while the
// stand-in drive measures its motor stores the self-commissioning start at
// rest, and downloading it later through the main frame, at the highest
// access level, leaves the drive's measurement alone.
#include "src/base/appservices.h"
#include "src/documents/dravonfileformat.h"
#include "src/documents/solmaradevicedocument.h"
#include "src/family2/solmaraparameterobjectvector.h"
#include "src/family2/solmaraparametertemplates.h"
#include "src/kit/readparametersdialog.h"
#include "src/paramviews/writeparametersdialog.h"
#include "src/params/solmaraids.h"
#include "src/shell/mainframe/mainframe.h"
#include "tests/src/shell/brandoverride_support.h"
#include "tests/src/shell/mainframefixture.h"
#include "tests/support/eventpump.h"
#include "tests/support/loadedlibrary.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/screenshot.h"
#include "tests/support/tempdir.h"
#include "tools/axlebridge/axsim.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using lmtest::DeliverUntil;
using lmtest::Settle;

const wxString kPort = wxT("serial.axleassist:COM1[1]");
constexpr lmx::ParameterId kStart = Solmara::kSelfCommissioningStandardId;
// The self-commissioning start and a preset speed as the stand-in library logs their writes.
const std::string kStartWrite = "WriteSingleParameterToDrive(1,52,";
const std::string kAnyWrite = "WriteSingleParameterToDrive(";
// The state word: 5 while the drive measures.
constexpr lmx::ParameterId kStateWord = 0x70058;
constexpr uint32_t kMeasuring = 5;

class SecondFamilyDocument : public SolmaraDeviceDocument {
public:
    using InverterDocument::SetConnectionState;
};

class ActionParameterDownloadTest : public lmtest::MainFrameTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(library.IsLoaded()) << library.Error();
        ASSERT_EQ(Sim<decltype(AxSim_Reset)>("AxSim_Reset")(), 0);
        brand.Set(wxT("Device2"), wxT("Drive S"));
    }
    void TearDown() override
    {
        if (doc) {
            doc->Modify(false);
            doc.reset();
        }
        Settle();
    }

    template <typename Function> Function* Sim(const char* name) { return library.Bind<Function>(name); }

    std::vector<std::string> LoggedWrites()
    {
        std::string text(65536, '\0');
        Sim<decltype(AxSim_GetCallLog)>("AxSim_GetCallLog")(text.data(), static_cast<int32_t>(text.size()));
        std::vector<std::string> writes;
        std::istringstream in(text.c_str());
        for (std::string line; std::getline(in, line);)
            if (line.rfind(kAnyWrite, 0) == 0)
                writes.push_back(line);
        return writes;
    }

    // The drive's document, connected and ready.
    void ConnectTheDrive()
    {
        doc = std::make_unique<SecondFamilyDocument>();
        ASSERT_TRUE(doc->OnOpenDocument(kPort));
        ASSERT_TRUE(DeliverUntil([&] { return doc->IsConnected(); }));
        doc->SetConnectionState(InverterDocument::StateReady);
    }

    // File > Download of the file onto the drive's port, from a main frame
    // with no document open, at that access level; boxes that offer to pass
    // over a value are answered so. The stand-in's call log starts empty.
    void DownloadFromAFreshFrame(const wxString& path, int level, const wxString& screenshot = wxString())
    {
        Sim<decltype(AxSim_ClearCallLog)>("AxSim_ClearCallLog")();
        SetAccessLevel(level);
        auto* frame = new MainFrame(manager.get(), wxT("downloadframe"));
        frame->Show();
        Settle();
        messages.Clear();
        messages.SetAnswer(wxID_IGNORE);
        frame->DownloadFile(path, kPort);
        if (!screenshot.empty())
            lmtest::SaveScreenshot(frame, screenshot);
        frame->Destroy();
        Settle();
    }

    // The drive's document, read whole, while the drive measures its motor.
    void ReadTheDriveWhileItMeasures()
    {
        ConnectTheDrive();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(doc->StartSelfCommissioning(nullptr));
        ASSERT_TRUE(doc->RequestAllParameters());
        ASSERT_TRUE(DeliverUntil([&] { return doc->GetPropertyDouble(kStart, wxT("value"), 0) == 1.0; }));
        doc->RequestValue(kStateWord);
        ASSERT_TRUE(DeliverUntil([&] { return doc->GetPropertyULong(kStateWord, wxT("value"), 0) == kMeasuring; }));
    }

    lmtest::MessageRecorder messages{wxID_OK};
    lmtest::LoadedLibrary library{lmtest::BesideTestProgram("libAxlebridge.so")};
    lmtest::BrandOverride brand;
    lmtest::TempDir dir;
    std::unique_ptr<SecondFamilyDocument> doc;
};

TEST_F(ActionParameterDownloadTest, AFileSavedDuringAMeasurementNeverStartsOneWhenDownloaded)
{
    ReadTheDriveWhileItMeasures();
    ASSERT_FALSE(HasFatalFailure());

    // Save As while the drive measures: the document keeps what the drive holds.
    const wxString path = wxString::FromUTF8(dir.File("measuring.hls"));
    ASSERT_TRUE(doc->OnSaveDocument(path)) << messages.LastMessage();
    EXPECT_EQ(doc->GetPropertyDouble(kStart, wxT("value"), 0), 1.0);
    EXPECT_FALSE(doc->IsPropertyModified(kStart, wxT("value")));
    // The file itself holds the start at rest, whatever program reads it later.
    {
        SolmaraParameterTemplates templates;
        SolmaraParameterObjectVector saved;
        saved.SetTemplates(&templates);
        lmxEncodedXMLFile file{SolmaraFileFormat()};
        lmxEncodedFile::Result read;
        ASSERT_TRUE(saved.ReadFile(file, path, read)) << read.code;
        ASSERT_TRUE(saved.Exists(kStart));
        EXPECT_EQ(saved.GetPropertyLong(kStart, wxT("value"), -1), InverterParameterObjectVector::kActionAtRest);
    }
    // The measurement ends, and the drive stands ready again.
    bool ready = false;
    for (int look = 0; look < 40 && !ready; ++look) {
        doc->RequestValue(kStateWord);
        for (int i = 0; i < 25; ++i) {
            Settle();
            wxMilliSleep(20);
        }
        ready = doc->GetPropertyULong(kStateWord, wxT("value"), kMeasuring) != kMeasuring;
    }
    ASSERT_TRUE(ready);
    doc->Modify(false);
    doc.reset();
    Settle();

    // Later the file goes back to the drive, at level 5; a value the
    // stand-in drive keeps read-only is passed over.
    DownloadFromAFreshFrame(path, 5, wxT("action_parameter_download"));

    const std::vector<std::string> writes = LoggedWrites();
    EXPECT_FALSE(writes.empty()) << "the file's other values reach the drive";
    for (const std::string& write : writes)
        EXPECT_NE(write.rfind(kStartWrite, 0), 0u) << write;
}

} // namespace

namespace {

// How many of the writes went to the standard drive's parameter of that number.
size_t WritesOf(const std::vector<std::string>& writes, int number)
{
    const std::string call = kAnyWrite + "1," + std::to_string(number) + ",";
    return static_cast<size_t>(
        std::count_if(writes.begin(), writes.end(), [&](const std::string& write) { return write.rfind(call, 0) == 0; }));
}

// A second-family drive's values saved to a file and downloaded back to it
// over a chosen port with no document open: every packed parameter's word
// (30, 32, 36, 40) goes once, with all its fields. The thermal overload
// memory (P-48), which the drive keeps read-only while neither its record nor
// its parameter list says so, is refused by the drive, asked again three
// times and named.
TEST_F(ActionParameterDownloadTest, ASavedDriveDownloadedBackSendsEachPackedWordOnce)
{
    ConnectTheDrive();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(doc->RequestAllParameters());
    ASSERT_TRUE(DeliverUntil([&] { return doc->GetParameterVector()->Exists(0x20406); }));
    ASSERT_EQ(ShowReadParametersDialog(nullptr, doc.get()), wxID_OK) << messages.LastMessage();
    const wxString path = wxString::FromUTF8(dir.File("drive.hls"));
    ASSERT_TRUE(doc->OnSaveDocument(path)) << messages.LastMessage();
    doc->Modify(false);
    doc.reset();
    Settle();

    DownloadFromAFreshFrame(path, 3);

    const std::vector<std::string> writes = LoggedWrites();
    for (int packed : {30, 32, 36, 40})
        EXPECT_EQ(WritesOf(writes, packed), 1u) << packed;
    EXPECT_EQ(WritesOf(writes, 48), 4u);
    bool named = false;
    for (const lmx::MessageBoxRequest& message : messages.Messages())
        named = named || (message.message.Contains(wxT("E295")) && message.message.Contains(wxT("P-48")));
    EXPECT_TRUE(named) << messages.LastMessage();
}

// Values written onto the connected drive's document: a packed parameter's
// fields (start mode 2, one restart, restart delay 4) go in one word, once.
TEST_F(ActionParameterDownloadTest, AWriteOntoTheConnectedDriveSendsAPackedWordOnceWithAllItsFields)
{
    ConnectTheDrive();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(doc->RequestAllParameters());
    ASSERT_TRUE(DeliverUntil([&] { return doc->GetParameterVector()->Exists(0x20406); }));
    ASSERT_EQ(ShowReadParametersDialog(nullptr, doc.get()), wxID_OK) << messages.LastMessage();
    SetAccessLevel(3);
    SolmaraParameterObjectVector file;
    const lmx::ParameterIdList fields = {0x20406, 0x207EE, 0x20BD6};
    for (const auto& [id, value] : {std::pair{fields[0], 2.0}, std::pair{fields[1], 1.0}, std::pair{fields[2], 4.0}})
        file.CreateAndSetProperty(id, wxT("value"), lm::Variant(value), lmx::PropertyMap::SetMode::ConvertOrCreate,
                                  nullptr);
    Sim<decltype(AxSim_ClearCallLog)>("AxSim_ClearCallLog")();
    WriteParametersRequest request;
    request.parameters = &file;
    request.ids = fields;
    request.accessLevel = 3;
    EXPECT_EQ(ShowWriteParametersDialog(doc.get(), nullptr, request), wxID_OK) << messages.LastMessage();
    EXPECT_EQ(LoggedWrites(), std::vector<std::string>{"WriteSingleParameterToDrive(1,30,0,16642)"});
}

} // namespace
