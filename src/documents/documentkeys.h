// Property keys and id groups that the document's source files share.
#pragma once

#include <wx/string.h>

#include <cstdint>

namespace documentkeys {

inline const wxString kValue = wxT("value");
inline const wxString kValue2 = wxT("value_2");
inline const wxString kLabel = wxT("label");
inline const wxString kManualOverride = wxT("manual override");

constexpr uint32_t kGroupParameters = 2;
constexpr uint32_t kGroupControl = 13;
constexpr uint32_t kGroupMMI = 14;
constexpr uint32_t kGroupDocumentTexts = 0x11;
constexpr uint32_t kGroupTexts = 22;

} // namespace documentkeys
