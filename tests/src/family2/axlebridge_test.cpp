#include "src/family2/axlebridge.h"

#include "tests/src/family2/axlebridgesim_support.h"
#include "tests/support/loadedlibrary.h"

#include <gtest/gtest.h>

#include <wx/stdpaths.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Solmara::Axlebridge;
using Solmara::RecordData;

// ---- Result codes

struct MappedCall {
    // The name also identifies the entry: the results test compares this pointer, not the text.
    // That works because copying an entry, as push_back does, keeps the same pointer.
    const char* function;
    std::function<int(Axlebridge&)> call;
};

// The write of a single parameter is kept out, since it maps one result differently. GetProgress
// and ReadDLLVersionNumber are missing because their answers are not result codes and are not
// mapped.
std::vector<MappedCall> EveryMappedCall()
{
    // The values that the reads fill in live only inside each lambda, since only the returned code
    // matters here.
    return {
        {"InitializeAxleassist", [](Axlebridge& w) { return w.InitializeAxleassist(wxT("COM3"), false); }},
        {"EnableCommunication", [](Axlebridge& w) { return w.EnableCommunication(); }},
        {"UpdateComms", [](Axlebridge& w) { return w.UpdateComms(wxT("COM3"), 0); }},
        {"ReadDriveID", [](Axlebridge& w) { int32_t id = 0; return w.ReadDriveID(1, id); }},
        {"ReadDriveSerialNumber", [](Axlebridge& w) { wxString s; return w.ReadDriveSerialNumber(1, 2, s); }},
        {"ReadDriveInfo", [](Axlebridge& w) { RecordData r{}; return w.ReadDriveInfo(1, 2, r); }},
        {"ReadDriveStatus", [](Axlebridge& w) { RecordData r{}; return w.ReadDriveStatus(1, 2, r); }},
        {"UpgradeDriveFirmware", [](Axlebridge& w) { return w.UpgradeDriveFirmware(1, 2, wxT("f"), wxT("d"), 0); }},
        {"ReadParameterListFromDrive",
         [](Axlebridge& w) { std::vector<int32_t> a, b; return w.ReadParameterListFromDrive(1, 2, a, b); }},
        {"WriteParameterListToDrive",
         [](Axlebridge& w) { return w.WriteParameterListToDrive(1, {1}, {2}, 2, 1, 0); }},
        {"ReadUserParameterFromDrive",
         [](Axlebridge& w) { std::vector<int32_t> v(4); return w.ReadUserParameterFromDrive(1, 2, v); }},
        {"ReadSingleParameterFromDrive",
         [](Axlebridge& w) { RecordData r{}; return w.ReadSingleParameterFromDrive(1, 1, 0, 0, r); }},
        {"RestoreDefaultParamSet", [](Axlebridge& w) { return w.RestoreDefaultParamSet(1, 1); }},
        {"RunDrive", [](Axlebridge& w) { return w.RunDrive(1, 2); }},
        {"StopDrive", [](Axlebridge& w) { return w.StopDrive(1, 2); }},
        {"ResetDrive", [](Axlebridge& w) { return w.ResetDrive(1, 2); }},
        {"SetDriveSpeedRef", [](Axlebridge& w) { return w.SetDriveSpeedRef(1, 2, 0); }},
        {"ReadDriveVariables", [](Axlebridge& w) { RecordData r{}; return w.ReadDriveVariables(1, 2, r); }},
    };
}

// Stands apart from the list so that the results test can recognise it; tests that need the full
// set append it themselves.
const MappedCall kWriteSingle{"WriteSingleParameterToDrive",
                              [](Axlebridge& w) { return w.WriteSingleParameterToDrive(1, 1, 0, 7); }};

// One library result and the system code that a wrapper call must return for it.
struct Mapping {
    int32_t library;
    int system;
};

// Some results have a code of their own, such as 5 to 7 and 8 to 5, and 6, 7 and 15 all fold into
// 518. The others move up by 512: 16 becomes 528. A library result of 112 thus becomes 624 and
// stays distinct from the plain 112 that the wrapper answers when there is nothing to call.
const Mapping kMappings[] = {
    {0, 0},     {5, 7},     {6, 518},   {7, 518},   {15, 518},  {8, 5},     {9, 2},
    {10, 2},    {1, 513},   {16, 528},  {80, 592},  {92, 604},  {111, 623}, {112, 624},
};

class AxlebridgeWrapper : public testing::Test {
protected:
    // The pool must be declared before the wrapper: members are destroyed in reverse order, so the
    // wrapper can still give its copy back to a living pool.
    soltest::TempPool m_pool{1};
    Axlebridge m_wrapper{m_pool.Pool()};

    void Force(const char* function, int32_t result)
    {
        // A failed ASSERT leaves only this helper, not the calling test, so the message names the
        // function concerned.
        ASSERT_EQ(SIM(m_wrapper, AxSim_ForceResult)(function, result, 1), 0) << function;
    }
};

TEST_F(AxlebridgeWrapper, EveryFunctionTranslatesTheLibrarysResults)
{
    // With a function missing, the wrapper would answer 112 by itself and the forced results would
    // never be seen.
    ASSERT_TRUE(m_wrapper.IsComplete());
    std::vector<MappedCall> calls = EveryMappedCall();
    calls.push_back(kWriteSingle);
    for (const MappedCall& call : calls) {
        for (const Mapping& m : kMappings) {
            // Only the single-parameter write calls an absent drive a rejected write.
            const bool writeRejected = call.function == kWriteSingle.function && m.library == 5;
            // Forced anew before every call, so that each call meets exactly the result of its own
            // table row.
            Force(call.function, m.library);
            // With library result 5, RunDrive must give 7 but the single-parameter write 4252; for
            // the other results both follow the table.
            EXPECT_EQ(call.call(m_wrapper), writeRejected ? 4252 : m.system)
                << call.function << " with library result " << m.library;
        }
    }
}

TEST_F(AxlebridgeWrapper, ProgressIsPassedOnUnchanged)
{
    // 15 is the telling value further down: mapped as a result code it would come out as 518.
    ASSERT_EQ(SIM(m_wrapper, AxSim_SetProgress)(37), 0);
    EXPECT_EQ(m_wrapper.GetProgress(), 37);
    Force("GetProgress", 15);
    EXPECT_EQ(m_wrapper.GetProgress(), 15);
}

TEST(AxlebridgeResults, LibraryCodesBeyondTheTableMoveUpBy512)
{
    // The shift is a plain addition and holds for negative codes too: -1 + 512 = 511.
    EXPECT_EQ(Axlebridge::MapResult(2), 514);
    EXPECT_EQ(Axlebridge::MapResult(99), 611);
    EXPECT_EQ(Axlebridge::MapResult(-1), 511);
}

// ---- Callbacks

TEST_F(AxlebridgeWrapper, SerialNumberIsTheLastTextTheLibraryGave)
{
    ASSERT_EQ(m_wrapper.InitializeAxleassist(wxT("COM3"), false), 0);
    ASSERT_EQ(m_wrapper.EnableCommunication(), 0);
    struct Case {
        // How often the library calls back with a text during one read.
        int32_t callbacks;
        const wchar_t* expected;
    };
    // With two calls the library first gives a stale text.
    const Case cases[] = {{0, L"old"}, {1, L"S2-000123"}, {2, L"S2-000123"}};
    for (const Case& c : cases) {
        ASSERT_EQ(SIM(m_wrapper, AxSim_SetSerialCallbackCount)(c.callbacks), 0);
        // Set back for every case, so that a read without a callback shows: it still returns 0 and
        // leaves the caller's text alone.
        wxString serial = wxT("old");
        EXPECT_EQ(m_wrapper.ReadDriveSerialNumber(1, 2, serial), 0);
        EXPECT_EQ(serial, wxString(c.expected)) << c.callbacks << " callbacks";
    }
}

TEST_F(AxlebridgeWrapper, ParameterListFillsBothListsInStep)
{
    ASSERT_EQ(m_wrapper.InitializeAxleassist(wxT("COM3"), false), 0);
    ASSERT_EQ(m_wrapper.EnableCommunication(), 0);
    // Different markers in the two lists reveal a list that was cleared, overwritten or mixed up
    // with the other.
    std::vector<int32_t> first{-1};
    std::vector<int32_t> second{-2};
    ASSERT_EQ(m_wrapper.ReadParameterListFromDrive(1, 2, first, second), 0);
    // More than the marker and one entry, so that the comparison of lengths means something.
    ASSERT_GT(second.size(), 2u);
    EXPECT_EQ(first.size(), second.size());
    EXPECT_EQ(first.front(), -1) << "appended after what the lists held";
    EXPECT_EQ(second.front(), -2);

    // A refused read adds nothing.
    const size_t before = first.size();
    // 7 is the table's code for library result 5.
    EXPECT_EQ(m_wrapper.ReadParameterListFromDrive(9, 2, first, second), 7);
    // One earlier length serves both lists, as they were found equal above.
    EXPECT_EQ(first.size(), before);
    EXPECT_EQ(second.size(), before);
}

TEST_F(AxlebridgeWrapper, DriveReadsFillTheRecordAndTheId)
{
    ASSERT_EQ(m_wrapper.InitializeAxleassist(wxT("COM3"), false), 0);
    ASSERT_EQ(m_wrapper.EnableCommunication(), 0);
    int32_t id = 0;
    EXPECT_EQ(m_wrapper.ReadDriveID(2, id), 0);
    EXPECT_EQ(id, 0x1234);
    // A known filling makes any write visible; the check below proves that the record changed, not
    // what it holds.
    RecordData untouched;
    untouched.fill(0xCC);
    RecordData record = untouched;
    EXPECT_EQ(m_wrapper.ReadDriveInfo(2, 1, record), 0);
    EXPECT_NE(record, untouched);
    // Mapped as a result, 0x0100 (256) would have come out as 768.
    EXPECT_EQ(m_wrapper.ReadDLLVersionNumber(), 0x0100) << "a version, not a result code";
}

// ---- Missing library and functions

TEST(AxlebridgeMissing, WithoutACopyEveryOperationAnswers112)
{
    // The folder stays empty, so the pool is given the path of a file that does not exist.
    lmtest::TempDir empty;
    lmx::LibraryPool pool(wxFileName(wxString::FromUTF8(empty.File("libAxlebridge.so"))));
    Axlebridge wrapper(pool);
    EXPECT_EQ(wrapper.GetModule(), nullptr);
    EXPECT_FALSE(wrapper.IsComplete());
    std::vector<MappedCall> calls = EveryMappedCall();
    calls.push_back(kWriteSingle);
    // The answer is 112 itself, not 624, because it comes from the wrapper and does not pass
    // through the mapping.
    for (const MappedCall& call : calls)
        EXPECT_EQ(call.call(wrapper), 112) << call.function;
    EXPECT_EQ(wrapper.GetProgress(), 112);
    EXPECT_EQ(wrapper.ReadDLLVersionNumber(), 112);
    EXPECT_FALSE(wrapper.IsInitialised());
    wrapper.DisableCommunication(); // nothing to call
}

TEST(AxlebridgeMissing, ALibraryWithoutGetProgressIsIncomplete)
{
    // The pool stores this file under the usual library name, so the wrapper loads it like a
    // complete one.
    soltest::TempPool pool(0, "libAxlebridgeIncomplete.so");
    Axlebridge wrapper(pool.Pool());
    ASSERT_NE(wrapper.GetModule(), nullptr);
    EXPECT_FALSE(wrapper.IsComplete());
    // A single missing function answers just as a missing library does, while the module itself
    // stays loaded.
    EXPECT_EQ(wrapper.GetProgress(), 112);
    // What it has still works.
    EXPECT_EQ(wrapper.InitializeAxleassist(wxT("COM3"), false), 0);
}

// ---- Library copies

TEST(AxlebridgeCopies, EachWrapperHoldsItsOwnCopyAndGivesItBack)
{
    soltest::TempPool pool(1);
    // The library file itself counts as well: one file and one numbered copy make two.
    ASSERT_EQ(pool.Pool().GetCount(), 2);
    {
        Axlebridge first(pool.Pool());
        Axlebridge second(pool.Pool());
        ASSERT_TRUE(first.IsComplete());
        ASSERT_TRUE(second.IsComplete());
        EXPECT_NE(first.GetModule(), second.GetModule());
        EXPECT_EQ(pool.Pool().GetAvailableCount(), 0);
        // Two copies are two ports: preparing one leaves the other untouched.
        ASSERT_EQ(first.InitializeAxleassist(wxT("COM3"), false), 0);
        // Each copy keeps its own counters, and SIM looks the entry up in the module of the
        // wrapper it is given.
        EXPECT_EQ(SIM(first, AxSim_GetCallCount)("InitializeAxleassist"), 1);
        EXPECT_EQ(SIM(second, AxSim_GetCallCount)("InitializeAxleassist"), 0);

        // An exhausted pool does not make the constructor fail; it yields a wrapper without a
        // module, which callers detect with IsComplete.
        Axlebridge third(pool.Pool());
        EXPECT_EQ(third.GetModule(), nullptr);
        EXPECT_FALSE(third.IsComplete());
    }
    // Leaving the block gives two copies back; the third wrapper had none to return.
    EXPECT_EQ(pool.Pool().GetAvailableCount(), 2);
}

TEST(AxlebridgeCopies, WithOnlyTheFileASecondWrapperIsIncomplete)
{
    // No numbered copies: the file alone can serve one wrapper at a time.
    soltest::TempPool pool(0);
    Axlebridge first(pool.Pool());
    EXPECT_TRUE(first.IsComplete());
    Axlebridge second(pool.Pool());
    EXPECT_FALSE(second.IsComplete());
}

TEST(AxlebridgeCopies, TheProgramsPoolHoldsTheFileBesideTheProgramAndItsCopies)
{
    const wxString program = wxStandardPaths::Get().GetExecutablePath();
    const wxFileName file = Axlebridge::FindLibraryFile(program);
    EXPECT_EQ(file.GetFullName(), wxT("libAxlebridge.so"));
    EXPECT_EQ(file.GetPath(), wxFileName(program).GetPath());
    EXPECT_EQ(Axlebridge::GetLibraryPool().GetCount(), 1 + Axlebridge::kLibraryCopies);
    // Compared with the count before rather than a fixed number, since this pool is shared by the
    // whole program.
    const int available = Axlebridge::GetAvailableLibraryCount();
    {
        // Without an argument the wrapper draws on the program's pool, which the drop by one
        // confirms.
        Axlebridge wrapper;
        EXPECT_TRUE(wrapper.IsComplete());
        EXPECT_EQ(Axlebridge::GetAvailableLibraryCount(), available - 1);
    }
    EXPECT_EQ(Axlebridge::GetAvailableLibraryCount(), available);
}

// ---- Communication flags and the end of a wrapper

TEST(AxlebridgeFlags, OnlyASuccessfulCallSetsItsFlag)
{
    soltest::TempPool pool;
    Axlebridge wrapper(pool.Pool());
    EXPECT_EQ(wrapper.InitializeAxleassist(wxT("com3"), false), 2) << "the library wants COM<n>";
    EXPECT_FALSE(wrapper.IsInitialised());
    // The port was refused above, so enabling fails as well and must leave its flag clear.
    EXPECT_EQ(wrapper.EnableCommunication(), 2);
    EXPECT_FALSE(wrapper.IsCommunicationEnabled());
    EXPECT_EQ(wrapper.InitializeAxleassist(wxT("COM3"), false), 0);
    EXPECT_TRUE(wrapper.IsInitialised());
    EXPECT_EQ(wrapper.EnableCommunication(), 0);
    EXPECT_TRUE(wrapper.IsCommunicationEnabled());
    wrapper.DisableCommunication();
    EXPECT_FALSE(wrapper.IsCommunicationEnabled());
}

TEST(AxlebridgeFlags, CommunicationEndsAtDestructionWhenItWasEverEnabled)
{
    struct Case {
        const char* name;
        std::function<void(Axlebridge&)> use;
        // Calls counted once the wrapper is gone, both those made by the case and the one its
        // destructor may add.
        int disableCalls;
    };
    // An attempt to enable is enough, even a failed one, for the destructor to disable. After an
    // explicit DisableCommunication it adds no second call, so the count stays 1.
    const Case cases[] = {
        {"never enabled", [](Axlebridge& w) { w.InitializeAxleassist(wxT("COM3"), false); }, 0},
        {"enabled",
         [](Axlebridge& w) {
             w.InitializeAxleassist(wxT("COM3"), false);
             w.EnableCommunication();
         },
         1},
        {"enable failed", [](Axlebridge& w) { EXPECT_EQ(w.EnableCommunication(), 2); }, 1},
        {"disabled already",
         [](Axlebridge& w) {
             w.InitializeAxleassist(wxT("COM3"), false);
             w.EnableCommunication();
             w.DisableCommunication();
         },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case gives a library whose counters start at zero.
        soltest::TempPool pool;
        // A reference of our own keeps the copy, and what it counted, after the wrapper let go.
        lmtest::LoadedLibrary copy(pool.Folder() + "/libAxlebridge.so");
        ASSERT_TRUE(copy.IsLoaded()) << copy.Error();
        {
            Axlebridge wrapper(pool.Pool());
            // Both must be the same loaded instance, or the count below would come from a library
            // the wrapper never used.
            ASSERT_EQ(wrapper.GetModule(), copy.Handle());
            c.use(wrapper);
        }
        // Read only after the block has ended, when the wrapper's destructor has run.
        EXPECT_EQ(LMTEST_BIND(copy, AxSim_GetCallCount)("DisableCommunication"), c.disableCalls);
    }
}

} // namespace
