// The lists the windows show: which parameters, MMI entries and actual values,
// in which order, and which filter groups they offer.
#include "src/documents/inverterdocument.h"

#include "common.wx/lmxvaluetable.h"
#include "src/paramviews/writeparametersdialog.h"
#include "src/base/appservices.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/testfamilydocument.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using lmtest::TestFamilyDocument;
using Ids = std::vector<unsigned>;

// Creates a property where the object lacks it, so a test can hang a key on a new object that has
// none yet.
constexpr auto kAssign = lmx::PropertyMap::SetMode::AssignOrCreate;

struct Property {
    const wchar_t* key;
    lm::Variant value;
};

// Creates an object that gets just the given properties. An empty list leaves it bare, which
// ActualValuesByGroupIndex uses to see where entries without a group index end up.
void Add(TestFamilyDocument& doc, lmx::ParameterId id, std::initializer_list<Property> properties)
{
    InverterParameterObjectVector& vector = *doc.GetParameterVector();
    vector.Create(id, nullptr);
    for (const Property& p : properties)
        vector.SetProperty(id, p.key, p.value, kAssign, nullptr);
}

// Fixes the variant to a 32-bit integer for group numbers, indexes and access levels, whatever the
// literal looks like; the parameter values in AddParameter are doubles instead.
lm::Variant Long(int32_t value)
{
    return lm::Variant(value);
}

// Sets bit b of feature set 1..4 as the drive reports it.
void SetFeatureBit(TestFamilyDocument& doc, int set, int bit)
{
    // Each set takes 32 bytes, and bits count from the lowest of each byte. Set 4, bit 44 lands in
    // byte 3 * 32 + 5 = 101 with mask 0x10; set 3, bit 15 lands in byte 65 with mask 0x80.
    doc.answers.deviceInfoBlock[static_cast<size_t>((set - 1) * 32 + bit / 8)] |= static_cast<uint8_t>(1u << (bit % 8));
}

// The access level lives outside the document, so a test that raises it would change what the next
// test's lists show; both ends put it back to 2. The recorder takes the messages the document
// shows, so tests can count them and choose the answer.
class ParameterLists : public testing::Test {
protected:
    void SetUp() override { SetAccessLevel(2); }
    void TearDown() override { SetAccessLevel(2); }
    lmtest::MessageRecorder messages;
};

// ---- GetParameterIds ----

struct ListCase {
    // Printed when a comparison fails, since all the cases run inside one test.
    const char* name;
    // Fills a new, empty-handed document. It may also raise the access level, because the loop
    // sets that back to 2 before each case.
    std::function<void(TestFamilyDocument&)> prepare;
    // Zero and up pick one filter group; -1 stands for all parameters, -2 for values that differ
    // from their compare values and -3 for differing data sets.
    InverterDocument::FilterGroup group;
    bool ignoreDeviceOptions;
    // 0 sorts by group and 1 by index; the loop casts the number to SortCriteria.
    int sort;
    // Compared as a sequence, so a right set of ids in the wrong order fails too.
    Ids expected;
};

// Every parameter starts with equal values in both data sets.
void AddParameter(TestFamilyDocument& doc, lmx::ParameterId id, int32_t filterGroup, int32_t groupIndex,
                  int32_t index, std::initializer_list<Property> more = {})
{
    Add(doc, id,
        {{L"filter_group", Long(filterGroup)}, {L"group_index", Long(groupIndex)}, {L"index", Long(index)},
         {L"value", lm::Variant(1.0)}, {L"value_2", lm::Variant(1.0)}});
    // Applied after the defaults, so a case can replace one of them as well as add keys.
    for (const Property& p : more)
        doc.GetParameterVector()->SetProperty(id, p.key, p.value, kAssign, nullptr);
}

// Gives each rule of the lists one parameter that it alone decides, so a wrong list shows which
// rule failed. Group indexes and indexes run in different orders, which keeps the two sort
// criteria apart.
void BasicParameters(TestFamilyDocument& doc)
{
    AddParameter(doc, 0x20001, 1, 5, 1);
    AddParameter(doc, 0x20002, 2, 1, 2);
    // Needs read level 5 and so stays out of the lists at level 2. With the lowest group index of
    // group 1, it comes first once it is readable.
    AddParameter(doc, 0x20003, 1, 1, 3, {{L"pwl_rd", Long(5)}});
    // An entry of group 31 holds a group name. It is listed only when the device options are
    // ignored, and then ahead of 0x20001, since group index 2 sorts before 5.
    AddParameter(doc, 0x20004, 1, 2, 4, {{L"group", Long(31)}});
    AddParameter(doc, 0x20005, 2, 3, 0);
    // A document text: missing from the list of all parameters, but listed when its filter group
    // is asked for by number.
    AddParameter(doc, 0x110001, 1, 9, 7);
    // Carries filter group 1 but lies in the range of the actual values, so no parameter list may
    // pick it up.
    Add(doc, 0x60001, {{L"filter_group", Long(1)}});
}

// The two values of 0x20170 name the motor data set used by each data set. Within group 34, group
// index 150 belongs to motor data set 1 and 250 to motor data set 2, while 50 is shown for either.
// With 2 in both, 0x20100 drops out; with 1 and 2, everything stays.
void MotorDataSets(TestFamilyDocument& doc, double first, double second)
{
    doc.answers.kindGAGB = true;
    Add(doc, 0x20170, {{L"value", lm::Variant(first)}, {L"value_2", lm::Variant(second)}, {L"filter_group", Long(1)}});
    AddParameter(doc, 0x20100, 34, 150, 100);
    AddParameter(doc, 0x20101, 34, 250, 101);
    // Created last but with the lowest group index, so it leads each list of group 34.
    AddParameter(doc, 0x20102, 34, 50, 102);
    // Has a group index like 0x20100 but sits in group 33, so it must not appear in the lists of
    // group 34.
    AddParameter(doc, 0x20103, 33, 150, 103);
}

// Filter group 33 of a GD drive: bit 44 is index 300, bit 15 index 271; 100, 500
// and 1000 have no bit, and neither has a parameter without an index.
void DeviceOptions(TestFamilyDocument& doc, int32_t variant)
{
    doc.answers.kindGD = true;
    // The variant number decides which feature set is consulted and whether a set bit shows or
    // hides a parameter.
    Add(doc, 0x2016E, {{L"value", Long(variant)}});
    AddParameter(doc, 0x20120, 33, 1, 300);
    AddParameter(doc, 0x20121, 33, 2, 271);
    AddParameter(doc, 0x20122, 33, 3, 100);
    AddParameter(doc, 0x20123, 33, 4, 500);
    AddParameter(doc, 0x20124, 33, 5, 1000);
    // AddParameter always writes an index, so the case without one has to take it away again.
    doc.GetParameterVector()->RemoveProperty(0x20124, wxT("index"));
    AddParameter(doc, 0x20125, 33, 6, 1000);
}

TEST_F(ParameterLists, ParameterIdsByGroupReadabilityDeviceOptionsAndSortKey)
{
    // Sorting by group compares the filter group first and the group index second: 0x20001 at (1,
    // 5) comes before 0x20002 at (2, 1) and 0x20005 at (2, 3). Sorting by index looks at 1, 2 and
    // 0 instead, which moves 0x20005 to the front.
    const ListCase cases[] = {
        {"all, by group", BasicParameters, -1, false, 0, {0x20001, 0x20002, 0x20005}},
        {"all, by index", BasicParameters, -1, false, 1, {0x20005, 0x20001, 0x20002}},
        {"a group takes the document texts", BasicParameters, 1, false, 0, {0x20001, 0x110001}},
        {"group names with device options ignored", BasicParameters, 1, true, 0, {0x20004, 0x20001, 0x110001}},
        {"a group nobody has", BasicParameters, 7, false, 0, {}},
        {"readable at a higher level",
         [](TestFamilyDocument& d) {
             SetAccessLevel(5);
             BasicParameters(d);
         },
         1, false, 0, {0x20003, 0x20001, 0x110001}},
        {"data sets different",
         [](TestFamilyDocument& d) {
             BasicParameters(d);
             d.GetParameterVector()->SetProperty(0x20002, wxT("value_2"), lm::Variant(2.0), kAssign, nullptr);
             d.GetParameterVector()->SetProperty(0x20005, wxT("value_2"), lm::Variant(2.0), kAssign, nullptr);
             // Its values differ like those of 0x20002, but a parameter without data sets has no
             // second value that counts, so it is not listed.
             d.GetParameterVector()->SetProperty(0x20005, wxT("no_data_set"), lm::Variant(true), kAssign, nullptr);
         },
         -3, false, 0, {0x20002}},
        {"compare values different",
         [](TestFamilyDocument& d) {
             BasicParameters(d);
             // Value 1 here means that two data sets are in use; without it the second compare
             // value would not be looked at.
             Add(d, 0x2008A, {{L"value", Long(1)}});
             InverterParameterObjectVector& v = *d.GetParameterVector();
             v.SetProperty(0x20001, wxT("compare_value"), lm::Variant(1.0), kAssign, nullptr);
             // The first compare value equals the parameter's 1.0, so only the second data set can
             // put 0x20001 on the list.
             v.SetProperty(0x20001, wxT("compare_value_2"), lm::Variant(5.0), kAssign, nullptr);
             // One differing compare value is enough; 0x20002 has no second one.
             v.SetProperty(0x20002, wxT("compare_value"), lm::Variant(2.0), kAssign, nullptr);
             v.SetProperty(0x20005, wxT("compare_value"), lm::Variant(1.0), kAssign, nullptr);
             v.SetProperty(0x20005, wxT("compare_value_2"), lm::Variant(1.0), kAssign, nullptr);
         },
         -2, false, 0, {0x20001, 0x20002}},
        {"second data set compared only with two data sets",
         [](TestFamilyDocument& d) {
             BasicParameters(d);
             d.GetParameterVector()->SetProperty(0x20001, wxT("compare_value"), lm::Variant(1.0), kAssign, nullptr);
             // The same difference as in the case before, but with one data set it must not count,
             // so the list stays empty.
             d.GetParameterVector()->SetProperty(0x20001, wxT("compare_value_2"), lm::Variant(5.0), kAssign, nullptr);
         },
         -2, false, 0, {}},
        {"no compare values", BasicParameters, -2, false, 0, {}},
        {"motor data set 2 in both sets", [](TestFamilyDocument& d) { MotorDataSets(d, 2, 2); }, 34, false, 0,
         {0x20102, 0x20101}},
        {"motor data set 1 in both sets", [](TestFamilyDocument& d) { MotorDataSets(d, 1, 1); }, 34, false, 0,
         {0x20102, 0x20100}},
        {"motor data sets differ", [](TestFamilyDocument& d) { MotorDataSets(d, 1, 2); }, 34, false, 0,
         {0x20102, 0x20100, 0x20101}},
        {"motor data set 3", [](TestFamilyDocument& d) { MotorDataSets(d, 3, 3); }, 34, false, 0,
         {0x20102, 0x20100, 0x20101}},
        {"motor data set ignored", [](TestFamilyDocument& d) { MotorDataSets(d, 2, 2); }, 34, true, 0,
         {0x20102, 0x20100, 0x20101}},
        {"motor data set on another kind",
         [](TestFamilyDocument& d) {
             MotorDataSets(d, 2, 2);
             d.answers.kindGAGB = false;
         },
         34, false, 0, {0x20102, 0x20100, 0x20101}},
        {"variant 210 needs the bit clear",
         [](TestFamilyDocument& d) {
             DeviceOptions(d, 210);
             // The set bit hides 0x20120, which the next case lists with the bit clear. Parameters
             // whose index has no bit are shown either way, and 0x20121 is missing from both
             // lists.
             SetFeatureBit(d, 4, 44);
         },
         33, false, 0, {0x20122, 0x20123, 0x20124, 0x20125}},
        {"variant 210 without the bit",
         [](TestFamilyDocument& d) { DeviceOptions(d, 210); }, 33, false, 0,
         {0x20120, 0x20122, 0x20123, 0x20124, 0x20125}},
        {"variant 200 needs the bit set",
         [](TestFamilyDocument& d) {
             DeviceOptions(d, 200);
             SetFeatureBit(d, 4, 44);
             // Here the rule is turned round: both parameters with their bit set are listed, and
             // the four without a bit disappear.
             SetFeatureBit(d, 4, 15);
         },
         33, false, 0, {0x20120, 0x20121}},
        {"variant 110 excludes some indexes",
         [](TestFamilyDocument& d) {
             DeviceOptions(d, 110);
             SetFeatureBit(d, 3, 44);
             // Both bits are set, yet 0x20121 stays hidden: this variant excludes index 271
             // whatever its bit says.
             SetFeatureBit(d, 3, 15);
         },
         33, false, 0, {0x20120}},
        {"variant 100", [](TestFamilyDocument& d) {
             DeviceOptions(d, 100);
             SetFeatureBit(d, 3, 15);
             // Only a distractor: variant 100 reads set 3, so bit 44 of set 4 must not bring back
             // 0x20120.
             SetFeatureBit(d, 4, 44);
         }, 33, false, 0, {0x20121}},
        {"variant 10", [](TestFamilyDocument& d) {
             DeviceOptions(d, 10);
             SetFeatureBit(d, 1, 44);
             // Variant 10 reads set 1 and variant 20 reads set 2. Both cases set the same two
             // bits, so a mixed-up set would list the other parameter.
             SetFeatureBit(d, 2, 15);
         }, 33, false, 0, {0x20120}},
        {"variant 20", [](TestFamilyDocument& d) {
             DeviceOptions(d, 20);
             SetFeatureBit(d, 1, 44);
             SetFeatureBit(d, 2, 15);
         }, 33, false, 0, {0x20121}},
        {"another variant hides nothing", [](TestFamilyDocument& d) { DeviceOptions(d, 50); }, 33, false, 0,
         {0x20120, 0x20121, 0x20122, 0x20123, 0x20124, 0x20125}},
        {"device options ignored", [](TestFamilyDocument& d) { DeviceOptions(d, 200); }, 33, true, 0,
         {0x20120, 0x20121, 0x20122, 0x20123, 0x20124, 0x20125}},
        {"GDS like GD",
         [](TestFamilyDocument& d) {
             DeviceOptions(d, 200);
             d.answers.kindGD = false;
             d.answers.kindGDS = true;
             SetFeatureBit(d, 4, 44);
         },
         33, false, 0, {0x20120}},
        {"group 7 of a small variant below level 4",
         [](TestFamilyDocument& d) {
             DeviceOptions(d, 50);
             AddParameter(d, 0x20130, 7, 1, 30);
         },
         7, false, 0, {}},
        {"group 7 of a large variant",
         [](TestFamilyDocument& d) {
             DeviceOptions(d, 100);
             // No feature bit is set, yet the parameter is listed: the bits are applied to group
             // 33, not to group 7.
             AddParameter(d, 0x20130, 7, 1, 30);
         },
         7, false, 0, {0x20130}},
        {"group 7 from level 4",
         [](TestFamilyDocument& d) {
             SetAccessLevel(4);
             DeviceOptions(d, 50);
             AddParameter(d, 0x20130, 7, 1, 30);
         },
         7, false, 0, {0x20130}},
        {"equal keys keep the vector's order",
         [](TestFamilyDocument& d) {
             // Ids fall while the keys are equal, so sorting by id instead of keeping the creation
             // order would show.
             AddParameter(d, 0x20141, 5, 1, 9);
             AddParameter(d, 0x20140, 5, 1, 9);
             AddParameter(d, 0x20142, 5, 0, 9);
         },
         5, false, 0, {0x20142, 0x20141, 0x20140}},
    };
    for (const ListCase& c : cases) {
        // Has to come before prepare, which may raise the level for its own case.
        SetAccessLevel(2);
        TestFamilyDocument doc;
        c.prepare(doc);
        EXPECT_EQ(doc.GetParameterIds(c.group, c.ignoreDeviceOptions, static_cast<InverterDocument::SortCriteria>(c.sort)),
                  c.expected)
            << c.name;
    }
    // None of the cases may make the document report anything, the empty lists included.
    EXPECT_EQ(messages.Count(), 0u);
}

// An unknown sort criterion is reported once per listed parameter; the vector's order stays.
TEST_F(ParameterLists, AnUnknownSortCriterionKeepsTheVectorsOrder)
{
    TestFamilyDocument doc;
    BasicParameters(doc);
    EXPECT_EQ(doc.GetParameterIds(-1, false, static_cast<InverterDocument::SortCriteria>(5)),
              (Ids{0x20001, 0x20002, 0x20005}));
    // Three parameters are listed, hence three messages. Stops the test here on a wrong count,
    // since the text checks below need a message to look at.
    ASSERT_EQ(messages.Count(), 3u);
    EXPECT_TRUE(messages.LastMessage().StartsWith(wxT("E99998"))) << messages.LastMessage();
    EXPECT_NE(messages.LastMessage().Find(wxT("value=5")), wxNOT_FOUND);
}

TEST_F(ParameterLists, InsertingKeepsKeysAscendingAndArrivalsInOrder)
{
    // The two vectors run in parallel and have to grow together. Id 2 with key -1 goes in front of
    // id 1, id 3 with key 5 goes behind id 1, id 4 with key 0 between them, and id 5 goes behind
    // id 2, which came first with the same key.
    Ids ids;
    std::vector<int64_t> keys;
    for (const auto& [id, key] : {std::pair<unsigned, int64_t>{1, 5}, {2, -1}, {3, 5}, {4, 0}, {5, -1}})
        InverterDocument::InsertIdSorted(ids, keys, id, key);
    EXPECT_EQ(ids, (Ids{2, 5, 4, 1, 3}));
    EXPECT_EQ(keys, (std::vector<int64_t>{-1, -1, 0, 5, 5}));
}

// ---- Filter groups ----

// The entries of a value-table text as "value=text" lines.
std::vector<std::string> Entries(const wxString& text)
{
    // Parsing the text the way its readers do keeps the tests free of the separators used in it.
    const lmx::ValueTable table(text);
    std::vector<std::string> entries;
    for (size_t i = 0; i < table.GetCount(); ++i)
        entries.push_back(std::to_string(table.GetValue(i)) + "=" + table.GetTextAt(i, wxString()).ToStdString());
    return entries;
}

TEST_F(ParameterLists, FilterGroupChoices)
{
    TestFamilyDocument doc;
    AddParameter(doc, 0x20001, 2, 1, 1);
    AddParameter(doc, 0x20002, 1, 1, 2);
    AddParameter(doc, 0x20003, 12, 1, 3);
    AddParameter(doc, 0x20004, 31, 1, 4, {{L"group", Long(31)}});
    // Readable from level 5 only, so group 40 is missing even from the admin view.
    AddParameter(doc, 0x20005, 40, 1, 5, {{L"pwl_rd", Long(5)}});
    // Names come from two places, the document's own group names and the templates; group 12 has
    // neither and falls back to its number.
    doc.GetParameterVector()->SetGroupName(1, wxT("Motor"));
    doc.Templates().groupNames.push_back({2, wxT("Inputs")});

    using Lines = std::vector<std::string>;
    EXPECT_EQ(Entries(doc.GetFilterGroupChoices(false, false)),
              (Lines{"-1=All Parameters", "1=Motor", "2=Inputs", "12=group 12"}));
    // The second argument leaves out the groups with negative numbers and keeps the real ones.
    EXPECT_EQ(Entries(doc.GetFilterGroupChoices(false, true)), (Lines{"1=Motor", "2=Inputs", "12=group 12"}));
    // The admin view numbers the groups and offers the group-name entries' group.
    EXPECT_EQ(Entries(doc.GetFilterGroupChoices(true, true)),
              (Lines{"1= 1 : Motor", "2= 2 : Inputs", "12=12 : group 12", "31=31 : group 31"}));

    // Two data sets and compare values add the groups across the others.
    Add(doc, 0x2008A, {{L"value", Long(1)}});
    doc.GetParameterVector()->SetProperty(0x20001, wxT("compare_value"), lm::Variant(1.0), kAssign, nullptr);
    EXPECT_EQ(Entries(doc.GetFilterGroupChoices(false, false)),
              (Lines{"-3=Data Sets Different", "-2=Values Different", "-1=All Parameters", "1=Motor", "2=Inputs",
                     "12=group 12"}));
    // The admin view never offers compare values.
    EXPECT_EQ(Entries(doc.GetFilterGroupChoices(true, false)).front(), "-3=Data Sets Different");
    // Six entries: -3, -1, 1, 2, 12 and 31, with -2 left out although a compare value is present.
    EXPECT_EQ(Entries(doc.GetFilterGroupChoices(true, false)).size(), 6u);
}

TEST_F(ParameterLists, TheAdminViewOfAFirstFamilyDeviceOffersDataSetsDifferent)
{
    // No data set object is added here, so the admin view offers the group because of the kind of
    // device alone; the plain view does not.
    TestFamilyDocument doc;
    AddParameter(doc, 0x20001, 2, 1, 1);
    doc.answers.dravon = true;
    doc.answers.deviceDocument = true;
    EXPECT_EQ(Entries(doc.GetFilterGroupChoices(true, false)),
              (std::vector<std::string>{"-3=Data Sets Different", "-1=All Parameters", "2= 2 : group 2"}));
    EXPECT_EQ(Entries(doc.GetFilterGroupChoices(false, false)),
              (std::vector<std::string>{"-1=All Parameters", "2=group 2"}));
}

TEST_F(ParameterLists, SmallGDVariantsHideGroupSevenBelowLevelFour)
{
    TestFamilyDocument doc;
    doc.answers.kindGD = true;
    Add(doc, 0x2016E, {{L"value", Long(50)}});
    AddParameter(doc, 0x20001, 3, 1, 1, {{L"group", Long(7)}});
    AddParameter(doc, 0x20002, 7, 1, 2);
    // Here "group" decides, not "filter_group".
    EXPECT_EQ(doc.GetFilterGroups(false), (Ids{7, 0xFFFFFFFF}));
    SetAccessLevel(4);
    EXPECT_EQ(doc.GetFilterGroups(false), (Ids{3, 7, 0xFFFFFFFF}));
}

TEST_F(ParameterLists, FilterGroupNamesAndIcons)
{
    TestFamilyDocument doc;
    // The first three have fixed names and icons; for a plain group both are built from the
    // number.
    const struct {
        int group;
        const wchar_t* name;
        const wchar_t* icon;
    } cases[] = {
        {-1, L"All Parameters", L"parameter.png"},
        {-3, L"Data Sets Different", L"groupdatasetdiff.png"},
        {-2, L"Values Different", L"groupcomparediff.png"},
        {12, L"group 12", L"group12.png"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(doc.GetFilterGroupName(c.group), wxString(c.name));
        EXPECT_EQ(InverterDocument::GetFilterGroupIconFile(c.group), wxString(c.icon));
    }
}

// ---- MMI entries and actual values ----

class MMILists : public ParameterLists {
protected:
    void SetUp() override
    {
        // Sets the access level first; the entries below differ in group, group index and index so
        // that each sort criterion gives its own order.
        ParameterLists::SetUp();
        AddMMI(0xE0001, 0, 2, 3);
        AddMMI(0xE0002, 1, 1, 1);
        AddMMI(0xE0003, 5, 0, 2);
        // Needs read level 5, so it stays out of the lists both at level 2 and at level 4.
        Add(doc, 0xE0004, {{L"group", Long(0)}, {L"pwl_rd", Long(5)}});
    }
    void AddMMI(lmx::ParameterId id, int32_t group, int32_t groupIndex, int32_t index)
    {
        Add(doc, id, {{L"group", Long(group)}, {L"group_index", Long(groupIndex)}, {L"index", Long(index)}});
    }
    TestFamilyDocument doc;
};

TEST_F(MMILists, GroupsAboveOneFromLevelFour)
{
    using Lines = std::vector<std::string>;
    EXPECT_EQ(doc.GetMMIDataIds(-1, InverterDocument::SortByGroup), (Ids{0xE0001, 0xE0002}));
    // Indexes 1 and 3 turn the order of the two round, as the group puts 0xE0001 first.
    EXPECT_EQ(doc.GetMMIDataIds(-1, InverterDocument::SortByIndex), (Ids{0xE0002, 0xE0001}));
    EXPECT_EQ(doc.GetMMIDataIds(1, InverterDocument::SortByGroup), (Ids{0xE0002}));
    EXPECT_EQ(doc.GetMMIDataIds(5, InverterDocument::SortByGroup), Ids{});
    // Holds real groups only, without the entry for all that GetFilterGroups appends.
    EXPECT_EQ(doc.GetMMIGroups(), (Ids{0, 1}));
    EXPECT_EQ(Entries(doc.GetMMIGroupChoices()), (Lines{"-1=All Groups", "0= 0 : group 0", "1= 1 : group 1"}));

    SetAccessLevel(4);
    EXPECT_EQ(doc.GetMMIDataIds(-1, InverterDocument::SortByGroup), (Ids{0xE0001, 0xE0002, 0xE0003}));
    EXPECT_EQ(doc.GetMMIDataIds(5, InverterDocument::SortByGroup), (Ids{0xE0003}));
    EXPECT_EQ(doc.GetMMIGroups(), (Ids{0, 1, 5}));
    EXPECT_EQ(Entries(doc.GetMMIGroupChoices()).back(), "5= 5 : group 5");
    EXPECT_EQ(messages.Count(), 0u);
}

TEST_F(MMILists, ActualValuesByGroupIndex)
{
    // An actual value without a group index sorts to the front, as 0x60003 does. In the 0x7 range
    // a missing group index keeps the entry out, so 0x70002 is not listed; 0x60004 is not readable
    // at level 2.
    Add(doc, 0x60001, {{L"group_index", Long(3)}});
    Add(doc, 0x60002, {{L"group_index", Long(1)}});
    Add(doc, 0x60003, {});
    Add(doc, 0x60004, {{L"pwl_rd", Long(5)}});
    Add(doc, 0x70001, {{L"group_index", Long(2)}});
    Add(doc, 0x70002, {});
    EXPECT_EQ(doc.GetActualValueIds(), (Ids{0x60003, 0x60002, 0x70001, 0x60001}));
}

// Asked whether all MMI data are to be written, Yes writes every listed MMI entry.
TEST_F(MMILists, WritingAllMMIDataTakesTheMMIList)
{
    std::vector<lmx::ParameterIdList> written;
    // Stands in for the dialog and only notes the requested ids. It refers to a local vector, so
    // it has to be removed again before the test ends.
    SetWriteParametersDialog([&](InverterDocument*, wxWindow*, const WriteParametersRequest& request) {
        written.push_back(request.ids);
        return int(wxID_OK);
    });
    messages.SetAnswer(wxID_YES);
    doc.SetDevicePort(DevicePort(wxT("serial.zsp:COM1")));
    // Filling the fixture counts as editing. Without this there would be modified entries to
    // write, and the question would not come up.
    doc.GetParameterVector()->MarkAllUnmodified(nullptr);
    EXPECT_EQ(doc.WriteParameters(nullptr, InverterDocument::WriteModifiedMMIOrAsk, nullptr), wxID_OK);
    SetWriteParametersDialog(nullptr);
    ASSERT_EQ(written.size(), 1u);
    // The list follows the access level: at level 2, 0xE0003 of group 5 is not written.
    EXPECT_EQ(written[0], (lmx::ParameterIdList{0xE0001, 0xE0002}));
    EXPECT_EQ(messages.Count(), 1u);
}

} // namespace
