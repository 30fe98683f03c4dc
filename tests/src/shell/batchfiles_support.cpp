/*
 * Builds the parameter files and fake drive tables that the batch tests start from, and decodes
 * what the drive holds or was sent. The file writers collect records in a
 * DravonParameterObjectVector, adjust properties, add the list to an XML document of the wanted
 * format and report success only if the write returned CodeOk. The drive setters turn records into
 * bytes and hand over a table as one map, and the readers turn bytes back into records after
 * checking that there are enough of them.
 */
#include "tests/src/shell/batchfiles_support.h"

#include "tests/src/comm/dravonthreadtest_support.h"
#include "tests/src/comm/zspdrive_support.h"
#include "tests/support/parameterlisttree.h"
#include "tests/support/tempdir.h"

#include "src/documents/dravonfileformat.h"
#include "src/params/dravonparameterobjectvector.h"

#include <wx/arrstr.h>
#include <wx/strconv.h>

#include <algorithm>
#include <map>
#include <utility>

namespace lmtest {

namespace {
// The low digits are the parameter's index in hexadecimal: 0x14 is 20, just as 0x20144 further
// down goes with index 324.
constexpr lmx::ParameterId kSpeedId = 0x20014u;
}

bool WriteSpeedFile(const std::string& path, const lmxEncodedFile& format, float value)
{
    DravonParameterObjectVector vector;
    if (!vector.ImportParameter(zsptest::MakeParameter(20, "Speed", value), nullptr))
        return false;
    // Write level 0 opens the parameter to every access level. It is set after the import, so it
    // replaces whatever level the record brought along.
    vector.CreateAndSetProperty(kSpeedId, wxT("pwl_wr"), lm::Variant(uint32_t{0}),
                                lmx::PropertyMap::SetMode::AssignOrCreate, nullptr);
    lmxEncodedXMLFile file(format);
    if (!lmtest::AddParameterList(file.GetDocument(), vector))
        return false;
    return file.Write(wxString::FromUTF8(path)).code == lmxEncodedFile::CodeOk;
}

// Takes the record at the front of the table without looking at its index, so it is parameter 20
// only while that record comes first. A table shorter than one record is not copied from, which
// keeps the read inside its bytes.
ZSP::ParameterRecord StoredRecord(const fakedrive::FakeDrive& drive)
{
    const fakedrive::Bytes table = drive.Table(kParameterTable);
    ZSP::ParameterRecord stored;
    if (table.size() >= ZSP::RecordBase::kSize)
        std::copy(table.begin(), table.begin() + ZSP::RecordBase::kSize, stored.Bytes());
    return stored;
}

float StoredSpeed(const fakedrive::FakeDrive& drive)
{
    return StoredRecord(drive).GetFloat(ZSP::RecordBase::kValue);
}

bool WriteGermanDeviceTexts(const std::string& shippedResources, const std::string& target)
{
    const std::string english = ReadFileBytes(shippedResources + "/dravon.devicetexts.csv");
    if (english.empty())
        return false;
    wxString text(english.data(), wxMBConvUTF16LE(), english.size());
    if (text.StartsWith(wxT("\xFEFF")))
        text.Remove(0, 1);
    wxString both = wxT("key;index;unit;English|en;Deutsch|de\n");
    // The '\0' turns off wxSplit's escape character, so a backslash in a device text stays as it
    // is.
    const wxArrayString lines = wxSplit(text, wxT('\n'), wxT('\0'));
    for (size_t i = 1; i < lines.size(); ++i) {
        wxString line = lines[i];
        line.Trim();
        if (!line.empty())
            both << line << wxT(";\n");
    }
    both << wxT("parameter;20;;Speed;Drehzahl\n");
    const wxCharBuffer bytes = both.mb_str(wxMBConvUTF16LE());
    // The converter adds no byte order mark, so it is put in front by hand. Both lengths are
    // explicit because UTF-16 text contains zero bytes, which would end a plain C string early.
    return WriteFileBytes(target, std::string("\xFF\xFE", 2) + std::string(bytes.data(), bytes.length()));
}

bool WriteDownloadFile(const std::string& path, const std::vector<ZSP::ParameterRecord>& records,
                       const std::vector<uint32_t>& writableIds, uint32_t valueId, double value)
{
    DravonParameterObjectVector values;
    for (const ZSP::ParameterRecord& record : records)
        values.ImportParameter(record, nullptr);
    using Mode = lmx::PropertyMap::SetMode;
    for (uint32_t id : writableIds)
        values.SetProperty(id, wxT("pwl_wr"), lm::Variant(uint32_t{0}), Mode::AssignOrCreate, nullptr);
    // Both columns get the same number, replacing what the record's import stored for this
    // parameter.
    for (const wchar_t* key : {L"value", L"value_2"})
        values.SetProperty(valueId, key, lm::Variant(value), Mode::AssignOrCreate, nullptr);
    lmxEncodedXMLFile file{DravonParameterUpdateFileFormat()};
    if (!AddParameterList(file.GetDocument(), values))
        return false;
    return file.Write(wxString::FromUTF8(path)).code == lmxEncodedFile::CodeOk;
}

ZSP::ParameterRecord RatingRecord(unsigned index, uint8_t groupIndex, const char* name, float value,
                                  float limitHi)
{
    ZSP::ParameterRecord record = fakedrive::MakeParameter(index, 33, name, value);
    record.SetGroupIndex(groupIndex);
    record.SetUserName(name);
    record.SetFloat(ZSP::RecordBase::kLimitLo, 0.0f);
    record.SetFloat(ZSP::RecordBase::kLimitHi, limitHi);
    return record;
}

void SetDriveRatings(fakedrive::FakeDrive& drive, float ratedSpeedLimit)
{
    // The key is the index cut to one byte: 324, 326 and 329 become 68, 70 and 73. They stay
    // distinct, and 73 is also kRatedSpeedSelector; two indexes 256 apart would overwrite each
    // other.
    std::map<uint8_t, fakedrive::Bytes> records;
    for (const ZSP::ParameterRecord& record : {RatingRecord(324, 1, "Rated voltage", 400.0f, 690.0f),
                                               RatingRecord(326, 2, "Rated current", 2.5f, 100.0f),
                                               RatingRecord(329, 3, "Rated speed", 800.0f, ratedSpeedLimit)})
        records[static_cast<uint8_t>(record.GetIndex())] = fakedrive::RecordBytes(record);
    drive.SetTableRecords(kParameterTable, records);
}

bool WriteRatingsDeviceFile(const wxString& path, const RatingLevels& levels)
{
    DravonParameterObjectVector values;
    // These values differ from those SetDriveRatings stores (400, 2.5 and 800), so a rating that
    // reached the drive can be told from one that did not.
    const std::pair<ZSP::ParameterRecord, unsigned> ratings[] = {
        {RatingRecord(324, 1, "Rated voltage", 380.0f, 690.0f), levels.voltage},
        {RatingRecord(326, 2, "Rated current", 3.0f, 100.0f), levels.current},
        {RatingRecord(329, 3, "Rated speed", 700.0f, 1000.0f), levels.speed}};
    // Each pair is copied, since the array is const and SetAccess changes the record.
    for (auto [record, writeLevel] : ratings) {
        record.SetAccess(0, writeLevel, 1);
        values.ImportParameter(record, nullptr);
    }
    lmxEncodedXMLFile file{DravonDeviceFileFormat()};
    if (!AddParameterList(file.GetDocument(), values))
        return false;
    return file.Write(path).code == lmxEncodedFile::CodeOk;
}

// The 0 given for the rated speed is only a placeholder that WriteDownloadFile replaces. A speed
// of 1500 passes the file's limit of 1e6 but lies above the drive's default limit of 1000.
bool WriteRatingsFile(const std::string& path, double ratedSpeed)
{
    return WriteDownloadFile(path,
                             {RatingRecord(324, 1, "Rated voltage", 380.0f, 1e6f),
                              RatingRecord(326, 2, "Rated current", 3.0f, 1e6f),
                              RatingRecord(329, 3, "Rated speed", 0.0f, 1e6f)},
                             {0x20144u, 0x20146u, 0x20149u}, 0x20149u, ratedSpeed);
}

void SetPanelEntries(fakedrive::FakeDrive& drive, const std::vector<unsigned>& indexes)
{
    constexpr uint16_t kPanelTable = 90;
    constexpr uint8_t kBrandRecord = 31;
    ZSP::MMIRecord brand;
    brand.Clear();
    brand.SetIndexWord(kBrandRecord, 0, false);
    brand.SetUserName("Dravon");
    // The brand record goes in first, so it is in the table even when indexes is empty; an index
    // of 31 would replace it.
    std::map<uint8_t, fakedrive::Bytes> records{{kBrandRecord, fakedrive::RecordBytes(brand)}};
    for (unsigned index : indexes) {
        ZSP::MMIRecord entry;
        entry.Clear();
        entry.SetIndexWord(index, 0, false);
        entry.SetAccess(0, 0, 2);
        entry.SetDefaultName(index == 0 ? "Panel" : "Lamp");
        entry.SetDword(ZSP::RecordBase::kLimitHi, 100);
        entry.SetDword(ZSP::RecordBase::kValue, 7);
        records[static_cast<uint8_t>(index)] = fakedrive::RecordBytes(entry);
    }
    drive.SetTableRecords(kPanelTable, records);
}

std::vector<unsigned> PanelEntriesWritten(const fakedrive::FakeDrive& drive)
{
    std::vector<unsigned> written;
    for (const zsptest::Exchange& exchange : zsptest::ExchangesOf(drive)) {
        // 90 is the table SetPanelEntries fills. Reads and payloads too short for a whole record
        // are left out, while repeated writes of one entry each count.
        if (exchange.op != 'w' || exchange.where != 90 || exchange.payload.size() < ZSP::MMIRecord::kSize)
            continue;
        ZSP::MMIRecord record;
        std::copy(exchange.payload.begin(), exchange.payload.begin() + ZSP::MMIRecord::kSize, record.Bytes());
        written.push_back(record.GetIndex());
    }
    return written;
}

std::vector<std::string> ParameterTableExchanges(const fakedrive::FakeDrive& drive)
{
    std::vector<std::string> exchanges;
    for (const zsptest::Exchange& exchange : zsptest::ExchangesOf(drive)) {
        if (exchange.where != kParameterTable)
            continue;
        if (exchange.op == 'r') {
            // A read is noted without its record, a write by index: reading, then writing the
            // rated speed gives "r", "329". A write shorter than one record adds nothing.
            exchanges.push_back("r");
        } else if (exchange.op == 'w' && exchange.payload.size() >= ZSP::RecordBase::kSize) {
            ZSP::ParameterRecord record;
            std::copy(exchange.payload.begin(), exchange.payload.begin() + ZSP::RecordBase::kSize, record.Bytes());
            exchanges.push_back(std::to_string(record.GetIndex()));
        }
    }
    return exchanges;
}

} // namespace lmtest
