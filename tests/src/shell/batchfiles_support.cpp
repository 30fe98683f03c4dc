#include "tests/src/shell/batchfiles_support.h"

#include "tests/src/comm/dravonthreadtest_support.h"
#include "tests/src/comm/zspdrive_support.h"
#include "tests/support/parameterlisttree.h"
#include "tests/support/tempdir.h"

#include "src/params/dravonparameterobjectvector.h"

#include <wx/arrstr.h>
#include <wx/strconv.h>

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
    if (!lmtest::AddParameterList(file.GetDocument(), vector))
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

bool WriteGermanDeviceTexts(const std::string& shippedResources, const std::string& target)
{
    const std::string english = ReadFileBytes(shippedResources + "/dravon.devicetexts.csv");
    if (english.empty())
        return false;
    wxString text(english.data(), wxMBConvUTF16LE(), english.size());
    if (text.StartsWith(wxT("\xFEFF")))
        text.Remove(0, 1);
    wxString both = wxT("key;index;unit;English|en;Deutsch|de\n");
    const wxArrayString lines = wxSplit(text, wxT('\n'), wxT('\0'));
    for (size_t i = 1; i < lines.size(); ++i) {
        wxString line = lines[i];
        line.Trim();
        if (!line.empty())
            both << line << wxT(";\n");
    }
    both << wxT("parameter;20;;Speed;Drehzahl\n");
    const wxCharBuffer bytes = both.mb_str(wxMBConvUTF16LE());
    return WriteFileBytes(target, std::string("\xFF\xFE", 2) + std::string(bytes.data(), bytes.length()));
}

} // namespace lmtest
