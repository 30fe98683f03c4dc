// The property keys and column labels that the parts of the parameter grid
// share (cells, editing, menus, drags).
#pragma once

#include "common.wx/lmxparameterobjectvector.h"

#include <wx/string.h>

namespace parametergridkey {

constexpr const wxChar* kKeyValue = wxT("value");
constexpr const wxChar* kKeyValue2 = wxT("value_2");
constexpr const wxChar* kKeyCompare = wxT("compare_value");
constexpr const wxChar* kKeyCompare2 = wxT("compare_value_2");
constexpr const wxChar* kKeyUnit = wxT("unit");
constexpr const wxChar* kKeyValueTable = wxT("value_table");
constexpr const wxChar* kKeyTemplate = wxT("value_table_generate_template");
constexpr const wxChar* kKeyNoDataSet = wxT("no_data_set");
constexpr const wxChar* kKeyHelp = wxT("helptext");
constexpr const wxChar* kKeyLimitLo = wxT("limit_lo");
constexpr const wxChar* kKeyLimitHi = wxT("limit_hi");
constexpr const wxChar* kKeyNumber = wxT("dravon_id");
constexpr const wxChar* kKeyName = wxT("label");

constexpr lmx::ParameterId kIdGroupMask = 0xFFFF0000;
constexpr lmx::ParameterId kParameterGroup = 0x20000;

// The labels of the value and compare columns as the menus name them.
wxString ValueLabel();
wxString Value2Label();
wxString Compare1Label();
wxString Compare2Label();

} // namespace parametergridkey
