// Properties of a first-family document that follow other parameters: the
// setpoint's limits, display scales, analog input scaling, the companion of
// the motor data set, the active-data-set value, and the formulas and curves
// of the custom parameter files.
#include "src/documents/dravondocument.h"

#include "core/lmrpncalc.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/testfamilydocument.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <functional>
#include <string>
#include <vector>

namespace {

using lmx::ParameterId;
using lmtest::DeliverPostedEvents;
using lmtest::NotificationRecorder;

// Checks the properties a document derives when one of its parameters changes. The tests store
// input values without an edit mark, start the derivation with the id of the changed parameter,
// and read the derived properties back. DerivedDocument replaces the calls that would write to or
// ask a drive with lists, so a test can also see what would have been sent. Storing a value
// through its helpers derives nothing by itself; UpdateParameterProperties, SetParameterProperty,
// UpdateAnalogInputScaling, CreateControlValues or CompileFormulas has to follow.
constexpr auto kAssign = lmx::PropertyMap::SetMode::AssignOrCreate;

// A first-family document without a drive: it records the writes and value
// requests it would send, and lets the test set what the connect would tell.
class DerivedDocument : public DravonDocument {
public:
    struct Write {
        ParameterId id;
        wxString key;
        double value;
    };

    std::vector<Write> writes;
    std::vector<uint32_t> requests;

    int WriteParameterValue(ParameterId id, const wxString& key, wxEvtHandler*, int) override
    {
        // The value is read from the document at the moment of the call, so the record proves that
        // the new value was stored before the write was asked for. A property that does not exist
        // is recorded as -1.
        writes.push_back({id, key, GetPropertyDouble(id, key, -1.0)});
        return 0;
    }
    bool RequestValue(uint32_t id) override
    {
        // Reports success, but no reply ever follows, so the requested value stays as the test
        // left it.
        requests.push_back(id);
        return true;
    }

    using DravonDocument::SetBoardType;
    void SetFirmware(int32_t version) { m_firmwareVersion = version; }
    const std::vector<Formula>& Formulas() const { return m_formulas; }

    // Creates the object and sets the property; the result is clean.
    void Set(ParameterId id, const wchar_t* key, const lm::Variant& value)
    {
        InverterParameterObjectVector& vector = *GetParameterVector();
        // Tests call this repeatedly for one id, so creating an existing object must keep its
        // other properties: the unit test stores the value table of 0x20067 first and its value
        // afterwards.
        vector.Create(id, nullptr);
        vector.SetProperty(id, key, value, kAssign, nullptr);
        // Setting a property on the vector marks it as modified, and a modified value is normally
        // left out of the derivation. Without this line most updates in these tests would change
        // nothing.
        vector.MarkPropertyUnmodified(id, key);
    }
    void SetValue(ParameterId id, double value) { Set(id, L"value", lm::Variant(value)); }
    void SetText(ParameterId id, const wchar_t* key, const wchar_t* text) { Set(id, key, lm::Variant(std::wstring(text))); }
    // The unlikely default makes a property that was never derived fail a comparison, where a
    // default of 0 could pass for a real limit.
    double Get(ParameterId id, const wchar_t* key) { return GetPropertyDouble(id, key, -12345.0); }
};

class DerivedProperties : public testing::Test {
protected:
    void SetUp() override
    {
        // These objects start without properties, so any limit or scale found on them later was
        // put there by the code under test.
        for (ParameterId id : {0xD005Du, 0x60049u, 0x60061u, 0x60064u, 0x60065u, 0x6004Bu, 0x60062u, 0x6004Au})
            doc.GetParameterVector()->Create(id, nullptr);
    }

    void ExpectScale(ParameterId id, double low, double high, const std::string& context)
    {
        EXPECT_DOUBLE_EQ(doc.Get(id, L"scale_lo"), low) << context << " 0x" << std::hex << id;
        EXPECT_DOUBLE_EQ(doc.Get(id, L"scale_hi"), high) << context << " 0x" << std::hex << id;
    }

    lmtest::MessageRecorder messages;
    DerivedDocument doc;
};

TEST_F(DerivedProperties, ScalesAndLimitsFollowTheirParameters)
{
    struct Expected {
        ParameterId id;
        const wchar_t* key;
        double value;
    };
    struct Case {
        const char* name;
        std::vector<std::pair<ParameterId, double>> values; // the last one changed
        std::vector<Expected> expected;
    };
    // Zero inputs select fixed ranges, and the other scales are multiples of the rated value:
    // power 1000 gives 2000, current 4 gives 6, voltage 400 gives 500. For 0x60065 the power 1000
    // and speed 1500 give 1500 / 157, about 9.55. A speed of 0 would make that divisor zero, so
    // the row expects the fixed range of 50 instead. A setpoint outside a new limit is pulled to
    // the nearer end: 45 becomes 30 and -45 becomes -30.
    const Case cases[] = {
        {"limit 0 counts as 50",
         {{0x20001, 0}},
         {{0xD005D, L"limit_lo", -50}, {0xD005D, L"limit_hi", 50}, {0x60049, L"scale_lo", -50}, {0x60049, L"scale_hi", 50}}},
        {"setpoint above the limit", {{0xD005D, 45}, {0x20001, 30}}, {{0xD005D, L"value", 30}, {0xD005D, L"limit_hi", 30}}},
        {"setpoint below the limit", {{0xD005D, -45}, {0x20001, 30}}, {{0xD005D, L"value", -30}}},
        {"setpoint within the limit", {{0xD005D, 10}, {0x20001, 30}}, {{0xD005D, L"value", 10}}},
        {"dead band", {{0x20000, 2.5}}, {{0xD005D, L"min value neg", -2.5}, {0xD005D, L"min value pos", 2.5}}},
        {"rated power 0",
         {{0x20147, 0}},
         {{0x60061, L"scale_lo", -10}, {0x60061, L"scale_hi", 10}, {0x60064, L"scale_hi", 10},
          {0x60065, L"scale_lo", -50}, {0x60065, L"scale_hi", 50}}},
        {"rated speed 0", {{0x20147, 1000}, {0x20149, 0}}, {{0x60065, L"scale_lo", -50}, {0x60065, L"scale_hi", 50}}},
        {"rated power and speed",
         {{0x20149, 1500}, {0x20147, 1000}},
         {{0x60061, L"scale_hi", 2000}, {0x60065, L"scale_hi", 1000 * 1.5 / (1500 * 6.28 / 60)}}},
        {"rated current 0", {{0x20146, 0}}, {{0x6004B, L"scale_lo", 0}, {0x6004B, L"scale_hi", 10}, {0x60062, L"scale_hi", 10}}},
        {"rated current", {{0x20146, 4}}, {{0x6004B, L"scale_hi", 6}, {0x60062, L"scale_hi", 6}}},
        {"rated voltage", {{0x20144, 400}}, {{0x6004A, L"scale_lo", 0}, {0x6004A, L"scale_hi", 500}}},
    };
    for (const Case& c : cases) {
        // Each row gets its own document, because limits left by one row could satisfy the next.
        DerivedDocument fresh;
        for (ParameterId id : {0xD005Du, 0x60049u, 0x60061u, 0x60064u, 0x60065u, 0x6004Bu, 0x60062u, 0x6004Au})
            fresh.GetParameterVector()->Create(id, nullptr);
        for (const auto& [id, value] : c.values)
            fresh.SetValue(id, value);
        // The update is told about the last value of the row alone, so the order within a row
        // matters. The values before it are merely present, as they would be after an earlier
        // read.
        fresh.UpdateParameterProperties(c.values.back().first);
        for (const Expected& e : c.expected)
            EXPECT_DOUBLE_EQ(fresh.Get(e.id, e.key), e.value) << c.name << " " << wxString(e.key);
    }
    EXPECT_EQ(messages.Count(), 0u);
}

TEST_F(DerivedProperties, OlderControlUnitsTakeTheSetpointWithStartFlag)
{
    // With 0xD005D gone, the limit has to land on 0xD005B, the other setpoint entry.
    doc.GetParameterVector()->Remove(0xD005D);
    doc.GetParameterVector()->Create(0xD005B, nullptr);
    doc.SetValue(0x20001, 20);
    doc.UpdateParameterProperties(0x20001);
    EXPECT_DOUBLE_EQ(doc.Get(0xD005B, L"limit_hi"), 20);
}

// A value still waiting to be written does not drive the derived properties.
TEST_F(DerivedProperties, AModifiedValueChangesNothing)
{
    doc.SetValue(0x20001, 20);
    doc.GetParameterVector()->SetProperty(0x20001, wxT("value"), lm::Variant(30.0), kAssign, nullptr);
    ASSERT_TRUE(doc.IsPropertyModified(0x20001, wxT("value")));
    doc.UpdateParameterProperties(0x20001);
    // The clean value 20 was stored but never followed up, so the limit must be absent altogether,
    // neither 20 nor 30.
    EXPECT_FALSE(doc.HasProperty(0xD005D, wxT("limit_hi")));
}

// An edit is followed up at once, and windows hear of the setpoint only after
// its limits are in place.
TEST_F(DerivedProperties, AnEditMovesTheLimitsBeforeWindowsAreTold)
{
    doc.SetValue(0xD005D, 40);
    doc.SetValue(0x20001, 50);
    NotificationRecorder window;
    doc.RegisterListener(&window, 6001, 0xD005D);
    std::vector<double> seenLimits;
    // The limit is sampled while the notification is being handled, which shows the order of
    // events; reading it after delivery would only show the final state.
    window.onNotification = [&](const NotificationRecorder::Notification&) {
        seenLimits.push_back(doc.Get(0xD005D, L"limit_hi"));
    };
    // The old setpoint 40 lies above the new limit 25, so this one edit changes the limit and also
    // pulls the setpoint down to 25.
    EXPECT_EQ(doc.SetParameterProperty(0x20001, wxT("value"), lm::Variant(25.0), false, nullptr, -1), 0);
    // Notifications are posted, not sent directly, so nothing has arrived until the posted events
    // are delivered below.
    EXPECT_TRUE(window.received.empty());
    EXPECT_DOUBLE_EQ(doc.Get(0xD005D, L"value"), 25);
    DeliverPostedEvents();
    ASSERT_FALSE(seenLimits.empty());
    EXPECT_DOUBLE_EQ(seenLimits.front(), 25);
}

TEST_F(DerivedProperties, TheMotorDataSetWritesItsCompanion)
{
    doc.SetDevicePort(DevicePort(wxT("serial.zsp:COM1")));
    doc.SetValue(0x2016F, 0);
    // Data set 1 writes 100 and data set 2 writes 200. The -1 in the other two rows means that no
    // write is expected; it is not a value to be written.
    for (const auto& [dataSet, written] : {std::pair<int, double>{1, 100}, {2, 200}, {3, -1}, {0, -1}}) {
        doc.writes.clear();
        // The companion goes back to 0 before each row, so a 200 left by data set 2 cannot be
        // mistaken for a result of data set 3.
        doc.SetValue(0x2016F, 0);
        doc.SetValue(0x20170, dataSet);
        doc.UpdateParameterProperties(0x20170);
        if (written < 0) {
            EXPECT_TRUE(doc.writes.empty()) << dataSet;
            EXPECT_DOUBLE_EQ(doc.Get(0x2016F, L"value"), 0) << dataSet;
            continue;
        }
        ASSERT_EQ(doc.writes.size(), 1u) << dataSet;
        EXPECT_EQ(doc.writes[0].id, 0x2016Fu);
        EXPECT_EQ(doc.writes[0].key, wxT("value"));
        EXPECT_DOUBLE_EQ(doc.writes[0].value, written);
    }
}

TEST_F(DerivedProperties, TheActiveDataSetValueNeedsTwoDataSetsAndAReportingControlUnit)
{
    struct Case {
        double selector;
        const wchar_t* kind;
        int32_t firmware;
        bool created;
    };
    // A selector of 0 rules the value out whatever the control unit is. Otherwise GD has it even
    // with firmware 0x30059, while GA/GB needs at least 0x3005A. A firmware of -1 counts as new
    // enough.
    const Case cases[] = {
        {1, L"GA/GB", 0x30059, false}, {1, L"GA/GB", 0x3005A, true}, {2, L"GA/GB", 0x30100, true},
        {1, L"GD", 0x30059, true},     {1, L"GA/GB", -1, true},      {0, L"GD", 0x30100, false},
    };
    for (const Case& c : cases) {
        DerivedDocument fresh;
        fresh.SetFirmware(c.firmware);
        fresh.SetText(0x5000C, L"value", c.kind);
        fresh.SetValue(0x2008A, c.selector);
        // The selector's change counts even while it still waits to be written.
        fresh.GetParameterVector()->MarkPropertyModified(0x2008A, wxT("value"));
        fresh.UpdateParameterProperties(0x2008A);
        const std::string context = std::to_string(c.selector) + " " + wxString(c.kind).ToStdString() + " " +
                                    std::to_string(c.firmware);
        EXPECT_EQ(fresh.ParameterExists(0x700C2), c.created) << context;
        // Creating the entry must go with exactly one request for its value, and without the entry
        // there must be no request.
        EXPECT_EQ(std::count(fresh.requests.begin(), fresh.requests.end(), 0x700C2u), c.created ? 1 : 0) << context;
    }
}

// ---- Analog inputs ----

class AnalogInputs : public DerivedProperties {
protected:
    void SetUp() override
    {
        // GoogleTest calls just the most derived SetUp, so the base one has to be called here or
        // its objects would not exist.
        DerivedProperties::SetUp();
        for (ParameterId id : {0x90001u, 0x90002u})
            doc.GetParameterVector()->Create(id, nullptr);
    }
};

TEST_F(AnalogInputs, ScalingFromThePhysicalAndInputLimits)
{
    struct Case {
        const char* name;
        std::vector<std::pair<ParameterId, double>> values;
        double slope;
        double intercept;
        double limitLo;
        int32_t precision;
    };
    // Input limits count a tenth, so 20..100 means 2..10. The slope is the physical span over that
    // input span, and the intercept is the physical high minus slope times input high: 0..1000
    // over 2..10 gives 1000 / 8 = 125 and 1000 - 125 * 10 = -250. Equal input limits would divide
    // by zero, so the slope is then 1: with both at 50 the intercept is 10 - 5 = 5. Input high 0
    // meets the default low 0 and takes the same path, giving 10 - 0 = 10.
    const Case cases[] = {
        {"defaults: 0..10 over 0..100", {}, 1, 0, 0, 2},
        {"equal input limits", {{0x2001A, 50}, {0x2001B, 50}}, 1, 5, 5, 1},
        {"0..1 over 0..100", {{0x20069, 1}}, 0.1, 0, 0, 3},
        {"0..1000 over 20..100", {{0x20069, 1000}, {0x2001A, 20}}, 125, -250, 2, 0},
        // No finite number of decimals: shown without decimals.
        {"physical high 0", {{0x20069, 0}}, 0, 0, 0, 0},
        {"physical high negative", {{0x20068, 0}, {0x20069, -10}}, -1, 0, 0, 0},
        {"input high 0", {{0x2001B, 0}}, 1, 10, 0, 0},
    };
    for (const Case& c : cases) {
        DerivedDocument fresh;
        for (const auto& [id, value] : c.values)
            fresh.SetValue(id, value);
        ASSERT_TRUE(fresh.UpdateAnalogInputScaling(0x90005, nullptr)) << c.name;
        EXPECT_DOUBLE_EQ(fresh.Get(0x90005, L"phys slop"), c.slope) << c.name;
        EXPECT_DOUBLE_EQ(fresh.Get(0x90005, L"phys yintercept"), c.intercept) << c.name;
        EXPECT_DOUBLE_EQ(fresh.Get(0x90005, L"limit_lo"), c.limitLo) << c.name;
        EXPECT_EQ(fresh.GetPropertyLong(0x90005, wxT("prec"), -1), c.precision) << c.name;
    }
    // 0x90001 is the raw input and not a scaled value, so the call refuses it and creates nothing
    // on the side.
    EXPECT_FALSE(doc.UpdateAnalogInputScaling(0x90001, nullptr));
    EXPECT_FALSE(doc.ParameterExists(0x90005));
}

TEST_F(AnalogInputs, TheUnitAndTheLimitsOfTheActiveDataSet)
{
    // The table holds index and text pairs separated by the control character 0x1F. Index 0 gives
    // V for the first data set, and index 1, stored in value_2, gives bar for the second.
    const wxString units = wxString(wxT("0:V")) + wxUniChar(0x1F) + wxT("1:bar");
    doc.SetText(0x20067, L"value_table", units.wc_str());
    doc.SetValue(0x20067, 0);
    doc.Set(0x20067, L"value_2", lm::Variant(int32_t(1)));
    doc.SetValue(0x20069, 10);
    doc.Set(0x20069, L"value_2", lm::Variant(100.0));
    doc.SetValue(0x20068, 0);

    // 0x700C2 does not exist yet, so the first data set applies and the slope is 10 / 10 = 1. The
    // physical limits still receive the units of both data sets.
    doc.UpdateAnalogInputScaling(0x90005, nullptr);
    EXPECT_EQ(doc.GetPropertyText(0x90005, wxT("unit"), wxT("?")), wxT("V"));
    EXPECT_DOUBLE_EQ(doc.Get(0x90005, L"phys slop"), 1);
    EXPECT_EQ(doc.GetPropertyText(0x20069, wxT("unit"), wxT("?")), wxT("V"));
    EXPECT_EQ(doc.GetPropertyText(0x20069, wxT("unit_2"), wxT("?")), wxT("bar"));
    EXPECT_EQ(doc.GetPropertyText(0x20068, wxT("unit_2"), wxT("?")), wxT("bar"));

    // With data set 2 active the physical high comes from value_2, so the slope becomes 100 / 10 =
    // 10 and the unit follows it.
    doc.SetValue(0x700C2, 2);
    doc.UpdateAnalogInputScaling(0x90005, nullptr);
    EXPECT_EQ(doc.GetPropertyText(0x90005, wxT("unit"), wxT("?")), wxT("bar"));
    EXPECT_DOUBLE_EQ(doc.Get(0x90005, L"phys slop"), 10);
}

TEST_F(AnalogInputs, DisplayScalesFollowAnyParameterOfTheInput)
{
    NotificationRecorder window;
    doc.RegisterListener(&window, 6001, 0x10008);
    doc.RegisterListener(&window, 6001, 0x90005);
    // No parameter of the input has a value here, so this update works from the defaults alone.
    doc.UpdateParameterProperties(0x2001B);
    ExpectScale(0x90005, -10, 10, "defaults");
    ExpectScale(0x90001, -10, 10, "voltage input");

    // The input's own type parameter decides current or voltage, whichever parameter changed.
    doc.SetValue(0x20019, 2);
    doc.SetValue(0x2001A, 20);
    // The update names the input low limit, not the type set two lines earlier, yet the raw input
    // must change to the 0..20 scale.
    doc.UpdateParameterProperties(0x2001A);
    ExpectScale(0x90001, 0, 20, "current input");
    // A positive input low value keeps the scale at 0 and above.
    ExpectScale(0x90005, 0, 10, "input low 2");

    DeliverPostedEvents();
    const auto heard = [&](int id) {
        return std::count_if(window.received.begin(), window.received.end(),
                             [id](const NotificationRecorder::Notification& n) { return n.id == id; });
    };
    // Each of the two updates announces 0x10008 once. For 0x90005 just a lower bound is checked,
    // as one update may announce it more than once.
    EXPECT_EQ(heard(0x10008), 2);
    EXPECT_GE(heard(0x90005), 2);
    EXPECT_FALSE(doc.IsPropertyModified(0x90005, wxT("phys slop")));
}

TEST_F(AnalogInputs, InputTwoExistsOnlyOnSomeBoards)
{
    for (const auto& [board, scaled] : {std::pair<uint32_t, bool>{0, true}, {3, true}, {4, true}, {1, false}, {2, false}}) {
        DerivedDocument fresh;
        // The raw input is created by hand for every board, so a scale that is absent on boards 1
        // and 2 means the update skipped it, not that there was no object to hold it.
        fresh.GetParameterVector()->Create(0x90002, nullptr);
        fresh.SetBoardType(board);
        fresh.SetValue(0x20023, 10);
        fresh.UpdateParameterProperties(0x20023);
        EXPECT_EQ(fresh.ParameterExists(0x90006), scaled) << board;
        EXPECT_EQ(fresh.HasProperty(0x90002, wxT("scale_hi")), scaled) << board;
    }
}

// ---- Control values ----

TEST_F(DerivedProperties, ControlValuesFollowTheControlUnit)
{
    struct Case {
        uint32_t version;
        std::vector<ParameterId> present;
        std::vector<ParameterId> absent;
    };
    // Version 14 is the first to use 0xD005D for the setpoint; 13 still uses 0xD005B, and the two
    // never exist together.
    const Case cases[] = {
        {14, {0xD005D, 0xD005E, 0xD005C, 0xD000B, 0xD0001}, {0xD005B, 0xD000C, 0xD0002}},
        {13, {0xD005B, 0xD005C}, {0xD005D, 0xD005E}},
    };
    for (const Case& c : cases) {
        DerivedDocument fresh;
        // The upper limit of 0x20007 serves as the version of the control unit, so it must be set
        // before the control values are created.
        fresh.Set(0x20007, L"limit_hi", lm::Variant(c.version));
        // Just the first entry of each of these two groups exists, and the version 14 row
        // accordingly expects 0xD000B and 0xD0001 but neither 0xD000C nor 0xD0002.
        fresh.SetValue(0x30001, 1);
        fresh.SetValue(0x90001, 1);
        fresh.CreateControlValues();
        for (ParameterId id : c.present)
            EXPECT_TRUE(fresh.ParameterExists(id)) << c.version << " 0x" << std::hex << id;
        for (ParameterId id : c.absent)
            EXPECT_FALSE(fresh.ParameterExists(id)) << c.version << " 0x" << std::hex << id;
        // The setpoint gets its limits at once; 0x20001 is missing, so 50.
        const ParameterId setpoint = c.version >= 14 ? 0xD005D : 0xD005B;
        EXPECT_DOUBLE_EQ(fresh.Get(setpoint, L"limit_hi"), 50) << c.version;
        EXPECT_EQ(fresh.GetPropertyValue(0xD000B, wxT("value"), lm::Variant()).GetType(), lm::Variant::Type::kBool);
    }

    // A second call keeps what the user set.
    doc.Set(0x20007, L"limit_hi", lm::Variant(uint32_t(14)));
    doc.CreateControlValues();
    // 12 lies well within the limit of 50, so a different value afterwards could only come from
    // the second call resetting the setpoint.
    doc.Set(0xD005D, L"value", lm::Variant(12.0));
    doc.Set(0xD005D, L"manual override", lm::Variant(true));
    doc.CreateControlValues();
    EXPECT_DOUBLE_EQ(doc.Get(0xD005D, L"value"), 12);
    EXPECT_TRUE(doc.GetPropertyBool(0xD005D, wxT("manual override"), false));
}

// ---- Formulas ----

class Formulas : public DerivedProperties {
protected:
    // This stores the formula as text on its parameter, and it has no effect until CompileFormulas
    // reads it. The document's own AddFormula, used further down, puts a formula straight into the
    // list.
    void AddFormula(ParameterId id, const wchar_t* formula)
    {
        doc.SetText(id, L"formula", formula);
    }
};

TEST_F(Formulas, AFormulaRunsWhenAParameterItReadsChanges)
{
    for (ParameterId id : {0x20010u, 0x20011u, 0x20012u})
        doc.SetValue(id, 1);
    // "##" is the parameter's own id; a literal id may be written with "0x".
    AddFormula(0x20010, L"pushvar ##|pushvar 0x20012|*|popvar 0x20011");
    doc.CompileFormulas();
    // The list has one entry for each parameter the formula reads, so a change of either can find
    // it. 0x20011 is only written and gets no entry.
    ASSERT_EQ(doc.Formulas().size(), 2u);
    EXPECT_EQ(doc.Formulas()[0].id, 0x20010u);
    EXPECT_EQ(doc.Formulas()[1].id, 0x20012u);
    EXPECT_TRUE(doc.GetPropertyBool(0x20010, wxT("has_dependent"), false));
    EXPECT_TRUE(doc.GetPropertyBool(0x20012, wxT("has_dependent"), false));
    EXPECT_FALSE(doc.HasProperty(0x20010, wxT("request_ids")));

    NotificationRecorder window;
    doc.RegisterListener(&window, 6001, 0x20011);
    // Storing 7 does not run the formula. The edit of 0x20010 below does, and the result is 3 * 7
    // = 21.
    doc.SetValue(0x20012, 7);
    doc.SetParameterProperty(0x20010, wxT("value"), lm::Variant(3.0), false, nullptr, -1);
    EXPECT_DOUBLE_EQ(doc.Get(0x20011, L"value"), 21);
    // What a formula writes is no edit of the user's.
    EXPECT_FALSE(doc.IsPropertyModified(0x20011, wxT("value")));
    DeliverPostedEvents();
    EXPECT_EQ(window.received.size(), 1u);
}

// What a formula derives is no edit, and it never takes away the user's: a
// value the user edited and that still waits to be written stays marked when
// a formula sets another property of its parameter; compiling the formulas
// of a drive that was only read marks nothing.
TEST_F(Formulas, WhatAFormulaDerivesLeavesTheUsersEditsMarkedAndAddsNone)
{
    for (ParameterId id : {0x20010u, 0x20011u})
        doc.SetValue(id, 1);
    AddFormula(0x20010, L"pushvar ##|push 10|*|popvar 0x20011:limit_hi");
    doc.GetParameterVector()->MarkAllUnmodified(nullptr);
    // Compiling also runs the formulas once: 1 * 10 gives the limit 10 before anything was edited.
    doc.CompileFormulas();
    EXPECT_DOUBLE_EQ(doc.Get(0x20011, L"limit_hi"), 10);
    EXPECT_FALSE(doc.HasModifiedParameters());

    doc.SetParameterProperty(0x20011, wxT("value"), lm::Variant(4.0), false, nullptr, -1);
    ASSERT_TRUE(doc.IsPropertyModified(0x20011, wxT("value")));
    // The formula now sets the limit to 3 * 10 = 30 on a parameter whose value is still waiting to
    // be written. Clearing the mark of the whole parameter here would lose the user's 4.
    doc.SetParameterProperty(0x20010, wxT("value"), lm::Variant(3.0), false, nullptr, -1);
    EXPECT_DOUBLE_EQ(doc.Get(0x20011, L"limit_hi"), 30);
    EXPECT_FALSE(doc.IsPropertyModified(0x20011, wxT("limit_hi")));
    EXPECT_TRUE(doc.IsPropertyModified(0x20011, wxT("value")));
}

TEST_F(Formulas, ValuesOnlyTheDriveSuppliesAreRequestedForTheFormula)
{
    doc.SetValue(0x20010, 0);
    AddFormula(0x20010, L"pushvar 0x90001|pushvar 0x20011|+|pushvar 0x90002:limit_hi|+|pushvar 0x90001");
    doc.CompileFormulas();
    // The ids are listed in decimal: 0x90001 is 589825 and 0x90002 is 589826. 0x90001 is read
    // twice but listed once, reading a limit counts like reading a value, and 0x20011 is left out.
    EXPECT_EQ(doc.GetPropertyText(0x20010, wxT("request_ids"), wxString()), wxT("589825|589826"));
}

TEST_F(Formulas, AFormulaThatReadsNothingIsDropped)
{
    doc.SetValue(0x20010, 0);
    doc.SetValue(0x20011, 0);
    AddFormula(0x20010, L"push 4|popvar 0x20011");
    AddFormula(0x20011, L"nonsense");
    doc.CompileFormulas();
    EXPECT_TRUE(doc.Formulas().empty());
    // The value is still 0 and not 4, so the dropped formula was not run even once. Without a
    // parameter to read, no change could ever trigger it.
    EXPECT_DOUBLE_EQ(doc.Get(0x20011, L"value"), 0);
}

// Two formulas that write each other's parameter stop, and the rest of the update still runs.
TEST_F(Formulas, ACycleStops)
{
    for (ParameterId id : {0x20010u, 0x20011u, 0x20012u, 0x20013u})
        doc.SetValue(id, 0);
    AddFormula(0x20010, L"pushvar ##|popvar 0x20011|pushvar ##|popvar 0x20012");
    AddFormula(0x20011, L"pushvar ##|push 1|+|popvar 0x20010");
    AddFormula(0x20012, L"pushvar ##|push 10|*|popvar 0x20013");
    doc.CompileFormulas();

    // Set after compiling, so the trace starts from 5 whatever that first run left behind. The
    // first formula stores 5 in 0x20011 and 0x20012, the second makes 0x20010 5 + 1 = 6, and the
    // cycle ends there. 0x20012 must stay 5, as 6 would mean the first formula ran again, and the
    // third still gives 5 * 10 = 50.
    doc.SetValue(0x20010, 5);
    doc.UpdateParameterProperties(0x20010);
    EXPECT_DOUBLE_EQ(doc.Get(0x20011, L"value"), 5);
    EXPECT_DOUBLE_EQ(doc.Get(0x20010, L"value"), 6);
    EXPECT_DOUBLE_EQ(doc.Get(0x20012, L"value"), 5);
    EXPECT_DOUBLE_EQ(doc.Get(0x20013, L"value"), 50);
}

// One formula that reads three parameters stands in the list three times and is freed once.
TEST_F(Formulas, ClearingFreesASharedFormulaOnce)
{
    for (ParameterId id : {0x20010u, 0x20011u, 0x20012u})
        doc.SetValue(id, 1);
    doc.AddFormula(wxT("pushvar #20010|pushvar #20011|+|pushvar #20012|+|popvar #20013"), 0x20013);
    ASSERT_EQ(doc.Formulas().size(), 3u);
    // The entries point to the same calculator, so freeing it once per entry would free it three
    // times.
    EXPECT_EQ(doc.Formulas()[0].calc, doc.Formulas()[2].calc);
    doc.ClearFormulas();
    EXPECT_TRUE(doc.Formulas().empty());
    // Clearing an empty list has to be harmless, as the document may be cleared again later.
    doc.ClearFormulas();
    // The document frees what a compile left when it goes.
    doc.AddFormula(wxT("pushvar #20010|pushvar #20011|+"), 0x20013);
}

TEST_F(Formulas, CurvesComeFromTheirPointsEvenUnderAGermanLocale)
{
    doc.SetValue(0x20010, 5);
    doc.SetValue(0x20011, 0);
    doc.Set(0x20020, L"spline_index", lm::Variant(uint32_t(3)));
    // Points are x;y pairs separated by a bar. Halfway between 0 and 10 the curve gives 100.5 / 2
    // = 50.25; a parser that follows the German decimal comma would stop at 100 and give 50.
    doc.SetText(0x20020, L"spline_data_points", L"0;0 | 10;100.5");
    // Curve descriptions of group 0x12 are no curve data.
    doc.Set(0x120001, L"spline_index", lm::Variant(uint32_t(3)));
    // This entry uses the same curve index 3. If it were taken for curve data, the result would be
    // 0.5.
    doc.SetText(0x120001, L"spline_data_points", L"0;0 | 10;1");
    AddFormula(0x20010, L"pushvar ##|spline 3|popvar 0x20011");
    {
        // The result is null when the system does not have this locale; the compile then runs
        // under the unchanged one. Otherwise it is set back below, since the locale belongs to the
        // whole process and would reach later tests.
        const char* german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
        doc.CompileFormulas();
        if (german != nullptr)
            std::setlocale(LC_NUMERIC, "C");
    }
    doc.UpdateParameterProperties(0x20010);
    EXPECT_DOUBLE_EQ(doc.Get(0x20011, L"value"), 50.25);
}

} // namespace
