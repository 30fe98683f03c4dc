/*
 * Keeps one lasting set of parameter templates for each of the two variants and fills it on first
 * use. A load empties the set, has the shared device-text reader fill it, and then runs the
 * built-in rules, which number, group and level the objects found there and add the manual-control
 * entries. Instances hold no data of their own here: their methods reach the set through Shared,
 * and the lookups call LoadOnce first, so a set that was invalidated is read again at its next
 * lookup. The loaded flag steers all of this and also keeps the reader's own construction from
 * starting another load.
 */
#include "src/family2/solmaraparametertemplates.h"

#include "common.wx/lmxlanguage.h"
#include "src/base/appservices.h"
#include "src/family2/solmaraparameterfilters.h"
#include "src/params/dravonparameterfilters.h"
#include "src/params/solmaraids.h"

#include <vector>

namespace {

using lm::Variant;
using lmx::ParameterId;
using lmx::ParameterObjectVector;
using lmx::PropertyMap;

// Table sizes: error numbers 0 to 79 and states 0 to 8 have an entry, and a larger number gets the
// unknown-error text.
constexpr size_t kErrorTextCount = 80;
constexpr size_t kStateTextCount = 9;

// The static data of one set, kept for the whole run.
struct SharedTemplates {
    // Both text tables start at full size with a question mark in every place, so a number whose
    // text the files do not supply still has something to show.
    SharedTemplates(const wchar_t* textFile, const wchar_t* customFile, bool e)
        : textSuffix(textFile), customSuffix(customFile), isE(e), errorTexts(kErrorTextCount, wxT("?")),
          stateTexts(kStateTextCount, wxT("?"))
    {
    }

    const wxString textSuffix;
    const wxString customSuffix;
    const bool isE;
    // True from the moment a read begins, whether or not it succeeds. Invalidate clears it, while
    // MakeReader changes it briefly and puts it back.
    bool loaded = false;
    ParameterObjectVector templates;
    wxArrayString errorTexts;
    wxArrayString stateTexts;
    TemplateGroupNames groupNames;
};

template <bool E> SharedTemplates& Shared()
{
    // A static inside a template function exists once per instantiation, so the two variants never
    // share data. It is built at the first call, which makes it independent of the order in which
    // other statics are set up.
    static SharedTemplates shared(E ? L"devicetexts3.csv" : L"devicetexts2.csv",
                                  E ? L"customdevicetexts3.csv" : L"customdevicetexts2.csv", E);
    return shared;
}

Variant TextValue(const wxString& text)
{
    return Variant(text.ToStdWstring());
}

// Sets a property only on an object the set holds.
void SetIfPresent(ParameterObjectVector& templates, const std::vector<ParameterId>& ids, const wxString& key,
                  const Variant& value)
{
    // Ids the set lacks are skipped and not created, so the rules cannot add a parameter that the
    // variant's device texts do not list.
    for (ParameterId id : ids)
        if (lmx::ParameterObject* object = templates.Find(id))
            object->SetProperty(key, value, PropertyMap::SetMode::AssignOrCreate, nullptr);
}

wxString ElementSuffix(int32_t element)
{
    // Element 0 stands for a parameter without elements and gets no suffix; element 2 gives "[2]".
    return element > 0 ? wxString::Format(wxT("[%d]"), element) : wxString();
}

void SetNumbering(lmx::ParameterObject& object, const wxString& shownId, int32_t groupIndex)
{
    object.SetProperty(wxT("dravon_id"), TextValue(shownId), PropertyMap::SetMode::AssignOrCreate, nullptr);
    object.SetProperty(wxT("group_index"), Variant(groupIndex), PropertyMap::SetMode::AssignOrCreate, nullptr);
}

// A null writeLevel leaves "pwl_wr" as it is, which the values that are only read make use of.
void SetLevels(lmx::ParameterObject& object, int32_t readLevel, const int32_t* writeLevel)
{
    object.SetProperty(wxT("pwl_rd"), Variant(readLevel), PropertyMap::SetMode::AssignOrCreate, nullptr);
    if (writeLevel != nullptr)
        object.SetProperty(wxT("pwl_wr"), Variant(*writeLevel), PropertyMap::SetMode::AssignOrCreate, nullptr);
}

// E parameters show as P<menu>-<number>; menus 6, 7 and 9 are for level 4.
void NumberEParameter(lmx::ParameterObject& object)
{
    const ParameterId id = object.GetId();
    const int32_t menu = Solmara::MenuOf(id);
    const int32_t number = Solmara::NumberOf(id);
    const int32_t element = Solmara::ElementOf(id);
    // Menu 6, number 5, element 2 shows as P6-05[2] and gets the group index 10 * 605 + 2 = 6052.
    // The factor 10 keeps the elements of one number next to each other and ahead of the next
    // number, as long as an element stays below 10.
    SetNumbering(object, wxString::Format(wxT("P%d-%02d"), menu, number) + ElementSuffix(element),
                 10 * (100 * menu + number) + element);
    object.SetProperty(wxT("group"), Variant(menu), PropertyMap::SetMode::AssignOrCreate, nullptr);
    const int32_t level = (menu == 6 || menu == 7 || menu == 9) ? 4 : 2;
    SetLevels(object, level, &level);
}

// Standard parameters show as P-<number>; 1..14 are the basic ones, whose
// access levels the device texts decide.
void NumberStandardParameter(lmx::ParameterObject& object)
{
    const ParameterId id = object.GetId();
    const int32_t number = Solmara::NumberOf(id);
    const int32_t element = Solmara::ElementOf(id);
    // Number 3 without an element shows as P-03 with index 30; number 20, element 1 shows as
    // P-20[1] with index 201.
    SetNumbering(object, wxString::Format(wxT("P-%02d"), number) + ElementSuffix(element), 10 * number + element);
    // Numbers up to 14 form group 0, 15 to 50 group 1 and those from 51 on group 2.
    const int32_t group = number <= 14 ? 0 : (number <= 50 ? 1 : 2);
    object.SetProperty(wxT("group"), Variant(group), PropertyMap::SetMode::AssignOrCreate, nullptr);
    if (number > 14) {
        const int32_t level = 3;
        SetLevels(object, level, &level);
    }
}

void NumberActualValue(lmx::ParameterObject& object, bool e)
{
    const ParameterId id = object.GetId();
    const int32_t number = Solmara::NumberOf(id);
    const int32_t element = Solmara::ElementOf(id);
    // Number 20, element 1 gets the index 500 + 200 + 1 = 701 in both variants; the shown text is
    // P0-20[1] for E and P00-20[1] for standard.
    SetNumbering(object, wxString::Format(e ? wxT("P0-%02d") : wxT("P00-%02d"), number) + ElementSuffix(element),
                 500 + 10 * number + element);
    // The standard variant sets no level here, so its actual values keep what the device texts
    // gave them.
    if (e)
        SetLevels(object, number > 49 ? 4 : 2, nullptr);
}

// Drive state values carry no shown number.
void NumberDriveState(lmx::ParameterObject& object)
{
    object.SetProperty(wxT("group_index"), Variant(Solmara::LowPart(object.GetId())),
                       PropertyMap::SetMode::AssignOrCreate, nullptr);
    SetLevels(object, 2, nullptr);
}

void Number(lmx::ParameterObject& object, bool e)
{
    // The upper half of an id is its group: 0x2000A belongs to group 2. Groups not named here,
    // such as 5, 0xD and 0x17, keep the properties that AddBuiltInEntries or the device texts set.
    switch (object.GetId() >> 16) {
    case 2:
        return e ? NumberEParameter(object) : NumberStandardParameter(object);
    case 6:
        return NumberActualValue(object, e);
    case 7:
        return NumberDriveState(object);
    default:
        return;
    }
}

void AddDisplayProperties(ParameterObjectVector& templates, bool e)
{
    // The rated speed accepts 0 even outside its limits.
    SetIfPresent(templates, {e ? 0x2006Eu : 0x2000Au}, wxT("value_tolerable"), Variant(int32_t(0)));
    if (e)
        SetIfPresent(templates, {0x20260}, wxT("value_tolerable"), Variant(int32_t(0)));
    // Words shown as four hexadecimal digits.
    // Two lists that live as long as the program: a list picked by ?: would
    // end with the statement that picks it.
    static const std::vector<ParameterId> kHexWordsE{0x6041B, 0x60803, 0x60BEB, 0x60FD3,
                                                     0x6041C, 0x60804, 0x60BEC, 0x60FD4};
    static const std::vector<ParameterId> kHexWords{0x603FD, 0x607E5, 0x60BCD, 0x60FB5,
                                                    0x603FE, 0x607E6, 0x60BCE, 0x60FB6};
    const std::vector<ParameterId>& hexWords = e ? kHexWordsE : kHexWords;
    SetIfPresent(templates, hexWords, wxT("display int as hex"), Variant(true));
    SetIfPresent(templates, hexWords, wxT("prec"), Variant(int32_t(4)));
}

// Must run after the device texts are read, since most rules touch only objects already present.
// The built-in entries come first so that the numbering loop also passes over whatever they add.
void Build(SharedTemplates& shared)
{
    SolmaraParameterTemplates::AddBuiltInEntries(shared.templates);
    for (size_t i = 0; i < shared.templates.GetCount(); ++i)
        Number(*shared.templates.GetAt(i), shared.isE);
    AddDisplayProperties(shared.templates, shared.isE);
}

// An instance of a set whose construction reads nothing: the device-text
// reader is a member of the template sets.
template <class Set> Set MakeReader(SharedTemplates& shared)
{
    // The constructor of a set calls LoadOnce, which would make another reader and so recurse
    // without end. With the flag raised the constructor returns at once; the old value is then
    // restored, so the caller's own check still sees whether a load is due.
    const bool loaded = shared.loaded;
    shared.loaded = true;
    Set reader;
    shared.loaded = loaded;
    return reader;
}

// The text of a state or error number; a number beyond the table gives the unknown-error text.
wxString TextOrUnknown(const wxArrayString& texts, unsigned number)
{
    return number < texts.size() ? texts[number] : InverterParameterTemplates::UnknownErrorText(number);
}

// reader runs the shared device-text reader for this set.
bool LoadOnce(SharedTemplates& shared, wxWindow* parent, InverterParameterTemplates& reader)
{
    if (shared.loaded)
        return true;
    // Set first: a failed read is not repeated, and a use during the read starts no other.
    shared.loaded = true;
    // After Invalidate the objects and group names of the previous read are still here; without
    // clearing them, the new language would be read on top of the old one.
    shared.templates.Clear();
    shared.groupNames.clear();
    reader.LoadDeviceTexts(parent, shared.templates, InverterParameterTemplates::DeviceTypeSolmara,
                           shared.errorTexts, shared.stateTexts, shared.textSuffix, shared.customSuffix,
                           shared.groupNames, false, lmx::GetLanguageId());
    Build(shared);
    return true;
}

} // namespace

template <bool E> bool SolmaraTemplateSet<E>::LoadOnce(wxWindow* parent)
{
    SharedTemplates& shared = Shared<E>();
    if (shared.loaded)
        return true;
    SolmaraTemplateSet<E> reader = MakeReader<SolmaraTemplateSet<E>>(shared);
    // The leading :: selects the helper above; without it the name would find this class's static
    // member, which takes other arguments.
    return ::LoadOnce(shared, parent, reader);
}

template <bool E> void SolmaraTemplateSet<E>::Invalidate()
{
    // Only the flag changes. The old templates stay readable until the next LoadOnce clears and
    // refills them.
    Shared<E>().loaded = false;
}

template <bool E> bool SolmaraTemplateSet<E>::Load(wxWindow* parent)
{
    Invalidate();
    return LoadOnce(parent);
}

template <bool E> void SolmaraTemplateSet<E>::BuildTemplates()
{
    // Applies the rules to whatever the shared set holds at this moment and starts no read.
    Build(Shared<E>());
}

template <bool E>
bool SolmaraTemplateSet<E>::LoadDeviceTextsInto(wxWindow* parent, const wxString& languageCode,
                                                ParameterObjectVector& templates)
{
    SharedTemplates& shared = Shared<E>();
    // A reader made this way leaves the loaded state of the shared set unchanged. The built-in
    // rules are not run on the caller's vector, so it gets no numbering or levels from here.
    SolmaraTemplateSet<E> reader = MakeReader<SolmaraTemplateSet<E>>(shared);
    return reader.LoadDeviceTexts(parent, templates, DeviceTypeSolmara, shared.errorTexts, shared.stateTexts,
                                  shared.textSuffix, shared.customSuffix, shared.groupNames, true, languageCode);
}

template <bool E> wxString SolmaraTemplateSet<E>::GetGroupName(int group)
{
    // The first entry with the number wins; an unknown group gives an empty string.
    for (const auto& entry : Shared<E>().groupNames)
        if (entry.first == group)
            return entry.second;
    return wxString();
}

template <bool E> ParameterObjectVector& SolmaraTemplateSet<E>::GetTemplateVector()
{
    // The constructor has normally loaded the set already, so this matters after Invalidate; that
    // reload has no parent window. The returned reference stays good across a reload, but its
    // contents are replaced.
    LoadOnce(nullptr);
    return Shared<E>().templates;
}

template <bool E> wxString SolmaraTemplateSet<E>::GetIndexText(unsigned index)
{
    LoadOnce(nullptr);
    return TextOrUnknown(Shared<E>().stateTexts, index);
}

template <bool E> void SolmaraTemplateSet<E>::GetActualValueIds(lmx::ParameterIdList& ids, uint32_t version)
{
    LoadOnce(nullptr);
    // The version plays no part in the E set; only the standard filter takes it.
    if constexpr (E) {
        const SolmaraActualValuesFilter filter;
        Shared<E>().templates.CollectIds(ids, &filter);
    } else {
        const DravonActualValuesFilter filter(version);
        Shared<E>().templates.CollectIds(ids, &filter);
    }
}

template <bool E> wxString SolmaraTemplateSet<E>::GetDeviceErrorText(unsigned errorNumber)
{
    LoadOnce(nullptr);
    return TextOrUnknown(Shared<E>().errorTexts, errorNumber);
}

template <bool E> void SolmaraTemplateSet<E>::CollectGroupIds(lmx::ParameterIdList& ids, unsigned group)
{
    LoadOnce(nullptr);
    const DravonZSPGroupFilter filter(group);
    Shared<E>().templates.CollectIds(ids, &filter);
}

template <bool E> wxArrayString SolmaraTemplateSet<E>::GetAvailableLanguages()
{
    // Needs no loaded set, because the languages are looked up by the name of the text file alone.
    return lmx::GetAvailableLanguages(Shared<E>().textSuffix);
}

// The member definitions live in this source file and the header declares both instantiations
// extern, so these two lines supply the code other files link to. They must stay below the member
// definitions, as an instantiation covers just the members defined before it.
template class SolmaraTemplateSet<false>;
template class SolmaraTemplateSet<true>;

void SolmaraParameterTemplates::AddBuiltInEntries(ParameterObjectVector& templates)
{
    SetIfPresent(templates, {0x70102}, wxT("prec"), Variant(int32_t(1)));
    // Number skips groups 5 and 0x17, so the read levels given here and in the next call are not
    // overwritten later in Build.
    SetIfPresent(templates, {0x50006, 0x50033, 0x50034, 0x50035, 0x50037}, wxT("pwl_rd"), Variant(int32_t(2)));
    SetIfPresent(templates,
                 {0x50032, 0x50038, 0x50039, 0x5003A, 0x5003B, 0x5003C, 0x170001, 0x170002, 0x170003, 0x170004,
                  0x170005, 0x170006, 0x170007},
                 wxT("pwl_rd"), Variant(int32_t(4)));
    SetControlTemplate(templates, 0xD005D, kLabelSetpoint);
    SetTemplateProperty(templates, 0xD005D, wxT("permit zero"), Variant(true));
    SetControlTemplate(templates, 0xD005E, kLabelEnable);
    // The picture is named inside the resources folder, where the button looks for it.
    SetTemplateProperty(templates, 0xD005C, wxT("bitmap_file"), TextValue(wxT("controlstop.png")));
    // A label that the device texts already supplied is kept; this one fills in when there is
    // none.
    SetTemplateProperty(templates, 0xD005C, wxT("label"), Variant(kLabelManualControlOff),
                        PropertyMap::SetMode::CreateIfMissing);
}
