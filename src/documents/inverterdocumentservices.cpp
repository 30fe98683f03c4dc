// Services on the document's parameters: typed property access, the access
// level that applies, writing, importing and thinning out parameter sets,
// compare values, the text the drive keeps as single characters, and the
// checks of device and language texts.
#include "src/documents/documentkeys.h"
#include "src/documents/inverterdocument.h"

#include "common.wx/lmxinternalerror.h"
#include "common.wx/lmxmessagedialog.h"
#include "src/base/appservices.h"
#include "src/comm/zspdatatypes.h"
#include "src/comm/zspvalueids.h"
#include "src/documents/documentdialogs.h"
#include "src/documents/errortexts.h"
#include "src/params/dravonparameterfilters.h"

#include <algorithm>

namespace {

// Reads and reshapes the parameter set m_parameters, which the methods here share as their one
// store. Most property getters hand the call straight on; the longer methods gather ids for a
// write dialog, move whole sets between documents, or keep a second set's values beside the
// document's own. Compare values and the joined text go directly into m_parameters and are
// followed by a notification. The split text instead sends its characters through
// SetParameterProperty, so they are notified and written like any other edit.
const wxString& kKeyValue = documentkeys::kValue;
const wxString& kKeyValue2 = documentkeys::kValue2;
using documentkeys::kGroupParameters;
using documentkeys::kGroupMMI;

lmx::ResText g_textLanguageMissing(wxT("Document"), wxT("LangTextMissing"), wxT("Text missing in language '$1'!"));

// The other set's value and second value are stored under these keys on the same parameter id, so
// the document's own values stay as they are.
const wxString kKeyCompare = wxT("compare_value");
const wxString kKeyCompare2 = wxT("compare_value_2");

// WriteParameters adds this id to its full downloads for the GD and GDS kinds.
constexpr lmx::ParameterId kIdExtraGD = 0x180001;
// CheckLanguageTexts never reports this id, even when its label is missing.
constexpr lmx::ParameterId kIdLanguageSkipped = 0xE0029;

// The twenty character parameters that hold the text of 0x110401.
constexpr size_t kTextLength = 20;
// The ids lie in two runs: positions 0 to 9 give 0x20046 to 0x2004F, positions 10 to 19 give
// 0x20090 to 0x20099, so position 12 is 0x20092. The position must stay below kTextLength, or the
// result is an id outside the text.
lmx::ParameterId TextCharacterId(size_t position)
{
    return position < 10 ? 0x20046 + position : 0x20090 + (position - 10);
}

// Yes and No buttons, no icon.
constexpr lmx::MessageStyle kQuestionStyle = lmx::MD_YES | lmx::MD_NO;

bool IsParameterRange(lmx::ParameterId id)
{
    return id >= 0x20000 && id <= 0x2FFFF;
}

// Unwanted ids that are not in the list are ignored, and the remaining ids keep their order.
void RemoveIds(lmx::ParameterIdList& ids, std::initializer_list<lmx::ParameterId> unwanted)
{
    ids.erase(std::remove_if(ids.begin(), ids.end(),
                             [&unwanted](lmx::ParameterId id) {
                                 return std::find(unwanted.begin(), unwanted.end(), id) != unwanted.end();
                             }),
              ids.end());
}

} // namespace

int InverterDocument::GetAccessLevel() const
{
    // The lower of the two levels wins, so a document can restrict the user but never raise the
    // level. The leading :: picks the free function; without it the method would call itself
    // without end.
    return std::min(::GetAccessLevel(), GetDocumentAccessLevel());
}

void InverterDocument::StoreUserAccessLevel()
{
    const auto assign = lmx::PropertyMap::SetMode::AssignOrCreate;
    // The parameter is created first so that the two properties below have an object to go into.
    m_parameters->Create(kIdUserAccessLevel, nullptr);
    m_parameters->SetProperty(kIdUserAccessLevel, wxT("pwl_user"), lm::Variant(int32_t(GetAccessLevel())), assign,
                              nullptr);
    m_parameters->SetProperty(kIdUserAccessLevel, kKeyValue, lm::Variant(int32_t(0)), assign, nullptr);
}

bool InverterDocument::ParameterExists(lmx::ParameterId id) const
{
    return m_parameters->Exists(id);
}

bool InverterDocument::CopyPropertyAs(lmx::PropertyMap& destination, const wxString& destinationKey,
                                      lmx::ParameterId id, const wxString& sourceKey) const
{
    return m_parameters->CopyPropertyAs(destination, destinationKey, id, sourceKey);
}

bool InverterDocument::CopyProperty(lmx::PropertyMap& destination, const wxString& key, lmx::ParameterId id) const
{
    return m_parameters->CopyProperty(destination, key, id);
}

lm::Variant InverterDocument::GetPropertyValue(lmx::ParameterId id, const wxString& key,
                                               const lm::Variant& defaultValue) const
{
    return m_parameters->GetPropertyValue(id, key, defaultValue);
}

bool InverterDocument::GetPropertyBool(lmx::ParameterId id, const wxString& key, bool defaultValue) const
{
    return m_parameters->GetPropertyBool(id, key, defaultValue);
}

int32_t InverterDocument::GetPropertyLong(lmx::ParameterId id, const wxString& key, int32_t defaultValue) const
{
    return m_parameters->GetPropertyLong(id, key, defaultValue);
}

double InverterDocument::GetPropertyDouble(lmx::ParameterId id, const wxString& key, double defaultValue) const
{
    return m_parameters->GetPropertyDouble(id, key, defaultValue);
}

wxString InverterDocument::GetPropertyText(uint32_t id, const wxString& key, const wxString& defaultText)
{
    return m_parameters->GetPropertyText(id, key, defaultText);
}

uint32_t InverterDocument::GetPropertyULong(lmx::ParameterId id, const wxString& key, uint32_t defaultValue) const
{
    return m_parameters->GetPropertyULong(id, key, defaultValue);
}

bool InverterDocument::HasProperty(lmx::ParameterId id, const wxString& key) const
{
    return m_parameters->HasProperty(id, key);
}

bool InverterDocument::HasPropertyTypeName(lmx::ParameterId id, const wxString& key, const wxString& typeName) const
{
    return m_parameters->HasPropertyTypeName(id, key, typeName);
}

bool InverterDocument::HasPropertyType(lmx::ParameterId id, const wxString& key, lm::Variant::Type type) const
{
    return m_parameters->HasPropertyType(id, key, type);
}

lmx::ParameterObjectRPNCalcVar& InverterDocument::GetCalcVariables()
{
    return m_parameters->GetRPNCalcVar();
}

bool InverterDocument::ArePropertiesEqual(lmx::ParameterId id, const wxString& key1, const wxString& key2) const
{
    // An id the set does not hold counts as not equal. Floating-point values within the tolerances
    // count as equal.
    const lmx::ParameterObject* object = m_parameters->Find(id);
    return object != nullptr &&
           object->ArePropertiesEqual(key1, key2, kFloatRelativeTolerance, kFloatAbsoluteTolerance);
}

bool InverterDocument::IsSimulator() const
{
    return m_devicePort.IsSimulator();
}

bool InverterDocument::HasTwoDataSets() const
{
    // A missing selector parameter reads as 0 and so means a single data set. KeepSingleDataSet
    // relies on this answer when it copies an edited value to the second one.
    return m_parameters->GetPropertyLong(kIdDataSetSelector, kKeyValue, 0) != 0;
}

bool InverterDocument::HasCompareValues() const
{
    return m_parameters->HasCompareValues();
}

wxString InverterDocument::GetIndexText(int index) const
{
    // Until templates are loaded, each index shows as a question mark.
    return m_templates ? m_templates->GetIndexText(static_cast<unsigned>(index)) : wxString(wxT("?"));
}

// ---- Writing and reshaping parameter sets ----

namespace {

// Asks whether everything is to be written when nothing was modified.
int AskWriteAll(wxWindow* parent, const wxString& textKey, const wxString& titleKey)
{
    return lmx::ShowMessageDialog(parent, GetApplicationText(textKey), GetApplicationText(titleKey), kQuestionStyle);
}

} // namespace

// Picks the ids by the kind of write, asks the user where that kind calls for it, and hands the
// result to the write dialog, whose answer is returned. wxID_CANCEL also stands for no device
// port, an unknown kind and nothing to write.
int InverterDocument::WriteParameters(wxWindow* parent, WhatToWrite what, lmx::ParameterIdList* written)
{
    if (!HasDevicePort())
        return wxID_CANCEL;
    const int level = GetAccessLevel();
    int deviceLevel = ZSP::GetDeviceAccessLevel(level);
    // A negative level is raised to 0 before the cast; -1 would otherwise turn into 4294967295 and
    // count as a very high level.
    const uint32_t writeLevel = static_cast<uint32_t>(std::max(level, 0));
    lmx::ParameterIdList ids;
    // What a write of whole groups (a download) holds beyond the level is
    // named, not dropped unseen; a write of edits takes the edits the level may write.
    lmx::ParameterIdList leftOut;
    const auto collect = [&](uint32_t group, int32_t mode) {
        if (mode == InverterParameterObjectVector::AllOfGroup)
            m_parameters->CollectIdsToWrite(ids, leftOut, writeLevel, group, mode);
        else
            m_parameters->CollectIdsToWrite(ids, writeLevel, group, mode);
    };
    // Leaves out what the drive's variant never takes: neither written nor named.
    const auto removeVariantIds = [&](std::initializer_list<lmx::ParameterId> variantIds) {
        RemoveIds(ids, variantIds);
        RemoveIds(leftOut, variantIds);
    };
    const auto addExtraGD = [&] {
        // AddUniqueId keeps the id from standing in the list twice if collecting has already found
        // it.
        if ((IsKindGD() || IsKindGDS()) && m_parameters->Exists(kIdExtraGD))
            lmx::AddUniqueId(ids, kIdExtraGD);
    };
    // Collects with the first mode; when that finds nothing, asks and collects with the second.
    const auto collectOrAsk = [&](uint32_t group, int32_t mode, const wxString& textKey, const wxString& titleKey,
                                  const std::function<void()>& collectAll) {
        collect(group, mode);
        // Modified parameters were found, so no question is needed and the write goes on as if the
        // user had said yes.
        if (!ids.empty())
            return int(wxID_YES);
        const int answer = AskWriteAll(parent, textKey, titleKey);
        if (answer == wxID_YES)
            collectAll();
        // After any answer but yes, ids is still empty and the caller of WriteParameters gets that
        // answer back.
        return answer;
    };
    // The kinds that never ask leave this at yes and so pass the check after the switch.
    int answer = wxID_YES;
    switch (what) {
    case WriteAllParametersAndMMI:
        collect(kGroupParameters, InverterParameterObjectVector::AllOfGroup);
        collect(kGroupMMI, InverterParameterObjectVector::AllOfGroup);
        addExtraGD();
        break;
    case WriteModifiedParametersAndMMI:
        collect(kGroupParameters, InverterParameterObjectVector::AnyModified);
        collect(kGroupMMI, InverterParameterObjectVector::AnyModified);
        break;
    case WriteAllParameters:
        collect(kGroupParameters, InverterParameterObjectVector::AllOfGroup);
        addExtraGD();
        if (IsSolmaraStandard())
            removeVariantIds({0x2000E, 0x20025});
        if (IsSolmaraE())
            removeVariantIds({0x20072, 0x200F0, 0x20276});
        // This kind and the two that write modified values pass 0 as the device access level; the
        // others keep the one derived from the user's level above.
        deviceLevel = 0;
        break;
    case WriteModifiedValues:
        collect(kGroupParameters, InverterParameterObjectVector::ValueModified);
        deviceLevel = 0;
        break;
    case WriteModifiedValuesOrAsk:
        deviceLevel = 0;
        answer = collectOrAsk(kGroupParameters, InverterParameterObjectVector::ValueModified,
                              wxT("writeValuesQuestion"), wxT("title.writeValuesQuestion"),
                              [&] { collect(kGroupParameters, InverterParameterObjectVector::AllOfGroup); });
        break;
    case WriteModifiedParametersOrAsk:
        answer = collectOrAsk(kGroupParameters, InverterParameterObjectVector::AnyModified,
                              wxT("writeParameterQuestion"), wxT("title.writeParameterQuestion"),
                              [&] { collect(kGroupParameters, InverterParameterObjectVector::AllOfGroup); });
        break;
    case WriteModifiedMMIOrAsk:
        // On yes the list is replaced by the ids GetMMIDataIds returns, not collected by level, so
        // leftOut stays empty for this kind.
        answer = collectOrAsk(kGroupMMI, InverterParameterObjectVector::AnyModified, wxT("writeMMIQuestion"),
                              wxT("title.writeMMIQuestion"), [&] { ids = GetMMIDataIds(-1, SortByGroup); });
        break;
    default:
        lmx::ReportDefaultCase(what, __FILE__, __LINE__);
        return wxID_CANCEL;
    }
    if (answer != wxID_YES)
        return answer;
    // With nothing the level can write, what it left out is named all the same.
    if (ids.empty() && leftOut.empty())
        return wxID_CANCEL;
    WriteParametersRequest request;
    // The request only borrows the parameter set and the caller's written list, while the two id
    // lists are copied into it.
    request.parameters = m_parameters.get();
    request.ids = ids;
    request.leftOut = leftOut;
    request.accessLevel = static_cast<uint8_t>(writeLevel);
    request.deviceAccessLevel = deviceLevel;
    request.written = written;
    request.family = 0;
    request.portText = m_devicePort.ToString();
    return documentdialogs::WriteParametersDialog(this, parent, request);
}

bool InverterDocument::ImportParameters(InverterDocument* other, const lmx::ParameterIdList* ids)
{
    if (other == nullptr)
        return false;
    lmx::ParameterIdList otherIds;
    // The other document's ids are noted before the move, because its set may no longer hold them
    // afterwards.
    other->m_parameters->CollectIds(otherIds, nullptr);
    m_parameters->MoveFrom(*other->m_parameters, ids);
    // The updates start only when the whole move is done, so each one sees the complete set. They
    // cover every id the other document held, also those that ids did not select.
    for (lmx::ParameterId id : otherIds)
        UpdateParameterProperties(id);
    return true;
}

void InverterDocument::KeepParameters(const lmx::ParameterIdList* ids)
{
    // The wanted parameters are parked in a temporary set, the document's set is emptied, and the
    // parked ones are moved back. With 5 of 200 ids listed, the other 195 are gone after Clear. A
    // null list moves everything, as the way back shows.
    lmx::ParameterObjectVector kept;
    kept.lmx::ParameterObjectVector::MoveFrom(*m_parameters, ids);
    m_parameters->Clear();
    m_parameters->MoveFrom(kept, nullptr);
    // Collected from the reshaped set, so ids that were asked for but never existed are not
    // updated.
    lmx::ParameterIdList heldIds;
    m_parameters->CollectIds(heldIds, nullptr);
    for (lmx::ParameterId id : heldIds)
        UpdateParameterProperties(id);
}

void InverterDocument::AddDeviceIdentityIds(lmx::ParameterIdList& ids) const
{
    ZSP::AddIdentificationKeys(ids);
    // Only while connecting on request is the list cut down to ids the document does not hold yet.
    // The cut runs over the whole list, including ids the caller had already put in.
    if (m_connectionState != StateConnectingOnRequest)
        return;
    ids.erase(std::remove_if(ids.begin(), ids.end(), [this](lmx::ParameterId id) { return m_parameters->Exists(id); }),
              ids.end());
}

void InverterDocument::CollectDifferingIds(lmx::ParameterIdList& out, const lmx::ParameterIdList& ids,
                                           const wxString& key, double tolerance1, double tolerance2) const
{
    // An id must pass both filters: it is in ids, and its property key differs from its second
    // value by more than the tolerances allow. With key set to the first value, this finds the
    // parameters whose two data sets differ.
    const lmx::ParameterObjectFilterAND filter(DravonZSPNativeIDFilter(ids),
                                               DifferentPropertyValuesFilter(key, kKeyValue2, tolerance1, tolerance2));
    m_parameters->CollectIds(out, &filter);
}

void InverterDocument::ClearCompareValues()
{
    // Only properties are removed, never parameters, so the count and the indexes stay valid
    // during the loop.
    for (size_t i = 0; i < m_parameters->GetCount(); ++i) {
        const lmx::ParameterId id = m_parameters->GetIdAt(i);
        if (!IsParameterRange(id))
            continue;
        m_parameters->RemoveProperty(id, kKeyCompare);
        m_parameters->RemoveProperty(id, kKeyCompare2);
    }
    // One notification for the data sets as a whole stands in for one per parameter.
    NotifyParameterChanged(kIdDataSetsChanged);
}

void InverterDocument::SetCompareValues(const lmx::ParameterObjectVector& other)
{
    // Old compare values go first; otherwise a parameter that other lacks would keep those of an
    // earlier comparison. The notification this posts is delivered later from the event loop, when
    // the new values are already in place.
    ClearCompareValues();
    const auto assign = lmx::PropertyMap::SetMode::AssignOrCreate;
    for (size_t i = 0; i < other.GetCount(); ++i) {
        const lmx::ParameterId id = other.GetIdAt(i);
        // Parameters known only to the other set are skipped, not created here.
        if (!IsParameterRange(id) || !m_parameters->Exists(id))
            continue;
        m_parameters->SetProperty(id, kKeyCompare, other.GetPropertyValue(id, kKeyValue, lm::Variant()), assign,
                                  nullptr);
        // Where other has no second value, the default passed on is an empty variant.
        m_parameters->SetProperty(id, kKeyCompare2, other.GetPropertyValue(id, kKeyValue2, lm::Variant()), assign,
                                  nullptr);
    }
    NotifyParameterChanged(kIdDataSetsChanged);
}

// ---- The text parameter ----

void InverterDocument::SplitTextParameter(bool writeToDevice, wxEvtHandler* replyHandler, int replyId)
{
    wxString text = m_parameters->GetPropertyText(kIdTextParameter, kKeyValue, wxString());
    bool corrected = false;
    for (size_t i = 0; i < text.length(); ++i) {
        const wxUniChar c = text[i];
        // Codes 32 to 125 pass; a tilde (126) or an a-umlaut (228) becomes a question mark.
        if (c < 32 || c > 125) {
            text[i] = wxT('?');
            corrected = true;
        }
    }
    // The corrected text is stored directly in the set. Going through SetParameterProperty would
    // follow the change and call this method again.
    if (corrected)
        m_parameters->SetProperty(kIdTextParameter, kKeyValue, lm::Variant(text.ToStdWstring()),
                                  lmx::PropertyMap::SetMode::AssignOrCreate, nullptr);
    // "Hi" stores 72 in 0x20046, 105 in 0x20047 and 0 in 0x20048, then stops; parameters behind
    // the 0 keep their old codes. A text of 20 characters fills all the places and has no 0, and
    // anything from the 21st character on is not passed on.
    for (size_t position = 0; position < kTextLength; ++position) {
        const int32_t code = position < text.length() ? static_cast<int32_t>(text[position].GetValue()) : 0;
        SetParameterProperty(TextCharacterId(position), kKeyValue, lm::Variant(code), writeToDevice, replyHandler,
                             replyId);
        if (code == 0)
            break;
    }
}

void InverterDocument::JoinTextParameter()
{
    if (!m_parameters->Exists(kIdTextParameter))
        return;
    wxString text;
    bool partModified = false;
    for (size_t position = 0; position < kTextLength; ++position) {
        const lmx::ParameterId id = TextCharacterId(position);
        const int32_t code = m_parameters->GetPropertyLong(id, kKeyValue, 0);
        // Checked before the loop can end, so a changed closing 0, which is how a shortened text
        // shows, counts as a modified part too.
        partModified = partModified || m_parameters->IsPropertyModified(id, kKeyValue);
        if (code == 0)
            break;
        text += wxUniChar(static_cast<unsigned>(code));
    }
    // The joined text is marked modified only if one of the parts it was read from is. When none
    // is, the mark that storing may have set is taken off again, so that reading alone does not
    // look like an edit.
    if (m_parameters->SetProperty(kIdTextParameter, kKeyValue, lm::Variant(text.ToStdWstring()),
                                  lmx::PropertyMap::SetMode::AssignOrCreate, nullptr) &&
        !partModified)
        m_parameters->MarkPropertyUnmodified(kIdTextParameter, kKeyValue);
    NotifyParameterChanged(kIdTextParameter);
}

void InverterDocument::WidenSmallIntegerProperties()
{
    static const wxString kSmallTypes[] = {wxT("int8"), wxT("uint8"), wxT("int16"), wxT("uint16")};
    for (size_t i = 0; i < m_parameters->GetCount(); ++i) {
        lmx::ParameterObject* object = m_parameters->GetAt(i);
        lmx::PropertyMap& properties = object->GetProperties();
        // The keys are copied out first, because the loop removes and adds entries in the map it
        // would otherwise be walking through.
        wxArrayString keys;
        properties.GetKeys(keys);
        for (const wxString& key : keys) {
            const wxString typeName = properties.GetTypeName(key);
            if (std::find(std::begin(kSmallTypes), std::end(kSmallTypes), typeName) == std::end(kSmallTypes))
                continue;
            // The value is read before its entry is removed, and the removal lets Set create the
            // entry anew as int32 instead of meeting the old type. Nothing is lost: the four types
            // span -32768 to 65535.
            const int32_t value = properties.GetValue(key).GetLong(0);
            properties.Remove(key);
            properties.Set(key, lm::Variant(value), lmx::PropertyMap::SetMode::AssignOrCreate);
        }
    }
}

// ---- Texts ----

int InverterDocument::CheckLanguageTexts(const lmx::ParameterObjectVector& texts, const wxString& language)
{
    wxArrayString lines;
    for (size_t i = 0; i < m_parameters->GetCount(); ++i) {
        const lmx::ParameterId id = m_parameters->GetIdAt(i);
        const uint32_t group = InverterParameterObjectVector::IdGroup(id);
        if (group != kGroupParameters && group != kGroupMMI)
            continue;
        // A parameter is reported only if its label is empty, it is readable and its read level is
        // at most 3. A missing level counts as 0, so such a parameter is checked as well.
        if (!texts.GetPropertyText(id, wxT("label"), wxString()).empty() || id == kIdLanguageSkipped ||
            !IsParameterReadable(id) || m_parameters->GetPropertyLong(id, wxT("pwl_rd"), 0) > 3)
            continue;
        lines.Add(FindApplicationText(wxT("E1501"))->Format(GetParameterName(id)));
    }
    // With no text missing, no dialog appears and the result is the same as when the user presses
    // OK; Cancel comes only from the dialog.
    if (lines.empty())
        return wxID_OK;
    return lmx::ShowErrorMessage(GetDocumentWindow(), g_textLanguageMissing.Format(language), &lines,
                                 lmx::MD_ICON_ERROR | lmx::MD_OK | lmx::MD_CANCEL);
}

// Shows no message itself; the caller's list is handed to ApplyLabels for what it has to report.
void InverterDocument::ApplyDeviceTexts(wxArrayString& errors)
{
    m_parameters->ApplyLabels(errors);
}
