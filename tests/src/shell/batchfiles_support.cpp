#include "tests/src/shell/batchfiles_support.h"

#include "tests/src/comm/dravonthreadtest_support.h"
#include "tests/src/comm/zspdrive_support.h"

#include "common.wx/lmxparameterxml.h"
#include "src/params/dravonparameterobjectvector.h"

#include <algorithm>

namespace lmtest {

namespace {
constexpr lmx::ParameterId kSpeedId = 0x20014u;
}

bool WriteSpeedFile(const std::string& path, const lmxEncodedFile& format, float value)
{
    DravonParameterObjectVector vector;
    if (!vector.ImportParameter(zsptest::MakeParameter(20, "Speed", value), nullptr))
        return false;
    vector.CreateAndSetProperty(kSpeedId, wxT("pwl_wr"), lm::Variant(uint32_t{0}),
                                lmx::PropertyMap::SetMode::AssignOrCreate, nullptr);
    lmxEncodedXMLFile file(format);
    if (!lmx::WriteParameterObjectVectorXML(file.GetDocument(), vector, nullptr))
        return false;
    return file.Write(wxString::FromUTF8(path)).code == lmxEncodedFile::CodeOk;
}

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

void SetDriveSpeed(fakedrive::FakeDrive& drive, float value)
{
    drive.SetTable(kParameterTable, zsptest::RecordBytes(zsptest::MakeParameter(20, "Speed", value)));
}

} // namespace lmtest
