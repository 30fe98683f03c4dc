/*
 * Reads value info, actual values, device texts and EtherCAT type names into one process-wide
 * store, then lays fixed properties over them. The getters for templates, ids and error texts call
 * LoadOnce first, so a lowered loaded flag makes the next of them rebuild the set. Invalidate
 * lowers that flag, and Load does the same and rebuilds at once. Within a load the order matters:
 * the files come first, the EtherCAT names go on templates that exist by then, and the fixed
 * properties come last. Error texts are also filtered by the user's access level on the way out.
 */
#include "src/params/dravonparametertemplates.h"

#include "common.wx/lmxlanguage.h"
#include "common.wx/lmxmessagedialog.h"
#include "common.wx/lmxrestext.h"
#include "common.wx/lmxstandardtexts.h"
#include "common.wx/lmxvaluetable.h"
#include "src/base/appservices.h"
#include "src/comm/zspvalueids.h"
#include "src/params/dravonparameterfilters.h"

#include <initializer_list>

namespace {

using lm::Variant;
using lmx::ParameterObjectVector;
using lmx::PropertyMap;
namespace stdtext = lmx::stdtext;

lmx::ResTextError g_textErrorsInFile(wxT("ParameterTemplates"), wxT("ErrorsInFile"), wxT("E8002 Errors in file '$1'."));
lmx::ResTextError g_textItemMissing(wxT("ParameterTemplates"), wxT("ItemMissing"), wxT("E8003 Item missing : $1"));
lmx::ResTextError g_textLabelMissing(wxT("ParameterTemplates"), wxT("LabelMissing"), wxT("E8004 Label missing: $1"));

// The state behind all instances. The flag says whether the other members may be used as they are;
// clearing it does not empty them.
struct SharedTemplates {
    bool loaded = false;
    ParameterObjectVector templates;
    wxArrayString errorTexts;
    wxArrayString stateTexts;
    TemplateGroupNames groupNames;
};

SharedTemplates& Shared()
{
    // A function-local static is built on the first call, so use during the start-up of other
    // static objects finds it constructed.
    static SharedTemplates shared;
    return shared;
}

// State texts are indexed 0 to 6; GetIndexText answers 7 and above as unknown even if the file
// supplied more lines.
constexpr unsigned kStateTextCount = 7;
// Position in the error texts of the entry shown in place of a fault the user's access level does
// not cover.
constexpr unsigned kGeneralErrorEntry = 5;

bool IsOneOf(unsigned value, std::initializer_list<unsigned> values)
{
    for (unsigned v : values)
        if (v == value)
            return true;
    return false;
}

// The default mode overwrites a property that is already there, so a value set here wins over one
// read earlier from a file. Pass CreateIfMissing to let the file's value stand.
void Set(ParameterObjectVector& templates, uint32_t id, const wxString& key, const Variant& value,
         PropertyMap::SetMode mode = PropertyMap::SetMode::AssignOrCreate)
{
    InverterParameterTemplates::SetTemplateProperty(templates, id, key, value, mode);
}

Variant TextValue(const wxString& text)
{
    return Variant(text.ToStdWstring());
}

void SetReadLevel(ParameterObjectVector& templates, std::initializer_list<uint32_t> ids, int32_t level)
{
    for (uint32_t id : ids)
        Set(templates, id, wxT("pwl_rd"), Variant(level));
}

void SetControl(ParameterObjectVector& templates, uint32_t id, const wchar_t* label)
{
    InverterParameterTemplates::SetControlTemplate(templates, id, label);
}

// Both lower bounds go to zero along with the flag, so the negative and the positive range each
// reach down to 0.
void SetZeroPermitted(ParameterObjectVector& templates, uint32_t id)
{
    Set(templates, id, wxT("permit zero"), Variant(true));
    Set(templates, id, wxT("min value neg"), Variant(0.0));
    Set(templates, id, wxT("min value pos"), Variant(0.0));
}

// Takes rows of at least three fields: a direction key, a number and a text. The number becomes
// the key in the table of that direction. A bad row adds one error text and is skipped, so the
// rows after it are still read.
class EtherCatReader : public TemplateFileReader {
public:
    EtherCatReader(lmx::ValueTable& inputs, lmx::ValueTable& outputs) : m_inputs(inputs), m_outputs(outputs) {}

    void ReadRecord(const wxArrayString& fields, size_t line, wxArrayString& errors) override
    {
        const wxString lineText = wxString::Format(wxT("%zu"), line);
        if (fields.size() < 3)
            return errors.push_back(stdtext::ReadLangErrorFields.Format(lineText));
        lmx::ValueTable* table = nullptr;
        // The key picks the table and is compared without regard to case; a key that is neither of
        // the two is reported together with its line.
        if (fields[0].IsSameAs(wxT("Prozessda In"), false))
            table = &m_inputs;
        else if (fields[0].IsSameAs(wxT("Prozessda Out"), false))
            table = &m_outputs;
        else
            return errors.push_back(stdtext::ReadLangErrorFileUnknownKey.Format(lineText, fields[0]));
        // The upper bound matters where long has 64 bits: 2147483648 would parse, yet not survive
        // the cast to int32_t below.
        long value = 0;
        if (!fields[1].ToLong(&value) || value < 0 || value > INT32_MAX)
            return errors.push_back(stdtext::ReadLangErrorFileFormat.Format(lineText));
        table->Set(int32_t(value), fields[2]);
    }

private:
    lmx::ValueTable& m_inputs;
    lmx::ValueTable& m_outputs;
};

} // namespace

DravonParameterTemplates::DravonParameterTemplates(wxWindow* parent)
{
    LoadOnce(parent);
}

// Returns true whether or not the files could be read, because the results of the readers are not
// passed on. A failed load therefore counts as loaded until Invalidate is called.
bool DravonParameterTemplates::LoadOnce(wxWindow* parent)
{
    SharedTemplates& shared = Shared();
    if (shared.loaded)
        return true;
    // Set first: a use of the set while it loads must not start another load.
    shared.loaded = true;
    // After Invalidate the old entries are still in place; without clearing them, templates and
    // group names from the previous load would mix with the new ones.
    shared.templates.Clear();
    shared.groupNames.clear();
    ReadValueInfo(parent, wxT("valueinfo.csv"), shared.templates, DeviceTypeDravon);
    ReadActualValuesFile(parent, shared.templates);
    LoadDeviceTexts(parent, shared.templates, DeviceTypeDravon, shared.errorTexts, shared.stateTexts,
                    wxT("devicetexts.csv"), wxT("customdevicetexts.csv"), shared.groupNames, false,
                    lmx::GetLanguageId());
    // Must follow the file readers, since it adds its property to existing templates and creates
    // none.
    SetupEtherCatDataTypes(parent);
    // Runs last so that its assignments replace what the files said about the same properties.
    AddFixedTemplates();
    return true;
}

bool DravonParameterTemplates::Load(wxWindow* parent)
{
    Invalidate();
    return LoadOnce(parent);
}

void DravonParameterTemplates::Invalidate()
{
    // The vector itself stays alive and filled. A reference obtained from GetTemplateVector still
    // points to the same object, whose contents change with the next load.
    Shared().loaded = false;
}

wxString DravonParameterTemplates::GetGroupName(int group)
{
    // Looks in the names as they stand without starting a load; a group that is not listed gives
    // an empty string.
    for (const auto& entry : Shared().groupNames)
        if (entry.first == group)
            return entry.second;
    return wxString();
}

// Makes two passes over the vector passed in, not the shared one: first for ids that are defined
// but have no template, then for templates without a label. The second pass also changes the
// vector, and both report through a single message box.
void DravonParameterTemplates::CheckDeviceTexts(wxWindow* parent, const wxString& path,
                                                ParameterObjectVector& templates)
{
    ZSP::GroupList groups = {21, 3, 4, 5, 8, 9, 10, 12, 13, 24, 25};
    ZSP::IdList definedIds;
    ZSP::AddIdsOfGroups(groups, definedIds);
    wxArrayString errors;
    for (uint32_t id : definedIds)
        if (!templates.Exists(id))
            errors.push_back(g_textItemMissing.Format(DescribeId(id)));
    // Added only after the first pass, so a missing id in groups 6, 7 and 20 is not reported,
    // while a template of theirs that lacks a label is.
    groups.insert(groups.end(), {6, 7, 20});
    const DravonZSPGroupFilter labelled(groups);
    for (size_t i = 0; i < templates.GetCount(); ++i) {
        lmx::ParameterObject* object = templates.GetAt(i);
        if (!labelled.Accept(*object))
            continue;
        // The default label is a stand-by. With a real label it is dropped; without one it is
        // renamed to take that place, so the object can still show a text although the error is
        // listed.
        if (object->HasKey(wxT("label"))) {
            object->RemoveProperty(wxT("iptv default label"));
        } else {
            errors.push_back(g_textLabelMissing.Format(DescribeId(object->GetId())));
            object->RenameProperty(wxT("iptv default label"), wxT("label"));
        }
    }
    if (!errors.empty())
        lmx::ShowErrorMessage(parent, g_textErrorsInFile.Format(path), &errors);
}

lmx::ParameterObjectVector& DravonParameterTemplates::GetTemplateVector()
{
    LoadOnce(nullptr);
    return Shared().templates;
}

wxString DravonParameterTemplates::GetIndexText(unsigned index)
{
    LoadOnce(nullptr);
    const wxArrayString& texts = Shared().stateTexts;
    if (index < kStateTextCount && index < texts.size())
        return texts[index];
    return UnknownErrorText(index);
}

void DravonParameterTemplates::GetActualValueIds(lmx::ParameterIdList& ids, uint32_t version)
{
    LoadOnce(nullptr);
    const DravonActualValuesFilter filter(version);
    Shared().templates.CollectIds(ids, &filter);
}

// Zero and numbers past the end of the list yield the unknown-error text. Two groups of numbers
// need a higher access level: at level 2 error 3 shows the general entry, at level 3 it shows its
// own text, while error 7 shows its own text from level 4 on.
wxString DravonParameterTemplates::GetDeviceErrorText(unsigned errorNumber)
{
    LoadOnce(nullptr);
    const wxArrayString& texts = Shared().errorTexts;
    if (errorNumber == 0 || errorNumber >= texts.size())
        return UnknownErrorText(errorNumber);
    // Internal faults are named only to those who can act on them.
    if (IsOneOf(errorNumber, {3, 5, 8, 9, 12, 37}) && GetAccessLevel() < 3)
        return texts[kGeneralErrorEntry];
    if (IsOneOf(errorNumber, {7, 20, 28, 29, 30, 31}) && GetAccessLevel() < 4)
        return texts[kGeneralErrorEntry];
    return texts[errorNumber];
}

bool DravonParameterTemplates::LoadTextsForLanguage(wxWindow* parent, ParameterObjectVector& templates,
                                                    const wxString& languageCode)
{
    SharedTemplates& shared = Shared();
    return LoadDeviceTexts(parent, templates, DeviceTypeDravon, shared.errorTexts, shared.stateTexts,
                           wxT("devicetexts.csv"), wxT("customdevicetexts.csv"), shared.groupNames, true,
                           languageCode);
}

wxArrayString DravonParameterTemplates::GetAvailableLanguages()
{
    return lmx::GetAvailableLanguages(wxT("devicetexts.csv"));
}

wxString DravonParameterTemplates::GetEtherCatDataTypesPath()
{
    return GetResourcePath(wxT("EtherCatDataTypes.csv"));
}

void DravonParameterTemplates::CollectTemplateIdsOfGroup(lmx::ParameterIdList& ids, unsigned group)
{
    LoadOnce(nullptr);
    const DravonZSPGroupFilter filter(group);
    Shared().templates.CollectIds(ids, &filter);
}

bool DravonParameterTemplates::ReadEtherCatDataTypes(wxWindow* parent, lmx::ValueTable& inputs,
                                                     lmx::ValueTable& outputs)
{
    EtherCatReader reader(inputs, outputs);
    return reader.Read(parent, GetEtherCatDataTypesPath());
}

// If the file cannot be read, the function leaves before touching a template, so none of them gets
// the property.
void DravonParameterTemplates::SetupEtherCatDataTypes(wxWindow* parent)
{
    lmx::ValueTable inputs;
    lmx::ValueTable outputs;
    if (!ReadEtherCatDataTypes(parent, inputs, outputs))
        return;
    ParameterObjectVector& templates = Shared().templates;
    // Both ends of the id range are included, and an id without a template is passed over. The
    // whole table is stored as one string, the same for each id of the range.
    const auto setOn = [&templates](uint32_t first, uint32_t last, const wxString& text) {
        for (uint32_t id = first; id <= last; ++id)
            if (lmx::ParameterObject* object = templates.Find(id))
                object->SetProperty(wxT("ethercat_data_types"), TextValue(text), PropertyMap::SetMode::AssignOrCreate,
                                    nullptr);
    };
    // Four ids take the input names and eight take the output names.
    setOn(0x20086, 0x20089, inputs.ToString());
    setOn(0x20070, 0x20077, outputs.ToString());
}

// Writes to the shared vector directly instead of through GetTemplateVector, as it is itself a
// step of LoadOnce.
void DravonParameterTemplates::AddFixedTemplates()
{
    ParameterObjectVector& t = Shared().templates;
    for (uint32_t id : {0x700B9u, 0x70098u}) {
        Set(t, id, wxT("display int as hex"), Variant(true));
        Set(t, id, wxT("prec"), Variant(int32_t(4)));
        Set(t, id, wxT("pwl_rd"), Variant(int32_t(2)));
    }
    Set(t, 0x700C1, wxT("pwl_rd"), Variant(int32_t(2)));
    Set(t, 0x700C1, wxT("value_table_generate_template"), Variant(L"$"));
    Set(t, 0x30009, wxT("display int as hex"), Variant(true));
    Set(t, 0x30009, wxT("prec"), Variant(int32_t(1)));
    Set(t, 0x700C2, wxT("pwl_rd"), Variant(int32_t(2)));
    Set(t, 0x700C2, wxT("group_index"), Variant(int32_t(27)));
    SetReadLevel(t,
                 {0x700A9, 0x700A5, 0x6004E, 0x60068, 0x60049, 0x60060, 0x6004A, 0x6004B, 0x6009E, 0x60065, 0x60064,
                  0x6008A, 0x6008B, 0x600B8, 0x600AA, 0x600AB, 0x600AC, 0x600A6, 0x600A7, 0x600A8, 0x600C6, 0x40001,
                  0x40002, 0x40003, 0x40004, 0x40005, 0x40006},
                 2);
    SetReadLevel(t, {0x40007}, 2);
    Set(t, 0x40007, wxT("unit"), Variant(L"W"));
    // Pairs of id and read level, kept as a table because neighbouring ids need different levels.
    const std::pair<uint32_t, int32_t> readLevels[] = {
        {0x50001, 2}, {0x50002, 4}, {0x50004, 4}, {0x50005, 2}, {0x5000A, 2}, {0x50006, 2}, {0x5000C, 2},
        {0x50007, 5}, {0x50008, 4}, {0x50009, 4}, {0x50003, 4}, {0xC0002, 2}, {0xC0001, 2}, {0xC0003, 2},
        {0x5000B, 2}, {0x6004C, 3}, {0x6004D, 2}, {0x60062, 4}, {0x60061, 2}, {0x60066, 3}, {0x6006A, 3},
        {0x6006B, 4},
    };
    for (const auto& entry : readLevels)
        SetReadLevel(t, {entry.first}, entry.second);
    Set(t, 0x20173, wxT("prec"), Variant(int32_t(2)));
    SetControl(t, 0xD000B, L"Set digital input 1");
    SetControl(t, 0xD000C, L"Set digital input 2");
    SetControl(t, 0xD000D, L"Set digital input 3");
    SetControl(t, 0xD000E, L"Set digital input 4");
    SetControl(t, 0xD001F, L"Set digital output 1");
    SetControl(t, 0xD0020, L"Set digital output 2");
    SetControl(t, 0xD0029, L"Set relay 1");
    SetControl(t, 0xD002A, L"Set relay 2");
    SetControl(t, 0xD0001, L"Set analog input 1");
    SetControl(t, 0xD0002, L"Set analog input 2");
    Set(t, 0xD0015, wxT("limit_lo"), Variant(0.0));
    Set(t, 0xD0015, wxT("limit_hi"), Variant(10.0));
    SetControl(t, 0xD0015, L"Set analog output 1");
    Set(t, 0xD005B, wxT("spc is started"), Variant(false));
    SetZeroPermitted(t, 0xD005B);
    SetControl(t, 0xD005B, L"Remote control");
    SetZeroPermitted(t, 0xD005D);
    SetControl(t, 0xD005D, kLabelSetpoint);
    SetControl(t, 0xD005E, kLabelEnable);
    // The picture is named inside the resources folder, where the button looks for it.
    Set(t, 0xD005C, wxT("bitmap_file"), TextValue(wxT("controlstop.png")));
    // The one label here that gives way: a text already loaded for the user's language is kept,
    // and the constant fills in when there is none.
    Set(t, 0xD005C, wxT("label"), Variant(kLabelManualControlOff), PropertyMap::SetMode::CreateIfMissing);
    Set(t, 0x160001, wxT("label"), Variant(L"Profinet Name"));
    Set(t, 0x160001, wxT("dravon_id"), Variant(L""));
}
