/*
 * Decodes 8-bit text by trying the strictest reading first and falling back to Windows-1252;
 * writing uses Windows-1252 only. Both directions follow the wxMBConv contract, in which a null
 * dst asks only for the needed length.
 */
#include "common.wx/lmxcp1252conv.h"

#include "common.wx/lmxencodedfile.h"
#include "core/lmwstring.h"

#include <cstring>
#include <cwchar>

namespace lmx {

size_t Cp1252FallbackConv::ToWChar(wchar_t* dst, size_t dstLen, const char* src, size_t srcLen) const
{
    // With wxNO_LEN the terminating null is counted and converted as well.
    const size_t length = srcLen == wxNO_LEN ? std::strlen(src) + 1 : srcLen;
    if (HasUtf16Bom(src, length) || HasUtf8Bom(src, length))
        return wxConvAuto().ToWChar(dst, dstLen, src, srcLen);
    // UTF-8 must be tried first, because the fallback accepts any bytes and would never let it
    // have a turn.
    const size_t utf8 = wxConvUTF8.ToWChar(dst, dstLen, src, srcLen);
    if (utf8 != wxCONV_FAILED)
        return utf8;
    if (dst != nullptr) {
        if (dstLen < length)
            return wxCONV_FAILED;
        for (size_t i = 0; i < length; ++i)
            dst[i] = lm::Cp1252ToChar(static_cast<unsigned char>(src[i]));
    }
    // One byte makes one character, so the length is the same in both directions.
    return length;
}

size_t Cp1252FallbackConv::FromWChar(char* dst, size_t dstLen, const wchar_t* src, size_t srcLen) const
{
    const size_t length = srcLen == wxNO_LEN ? std::wcslen(src) + 1 : srcLen;
    if (dst != nullptr) {
        if (dstLen < length)
            return wxCONV_FAILED;
        for (size_t i = 0; i < length; ++i)
            dst[i] = lm::CharToCp1252(src[i]);
    }
    return length;
}

} // namespace lmx
