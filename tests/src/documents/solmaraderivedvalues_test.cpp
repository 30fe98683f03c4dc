// Properties of a second-family document that follow its governing
// parameters, in both variants: speed bounds, display ranges, speed units,
// the access levels of template groups, the manual-control values and the
// run command after a trip under manual control.
#include "src/documents/solmaradocument.h"

#include "src/family2/solmaraparameterobjectvector.h"
#include "src/family2/solmararecords.h"
#include "src/family2/solmarareplyevents.h"

#include "common.wx/lmxparameterobjectvector.h"
#include "src/params/inverterparameterobjectvector.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/testfamilydocument.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

using lmx::ParameterId;
using lmtest::NotificationRecorder;

constexpr auto kAssign = lmx::PropertyMap::SetMode::AssignOrCreate;
constexpr double kMissing = -12345.0;

// A second-family document of one variant, with its template set and no drive.
class DerivedDocument : public SolmaraDocument {
public:
    explicit DerivedDocument(bool isE) { UseVariant(isE); }

    lmx::ParameterObjectVector& Vector() { return *GetParameterVector(); }

    // Creates the object and sets the property as the drive reported it: clean.
    void Set(ParameterId id, const wchar_t* key, const lm::Variant& value)
    {
        Vector().Create(id, nullptr);
        Vector().SetProperty(id, key, value, kAssign, nullptr);
        Vector().MarkPropertyUnmodified(id, key);
    }
    void SetValue(ParameterId id, double value) { Set(id, L"value", lm::Variant(value)); }
    // A value the user edited that the drive has not confirmed yet.
    void EditValue(ParameterId id, double value)
    {
        SetValue(id, value);
        Vector().MarkPropertyModified(id, L"value");
    }
    void CreateAll(const std::vector<ParameterId>& ids)
    {
        for (ParameterId id : ids)
            Vector().Create(id, nullptr);
    }
    double Get(ParameterId id, const wchar_t* key) const { return GetPropertyDouble(id, key, kMissing); }
    std::string Text(ParameterId id, const wchar_t* key) { return GetPropertyText(id, key, wxT("-")).ToStdString(); }
};

struct Expected {
    ParameterId id;
    const wchar_t* key;
    double value;
};

// The dependent parameters a test document holds before a rule runs.
const std::vector<ParameterId> kStandardDependents = {0xD005D, 0x20001, 0x20002, 0x2001A, 0x2001B, 0x2003A,
                                                      0x2001C, 0x2001D};
const std::vector<ParameterId> kEDependents = {
    0xD005D, 0x20065, 0x20066, 0x200D1, 0x200D2, 0x2013A, 0x200D8, 0x200D9, 0x200DB, 0x200DC, 0x20133, 0x20134,
    0x20331, 0x20332,
    // The speed set-points with limits both ways.
    0x200C9, 0x200CA, 0x200CB, 0x200CC, 0x200CD, 0x200CE, 0x200CF, 0x200D0, 0x2032A};

struct RuleCase {
    const char* name;
    bool isE;
    std::vector<std::pair<ParameterId, double>> values; // the last one is updated
    std::vector<Expected> expected;
};

void RunRuleCase(const RuleCase& c)
{
    SCOPED_TRACE(c.name);
    DerivedDocument doc(c.isE);
    doc.CreateAll(c.isE ? kEDependents : kStandardDependents);
    doc.SetValue(0xD005D, 7.0);
    for (const auto& [id, value] : c.values)
        doc.SetValue(id, value);
    doc.UpdateParameterProperties(c.values.back().first);
    for (const Expected& e : c.expected)
        EXPECT_DOUBLE_EQ(doc.Get(e.id, e.key), e.value) << std::hex << "0x" << e.id << " " << wxString(e.key);
    // What a rule derives is no edit: nothing is offered for writing.
    EXPECT_FALSE(doc.HasModifiedParameters());
}

class SolmaraDerivedValues : public testing::Test {
protected:
    lmtest::MessageRecorder m_messages;
};

TEST_F(SolmaraDerivedValues, StandardRulesWriteTheirDependents)
{
    const RuleCase cases[] = {
        {"maximum speed",
         false,
         {{0x20001, 50}},
         {{0x70101, L"scale_lo", -50}, {0x70101, L"scale_hi", 50}, {0x20002, L"limit_hi", 50},
          {0x2001A, L"limit_hi", 50}, {0x2001B, L"limit_hi", 50}, {0x2003A, L"limit_hi", 50},
          {0xD005D, L"limit_lo", -50}, {0xD005D, L"limit_hi", 50}, {0xD005D, L"value", 0}}},
        {"minimum speed",
         false,
         {{0x20002, 5}},
         {{0x20001, L"limit_lo", 5}, {0xD005D, L"min value neg", -5}, {0xD005D, L"min value pos", 5},
          {0xD005D, L"value", 0}, {0x2001A, L"limit_hi", kMissing}}},
        {"current display range",
         false,
         {{0x20007, 10}},
         {{0x60007, L"scale_lo", -12}, {0x60007, L"scale_hi", 12}, {0x2001C, L"limit_hi", 10},
          {0xD005D, L"value", 7}}},
        {"drive variable display range",
         false,
         {{0x20008, 3}},
         {{0x70102, L"scale_lo", -6}, {0x70102, L"scale_hi", 6}}},
        {"rated frequency",
         false,
         {{0x20001, 40}, {0x20002, 4}, {0x2000A, 0}, {0x20009, 50}},
         {{0x2001D, L"limit_hi", 50}, {0xD005D, L"min value neg", -4}, {0xD005D, L"min value pos", 4},
          {0xD005D, L"limit_lo", -40}, {0xD005D, L"limit_hi", 40}, {0xD005D, L"value", 0}}},
        {"rated speed",
         false,
         {{0x20001, 40}, {0x20002, 4}, {0x2000A, 1450}},
         {{0x2001D, L"limit_hi", kMissing}, {0xD005D, L"limit_hi", 40}, {0xD005D, L"min value pos", 4},
          {0xD005D, L"value", 0}}},
        {"a parameter without rules",
         false,
         {{0x20003, 9}},
         {{0xD005D, L"value", 7}, {0x70101, L"scale_hi", kMissing}}},
    };
    for (const RuleCase& c : cases)
        RunRuleCase(c);
    EXPECT_EQ(m_messages.Count(), 0u);
}

TEST_F(SolmaraDerivedValues, ERulesWriteTheirDependents)
{
    const RuleCase cases[] = {
        {"maximum speed",
         true,
         {{0x20065, 60}},
         {{0x70101, L"scale_lo", -60}, {0x70101, L"scale_hi", 60}, {0x20066, L"limit_hi", 60},
          {0x200D1, L"limit_hi", 60}, {0x200D2, L"limit_hi", 60}, {0x2013A, L"limit_hi", 60},
          {0xD005D, L"limit_lo", -60}, {0xD005D, L"limit_hi", 60}, {0xD005D, L"value", 0},
          // The set-points get limits both ways.
          {0x200C9, L"limit_lo", -60}, {0x2032A, L"limit_hi", 60}}},
        {"minimum speed",
         true,
         {{0x20066, 6}},
         {{0x20065, L"limit_lo", 6}, {0x200D1, L"limit_lo", 6}, {0xD005D, L"min value neg", -6},
          {0xD005D, L"min value pos", 6}, {0xD005D, L"value", 0}}},
        {"pair 1 upper", true, {{0x200D8, 30}}, {{0x200D9, L"limit_hi", 30}, {0x200D8, L"limit_lo", kMissing}}},
        {"pair 1 lower", true, {{0x200D9, 3}}, {{0x200D8, L"limit_lo", 3}, {0x200D9, L"limit_hi", kMissing}}},
        {"pair 2 upper", true, {{0x200DB, 31}}, {{0x200DC, L"limit_hi", 31}}},
        {"pair 2 lower", true, {{0x200DC, 4}}, {{0x200DB, L"limit_lo", 4}}},
        {"pair 3 upper", true, {{0x20133, 32}}, {{0x20134, L"limit_hi", 32}}},
        {"pair 3 lower", true, {{0x20134, 5}}, {{0x20133, L"limit_lo", 5}}},
        {"pair 4 upper", true, {{0x20331, 33}}, {{0x20332, L"limit_hi", 33}}},
        {"pair 4 lower", true, {{0x20332, 6}}, {{0x20331, L"limit_lo", 6}}},
        {"current display range", true, {{0x2006B, 10}}, {{0x6000B, L"scale_lo", -12}, {0x6000B, L"scale_hi", 12}}},
        {"drive variable display range", true, {{0x2006C, 4}}, {{0x70102, L"scale_lo", -8}, {0x70102, L"scale_hi", 8}}},
        {"rated frequency",
         true,
         {{0x20065, 50}, {0x20066, 5}, {0x2006D, 50}},
         {{0x20065, L"limit_lo", 5}, {0x20066, L"limit_hi", 50}, {0x70101, L"scale_hi", 50},
          {0xD005D, L"min value pos", 5}, {0xD005D, L"limit_hi", 50}, {0xD005D, L"value", 0}}},
        {"rated speed",
         true,
         {{0x20065, 50}, {0x20066, 5}, {0x2006E, 1450}},
         {{0x200D1, L"limit_lo", 5}, {0x200D1, L"limit_hi", 50}, {0xD005D, L"limit_lo", -50},
          {0xD005D, L"value", 0}}},
        // A standard id means nothing to the E variant.
        {"a standard id", true, {{0x20001, 9}}, {{0xD005D, L"value", 7}, {0x70101, L"scale_hi", kMissing}}},
    };
    for (const RuleCase& c : cases)
        RunRuleCase(c);
    EXPECT_EQ(m_messages.Count(), 0u);
}

// Every bound a rule derives lands on parameters as a drive reports them: a
// record without decimals gives whole-number limits, which the derived number
// replaces. Every speed the speed bounds reach is a speed parameter: it shows
// the governing speed's unit and counts in the same steps.
TEST_F(SolmaraDerivedValues, EveryBoundLandsOnParametersTheDriveReported)
{
    struct Bound {
        const char* name;
        bool isE;
        ParameterId governing;
        const wchar_t* key; // the limit each bounded parameter gets
        std::vector<ParameterId> bounded;
        bool speeds; // governed by a speed bound: the bounded parameters are speeds
    };
    const Bound bounds[] = {
        {"standard maximum speed", false, 0x20001, L"limit_hi", {0x20002, 0x2001A, 0x2001B, 0x2003A}, true},
        {"standard minimum speed", false, 0x20002, L"limit_lo", {0x20001}, true},
        {"standard current", false, 0x20007, L"limit_hi", {0x2001C}, false},
        {"standard rated frequency", false, 0x20009, L"limit_hi", {0x2001D}, false},
        {"E maximum speed", true, 0x20065, L"limit_hi",
         {0x20066, 0x200D1, 0x200D2, 0x2013A, 0x200C9, 0x200CA, 0x200CB, 0x200CC, 0x200CD, 0x200CE, 0x200CF,
          0x200D0, 0x2032A},
         true},
        {"E minimum speed", true, 0x20066, L"limit_lo", {0x20065, 0x200D1}, true},
        {"E pair 1 upper", true, 0x200D8, L"limit_hi", {0x200D9}, false},
        {"E pair 1 lower", true, 0x200D9, L"limit_lo", {0x200D8}, false},
        {"E pair 2 upper", true, 0x200DB, L"limit_hi", {0x200DC}, false},
        {"E pair 2 lower", true, 0x200DC, L"limit_lo", {0x200DB}, false},
        {"E pair 3 upper", true, 0x20133, L"limit_hi", {0x20134}, false},
        {"E pair 3 lower", true, 0x20134, L"limit_lo", {0x20133}, false},
        {"E pair 4 upper", true, 0x20331, L"limit_hi", {0x20332}, false},
        {"E pair 4 lower", true, 0x20332, L"limit_lo", {0x20331}, false},
    };
    for (const Bound& b : bounds) {
        SCOPED_TRACE(b.name);
        DerivedDocument doc(b.isE);
        auto& vector = dynamic_cast<SolmaraParameterObjectVector&>(doc.Vector());
        // Raw 600 of at most 30000, no decimals, as the drive reports each.
        for (ParameterId id : b.bounded)
            vector.DecodeValue(id, Solmara::ParameterRecord{{600, 30000, 0, 0, 0, 0}}, nullptr);
        vector.DecodeValue(b.governing, Solmara::ParameterRecord{{3000, 30000, 0, 0, 0, 0}}, nullptr);
        vector.MarkAllUnmodified(nullptr);
        doc.UpdateParameterProperties(b.governing);
        const double v = doc.Get(b.governing, L"value");
        for (ParameterId id : b.bounded) {
            SCOPED_TRACE(testing::Message() << std::hex << "0x" << id);
            // The E set-points with limits both ways get the maximum speed's negative below.
            const bool symmetric = b.isE && b.governing == 0x20065 && (id == 0x2032A || (id >= 0x200C9 && id <= 0x200D0));
            EXPECT_DOUBLE_EQ(doc.Get(id, b.key), v);
            if (symmetric) {
                EXPECT_DOUBLE_EQ(doc.Get(id, L"limit_lo"), -v);
            }
            if (b.speeds) {
                EXPECT_TRUE(vector.IsSpeedId(id));
                EXPECT_EQ(doc.Text(id, L"unit"), doc.Text(b.governing, L"unit"));
                EXPECT_DOUBLE_EQ(doc.Get(id, L"value"), 600 * doc.Get(b.governing, L"scalingfactor"));
            }
        }
    }
    EXPECT_EQ(m_messages.Count(), 0u);
}

// The setpoint shows the speed unit the rated speed chooses.
TEST_F(SolmaraDerivedValues, TheSetpointTakesTheSpeedUnit)
{
    struct Row {
        bool isE;
        ParameterId ratedSpeed;
        double speed;
        double frequency;
        const char* unit;
    };
    // A rated frequency of 0 leaves the drive's Hz steps: the unit says Hz then too.
    const Row rows[] = {
        {false, 0x2000A, 1450, 50, "min"}, {false, 0x2000A, 0, 50, "Hz"}, {false, 0x2000A, 1450, 0, "Hz"},
        {true, 0x2006E, 1450, 50, "min"},  {true, 0x2006E, 0, 50, "Hz"},  {true, 0x2006E, 1450, 0, "Hz"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.isE << " " << row.speed << " " << row.frequency);
        DerivedDocument doc(row.isE);
        doc.CreateAll({0xD005D, row.isE ? 0x20065u : 0x20001u});
        doc.SetValue(row.isE ? 0x2006Du : 0x20009u, row.frequency);
        doc.SetValue(row.ratedSpeed, row.speed);
        doc.UpdateParameterProperties(row.ratedSpeed);
        EXPECT_EQ(doc.Text(0xD005D, L"unit"), row.unit);
    }
}

// An edit the drive has not confirmed moves nothing; once confirmed (its
// modified mark cleared, the update run again) the dependents follow.
TEST_F(SolmaraDerivedValues, AnUnconfirmedEditMovesNothing)
{
    struct Row {
        bool isE;
        ParameterId governing;
        Expected dependent; // its value once the edit of 10 is confirmed
    };
    const Row rows[] = {
        {false, 0x20001, {0xD005D, L"limit_hi", 10}},
        {false, 0x20002, {0x20001, L"limit_lo", 10}},
        {false, 0x20007, {0x2001C, L"limit_hi", 10}},
        {false, 0x20008, {0x70102, L"scale_hi", 20}},
        {false, 0x20009, {0x2001D, L"limit_hi", 10}},
        {false, 0x2000A, {0xD005D, L"value", 0}},
        {true, 0x20065, {0xD005D, L"limit_hi", 10}},
        {true, 0x20066, {0x20065, L"limit_lo", 10}},
        {true, 0x200D8, {0x200D9, L"limit_hi", 10}},
        {true, 0x20332, {0x20331, L"limit_lo", 10}},
        {true, 0x2006B, {0x6000B, L"scale_hi", 12}},
        {true, 0x2006C, {0x70102, L"scale_hi", 20}},
        {true, 0x2006D, {0xD005D, L"value", 0}},
        {true, 0x2006E, {0xD005D, L"value", 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << std::hex << row.governing);
        DerivedDocument doc(row.isE);
        doc.CreateAll(row.isE ? kEDependents : kStandardDependents);
        doc.SetValue(0xD005D, 7.0);
        doc.EditValue(row.governing, 10);
        const double before = doc.Get(row.dependent.id, row.dependent.key);
        doc.UpdateParameterProperties(row.governing);
        EXPECT_DOUBLE_EQ(doc.Get(row.dependent.id, row.dependent.key), before);
        EXPECT_DOUBLE_EQ(doc.Get(0xD005D, L"value"), 7.0);

        doc.Vector().MarkUnmodified(row.governing);
        doc.UpdateParameterProperties(row.governing);
        EXPECT_DOUBLE_EQ(doc.Get(row.dependent.id, row.dependent.key), row.dependent.value);
    }
}

// A governing parameter without a value, or missing altogether, counts as 1.0.
TEST_F(SolmaraDerivedValues, AMissingValueCountsAsOne)
{
    struct Row {
        bool isE;
        ParameterId governing;
        bool exists;
        Expected dependent;
    };
    const Row rows[] = {
        {false, 0x20001, true, {0x70101, L"scale_hi", 1}},
        {false, 0x20001, false, {0xD005D, L"limit_lo", -1}},
        {false, 0x20007, false, {0x60007, L"scale_hi", 1.2}},
        {true, 0x2006C, true, {0x70102, L"scale_lo", -2}},
        {true, 0x200DB, false, {0x200DC, L"limit_hi", 1}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << std::hex << row.governing << " " << row.exists);
        DerivedDocument doc(row.isE);
        doc.CreateAll({0xD005D, 0x200DC});
        if (row.exists)
            doc.Set(row.governing, L"unit", lm::Variant(L"Hz"));
        doc.UpdateParameterProperties(row.governing);
        EXPECT_DOUBLE_EQ(doc.Get(row.dependent.id, row.dependent.key), row.dependent.value);
    }
}

// Every update of a speed bound takes the manual setpoint back to 0, and its
// dependents are notified.
TEST_F(SolmaraDerivedValues, EverySpeedBoundUpdateResetsTheSetpoint)
{
    const std::pair<bool, ParameterId> bounds[] = {
        {false, 0x20001}, {false, 0x20002}, {false, 0x20009}, {false, 0x2000A},
        {true, 0x20065},  {true, 0x20066},  {true, 0x2006D},  {true, 0x2006E},
    };
    for (const auto& [isE, id] : bounds) {
        SCOPED_TRACE(testing::Message() << std::hex << id);
        DerivedDocument doc(isE);
        NotificationRecorder window;
        doc.RegisterListener(&window, 5, 0xD005D);
        doc.SetValue(0xD005D, 12.5);
        doc.SetValue(id, 20);
        doc.UpdateParameterProperties(id);
        lmtest::DeliverPostedEvents();
        EXPECT_DOUBLE_EQ(doc.Get(0xD005D, L"value"), 0.0);
        const NotificationRecorder::Notification expected{5, 0xD005D, 0};
        EXPECT_NE(std::find(window.received.begin(), window.received.end(), expected), window.received.end());
        doc.UnregisterListener(&window);
    }
}

// Parameters of template groups 1 to 9, and one object of another id group.
void AddGroupMembers(DerivedDocument& doc)
{
    for (int32_t group = 1; group <= 9; ++group) {
        doc.Set(0x20300 + static_cast<ParameterId>(group), L"group", lm::Variant(group));
        doc.Set(0x20300 + static_cast<ParameterId>(group), L"pwl_rd", lm::Variant(int32_t{5}));
        doc.Set(0x20300 + static_cast<ParameterId>(group), L"pwl_wr", lm::Variant(int32_t{5}));
    }
    doc.Set(0x60301, L"group", lm::Variant(int32_t{1}));
}

std::vector<int32_t> LevelsOfGroups(DerivedDocument& doc, int32_t first, int32_t last)
{
    std::vector<int32_t> levels;
    for (int32_t group = first; group <= last; ++group) {
        const ParameterId id = 0x20300 + static_cast<ParameterId>(group);
        const int32_t read = doc.GetPropertyLong(id, L"pwl_rd", -1);
        EXPECT_EQ(doc.GetPropertyLong(id, L"pwl_wr", -1), read) << group;
        levels.push_back(read);
    }
    return levels;
}

// The code 0x2000E opens template group 1 when it equals the key 0x20025 and
// groups 1 and 2 when it is the key plus 100; any other code closes both.
TEST_F(SolmaraDerivedValues, TheStandardCodeOpensTemplateGroups)
{
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    struct Row {
        double key;
        double code;
        ParameterId updated;
        std::vector<int32_t> levels; // groups 1 and 2
    };
    const Row rows[] = {
        {50, 50, 0x2000E, {2, 3}},   {50, 150, 0x2000E, {2, 2}}, {50, 49, 0x2000E, {3, 3}},
        {50, 250, 0x20025, {3, 3}},  {50, 0, 0x20025, {3, 3}},   {0, 100, 0x20025, {2, 2}},
        {kMax, kMax - 100.0, 0x2000E, {3, 3}}, // Where the key plus 100 would wrap round in 32 bits.
        {kMax, -kMax + 98.0, 0x2000E, {3, 3}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.key << " " << row.code);
        DerivedDocument doc(false);
        AddGroupMembers(doc);
        NotificationRecorder window;
        doc.RegisterListener(&window, 5, InverterDocument::kIdDataSetsChanged);
        doc.SetValue(0x20025, row.key);
        doc.SetValue(0x2000E, row.code);
        doc.UpdateParameterProperties(row.updated);
        lmtest::DeliverPostedEvents();
        EXPECT_EQ(LevelsOfGroups(doc, 1, 2), row.levels);
        // Nothing outside the two groups or the parameters changes.
        EXPECT_EQ(LevelsOfGroups(doc, 3, 3), std::vector<int32_t>{5});
        EXPECT_EQ(doc.GetPropertyLong(0x60301, L"pwl_rd", -1), -1);
        EXPECT_EQ(window.received.size(), 1u);
        doc.UnregisterListener(&window);
    }
}

// E variant: a code equal to the service key 0x20276 opens every group, equal
// to the key 0x200F0 groups 2 to 5 and 8; anything else closes them all.
TEST_F(SolmaraDerivedValues, TheECodeOpensTemplateGroups)
{
    struct Row {
        double code;
        double key;
        double serviceKey;
        ParameterId updated;
        std::vector<int32_t> levels; // groups 2 to 9
    };
    const Row rows[] = {
        {7, 1, 7, 0x20072, {2, 2, 2, 2, 2, 2, 2, 2}},
        {7, 7, 7, 0x20276, {2, 2, 2, 2, 2, 2, 2, 2}},
        {7, 7, 9, 0x200F0, {2, 2, 2, 2, 3, 3, 2, 3}},
        {7, 8, 9, 0x20072, {3, 3, 3, 3, 3, 3, 3, 3}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.code << " " << row.key << " " << row.serviceKey);
        DerivedDocument doc(true);
        AddGroupMembers(doc);
        doc.SetValue(0x200F0, row.key);
        doc.SetValue(0x20276, row.serviceKey);
        doc.SetValue(0x20072, row.code);
        doc.UpdateParameterProperties(row.updated);
        EXPECT_EQ(LevelsOfGroups(doc, 2, 9), row.levels);
        EXPECT_EQ(LevelsOfGroups(doc, 1, 1), std::vector<int32_t>{5});
    }
}

// The access rules wait until every id of their set exists; an unconfirmed code moves nothing.
TEST_F(SolmaraDerivedValues, AccessRulesWaitForAllTheirIds)
{
    struct Row {
        bool isE;
        std::vector<ParameterId> present;
        ParameterId edited; // 0: none
        ParameterId updated;
    };
    const Row rows[] = {
        {false, {0x2000E}, 0, 0x2000E},
        {false, {0x20025}, 0, 0x20025},
        {false, {0x2000E, 0x20025}, 0x2000E, 0x2000E},
        {true, {0x20072, 0x200F0}, 0, 0x20072},
        {true, {0x20072, 0x20276}, 0, 0x20276},
        {true, {0x200F0, 0x20276}, 0, 0x200F0},
        {true, {0x20072, 0x200F0, 0x20276}, 0x20276, 0x20276},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << std::hex << row.updated);
        DerivedDocument doc(row.isE);
        AddGroupMembers(doc);
        for (ParameterId id : row.present)
            doc.SetValue(id, 0);
        if (row.edited != 0)
            doc.EditValue(row.edited, 0);
        doc.UpdateParameterProperties(row.updated);
        EXPECT_EQ(LevelsOfGroups(doc, 1, 9), std::vector<int32_t>(9, 5));
    }
}

// A level applies to the parameters of the template group only, leaves them
// clean, and keeps a value edit waiting to be written.
TEST_F(SolmaraDerivedValues, AGroupLevelKeepsAnEditedValue)
{
    DerivedDocument doc(false);
    AddGroupMembers(doc);
    doc.EditValue(0x20301, 3);
    doc.SetGroupAccessLevel(1, 2);
    EXPECT_EQ(LevelsOfGroups(doc, 1, 2), (std::vector<int32_t>{2, 5}));
    EXPECT_FALSE(doc.IsPropertyModified(0x20301, L"pwl_rd"));
    EXPECT_FALSE(doc.IsPropertyModified(0x20301, L"pwl_wr"));
    EXPECT_TRUE(doc.IsPropertyModified(0x20301, L"value"));
    EXPECT_EQ(doc.GetPropertyLong(0x60301, L"pwl_rd", -1), -1);
}

// Limits a rule derives stay clean and leave a value the user edited waiting
// to be written, on the limited parameters and the set-points alike.
TEST_F(SolmaraDerivedValues, ADerivedLimitKeepsAnEditedValue)
{
    DerivedDocument doc(true);
    doc.CreateAll(kEDependents);
    doc.EditValue(0x200D1, 20);
    doc.EditValue(0x200C9, 30);
    doc.SetValue(0x20065, 60);
    doc.UpdateParameterProperties(0x20065);
    for (const ParameterId id : {0x200D1u, 0x200C9u}) {
        SCOPED_TRACE(id);
        EXPECT_DOUBLE_EQ(doc.Get(id, L"limit_hi"), 60);
        EXPECT_FALSE(doc.IsPropertyModified(id, L"limit_hi"));
        EXPECT_TRUE(doc.IsPropertyModified(id, L"value"));
    }
    EXPECT_FALSE(doc.IsPropertyModified(0x20066, L"limit_hi"));
}

// A tripped drive (state word 2) whose setpoint is under manual override gets
// its run command switched off at the next update of any parameter.
TEST_F(SolmaraDerivedValues, ATripUnderManualControlSwitchesTheRunCommandOff)
{
    struct Row {
        bool isE;
        double state;
        bool manual;
        bool runExists;
        bool runAfter; // the run command's value afterwards
    };
    const Row rows[] = {
        {false, 2, true, true, false}, {true, 2, true, true, false},  {false, 2, false, true, true},
        {false, 3, true, true, true},  {false, 2, true, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.isE << row.state << row.manual << row.runExists);
        DerivedDocument doc(row.isE);
        NotificationRecorder window;
        doc.RegisterListener(&window, 5, 0xD005E);
        doc.SetValue(SolmaraDocument::kIdStateWord, row.state);
        doc.Set(0xD005D, L"manual override", lm::Variant(row.manual));
        if (row.runExists)
            doc.Set(0xD005E, L"value", lm::Variant(true));
        doc.UpdateParameterProperties(0x60123);
        lmtest::DeliverPostedEvents();
        EXPECT_EQ(doc.GetPropertyBool(0xD005E, L"value", false), row.runAfter);
        EXPECT_EQ(doc.ParameterExists(0xD005E), row.runExists);
        EXPECT_EQ(window.received.size(), row.runExists && !row.runAfter ? 1u : 0u);
        doc.UnregisterListener(&window);
    }
}

// The manual-control values are created once with their defaults and keep
// what they hold; the setpoint takes its bounds from the speed parameters.
TEST_F(SolmaraDerivedValues, TheControlValuesAreCreatedWithTheirBounds)
{
    struct Row {
        bool isE;
        ParameterId maximum;
        ParameterId minimum;
    };
    for (const Row& row : {Row{false, 0x20001, 0x20002}, Row{true, 0x20065, 0x20066}}) {
        SCOPED_TRACE(row.isE);
        DerivedDocument doc(row.isE);
        doc.SetValue(row.maximum, 80);
        doc.SetValue(row.minimum, 8);
        doc.InitControlValues();
        EXPECT_DOUBLE_EQ(doc.Get(0xD005D, L"value"), 0.0);
        EXPECT_FALSE(doc.GetPropertyBool(0xD005E, L"value", true));
        EXPECT_FALSE(doc.GetPropertyBool(0xD005C, L"value", true));
        for (ParameterId id : {0xD005Cu, 0xD005Du, 0xD005Eu})
            EXPECT_FALSE(doc.GetPropertyBool(id, L"manual override", true)) << std::hex << id;
        EXPECT_DOUBLE_EQ(doc.Get(0xD005D, L"limit_lo"), -80);
        EXPECT_DOUBLE_EQ(doc.Get(0xD005D, L"limit_hi"), 80);
        EXPECT_DOUBLE_EQ(doc.Get(0xD005D, L"min value pos"), 8);
        EXPECT_EQ(doc.Text(0xD005D, L"unit"), "Hz");

        doc.Set(0xD005E, L"value", lm::Variant(true));
        doc.Set(0xD005E, L"manual override", lm::Variant(true));
        doc.InitControlValues();
        EXPECT_TRUE(doc.GetPropertyBool(0xD005E, L"value", false));
        EXPECT_TRUE(doc.GetPropertyBool(0xD005E, L"manual override", false));
    }
}

// A value reply of a governing parameter moves its dependents: the maximum
// speed (3000 in 1/60 Hz) and a current limit with one decimal.
TEST_F(SolmaraDerivedValues, AValueReplyMovesTheDependents)
{
    DerivedDocument doc(false);
    doc.SetDevicePort(DevicePort(wxT("serial.axleassist:COM1[1]")));
    doc.CreateAll({0xD005D, 0x2001C});
    doc.SetValue(0xD005D, 7.0);
    const auto reply = [&doc](ParameterId id, int32_t word, int32_t decimals) {
        SolmaraValueWxEvent event(SolmaraValueWxEvent::EventType, 0);
        event.GetValueRecord().SetId(id);
        event.SetResult(0);
        Solmara::RecordData& data = event.GetValueRecord().Data();
        const int32_t words[] = {word, 32767, 0, decimals};
        std::memcpy(data.data(), words, sizeof words);
        doc.OnValue(event);
    };
    reply(0x20001, 3000, 0);
    EXPECT_DOUBLE_EQ(doc.Get(0xD005D, L"limit_hi"), 50);
    EXPECT_DOUBLE_EQ(doc.Get(0x70101, L"scale_lo"), -50);
    EXPECT_DOUBLE_EQ(doc.Get(0xD005D, L"value"), 0);
    reply(0x20007, 125, 1);
    EXPECT_DOUBLE_EQ(doc.Get(0x60007, L"scale_hi"), 15);
    EXPECT_DOUBLE_EQ(doc.Get(0x2001C, L"limit_hi"), 12.5);
}

} // namespace
