// The shared vocabulary of parameter property keys, and the element and attribute
// names of the parameter-list and property-map XML. Keys are compared by text, so
// these constants need no single definition; being constant arrays they exist
// before any start-up code runs.
#pragma once

#include <cstddef>

namespace lmx {

// The value of a parameter and its unit.
constexpr wchar_t kKeyValue[] = L"value";
constexpr wchar_t kKeyUnit[] = L"unit";

// What is known about a parameter besides its value.
constexpr wchar_t kKeyIndex[] = L"index";
constexpr wchar_t kKeyGroup[] = L"group";
constexpr wchar_t kKeyUcsel[] = L"ucsel";
// A key of its own beside "index" and "group": the texts are matched whole, so none of the three
// stands for another.
constexpr wchar_t kKeyGroupIndex[] = L"group_index";
constexpr wchar_t kKeyPwlRd[] = L"pwl_rd";
constexpr wchar_t kKeyPwlWr[] = L"pwl_wr";
constexpr wchar_t kKeyStatus[] = L"status";
constexpr wchar_t kKeyDefName[] = L"def_name";
constexpr wchar_t kKeyUsrName[] = L"usr_name";
constexpr wchar_t kKeyLimitLo[] = L"limit_lo";
constexpr wchar_t kKeyLimitHi[] = L"limit_hi";
// The "_2" is part of the text. "value" and "value_2" are two independent keys, and nothing here
// derives one from the other.
constexpr wchar_t kKeyValue2[] = L"value_2";
constexpr wchar_t kKeyUnit2[] = L"unit_2";
constexpr wchar_t kKeyCompareValue[] = L"compare_value";
constexpr wchar_t kKeyCompareValue2[] = L"compare_value_2";
constexpr wchar_t kKeyScaleLo[] = L"scale_lo";
constexpr wchar_t kKeyScaleHi[] = L"scale_hi";
// Written without an underscore, like "rawvalue" below and unlike "scale_lo" above. A literal
// L"scaling_factor" would compile but name a different key, so use the constant.
constexpr wchar_t kKeyScalingfactor[] = L"scalingfactor";
constexpr wchar_t kKeyRawvalue[] = L"rawvalue";
// Not the same key as kKeyTimeStamp further down, whose text is "time_stamp". The two C++ names
// differ only in the case of one letter, so a mix-up compiles and addresses another property.
constexpr wchar_t kKeyTimestamp[] = L"timestamp";
constexpr wchar_t kKeyFilterGroup[] = L"filter_group";
constexpr wchar_t kKeyDravonId[] = L"dravon_id";
constexpr wchar_t kKeyValueTable[] = L"value_table";
constexpr wchar_t kKeyUnscaledValue[] = L"unscaled_value";
constexpr wchar_t kKeyMmiLimitLo[] = L"mmi_limit_lo";
constexpr wchar_t kKeyMmiLimitHi[] = L"mmi_limit_hi";
constexpr wchar_t kKeyMmiValueDef[] = L"mmi_value_def";
constexpr wchar_t kKeyMmiValue[] = L"mmi_value";
constexpr wchar_t kKeyFormula[] = L"formula";
constexpr wchar_t kKeyRequestIds[] = L"request_ids";
constexpr wchar_t kKeyHasDependent[] = L"has_dependent";
constexpr wchar_t kKeySplineIndex[] = L"spline_index";
constexpr wchar_t kKeySplineDataPoints[] = L"spline_data_points";
constexpr wchar_t kKeyTimeStamp[] = L"time_stamp";
constexpr wchar_t kKeyDriveActive[] = L"drive_active";
constexpr wchar_t kKeyIgbtTemp[] = L"igbt_temp";
constexpr wchar_t kKeyFSoll[] = L"f_soll";
constexpr wchar_t kKeyFMechFilter[] = L"f_mech_filter";
constexpr wchar_t kKeyUZk[] = L"u_zk";
constexpr wchar_t kKeyUNetz[] = L"u_netz";
constexpr wchar_t kKeyIMotor[] = L"i_motor";
constexpr wchar_t kKeyUMotor[] = L"u_motor";
constexpr wchar_t kKeyPZk[] = L"p_zk";
constexpr wchar_t kKeyInnentemp[] = L"innentemp";
constexpr wchar_t kKeyFSollRamp[] = L"f_soll_ramp";
constexpr wchar_t kKeyNAct[] = L"n_act";
constexpr wchar_t kKeyTorque[] = L"torque";
constexpr wchar_t kKeyVisibleToCustomer[] = L"visible_to_customer";
constexpr wchar_t kKeyCount[] = L"count";
constexpr wchar_t kKeyHelptext[] = L"helptext";
// The space belongs to the key, and several keys below have one too. Changing it to an underscore
// would make a different key that no longer matches properties stored under this text. XML names
// cannot contain spaces, so such a key can appear in XML only as a value or content, not as an
// element or attribute name.
constexpr wchar_t kKeyPhysSlop[] = L"phys slop";
constexpr wchar_t kKeyPhysYintercept[] = L"phys yintercept";
constexpr wchar_t kKeyInfotext[] = L"infotext";
constexpr wchar_t kKeyManualOverride[] = L"manual override";
constexpr wchar_t kKeySpcIsStarted[] = L"spc is started";
constexpr wchar_t kKeyMinValuePos[] = L"min value pos";
constexpr wchar_t kKeyMinValueNeg[] = L"min value neg";
constexpr wchar_t kKeyPermitZero[] = L"permit zero";
// Takes a space, while "mmi_value" and the other mmi keys above take an underscore.
constexpr wchar_t kKeyMmiData[] = L"mmi data";
constexpr wchar_t kKeyPwlUser[] = L"pwl_user";
constexpr wchar_t kKeyEthercatDataTypes[] = L"ethercat_data_types";
constexpr wchar_t kKeyBitmapFile[] = L"bitmap_file";
constexpr wchar_t kKeyButtonLabel[] = L"button_label";
constexpr wchar_t kKeyMinVersionNumber[] = L"min_version_number";
constexpr wchar_t kKeyMaxVersionNumber[] = L"max_version_number";
constexpr wchar_t kKeyNoDataSet[] = L"no_data_set";

// Every key of the vocabulary above, in its order.
extern const wchar_t* const kParameterKeys[];
// The table is declared without a size, so sizeof cannot give its length here and a loop needs
// this count, with indexes from 0 to count - 1. A constant added above does not enter the table by
// itself; it also needs an entry at the matching place in the table's definition.
extern const size_t kParameterKeyCount;

// Parameter-list XML.
constexpr wchar_t kXmlParameterList[] = L"parameterlist";
constexpr wchar_t kXmlParameter[] = L"parameter";
constexpr wchar_t kXmlParameterId[] = L"id";
constexpr wchar_t kXmlParameterType[] = L"type";
// Same text as kKeyValue and kXmlPropertyValue, but a separate array: changing the spelling for
// one use leaves the other two as they are.
constexpr wchar_t kXmlParameterValue[] = L"value";

// Property-map XML.
constexpr wchar_t kXmlPropertyMap[] = L"property-map";
constexpr wchar_t kXmlProperty[] = L"property";
// A property is named by "key", where a parameter has "id"; "type" and "value" are spelled alike
// in both vocabularies.
constexpr wchar_t kXmlPropertyKey[] = L"key";
constexpr wchar_t kXmlPropertyType[] = L"type";
constexpr wchar_t kXmlPropertyValue[] = L"value";

} // namespace lmx
