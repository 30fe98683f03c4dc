// A parameter list as an element of a document tree, for tests that build a
// whole file as a tree. The library writes lists by streaming only, so the
// list is streamed and its text parsed into the tree: the element is exactly
// what reading the written file gives.
#pragma once

#include "common.wx/lmxparameterxml.h"

#include <string>

namespace lmtest {

// The list streamed inside an element named root, on one line unless formatted.
std::wstring StreamedParameterList(const lmx::ParameterObjectVector& vector, const lmx::ParameterIdList* ids = nullptr,
                                   bool formatted = false, const wchar_t* root = L"device");

// Appends the "parameterlist" element to parent; false when writing failed.
bool AddParameterList(lmx::XmlNode parent, const lmx::ParameterObjectVector& vector,
                      const lmx::ParameterIdList* ids = nullptr);

} // namespace lmtest
