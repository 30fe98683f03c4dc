/*
 * Turns a kind key or a parameter id into a control item. Factories enter themselves in one shared
 * registry while static objects are constructed, and creation by key walks that registry. For a
 * parameter, the id is first resolved to a kind, a source parameter and a displayed property; this
 * choice is then written into the attributes, and only after that is the item created by key. A
 * choice with an empty key means that nothing fits, which the callers turn into null or into a
 * placeholder.
 */
#include "src/cockpit/controlitemfactory.h"

#include "src/comm/zspvalueids.h"
#include "src/documents/inverterdocument.h"
#include "src/kit/inverterdocviewframe.h"

#include "common.wx/lmxparameterkeys.h"

namespace {

// Filled by the factories' constructors during static initialisation, so it
// must exist before the first of them runs.
std::vector<const ControlItemFactory*>& Registry()
{
    // Constructed on the first call, so factories in other translation units can register whatever
    // the order of static initialisation. The pointers are not owned and none is removed, so a
    // factory must outlive every lookup.
    static std::vector<const ControlItemFactory*> factories;
    return factories;
}

constexpr lmx::ParameterId kSecondDataSetGroup = 0x10;

// The manual-control parameters have kinds of their own.
struct FixedKind {
    lmx::ParameterId id;
    const wxChar* key;
};
constexpr FixedKind kManualControlKinds[] = {
    {0xD005B, wxT("ItemSetpointController")},
    {0xD005E, wxT("ItemPCOnOff")},
    {0xD005D, wxT("CtrlItemPCSetpoint")},
    {0xD005C, wxT("ControlItemPushButton")},
};

// Null means that no kind can show the property's type. Bool alone gets the LED item; the number
// types and strings share the edit field.
const wxChar* KindByType(const InverterDocument& doc, lmx::ParameterId id, const wxString& property)
{
    if (doc.HasPropertyType(id, property, lm::Variant::kBool))
        return wxT("ItemWithLed");
    for (lm::Variant::Type type : {lm::Variant::kDouble, lm::Variant::kLong, lm::Variant::kULong, lm::Variant::kString}) {
        if (doc.HasPropertyType(id, property, type))
            return wxT("EditwithLabel");
    }
    return nullptr;
}

// For a second data set the two ids differ: "valueid" keeps the id that was asked for,
// "paramobjid" names the parameter that holds the property. Without setsReadOnly, a "readonly"
// attribute from the caller stays as it was.
void WriteChoice(lmx::PropertyMap& attributes, const ParameterItemChoice& choice, lmx::ParameterId valueId)
{
    constexpr auto kAssign = lmx::PropertyMap::SetMode::AssignOrCreate;
    attributes.Set(wxT("valueid"), lm::Variant(static_cast<uint32_t>(valueId)), kAssign);
    attributes.Set(wxT("paramobjid"), lm::Variant(static_cast<uint32_t>(choice.parameterId)), kAssign);
    attributes.Set(wxT("displayed property"), lm::Variant(choice.displayedProperty.ToStdWstring()), kAssign);
    if (choice.setsReadOnly)
        attributes.Set(wxT("readonly"), lm::Variant(choice.readOnly), kAssign);
}

} // namespace

wxIMPLEMENT_CLASS(ControlItemDummy, ControlItem);

ControlItemFactory::ControlItemFactory(const wxString& key) : m_key(key)
{
    // Only the address is stored here; the derived part is not constructed yet, so Create must not
    // be called from this constructor.
    Registry().push_back(this);
}

std::vector<wxString> GetControlItemKeys()
{
    std::vector<wxString> keys;
    for (const ControlItemFactory* factory : Registry())
        keys.push_back(factory->GetKey());
    return keys;
}

ControlItem* CreateControlItem(const wxString& key, const lmx::PropertyMap& attributes, InverterDocument* doc,
                               wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                               const wxString& name)
{
    // The first factory with the key wins, so a second one registered under the same key would not
    // be reached.
    for (const ControlItemFactory* factory : Registry()) {
        if (factory->GetKey() == key)
            return factory->Create(attributes, doc, parent, id, pos, size, style, name);
    }
    return nullptr;
}

ParameterItemChoice ChooseParameterControlItem(const InverterDocument& doc, lmx::ParameterId id)
{
    // The early returns below leave the key empty, which is the sign for "no kind", even though
    // the other fields may already be filled.
    ParameterItemChoice choice;
    choice.parameterId = id;
    choice.displayedProperty = lmx::kKeyValue;
    // The upper 16 bits select the group: 0x100123 >> 16 is 0x10, so such an id is mapped to its
    // base parameter and shows "value_2". All later checks use the mapped id.
    if ((id >> 16) == kSecondDataSetGroup) {
        choice.parameterId = DataSet2IdToParameterId(id);
        choice.displayedProperty = wxT("value_2");
        if (doc.GetPropertyBool(choice.parameterId, wxT("no_data_set"), false) || !doc.HasTwoDataSets())
            return choice;
    }
    const lmx::ParameterId shown = choice.parameterId;
    if (!doc.ParameterExists(shown) || !doc.IsParameterReadable(shown))
        return choice;
    choice.readOnly = !doc.IsParameterWritable(shown);

    // These ids are decided before any property is looked at. The return leaves setsReadOnly
    // false, as it does for error words.
    for (const FixedKind& fixed : kManualControlKinds) {
        if (shown == fixed.id) {
            choice.key = fixed.key;
            return choice;
        }
    }
    if (ZSP::IsErrorWordId(shown)) {
        choice.key = wxT("ListCtrlError");
        return choice;
    }
    // The table is tested before the type, so a numeric parameter with a value table becomes a
    // choice and not an edit field. If neither test succeeds, the key stays empty.
    if (doc.HasProperty(shown, wxT("value_table"))) {
        choice.key = wxT("ChoiceWithLabel");
    } else if (const wxChar* key = KindByType(doc, shown, choice.displayedProperty)) {
        choice.key = key;
    }
    choice.setsReadOnly = choice.key == wxT("ChoiceWithLabel") || choice.key == wxT("EditwithLabel");
    return choice;
}

// The attributes come by value, so the additions made here do not reach the caller's map.
ControlItem* CreateParameterControlItem(lmx::PropertyMap attributes, wxWindow* parent, wxWindowID id,
                                        const wxPoint& pos, const wxSize& size, long style, const wxString& name,
                                        lmx::ParameterId parameterId, InverterDocument* doc)
{
    if (!doc)
        return nullptr;
    const ParameterItemChoice choice = ChooseParameterControlItem(*doc, parameterId);
    if (choice.key.empty())
        return nullptr;
    WriteChoice(attributes, choice, parameterId);
    return CreateControlItem(choice.key, attributes, doc, parent, id, pos, size, style, name);
}

ControlItem* CreateParameterControlItemOrDummy(lmx::PropertyMap attributes, wxWindow* parent, wxWindowID id,
                                               const wxPoint& pos, const wxSize& size, long style,
                                               const wxString& name, lmx::ParameterId parameterId,
                                               InverterDocument* doc)
{
    // This call works on its own copy of the attributes, so after a failure the placeholder gets
    // the caller's attributes plus "valueid" alone. A null document also ends up here.
    if (ControlItem* item =
            CreateParameterControlItem(attributes, parent, id, pos, size, style, name, parameterId, doc))
        return item;
    attributes.Set(wxT("valueid"), lm::Variant(static_cast<uint32_t>(parameterId)),
                   lmx::PropertyMap::SetMode::AssignOrCreate);
    return new ControlItemDummy(attributes, doc, parent, id, pos, size, style, name);
}

// The size passed in is ignored; the placeholder takes no room.
ControlItemDummy::ControlItemDummy(const lmx::PropertyMap& attributes, InverterDocument* doc, wxWindow* parent,
                                   wxWindowID id, const wxPoint& pos, const wxSize&, long style,
                                   const wxString& name)
    : ControlItem(attributes, doc, parent, id, pos, wxSize(0, 0), style, name)
{
    SetCreated();
}

namespace {
const ControlItemFactoryOf<ControlItemDummy> g_dummyFactory(wxT("Dummy"));
} // namespace
