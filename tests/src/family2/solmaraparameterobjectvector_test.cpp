/*
 * Feeds hand-made drive records into the parameter vector and checks the properties that come out,
 * then turns values back into the 16-bit words a drive takes. The fixture holds one vector with a
 * fixed clock and one collector of changed ids; its helpers pick the standard or the E variant
 * before each decode, and both vector and collector keep their contents until the test ends.
 * Tables of cases carry most of the numbers. Where an earlier value, type or rated speed would
 * change the next result, a test takes a new vector for each case or clears the shared one. Later
 * tests cover speed units, access levels, templates, byte layouts and parameters that start an
 * action.
 */
#include "src/family2/solmaraparameterobjectvector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>

namespace {

using lm::Variant;
using lmx::ParameterId;
using Record = Solmara::ParameterRecord;
using SetMode = lmx::PropertyMap::SetMode;

// Larger than 32 bits can hold, so a time stamp cut to 32 bits on its way into a property would
// not compare equal.
constexpr uint64_t kNow = 1700000000123;

// Fills the record from word 0 upwards; the list must not be longer than the record. As the
// decoding tests show, word 0 is the raw value, word 1 the upper limit, word 2 the lower limit,
// word 3 the number of decimals and word 5 the unit. The special parameters read the same words
// differently.
Record MakeRecord(std::initializer_list<int32_t> words)
{
    Record record;
    size_t i = 0;
    for (int32_t word : words)
        record[i++] = word;
    return record;
}

// A template set held in memory.
class MemoryTemplates : public InverterParameterTemplates {
public:
    wxString GetGroupName(int /*group*/) override { return wxString(); }
    void CheckDeviceTexts(wxWindow* /*parent*/, const wxString& /*path*/,
                          lmx::ParameterObjectVector& /*templates*/) override
    {
    }
    bool Load(wxWindow* /*parent*/) override { return true; }
    // Hands out the member itself, so whatever Add has put in is what the vector under test finds,
    // and this object has to live as long as lookups are made.
    lmx::ParameterObjectVector& GetTemplateVector() override { return m_vector; }
    wxString GetIndexText(unsigned /*index*/) override { return wxString(); }
    void GetActualValueIds(lmx::ParameterIdList& /*ids*/, uint32_t /*version*/) override {}
    wxString GetDeviceErrorText(unsigned /*errorNumber*/) override { return wxString(); }

    // Builds a template one property at a time; several calls with the same id add to the same
    // template. The tests add everything before they pass the set to SetTemplates.
    void Add(ParameterId id, const wxString& key, const Variant& value)
    {
        SetTemplateProperty(m_vector, id, key, value);
    }

private:
    lmx::ParameterObjectVector m_vector;
};

class SolmaraVector : public ::testing::Test {
protected:
    // Only the fixture's own vector gets this clock. A test that makes a vector of its own and
    // looks at time stamps has to set the clock there as well.
    SolmaraVector() { m_vector.SetClock([] { return kNow; }); }

    // The variant is set on every call, so one test can switch between standard and E on the same
    // vector. Values decoded earlier stay, and the collector is not emptied, so ids from earlier
    // calls remain in it.
    void Decode(bool e, ParameterId id, std::initializer_list<int32_t> words)
    {
        m_vector.SetE(e);
        m_vector.DecodeValue(id, MakeRecord(words), &m_collector);
    }

    Variant Property(ParameterId id, const wxString& key) const
    {
        // A missing object or property comes back as a null Variant, which lets a test compare
        // types without asking for existence first.
        return m_vector.GetPropertyValue(id, key, Variant());
    }
    double Double(ParameterId id, const wxString& key) const
    {
        // NaN equals nothing, itself included, so a missing property fails every numeric
        // comparison instead of passing as 0.
        return m_vector.GetPropertyDouble(id, key, std::nan(""));
    }
    // The fallback text keeps a missing value apart from an empty one; the voltage classes without
    // a name rely on that, as they expect an empty text.
    wxString Text(ParameterId id) const { return m_vector.GetPropertyText(id, wxS("value"), wxS("<none>")); }
    // Tells whether any decode or apply call of this test that was given the collector reported
    // the id, not just the latest call.
    bool Notified(ParameterId id) const
    {
        return std::find(m_collector.m_ids.begin(), m_collector.m_ids.end(), id) != m_collector.m_ids.end();
    }
    void SetValue(ParameterId id, const Variant& value) { Set(id, wxS("value"), value); }
    // Replaces the property whatever type it had.
    void Set(ParameterId id, const wxString& key, const Variant& value)
    {
        // The object has to exist before a property can be put on it; for an id that is already
        // there the other properties are kept.
        m_vector.Create(id, nullptr);
        // Dropping the old property first lets the new one take the type of the given value. A
        // test can so put the text "x" where decoding had left a whole number.
        m_vector.RemoveProperty(id, key);
        m_vector.SetProperty(id, key, value, SetMode::AssignOrCreate, nullptr);
    }

    SolmaraParameterObjectVector m_vector;
    lmx::ModifiedOrCreatedCollector m_collector;
};

TEST_F(SolmaraVector, GenericDecodingScalesByTheDecimals)
{
    // The expected value and limits are Variants because their type is checked along with the
    // number; a null Variant stands for a limit that must be absent.
    struct Case {
        const char* name;
        bool e;
        ParameterId id;
        std::initializer_list<int32_t> words;
        Variant value;
        int32_t prec;
        double factor;
        Variant limitLo;
        Variant limitHi;
    };
    // A raw 1234 with 2 decimals has the factor 0.01 and becomes 12.34, and the raw limits -100
    // and 2000 become -1.0 and 20.0. With 0 decimals all three stay 32-bit integers. Minus 2
    // decimals multiply: 12 becomes 1200.0, a double. On E, unit 109 keeps 1234 whole with a
    // precision of 0, yet the factor 0.1 from its one decimal is still stored.
    const Case cases[] = {
        {"two decimals", false, 0x20005, {1234, 2000, -100, 2, 0, 0}, Variant(12.34), 2, 0.01, Variant(-1.0),
         Variant(20.0)},
        {"no decimals keep the integer", false, 0x20005, {1234, 2000, -100, 0, 0, 0}, Variant(int32_t(1234)), 0, 1.0,
         Variant(int32_t(-100)), Variant(int32_t(2000))},
        {"E unit 109 is whole", true, 0x20005, {1234, 2000, -100, 1, 0, 109}, Variant(int32_t(1234)), 0, 0.1,
         Variant(int32_t(-100)), Variant(int32_t(2000))},
        {"standard unit 109 scales", false, 0x20005, {1234, 2000, -100, 1, 0, 109}, Variant(123.4), 1, 0.1,
         Variant(-10.0), Variant(200.0)},
        {"negative decimals", false, 0x20005, {12, 0, 0, -2, 0, 0}, Variant(1200.0), -2, 100.0, Variant(0.0),
         Variant(0.0)},
        {"actual values have no limits", false, 0x60005, {1234, 2000, -100, 2, 0, 0}, Variant(12.34), 2, 0.01,
         Variant(), Variant()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new vector for each case: a value that was once a double stays one under later
        // records, so a shared vector would give the whole-number rows the wrong type.
        SolmaraParameterObjectVector vector;
        vector.SetClock([] { return kNow; });
        vector.SetE(c.e);
        lmx::ModifiedOrCreatedCollector collector;
        EXPECT_TRUE(vector.DecodeValue(c.id, MakeRecord(c.words), &collector));
        const Variant value = vector.GetPropertyValue(c.id, wxS("value"), Variant());
        // The type needs its own check, since GetDouble gives the same 1234 for an integer and for
        // a double.
        EXPECT_EQ(value.GetType(), c.value.GetType());
        EXPECT_NEAR(value.GetDouble(), c.value.GetDouble(), 1e-9);
        EXPECT_EQ(vector.GetPropertyValue(c.id, wxS("prec"), Variant()).GetType(), Variant::kLong);
        // The fallback -99 is not the precision of any row, so a missing property cannot pass for
        // an expected 0 or -2.
        EXPECT_EQ(vector.GetPropertyLong(c.id, wxS("prec"), -99), c.prec);
        EXPECT_NEAR(vector.GetPropertyDouble(c.id, wxS("scalingfactor"), 0), c.factor, 1e-12);
        // The raw value is kept unscaled whatever the decimals are: 1234 beside a shown 12.34.
        EXPECT_EQ(vector.GetPropertyLong(c.id, wxS("rawvalue"), 0), MakeRecord(c.words)[0]);
        const Variant limitLo = vector.GetPropertyValue(c.id, wxS("limit_lo"), Variant());
        EXPECT_EQ(limitLo.GetType(), c.limitLo.GetType());
        EXPECT_NEAR(limitLo.GetDouble(), c.limitLo.GetDouble(), 1e-9);
        const Variant limitHi = vector.GetPropertyValue(c.id, wxS("limit_hi"), Variant());
        EXPECT_EQ(limitHi.GetType(), c.limitHi.GetType());
        EXPECT_NEAR(limitHi.GetDouble(), c.limitHi.GetDouble(), 1e-9);
        // The upper 16 bits of an id are its type: 0x60005 >> 16 is 6, an actual value. Of the
        // rows here only that type gets a time stamp and a slop, and it gets no limits.
        const bool actual = c.id >> 16 == 6;
        EXPECT_EQ(vector.HasProperty(c.id, wxS("timestamp")), actual);
        EXPECT_EQ(vector.HasProperty(c.id, wxS("phys slop")), actual);
        EXPECT_NE(std::find(collector.m_ids.begin(), collector.m_ids.end(), c.id), collector.m_ids.end());
    }
}

TEST_F(SolmaraVector, ActualValuesAreTimeStamped)
{
    Decode(false, 0x60005, {7, 0, 0, 0, 0, 0});
    EXPECT_EQ(Property(0x60005, wxS("timestamp")).GetUInt64(), kNow);
    EXPECT_EQ(Property(0x60005, wxS("timestamp")).GetType(), Variant::kUInt64);
    // With no decimals this is 1.0, one whole raw step; the value with one decimal decoded from
    // the drive variables gets 0.1.
    EXPECT_DOUBLE_EQ(Double(0x60005, wxS("phys slop")), 1.0);
}

TEST_F(SolmaraVector, ADoubleStaysADoubleUnderALaterWholeNumber)
{
    // The first record, 15 with one decimal, makes the value 1.5 and so a double. The second has
    // no decimals and would give an integer on an empty vector; here only the precision drops to 0
    // and the type is kept.
    Decode(false, 0x20005, {15, 0, 0, 1, 0, 0});
    Decode(false, 0x20005, {1234, 0, 0, 0, 0, 0});
    EXPECT_EQ(Property(0x20005, wxS("value")).GetType(), Variant::kDouble);
    EXPECT_DOUBLE_EQ(Double(0x20005, wxS("value")), 1234.0);
    EXPECT_EQ(m_vector.GetPropertyLong(0x20005, wxS("prec"), -1), 0);
}

TEST_F(SolmaraVector, PackedParametersSplitIntoPiecesAndEncodeBack)
{
    // The word 0x3A5 is split from its low end: 8 bits give 0xA5, the next 4 bits give 3 and the
    // bits above give 0. Each piece has an id of its own, the packed id plus 1000, 2000 or 3000,
    // so 0x2001E yields 0x20406, 0x207EE and 0x20BD6.
    Decode(false, 0x2001E, {0x3A5, 0xFFFF, 0, 2, 0, 0});
    // The packed id gets no object of its own, although EncodeValue below still accepts it and
    // gathers the pieces.
    EXPECT_FALSE(m_vector.Exists(0x2001E));
    EXPECT_EQ(Property(0x20406, wxS("value")).GetLong(), 0xA5);
    EXPECT_EQ(Property(0x207EE, wxS("value")).GetLong(), 3);
    EXPECT_EQ(Property(0x20BD6, wxS("value")).GetLong(), 0);
    // The upper limit follows from the width of the piece, 0xFF for 8 bits and 0xF for 4, not from
    // the record's 0xFFFF.
    EXPECT_EQ(m_vector.GetPropertyLong(0x20406, wxS("limit_hi"), 0), 0xFF);
    EXPECT_EQ(m_vector.GetPropertyLong(0x207EE, wxS("limit_hi"), 0), 0xF);
    // The record says 2 decimals, but pieces are bit fields and stay whole numbers.
    EXPECT_EQ(m_vector.GetPropertyLong(0x20406, wxS("prec"), -1), 0);
    uint16_t word = 0;
    // The pieces are shifted back to their places and joined: 0xA5 plus 3 << 8 is 0x3A5.
    EXPECT_TRUE(m_vector.EncodeValue(0x2001E, word));
    EXPECT_EQ(word, 0x3A5);

    // A negative word keeps only its piece's bits.
    Decode(false, 0x20028, {-1, -1, 0, 0, 0, 0});
    // Of the 16 one-bits the lower 14 go to the first piece, 0x3FFF, and the upper 2 to the
    // second, 3. The sign bits above bit 15 must not reach the last piece, or it would not fit its
    // width when encoded.
    EXPECT_EQ(Property(0x20410, wxS("value")).GetLong(), 0x3FFF);
    EXPECT_EQ(Property(0x207F8, wxS("value")).GetLong(), 3);
    EXPECT_TRUE(m_vector.EncodeValue(0x20028, word));
    EXPECT_EQ(word, 0xFFFF);

    // The E variant has no packed parameters.
    SolmaraParameterObjectVector e;
    e.SetE(true);
    e.DecodeValue(0x2001E, MakeRecord({0x3A5, 0, 0, 0, 0, 0}), nullptr);
    EXPECT_EQ(e.GetPropertyLong(0x2001E, wxS("value"), 0), 0x3A5);
    EXPECT_FALSE(e.Exists(0x20406));
}

TEST_F(SolmaraVector, SpecialDecodingsGiveTexts)
{
    // The id in "shown" is where the text lands. It equals the decoded id except for the two
    // versions, which one record spreads over two ids.
    struct Case {
        const char* name;
        bool e;
        ParameterId id;
        std::initializer_list<int32_t> words;
        ParameterId shown;
        const wchar_t* text;
    };
    // Minutes: 125 is 2 hours and 5 minutes. Hours come with a second word of seconds: 130 is 2
    // minutes and 10 seconds, so 5 and 130 read 5:02:10. Digit groups pad words 0, 1, 2 and 5 to
    // 2, 4, 2 and 3 digits: 1, 2, 3 and 5 join as 01, 0002, 03 and 005. Versions are hundredths:
    // 1234 is 12.34 and 5 is 0.05.
    const Case cases[] = {
        {"minutes", true, 0x60049, {125, 0, 0, 0, 0, 0}, 0x60049, L"02:05"},
        {"standard hours", false, 0x6000A, {5, 130, 0, 0, 0, 0}, 0x6000A, L"5:02:10"},
        {"E hours", true, 0x60041, {12, 59, 0, 0, 0, 0}, 0x60041, L"12:00:59"},
        {"digit groups", false, 0x6001E, {1, 2, 3, 0x0, 0x0, 5}, 0x6001E, L"01000203005"},
        {"E digit groups", true, 0x6001E, {12, 3456, 78, 0, 0, 901}, 0x6001E, L"12345678901"},
        {"version 1", true, 0x6004F, {1234, 5, 0, 0, 0, 0}, 0x60437, L"12.34"},
        {"version 2", true, 0x6004F, {1234, 5, 0, 0, 0, 0}, 0x6081F, L"0.05"},
    };
    // All rows share the fixture's vector. The two rows for 0x6001E rewrite the same value, so
    // each text is compared right after its own decode.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Decode(c.e, c.id, c.words);
        EXPECT_EQ(Text(c.shown), c.text);
    }
    // The special decodings stamp their values too, though they do not go through the generic
    // scaling.
    EXPECT_EQ(Property(0x60049, wxS("timestamp")).GetUInt64(), kNow);
    EXPECT_EQ(Property(0x6000A, wxS("timestamp")).GetUInt64(), kNow);
    EXPECT_TRUE(Notified(0x6000A));
}

TEST_F(SolmaraVector, SpecialDecodingsGiveNumbers)
{
    struct Case {
        const char* name;
        bool e;
        ParameterId id;
        std::initializer_list<int32_t> words;
        // One record can fill several ids, so each row lists every id it expects with its number.
        std::initializer_list<std::pair<ParameterId, double>> values;
    };
    // The fourth of the four words is a sum: 0x12 * 256 + 3 * 4096 + 0x45 is 0x4245; a bitwise OR
    // would give 0x3245. Error words split into a low byte and the rest: 0x1234 gives 0x34 and
    // 0x12, -2 gives 0xFE and -1. Currents are raw * 1000 / 4096: 1024 gives 250, and -1000 gives
    // -244 after truncation. The largest raw value needs a product wider than 32 bits. For 0x6000C
    // the product is taken as unsigned 32 bits, so -1 becomes 4294966296 / 4096, cut to 1048575.
    const Case cases[] = {
        {"four words", false, 0x60015, {1, 2, 3, 0x12, 0x3, 0x45},
         {{0x603FD, 1}, {0x607E5, 2}, {0x60BCD, 3}, {0x60FB5, 0x4245}}},
        {"E four words", true, 0x60033, {-1, 2, 3, 0, 1, 0}, {{0x6041B, -1}, {0x60803, 2}, {0x60BEB, 3}, {0x60FD3, 4096}}},
        {"error bytes", false, 0x6000D, {0x1234, -2, 0, 0, 0, 0},
         {{0xB0000, 0x34}, {0xB0001, 0x12}, {0xB0002, 0xFE}, {0xB0003, -1}}},
        {"E error bytes", true, 0x6000D, {0xAB, 0x100, 0, 0, 0, 0},
         {{0xB0000, 0xAB}, {0xB0001, 0}, {0xB0002, 0}, {0xB0003, 1}}},
        {"current", false, 0x60001, {1024, 0, 0, 0, 0, 0}, {{0x60001, 250}}},
        {"current truncates toward zero", false, 0x60002, {-1000, 0, 0, 0, 0, 0}, {{0x60002, -244}}},
        {"largest current", false, 0x60001, {std::numeric_limits<int32_t>::max(), 0, 0, 0, 0, 0}, {{0x60001, 524287999}}},
        {"E scaled by 1000/4096", true, 0x60008, {4096, 0, 0, 0, 0, 0}, {{0x60008, 1000}}},
        {"E scaled, unsigned product", true, 0x6000C, {-1, 0, 0, 0, 0, 0}, {{0x6000C, 1048575}}},
        {"standard pair", false, 0x6001A, {123, 45, 0, 0, 0, 0}, {{0x60402, 12.3}, {0x607EA, 45}}},
        {"standard pair of tenths", false, 0x6001F, {123, 45, 0, 0, 0, 0}, {{0x60407, 12.3}, {0x607EF, 4.5}}},
        {"E pair", true, 0x6004E, {7, 8, 0, 1, 0, 0}, {{0x60436, 0.7}, {0x6081E, 0.8}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Decode(c.e, c.id, c.words);
        for (const auto& [id, value] : c.values) {
            EXPECT_NEAR(Double(id, wxS("value")), value, 1e-9) << std::hex << id;
            EXPECT_TRUE(Notified(id)) << std::hex << id;
        }
    }
    EXPECT_EQ(Property(0x60FB5, wxS("timestamp")).GetUInt64(), kNow);
    // The error codes are stored without a decode time; an entry gets its "time_stamp" from the
    // drive's own hour counts, as the error history test shows.
    EXPECT_FALSE(m_vector.HasProperty(0xB0000, wxS("timestamp")));
    // The two halves of a pair can differ in precision: 123 becomes 12.3 while 45 stays whole
    // here, and in the other pair both are tenths.
    EXPECT_EQ(m_vector.GetPropertyLong(0x607EA, wxS("prec"), -1), 0);
    EXPECT_EQ(m_vector.GetPropertyLong(0x607EF, wxS("prec"), -1), 1);
}

TEST_F(SolmaraVector, EIgnoresItsSpeedActualValueRecord)
{
    // The record is dropped before an object is created or the collector is told. The same record
    // on the standard variant below does create one, so the id is refused for E only.
    Decode(true, 0x60003, {1500, 0, 0, 0, 0, 0});
    EXPECT_FALSE(m_vector.Exists(0x60003));
    EXPECT_TRUE(m_collector.m_ids.empty());
    Decode(false, 0x60003, {1500, 0, 0, 0, 0, 0});
    EXPECT_TRUE(m_vector.Exists(0x60003));
}

TEST_F(SolmaraVector, ErrorTimesGoToTheErrorHistory)
{
    // These ids are the error record's id 0x6000D plus 1000, 2000, 3000 and 4000; the n-th one
    // dates the n-th entry of the error history.
    const std::pair<ParameterId, ParameterId> entries[] = {
        {0x603F5, 0xB0000}, {0x607DD, 0xB0001}, {0x60BC5, 0xB0002}, {0x60FAD, 0xB0003}};
    int32_t hours = 1;
    for (const auto& [id, entry] : entries) {
        // Odd hours decode as standard and even hours as E, so both variants are covered by the
        // four entries. The hour count also differs for each entry, which would show a time
        // written to the wrong one: the first expects 1 * 3600 + 30 = 3630.
        Decode(hours % 2 == 0, id, {hours, 30, 0, 0, 0, 0});
        EXPECT_EQ(m_vector.GetPropertyLong(entry, wxS("time_stamp"), 0), hours * 3600 + 30);
        // The time is only a property of the history entry; the id it was read under gets no
        // object.
        EXPECT_FALSE(m_vector.Exists(id));
        ++hours;
    }
    // Hours beyond what 32 bits of seconds hold wrap instead of overflowing.
    Decode(false, 0x603F5, {std::numeric_limits<int32_t>::max(), 1, 0, 0, 0, 0});
    // Computed unsigned, where wrapping is defined: 2147483647 * 3600 + 1 modulo 2^32 is
    // 4294963697, which reads as -3599 when signed.
    const uint32_t wrapped = static_cast<uint32_t>(std::numeric_limits<int32_t>::max()) * 3600u + 1u;
    EXPECT_EQ(m_vector.GetPropertyLong(0xB0000, wxS("time_stamp"), 0), static_cast<int32_t>(wrapped));
    // The fourth of the four words is a weighted sum of words 3, 4 and 5, and these values go far
    // beyond 32 bits. Only the presence of the result is checked, not its number.
    Decode(false, 0x60015, {0, 0, 0, std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max(), 1});
    EXPECT_TRUE(m_vector.Exists(0x60FB5));
}

TEST_F(SolmaraVector, DriveInformation)
{
    // Each field gets a value that cannot be mistaken for another one's, so a mix-up between
    // neighbouring fields would show in the texts below.
    Solmara::DriveInfoRecord info;
    info.driveWord = 0x1A05;
    info.voltageClass = 4;
    info.power = 75;
    info.powerUnit = 1;
    info.phaseCount = 3;
    info.hexA = 0xAB;
    info.versionA = 1203;
    info.hexB = 0x1234;
    info.versionB = 5;
    info.hexC = 0xFFFF;
    EXPECT_TRUE(m_vector.DecodeDriveInfo(info, &m_collector));
    EXPECT_EQ(m_vector.GetPropertyULong(0x50033, wxS("value"), 0), 0x1A05u);
    EXPECT_EQ(Text(0x50034), wxS("460 V (400 V)/460 V (400 V)"));
    // Power arrives in hundredths, so 75 is 0.75. The cast expects the number as it looks after
    // passing through a float.
    EXPECT_DOUBLE_EQ(Double(0x50035, wxS("value")), static_cast<double>(0.75f));
    EXPECT_EQ(m_vector.GetPropertyText(0x50035, wxS("unit"), wxString()), wxS("HP"));
    EXPECT_EQ(m_vector.GetPropertyULong(0x50037, wxS("value"), 0), 3u);
    EXPECT_EQ(m_vector.GetPropertyText(0x50037, wxS("unit"), wxString()), wxS("ph"));
    EXPECT_EQ(Text(0x50038), wxS("0x00AB"));
    // Versions are hundredths with the whole part padded to two places by a space, which is why
    // 1203 reads "v12.03" but 5 reads "v 0.05". The hexadecimal fields are padded to four digits.
    EXPECT_EQ(Text(0x50039), wxS("v12.03"));
    EXPECT_EQ(Text(0x5003A), wxS("0x1234"));
    EXPECT_EQ(Text(0x5003B), wxS("v 0.05"));
    EXPECT_EQ(Text(0x5003C), wxS("0xFFFF"));
    EXPECT_TRUE(Notified(0x5003C));

    // The lowest and highest named classes and two codes beyond them. An unknown code must give an
    // empty text and so replace the text of the class decoded before it, since the vector is
    // shared by the loop.
    const std::pair<uint16_t, const wchar_t*> classes[] = {{0, L"115 V/115 V"}, {3, L"400 V/400 V"},
                                                           {6, L"600 V/600 V"}, {7, L""}, {0xFFFF, L""}};
    for (const auto& [code, text] : classes) {
        info.voltageClass = code;
        // Unit 0 is kW and 1, used above, is HP; the change also shows that a second decode
        // rewrites the unit.
        info.powerUnit = 0;
        m_vector.DecodeDriveInfo(info, nullptr);
        EXPECT_EQ(Text(0x50034), text) << code;
        EXPECT_EQ(m_vector.GetPropertyText(0x50035, wxS("unit"), wxString()), wxS("kW"));
    }
}

TEST_F(SolmaraVector, DriveStatusByVariant)
{
    struct Case {
        bool e;
        uint32_t state;
        uint32_t expectedFault;
        std::initializer_list<std::pair<ParameterId, bool>> bits;
        // Ids that the variant does not have and for which no object may appear.
        std::initializer_list<ParameterId> absent;
    };
    // The record below always carries fault code 7, but only state 2 shows it; in state 1 the
    // fault reads 0. Input bits 0xD are 1, 0, 1, 1 from bit 0 upwards. The standard variant shows
    // four inputs and one output, E three inputs and two outputs, so output bit 1 of 0x5 appears
    // as false on E and not at all on standard.
    const Case cases[] = {
        {false, 2, 7, {{0x30100, true}, {0x30101, false}, {0x30102, true}, {0x30103, true}, {0x80100, true}},
         {0x80101}},
        {false, 1, 0, {{0x30100, true}, {0x80100, true}}, {0x80101}},
        {true, 2, 7, {{0x30100, true}, {0x30101, false}, {0x30102, true}, {0x80100, true}, {0x80101, false}},
         {0x30103}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.e ? "E" : "standard") << " state " << c.state);
        // A new vector for each row, because the objects made for one variant would otherwise
        // still exist when the other checks what must be absent.
        SolmaraParameterObjectVector vector;
        vector.SetE(c.e);
        Solmara::DriveStatusRecord status;
        status.stateWord = c.state;
        status.faultCode = 7;
        status.inputBits = 0xD;
        status.outputBits = 0x5;
        status.speed = -1500;
        lmx::ModifiedOrCreatedCollector collector;
        EXPECT_TRUE(vector.DecodeDriveStatus(status, &collector));
        EXPECT_EQ(vector.GetPropertyULong(0x70058, wxS("value"), 99), c.state);
        EXPECT_EQ(vector.GetPropertyULong(0x70077, wxS("value"), 99), c.expectedFault);
        // The fallback is the opposite of the expected bit, so a missing object fails whichever
        // value is wanted.
        for (const auto& [id, bit] : c.bits)
            EXPECT_EQ(vector.GetPropertyBool(id, wxS("value"), !bit), bit) << std::hex << id;
        for (ParameterId id : c.absent)
            EXPECT_FALSE(vector.Exists(id)) << std::hex << id;
        // Without a rated speed the speed shows in Hz.
        EXPECT_DOUBLE_EQ(vector.GetPropertyDouble(0x70101, wxS("value"), 0), -25.0);
        EXPECT_EQ(vector.GetPropertyText(0x70101, wxS("unit"), wxString()), wxS("Hz"));
        EXPECT_NE(std::find(collector.m_ids.begin(), collector.m_ids.end(), 0x70101u), collector.m_ids.end());
    }
}

TEST_F(SolmaraVector, DriveVariables)
{
    Solmara::DriveVariablesRecord variables;
    // Each word gets a number that names its place, 1, 11, 21 and so on, so the expected list
    // shows which word went where.
    for (size_t i = 0; i < variables.words.size(); ++i)
        variables.words[i] = static_cast<int32_t>(10 * i + 1);
    variables.words[0] = 123;
    // Tells a signed from an unsigned reading: the value has to come back as 0xFFFFFFFF.
    variables.words[4] = -1;
    EXPECT_TRUE(m_vector.DecodeDriveVariables(variables, &m_collector));
    // Word 0 is used twice, here in tenths with a time stamp and below as the plain number 123
    // under 0x170001.
    EXPECT_NEAR(Double(0x70102, wxS("value")), 12.3, 1e-12);
    EXPECT_DOUBLE_EQ(Double(0x70102, wxS("phys slop")), 0.1);
    EXPECT_EQ(Property(0x70102, wxS("timestamp")).GetUInt64(), kNow);
    // The first five ids take words 0 to 4, the last two take words 9 and 10, which hold 91 and
    // 101. Words 5 to 8 do not appear in this group.
    const std::pair<ParameterId, uint32_t> expected[] = {{0x170001, 123}, {0x170002, 11}, {0x170003, 21},
                                                         {0x170004, 31}, {0x170005, 0xFFFFFFFF}, {0x170006, 91},
                                                         {0x170007, 101}};
    for (const auto& [id, value] : expected)
        EXPECT_EQ(m_vector.GetPropertyULong(id, wxS("value"), 0), value) << std::hex << id;
    EXPECT_FALSE(m_vector.Exists(0x170008));
}

TEST_F(SolmaraVector, EncodeValueGivesTheDrivesWordOrRefuses)
{
    struct Case {
        const char* name;
        Variant value;
        int32_t prec;
        // A negative number in this table means that a factor of 0 is stored, which is not the
        // same as no factor.
        double factor; // 0: none stored
        bool ok;
        uint16_t word;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A word accepts -32768 to 65535, as signed and unsigned values share it: -5 goes out as
    // 0xFFFB. With decimals the value is divided by the factor first: 12.34 / 0.01 is 1234, while
    // 7000 / 0.1 is 70000 and too large. A missing factor counts as 1, a stored 0 refuses the
    // value. Text is taken if it reads as a number, so "42" encodes and "abc" does not.
    const Case cases[] = {
        {"whole number", Variant(int32_t(100)), 0, 0, true, 100},
        {"negative whole number", Variant(int32_t(-5)), 0, 0, true, 0xFFFB},
        {"largest unsigned", Variant(int32_t(65535)), 0, 0, true, 0xFFFF},
        {"smallest signed", Variant(int32_t(-32768)), 0, 0, true, 0x8000},
        {"too large", Variant(int32_t(65536)), 0, 0, false, 0},
        {"too small", Variant(int32_t(-32769)), 0, 0, false, 0},
        {"a fraction of a whole number is refused, not rounded", Variant(3.6), 0, 0, false, 0},
        {"scaled negative", Variant(-0.5), 1, 0.1, true, 0xFFFB},
        {"scaled", Variant(12.34), 2, 0.01, true, 1234},
        {"scaled too large", Variant(7000.0), 1, 0.1, false, 0},
        {"scaled without factor", Variant(7.0), 1, 0, true, 7},
        {"scaled by zero", Variant(7.0), 1, -1, false, 0},
        {"not a number", Variant(nan), 1, 0.1, false, 0},
        {"whole NaN", Variant(nan), 0, 0, false, 0},
        {"text", Variant(L"abc"), 0, 0, false, 0},
        {"number text", Variant(L"42"), 0, 0, true, 42},
        {"no value", Variant(), 0, 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SolmaraParameterObjectVector vector;
        vector.Create(0x20005, nullptr);
        // The row without a value leaves the property out altogether, so the object exists but has
        // nothing to encode.
        if (!c.value.IsNull())
            vector.SetProperty(0x20005, wxS("value"), c.value, SetMode::AssignOrCreate, nullptr);
        vector.SetProperty(0x20005, wxS("prec"), Variant(c.prec), SetMode::AssignOrCreate, nullptr);
        if (c.factor != 0)
            vector.SetProperty(0x20005, wxS("scalingfactor"), Variant(c.factor < 0 ? 0.0 : c.factor),
                               SetMode::AssignOrCreate, nullptr);
        // Preset to a pattern that no row expects, so a refusal has to set the word to 0 itself
        // and not merely leave it alone.
        uint16_t word = 0x5555;
        EXPECT_EQ(vector.EncodeValue(0x20005, word), c.ok);
        EXPECT_EQ(word, c.word);
    }
}

// The word holds a value exactly or not at all: a value outside its limits,
// a decimal more than the word holds or a piece too large for its bits is
// refused; a negative value the limits allow goes as two's complement.
TEST_F(SolmaraVector, EncodeValueRefusesWhatTheWordCannotHoldExactly)
{
    struct Case {
        const char* name;
        ParameterId id;
        double value;
        int32_t prec;
        double low;
        double high;
        bool ok;
        uint16_t word;
    };
    // The quotient of value and factor has to be whole up to binary rounding: 655.34 / 0.01 counts
    // as 65534, but 655.3403 gives 65534.03 and 100.004 gives 10000.4, and both are refused. The
    // limits are checked in shown units, so -0.05 fails against 0 but passes against -5 and goes
    // out as -5, 0xFFFB. For the piece the width of 8 bits counts as well: 255 passes and 300 does
    // not, though the limit is 1000.
    const Case cases[] = {
        {"below the lower limit 0", 0x20037, -0.05, 2, 0.0, 655.35, false, 0},
        {"above the upper limit", 0x20027, 500.5, 1, -500.0, 500.0, false, 0},
        {"a second decimal in a one-decimal word", 0x20003, 2.55, 1, 0.0, 6000.0, false, 0},
        // Only binary rounding is absorbed, never a small decimal the word does not hold.
        {"four decimals near the top of a two-decimal word", 0x20037, 655.3403, 2, 0.0, 655.35, false, 0},
        {"a third decimal in a one-decimal word", 0x20003, 6000.004, 1, 0.0, 6553.5, false, 0},
        {"a third decimal in a two-decimal word", 0x20037, 100.004, 2, 0.0, 655.35, false, 0},
        {"two decimals the word holds", 0x20037, 655.34, 2, 0.0, 655.35, true, 65534},
        {"one decimal at the upper limit", 0x20003, 6000.0, 1, 0.0, 6000.0, true, 60000},
        {"a negative value the limits allow", 0x20027, -0.05, 2, -5.0, 5.0, true, 0xFFFB},
        {"at the upper limit", 0x20037, 655.35, 2, 0.0, 655.35, true, 65535},
        {"one decimal the word holds", 0x20003, 2.5, 1, 0.0, 6000.0, true, 25},
        // "Start mode" is a piece with 8 bits of its packed word, whatever limits it carries.
        {"a piece's value above its bits, inside its limits", 0x20406, 300.0, 0, 0.0, 1000.0, false, 0},
        {"a negative piece its limits allow", 0x20406, -1.0, 0, -10.0, 10.0, false, 0},
        {"a piece's largest value", 0x20406, 255.0, 0, 0.0, 1000.0, true, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SolmaraParameterObjectVector vector;
        vector.Create(c.id, nullptr);
        // The factor follows from the precision, 2 decimals giving 0.01, so that the two agree as
        // they do after decoding a record with positive decimals.
        const std::pair<const wchar_t*, Variant> properties[] = {
            {L"value", Variant(c.value)},          {L"prec", Variant(c.prec)},
            {L"scalingfactor", Variant(std::pow(10.0, -c.prec))},
            {L"limit_lo", Variant(c.low)},         {L"limit_hi", Variant(c.high)},
        };
        for (const auto& [key, value] : properties)
            vector.SetProperty(c.id, key, value, SetMode::AssignOrCreate, nullptr);
        uint16_t word = 0x5555;
        EXPECT_EQ(vector.EncodeValue(c.id, word), c.ok);
        EXPECT_EQ(word, c.word);
    }
    // "Start mode" holds 8 bits of its packed word: 300 would spill into the next
    // piece, even where the piece carries wider limits than its bits (from a file).
    Decode(false, 0x2001E, {0x3A5, 0xFFFF, 0, 2, 0, 0});
    // Here the piece still has the limit 0xFF from decoding, so 300 already fails the limit check.
    SetValue(0x20406, Variant(int32_t(300)));
    uint16_t word = 0x5555;
    EXPECT_FALSE(m_vector.EncodeValue(0x2001E, word));
    EXPECT_EQ(word, 0);
    // With the limit out of the way only the width of the piece can refuse 300. Without that check
    // its bit 8 would land in the neighbouring piece and change a setting nobody touched.
    Set(0x20406, wxS("limit_hi"), Variant(int32_t(1000)));
    // Set again because the first refusal left 0 behind, which would hide a second call that does
    // not write the word.
    word = 0x5555;
    EXPECT_FALSE(m_vector.EncodeValue(0x2001E, word));
    EXPECT_EQ(word, 0);
}

TEST_F(SolmaraVector, ADecodedParameterEncodesBackToItsRawWord)
{
    struct Case {
        const char* name;
        bool e;
        ParameterId id;
        std::initializer_list<int32_t> words;
        uint16_t word;
    };
    // With negative decimals, 12 is shown as 1200 and divided by 100 again. For E unit 109 the
    // stored factor 0.1 must stay unused: the value is already the whole 1234, and dividing would
    // send 12340. Speeds are converted to their unit and back, and the packed word is put together
    // from its pieces.
    const Case cases[] = {
        // Each within limits the drive gives it: limits of 0 and 0 leave only 0.
        {"two decimals", false, 0x20005, {1234, 30000, -30000, 2, 0, 0}, 1234},
        {"negative", false, 0x20005, {-5, 30000, -30000, 1, 0, 0}, 0xFFFB},
        {"whole", false, 0x20005, {-5, 30000, -30000, 0, 0, 0}, 0xFFFB},
        {"negative decimals", false, 0x20005, {12, 30000, -30000, -2, 0, 0}, 12},
        {"E unit 109", true, 0x20005, {1234, 30000, -30000, 1, 0, 109}, 1234},
        {"standard speed", false, 0x20001, {1500, 30000, -30000, 0, 0, 0}, 1500},
        {"E speed with decimals", true, 0x20065, {1500, 30000, -30000, 1, 0, 0}, 1500},
        {"piece", false, 0x20020, {0xABCD, 0xFFFF, 0, 0, 0, 0}, 0xABCD},
    };
    // The rows share one vector. After the first row 0x20005 holds a double, so the rows without
    // decimals also check that a whole number kept as a double encodes exactly.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Decode(c.e, c.id, c.words);
        uint16_t word = 0;
        EXPECT_TRUE(m_vector.EncodeValue(c.id, word));
        EXPECT_EQ(word, c.word);
    }
}

// The word a write sends is held against the raw limits of the drive's own
// record: read as signed where the drive's lower limit is negative, as
// unsigned otherwise; a packed parameter's pieces keep limits of their own.
TEST_F(SolmaraVector, TheSentWordIsHeldAgainstTheDrivesOwnRawLimits)
{
    struct Case {
        const char* name;
        ParameterId id;
        std::initializer_list<int32_t> file;  // the record the file's value came from
        std::initializer_list<int32_t> drive; // the drive's own record
        bool within;
    };
    // The word for -5 is 0xFFFB. Against a lower limit of -10 it is read as -5 and fits; against a
    // lower limit of 0 it is read as 65531 and exceeds 100. Decimals play no part: 12.34 is
    // compared as its raw 1234. For the packed parameter the joined word counts, so 0xABCD fails a
    // limit of 0xABCC by one.
    const Case cases[] = {
        {"negative, the drive's range signed", 0x20005, {-5, 30000, -30000, 0, 0, 0}, {0, 100, -10, 0, 0, 0}, true},
        {"below a signed lower limit", 0x20005, {-20, 30000, -30000, 0, 0, 0}, {0, 100, -10, 0, 0, 0}, false},
        {"negative, the drive's range unsigned", 0x20005, {-5, 30000, -30000, 0, 0, 0}, {0, 100, 0, 0, 0, 0}, false},
        {"at the upper limit", 0x20005, {100, 30000, -30000, 0, 0, 0}, {0, 100, 0, 0, 0, 0}, true},
        {"above it", 0x20005, {101, 30000, -30000, 0, 0, 0}, {0, 100, 0, 0, 0, 0}, false},
        {"decimals: the raw word counts", 0x20005, {1234, 30000, -30000, 2, 0, 0}, {0, 1234, 0, 2, 0, 0}, true},
        {"packed: the whole word within", 0x20020, {0xABCD, 0xFFFF, 0, 0, 0, 0}, {0, 0xFFFF, 0, 0, 0, 0}, true},
        {"packed: the whole word above", 0x20020, {0xABCD, 0xFFFF, 0, 0, 0, 0}, {0, 0xABCC, 0, 0, 0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the file's record is decoded, and its wide limits let the value encode. The drive's
        // record is handed over for its limits alone, so the result cannot come from the limits
        // stored in the vector.
        Decode(false, c.id, c.file);
        EXPECT_EQ(m_vector.IsWordWithinDriveLimits(c.id, MakeRecord(c.drive)), c.within);
    }
    // A value that has no word is never within any limits.
    EXPECT_FALSE(m_vector.IsWordWithinDriveLimits(0x20006, MakeRecord({0, 30000, -30000, 0, 0, 0})));
}

TEST_F(SolmaraVector, EncodeValueOfOtherGroupsSpeedsAndPieces)
{
    uint16_t word = 1;
    EXPECT_FALSE(m_vector.EncodeValue(0x20005, word)); // missing
    Decode(false, 0x60005, {5, 0, 0, 0, 0, 0});
    // Actual values have an object and a number but are not written to a drive, so the type alone
    // refuses them.
    EXPECT_FALSE(m_vector.EncodeValue(0x60005, word));
    EXPECT_EQ(word, 0);

    // A speed in Hz goes back as the drive's raw number.
    Decode(false, 0x20001, {1500, 3000, 0, 0, 0, 0});
    EXPECT_DOUBLE_EQ(Double(0x20001, wxS("value")), 25.0);
    // In Hz a speed is shown with one decimal, although the record itself says none.
    EXPECT_EQ(m_vector.GetPropertyLong(0x20001, wxS("prec"), -1), 1);
    // The factor 1/60 is undone: 25 Hz / (1/60) gives 1500 again.
    EXPECT_TRUE(m_vector.EncodeValue(0x20001, word));
    EXPECT_EQ(word, 1500);

    // One piece that cannot be encoded refuses the packed word.
    Decode(false, 0x20020, {0x1234, 0xFFFF, 0, 0, 0, 0});
    EXPECT_TRUE(m_vector.EncodeValue(0x20020, word));
    EXPECT_EQ(word, 0x1234);
    // 0x207F0 is the second piece of 0x20020. The first piece still encodes, yet the word must be
    // 0 and not hold half of the parameter.
    SetValue(0x207F0, Variant(L"x"));
    EXPECT_FALSE(m_vector.EncodeValue(0x20020, word));
    EXPECT_EQ(word, 0);
}

TEST_F(SolmaraVector, SpeedUnitsFollowTheRatedSpeed)
{
    Decode(false, 0x20014, {3000, 6000, -6000, 0, 0, 0});
    // No rated frequency and speed are known yet, so a raw step is 1/60 Hz: 3000 becomes 50 Hz and
    // the limits of 6000 become 100 Hz either way.
    EXPECT_DOUBLE_EQ(Double(0x20014, wxS("value")), 50.0);
    EXPECT_DOUBLE_EQ(Double(0x20014, wxS("limit_hi")), 100.0);
    EXPECT_DOUBLE_EQ(Double(0x20014, wxS("limit_lo")), -100.0);
    EXPECT_EQ(m_vector.GetPropertyText(0x20014, wxS("unit"), wxString()), wxS("Hz"));
    EXPECT_EQ(m_vector.GetPropertyLong(0x20014, wxS("prec"), -1), 1);
    // Neither decoding nor the conversion to Hz counts as a change by the user.
    EXPECT_FALSE(m_vector.IsModified(0x20014));

    // Rated frequency 50 Hz at 1500/min: c = 2, factor 1/60 * 60 / 2.
    SetValue(0x20009, Variant(int32_t(50)));
    SetValue(0x2000A, Variant(int32_t(1500)));
    // The divisor is 50 * 60 / 1500 = 2. One raw step is therefore half a revolution per minute.
    EXPECT_DOUBLE_EQ(m_vector.GetSpeedScalingFactor(), 0.5);
    // Setting the rated values alone does not convert speeds that are already decoded; this call
    // does, and it reports each one it touches.
    m_vector.ApplySpeedUnits(&m_collector);
    // Value and limits move together: 50 Hz at the old factor 1/60 is 3000 steps, and 3000 * 0.5
    // is 1500. Were the limits left in Hz, the new value would lie above them and could not be
    // encoded.
    EXPECT_DOUBLE_EQ(Double(0x20014, wxS("value")), 1500.0);
    EXPECT_DOUBLE_EQ(Double(0x20014, wxS("limit_hi")), 3000.0);
    EXPECT_DOUBLE_EQ(Double(0x20014, wxS("limit_lo")), -3000.0);
    EXPECT_DOUBLE_EQ(Double(0x20014, wxS("scalingfactor")), 0.5);
    EXPECT_EQ(m_vector.GetPropertyText(0x20014, wxS("unit"), wxString()), wxS("min"));
    EXPECT_EQ(m_vector.GetPropertyLong(0x20014, wxS("prec"), -1), 0);
    // The raw value does not depend on the unit, so it stays as the drive sent it.
    EXPECT_EQ(m_vector.GetPropertyLong(0x20014, wxS("rawvalue"), 0), 3000);
    EXPECT_TRUE(Notified(0x20014));
    uint16_t word = 0;
    // Goes back through the new factor: 1500 / 0.5 is 3000, the same word as before the change of
    // unit.
    EXPECT_TRUE(m_vector.EncodeValue(0x20014, word));
    EXPECT_EQ(word, 3000);
    // Speed ids that are not present stay absent.
    EXPECT_FALSE(m_vector.Exists(0x20015));
}

// The skip band is counted in the drive's speed steps as the speeds beside it
// are: it shows in Hz, or in 1/min once the motor has a rated speed.
TEST_F(SolmaraVector, TheSkipBandShowsInTheSpeedUnit)
{
    struct Case {
        const char* name;
        bool e;
        ParameterId id;
        // The variants keep the rated data under different ids, so each row names its own pair.
        ParameterId ratedFrequency;
        ParameterId ratedSpeed;
    };
    const Case cases[] = {
        {"standard width", false, 0x2001A, 0x20009, 0x2000A}, {"standard speed", false, 0x2001B, 0x20009, 0x2000A},
        {"E band 1 upper", true, 0x200D8, 0x2006D, 0x2006E},  {"E band 1 lower", true, 0x200D9, 0x2006D, 0x2006E},
        {"E band 2 upper", true, 0x200DB, 0x2006D, 0x2006E},  {"E band 2 lower", true, 0x200DC, 0x2006D, 0x2006E},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the rated values of the row before, which would put this row's speed in 1/min
        // where Hz is expected first.
        m_vector.Clear();
        Decode(c.e, c.id, {1200, 30000, 0, 0, 0, 0});
        EXPECT_TRUE(m_vector.IsSpeedId(c.id));
        EXPECT_EQ(m_vector.GetPropertyText(c.id, wxS("unit"), wxString()), wxS("Hz"));
        EXPECT_EQ(m_vector.GetPropertyLong(c.id, wxS("prec"), -1), 1);
        // 1200 / 60 is 20 Hz and the limit 30000 / 60 is 500 Hz. With the rated values below the
        // factor is 0.5, so the same 1200 steps show as 600.
        EXPECT_DOUBLE_EQ(Double(c.id, wxS("value")), 20.0);
        EXPECT_DOUBLE_EQ(Double(c.id, wxS("limit_hi")), 500.0);

        // Rated 50 Hz at 1500/min.
        SetValue(c.ratedFrequency, Variant(int32_t(50)));
        SetValue(c.ratedSpeed, Variant(int32_t(1500)));
        m_vector.ApplySpeedUnits(nullptr);
        EXPECT_EQ(m_vector.GetPropertyText(c.id, wxS("unit"), wxString()), wxS("min"));
        EXPECT_DOUBLE_EQ(Double(c.id, wxS("value")), 600.0);
        uint16_t word = 0;
        EXPECT_TRUE(m_vector.EncodeValue(c.id, word));
        EXPECT_EQ(word, 1200);
    }
}

TEST_F(SolmaraVector, EBaseSpeedFactorFollowsTheRatedFrequency)
{
    m_vector.SetE(true);
    // Pairs on both sides of each step: up to 100 Hz a raw step is 1/60 Hz, above that up to 200
    // Hz it is 1/30, and above 200 Hz 1/15. A frequency of 0 falls into the first range.
    const std::pair<double, double> cases[] = {{0, 1.0 / 60}, {100, 1.0 / 60}, {101, 1.0 / 30},
                                               {200, 1.0 / 30}, {201, 1.0 / 15}};
    for (const auto& [frequency, factor] : cases) {
        SetValue(0x2006D, Variant(frequency));
        EXPECT_DOUBLE_EQ(m_vector.GetBaseSpeedFactor(), factor) << frequency;
        // No rated speed is set here, so the scaling factor falls back to the base factor of the
        // frequency.
        EXPECT_DOUBLE_EQ(m_vector.GetSpeedScalingFactor(), factor) << frequency;
    }
    // Which ids are speeds depends on the variant: 0x20001 is one on the standard drive but not on
    // E.
    EXPECT_TRUE(m_vector.IsSpeedId(0x200D2));
    EXPECT_FALSE(m_vector.IsSpeedId(0x20001));
}

TEST_F(SolmaraVector, SpeedFactorNeverDividesByZero)
{
    struct Case {
        const char* name;
        Variant frequency;
        Variant speed;
        double factor;
    };
    // The divisor is frequency * 60 / speed in whole numbers. A speed of 0.4 rounds to 0 and
    // cannot divide; 1 * 60 / 1500 gives 0, which cannot be a divisor either; a negative speed is
    // not used. All of these fall back to 1/60. The largest frequency gives 128849018820, which
    // only fits in 64 bits.
    const Case cases[] = {
        {"rated speed rounds to 0", Variant(int32_t(50)), Variant(0.4), 1.0 / 60},
        {"quotient 0", Variant(int32_t(0)), Variant(int32_t(1500)), 1.0 / 60},
        {"quotient below 1", Variant(int32_t(1)), Variant(int32_t(1500)), 1.0 / 60},
        {"huge frequency", Variant(std::numeric_limits<int32_t>::max()), Variant(int32_t(1)),
         1.0 / 60 * 60 / (int64_t{std::numeric_limits<int32_t>::max()} * 60)},
        {"negative speed", Variant(int32_t(50)), Variant(-1500.0), 1.0 / 60},
    };
    // Decoded once and kept for all rows, so each change of the rated values converts the same
    // speed again.
    Decode(false, 0x20014, {3000, 6000, -6000, 0, 0, 0});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetValue(0x20009, c.frequency);
        SetValue(0x2000A, c.speed);
        EXPECT_DOUBLE_EQ(m_vector.GetSpeedScalingFactor(), c.factor);
        // The unit says what the factor means: Hz steps whenever it is the base factor.
        m_vector.ApplySpeedUnits(nullptr);
        // An exact comparison is fine here, because the rows that expect the base factor hold this
        // very expression.
        const bool base = c.factor == 1.0 / 60;
        EXPECT_EQ(m_vector.GetPropertyText(0x20014, wxS("unit"), wxString()), base ? wxS("Hz") : wxS("min"));
        EXPECT_EQ(m_vector.GetPropertyLong(0x20014, wxS("prec"), -1), base ? 1 : 0);
    }
}

TEST_F(SolmaraVector, SpeedUnitWithoutAFactorKeepsTheValue)
{
    // Set by hand and not decoded, so there is a value and a limit but no factor that would tell
    // what they are counted in.
    Set(0x20001, wxS("value"), Variant(1500.0));
    Set(0x20001, wxS("limit_hi"), Variant(3000.0));
    // Converting needs the old factor. Without one the numbers stay as they are, no factor is made
    // up, and only the unit is written.
    m_vector.ApplySpeedUnit(0x20001, nullptr);
    EXPECT_DOUBLE_EQ(Double(0x20001, wxS("value")), 1500.0);
    EXPECT_DOUBLE_EQ(Double(0x20001, wxS("limit_hi")), 3000.0);
    EXPECT_FALSE(m_vector.HasProperty(0x20001, wxS("scalingfactor")));
    EXPECT_EQ(m_vector.GetPropertyText(0x20001, wxS("unit"), wxString()), wxS("Hz"));
    // A stored factor of 0 is handled like a missing one, since the conversion would have to
    // divide by it.
    Set(0x20001, wxS("scalingfactor"), Variant(0.0));
    m_vector.ApplySpeedUnit(0x20001, nullptr);
    EXPECT_DOUBLE_EQ(Double(0x20001, wxS("value")), 1500.0);
    m_vector.ApplySpeedUnit(0x20002, &m_collector); // missing: nothing happens
    EXPECT_FALSE(m_vector.Exists(0x20002));
    EXPECT_TRUE(m_collector.m_ids.empty());
}

TEST_F(SolmaraVector, SymmetricLimitsStopAtTheFirstMissingId)
{
    m_vector.SetE(true);
    // This value, 80, becomes the limit in both directions for the ids from 0x200C9 on: -80 to 80.
    SetValue(0x20065, Variant(80.0));
    // 0x200CC is left out on purpose. The walk goes up one id at a time and ends there, so 0x200CD
    // keeps no limits even though it exists.
    for (ParameterId id : {0x200C9u, 0x200CAu, 0x200CBu, 0x200CDu})
        SetValue(id, Variant(1.0));
    m_vector.ApplySymmetricLimits(&m_collector);
    for (ParameterId id : {0x200C9u, 0x200CAu, 0x200CBu}) {
        EXPECT_DOUBLE_EQ(Double(id, wxS("limit_lo")), -80.0);
        EXPECT_DOUBLE_EQ(Double(id, wxS("limit_hi")), 80.0);
        // The limits are derived, not entered, so they must not make the parameter look changed.
        EXPECT_FALSE(m_vector.IsModified(id));
        EXPECT_TRUE(Notified(id));
    }
    EXPECT_FALSE(m_vector.HasProperty(0x200CD, wxS("limit_lo")));
    EXPECT_FALSE(m_vector.Exists(0x200CC));

    // A new vector is a standard one until SetE is called, and there the call leaves the parameter
    // without limits.
    SolmaraParameterObjectVector standard;
    standard.CreateAndSetProperty(0x200C9, wxS("value"), Variant(1.0), SetMode::AssignOrCreate, nullptr);
    standard.ApplySymmetricLimits(nullptr);
    EXPECT_FALSE(standard.HasProperty(0x200C9, wxS("limit_lo")));
}

TEST_F(SolmaraVector, StandardParameterListSetsAccessLevels)
{
    // For the standard variant flag i belongs to parameter i + 1. A flag other than 0 gives access
    // level 3, a 0 gives 2; the 5 at P-29 shows that it is not only 1 that counts. The list is
    // longer than the 60 parameters, so the entries after flags[59] must be ignored.
    std::vector<int32_t> flags(70, 0);
    flags[0] = 1;  // P-01
    flags[28] = 5; // P-29
    flags[29] = 1; // P-30 is packed: its pieces take the flag
    flags[59] = 1; // P-60, the last one, packed too
    flags[60] = 1; // beyond the list
    EXPECT_TRUE(m_vector.ApplyParameterList(flags, &m_collector));
    // The pieces of P-30 and P-60 take the flag of the packed parameter, 0x20406 being 30 + 1000
    // below the type. 0x20408 and 0x207F0 belong to P-32, whose flag is 0, so they get level 2.
    const std::pair<ParameterId, int32_t> levels[] = {{0x20001, 3}, {0x20002, 2}, {0x2001D, 3}, {0x20406, 3},
                                                      {0x207EE, 3}, {0x20BD6, 3}, {0x20408, 2}, {0x207F0, 2},
                                                      {0x2003B, 2}, {0x20424, 3}, {0x2080C, 3}};
    for (const auto& [id, level] : levels) {
        EXPECT_EQ(m_vector.GetPropertyLong(id, wxS("pwl_rd"), 0), level) << std::hex << id;
        EXPECT_EQ(m_vector.GetPropertyLong(id, wxS("pwl_wr"), 0), level) << std::hex << id;
    }
    // As with decoding, a packed parameter exists only as its pieces.
    EXPECT_FALSE(m_vector.Exists(0x2001E));
    EXPECT_FALSE(m_vector.Exists(0x2003C));
    // P-61 is past the end although its flag is set.
    EXPECT_FALSE(m_vector.Exists(0x2003D));
    EXPECT_TRUE(Notified(0x20001));

    // An empty list counts as success and creates nothing, not even parameters at the lower level.
    SolmaraParameterObjectVector empty;
    EXPECT_TRUE(empty.ApplyParameterList({}, nullptr));
    EXPECT_EQ(empty.GetCount(), 0u);
}

TEST_F(SolmaraVector, EParameterListUsesTheMenuRangesAndTheTemplates)
{
    MemoryTemplates templates;
    // Ids are menu * 100 + number: 0x20065 is 101 for P1-01 and 0x203B0 is 944 for P9-44. 0x203B1
    // has a template as well, so its absence later can only come from the end of the list.
    for (ParameterId id : {0x20065u, 0x2007Eu, 0x200C9u, 0x20385u, 0x203B0u, 0x203B1u})
        templates.Add(id, wxS("label"), Variant(L"x"));
    m_vector.SetTemplates(&templates);
    m_vector.SetE(true);
    std::vector<int32_t> flags(300, 1);
    // For E the flag index is the list index itself, starting at 1, while the standard list starts
    // at 0.
    flags[26] = 0; // P1-26
    m_vector.ApplyParameterList(flags, nullptr);
    // Index 1 is P1-01, 26 P1-26, 27 P2-01, 204 P9-01, 247 P9-44; 248 is beyond the list.
    const std::pair<ParameterId, int32_t> levels[] = {{0x20065, 3}, {0x2007E, 2}, {0x200C9, 3}, {0x20385, 3},
                                                      {0x203B0, 3}};
    for (const auto& [id, level] : levels)
        EXPECT_EQ(m_vector.GetPropertyLong(id, wxS("pwl_wr"), 0), level) << std::hex << id;
    EXPECT_FALSE(m_vector.Exists(0x203B1));
    EXPECT_FALSE(m_vector.Exists(0x20066)); // not in the templates
    // Six templates were given and one lies beyond the list; parameters inside the menu ranges but
    // without a template are not created.
    EXPECT_EQ(m_vector.GetCount(), 5u);
}

TEST_F(SolmaraVector, TemplateTextsAndValueTables)
{
    MemoryTemplates templates;
    templates.Add(0x20010, wxS("label"), Variant(L"Ramp"));
    templates.Add(0x20010, wxS("group"), Variant(int32_t(1)));
    templates.Add(0x20010, wxS("value_table"), Variant(L"0:Off"));
    templates.Add(0x60005, wxS("label"), Variant(L"Current"));
    m_vector.SetTemplates(&templates);

    // The object has no label yet, so decoding copies the template's texts. The template's "group"
    // arrives under the name "filter_group".
    Decode(false, 0x20010, {4, 0, 0, 0, 0, 0});
    EXPECT_EQ(m_vector.GetPropertyText(0x20010, wxS("label"), wxString()), wxS("Ramp"));
    EXPECT_EQ(m_vector.GetPropertyLong(0x20010, wxS("filter_group"), 0), 1);
    // Properties copied from a template are not changes by the user.
    EXPECT_FALSE(m_vector.IsPropertyModified(0x20010, wxS("filter_group")));

    // An object with its own label keeps it until the value tables are applied.
    Set(0x20011, wxS("label"), Variant(L"Own"));
    Set(0x20010, wxS("label"), Variant(L"Own too"));
    Set(0x20010, wxS("value_table"), Variant(L"1:On"));
    // A second decode must leave the label alone, because the object already has one of its own.
    Decode(false, 0x20010, {4, 0, 0, 0, 0, 0});
    EXPECT_EQ(m_vector.GetPropertyText(0x20010, wxS("label"), wxString()), wxS("Own too"));
    // Still the fallback 0: setting a label by hand does not look for a template, only decoding
    // does.
    EXPECT_EQ(m_vector.GetPropertyLong(0x20011, wxS("filter_group"), 0), 0);
    Decode(false, 0x20011, {4, 0, 0, 0, 0, 0});
    // Decoding an id without a template stores -1, so "no group" can be told from a property that
    // is missing.
    EXPECT_EQ(m_vector.GetPropertyLong(0x20011, wxS("filter_group"), 0), -1);

    // Unlike decoding, this overwrites a label and a value table that are already there, without
    // marking them modified. 0x20011 has no template and keeps its own label.
    m_vector.ApplyValueTables();
    EXPECT_EQ(m_vector.GetPropertyText(0x20010, wxS("label"), wxString()), wxS("Ramp"));
    EXPECT_EQ(m_vector.GetPropertyText(0x20010, wxS("value_table"), wxString()), wxS("0:Off"));
    EXPECT_FALSE(m_vector.IsPropertyModified(0x20010, wxS("value_table")));
    EXPECT_FALSE(m_vector.IsPropertyModified(0x20010, wxS("label")));
    EXPECT_EQ(m_vector.GetPropertyText(0x20011, wxS("label"), wxString()), wxS("Own"));
}

TEST_F(SolmaraVector, CreateParameterMakesAnOpenParameter)
{
    // With the third argument true the parameter gets access level 5 for reading and writing and
    // is marked modified. The value starts as a double with the range of a float as its limits, so
    // practically any number can be entered.
    EXPECT_TRUE(m_vector.CreateParameter(2, 5, true));
    EXPECT_EQ(Property(0x20005, wxS("index")).GetType(), Variant::kUInt16);
    EXPECT_EQ(m_vector.GetPropertyULong(0x20005, wxS("index"), 0), 5u);
    EXPECT_EQ(m_vector.GetPropertyLong(0x20005, wxS("pwl_rd"), 0), 5);
    EXPECT_EQ(m_vector.GetPropertyLong(0x20005, wxS("pwl_wr"), 0), 5);
    EXPECT_EQ(Property(0x20005, wxS("value")).GetType(), Variant::kDouble);
    EXPECT_DOUBLE_EQ(Double(0x20005, wxS("limit_lo")), -3.4028234663852886e38);
    EXPECT_DOUBLE_EQ(Double(0x20005, wxS("limit_hi")), 3.4028234663852886e38);
    EXPECT_TRUE(m_vector.IsPropertyModified(0x20005, wxS("pwl_rd")));
    // The object exists already, so a second creation is refused whatever the third argument is.
    EXPECT_FALSE(m_vector.CreateParameter(2, 5, false));
    // Type 2 ends at index 3999; the id for 4000 is 0, and no object can be made for it.
    EXPECT_FALSE(m_vector.CreateParameter(2, 4000, false));
    // Without the flag the object is created too, but it carries no access levels and does not
    // count as modified.
    EXPECT_TRUE(m_vector.CreateParameter(6, 7, false));
    EXPECT_TRUE(m_vector.Exists(0x60007));
    EXPECT_FALSE(m_vector.HasProperty(0x60007, wxS("pwl_rd")));
    EXPECT_FALSE(m_vector.IsModified(0x60007));
}

TEST(SolmaraRecords, ReadFromTheLibrarysBytes)
{
    Solmara::RecordData data{};
    // Each byte holds its offset plus 1, so an expected number shows which bytes were read and in
    // which order: 0x04030201 is bytes 0 to 3 with the lowest first.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i + 1);
    // These four bytes are the status record's speed at offset 32. Read as a signed 32-bit number,
    // lowest byte first, they are -2.
    data[32] = 0xFE;
    data[33] = 0xFF;
    data[34] = 0xFF;
    data[35] = 0xFF;
    const Record parameter = Record::FromData(data);
    EXPECT_EQ(parameter[0], 0x04030201);
    // Word 5 starts at byte 20, whose content is 21 or 0x15.
    EXPECT_EQ(parameter[5], 0x18171615);
    const Solmara::DriveInfoRecord info = Solmara::DriveInfoRecord::FromData(data);
    // Drive information uses 16-bit fields, so the same bytes give 0x0201 here and 0x04030201 as a
    // parameter word.
    EXPECT_EQ(info.driveWord, 0x0201);
    EXPECT_EQ(info.phaseCount, 0x0A09);
    EXPECT_EQ(info.hexA, 0x0E0D); // offset 10 is skipped
    EXPECT_EQ(info.hexC, 0x1615);
    const Solmara::DriveStatusRecord status = Solmara::DriveStatusRecord::FromData(data);
    EXPECT_EQ(status.faultCode, 0x08070605u);
    EXPECT_EQ(status.outputBits, 0x100F0E0Du);
    EXPECT_EQ(status.speed, -2);
    const Solmara::DriveVariablesRecord variables = Solmara::DriveVariablesRecord::FromData(data);
    // Word 10 covers bytes 40 to 43, so the data has to be at least 44 bytes long.
    EXPECT_EQ(variables.words[10], 0x2C2B2A29);
}

// The self-commissioning start commands a motor measurement: it is the
// variant's own parameter, no set of values to write ever holds it, and while
// a file is written it stands at rest, its value and state coming back after.
TEST(SolmaraActionParameters, OnlyTheVariantsStartCommandsAnActionAndStaysOutOfWritesAndFiles)
{
    const struct {
        const char* name;
        bool e;
        ParameterId action;
        ParameterId other; // the other variant's start: an ordinary parameter here
    } cases[] = {
        {"standard: P-52", false, 0x20034, 0x20192},
        {"E: P-402", true, 0x20192, 0x20034},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SolmaraParameterObjectVector vector;
        vector.SetE(c.e);
        // All three ids get the same value and write level, so whatever sets the action apart
        // below comes from its id and the variant and not from its properties.
        for (ParameterId id : {c.action, c.other, ParameterId{0x20014}}) {
            vector.CreateAndSetProperty(id, wxT("value"), Variant(int16_t{1}), SetMode::ConvertOrCreate, nullptr);
            vector.SetProperty(id, wxT("pwl_wr"), Variant(int32_t{0}), SetMode::AssignOrCreate, nullptr);
        }
        // The order matters: everything is cleared first and then only the action is marked. It
        // would be the one candidate for the two modified modes, and it still must not be
        // collected.
        vector.MarkAllUnmodified(nullptr);
        vector.MarkPropertyModified(c.action, wxT("value"));
        EXPECT_TRUE(vector.CommandsAnAction(c.action));
        EXPECT_FALSE(vector.CommandsAnAction(c.other));
        EXPECT_FALSE(vector.CommandsAnAction(0x20014));

        for (int32_t what : {InverterParameterObjectVector::AllOfGroup, InverterParameterObjectVector::AnyModified,
                             InverterParameterObjectVector::ValueModified}) {
            lmx::ParameterIdList ids;
            vector.CollectIdsToWrite(ids, 5, 2, what);
            EXPECT_EQ(std::count(ids.begin(), ids.end(), c.action), 0) << what;
        }
        // The counterpart: the other variant's start has the same properties and is collected
        // exactly once, so the action was not left out for its group or its write level.
        lmx::ParameterIdList all;
        vector.CollectIdsToWrite(all, 5, 2, InverterParameterObjectVector::AllOfGroup);
        EXPECT_EQ(std::count(all.begin(), all.end(), c.other), 1);

        {
            // The guard is given ordinary parameters too, and only the action may be changed. Its
            // effect ends with this block, where the destructor puts value and state back.
            const InverterParameterObjectVector::ActionsAtRest atRest(vector, {c.action, c.other, 0x20014});
            EXPECT_EQ(vector.GetPropertyLong(c.action, wxT("value"), -1), InverterParameterObjectVector::kActionAtRest);
            // In the value's own type, as the file writes it.
            EXPECT_EQ(vector.GetProperties(c.action).GetType(wxT("value")), Variant::kInt16);
            EXPECT_EQ(vector.GetPropertyLong(c.other, wxT("value"), -1), 1);
        }
        // The value 1 is back and the action is modified again, while the other parameter has not
        // been marked by being listed in the guard.
        EXPECT_EQ(vector.GetPropertyLong(c.action, wxT("value"), -1), 1);
        EXPECT_TRUE(vector.IsPropertyModified(c.action, wxT("value")));
        EXPECT_FALSE(vector.IsPropertyModified(c.other, wxT("value")));
    }
}

} // namespace
