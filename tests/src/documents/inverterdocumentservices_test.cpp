/*
 * Checks how an inverter document gathers the parameters to write to a device and how it imports,
 * trims, compares and converts its parameter set. Two fixtures fill a TestFamilyDocument with a
 * few parameters. A test then edits them, calls one service, and inspects what came out: the
 * request passed to the write dialog, a recorded message, a posted notification or the set itself.
 * No real dialog opens, because recorders take the request or message and return a preset answer.
 * The access level and the write dialog hook are set through free functions and outlast a single
 * document, so whoever changes them puts them back.
 */
#include "common.wx/lmxmessagedialog.h"
#include "src/base/appservices.h"
#include "src/paramviews/writeparametersdialog.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/testfamilydocument.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using lmtest::DeliverPostedEvents;
using lmtest::NotificationRecorder;
using lmtest::TestFamilyDocument;
using Ids = lmx::ParameterIdList;

constexpr auto kAssign = lmx::PropertyMap::SetMode::AssignOrCreate;

// Called several times for the same id, so it relies on Create leaving an existing parameter and
// its other properties alone. The property is added if missing and overwritten otherwise.
void Set(InverterParameterObjectVector& vector, lmx::ParameterId id, const wchar_t* key, const lm::Variant& value)
{
    vector.Create(id, nullptr);
    vector.SetProperty(id, key, value, kAssign, nullptr);
}

// ---- Writing parameter sets ----

// Stands in for the write dialog: records each request and answers OK.
class WriteDialogRecorder {
public:
    WriteDialogRecorder()
    {
        // The hook captures this, so the recorder must stay at one address while installed. The
        // destructor takes the hook out again, so no later write can reach a dead object.
        SetWriteParametersDialog([this](InverterDocument*, wxWindow*, const WriteParametersRequest& request) {
            requests.push_back(request);
            return int(wxID_OK);
        });
    }
    ~WriteDialogRecorder() { SetWriteParametersDialog(nullptr); }

    // Copies of the requests in call order. Pointers inside them, such as written and parameters,
    // still refer to the caller's objects and are only good while those live.
    std::vector<WriteParametersRequest> requests;
};

// Gives a document a port and five parameters, four writable at access level 3 and one not. The
// ids differ in their upper part (0x2, 0xE, 0x18), which is what the write choices select by.
class WriteParameters : public testing::Test {
protected:
    void SetUp() override
    {
        SetAccessLevel(3);
        doc.SetDevicePort(DevicePort(wxT("serial.zsp:COM1")));
        InverterParameterObjectVector& vector = *doc.GetParameterVector();
        for (lmx::ParameterId id : {0x20005u, 0x20007u, 0xE0001u, 0x180001u}) {
            Set(vector, id, L"value", lm::Variant(1.0));
            Set(vector, id, L"value_2", lm::Variant(1.0));
            Set(vector, id, L"pwl_wr", lm::Variant(int32_t(2)));
            Set(vector, id, L"limit_hi", lm::Variant(100.0));
        }
        // Above the level: never written.
        Set(vector, 0x20009, L"pwl_wr", lm::Variant(int32_t(4)));
        // Filling the set counts as editing it. Clearing the marks here means that only what a
        // test changes afterwards is found as modified.
        vector.MarkAllUnmodified(nullptr);
    }
    // The level is not part of the fixture, so it would otherwise carry over into the next test.
    void TearDown() override { SetAccessLevel(2); }

public:
    // Public, like the members below, because the lambdas in the case table reach the fixture
    // through a WriteParameters reference, and a derived test class may not use protected members
    // that way. The value 2.0 differs from the 1.0 and 100.0 of SetUp, so the write is a real
    // change.
    void Modify(lmx::ParameterId id, const wchar_t* key)
    {
        doc.GetParameterVector()->SetProperty(id, key, lm::Variant(2.0), kAssign, nullptr);
    }

    // Answers No unless a test sets another answer, so a question that comes up unexpectedly does
    // not lead to a write.
    lmtest::MessageRecorder messages{wxID_NO};
    WriteDialogRecorder dialog;
    TestFamilyDocument doc;
};

TEST_F(WriteParameters, CollectsWhatEachChoiceAsksFor)
{
    struct Case {
        InverterDocument::WhatToWrite what;
        // Runs after the set has been reset, and may be empty when the plain set is enough.
        std::function<void(WriteParameters&)> prepare;
        // Compared including order. Requests list ids in ascending order, not in the order of the
        // edits.
        Ids ids;
        int deviceLevel;
        // What a write of whole groups names as beyond the level.
        Ids leftOut = {};
    };
    // Without kindGD or kindGDS, 0x180001 stays out of a full write and is not named as left out
    // either. WriteAllParameters also skips 0xE0001. The choices for modified data leave leftOut
    // empty, as 0x20009 was not modified.
    const Case cases[] = {
        {InverterDocument::WriteAllParametersAndMMI, nullptr, {0x20005, 0x20007, 0xE0001}, 1, {0x20009}},
        {InverterDocument::WriteAllParametersAndMMI, [](WriteParameters& t) { t.doc.answers.kindGD = true; },
         {0x20005, 0x20007, 0xE0001, 0x180001}, 1, {0x20009}},
        {InverterDocument::WriteModifiedParametersAndMMI,
         [](WriteParameters& t) {
             t.Modify(0xE0001, L"value");
             // A limit is not a value, yet it makes the parameter count as modified for the
             // choices that cover whole parameters.
             t.Modify(0x20007, L"limit_hi");
         },
         {0x20007, 0xE0001}, 1},
        {InverterDocument::WriteAllParameters, [](WriteParameters& t) { t.doc.answers.kindGDS = true; },
         {0x20005, 0x20007, 0x180001}, 0, {0x20009}},
        {InverterDocument::WriteModifiedValues,
         [](WriteParameters& t) {
             t.Modify(0x20007, L"value_2");
             // Must not show up in the request: for the choices that look at values, 0x20007
             // counts through value_2, while a changed limit alone does not select 0x20005.
             t.Modify(0x20005, L"limit_hi");
         },
         {0x20007}, 0},
        {InverterDocument::WriteModifiedValuesOrAsk, [](WriteParameters& t) { t.Modify(0x20005, L"value"); },
         {0x20005}, 0},
        {InverterDocument::WriteModifiedParametersOrAsk, [](WriteParameters& t) { t.Modify(0x20005, L"limit_hi"); },
         {0x20005}, 1},
        {InverterDocument::WriteModifiedMMIOrAsk, [](WriteParameters& t) { t.Modify(0xE0001, L"value"); },
         {0xE0001}, 1},
    };
    for (const Case& c : cases) {
        // Run again for each case: it puts the values back to 1.0 and the limits to 100.0 and
        // clears the modified marks, so the edits of one case do not leak into the next. The
        // answers and recorded requests are not covered by it and are reset separately.
        SetUp();
        doc.answers = TestFamilyDocument::Answers();
        dialog.requests.clear();
        if (c.prepare)
            c.prepare(*this);
        Ids written;
        EXPECT_EQ(wxID_OK, doc.WriteParameters(nullptr, c.what, &written)) << c.what;
        // An assertion rather than an expectation, since the next line indexes the first request.
        ASSERT_EQ(1u, dialog.requests.size()) << c.what;
        const WriteParametersRequest& request = dialog.requests[0];
        EXPECT_EQ(c.ids, request.ids) << c.what;
        EXPECT_EQ(c.leftOut, request.leftOut) << c.what;
        EXPECT_EQ(c.deviceLevel, request.deviceAccessLevel) << c.what;
        EXPECT_EQ(3, request.accessLevel);
        EXPECT_EQ(&written, request.written);
        EXPECT_EQ(0, request.family);
        EXPECT_EQ(doc.GetDevicePort().ToString(), request.portText);
        EXPECT_EQ(doc.GetParameterVector(), request.parameters);
    }
    // The choices that may ask found something modified in each case, so no question was needed.
    EXPECT_EQ(0u, messages.Count());
}

TEST_F(WriteParameters, NothingModifiedAsksAndNoWritesNothing)
{
    struct Case {
        InverterDocument::WhatToWrite what;
        const wchar_t* question;
        const wchar_t* title;
    };
    const Case cases[] = {
        {InverterDocument::WriteModifiedValuesOrAsk,
         L"No modified parameter values found.\nWrite all parameter values to device?", L"Write parameter values"},
        {InverterDocument::WriteModifiedParametersOrAsk, L"No modified parameters found.\nWrite all parameters to device?",
         L"Write parameter"},
        {InverterDocument::WriteModifiedMMIOrAsk, L"No modified MMI data found.\nWrite all MMI data to device?",
         L"Write parameter"},
    };
    for (const Case& c : cases) {
        messages.Clear();
        // The recorder's No comes back as the result, and the write dialog is not reached.
        EXPECT_EQ(wxID_NO, doc.WriteParameters(nullptr, c.what, nullptr));
        ASSERT_EQ(1u, messages.Count());
        EXPECT_EQ(wxString(c.question), messages.LastMessage());
        EXPECT_EQ(wxString(c.title), messages.Messages()[0].caption);
        EXPECT_EQ(lmx::MD_YES | lmx::MD_NO, messages.Messages()[0].style);
    }
    EXPECT_TRUE(dialog.requests.empty());

    // Yes writes everything of the group.
    messages.SetAnswer(wxID_YES);
    EXPECT_EQ(wxID_OK, doc.WriteParameters(nullptr, InverterDocument::WriteModifiedParametersOrAsk, nullptr));
    ASSERT_EQ(1u, dialog.requests.size());
    // All parameters here means the 0x2 group only, so 0xE0001 is neither written nor named as
    // left out.
    EXPECT_EQ((Ids{0x20005, 0x20007}), dialog.requests[0].ids);
    EXPECT_EQ((Ids{0x20009}), dialog.requests[0].leftOut);
}

// A level that can write nothing of a download still has the dialog name
// what it left out, instead of ending without a word.
TEST_F(WriteParameters, ALevelThatCanWriteNothingStillNamesWhatItLeftOut)
{
    // Each parameter needs at least level 2 to be written, so the whole download moves from ids to
    // leftOut, still in ascending order.
    SetAccessLevel(1);
    EXPECT_EQ(wxID_OK, doc.WriteParameters(nullptr, InverterDocument::WriteAllParametersAndMMI, nullptr));
    ASSERT_EQ(1u, dialog.requests.size());
    EXPECT_TRUE(dialog.requests[0].ids.empty());
    EXPECT_EQ((Ids{0x20005, 0x20007, 0x20009, 0xE0001}), dialog.requests[0].leftOut);
}

TEST_F(WriteParameters, RefusesWithoutPortNothingOrAnUnknownChoice)
{
    // With nothing modified, this choice cancels silently, unlike WriteModifiedValuesOrAsk, which
    // puts a question.
    EXPECT_EQ(wxID_CANCEL, doc.WriteParameters(nullptr, InverterDocument::WriteModifiedValues, nullptr));
    EXPECT_EQ(0u, messages.Count());

    EXPECT_EQ(wxID_CANCEL, doc.WriteParameters(nullptr, static_cast<InverterDocument::WhatToWrite>(9), nullptr));
    ASSERT_EQ(1u, messages.Count());
    EXPECT_TRUE(messages.LastMessage().StartsWith(wxT("E99998 ")));
    EXPECT_NE(wxNOT_FOUND, messages.LastMessage().Find(wxT("value=9 ")));

    // This document was given no device port, so even a full write is cancelled before the dialog.
    TestFamilyDocument file;
    EXPECT_EQ(wxID_CANCEL, file.WriteParameters(nullptr, InverterDocument::WriteAllParametersAndMMI, nullptr));
    EXPECT_TRUE(dialog.requests.empty());
}

TEST_F(WriteParameters, SecondFamilyKeepsItsProtectedParameters)
{
    InverterParameterObjectVector& vector = *doc.GetParameterVector();
    // Write level 0 lets these pass the access check at level 3, so if one is absent from a
    // request, the family rule removed it and not the level.
    for (lmx::ParameterId id : {0x2000Eu, 0x20025u, 0x20072u, 0x200F0u, 0x20276u})
        Set(vector, id, L"pwl_wr", lm::Variant(int32_t(0)));
    doc.answers.solmaraE = true;
    doc.WriteParameters(nullptr, InverterDocument::WriteAllParameters, nullptr);
    // Switched off before the other is switched on, so each write sees one family answer. The
    // first request lacks 0x20072, 0x200F0 and 0x20276, the second lacks 0x2000E and 0x20025.
    doc.answers.solmaraE = false;
    doc.answers.solmaraStandard = true;
    doc.WriteParameters(nullptr, InverterDocument::WriteAllParameters, nullptr);

    ASSERT_EQ(2u, dialog.requests.size());
    EXPECT_EQ((Ids{0x20005, 0x20007, 0x2000E, 0x20025}), dialog.requests[0].ids);
    EXPECT_EQ((Ids{0x20005, 0x20007, 0x20072, 0x200F0, 0x20276}), dialog.requests[1].ids);
    // Parameters held back by the family rule are not reported; leftOut names only the one beyond
    // the access level.
    for (const WriteParametersRequest& request : dialog.requests)
        EXPECT_EQ((Ids{0x20009}), request.leftOut);
}

// ---- Reshaping parameter sets ----

// Every service meets a changed, an unchanged and a missing id.
class ParameterServices : public testing::Test {
protected:
    static constexpr lmx::ParameterId kChanged = 0x20005;
    static constexpr lmx::ParameterId kUnchanged = 0x20007;
    static constexpr lmx::ParameterId kMissing = 0x20009;

    void SetUp() override
    {
        for (TestFamilyDocument* d : {&doc, &other}) {
            Set(*d->GetParameterVector(), kChanged, L"value", lm::Variant(1.0));
            Set(*d->GetParameterVector(), kChanged, L"value_2", lm::Variant(1.0));
            Set(*d->GetParameterVector(), kUnchanged, L"value", lm::Variant(3.0));
            Set(*d->GetParameterVector(), kUnchanged, L"value_2", lm::Variant(3.0));
        }
        // Only value moves to 2.0 here; value_2 stays at 1.0 in both documents. The parameter
        // kMissing exists in the other document alone.
        Set(*other.GetParameterVector(), kChanged, L"value", lm::Variant(2.0));
        Set(*other.GetParameterVector(), kMissing, L"value", lm::Variant(9.0));
        doc.RegisterListener(&window, 1, InverterDocument::kIdDataSetsChanged);
    }

    TestFamilyDocument doc;
    TestFamilyDocument other;
    NotificationRecorder window;
};

TEST_F(ParameterServices, ImportTakesOverTheOtherSetAndRefreshesIt)
{
    EXPECT_FALSE(doc.ImportParameters(nullptr, nullptr));
    EXPECT_TRUE(doc.ImportParameters(&other, nullptr));
    EXPECT_EQ(2.0, doc.GetPropertyDouble(kChanged, wxT("value"), 0.0));
    EXPECT_EQ(3.0, doc.GetPropertyDouble(kUnchanged, wxT("value"), 0.0));
    EXPECT_EQ(9.0, doc.GetPropertyDouble(kMissing, wxT("value"), 0.0));
    // The parameters are moved, not copied, so the source ends up empty. The three update calls
    // below match the three parameters taken over.
    EXPECT_EQ(0u, other.GetParameterVector()->GetCount());
    EXPECT_EQ(3u, doc.CountCalls("UpdateParameterProperties"));
}

TEST_F(ParameterServices, ImportOfListedIdsLeavesTheRestWithTheOther)
{
    const Ids listed{kChanged, kMissing};
    EXPECT_TRUE(doc.ImportParameters(&other, &listed));
    EXPECT_TRUE(doc.ParameterExists(kMissing));
    // The document held this parameter before the import. An import replaces the whole set, so
    // what is not listed is gone here and stays in the source.
    EXPECT_FALSE(doc.ParameterExists(kUnchanged));
    EXPECT_TRUE(other.ParameterExists(kUnchanged));
}

TEST_F(ParameterServices, KeepHoldsOnlyTheListedParameters)
{
    const Ids listed{kMissing, kChanged};
    doc.KeepParameters(&listed);
    EXPECT_TRUE(doc.ParameterExists(kChanged));
    EXPECT_FALSE(doc.ParameterExists(kUnchanged));
    // Listing an id that the document lacks does not create it.
    EXPECT_FALSE(doc.ParameterExists(kMissing));
    EXPECT_EQ(1u, doc.CountCalls("UpdateParameterProperties"));

    // A null list means no restriction, and the set stays as it is.
    doc.KeepParameters(nullptr);
    EXPECT_TRUE(doc.ParameterExists(kChanged));
}

TEST_F(ParameterServices, DifferingIdsAreTheListedOnesWhoseDataSetsDiffer)
{
    // The comparison is between the data sets of one parameter: value is 1.0 and value_2 now 5.0,
    // so kChanged differs, while kUnchanged has 3.0 in both.
    Set(*doc.GetParameterVector(), kChanged, L"value_2", lm::Variant(5.0));
    // Starts filled to show that results are appended: the earlier entry survives, and the missing
    // id is skipped.
    Ids out{kUnchanged};
    doc.CollectDifferingIds(out, Ids{kMissing, kUnchanged, kChanged}, wxT("value"), 1e-7, 1e-30);
    EXPECT_EQ((Ids{kUnchanged, kChanged}), out);
    Ids none;
    doc.CollectDifferingIds(none, Ids{kUnchanged}, wxT("value"), 1e-7, 1e-30);
    EXPECT_TRUE(none.empty());
}

TEST_F(ParameterServices, CompareValuesComeFromTheOtherSetAndAreAnnounced)
{
    Set(*other.GetParameterVector(), 0x60001, L"value", lm::Variant(7.0));
    Set(*doc.GetParameterVector(), 0x60001, L"value", lm::Variant(1.0));
    // Leaves the document with a second data set that has no counterpart, which must give a null
    // compare value rather than none.
    other.GetParameterVector()->RemoveProperty(kUnchanged, wxT("value_2"));
    doc.GetParameterVector()->MarkAllUnmodified(nullptr);

    doc.SetCompareValues(*other.GetParameterVector());
    DeliverPostedEvents();
    // Values to compare with are no edits: a drive that was only compared offers nothing to write.
    EXPECT_FALSE(doc.HasModifiedParameters());

    EXPECT_EQ(2.0, doc.GetPropertyDouble(kChanged, wxT("compare_value"), 0.0));
    EXPECT_EQ(3.0, doc.GetPropertyDouble(kUnchanged, wxT("compare_value"), 0.0));
    EXPECT_TRUE(doc.HasProperty(kUnchanged, wxT("compare_value_2")));
    // The fallback of 1.0 is not null, so a null result can only be the stored value.
    EXPECT_TRUE(doc.GetPropertyValue(kUnchanged, wxT("compare_value_2"), lm::Variant(1.0)).IsNull());
    EXPECT_FALSE(doc.ParameterExists(kMissing));
    // This parameter exists in both documents with different values and still gets no compare
    // value.
    EXPECT_FALSE(doc.HasProperty(0x60001, wxT("compare_value")));
    EXPECT_TRUE(doc.HasCompareValues());
    // Cleared first, then set: two announcements.
    EXPECT_EQ(2u, window.received.size());

    doc.ClearCompareValues();
    EXPECT_FALSE(doc.HasProperty(kChanged, wxT("compare_value")));
    EXPECT_FALSE(doc.HasCompareValues());
}

TEST_F(ParameterServices, TextParameterJoinsItsCharactersUpToTheFirstZero)
{
    InverterParameterObjectVector& vector = *doc.GetParameterVector();
    // The joined text goes only into a parameter that already exists, as the last document of this
    // test shows, so it has to be created first.
    Set(vector, InverterDocument::kIdTextParameter, L"value", lm::Variant(L"old"));
    const wchar_t text[] = L"Pump 7";
    for (size_t i = 0; i < 20; ++i) {
        // The twenty characters lie in two blocks of ten: index 9 is 0x2004F, index 10 is 0x20090
        // and index 19 is 0x20099.
        const lmx::ParameterId id = i < 10 ? 0x20046 + i : 0x20090 + i - 10;
        Set(vector, id, L"value", lm::Variant(int32_t(i < 6 ? text[i] : 0)));
    }
    // Joining changes the text from old to Pump 7, but the text takes its modified state from the
    // characters, so with all of them unmodified it stays unmodified too.
    vector.MarkAllUnmodified(nullptr);
    doc.RegisterListener(&window, 1, InverterDocument::kIdTextParameter);

    doc.JoinTextParameter();
    DeliverPostedEvents();
    EXPECT_EQ(wxString(wxT("Pump 7")), doc.GetPropertyText(InverterDocument::kIdTextParameter, wxT("value"), wxString()));
    EXPECT_FALSE(doc.IsPropertyModified(InverterDocument::kIdTextParameter, wxT("value")));
    EXPECT_EQ(1u, window.received.size());

    // A changed character that still waits to be written keeps the text marked.
    vector.SetProperty(0x20046, wxT("value"), lm::Variant(int32_t(0)), kAssign, nullptr);
    doc.JoinTextParameter();
    // The first character is now zero, so the text ends at once. The fallback x tells a stored
    // empty text from a missing one.
    EXPECT_TRUE(doc.GetPropertyText(InverterDocument::kIdTextParameter, wxT("value"), wxT("x")).empty());
    EXPECT_TRUE(doc.IsPropertyModified(InverterDocument::kIdTextParameter, wxT("value")));

    TestFamilyDocument withoutText;
    withoutText.JoinTextParameter();
    EXPECT_FALSE(withoutText.ParameterExists(InverterDocument::kIdTextParameter));
}

TEST_F(ParameterServices, SmallIntegersAreWidenedToLongAtTheEnd)
{
    InverterParameterObjectVector& vector = *doc.GetParameterVector();
    Set(vector, kChanged, L"small", lm::Variant(int16_t(-5)));
    Set(vector, kChanged, L"tail", lm::Variant(L"t"));

    doc.WidenSmallIntegerProperties();

    const lmx::PropertyMap& properties = vector.GetProperties(kChanged);
    EXPECT_EQ(wxString(wxT("long")), properties.GetTypeName(wxT("small")));
    EXPECT_EQ(-5, properties.GetLong(wxT("small"), 0));
    // The widened property lands behind tail, although it was created before it, so the order of
    // properties changes.
    EXPECT_EQ(wxString(wxT("small")), properties.GetAt(properties.GetCount() - 1)->GetKey());
}

TEST_F(ParameterServices, AccessLevelsAndIdentityIds)
{
    SetAccessLevel(4);
    doc.answers.documentAccessLevel = 3;
    // The document's own level 3 is reported, not the 4 set for the program, and it is also what
    // gets stored as pwl_user below.
    EXPECT_EQ(3, doc.GetAccessLevel());
    doc.StoreUserAccessLevel();
    EXPECT_EQ(3, doc.GetPropertyLong(InverterDocument::kIdUserAccessLevel, wxT("pwl_user"), 0));
    EXPECT_EQ(0, doc.GetPropertyLong(InverterDocument::kIdUserAccessLevel, wxT("value"), -1));

    Set(*doc.GetParameterVector(), 0x50000, L"value", lm::Variant(1.0));
    Ids ids{0x20101};
    doc.AddDeviceIdentityIds(ids);
    EXPECT_EQ((Ids{0x20101, 0x40000, 0x50000, 0xC0000}), ids);
    // In this state 0x50000 is left out, although the parameter is still in the set.
    doc.SetState(InverterDocument::StateConnectingOnRequest);
    Ids fresh{0x20101};
    doc.AddDeviceIdentityIds(fresh);
    EXPECT_EQ((Ids{0x20101, 0x40000, 0xC0000}), fresh);
    // This fixture has no TearDown that resets the level, so the test does it itself.
    SetAccessLevel(2);
}

TEST_F(ParameterServices, LanguageCheckListsReadableParametersWithoutText)
{
    lmtest::MessageRecorder messages(wxID_CANCEL);
    InverterParameterObjectVector& vector = *doc.GetParameterVector();
    // Has no label in the text set, yet must not be reported. The next parameter is skipped
    // because its read level 4 is too high.
    Set(vector, 0xE0029, L"value", lm::Variant(1.0));
    Set(vector, 0x2000B, L"pwl_rd", lm::Variant(int32_t(4)));
    lmx::ParameterObjectVector texts;
    texts.CreateAndSetProperty(kUnchanged, wxT("label"), lm::Variant(L"Ramp"), kAssign, nullptr);

    EXPECT_EQ(wxID_CANCEL, doc.CheckLanguageTexts(texts, wxT("de_DE")));
    ASSERT_EQ(1u, messages.Count());
    EXPECT_EQ(wxString(wxT("Text missing in language 'de_DE'!")), messages.LastMessage());
    const wxArrayString& lines = messages.Messages()[0].details;
    ASSERT_EQ(1u, lines.size());
    // The number shown is the lower part of the id: 0x20005 appears as 5.
    EXPECT_EQ(wxString(wxT("E1501 Parameter 5 ???: Language text is missing!")), lines[0]);
    EXPECT_EQ(lmx::MD_ICON_ERROR | lmx::MD_OK | lmx::MD_CANCEL, messages.Messages()[0].style & ~lmx::MD_DETAILS);

    texts.CreateAndSetProperty(kChanged, wxT("label"), lm::Variant(L"Speed"), kAssign, nullptr);
    // With both labels present no message comes up: the recorder would have answered Cancel, so OK
    // can only come from the check itself.
    EXPECT_EQ(wxID_OK, doc.CheckLanguageTexts(texts, wxT("de_DE")));
}

} // namespace
