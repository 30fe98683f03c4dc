// A document of the tests' recording family filled with count listed
// parameters (ids 0x20001 on), as the grid benchmarks show them. The ids
// whose values decide which rows a value grid lists are left out: their
// notification lists every row anew, which is timed on a row of its own.
#pragma once

#include "src/paramviews/parametergrid.h"
#include "tests/support/testfamilydocument.h"

inline void FillBenchDocument(lmtest::TestFamilyDocument& doc, int count)
{
    constexpr auto kAssign = lmx::PropertyMap::SetMode::AssignOrCreate;
    InverterParameterObjectVector& vector = *doc.GetParameterVector();
    lmx::ParameterId id = 0x20000;
    for (int i = 0; i < count; ++i) {
        ++id;
        while (id == ParameterGrid::kIdGroup33Members || id == ParameterGrid::kIdGroup34Members)
            ++id;
        vector.Create(id, nullptr);
        vector.SetProperty(id, wxT("filter_group"), lm::Variant(int32_t(1 + i % 8)), kAssign, nullptr);
        vector.SetProperty(id, wxT("group_index"), lm::Variant(int32_t(i)), kAssign, nullptr);
        vector.SetProperty(id, wxT("label"), lm::Variant(L"Parameter"), kAssign, nullptr);
        vector.SetProperty(id, wxT("unit"), lm::Variant(L"Hz"), kAssign, nullptr);
        vector.SetProperty(id, wxT("limit_hi"), lm::Variant(100.0), kAssign, nullptr);
        vector.SetProperty(id, wxT("value"), lm::Variant(double(i % 150)), kAssign, nullptr);
        vector.SetProperty(id, wxT("value_2"), lm::Variant(double(i % 120)), kAssign, nullptr);
    }
}
