// Which parameters, MMI entries and actual values the windows list, in which
// order, and which filter groups they offer. The lists decide what a user
// sees: readable parameters only, no group-name entries, nothing the
// connected drive does not have, and two groups across the others that show
// differing values.
#include "src/documents/inverterdocument.h"
#include "src/documents/documentkeys.h"

#include "common.wx/lmxinternalerror.h"
#include "common.wx/lmxrestext.h"
#include "common.wx/lmxvaluetable.h"
#include "src/base/appservices.h"

#include <algorithm>

namespace {

const wxString& kKeyValue = documentkeys::kValue;
const wxString& kKeyValue2 = documentkeys::kValue2;
const wxString kKeyFilterGroup = wxT("filter_group");
const wxString kKeyGroup = wxT("group");
const wxString kKeyGroupIndex = wxT("group_index");
const wxString kKeyIndex = wxT("index");
// Parameters with this property are left out when the two data sets are compared.
const wxString kKeyNoDataSet = wxT("no_data_set");
// Compared with "value"; the one below belongs to the second data set and is compared with
// "value_2".
const wxString kKeyCompare = wxT("compare_value");
const wxString kKeyCompare2 = wxT("compare_value_2");

lmx::ResText g_textGroup(wxT("Document"), wxT("group"), wxT("group $1"));
lmx::ResText g_textAllParameters(wxT("Document"), wxT("all parameters"), wxT("All Parameters"));
lmx::ResText g_textDataSetsDifferent(wxT("Document"), wxT("data sets different"), wxT("Data Sets Different"));
lmx::ResText g_textCompareDifferent(wxT("Document"), wxT("compare values different"), wxT("Values Different"));
lmx::ResText g_textAllGroups(wxT("Document"), wxT("mmi.all groups"), wxT("All Groups"));
// $1 is the number padded to two places and $2 the plain number, so group 3 reads " 3 : group 3".
lmx::ResText g_textMMIGroup(wxT("Document"), wxT("mmi.group"), wxT("$1 : group $2"));

constexpr uint32_t kGroupActualValues = 6;
constexpr uint32_t kGroupStateValues = 7;
constexpr uint32_t kGroupDocumentTexts = documentkeys::kGroupDocumentTexts;
// A parameter of this group holds the name of a parameter group.
constexpr int32_t kGroupNameGroup = 31;
constexpr lmx::ParameterId kIdDeviceVariant = 0x2016E;
// Its two values tell which motor data set each of the two parameter sets uses, see
// HasMotorDataSetOf.
constexpr lmx::ParameterId kIdMotorDataSet = 0x20170;
// MMI groups 0 and 1 are shown below this access level, every group from it on.
constexpr int kAllMMIGroupsLevel = 4;
// Filter group 7 of GD drives is shown below this access level only to larger variants.
constexpr int kGroup7Level = 4;
constexpr int32_t kGroup7Variant = 100;

uint32_t IdGroup(lmx::ParameterId id)
{
    return InverterParameterObjectVector::IdGroup(id);
}

bool IsMotorFilterGroup(int32_t filterGroup)
{
    return filterGroup == 33 || filterGroup == 34;
}

// Parameters the variants 110 and 210 never have, whatever their bits say.
bool IsExcludedFromVariants110And210(int32_t index)
{
    return index == 271 || index == 272 || index == 373 || index == 385;
}

// Bit number of feature set 1..4 in the device information block. Parameters
// 256 to 455 have a bit each; any other index has none and counts as clear.
bool IsFeatureBitSet(const uint8_t (&block)[InverterDocument::kDeviceInfoBlockSize], int set, int32_t index)
{
    const int32_t bit = index - 256;
    // A parameter without an index arrives as -1, which makes bit -257. The check has to come
    // before the division and the cast, which would turn it into an offset far outside the block.
    if (bit < 0 || bit >= 200)
        return false;
    // Each set takes 32 bytes, of which 25 hold the 200 bits. Index 271 is bit 15, the top bit of
    // the second byte: byte 1 in set 1 and byte 65 in set 3.
    const size_t byte = static_cast<size_t>((set - 1) * 32 + bit / 8);
    return (block[byte] & (1u << (bit % 8))) != 0;
}

// Keeps the list ascending and free of repeats.
void InsertUnique(std::vector<unsigned>& list, unsigned value)
{
    // lower_bound finds the first element not less than the value. For 1, 4, 7 the value 4 is
    // found and dropped, while 5 is inserted before the 7.
    const auto position = std::lower_bound(list.begin(), list.end(), value);
    if (position == list.end() || *position != value)
        list.insert(position, value);
}

} // namespace

// ---- Sorting ----

void InverterDocument::InsertIdSorted(std::vector<unsigned>& ids, std::vector<int64_t>& keys, unsigned id,
                                      int64_t key)
{
    // ids and keys run in parallel and must have the same length. upper_bound puts an equal key
    // behind those already there, so entries with the same key keep the order of the parameter
    // vector. The offset is used for ids before keys.insert, which may invalidate the iterator.
    const auto position = std::upper_bound(keys.begin(), keys.end(), key);
    ids.insert(ids.begin() + (position - keys.begin()), id);
    keys.insert(position, key);
}

namespace {

// The key of a listed id: its group x 1000 + "group_index", or its "index".
// Any other criterion is a software fault: reported, and the key is 0.
int64_t SortKey(const InverterParameterObjectVector& vector, lmx::ParameterId id, int32_t group,
                InverterDocument::SortCriteria sort)
{
    switch (sort) {
    case InverterDocument::SortByGroup:
        // Group 7 with group index 12 gives 7012. A missing group index counts as -1 and gives
        // 6999, ahead of the group's other entries. Groups stay apart as long as the group index
        // is below 1000; the 64-bit product cannot overflow.
        return int64_t(group) * 1000 + vector.GetPropertyLong(id, kKeyGroupIndex, -1);
    case InverterDocument::SortByIndex:
        return vector.GetPropertyLong(id, kKeyIndex, -1);
    default:
        // The list is still complete after such a fault: with all keys equal, InsertIdSorted
        // leaves the ids in the order of the vector.
        lmx::ReportDefaultCase(sort, __FILE__, __LINE__);
        return 0;
    }
}

} // namespace

// ---- Parameters ----

bool InverterDocument::PassesFilterGroup(lmx::ParameterId id, FilterGroup group, int32_t filterGroup) const
{
    // The two "different" groups are conditions on values, not groups a parameter carries, so they
    // are tested below once the plain match has failed.
    if (group == kAllParameters || group == filterGroup)
        return true;
    const bool ownDataSet = m_parameters->GetPropertyBool(id, kKeyNoDataSet, false);
    // A parameter marked "no_data_set" never counts as different here, even if its two values are
    // unequal.
    if (group == kDataSetsDifferent)
        return !ownDataSet && !ArePropertiesEqual(id, kKeyValue, kKeyValue2);
    if (group == kCompareValuesDifferent) {
        // Without a compare value there is nothing to differ from, so the parameter is not listed.
        if (!m_parameters->HasProperty(id, kKeyCompare))
            return false;
        // One differing data set is enough. The second is considered only if the document has two
        // and the parameter takes part in them.
        return !ArePropertiesEqual(id, kKeyValue, kKeyCompare) ||
               (HasTwoDataSets() && !ownDataSet && !ArePropertiesEqual(id, kKeyValue2, kKeyCompare2));
    }
    return false;
}

// Hides motor parameters of a data set the drive does not use. Other drive kinds and other filter
// groups pass unchecked.
bool InverterDocument::HasMotorDataSetOf(lmx::ParameterId id, int32_t filterGroup) const
{
    if (!IsKindGAGB() || !IsMotorFilterGroup(filterGroup))
        return true;
    const int32_t groupIndex = m_parameters->GetPropertyLong(id, kKeyGroupIndex, -1);
    // Below 100 a parameter belongs to no particular motor data set; a missing group index, read
    // as -1, falls here as well.
    if (groupIndex < 100)
        return true;
    const int32_t dataSet = m_parameters->GetPropertyLong(kIdMotorDataSet, kKeyValue, -1);
    // When the two parameter sets use different motor data sets, both are in use and nothing may
    // be hidden.
    if (dataSet != m_parameters->GetPropertyLong(kIdMotorDataSet, kKeyValue2, -1))
        return true;
    // With data set 1 a group index of 150 is listed and 210 is not; with data set 2 it is the
    // other way round. Any other number, including the -1 of a missing parameter, hides nothing.
    if (dataSet == 1)
        return groupIndex <= 199;
    if (dataSet == 2)
        return groupIndex >= 200 && groupIndex <= 255;
    return true;
}

// Decides by the drive's variant and the feature bits in its information block. The caller reads
// the block once and passes it in, so it is not fetched again for every parameter.
bool InverterDocument::HasDeviceOptionOf(lmx::ParameterId id, int32_t filterGroup,
                                         const uint8_t (&block)[kDeviceInfoBlockSize]) const
{
    if (!IsKindGD() && !IsKindGDS())
        return true;
    const int32_t variant = m_parameters->GetPropertyLong(kIdDeviceVariant, kKeyValue, -1);
    // Below the level the variant alone decides on group 7. From the level on, the group passes
    // the next check, as it is no motor group.
    if (filterGroup == 7 && GetAccessLevel() < kGroup7Level)
        return variant >= kGroup7Variant;
    if (!IsMotorFilterGroup(filterGroup))
        return true;
    const int32_t index = m_parameters->GetPropertyLong(id, kKeyIndex, -1);
    switch (variant) {
    case 10:
        return IsFeatureBitSet(block, 1, index);
    case 20:
        return IsFeatureBitSet(block, 2, index);
    case 100:
        return IsFeatureBitSet(block, 3, index);
    case 110:
        // Variant 110 shares feature set 3 with variant 100 and loses the four excluded parameters
        // on top.
        return IsFeatureBitSet(block, 3, index) && !IsExcludedFromVariants110And210(index);
    case 200:
        return IsFeatureBitSet(block, 4, index);
    case 210:
        return !IsFeatureBitSet(block, 4, index) && !IsExcludedFromVariants110And210(index);
    // An unknown variant, or a missing one read as -1, shows all motor parameters rather than
    // hiding some without grounds.
    default:
        return true;
    }
}

std::vector<unsigned> InverterDocument::GetParameterIds(FilterGroup group, bool ignoreDeviceOptions,
                                                        SortCriteria sort)
{
    // Zeroed first, so any byte that GetDeviceInfoBlock leaves untouched reads as clear feature
    // bits.
    uint8_t block[kDeviceInfoBlockSize] = {};
    GetDeviceInfoBlock(block);
    std::vector<unsigned> ids;
    std::vector<int64_t> keys;
    for (size_t i = 0; i < m_parameters->GetCount(); ++i) {
        const lmx::ParameterId id = m_parameters->GetIdAt(i);
        const uint32_t idGroup = IdGroup(id);
        // Document texts appear when a particular group is asked for but not in the list of all
        // parameters.
        const bool considered = idGroup == documentkeys::kGroupParameters ||
                                (idGroup == kGroupDocumentTexts && group != kAllParameters);
        if (!considered || !IsParameterReadable(id))
            continue;
        const int32_t filterGroup = m_parameters->GetPropertyLong(id, kKeyFilterGroup, 0);
        if (!PassesFilterGroup(id, group, filterGroup))
            continue;
        // Ignoring the device options also admits the parameters that hold group names, not just
        // those the drive lacks.
        if (!ignoreDeviceOptions) {
            if (m_parameters->GetPropertyLong(id, kKeyGroup, 0) == kGroupNameGroup ||
                !HasMotorDataSetOf(id, filterGroup) || !HasDeviceOptionOf(id, filterGroup, block))
                continue;
        }
        // The filter group is the main sort key, so the list of all parameters comes out group by
        // group. Sorting happens on insertion, which needs no pass at the end.
        InsertIdSorted(ids, keys, id, SortKey(*m_parameters, id, filterGroup, sort));
    }
    return ids;
}

std::vector<unsigned> InverterDocument::GetFilterGroups(bool adminView)
{
    // Follows the rule for group 7 in HasDeviceOptionOf, so that the choice does not offer it
    // where the list would hide its parameters. A missing variant reads as -1 and counts as a
    // small one.
    const bool hideGroup7 = (IsKindGD() || IsKindGDS()) &&
                            m_parameters->GetPropertyLong(kIdDeviceVariant, kKeyValue, -1) < kGroup7Variant &&
                            GetAccessLevel() < kGroup7Level;
    std::vector<unsigned> groups;
    for (size_t i = 0; i < m_parameters->GetCount(); ++i) {
        const lmx::ParameterId id = m_parameters->GetIdAt(i);
        const uint32_t idGroup = IdGroup(id);
        const int32_t group = m_parameters->GetPropertyLong(id, kKeyGroup, -1);
        // The admin view includes the group-name parameters but no document texts; the normal view
        // has it the other way round.
        if (idGroup == documentkeys::kGroupParameters) {
            if (!IsParameterReadable(id) || (!adminView && group == kGroupNameGroup))
                continue;
        } else if (idGroup != kGroupDocumentTexts || adminView) {
            continue;
        }
        // Unlike the parameter list, this looks at "group", not "filter_group".
        if (hideGroup7 && group == 7)
            continue;
        // A missing filter group becomes the largest unsigned value and sorts to the end;
        // GetFilterGroupChoices casts it back to -1.
        InsertUnique(groups, static_cast<unsigned>(m_parameters->GetPropertyLong(id, kKeyFilterGroup, -1)));
    }
    return groups;
}

// A plain choice holds the real groups alone. Otherwise "all" stands first and the groups of
// differing values last, around the ascending numbers.
wxString InverterDocument::GetFilterGroupChoices(bool adminView, bool plain)
{
    lmx::ValueTable table;
    if (!plain)
        table.Add(kAllParameters, GetFilterGroupName(kAllParameters));
    for (unsigned group : GetFilterGroups(adminView)) {
        const int32_t number = static_cast<int32_t>(group);
        const wxString name = GetFilterGroupName(number);
        // The admin view puts the number before the name, padded to two places so that one-digit
        // and two-digit groups line up.
        table.Add(number, adminView ? wxString::Format(wxT("%2d : %s"), number, name) : name);
    }
    if (!plain) {
        // Normally offered only with two data sets; the admin view of a Dravon device document
        // offers it regardless.
        if (HasTwoDataSets() || (adminView && IsDravon() && IsDeviceDocument()))
            table.Add(kDataSetsDifferent, GetFilterGroupName(kDataSetsDifferent));
        if (HasCompareValues() && !adminView)
            table.Add(kCompareValuesDifferent, GetFilterGroupName(kCompareValuesDifferent));
    }
    return table.ToString();
}

wxString InverterDocument::GetFilterGroupName(int filterGroup) const
{
    switch (filterGroup) {
    case kAllParameters:
        return g_textAllParameters.GetText();
    case kDataSetsDifferent:
        return g_textDataSetsDifferent.GetText();
    case kCompareValuesDifferent:
        return g_textCompareDifferent.GetText();
    default:
        break;
    }
    const wxString name = m_parameters->GetGroupName(static_cast<uint32_t>(filterGroup));
    // A group without a name still gets a label with its number, such as "group 12", so no choice
    // is ever blank.
    return name.empty() ? g_textGroup.Format(wxString::Format(wxT("%d"), filterGroup)) : name;
}

wxString InverterDocument::GetFilterGroupIconFile(int filterGroup)
{
    switch (filterGroup) {
    case kAllParameters:
        return wxT("parameter.png");
    case kDataSetsDifferent:
        return wxT("groupdatasetdiff.png");
    case kCompareValuesDifferent:
        return wxT("groupcomparediff.png");
    default:
        // The name is built from the number, group 7 giving "group7.png"; whether such a file
        // exists is not checked here.
        return wxString::Format(wxT("group%d.png"), filterGroup);
    }
}

// ---- MMI entries and actual values ----

std::vector<unsigned> InverterDocument::GetMMIDataIds(int group, SortCriteria sort)
{
    // The leading :: selects the global function even where the class has a member of the same
    // name.
    const bool allGroups = ::GetAccessLevel() >= kAllMMIGroupsLevel;
    std::vector<unsigned> ids;
    std::vector<int64_t> keys;
    for (size_t i = 0; i < m_parameters->GetCount(); ++i) {
        const lmx::ParameterId id = m_parameters->GetIdAt(i);
        if (IdGroup(id) != documentkeys::kGroupMMI || !IsParameterReadable(id))
            continue;
        // An entry without a group counts as group 0 and is therefore shown at every access level.
        const int32_t mmiGroup = m_parameters->GetPropertyLong(id, kKeyGroup, 0);
        // -1 asks for all groups, but the access level still applies: below 4, asking for group 2
        // gives an empty list.
        if ((group != -1 && group != mmiGroup) || !(allGroups || mmiGroup == 0 || mmiGroup == 1))
            continue;
        InsertIdSorted(ids, keys, id, SortKey(*m_parameters, id, mmiGroup, sort));
    }
    return ids;
}

std::vector<unsigned> InverterDocument::GetActualValueIds()
{
    std::vector<unsigned> ids;
    std::vector<int64_t> keys;
    for (size_t i = 0; i < m_parameters->GetCount(); ++i) {
        const lmx::ParameterId id = m_parameters->GetIdAt(i);
        const uint32_t idGroup = IdGroup(id);
        // A state value is listed only if it has a group index; an actual value is listed without
        // one too and then sorts first as -1.
        const bool listed = idGroup == kGroupActualValues ||
                            (idGroup == kGroupStateValues && m_parameters->HasProperty(id, kKeyGroupIndex));
        if (listed && IsParameterReadable(id))
            InsertIdSorted(ids, keys, id, m_parameters->GetPropertyLong(id, kKeyGroupIndex, -1));
    }
    return ids;
}

std::vector<unsigned> InverterDocument::GetMMIGroups() const
{
    const bool allGroups = ::GetAccessLevel() >= kAllMMIGroupsLevel;
    std::vector<unsigned> groups;
    for (size_t i = 0; i < m_parameters->GetCount(); ++i) {
        const lmx::ParameterId id = m_parameters->GetIdAt(i);
        if (IdGroup(id) != documentkeys::kGroupMMI || !IsParameterReadable(id))
            continue;
        const int32_t group = m_parameters->GetPropertyLong(id, kKeyGroup, -1);
        // The same limit as in GetMMIDataIds, so a group whose entries the user may not see is not
        // offered.
        if (allGroups || group == 0 || group == 1)
            InsertUnique(groups, static_cast<unsigned>(group));
    }
    return groups;
}

wxString InverterDocument::GetMMIGroupChoices() const
{
    lmx::ValueTable table;
    // -1 is the value GetMMIDataIds takes for every group, so the chosen number can be passed to
    // it as it is.
    table.Add(-1, g_textAllGroups.GetText());
    for (unsigned group : GetMMIGroups()) {
        const int32_t number = static_cast<int32_t>(group);
        table.Add(number, g_textMMIGroup.Format(wxString::Format(wxT("%2d"), number), wxString::Format(wxT("%d"), number)));
    }
    return table.ToString();
}
