// Feeds arbitrary text (8-bit or UTF-16LE) to the parameter-list reader, writes
// every vector it read back out and reads that again: the second reading must
// give the same ids, types and values. The written text, parsed into a tree
// and written from there, must be the very same text.
#include "common.wx/lmxparameterxml.h"
#include "fuzz/fuzztext.h"
#include "core/lmtolerance.h"

#include <wx/init.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cwchar>
#include <limits>
#include <string>

namespace {

// Floating values are written with 16 significant digits (floats with 7), so
// they come back within the last written digit; everything else exactly.
bool SameValue(const lm::Variant& a, const lm::Variant& b)
{
    if (a.GetKind() != lm::Variant::kKindFloating)
        return a.IsIdentical(b) || a.ToString() == b.ToString();
    const double x = a.GetDouble();
    const double y = b.GetDouble();
    if (std::isnan(x) || std::isnan(y))
        return std::isnan(x) && std::isnan(y);
    if (std::isinf(x) || std::isinf(y))
        return x == y;
    const double relative = a.GetType() == lm::Variant::kFloat ? 1e-6 : 1e-15;
    return lm::AlmostEqual(y, x, relative, std::numeric_limits<double>::denorm_min());
}

bool SameValues(const lmx::ParameterObjectVector& a, const lmx::ParameterObjectVector& b)
{
    if (a.GetCount() != b.GetCount())
        return false;
    for (size_t i = 0; i < a.GetCount(); ++i) {
        const lmx::PropertyMap& pa = a.GetAt(i)->GetProperties();
        const lmx::PropertyMap& pb = b.GetAt(i)->GetProperties();
        if (a.GetIdAt(i) != b.GetIdAt(i) || pa.GetCount() != pb.GetCount())
            return false;
        for (size_t k = 0; k < pa.GetCount(); ++k) {
            if (pa.GetAt(k)->GetKey() != pb.GetAt(k)->GetKey() || pa.GetAt(k)->GetType() != pb.GetAt(k)->GetType() ||
                !SameValue(pa.GetAt(k)->GetValue(), pb.GetAt(k)->GetValue()))
                return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static wxInitializer wx;
    if (size == 0)
        return 0;
    // Mode bit 0: UTF-16LE units instead of one character per byte.
    const std::wstring text = fuzz::WideText(data + 1, size - 1, data[0] & 1);
    const lmx::XmlNode root = lmx::XmlNode::ParseString(text.c_str());
    if (root.IsEmpty())
        return 0;

    lmx::ParameterObjectVector vector;
    int32_t refused = 0;
    lmx::ReadParameterObjectVectorXML(root, vector, &refused);
    lmx::PropertyMap loose;
    lmx::ReadPropertyMap(root, loose, &refused);

    lmx::XmlWriter streamed(true);
    streamed.StartElement(L"device");
    lmx::WriteParameterObjectVectorXML(streamed, vector, nullptr);
    streamed.EndAll();
    const lmx::XmlOwnedText written = streamed.TakeText();
    const lmx::XmlNode reparsed = lmx::XmlNode::ParseString(written.get());
    fuzz::Require(!reparsed.IsEmpty() && std::wcscmp(reparsed.CreateText(true).get(), written.get()) == 0);
    lmx::ParameterObjectVector again;
    fuzz::Require(lmx::ReadParameterObjectVectorXML(reparsed, again, &refused) && SameValues(vector, again));
    return 0;
}
