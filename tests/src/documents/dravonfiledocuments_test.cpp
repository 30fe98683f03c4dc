// Parameter-update, motor and oscilloscope documents over real files in a
// temporary folder: the access level a file carries, saving, the closing
// question and failed openings.
#include "src/documents/dravonfiledocuments.h"

#include "common.wx/lmxencodedfile.h"
#include "common.wx/lmxscopedata.h"
#include "src/documents/dravonfileformat.h"
#include "src/params/dravonparameterobjectvector.h"
#include "src/base/appservices.h"
#include "tests/src/comm/dravonthreadtest_support.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/parameterlisttree.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <wx/filename.h>

#include <memory>

namespace {

// WriteParameterFile builds its parameter from 0x45, and the documents then know it as 0x20045,
// which is 0x20000 + 0x45. The two numbers have to be changed together.
constexpr lmx::ParameterId kParameter = 0x20045;
// Not a level that is written: WriteParameterFile leaves the property out for -1, so the file
// names no level.
constexpr int32_t kNoLevel = -1;

// A parameter file of the kind with one writable parameter, stored at a level (or none).
wxString WriteParameterFile(const lmtest::TempDir& dir, const char* name, const lmxEncodedFile& format,
                            int32_t storedLevel)
{
    DravonParameterObjectVector vector;
    EXPECT_TRUE(vector.ImportParameter(zsptest::MakeParameter(0x45, "Ramp", 5.0f), nullptr));
    // The level is a property in the same vector as the parameter, so it has to be set before
    // AddParameterList turns the vector into the file's tree.
    if (storedLevel != kNoLevel)
        vector.CreateAndSetProperty(InverterDocument::kIdUserAccessLevel, wxT("pwl_user"), lm::Variant(storedLevel),
                                    lmx::PropertyMap::SetMode::AssignOrCreate, nullptr);
    lmxEncodedXMLFile file(format);
    EXPECT_TRUE(lmtest::AddParameterList(file.GetDocument(), vector));
    const wxString path = wxString::FromUTF8(dir.File(name));
    // The ASSERT_ macros return without a value and can't be used in a function that returns a
    // wxString. A failed write is therefore recorded here and the path is returned all the same.
    EXPECT_EQ(file.Write(path).code, lmxEncodedFile::CodeOk);
    return path;
}

class DravonFileDocuments : public testing::Test {
protected:
    // The level is set outside the fixture and outlives the test, so it is put back to 2 whatever
    // the test chose.
    void TearDown() override { SetAccessLevel(2); }

    lmtest::TempDir m_dir;
    // Made without an answer, so a question counts as left with Esc.
    // OnlyAnOpenedDocumentAsksBeforeClosing relies on this.
    lmtest::MessageRecorder m_messages;
};

// True needs both flags. A false result says only that at least one of them is off, not which one.
bool SavingAllowed(const lmx::Document& document)
{
    return document.saveAllowed && document.saveAsAllowed;
}

// ---- Parameter-update files

TEST_F(DravonFileDocuments, AnUpdateFileKeepsUsersBelowItsLevelFromEditingAndSaving)
{
    // The expected documentLevel is the stored level, or 3 when none is stored, and editable is
    // application >= documentLevel: a stored 4 opened at 3 gives false, a stored 4 opened at 5
    // gives true.
    struct Case {
        int32_t stored;
        int application;
        int documentLevel;
        bool editable;
    };
    const Case cases[] = {
        {4, 3, 4, false},       // written by a higher level
        {3, 3, 3, true},        // equal levels may edit
        {4, 5, 4, true},        //
        {kNoLevel, 2, 3, false}, // a file that names no level counts as 3
        {kNoLevel, 3, 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stored << " at " << c.application);
        // The cases share one file name, so Write has to replace the file of the case before.
        const wxString path =
            WriteParameterFile(m_dir, "update.drvdownload", DravonParameterUpdateFileFormat(), c.stored);
        // Set before the document is made and opened, because the saving flags checked below are
        // those found after an opening at this level.
        SetAccessLevel(c.application);
        dravonDownloadDocument document;
        ASSERT_TRUE(document.OnOpenDocument(path));
        EXPECT_EQ(document.GetConnectionState(), InverterDocument::StateReady);
        EXPECT_EQ(document.GetDocumentAccessLevel(), c.documentLevel);
        // The file holds the same writable parameter each time, so only the two levels can make
        // this result differ.
        EXPECT_EQ(document.IsParameterWritable(kParameter), c.editable);
        EXPECT_EQ(SavingAllowed(document), c.editable);
        EXPECT_FALSE(document.IsDeviceDocument());
    }
    // Opening a file that may not be edited shows no box: the user just can't change or save it.
    EXPECT_EQ(m_messages.Count(), 0u);
}

// The file remembers the lower of the user's and the file's own level.
TEST_F(DravonFileDocuments, SavingAnUpdateFileStoresTheEffectiveLevel)
{
    // Stored 3 and user level 5 make 3 the effective level. Writing the user's own level would
    // give 5 in the copy.
    const wxString path = WriteParameterFile(m_dir, "update.drvdownload", DravonParameterUpdateFileFormat(), 3);
    SetAccessLevel(5);
    dravonDownloadDocument document;
    ASSERT_TRUE(document.OnOpenDocument(path));
    // The file was written with 5.0, so 7.0 in the copy proves that the edit was saved. A result
    // of 0 means the property was accepted.
    ASSERT_EQ(document.SetParameterProperty(kParameter, wxT("value"), lm::Variant(7.0), false, nullptr, -1), 0);
    EXPECT_TRUE(document.IsModified());
    const wxString copy = wxString::FromUTF8(m_dir.File("copy.drvdownload"));
    ASSERT_TRUE(document.OnSaveDocument(copy));
    // Saving has to clear two marks, the document's own and the one on the edited property, even
    // though the path is a new one.
    EXPECT_FALSE(document.IsModified());
    EXPECT_FALSE(document.IsPropertyModified(kParameter, wxT("value")));

    // A second document is used so that the values come from the file and not from the memory of
    // the first.
    dravonDownloadDocument reopened;
    ASSERT_TRUE(reopened.OnOpenDocument(copy));
    // The default of -1 would show up here if the copy held no level.
    EXPECT_EQ(reopened.GetPropertyLong(InverterDocument::kIdUserAccessLevel, wxT("pwl_user"), -1), 3);
    EXPECT_DOUBLE_EQ(reopened.GetPropertyDouble(kParameter, wxT("value"), 0), 7.0);
    EXPECT_EQ(m_messages.Count(), 0u);
}

// ---- Motor files

TEST_F(DravonFileDocuments, AMotorFileIsReadOnlyBelowLevelThree)
{
    // No level is stored, so the document's 3 doesn't come from the file. Level 2 is below it and
    // gets a read-only document, while 3 and 5 may edit and save.
    const wxString path = WriteParameterFile(m_dir, "motor.drvmot", DravonMotorFileFormat(), kNoLevel);
    for (const int level : {2, 3, 5}) {
        SCOPED_TRACE(level);
        SetAccessLevel(level);
        DravonMotorDocument document;
        ASSERT_TRUE(document.OnOpenDocument(path));
        EXPECT_EQ(document.GetDocumentAccessLevel(), 3);
        EXPECT_EQ(document.IsParameterWritable(kParameter), level >= 3);
        EXPECT_EQ(SavingAllowed(document), level >= 3);
    }
    EXPECT_EQ(m_messages.Count(), 0u);
}

// ---- Recordings

TEST_F(DravonFileDocuments, ARecordingWithoutScopeDataOpensEmpty)
{
    // Nothing is added to the tree. A file without a ScopeRoot element is a valid empty recording,
    // whereas an empty ScopeRoot, as in AFailedOpeningIsDiscardedWithoutAQuestion, fails to open.
    lmxEncodedXMLFile file{DravonScopeFileFormat()};
    const wxString path = wxString::FromUTF8(m_dir.File("empty.drvscope"));
    ASSERT_EQ(file.Write(path).code, lmxEncodedFile::CodeOk);
    DravonOscilloscopeDocument document;
    ASSERT_TRUE(document.OnOpenDocument(path));
    EXPECT_EQ(document.GetConnectionState(), InverterDocument::StateReady);
    EXPECT_EQ(document.GetTitle(), wxT("empty.drvscope"));
    // A successful opening doesn't promise scope data, so callers have to test this pointer for
    // null.
    EXPECT_EQ(document.GetScopeData(), nullptr);
    EXPECT_EQ(m_messages.Count(), 0u);
}

TEST_F(DravonFileDocuments, ARecordingIsSavedAndOpenedAgain)
{
    DravonOscilloscopeDocument recorded;
    // No sample is added: the round trip covers the comment and the channel count, here 2.
    lmx::ScopeData* data = recorded.CreateScopeData(16, 2);
    ASSERT_NE(data, nullptr);
    // The quotation marks have to come back unchanged from the XML in the file.
    data->SetComment(wxT("run \"1\""));
    // Sets the flag by hand, so that the check after saving shows it being cleared and not merely
    // never set.
    recorded.Modify(true);
    const wxString path = wxString::FromUTF8(m_dir.File("run.drvscope"));
    ASSERT_TRUE(recorded.OnSaveDocument(path));
    EXPECT_FALSE(recorded.IsModified());

    DravonOscilloscopeDocument reopened;
    ASSERT_TRUE(reopened.OnOpenDocument(path));
    ASSERT_NE(reopened.GetScopeData(), nullptr);
    EXPECT_EQ(reopened.GetScopeData()->GetComment(), wxT("run \"1\""));
    EXPECT_EQ(reopened.GetScopeData()->GetNoOfChannels(), 2u);
    EXPECT_EQ(m_messages.Count(), 0u);
}

// A failed opening leaves the document in state 4 with its box shown; such a
// document never asks before it closes, and the document manager drops it.
TEST_F(DravonFileDocuments, AFailedOpeningIsDiscardedWithoutAQuestion)
{
    const wxString update = WriteParameterFile(m_dir, "update.drvdownload", DravonParameterUpdateFileFormat(), 3);
    lmxEncodedXMLFile broken{DravonScopeFileFormat()};
    // The element is there but has no content, which makes the scope data broken and not absent.
    broken.GetDocument().AddChild(L"ScopeRoot");
    const wxString brokenScope = wxString::FromUTF8(m_dir.File("broken.drvscope"));
    ASSERT_EQ(broken.Write(brokenScope).code, lmxEncodedFile::CodeOk);
    const wxString missing = wxString::FromUTF8(m_dir.File("missing"));

    struct Case {
        const char* name;
        // A factory, since the cases need different document classes and each needs a fresh
        // document.
        std::function<InverterDocument*()> make;
        wxString path;
        // Only the start of the text is compared, so "E102" accepts E10200 as well as E10208.
        wxString message;
    };
    const Case cases[] = {
        {"update file missing", [] { return new dravonDownloadDocument; }, missing, wxT("E10200")},
        {"motor document given an update file", [] { return new DravonMotorDocument; }, update, wxT("E102")},
        {"recording given an update file", [] { return new DravonOscilloscopeDocument; }, update, wxT("E102")},
        {"recording with broken scope data", [] { return new DravonOscilloscopeDocument; }, brokenScope,
         wxT("E1302")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Boxes are counted per case, so those of the case before must go first.
        m_messages.Clear();
        std::unique_ptr<InverterDocument> document(c.make());
        EXPECT_FALSE(document->OnOpenDocument(c.path));
        EXPECT_EQ(document->GetConnectionState(), InverterDocument::StateOpening);
        ASSERT_EQ(m_messages.Count(), 1u);
        EXPECT_TRUE(m_messages.LastMessage().StartsWith(c.message)) << m_messages.LastMessage();
        // An opened document with this flag set would ask on closing, so the count staying at 1
        // shows that the failed state suppresses the question.
        document->Modify(true);
        EXPECT_TRUE(document->OnSaveModified());
        EXPECT_EQ(m_messages.Count(), 1u);
    }
}

TEST_F(DravonFileDocuments, OnlyAnOpenedDocumentAsksBeforeClosing)
{
    const wxString path = WriteParameterFile(m_dir, "update.drvdownload", DravonParameterUpdateFileFormat(), 3);
    SetAccessLevel(3);
    dravonDownloadDocument document;
    ASSERT_TRUE(document.OnOpenDocument(path));
    document.Modify(true);
    // Esc keeps the document open with its edits.
    EXPECT_FALSE(document.OnSaveModified());
    // The one box is the question itself, which also shows that the opening displayed none.
    EXPECT_EQ(m_messages.Count(), 1u);
}

// The document templates create the three classes by their names.
TEST(DravonFileDocumentClasses, AreRegisteredUnderTheirNames)
{
    for (const wxString name : {wxT("dravonDownloadDocument"), wxT("DravonMotorDocument"),
                                wxT("DravonOscilloscopeDocument")}) {
        SCOPED_TRACE(name);
        // The lookup goes by the text of the name, so renaming a class without its template's text
        // fails only at run time.
        const wxClassInfo* info = wxClassInfo::FindClass(name);
        ASSERT_NE(info, nullptr);
        EXPECT_TRUE(info->IsKindOf(wxCLASSINFO(DravonDocument)));
        std::unique_ptr<wxObject> object(info->CreateObject());
        ASSERT_NE(object, nullptr);
        // Compared by pointer: the object must report the very class info that created it, and not
        // that of a base class.
        EXPECT_EQ(object->GetClassInfo(), info);
    }
}

} // namespace
